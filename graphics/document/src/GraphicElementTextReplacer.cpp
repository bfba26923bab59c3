/*
 * Applies an ordered list of search and replacement texts to graphic elements. A container is
 * walked element by element and each one is handled by its type; rich text is followed from buffer
 * to paragraph to text run, where the change is made. The boolean results travel back up and tell
 * each level whether to refresh its lines, ranges or layout.
 */
#include "graphics/GraphicElementTextReplacer.h"

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicStateButton.h"
#include "graphics/GraphicTable.h"
#include "graphics/GraphicText.h"

#include <wx/richtext/richtextbuffer.h>

namespace graphics {

void CGraphicElementTextReplacer::addReplacement(const wxString& search, const wxString& replacement)
{
    // Entry i of one array belongs to entry i of the other, so both must grow together.
    m_search.Add(search);
    m_replacements.Add(replacement);
}

// Each pair works on the result of the one before: "a" to "b", then "b" to "c", turns "a" into
// "c". The search text "*" replaces everything so far, and an empty one is skipped.
wxString CGraphicElementTextReplacer::replaceText(const wxString& text) const
{
    wxString result = text;
    for (size_t i = 0; i < m_search.GetCount(); ++i) {
        if (m_search[i] == "*") {
            result = m_replacements[i];
        } else if (!m_search[i].empty()) {
            result.Replace(m_search[i], m_replacements[i], true);
        }
    }
    return result;
}

// True means that the run had text and was processed, even if no search text matched.
bool CGraphicElementTextReplacer::replaceInPlainText(wxRichTextPlainText& run) const
{
    if (run.GetText().empty()) {
        return false;
    }
    run.SetText(replaceText(run.GetText()));
    return true;
}

bool CGraphicElementTextReplacer::replaceInParagraph(wxRichTextParagraph& paragraph) const
{
    bool any = false;
    for (wxRichTextObjectList::compatibility_iterator node = paragraph.GetChildren().GetFirst(); node;
         node = node->GetNext()) {
        if (auto* run = wxDynamicCast(node->GetData(), wxRichTextPlainText)) {
            // The call stands before the "or" so that a first success does not skip the remaining
            // runs.
            any = replaceInPlainText(*run) || any;
        }
    }
    if (any) {
        // The stored line breaks belong to the old text.
        paragraph.ClearLines();
    }
    return any;
}

bool CGraphicElementTextReplacer::replaceInBuffer(wxRichTextBuffer& buffer) const
{
    bool any = false;
    for (wxRichTextObjectList::compatibility_iterator node = buffer.GetChildren().GetFirst(); node;
         node = node->GetNext()) {
        if (auto* paragraph = wxDynamicCast(node->GetData(), wxRichTextParagraph)) {
            any = replaceInParagraph(*paragraph) || any;
        }
    }
    if (any) {
        long end = 0;
        // New text lengths shift the positions that follow, so ranges are counted again from 0.
        buffer.CalculateRange(0, end);
    }
    return any;
}

bool CGraphicElementTextReplacer::replaceInRichText(CGraphicElement& element) const
{
    switch (element.getType()) {
    case kTypeText:
    case kTypeTextCircle: {
        auto& text = dynamic_cast<CGraphicText&>(element);
        wxRichTextBuffer* buffer = text.getRichTextBuffer();
        if (!buffer || !replaceInBuffer(*buffer)) {
            return false;
        }
        buffer->Invalidate(wxRICHTEXT_ALL);
        // The element's name follows its text.
        text.setName(text.getPlainText());
        return true;
    }
    case kTypeTable: {
        auto& table = dynamic_cast<CGraphicTable&>(element);
        bool any = false;
        for (std::int32_t r = 0; r < table.getRowCount(); ++r) {
            for (std::int32_t c = 0; c < table.getColumnCount(); ++c) {
                wxRichTextBuffer* buffer = table.getCell(c, r)->getRichTextBuffer();
                if (buffer && replaceInBuffer(*buffer)) {
                    buffer->Invalidate(wxRICHTEXT_ALL);
                    any = true;
                }
            }
        }
        if (any) {
            table.setLayoutDirty(true);
        }
        return any;
    }
    case kTypeStateButton: {
        auto* button = orvo::checkedCast<CGraphicStateButton>(&element);
        // An empty label stays empty, even with "*".
        if (button->getLabel().empty()) {
            return false;
        }
        button->setLabel(replaceText(button->getLabel()));
        return true;
    }
    default:
        return false;
    }
}

void CGraphicElementTextReplacer::replaceInContainer(CGraphicContainer& container) const
{
    for (std::int32_t i = 0; i < container.getElementCount(); ++i) {
        replaceInRichText(*container.getElement(i));
    }
}

} // namespace graphics
