#pragma once

// A labelled push button with a plain fallback look that follows its
// highlighted and pressed flags; skinned buttons replace the drawing. It
// cannot be rotated.

#include "graphics/GraphicElement.h"

namespace graphics {

class CGraphicStateButton : public CGraphicElement {
public:
    enum : std::uint32_t { kFlagBit9 = 0x200, kFlagBit10 = 0x400 };

    // 60 x 20, labelled "StateButton".
    CGraphicStateButton();
    ~CGraphicStateButton() override;
    static orvo::P<CGraphicElement> create();

    void setRotation(double degrees) override;
    void paint(CPaintContext& context) override;
    int getHoverCursor() const override { return 6; }
    orvo::P<CGraphicElement> clone() const override;
    void copyFrom(const CGraphicElement* other) override;
    std::int32_t getType() const override { return kTypeStateButton; }
    wxString getTypeName() const override { return wxString(); }
    void clearContent() override {}
    // Attributes "label" and "hint", always written; absent ones leave the
    // current values.
    void writeXml(wxXmlNode* node, IResourceOutputStore* store) override;
    void readXml(wxXmlNode* node, IResourceInputStore* store) override;

    void setLabel(const wxString& label) { m_label = label; }
    wxString getLabel() const { return m_label; }
    wxString getButtonHint() const { return m_buttonHint; }
    void setButtonHint(const wxString& hint) { m_buttonHint = hint; }

private:
    wxString m_label;
    wxString m_buttonHint;
};

} // namespace graphics
