/*
 * Holds an edit control's text as UTF-16 and edits it through a selection kept as two offsets,
 * anchor and caret. Typed changes go through replaceSelection(), which applies the limit and can
 * save a snapshot that undo() later swaps back. The line table is built by layout() alone, so
 * after a change to the text it must run again before lineOf() gives results that match.
 */
#include "user32/controls/EditText.h"

#include <algorithm>

namespace winapi::detail {

namespace {

// Line break characters count as space, so word moves cross from one line to the next.
bool isSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

} // namespace

EditText::EditText(bool multiLine) : m_multiLine(multiLine), m_limit(defaultLimit(multiLine)) {}

void EditText::setText(std::u16string text)
{
    m_text = std::move(text);
    m_anchor = m_caret = 0;
    // The old snapshot stays in m_undoText; this flag alone keeps undo() from swapping it in.
    m_undoable = false;
}

std::size_t EditText::clampPosition(std::size_t at) const
{
    at = std::min(at, m_text.size());
    // In "a\r\nb", offset 2 lies between the two break characters and moves back to 1.
    if (at > 0 && at < m_text.size() && m_text[at - 1] == u'\r' && m_text[at] == u'\n')
        --at;
    return at;
}

void EditText::select(std::size_t anchor, std::size_t caret)
{
    m_anchor = clampPosition(anchor);
    m_caret = clampPosition(caret);
}

bool EditText::replaceSelection(std::u16string_view insert, bool undoable, bool* truncated)
{
    if (truncated)
        *truncated = false;
    if (!m_multiLine) {
        const std::size_t end = insert.find_first_of(u"\r\n");
        if (end != std::u16string_view::npos)
            insert = insert.substr(0, end);
    }
    const std::size_t start = selectionStart();
    const std::size_t removed = selectionEnd() - start;
    const std::size_t kept = m_text.size() - removed;
    // setText() may leave more text than the limit, and the unsigned subtraction would then wrap
    // round to a huge room.
    const std::size_t room = m_limit > kept ? m_limit - kept : 0;
    if (insert.size() > room) {
        insert = insert.substr(0, room);
        // never half of a line break or of a surrogate pair
        if (!insert.empty() &&
            (insert.back() == u'\r' || (insert.back() >= 0xD800 && insert.back() < 0xDC00)))
            insert.remove_suffix(1);
        if (truncated)
            *truncated = true;
    }
    // Leaving before the snapshot keeps the previous undo state when nothing changes. This can
    // happen with `truncated` set, as when "\r\n" meets room for one character and is cut to
    // nothing.
    if (removed == 0 && insert.empty())
        return false;
    if (undoable) {
        m_undoText = m_text;
        m_undoAnchor = m_anchor;
        m_undoCaret = m_caret;
        m_undoable = true;
    }
    m_text.replace(start, removed, insert);
    m_anchor = m_caret = start + insert.size();
    return true;
}

bool EditText::undo()
{
    if (!m_undoable)
        return false;
    std::swap(m_text, m_undoText);
    const std::size_t anchor = m_undoAnchor;
    const std::size_t caret = m_undoCaret;
    m_undoAnchor = m_anchor;
    m_undoCaret = m_caret;
    // Must follow the swap, because select() clamps against the current m_text. m_undoable stays
    // set, so the next call swaps back.
    select(anchor, caret);
    return true;
}

std::size_t EditText::previous(std::size_t from) const
{
    from = clampPosition(from);
    if (from == 0)
        return 0;
    if (from >= 2 && m_text[from - 2] == u'\r' && m_text[from - 1] == u'\n')
        return from - 2;
    return from - 1;
}

std::size_t EditText::next(std::size_t from) const
{
    from = clampPosition(from);
    if (from >= m_text.size())
        return m_text.size();
    if (m_text[from] == u'\r' && from + 1 < m_text.size() && m_text[from + 1] == u'\n')
        return from + 2;
    return from + 1;
}

std::size_t EditText::wordLeft(std::size_t from) const
{
    std::size_t at = std::min(from, m_text.size());
    while (at > 0 && isSpace(m_text[at - 1]))
        --at;
    while (at > 0 && !isSpace(m_text[at - 1]))
        --at;
    return at;
}

std::size_t EditText::wordRight(std::size_t from) const
{
    std::size_t at = std::min(from, m_text.size());
    while (at < m_text.size() && !isSpace(m_text[at]))
        ++at;
    while (at < m_text.size() && isSpace(m_text[at]))
        ++at;
    return clampPosition(at);
}

std::pair<std::size_t, std::size_t> EditText::wordAt(std::size_t at) const
{
    at = std::min(at, m_text.size());
    std::size_t start = at;
    std::size_t end = at;
    // At the end of the text there is no character to the right, so the one to the left decides
    // between a run of spaces and a word.
    const bool space = at < m_text.size() ? isSpace(m_text[at]) : (at > 0 && isSpace(m_text[at - 1]));
    // Break characters never match, which keeps the range within one line.
    auto same = [&](char16_t c) { return isSpace(c) == space && c != u'\r' && c != u'\n'; };
    while (start > 0 && same(m_text[start - 1]))
        --start;
    while (end < m_text.size() && same(m_text[end]))
        ++end;
    return {start, end};
}

void EditText::layout(const Measure& measure, int wrapWidth)
{
    m_lines.clear();
    if (!m_multiLine) {
        m_lines.push_back(Line{0, m_text.size()});
        return;
    }
    std::size_t at = 0;
    for (;;) {
        std::size_t end = m_text.find(u"\r\n", at);
        const std::size_t paragraphEnd = end == std::u16string::npos ? m_text.size() : end;
        // soft breaks inside the paragraph
        std::size_t lineStart = at;
        if (wrapWidth > 0) {
            int width = 0;
            std::size_t lastBreak = std::u16string::npos; // after a space
            for (std::size_t i = at; i < paragraphEnd; ++i) {
                const char16_t c = m_text[i];
                width += measure(c);
                // Spaces may run past the edge without starting a line, and i > lineStart leaves
                // at least one character on a line however narrow the width.
                if (width > wrapWidth && i > lineStart && !isSpace(c)) {
                    const std::size_t breakAt = lastBreak != std::u16string::npos ? lastBreak : i;
                    m_lines.push_back(Line{lineStart, breakAt - lineStart});
                    lineStart = breakAt;
                    lastBreak = std::u16string::npos;
                    width = 0;
                    // The characters after the break are already passed, so they are measured
                    // again for the new line. With width 1 each and a wrap width of 5, "ab cde"
                    // overflows at i = 5, yields line {0, 3} and carries on from 3 with width 3.
                    for (std::size_t k = lineStart; k <= i; ++k)
                        width += measure(m_text[k]);
                }
                if (isSpace(c))
                    lastBreak = i + 1;
            }
        }
        // Runs for empty paragraphs too: "a\r\n" gives {0, 1} and {3, 0}, so the caret has a line
        // after a final break.
        m_lines.push_back(Line{lineStart, paragraphEnd - lineStart});
        if (end == std::u16string::npos)
            break;
        at = end + 2;
    }
}

std::size_t EditText::lineOf(std::size_t at) const
{
    // the last line starting at or before `at`
    auto it = std::upper_bound(m_lines.begin(), m_lines.end(), at,
                               [](std::size_t value, const Line& line) { return value < line.start; });
    return it == m_lines.begin() ? 0 : static_cast<std::size_t>(it - m_lines.begin() - 1);
}

} // namespace winapi::detail
