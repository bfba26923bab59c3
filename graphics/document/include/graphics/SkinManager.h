#pragma once

// The graphics library's keeper of shared look-and-feel resources, one per
// process. This part holds the rich-text defaults that every text element
// and both store families start from; it needs no drawing context.

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <memory>

class wxRichTextAttr;
class wxRichTextBuffer;
class wxRichTextStyleSheet;

namespace graphics {

class CSkinManager : public orvo::CObject {
public:
    CSkinManager();
    ~CSkinManager() override;

    // Created on first use (under the framework's global lock); lives until
    // program exit. GUI thread only afterwards.
    static const orvo::P<CSkinManager>& getInstance();

    // The paragraph style "normal" (any case) with black text.
    wxRichTextAttr getNormalAttributes() const;
    // A copy of the buffer, or an empty one with one empty paragraph; its
    // basic style is the normal attributes. The caller owns it.
    std::unique_ptr<wxRichTextBuffer> newDefaultRichTextBuffer(const wxRichTextBuffer* copy) const;
    wxRichTextStyleSheet* getStyleSheet() const { return m_styleSheet.get(); }

private:
    std::unique_ptr<wxRichTextStyleSheet> m_styleSheet;
};

} // namespace graphics
