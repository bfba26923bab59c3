#pragma once

// Replaces registered placeholder texts inside the texts of a document: the
// rich text of text elements and table cells (and the labels of state
// buttons). Pairs apply in order, each on what the earlier ones produced; a
// search text "*" stands for the whole text.

#include "orvo/Object.h"

#include <wx/arrstr.h>
#include <wx/string.h>

class wxRichTextBuffer;
class wxRichTextParagraph;
class wxRichTextPlainText;

namespace graphics {

class CGraphicContainer;
class CGraphicElement;

class CGraphicElementTextReplacer : public orvo::CObject {
public:
    void addReplacement(const wxString& search, const wxString& replacement);
    wxString replaceText(const wxString& text) const;
    // False for an empty run.
    bool replaceInPlainText(wxRichTextPlainText& run) const;
    bool replaceInParagraph(wxRichTextParagraph& paragraph) const;
    bool replaceInBuffer(wxRichTextBuffer& buffer) const;
    // By the element's type: texts (also renamed to their new plain text),
    // table cells, state buttons; false for other kinds.
    bool replaceInRichText(CGraphicElement& element) const;
    bool replaceInElement(CGraphicElement& element) const { return replaceInRichText(element); }
    // Every element of the container in order; nested containers are not
    // entered.
    void replaceInContainer(CGraphicContainer& container) const;

private:
    wxArrayString m_search;
    wxArrayString m_replacements;
};

} // namespace graphics
