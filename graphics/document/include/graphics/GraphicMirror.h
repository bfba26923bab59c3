#pragma once

// Shows another document as a fading reflection: the band just above the
// mirror's rectangle, flipped upside down, its alpha falling from 100 to 0
// from top to bottom. Rendered afresh at every paint.

#include "graphics/GraphicContainer.h"

namespace graphics {

class CGraphicMirror : public CGraphicElement {
public:
    // The reflection's side limit in device pixels; larger mirrors draw only
    // their editing frame.
    static constexpr int kMaxSide = 8192;

    CGraphicMirror();
    ~CGraphicMirror() override;
    static orvo::P<CGraphicElement> create();

    void paint(CPaintContext& context) override;
    bool isEmpty() const override { return !m_document; }
    // Shares the document with the clone's source...
    void copyFrom(const CGraphicElement* other) override;
    // ...while a clone shows a new document holding the same elements.
    orvo::P<CGraphicElement> clone() const override;
    std::int32_t getType() const override { return kTypeMirror; }
    wxString getTypeName() const override { return wxString(); }
    // The child "graphic-document" when a document is set.
    void writeXml(wxXmlNode* node, IResourceOutputStore* store) override;
    // A "graphic-document" child replaces the document; without one it stays.
    void readXml(wxXmlNode* node, IResourceInputStore* store) override;

    orvo::P<CGraphicDocument> getDocument() const { return m_document; }
    void setDocument(const orvo::P<CGraphicDocument>& document) { m_document = document; }

private:
    orvo::P<CGraphicDocument> m_document;
};

} // namespace graphics
