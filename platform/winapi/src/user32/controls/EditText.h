#pragma once
// Internal: the text of an edit control apart from its window: the buffer,
// the selection, the limit, one level of undo, word moves and the layout of
// lines (hard breaks at "\r\n", soft breaks by word when wrapping).

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace winapi::detail {

class EditText {
public:
    struct Line {
        std::size_t start = 0;
        std::size_t length = 0; // without the break that ends it
    };
    // Width in pixels of one character as drawn.
    using Measure = std::function<int(char16_t)>;

    explicit EditText(bool multiLine);

    const std::u16string& text() const { return m_text; }
    std::size_t size() const { return m_text.size(); }
    // Replaces everything; the selection goes to the start, undo is emptied.
    // Text past the limit is kept: only typing is bounded by it.
    void setText(std::u16string text);

    std::size_t anchor() const { return m_anchor; }
    std::size_t caret() const { return m_caret; }
    std::size_t selectionStart() const { return m_anchor < m_caret ? m_anchor : m_caret; }
    std::size_t selectionEnd() const { return m_anchor < m_caret ? m_caret : m_anchor; }
    bool hasSelection() const { return m_anchor != m_caret; }
    // Clamped to the text; never inside a "\r\n".
    void select(std::size_t anchor, std::size_t caret);

    // Replaces the selection with `insert` (a single-line text takes it up
    // to the first line break), cut to what the limit leaves room for;
    // `truncated` tells whether anything was cut. The caret ends after the
    // inserted text. Whether the text changed.
    bool replaceSelection(std::u16string_view insert, bool undoable, bool* truncated = nullptr);

    std::size_t limit() const { return m_limit; }
    void setLimit(std::size_t limit) { m_limit = limit; }
    static std::size_t defaultLimit(bool multiLine) { return multiLine ? 65535 : 32767; }

    bool canUndo() const { return m_undoable; }
    // Swaps the text with the one before the last edit (undoing twice redoes).
    bool undo();
    void emptyUndo() { m_undoable = false; }

    // The start of the word left of `from`, the end of the word right of it,
    // and the word around a position (for a double click).
    std::size_t wordLeft(std::size_t from) const;
    std::size_t wordRight(std::size_t from) const;
    std::pair<std::size_t, std::size_t> wordAt(std::size_t at) const;
    // One character left or right, stepping over "\r\n" as one.
    std::size_t previous(std::size_t from) const;
    std::size_t next(std::size_t from) const;

    // Lines for a wrap width (0: no soft breaks); single-line text is one line.
    void layout(const Measure& measure, int wrapWidth);
    const std::vector<Line>& lines() const { return m_lines; }
    std::size_t lineOf(std::size_t at) const;

private:
    std::size_t clampPosition(std::size_t at) const;

    bool m_multiLine;
    std::u16string m_text;
    std::size_t m_anchor = 0;
    std::size_t m_caret = 0;
    std::size_t m_limit;
    bool m_undoable = false;
    std::u16string m_undoText;
    std::size_t m_undoAnchor = 0;
    std::size_t m_undoCaret = 0;
    std::vector<Line> m_lines{Line{}};
};

} // namespace winapi::detail
