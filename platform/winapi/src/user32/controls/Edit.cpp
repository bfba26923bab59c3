// "EDIT": single-line and multi-line text fields with the caret, selection by
// mouse and keys, the clipboard, one level of undo, password and number
// fields, wrapping and scrolling.

#include "user32/WindowManager.h"
#include "user32/controls/Control.h"
#include "user32/controls/EditText.h"

#include "winapi/kernel32/memory.h"
#include "winapi/user32/clipboard.h"
#include "winapi/user32/menu.h"
#include "winapi/user32/scroll.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

namespace winapi::detail {

namespace {

// The mask that an ES_PASSWORD field starts with; EM_SETPASSWORDCHAR can replace it.
constexpr char16_t kBullet = u'\u25CF';
// The cap for EM_LIMITTEXT, which a limit of 0 also selects. It stays below the largest signed
// 32-bit value.
constexpr std::size_t kLargestLimit = 0x7FFFFFFE;

// Positions are indexes into the UTF-16 text and lines are indexes into its layout. A change of
// text, font, mask, margins or width makes the layout stale until refresh runs with textChanged
// set.
struct EditState : ControlState {
    explicit EditState(bool multi) : text(multi), multiLine(multi) {}
    EditText text;
    bool multiLine;
    // The character drawn in place of the text; 0 shows the text itself.
    char16_t password = 0;
    bool modified = false;
    // True between a button press and its release or the loss of the capture.
    bool dragging = false;
    int leftMargin = 1;
    int rightMargin = 1;
    // Must stay below the number of lines; refresh clamps it after a change.
    std::size_t firstLine = 0; // multi-line: the top visible line
    int xOffset = 0;           // pixels scrolled to the left
};

// A context with the control's font and the widths of what it shows.
class Measure {
public:
    // Font and mask are taken at construction, so an object lives for one operation and is built
    // anew after either changes.
    Measure(HWND window, const EditState& state) : m_window(window), m_password(state.password)
    {
        m_dc = GetDC(window);
        m_old = SelectObject(m_dc, drawingFont(state));
        TEXTMETRICW metrics{};
        GetTextMetricsW(m_dc, &metrics);
        // Callers divide by the height, so it is at least 1.
        m_height = std::max<int>(1, metrics.tmHeight);
    }
    ~Measure()
    {
        // The font must leave the context before the context goes back to the system.
        SelectObject(m_dc, m_old);
        ReleaseDC(m_window, m_dc);
    }
    Measure(const Measure&) = delete;
    Measure& operator=(const Measure&) = delete;

    char16_t shown(char16_t c) const { return m_password ? m_password : c; }
    int width(char16_t c)
    {
        c = shown(c);
        // The mask is applied first, so a tab in a password field is as wide as the mask;
        // otherwise it takes eight spaces, whatever its column.
        if (c == u'\t')
            return 8 * width(u' ');
        auto it = m_widths.find(c);
        if (it != m_widths.end())
            return it->second;
        INT w = 0;
        GetCharWidth32W(m_dc, c, c, &w);
        // Remembers the width, since layout, painting and hit tests ask for the same characters
        // again and again.
        return m_widths[c] = w;
    }
    int width(const std::u16string& text, std::size_t start, std::size_t end)
    {
        int w = 0;
        // An end beyond the text is cut off at the text's size.
        for (std::size_t i = start; i < end && i < text.size(); ++i)
            w += width(text[i]);
        return w;
    }
    int height() const { return m_height; }

private:
    HWND m_window;
    char16_t m_password;
    HDC m_dc = nullptr;
    HGDIOBJ m_old = nullptr;
    int m_height = 1;
    std::unordered_map<char16_t, int> m_widths;
};

DWORD alignmentOf(DWORD style)
{
    return style & (ES_CENTER | ES_RIGHT);
}

// The rectangle the text is laid out in (client coordinates).
RECT formatRect(HWND window, const EditState& state, int lineHeight)
{
    RECT r{};
    GetClientRect(window, &r);
    r.left += state.leftMargin;
    r.right -= state.rightMargin;
    if (!state.multiLine) {
        // A single line is centred vertically: 24 pixels of client height and a 16-pixel line
        // leave 8, so the text starts at 4 and ends at 20. A field lower than its line starts at
        // the top.
        const int free = (r.bottom - r.top) - lineHeight;
        r.top += std::max(0, free / 2);
        r.bottom = r.top + lineHeight;
    } else {
        r.top += 1;
    }
    // Margins wider than the window would give a negative width; the rectangle becomes empty
    // instead.
    if (r.right < r.left)
        r.right = r.left;
    return r;
}

int wrapWidth(HWND window, const EditState& state, Measure& m)
{
    // 0 stands for no wrapping. A field that wraps gets at least 1, so that a very narrow one is
    // not taken for a field that does not wrap.
    if (!state.multiLine || (styleOf(window) & ES_AUTOHSCROLL))
        return 0;
    const RECT r = formatRect(window, state, m.height());
    return std::max<int>(1, r.right - r.left);
}

void relayout(HWND window, EditState& state, Measure& m)
{
    // Widths come through Measure, so a masked text is laid out by the width of its mask. That
    // keeps line breaks in step with what paint draws.
    state.text.layout([&m](char16_t c) { return m.width(c); }, wrapWidth(window, state, m));
}

int visibleLines(HWND window, const EditState& state, Measure& m)
{
    const RECT r = formatRect(window, state, m.height());
    // Counts whole lines only: 50 pixels at a height of 16 give 3. At least one is reported, so a
    // page step always moves.
    return std::max(1, static_cast<int>((r.bottom - r.top) / m.height()));
}

// The x of a position inside its line, in client coordinates.
int xOf(HWND window, EditState& state, Measure& m, std::size_t line, std::size_t at)
{
    const RECT r = formatRect(window, state, m.height());
    const EditText::Line& l = state.text.lines()[line];
    const std::u16string& text = state.text.text();
    // A position past the line's end counts as the end, so the line break has no width of its own.
    int x = r.left - state.xOffset + m.width(text, l.start, std::min(at, l.start + l.length));
    const DWORD align = alignmentOf(styleOf(window));
    if (align) {
        // Alignment shares out the unused width. With 40 pixels free, centring adds 20 and right
        // alignment 40; a line wider than the field stays at the left so that scrolling can reach
        // its start.
        const int free = (r.right - r.left) - m.width(text, l.start, l.start + l.length);
        if (free > 0)
            x += align == ES_CENTER ? free / 2 : free;
    }
    return x;
}

int yOf(HWND window, EditState& state, Measure& m, std::size_t line)
{
    const RECT r = formatRect(window, state, m.height());
    // The casts to int matter: a line above the first visible one has a negative offset, which
    // unsigned arithmetic would turn into a huge number.
    return r.top + (static_cast<int>(line) - static_cast<int>(state.firstLine)) * m.height();
}

// The position nearest a client point.
std::size_t positionAt(HWND window, EditState& state, Measure& m, POINT p)
{
    const auto& lines = state.text.lines();
    const int row = static_cast<int>(state.firstLine) +
                    (p.y - formatRect(window, state, m.height()).top) / std::max(1, m.height());
    const std::size_t line = static_cast<std::size_t>(std::clamp(row, 0, static_cast<int>(lines.size()) - 1));
    const EditText::Line& l = lines[line];
    int x = xOf(window, state, m, line, l.start);
    const std::u16string& text = state.text.text();
    for (std::size_t i = l.start; i < l.start + l.length; ++i) {
        const int w = m.width(text[i]);
        // The middle of a character decides. For one 8 pixels wide at x = 10, 13 answers the
        // position before it and 14 the one after.
        if (p.x < x + w / 2)
            return i;
        x += w;
    }
    return l.start + l.length;
}

void updateScrollBars(HWND window, EditState& state, Measure& m)
{
    if (!state.multiLine || !(styleOf(window) & WS_VSCROLL))
        return;
    // The range is inclusive, hence the count minus one. SIF_DISABLENOSCROLL greys the bar when
    // the text fits instead of removing it, which would change the client width and so the
    // wrapping.
    SCROLLINFO info{sizeof info,
                    SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL,
                    0,
                    static_cast<int>(state.text.lines().size()) - 1,
                    static_cast<UINT>(visibleLines(window, state, m)),
                    static_cast<int>(state.firstLine),
                    0};
    SetScrollInfo(window, SB_VERT, &info, TRUE);
}

void placeCaret(HWND window, EditState& state, Measure& m)
{
    // The caret belongs to the focused window; moving it from here without the focus would disturb
    // another field's caret.
    if (!state.focused)
        return;
    const std::size_t line = state.text.lineOf(state.text.caret());
    SetCaretPos(xOf(window, state, m, line, state.text.caret()), yOf(window, state, m, line));
}

// Scrolls the caret into view; notifies the parent of scrolling.
void scrollToCaret(HWND window, EditState& state, Measure& m)
{
    const std::size_t line = state.text.lineOf(state.text.caret());
    if (state.multiLine) {
        const std::size_t visible = static_cast<std::size_t>(visibleLines(window, state, m));
        std::size_t first = state.firstLine;
        if (line < first)
            first = line;
        else if (line >= first + visible)
            first = line - visible + 1;
        first = std::min(first, state.text.lines().size() - 1);
        if (first != state.firstLine) {
            state.firstLine = first;
            notifyParent(window, EN_VSCROLL);
            InvalidateRect(window, nullptr, TRUE);
        }
    }
    const RECT r = formatRect(window, state, m.height());
    // Horizontally the view jumps a quarter of the width further than needed, so typing at the
    // edge does not scroll at each character. With an area from 1 to 101 and the caret at 110, the
    // offset grows by 9 + 1 + 25 = 35 and the caret lands at 75.
    const int width = r.right - r.left;
    const int x = xOf(window, state, m, line, state.text.caret());
    int offset = state.xOffset;
    if (x < r.left)
        offset -= (r.left - x) + width / 4;
    else if (x >= r.right)
        offset += (x - r.right) + 1 + width / 4;
    // The offset does not go below 0, so the text's start is not pulled away from the left edge.
    offset = std::max(0, offset);
    if (offset != state.xOffset) {
        state.xOffset = offset;
        notifyParent(window, EN_HSCROLL);
        InvalidateRect(window, nullptr, TRUE);
    }
    // Done even if nothing scrolled, since the line count or the caret may have changed.
    updateScrollBars(window, state, m);
    placeCaret(window, state, m);
}

// After the text or the selection changed.
void refresh(HWND window, EditState& state, bool textChanged)
{
    Measure m(window, state);
    // Layout comes first: the clamp and the caret search below read the line table, which is stale
    // after a change of text.
    if (textChanged)
        relayout(window, state, m);
    // A shorter text may have lost the line that was on top. The subtraction relies on the layout
    // holding at least one line, even for an empty text.
    state.firstLine = std::min(state.firstLine, state.text.lines().size() - 1);
    InvalidateRect(window, nullptr, TRUE);
    scrollToCaret(window, state, m);
}

void storeText(HWND window, const EditState& state)
{
    // Messages that read the window text are left to DefWindowProcW, so the window's stored copy
    // has to follow the field's own.
    storeWindowText(window, state.text.text());
}

// A user's edit: EN_UPDATE before the display changes, EN_CHANGE after.
void edited(HWND window, EditState& state, bool truncated)
{
    // The text is stored before EN_UPDATE, so a parent that reads the field in its handler gets
    // the new text. The layout is renewed only after that handler returns.
    state.modified = true;
    storeText(window, state);
    notifyParent(window, EN_UPDATE);
    refresh(window, state, true);
    notifyParent(window, EN_CHANGE);
    if (truncated)
        notifyParent(window, EN_MAXTEXT);
}

bool readOnly(HWND window)
{
    // Read from the style each time, so EM_SETREADONLY takes effect with no copy to keep in step.
    return (styleOf(window) & ES_READONLY) != 0;
}

void replaceByUser(HWND window, EditState& state, std::u16string_view text)
{
    // The length limit can cut the new text short. If part of it went in, edited sends EN_CHANGE
    // and then EN_MAXTEXT; if nothing changed, EN_MAXTEXT goes out alone.
    bool truncated = false;
    if (state.text.replaceSelection(text, true, &truncated))
        edited(window, state, truncated);
    else if (truncated)
        notifyParent(window, EN_MAXTEXT);
}

void moveSelection(HWND window, EditState& state, std::size_t caret, bool extend)
{
    // Extending keeps the anchor and moves the caret end; otherwise both ends meet at the caret
    // and the selection is gone.
    state.text.select(extend ? state.text.anchor() : caret, caret);
    refresh(window, state, false);
}

std::u16string selectedText(const EditState& state)
{
    return state.text.text().substr(state.text.selectionStart(),
                                    state.text.selectionEnd() - state.text.selectionStart());
}

bool copyToClipboard(HWND window, const EditState& state)
{
    // A password field refuses to copy. The false answer also stops cut from deleting the text.
    if (state.password || !state.text.hasSelection())
        return false;
    const std::u16string text = selectedText(state);
    // One extra unit holds the terminator that CF_UNICODETEXT requires: three characters take 8
    // bytes. The clipboard needs a movable block.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
    if (!block)
        return false;
    if (auto* data = static_cast<char16_t*>(GlobalLock(block))) {
        std::memcpy(data, text.c_str(), (text.size() + 1) * sizeof(char16_t));
        GlobalUnlock(block);
    }
    if (!OpenClipboard(window)) {
        GlobalFree(block);
        return false;
    }
    EmptyClipboard();
    // The system owns the block once SetClipboardData succeeds, so it is freed here on failure
    // only.
    if (!SetClipboardData(CF_UNICODETEXT, block))
        GlobalFree(block);
    CloseClipboard();
    return true;
}

std::u16string clipboardText(HWND window)
{
    std::u16string text;
    if (!OpenClipboard(window))
        return text;
    if (HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
        // The block's size limits the scan, because another program's data may lack the
        // terminator. The block still belongs to the clipboard and is not freed.
        const std::size_t units = GlobalSize(block) / sizeof(char16_t);
        if (const auto* data = static_cast<const char16_t*>(GlobalLock(block))) {
            std::size_t n = 0;
            while (n < units && data[n])
                ++n;
            text.assign(data, n);
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    return text;
}

void cut(HWND window, EditState& state)
{
    // Deletion follows a copy that answered true, so an empty selection or a busy clipboard leaves
    // the text as it was.
    if (readOnly(window) || !copyToClipboard(window, state))
        return;
    replaceByUser(window, state, u"");
}

void paste(HWND window, EditState& state)
{
    if (readOnly(window))
        return;
    const std::u16string text = clipboardText(window);
    // An empty answer also stands for a clipboard that could not be opened or holds no text.
    // Replacing with it would delete the selection.
    if (!text.empty())
        replaceByUser(window, state, text);
}

void clearSelection(HWND window, EditState& state)
{
    if (!readOnly(window) && state.text.hasSelection())
        replaceByUser(window, state, u"");
}

bool undo(HWND window, EditState& state)
{
    if (readOnly(window) || !state.text.undo())
        return false;
    // An undo counts as a user's edit: it sets the modified flag and sends the same notifications.
    edited(window, state, false);
    return true;
}

void selectAll(HWND window, EditState& state)
{
    // The caret goes to the end of the text, so refresh scrolls there.
    state.text.select(0, state.text.size());
    refresh(window, state, false);
}

void typeCharacter(HWND window, EditState& state, char16_t c)
{
    if (readOnly(window))
        return;
    if (c == u'\b') {
        // Backspace without a selection selects the character before the caret and deletes that.
        // At the start of the text the selection stays empty and clearSelection does nothing.
        if (!state.text.hasSelection())
            state.text.select(state.text.previous(state.text.caret()), state.text.caret());
        clearSelection(window, state);
        return;
    }
    // Either character enters the two-character line break. A single-line field drops both.
    if (c == u'\r' || c == u'\n') {
        if (state.multiLine)
            replaceByUser(window, state, u"\r\n");
        return;
    }
    if (c < u' ' && c != u'\t')
        return; // control characters of Ctrl+letter
    if (c == u'\t' && !state.multiLine)
        return;
    // Filters typed characters; paste calls replaceByUser directly and does not pass here.
    if ((styleOf(window) & ES_NUMBER) && (c < u'0' || c > u'9'))
        return;
    replaceByUser(window, state, std::u16string_view(&c, 1));
}

// Up and down by lines at the caret's x.
std::size_t verticalMove(HWND window, EditState& state, int lines)
{
    Measure m(window, state);
    const std::size_t line = state.text.lineOf(state.text.caret());
    const int target =
        std::clamp(static_cast<int>(line) + lines, 0, static_cast<int>(state.text.lines().size()) - 1);
    // Already at the first or last line: up goes to the line's start and down to its end.
    if (target == static_cast<int>(line))
        return lines < 0 ? state.text.lines()[line].start
                         : state.text.lines()[line].start + state.text.lines()[line].length;
    // Turns the caret into a point on the target line and asks for the nearest position. A line
    // out of view works too, because yOf and positionAt count from the same firstLine. The x is
    // taken from the present caret, so passing through a short line loses the earlier column.
    const int x = xOf(window, state, m, line, state.text.caret());
    return positionAt(window, state, m, POINT{x, yOf(window, state, m, static_cast<std::size_t>(target))});
}

bool keyDown(HWND window, EditState& state, int key)
{
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool control = GetKeyState(VK_CONTROL) < 0;
    EditText& t = state.text;
    const std::size_t caret = t.caret();
    // Refers into the line table, which an edit rebuilds. It is read only to work out arguments
    // before the selection moves.
    const auto& line = t.lines()[t.lineOf(caret)];
    switch (key) {
    case VK_LEFT:
        // A plain arrow collapses a selection to its near end and moves no further; with Ctrl or
        // Shift it moves from the caret.
        if (!shift && t.hasSelection() && !control)
            moveSelection(window, state, t.selectionStart(), false);
        else
            moveSelection(window, state, control ? t.wordLeft(caret) : t.previous(caret), shift);
        return true;
    case VK_RIGHT:
        if (!shift && t.hasSelection() && !control)
            moveSelection(window, state, t.selectionEnd(), false);
        else
            moveSelection(window, state, control ? t.wordRight(caret) : t.next(caret), shift);
        return true;
    case VK_HOME:
        moveSelection(window, state, control ? 0 : line.start, shift);
        return true;
    case VK_END:
        moveSelection(window, state, control ? t.size() : line.start + line.length, shift);
        return true;
    case VK_UP:
    case VK_DOWN:
        // With one line there is nothing above or below, so up and down act like left and right.
        if (!state.multiLine)
            moveSelection(window, state, key == VK_UP ? t.previous(caret) : t.next(caret), shift);
        else
            moveSelection(window, state, verticalMove(window, state, key == VK_UP ? -1 : 1), shift);
        return true;
    case VK_PRIOR:
    case VK_NEXT:
        // A single-line field uses the key up without moving.
        if (state.multiLine) {
            Measure m(window, state);
            const int page = visibleLines(window, state, m);
            moveSelection(window, state, verticalMove(window, state, key == VK_PRIOR ? -page : page), shift);
        }
        return true;
    case VK_DELETE:
        if (shift) {
            cut(window, state);
        } else if (!readOnly(window)) {
            // Without a selection the next character is selected first, so both cases delete
            // through clearSelection and send the same notifications.
            if (!t.hasSelection())
                t.select(caret, t.next(caret));
            clearSelection(window, state);
        }
        return true;
    case VK_INSERT:
        if (control)
            copyToClipboard(window, state);
        else if (shift)
            paste(window, state);
        return true;
    default:
        break;
    }
    // The letter shortcuts need Ctrl without Shift. The control character that follows as WM_CHAR
    // is dropped by typeCharacter.
    if (!control || shift)
        return false;
    switch (key) {
    case 'A':
        selectAll(window, state);
        return true;
    case 'C':
        copyToClipboard(window, state);
        return true;
    case 'X':
        cut(window, state);
        return true;
    case 'V':
        paste(window, state);
        return true;
    case 'Z':
        undo(window, state);
        return true;
    default:
        return false;
    }
}

// Starts at 1 because TrackPopupMenu answers 0 when nothing was chosen.
enum ContextCommand : UINT { kUndo = 1, kCut, kCopy, kPaste, kDelete, kSelectAll };

void contextMenu(HWND window, EditState& state, POINT screen)
{
    if (GetFocus() != window)
        SetFocus(window);
    // A point of (-1, -1) means the menu was opened from the keyboard, so it appears just inside
    // the field's corner.
    if (screen.x == -1 && screen.y == -1) {
        RECT r{};
        GetWindowRect(window, &r);
        screen = POINT{r.left + 5, r.top + 5};
    }
    const bool writable = !readOnly(window);
    const bool selection = state.text.hasSelection();
    HMENU menu = CreatePopupMenu();
    if (!menu)
        return;
    // Commands that do not apply are greyed, which keeps the menu's layout the same.
    auto add = [menu](UINT id, const char16_t* text, bool enabled) {
        AppendMenuW(menu, MF_STRING | (enabled ? 0 : MF_GRAYED), id, text);
    };
    add(kUndo, u"&Undo", writable && state.text.canUndo());
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    add(kCut, u"Cu&t", writable && selection && !state.password);
    add(kCopy, u"&Copy", selection && !state.password);
    add(kPaste, u"&Paste", writable && IsClipboardFormatAvailable(CF_UNICODETEXT));
    add(kDelete, u"&Delete", writable && selection);
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    add(kSelectAll, u"Select &All", state.text.size() > 0);
    // TPM_RETURNCMD brings the choice back as the return value and TPM_NONOTIFY keeps the window
    // from getting menu messages. The call returns once the menu has closed, and other messages
    // are handled meanwhile.
    const UINT chosen = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON,
                                                         screen.x, screen.y, 0, window, nullptr));
    DestroyMenu(menu);
    auto current = stateOf<EditState>(window); // the window may have gone meanwhile
    if (!current)
        return;
    switch (chosen) {
    case kUndo:
        undo(window, *current);
        break;
    case kCut:
        cut(window, *current);
        break;
    case kCopy:
        copyToClipboard(window, *current);
        break;
    case kPaste:
        paste(window, *current);
        break;
    case kDelete:
        clearSelection(window, *current);
        break;
    case kSelectAll:
        selectAll(window, *current);
        break;
    default:
        break;
    }
}

void paint(HWND window, HDC dc, EditState& state)
{
    const bool enabled = IsWindowEnabled(window) != FALSE;
    // A disabled or read-only field asks for the colours of static text, so the parent can tell it
    // from one that takes input.
    const UINT colorMessage = (!enabled || readOnly(window)) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
    RECT client{};
    GetClientRect(window, &client);
    const int saved = SaveDC(dc);
    HBRUSH brush = controlColors(window, dc, colorMessage);
    FillRect(dc, &client, brush);
    // Comes after controlColors, which sets the context's text colour and would overwrite the
    // grey.
    if (!enabled)
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    // Selected characters change the colour below; this copy restores it for the others.
    const COLORREF textColor = GetTextColor(dc);
    SelectObject(dc, drawingFont(state));
    // Measures in a context of its own with the same font as `dc`, so the widths agree with those
    // used for the caret and for clicks.
    Measure m(window, state);
    const RECT format = formatRect(window, state, m.height());
    // Keeps text scrolled sideways out of the margins.
    IntersectClipRect(dc, format.left, client.top, format.right, client.bottom);
    const bool showSelection = state.focused || (styleOf(window) & ES_NOHIDESEL);
    const std::size_t selStart = state.text.selectionStart();
    const std::size_t selEnd = state.text.selectionEnd();
    const std::u16string& text = state.text.text();
    const auto& lines = state.text.lines();
    // One more than the whole lines, for a line cut off at the bottom.
    const int shownLines = state.multiLine ? visibleLines(window, state, m) + 1 : 1;
    SetBkMode(dc, TRANSPARENT);
    for (std::size_t line = state.firstLine; line < lines.size() && line < state.firstLine + shownLines;
         ++line) {
        const EditText::Line& l = lines[line];
        const int y = yOf(window, state, m, line);
        int x = xOf(window, state, m, line, l.start);
        // Drawing one character at a time lets the colour change at the selection's ends and puts
        // each character exactly where xOf and positionAt expect it.
        for (std::size_t i = l.start; i < l.start + l.length; ++i) {
            const char16_t c = m.shown(text[i]);
            const int w = m.width(text[i]);
            const bool selected = showSelection && i >= selStart && i < selEnd;
            if (selected) {
                RECT box{x, y, x + w, y + m.height()};
                FillRect(dc, &box, GetSysColorBrush(COLOR_HIGHLIGHT));
                SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            } else {
                SetTextColor(dc, textColor);
            }
            // A tab takes up room and can be highlighted but has no glyph to draw.
            if (c != u'\t')
                TextOutW(dc, x, y, &c, 1);
            x += w;
        }
    }
    RestoreDC(dc, saved);
}

void setFocus(HWND window, EditState& state, bool focused)
{
    state.focused = focused;
    if (focused) {
        Measure m(window, state);
        // The caret is as high as a line, so WM_SETFONT calls this again to replace it. A new
        // caret is hidden until ShowCaret, and it is placed before it appears.
        CreateCaret(window, nullptr, 1, m.height());
        placeCaret(window, state, m);
        ShowCaret(window);
    } else {
        DestroyCaret();
    }
    // The selection is normally drawn only with the focus, so gaining or losing it changes the
    // picture.
    InvalidateRect(window, nullptr, TRUE);
    notifyParent(window, focused ? EN_SETFOCUS : EN_KILLFOCUS);
}

void scrollLines(HWND window, EditState& state, int delta)
{
    Measure m(window, state);
    const int last =
        std::max(0, static_cast<int>(state.text.lines().size()) - visibleLines(window, state, m));
    const int first = std::clamp(static_cast<int>(state.firstLine) + delta, 0, last);
    if (first == static_cast<int>(state.firstLine))
        return;
    state.firstLine = static_cast<std::size_t>(first);
    notifyParent(window, EN_VSCROLL);
    InvalidateRect(window, nullptr, TRUE);
    updateScrollBars(window, state, m);
    // The caret keeps its place in the text and therefore moves on the screen, possibly out of
    // view.
    placeCaret(window, state, m);
}

void verticalScroll(HWND window, EditState& state, WORD code)
{
    Measure m(window, state);
    const int page = visibleLines(window, state, m);
    switch (code) {
    case SB_LINEUP:
        scrollLines(window, state, -1);
        break;
    case SB_LINEDOWN:
        scrollLines(window, state, 1);
        break;
    case SB_PAGEUP:
        scrollLines(window, state, -page);
        break;
    case SB_PAGEDOWN:
        scrollLines(window, state, page);
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        // The thumb position comes from the scroll bar because the message carries just 16 bits of
        // it. It is then turned into a distance from the present line.
        SCROLLINFO info{sizeof info, SIF_TRACKPOS, 0, 0, 0, 0, 0};
        GetScrollInfo(window, SB_VERT, &info);
        scrollLines(window, state, info.nTrackPos - static_cast<int>(state.firstLine));
        break;
    }
    case SB_TOP:
        scrollLines(window, state, -static_cast<int>(state.firstLine));
        break;
    case SB_BOTTOM:
        // The line count is more than enough to reach the end; scrollLines clamps it.
        scrollLines(window, state, static_cast<int>(state.text.lines().size()));
        break;
    default:
        break;
    }
}

std::size_t lineArgument(const EditState& state, WPARAM wParam)
{
    const auto line = static_cast<INT_PTR>(wParam);
    // A negative argument stands for the caret's line. A positive one is not checked here, so
    // callers compare it with the line count.
    return line < 0 ? state.text.lineOf(state.text.caret()) : static_cast<std::size_t>(line);
}

// Handles what commonControlMessage left over, plus WM_SETTEXT and WM_SETFONT, which need a new
// layout here. A `break` leads to the default procedure.
LRESULT editMessage(HWND window, EditState& state, UINT message, WPARAM wParam, LPARAM lParam)
{
    EditText& t = state.text;
    switch (message) {
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_HASSETSEL | DLGC_WANTCHARS | DLGC_WANTARROWS;
        // A multi-line field claims the keys but gives back those a dialog needs: Escape, Tab, and
        // Enter unless ES_WANTRETURN is set. For Tab the bit is cleared, so handleKey moves the
        // focus on.
        if (state.multiLine) {
            code |= DLGC_WANTALLKEYS;
            if (const auto* msg = reinterpret_cast<const MSG*>(lParam);
                msg && (msg->message == WM_KEYDOWN || msg->message == WM_CHAR)) {
                const auto key = static_cast<int>(msg->wParam);
                // WM_KEYDOWN carries a key code and WM_CHAR a character, so the two are compared
                // with different constants.
                const bool enter = msg->message == WM_KEYDOWN ? key == VK_RETURN : key == u'\r';
                const bool escape = msg->message == WM_KEYDOWN ? key == VK_ESCAPE : key == 0x1B;
                const bool tab = msg->message == WM_KEYDOWN ? key == VK_TAB : key == u'\t';
                if (escape || tab || (enter && !(styleOf(window) & ES_WANTRETURN)))
                    code &= ~DLGC_WANTALLKEYS;
            }
        }
        return code;
    }
    case WM_SETTEXT: {
        const auto* text = reinterpret_cast<LPCWSTR>(lParam);
        // A program's new text clears the modified flag and the scroll position. It does not go
        // through edited, which would set the flag, but the parent gets the same two
        // notifications.
        t.setText(text ? std::u16string(text) : std::u16string());
        state.modified = false;
        state.firstLine = 0;
        state.xOffset = 0;
        storeText(window, state);
        notifyParent(window, EN_UPDATE);
        refresh(window, state, true);
        notifyParent(window, EN_CHANGE);
        return TRUE;
    }
    case WM_SETFONT: {
        LRESULT ignored = 0;
        commonControlMessage(window, state, message, wParam, lParam, ignored);
        // The caret has the old font's height and has to be made again.
        if (state.focused)
            setFocus(window, state, true);
        refresh(window, state, true);
        return 0;
    }
    case WM_SIZE:
        // Width decides wrapping and alignment, so the lines are laid out again.
        refresh(window, state, true);
        return 0;
    case WM_PAINT:
        paintWith(window, wParam, [&](HDC dc) { paint(window, dc, state); });
        return 0;
    case WM_ERASEBKGND:
        // paint fills the whole client area, so erasing first would just flicker.
        return 1;
    case WM_SETFOCUS:
        setFocus(window, state, true);
        return 0;
    case WM_KILLFOCUS:
        setFocus(window, state, false);
        return 0;
    case WM_LBUTTONDOWN: {
        if (GetFocus() != window)
            SetFocus(window);
        Measure m(window, state);
        const std::size_t at = positionAt(window, state, m, unpackPoint(lParam));
        // Shift extends the present selection to the click; otherwise a new one starts there.
        const bool extend = (wParam & MK_SHIFT) != 0;
        t.select(extend ? t.anchor() : at, at);
        state.dragging = true;
        // With the capture, dragging goes on outside the window and the release still arrives
        // here.
        SetCapture(window);
        refresh(window, state, false);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (state.dragging) {
            Measure m(window, state);
            const std::size_t at = positionAt(window, state, m, unpackPoint(lParam));
            // Moves within one character change nothing, so they cost no repaint.
            if (at != t.caret())
                moveSelection(window, state, at, true);
        }
        return 0;
    case WM_LBUTTONUP:
        if (state.dragging) {
            state.dragging = false;
            ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Another window took the capture and the release will not come; without this, later moves
        // would still select.
        state.dragging = false;
        return 0;
    // Arrives because the EDIT class is registered with CS_DBLCLKS.
    case WM_LBUTTONDBLCLK: {
        Measure m(window, state);
        const auto [start, end] = t.wordAt(positionAt(window, state, m, unpackPoint(lParam)));
        t.select(start, end);
        refresh(window, state, false);
        return 0;
    }
    case WM_CONTEXTMENU:
        contextMenu(window, state, unpackPoint(lParam));
        return 0;
    case WM_MOUSEWHEEL:
        if (!state.multiLine)
            return DefWindowProcW(window, message, wParam, lParam);
        // One notch forward (120) gives -3, three lines up. Multiplying before dividing lets a
        // half notch still count: -180 / 120 = -1.
        scrollLines(window, state, -3 * static_cast<SHORT>(HIWORD(wParam)) / WHEEL_DELTA);
        return 0;
    case WM_VSCROLL:
        if (state.multiLine)
            verticalScroll(window, state, LOWORD(wParam));
        return 0;
    case WM_KEYDOWN:
        if (keyDown(window, state, static_cast<int>(wParam)))
            return 0;
        break;
    case WM_CHAR:
        typeCharacter(window, state, static_cast<char16_t>(wParam));
        return 0;
    case WM_CUT:
        cut(window, state);
        return 0;
    case WM_COPY:
        copyToClipboard(window, state);
        return 0;
    case WM_PASTE:
        paste(window, state);
        return 0;
    case WM_CLEAR:
        clearSelection(window, state);
        return 0;
    case WM_UNDO:
    case EM_UNDO:
        return undo(window, state) ? TRUE : FALSE;
    case EM_CANUNDO:
        return t.canUndo() ? TRUE : FALSE;
    case EM_EMPTYUNDOBUFFER:
        t.emptyUndo();
        return 0;
    case EM_GETSEL: {
        const auto start = static_cast<DWORD>(t.selectionStart());
        const auto end = static_cast<DWORD>(t.selectionEnd());
        if (auto* out = reinterpret_cast<DWORD*>(wParam))
            *out = start;
        if (auto* out = reinterpret_cast<DWORD*>(lParam))
            *out = end;
        // The packed answer has 16 bits for each end and is capped at 65535. The optional pointers
        // receive the full values.
        return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(std::min<DWORD>(start, 0xFFFF)),
                                             static_cast<WORD>(std::min<DWORD>(end, 0xFFFF))));
    }
    case EM_SETSEL: {
        const auto start = static_cast<INT_PTR>(wParam);
        const auto end = static_cast<INT_PTR>(lParam);
        // A start of -1 drops the selection at the caret. A negative end stands for the end of the
        // text, so (0, -1) selects everything.
        if (start == -1)
            t.select(t.caret(), t.caret());
        else
            t.select(static_cast<std::size_t>(std::max<INT_PTR>(0, start)),
                     end < 0 ? t.size() : static_cast<std::size_t>(end));
        refresh(window, state, false);
        return 0;
    }
    case EM_REPLACESEL: {
        const auto* text = reinterpret_cast<LPCWSTR>(lParam);
        bool truncated = false;
        // Unlike typing, this is a program's request: it works on a read-only field too, and
        // wParam says whether it can be undone.
        if (t.replaceSelection(text ? std::u16string_view(text) : std::u16string_view(), wParam != 0,
                               &truncated))
            edited(window, state, truncated);
        else if (truncated)
            notifyParent(window, EN_MAXTEXT);
        return 0;
    }
    case EM_LIMITTEXT:
        t.setLimit(wParam == 0 ? kLargestLimit : std::min<std::size_t>(wParam, kLargestLimit));
        return 0;
    case EM_GETLIMITTEXT:
        return static_cast<LRESULT>(t.limit());
    case EM_SETREADONLY: {
        const DWORD style = styleOf(window);
        SetWindowLongPtrW(window, GWL_STYLE,
                          static_cast<LONG_PTR>(wParam ? (style | ES_READONLY) : (style & ~ES_READONLY)));
        // The colours differ for a read-only field, but the layout does not, so a repaint is
        // enough.
        InvalidateRect(window, nullptr, TRUE);
        return TRUE;
    }
    case EM_SETPASSWORDCHAR: {
        state.password = static_cast<char16_t>(wParam);
        const DWORD style = styleOf(window);
        SetWindowLongPtrW(window, GWL_STYLE,
                          static_cast<LONG_PTR>(wParam ? (style | ES_PASSWORD) : (style & ~ES_PASSWORD)));
        // The mask has other widths than the text, so the lines need a new layout.
        refresh(window, state, true);
        return 0;
    }
    case EM_GETPASSWORDCHAR:
        return state.password;
    case EM_GETLINECOUNT:
        return static_cast<LRESULT>(t.lines().size());
    case EM_LINEINDEX: {
        const std::size_t line = lineArgument(state, wParam);
        // -1 reports a line that does not exist; a negative wParam asks for the caret's line.
        return line < t.lines().size() ? static_cast<LRESULT>(t.lines()[line].start) : -1;
    }
    case EM_LINEFROMCHAR: {
        const auto at = static_cast<INT_PTR>(wParam);
        return static_cast<LRESULT>(t.lineOf(at < 0 ? t.caret() : static_cast<std::size_t>(at)));
    }
    case EM_LINELENGTH: {
        const auto at = static_cast<INT_PTR>(wParam);
        // The argument is a character position, not a line number. A negative one becomes huge as
        // an unsigned value, and the second test keeps it from being taken for a position past the
        // end.
        if (static_cast<std::size_t>(at) > t.size() && at >= 0)
            return 0;
        return static_cast<LRESULT>(
            t.lines()[t.lineOf(at < 0 ? t.caret() : static_cast<std::size_t>(at))].length);
    }
    case EM_GETLINE: {
        auto* buffer = reinterpret_cast<char16_t*>(lParam);
        const std::size_t line = state.multiLine ? static_cast<std::size_t>(wParam) : 0;
        if (!buffer || line >= t.lines().size())
            return 0;
        // The caller passes the buffer's capacity in its first unit. It has to be read before the
        // copy overwrites it, and no terminator is added.
        const std::size_t room = static_cast<WORD>(buffer[0]);
        const EditText::Line& l = t.lines()[line];
        const std::size_t count = std::min(room, l.length);
        std::copy_n(t.text().begin() + static_cast<std::ptrdiff_t>(l.start), count, buffer);
        return static_cast<LRESULT>(count);
    }
    case EM_SCROLLCARET: {
        Measure m(window, state);
        scrollToCaret(window, state, m);
        return TRUE;
    }
    case EM_GETFIRSTVISIBLELINE:
        return static_cast<LRESULT>(state.firstLine);
    case EM_LINESCROLL:
        if (state.multiLine)
            scrollLines(window, state, static_cast<int>(static_cast<INT_PTR>(lParam)));
        return TRUE;
    case EM_GETMODIFY:
        return state.modified ? TRUE : FALSE;
    case EM_SETMODIFY:
        state.modified = wParam != 0;
        return 0;
    case EM_SETMARGINS: {
        // EC_USEFONTINFO in the low word applies to both sides and gives 2 pixels. A side whose
        // flag is missing in wParam keeps its margin.
        const bool font = LOWORD(lParam) == EC_USEFONTINFO;
        if (wParam & EC_LEFTMARGIN)
            state.leftMargin = font ? 2 : static_cast<SHORT>(LOWORD(lParam));
        if (wParam & EC_RIGHTMARGIN)
            state.rightMargin = font ? 2 : static_cast<SHORT>(HIWORD(lParam));
        refresh(window, state, true);
        return 0;
    }
    case EM_GETMARGINS:
        return static_cast<LRESULT>(
            MAKELONG(static_cast<WORD>(state.leftMargin), static_cast<WORD>(state.rightMargin)));
    case EM_GETRECT:
        if (auto* out = reinterpret_cast<RECT*>(lParam)) {
            Measure m(window, state);
            *out = formatRect(window, state, m.height());
        }
        return 0;
    case EM_POSFROMCHAR: {
        Measure m(window, state);
        // A position past the text is answered as its end. Coordinates can be negative when that
        // place is scrolled out of view.
        const std::size_t at = std::min<std::size_t>(wParam, t.size());
        const std::size_t line = t.lineOf(at);
        return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(xOf(window, state, m, line, at)),
                                             static_cast<WORD>(yOf(window, state, m, line))));
    }
    case EM_CHARFROMPOS: {
        Measure m(window, state);
        const std::size_t at = positionAt(window, state, m, unpackPoint(lParam));
        // The low word is the character position and the high word its line, each capped at 65535.
        return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(std::min<std::size_t>(at, 0xFFFF)),
                                             static_cast<WORD>(std::min<std::size_t>(t.lineOf(at), 0xFFFF))));
    }
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

// The state is created at WM_NCCREATE. Messages that arrive before it or after it has been freed
// get the default procedure.
LRESULT editProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const DWORD style = styleOf(window);
        auto state = std::make_shared<EditState>((style & ES_MULTILINE) != 0);
        if (style & ES_PASSWORD)
            state->password = kBullet;
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // A value below 0x10000 is null or a resource ordinal, not a pointer to text. Initial text
        // is set directly, so the parent gets no change notification during creation.
        if (create && reinterpret_cast<ULONG_PTR>(create->lpszName) >= 0x10000)
            state->text.setText(create->lpszName);
        setControlState(window, state);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    // Holding a shared pointer keeps the state alive through this message even if a parent's
    // handler destroys the window.
    auto state = stateOf<EditState>(window);
    if (!state)
        return DefWindowProcW(window, message, wParam, lParam);
    // The common versions of these two would repaint without renewing the layout, so editMessage
    // takes them.
    if (message != WM_SETTEXT && message != WM_SETFONT) {
        if (LRESULT result = 0; commonControlMessage(window, *state, message, wParam, lParam, result))
            return result;
    }
    // A field destroyed while focused removes its caret here. Clearing the flag first keeps
    // placeCaret from acting afterwards.
    if (message == WM_DESTROY && state->focused) {
        state->focused = false;
        DestroyCaret();
    }
    return editMessage(window, *state, message, wParam, lParam);
}

} // namespace winapi::detail
