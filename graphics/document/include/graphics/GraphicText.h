#pragma once

// The formatted-text element: a rich-text buffer laid out to the element's
// width and drawn anti-aliased, rotated and mirrored with the element. The
// layout is redone only when the buffer is dirty or the element's pixel size
// changed. Painting needs the GUI thread.

#include "graphics/GraphicElement.h"

#include <wx/gdicmn.h>

#include <memory>

class wxRichTextBuffer;

namespace graphics {

class CGraphicText : public CGraphicElement {
public:
    CGraphicText();
    ~CGraphicText() override;
    static orvo::P<CGraphicElement> create();

    // Null when empty; the element keeps ownership.
    wxRichTextBuffer* getRichTextBuffer() const { return m_richText.get(); }
    // Stores the skin manager's default buffer made from the argument (a
    // copy, or one empty paragraph for null), marked dirty.
    void setRichTextBuffer(const wxRichTextBuffer* buffer);
    void setText(const wxString& text, bool bold);
    // The whole text with line breaks as blanks; empty without rich text.
    wxString getPlainText() const;
    // True when the last layout was higher than the element.
    bool isOverflowing() const { return m_overflow; }
    // The pixel rectangle of the last layout (for tests and diagnostics).
    const wxRect& getLayoutRect() const { return m_layoutRect; }
    // How often the buffer was laid out (for tests and diagnostics).
    int getLayoutCount() const { return m_layoutCount; }

    using CGraphicBase::setSize;
    void setSize(const CDoubleSize& size) override;
    void paint(CPaintContext& context) override;
    bool isEmpty() const override { return !m_richText; }
    wxString getHint() const override;
    orvo::P<CGraphicElement> clone() const override;
    void copyFrom(const CGraphicElement* other) override;
    std::int32_t getType() const override { return kTypeText; }
    wxString getTypeName() const override { return wxString(); }
    void clearContent() override;

    void writeXml(wxXmlNode* node, IResourceOutputStore* store) override;
    void readXml(wxXmlNode* node, IResourceInputStore* store) override;

private:
    wxRect m_layoutRect;
    std::unique_ptr<wxRichTextBuffer> m_richText;
    bool m_overflow = false;
    int m_layoutCount = 0;
};

} // namespace graphics
