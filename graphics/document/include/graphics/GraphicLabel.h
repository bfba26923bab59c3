#pragma once

// A single plain text in one font and colour, centred in its box and shrunk
// (down to 4 points, kept in the element) until it fits.

#include "graphics/GraphicElement.h"

#include <wx/colour.h>
#include <wx/font.h>

namespace graphics {

class CGraphicLabel : public CGraphicElement {
public:
    CGraphicLabel();
    ~CGraphicLabel() override;
    static orvo::P<CGraphicElement> create();

    void paint(CPaintContext& context) override;
    bool isEmpty() const override { return m_text.empty(); }
    wxString getHint() const override { return wxString(); }
    orvo::P<CGraphicElement> clone() const override;
    void copyFrom(const CGraphicElement* other) override;
    std::int32_t getType() const override { return kTypeLabel; }
    wxString getTypeName() const override { return wxString(); }
    void clearContent() override { m_text.clear(); }
    // Attribute "text", children "font" and "color".
    void writeXml(wxXmlNode* node, IResourceOutputStore* store) override;
    void readXml(wxXmlNode* node, IResourceInputStore* store) override;

    wxString getText() const { return m_text; }
    void setText(const wxString& text) { m_text = text; }
    wxFont getFont() const { return m_font; }
    void setFont(const wxFont& font) { m_font = font; }
    wxColour getColour() const { return m_colour; }
    void setColour(const wxColour& colour) { m_colour = colour; }

private:
    wxString m_text;
    wxFont m_font;
    wxColour m_colour;
};

} // namespace graphics
