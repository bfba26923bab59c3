// "COMBOBOX": drop-down lists (a field showing the selection) and drop-down
// combo boxes (an edit field), with the item list, the drop list's opening
// and tracking, and the keys of the closed field.

#include "user32/controls/ComboBox.h"
#include "base/FailureSwitches.h"
#include "user32/WindowManager.h"

#include "winapi/user32/scroll.h"

#include <algorithm>
#include <cwctype>
#include <new>

namespace winapi::detail {

namespace {

// Runs a combo box as a field window with a separate popup list and, for CBS_DROPDOWN, an edit
// child, all sharing one ComboState. comboBoxProcedure attaches that state at WM_NCCREATE and
// hands most later messages to comboMessage, which sends keys and mouse input to different helpers
// depending on whether the list is open. User choices pass through choose or closeList, which
// notify the parent, while CB_ messages set the selection silently. The window itself is kept one
// row high; the height its creator asked for is remembered as droppedHeight and limits the list in
// openList.
constexpr int kButtonWidth = 17;
constexpr int kEditId = 1001;
// Item indexes are handled as int, so the count must stay within a signed 32-bit range.
constexpr std::size_t kMostItems = 0x7FFFFFFF;

DWORD typeOf(HWND window)
{
    return styleOf(window) & CBS_TYPEMASK;
}

// Returns the cached row height, or measures the font when the cache is 0. A font 16 high gives
// rows of 18 and, through fieldHeight, a field of 24. The result is at least 1 because openList
// divides by it.
int itemHeight(HWND window, ComboState& state)
{
    if (state.itemHeight > 0)
        return state.itemHeight;
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, drawingFont(state));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    state.itemHeight = std::max<int>(1, metrics.tmHeight + 2);
    return state.itemHeight;
}

int fieldHeight(HWND window, ComboState& state)
{
    // placeEdit takes the same 6 off again, 3 above and 3 below the edit.
    return itemHeight(window, state) + 6;
}

// The inset of 2 leaves the sunken edge visible. In a client 120 wide the button runs from 101 to
// 118; in a very narrow one its left side stops at the inset instead of crossing it.
RECT buttonRect(HWND window)
{
    RECT r{};
    GetClientRect(window, &r);
    InflateRect(&r, -2, -2);
    r.left = std::max(r.left, r.right - kButtonWidth);
    return r;
}

void notify(HWND window, WORD code)
{
    notifyParent(window, code);
}

void fitToField(HWND window, ComboState& state)
{
    RECT r{};
    GetWindowRect(window, &r);
    const int height = fieldHeight(window, state);
    if (r.bottom - r.top == height)
        return;
    // The flag tells WM_WINDOWPOSCHANGING that this size is the control's own; otherwise
    // droppedHeight would be overwritten with the field height.
    state.sizing = true;
    SetWindowPos(window, nullptr, 0, 0, r.right - r.left, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    state.sizing = false;
}

void placeEdit(HWND window, ComboState& state)
{
    if (!state.edit)
        return;
    RECT r{};
    GetClientRect(window, &r);
    const RECT button = buttonRect(window);
    // With the button at 101 the edit starts at 3 and is 97 wide, ending 1 pixel short of the
    // button. The floors of 0 keep a tiny field from giving negative sizes.
    SetWindowPos(state.edit, nullptr, 3, 3, std::max<LONG>(0, button.left - 4),
                 std::max<LONG>(0, r.bottom - 6), SWP_NOZORDER | SWP_NOACTIVATE);
}

void showSelectionText(HWND window, ComboState& state)
{
    if (state.edit) {
        const std::u16string text = state.selection >= 0
                                        ? state.items[static_cast<std::size_t>(state.selection)].text
                                        : std::u16string();
        SetWindowTextW(state.edit, text.c_str());
        // Selects the whole text, so that typing replaces it.
        SendMessageW(state.edit, EM_SETSEL, 0, -1);
    }
    InvalidateRect(window, nullptr, TRUE);
}

// Any index outside the list becomes -1, meaning no selection. The parent is not notified here;
// choose and closeList do that for user actions.
void setSelection(HWND window, ComboState& state, int index)
{
    state.selection = (index >= 0 && index < static_cast<int>(state.items.size())) ? index : -1;
    showSelectionText(window, state);
}

// A user's choice; CBN_SELCHANGE when it changed.
void choose(HWND window, ComboState& state, int index)
{
    index = std::clamp(index, 0, static_cast<int>(state.items.size()) - 1);
    if (state.items.empty() || index == state.selection)
        return;
    // The new selection is stored before the notification, so a handler that asks with
    // CB_GETCURSEL gets the new index.
    setSelection(window, state, index);
    notify(window, CBN_SELCHANGE);
}

// Scrolls by the least amount that brings the row into view. With 5 rows, top 0 and index 7 the
// new top is 3, which puts row 7 last.
void ensureVisible(HWND window, ComboState& state, int index)
{
    if (index < state.top)
        scrollComboList(window, state, index);
    else if (index >= state.top + state.listRows)
        scrollComboList(window, state, index - state.listRows + 1);
}

// Moves the highlight of the open list without touching the selection; closeList turns it into the
// selection on accept. Clamping lets the key handlers step past either end: up from row 0 asks for
// -1, gets 0 and changes nothing.
void setHot(HWND window, ComboState& state, int index)
{
    if (state.items.empty())
        return;
    index = std::clamp(index, 0, static_cast<int>(state.items.size()) - 1);
    if (index == state.hot)
        return;
    state.hot = index;
    ensureVisible(window, state, index);
    if (state.list)
        InvalidateRect(state.list, nullptr, TRUE);
}

void openList(HWND window, ComboState& state)
{
    if (state.dropped || !state.list)
        return;
    // Focus is taken before the list opens, because losing it is one of the events that close the
    // list. Focus already in the edit is left there.
    if (GetFocus() != window && !(state.edit && GetFocus() == state.edit))
        SetFocus(window);
    notify(window, CBN_DROPDOWN);
    // The parent's handler may destroy the combo or open the list itself, so the state is looked
    // up again before going on. The handler may also fill the list, which is why the items are
    // counted after this point.
    auto current = stateOf<ComboState>(window);
    if (!current || current->dropped)
        return;
    const int height = itemHeight(window, state);
    const int count = std::max<int>(1, static_cast<int>(state.items.size()));
    // With droppedHeight 150, a field of 24 and rows of 18, the room is 124, which holds 6 whole
    // rows. Twenty items then show 6 rows and a scroll bar, and the list is 110 high. The room
    // never falls below one row.
    const int room = std::max(height, state.droppedHeight - fieldHeight(window, state) - 2);
    state.listRows = std::max(1, std::min(count, room / height));
    const bool scrolls = static_cast<int>(state.items.size()) > state.listRows;
    DWORD style = static_cast<DWORD>(GetWindowLongPtrW(state.list, GWL_STYLE));
    // The style bit alone does not change the frame; SWP_FRAMECHANGED in the SetWindowPos below
    // makes it take effect.
    style = scrolls ? (style | WS_VSCROLL) : (style & ~WS_VSCROLL);
    SetWindowLongPtrW(state.list, GWL_STYLE, static_cast<LONG_PTR>(style));
    RECT field{};
    GetWindowRect(window, &field);
    const int listHeight = state.listRows * height + 2;
    const RECT work = primaryWorkArea();
    int y = field.bottom;
    // The list goes above the field only if it does not fit below and does fit above. With a field
    // from 700 to 724, a list of 110 and a work area ending at 768, it would reach 834, so it
    // opens at 590.
    if (y + listHeight > work.bottom && field.top - listHeight >= work.top)
        y = field.top - listHeight;
    // The highlight starts on the selection, and the view is scrolled from the top until that row
    // shows.
    state.hot = state.selection;
    state.top = 0;
    if (state.hot >= 0)
        ensureVisible(window, state, state.hot);
    scrollComboList(window, state, state.top);
    // Set before the list is shown and the capture taken, so messages arriving during those calls
    // already find it open.
    state.dropped = true;
    SetWindowPos(state.list, HWND_TOPMOST, field.left, y, field.right - field.left, listHeight,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_FRAMECHANGED);
    // With the capture, presses outside the combo arrive here too, and mouseWhileOpen can close
    // the list on them.
    SetCapture(window);
    InvalidateRect(window, nullptr, TRUE);
}

// Closes the list: with `accept` the highlighted item becomes the selection.
void closeList(HWND window, ComboState& state, bool accept)
{
    if (!state.dropped)
        return;
    // Cleared first: hiding the list and releasing the capture can send messages that lead back
    // here, and those must return at once instead of notifying the parent twice.
    state.dropped = false;
    ShowWindow(state.list, SW_HIDE);
    // The capture may already belong to another window, which must keep it.
    if (GetCapture() == window)
        ReleaseCapture();
    InvalidateRect(window, nullptr, TRUE);
    // An accepted close sends CBN_SELCHANGE if the item differs, then CBN_SELENDOK; a cancelled
    // one sends CBN_SELENDCANCEL. CBN_CLOSEUP comes last in both cases.
    if (accept) {
        if (state.hot >= 0 && state.hot != state.selection) {
            setSelection(window, state, state.hot);
            notify(window, CBN_SELCHANGE);
        }
        notify(window, CBN_SELENDOK);
    } else {
        notify(window, CBN_SELENDCANCEL);
    }
    notify(window, CBN_CLOSEUP);
}

// Screen rectangles of the list's rows and of its client.
int listItemAt(HWND, ComboState& state, POINT screen, bool& inList, bool& inClient)
{
    RECT window{};
    GetWindowRect(state.list, &window);
    // The window rectangle includes the border and scroll bar, the client rectangle just the rows.
    // A point in the first but not the second is therefore on the frame or scroll bar.
    inList = PtInRect(&window, screen) != FALSE;
    POINT p = screen;
    ScreenToClient(state.list, &p);
    RECT client{};
    GetClientRect(state.list, &client);
    inClient = PtInRect(&client, p) != FALSE;
    if (!inClient)
        return -1;
    // With top 3, rows of 18 and y 40 the result is 3 + 2 = 5. The floor of 1 avoids dividing by a
    // height not yet measured, and the space below the last item gives -1.
    const int index = state.top + p.y / std::max(1, state.itemHeight);
    return index < static_cast<int>(state.items.size()) ? index : -1;
}

POINT screenPoint(HWND window, LPARAM lParam)
{
    POINT p = unpackPoint(lParam);
    ClientToScreen(window, &p);
    return p;
}

bool mouseWhileOpen(HWND window, ComboState& state, UINT message, LPARAM lParam)
{
    // Under capture the point is relative to the combo even when the mouse is over the list, so it
    // is taken to screen coordinates as common ground.
    const POINT screen = screenPoint(window, lParam);
    bool inList = false;
    bool inClient = false;
    const int item = listItemAt(window, state, screen, inList, inClient);
    switch (message) {
    case WM_MOUSEMOVE:
        // Leaving the rows keeps the last highlight.
        if (item >= 0)
            setHot(window, state, item);
        return true;
    case WM_LBUTTONDOWN:
        if (inList && !inClient) {
            // the list's scroll bar tracks the press itself
            SendMessageW(state.list, WM_NCLBUTTONDOWN, static_cast<WPARAM>(HTVSCROLL),
                         packPoint(screen.x, screen.y));
            // Handling the press can close the list or destroy the combo, so the state is looked
            // up again. If the list is still open the combo takes the capture back, to go on
            // seeing presses outside.
            if (auto current = stateOf<ComboState>(window); current && current->dropped)
                SetCapture(window);
            return true;
        }
        if (item >= 0) {
            setHot(window, state, item);
            return true;
        }
        // A press outside the list, the field included, cancels.
        if (!inList)
            closeList(window, state, false);
        return true;
    case WM_LBUTTONUP:
        // Acceptance happens on release, not on press. A release off the rows leaves the list
        // open, which covers the release of the very click that opened it from the field.
        if (item >= 0) {
            state.hot = item;
            closeList(window, state, true);
        }
        return true;
    default:
        return false;
    }
}

void paintField(HWND window, HDC dc, ComboState& state)
{
    RECT client{};
    GetClientRect(window, &client);
    // The font, colours and background mode set below are undone together by RestoreDC.
    const int saved = SaveDC(dc);
    const bool enabled = IsWindowEnabled(window) != FALSE;
    HBRUSH brush = controlColors(window, dc, state.edit ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC);
    RECT inner = client;
    DrawEdge(dc, &inner, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    FillRect(dc, &inner, state.edit ? brush : GetSysColorBrush(COLOR_WINDOW));
    RECT button = buttonRect(window);
    DrawFrameControl(dc, &button, DFC_SCROLL,
                     DFCS_SCROLLCOMBOBOX | (state.dropped ? DFCS_PUSHED : 0) | (enabled ? 0 : DFCS_INACTIVE));
    if (!state.edit) {
        RECT text{inner.left + 1, inner.top + 1, button.left - 1, inner.bottom - 1};
        // While the list is open the highlight is shown there, so the field drops its own.
        const bool focused = state.focused && !state.dropped;
        if (focused)
            FillRect(dc, &text, GetSysColorBrush(COLOR_HIGHLIGHT));
        else if (brush)
            FillRect(dc, &text, brush);
        SelectObject(dc, drawingFont(state));
        SetBkMode(dc, TRANSPARENT);
        // Grey text takes precedence over the highlight colour when the control is disabled.
        if (!enabled)
            SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        else if (focused)
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        if (state.selection >= 0) {
            const std::u16string& label = state.items[static_cast<std::size_t>(state.selection)].text;
            RECT box{text.left + 2, text.top, text.right, text.bottom};
            // DT_NOPREFIX draws an ampersand in an item as it is instead of underlining the next
            // letter.
            DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &box,
                      DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
        if (focused)
            DrawFocusRect(dc, &text);
    }
    RestoreDC(dc, saved);
}

// Compares without regard to case: negative, zero or positive.
int compareNoCase(std::u16string_view a, std::u16string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = std::towlower(static_cast<wint_t>(a[i]));
        const auto y = std::towlower(static_cast<wint_t>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    // With an equal common part the shorter text sorts first, so "ab" comes before "abc".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Searches from the item following `after`, wraps round and tries `after` itself last. With 4
// items and `after` 2 the order is 3, 0, 1, 2. A negative or too large `after` starts at 0. With
// `prefix` the item just has to begin with the text.
int findExact(const ComboState& state, WPARAM after, const char16_t* text, bool prefix)
{
    if (!text || state.items.empty())
        return static_cast<int>(CB_ERR);
    const int count = static_cast<int>(state.items.size());
    const int start =
        static_cast<INT_PTR>(after) < 0 || static_cast<int>(after) >= count ? 0 : static_cast<int>(after) + 1;
    const std::u16string_view wanted(text);
    for (int k = 0; k < count; ++k) {
        const int i = (start + k) % count;
        const std::u16string& item = state.items[static_cast<std::size_t>(i)].text;
        // An item shorter than the wanted text keeps its own length here and so cannot match. An
        // empty prefix matches the first item tried.
        const std::u16string_view compared =
            prefix ? std::u16string_view(item).substr(0, wanted.size()) : std::u16string_view(item);
        if (compareNoCase(compared, wanted) == 0)
            return i;
    }
    return static_cast<int>(CB_ERR);
}

LRESULT insertItem(HWND window, ComboState& state, INT_PTR index, const char16_t* text, bool sorted)
{
    // A requested failure gets the same answer as a full list: a notification and CB_ERRSPACE.
    if (requestedFailure("COMBOBOX/CB_INSERTSTRING") || state.items.size() >= kMostItems) {
        notify(window, CBN_ERRSPACE);
        return CB_ERRSPACE;
    }
    const std::u16string label = text ? std::u16string(text) : std::u16string();
    const auto count = static_cast<INT_PTR>(state.items.size());
    if (sorted) {
        index = 0;
        // Passing over equal items puts a new one after them, so equal texts keep the order in
        // which they were added. Adding "apple" to "Apple", "Pear" gives index 1.
        while (index < count && compareNoCase(state.items[static_cast<std::size_t>(index)].text, label) <= 0)
            ++index;
    } else if (index < 0) {
        // A negative position means append; one past the end is refused, though a position equal
        // to the count is still allowed.
        index = count;
    } else if (index > count) {
        return CB_ERR;
    }
    try {
        state.items.insert(state.items.begin() + index, ComboItem{label, 0});
    } catch (const std::bad_alloc&) {
        notify(window, CBN_ERRSPACE);
        return CB_ERRSPACE;
    }
    // Keeps the same item selected: with selection 2, an insertion at 2 moves it to 3.
    if (state.selection >= index)
        ++state.selection;
    InvalidateRect(window, nullptr, TRUE);
    if (state.list && state.dropped)
        InvalidateRect(state.list, nullptr, TRUE);
    return index;
}

bool validIndex(const ComboState& state, WPARAM index)
{
    // An index of -1 sent as WPARAM turns into a huge unsigned value; the signed test rejects it.
    return static_cast<INT_PTR>(index) >= 0 && index < state.items.size();
}

// Each move changes the selection at once through choose, which limits it to the list and notifies
// the parent. The result tells whether the key was used.
bool closedFieldKey(HWND window, ComboState& state, int key)
{
    const int last = static_cast<int>(state.items.size()) - 1;
    const int current = state.selection;
    switch (key) {
    case VK_UP:
    case VK_LEFT:
        // With nothing selected, up picks item 0; down does too, since -1 + 1 is 0.
        choose(window, state, current < 0 ? 0 : current - 1);
        return true;
    case VK_DOWN:
    case VK_RIGHT:
        choose(window, state, current + 1);
        return true;
    case VK_HOME:
        choose(window, state, 0);
        return true;
    case VK_END:
        choose(window, state, last);
        return true;
    case VK_PRIOR:
        // A page is the number of rows shown at the last opening, or at least one item.
        choose(window, state, current - std::max(1, state.listRows));
        return true;
    case VK_NEXT:
        choose(window, state, current + std::max(1, state.listRows));
        return true;
    default:
        return false;
    }
}

// Moves just the highlight, so the parent hears of no change until Return accepts it; Escape
// leaves the selection as it was.
bool openListKey(HWND window, ComboState& state, int key)
{
    switch (key) {
    case VK_UP:
        setHot(window, state, state.hot - 1);
        return true;
    case VK_DOWN:
        setHot(window, state, state.hot + 1);
        return true;
    case VK_HOME:
        setHot(window, state, 0);
        return true;
    case VK_END:
        setHot(window, state, static_cast<int>(state.items.size()) - 1);
        return true;
    case VK_PRIOR:
        setHot(window, state, state.hot - state.listRows);
        return true;
    case VK_NEXT:
        setHot(window, state, state.hot + state.listRows);
        return true;
    case VK_RETURN:
        closeList(window, state, true);
        return true;
    case VK_ESCAPE:
        closeList(window, state, false);
        return true;
    default:
        return false;
    }
}

LRESULT comboMessage(HWND window, ComboState& state, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // Kept before fitToField shrinks the window to one row, after which the requested height
        // could no longer be read from it.
        state.droppedHeight = create ? create->cy : 0;
        HWND top = GetAncestor(window, GA_ROOT);
        // A popup, since a child would be clipped to its parent's client area. It is created
        // without WS_VISIBLE and stays hidden until openList; the combo's handle goes along as the
        // creation parameter.
        state.list = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, u"ComboLBox", u"",
                                     WS_POPUP | WS_BORDER, 0, 0, 10, 10, top, nullptr, nullptr, window);
        // Returning -1 from WM_CREATE makes the creation of the combo fail.
        if (!state.list)
            return -1;
        // Without CBS_DROPDOWN `edit` stays null, and that is what the other code tests to tell
        // the two kinds apart.
        if (typeOf(window) == CBS_DROPDOWN) {
            state.edit =
                CreateWindowExW(0, u"EDIT", create && create->lpszName ? create->lpszName : u"",
                                WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0, 10, 10, window,
                                reinterpret_cast<HMENU>(static_cast<LONG_PTR>(kEditId)), nullptr, nullptr);
        }
        // The field gets its final height first, since the edit is laid out from the client area.
        fitToField(window, state);
        placeEdit(window, state);
        return 0;
    }
    case WM_DESTROY:
        // The list is not a child of the combo and would outlive it, so it is destroyed here. The
        // edit is a child and goes with the window.
        if (state.list) {
            closeList(window, state, false);
            DestroyWindow(state.list);
            state.list = nullptr;
        }
        return 0;
    case WM_WINDOWPOSCHANGING: {
        auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        // A height set from outside is meant for the dropped state. A request for 150 is stored as
        // droppedHeight, and the window gets 24 with rows of 18.
        if (pos && !(pos->flags & SWP_NOSIZE) && !state.sizing) {
            state.droppedHeight = pos->cy;
            pos->cy = fieldHeight(window, state);
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
    case WM_SIZE:
        placeEdit(window, state);
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    case WM_SETFONT: {
        LRESULT ignored = 0;
        commonControlMessage(window, state, message, wParam, lParam, ignored);
        // Zero makes itemHeight measure the new font. It also discards a height set through
        // CB_SETITEMHEIGHT.
        state.itemHeight = 0;
        if (state.edit)
            SendMessageW(state.edit, WM_SETFONT, wParam, lParam);
        fitToField(window, state);
        return 0;
    }
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
        if (state.edit)
            return SendMessageW(state.edit, message, wParam, lParam);
        // Without an edit the text is that of the selected item. Setting it selects the item with
        // the same text, ignoring case; when there is none the selection stays and CB_ERR is
        // returned.
        if (message == WM_SETTEXT) {
            const int found =
                findExact(state, static_cast<WPARAM>(-1), reinterpret_cast<LPCWSTR>(lParam), false);
            if (found < 0)
                return CB_ERR;
            setSelection(window, state, found);
            return TRUE;
        } else {
            const std::u16string text = state.selection >= 0
                                            ? state.items[static_cast<std::size_t>(state.selection)].text
                                            : std::u16string();
            if (message == WM_GETTEXTLENGTH)
                return static_cast<LRESULT>(text.size());
            auto* buffer = reinterpret_cast<LPWSTR>(lParam);
            if (!buffer || wParam == 0)
                return 0;
            // wParam counts the terminator: a buffer of 4 receives "Hel" from "Hello", and 3 is
            // returned.
            const std::size_t count = std::min<std::size_t>(text.size(), wParam - 1);
            std::copy_n(text.begin(), count, buffer);
            buffer[count] = 0;
            return static_cast<LRESULT>(count);
        }
    case WM_GETDLGCODE:
        // While the list is open the combo asks for every key, so that a dialog does not take
        // Return and Escape for its buttons.
        return DLGC_WANTARROWS | DLGC_WANTCHARS | (state.dropped ? DLGC_WANTALLKEYS : 0);
    case WM_ERASEBKGND:
        // Reports the background as erased, because paintField fills the client area itself and a
        // separate erase would flicker.
        return 1;
    case WM_PAINT:
        paintWith(window, wParam, [&](HDC dc) { paintField(window, dc, state); });
        return 0;
    case WM_SETFOCUS:
        // CBN_SETFOCUS is not sent here; it follows from the edit's EN_SETFOCUS.
        if (state.edit) {
            SetFocus(state.edit);
            return 0;
        }
        state.focused = true;
        InvalidateRect(window, nullptr, TRUE);
        notify(window, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS: {
        HWND next = reinterpret_cast<HWND>(wParam);
        // Moving into the combo's own edit does not count as losing focus.
        if (state.edit && next == state.edit)
            return 0;
        closeList(window, state, false);
        state.focused = false;
        InvalidateRect(window, nullptr, TRUE);
        notify(window, CBN_KILLFOCUS);
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Closes when another window takes the capture. A plain release has lParam 0 and is
        // ignored, and closeList's own release finds `dropped` already false.
        if (state.dropped && reinterpret_cast<HWND>(lParam) != window && lParam)
            closeList(window, state, false);
        return 0;
    case WM_COMMAND:
        // The second test matters without an edit: a menu command has lParam 0, which would equal
        // the null handle.
        if (reinterpret_cast<HWND>(lParam) == state.edit && state.edit) {
            switch (HIWORD(wParam)) {
            case EN_CHANGE:
                notify(window, CBN_EDITCHANGE);
                break;
            case EN_UPDATE:
                notify(window, CBN_EDITUPDATE);
                break;
            case EN_SETFOCUS:
                state.focused = true;
                notify(window, CBN_SETFOCUS);
                break;
            case EN_KILLFOCUS:
                // Focus going from the edit to the combo stays inside the control, so the parent
                // is not told.
                if (GetFocus() != window) {
                    closeList(window, state, false);
                    state.focused = false;
                    notify(window, CBN_KILLFOCUS);
                }
                break;
            default:
                break;
            }
            return 0;
        }
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (state.dropped) {
            mouseWhileOpen(window, state, WM_LBUTTONDOWN, lParam); // on the field too: closes
            return 0;
        }
        // Without an edit a press anywhere on the field opens the list; with one just the button
        // does, and elsewhere the edit gets the focus.
        if (const RECT button = buttonRect(window); !state.edit || PtInRect(&button, unpackPoint(lParam)))
            openList(window, state);
        else
            SetFocus(state.edit);
        return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
        if (state.dropped)
            mouseWhileOpen(window, state, message, lParam);
        return 0;
    case WM_MOUSEWHEEL: {
        // The cast keeps the sign, and partial notches are dropped: 120 gives 1, -240 gives -2, 40
        // gives 0. The open list scrolls 3 rows a notch and keeps its highlight, while the closed
        // field changes the selection by one item a notch.
        const int steps = static_cast<SHORT>(HIWORD(wParam)) / WHEEL_DELTA;
        if (state.dropped)
            scrollComboList(window, state, state.top - 3 * steps);
        else if (steps)
            choose(window, state, state.selection - steps);
        return 0;
    }
    case WM_SYSKEYDOWN:
        if (wParam == static_cast<WPARAM>(VK_DOWN) || wParam == static_cast<WPARAM>(VK_UP)) {
            // Alt with up or down toggles the list, and closing it this way accepts the highlight,
            // as F4 does.
            if (state.dropped)
                closeList(window, state, true);
            else
                openList(window, state);
            return 0;
        }
        break;
    case WM_KEYDOWN: {
        const int key = static_cast<int>(wParam);
        if (key == VK_F4) {
            if (state.dropped)
                closeList(window, state, true);
            else
                openList(window, state);
            return 0;
        }
        if (state.dropped ? openListKey(window, state, key) : closedFieldKey(window, state, key))
            return 0;
        break;
    }
    case WM_CHAR:
        // Typing a character goes to the next item that begins with it, so repeating it cycles. In
        // "Alpha", "Beta", "Blue" from item 0, pressing b gives 1, then 2, then 1 again. Space and
        // control characters are left to the default handling.
        if (!state.edit && wParam > u' ') {
            const char16_t typed[2] = {static_cast<char16_t>(wParam), 0};
            const int found = findExact(
                state, static_cast<WPARAM>(state.dropped ? state.hot : state.selection), typed, true);
            if (found >= 0) {
                if (state.dropped)
                    setHot(window, state, found);
                else
                    choose(window, state, found);
            }
            return 0;
        }
        break;
    case CB_ADDSTRING:
        // CBS_SORT affects CB_ADDSTRING alone; CB_INSERTSTRING keeps the position it is given.
        return insertItem(window, state, -1, reinterpret_cast<LPCWSTR>(lParam),
                          (styleOf(window) & CBS_SORT) != 0);
    case CB_INSERTSTRING:
        return insertItem(window, state, static_cast<INT_PTR>(wParam), reinterpret_cast<LPCWSTR>(lParam),
                          false);
    case CB_DELETESTRING: {
        if (!validIndex(state, wParam))
            return CB_ERR;
        const int index = static_cast<int>(wParam);
        state.items.erase(state.items.begin() + index);
        // Deleting the selected item leaves nothing selected, without a notification. With
        // selection 4, deleting item 2 makes it 3, the same item as before.
        if (state.selection == index)
            state.selection = -1;
        else if (state.selection > index)
            --state.selection;
        // Keeps the highlight inside the shorter list; an empty one gives -1.
        if (state.hot >= static_cast<int>(state.items.size()))
            state.hot = static_cast<int>(state.items.size()) - 1;
        InvalidateRect(window, nullptr, TRUE);
        return static_cast<LRESULT>(state.items.size());
    }
    case CB_RESETCONTENT:
        closeList(window, state, false);
        state.items.clear();
        // The selection has to go together with the items, because showSelectionText uses it as an
        // index into them.
        state.selection = -1;
        state.hot = -1;
        state.top = 0;
        showSelectionText(window, state);
        return CB_OKAY;
    case CB_SETCURSEL:
        // Passing -1 clears the selection on purpose and still returns CB_ERR. Any other invalid
        // index clears it too.
        if (static_cast<INT_PTR>(wParam) == -1 || !validIndex(state, wParam)) {
            setSelection(window, state, -1);
            return CB_ERR;
        }
        setSelection(window, state, static_cast<int>(wParam));
        return static_cast<LRESULT>(wParam);
    case CB_GETCURSEL:
        return state.selection;
    case CB_GETCOUNT:
        return static_cast<LRESULT>(state.items.size());
    case CB_GETLBTEXT: {
        if (!validIndex(state, wParam))
            return CB_ERR;
        const std::u16string& text = state.items[wParam].text;
        // The message carries no buffer size, so the caller must provide room for the length plus
        // a terminator. With a null buffer just the length is returned.
        if (auto* buffer = reinterpret_cast<LPWSTR>(lParam)) {
            std::copy(text.begin(), text.end(), buffer);
            buffer[text.size()] = 0;
        }
        return static_cast<LRESULT>(text.size());
    }
    case CB_GETLBTEXTLEN:
        return validIndex(state, wParam) ? static_cast<LRESULT>(state.items[wParam].text.size()) : CB_ERR;
    case CB_FINDSTRINGEXACT:
        return findExact(state, wParam, reinterpret_cast<LPCWSTR>(lParam), false);
    case CB_FINDSTRING:
        return findExact(state, wParam, reinterpret_cast<LPCWSTR>(lParam), true);
    // Matches by prefix and selects without notifying the parent; when nothing matches, the
    // selection stays.
    case CB_SELECTSTRING: {
        const int found = findExact(state, wParam, reinterpret_cast<LPCWSTR>(lParam), true);
        if (found >= 0)
            setSelection(window, state, found);
        return found;
    }
    case CB_SETITEMDATA:
        if (!validIndex(state, wParam))
            return CB_ERR;
        state.items[wParam].data = static_cast<ULONG_PTR>(lParam);
        return TRUE;
    case CB_GETITEMDATA:
        return validIndex(state, wParam) ? static_cast<LRESULT>(state.items[wParam].data) : CB_ERR;
    case CB_SHOWDROPDOWN:
        if (wParam)
            openList(window, state);
        else
            closeList(window, state, false);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return state.dropped ? TRUE : FALSE;
    case CB_SETITEMHEIGHT: {
        const auto height = static_cast<INT_PTR>(lParam);
        if (height <= 0 || height > 255)
            return CB_ERR;
        // Replaces the measured height, and the field follows: rows of 20 give a field of 26.
        state.itemHeight = static_cast<int>(height);
        fitToField(window, state);
        return CB_OKAY;
    }
    case CB_GETITEMHEIGHT:
        return itemHeight(window, state);
    case CB_GETDROPPEDCONTROLRECT: {
        auto* out = reinterpret_cast<RECT*>(lParam);
        if (!out)
            return CB_ERR;
        GetWindowRect(window, out);
        // Reports at least the field and one row: with droppedHeight 0, a field of 24 and rows of
        // 18 the height is 42.
        out->bottom =
            out->top + std::max(state.droppedHeight, fieldHeight(window, state) + itemHeight(window, state));
        return TRUE;
    }
    case CB_LIMITTEXT:
        if (state.edit)
            SendMessageW(state.edit, EM_LIMITTEXT, wParam, 0);
        return TRUE;
    case CB_GETEDITSEL:
        return state.edit ? SendMessageW(state.edit, EM_GETSEL, wParam, lParam) : CB_ERR;
    case CB_SETEDITSEL:
        if (!state.edit)
            return CB_ERR;
        // The casts keep the sign of the 16-bit halves, so 0xFFFF arrives as -1. To EM_SETSEL an
        // end of -1 means the end of the text, and a start of -1 removes the selection.
        SendMessageW(state.edit, EM_SETSEL, static_cast<WPARAM>(static_cast<SHORT>(LOWORD(lParam))),
                     static_cast<SHORT>(HIWORD(lParam)));
        return TRUE;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

LRESULT comboBoxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        // WM_NCCREATE comes before WM_CREATE, so comboMessage finds the state in place when it
        // builds the list and the edit.
        setControlState(window, std::make_shared<ComboState>());
        // Scroll bars belong to the drop list, which scrolls on its own.
        const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
        if (style & (WS_VSCROLL | WS_HSCROLL))
            SetWindowLongPtrW(window, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_VSCROLL | WS_HSCROLL));
        return DefWindowProcW(window, message, wParam, lParam);
    }
    auto state = stateOf<ComboState>(window);
    // Messages can arrive before WM_NCCREATE, when no state exists yet; they get the default
    // handling.
    if (!state)
        return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_ENABLE || message == WM_GETFONT) {
        LRESULT result = 0;
        commonControlMessage(window, *state, message, wParam, lParam, result);
        // The edit is a window of its own and would go on taking input if it were not disabled
        // along with the combo.
        if (state->edit && message == WM_ENABLE)
            EnableWindow(state->edit, wParam ? TRUE : FALSE);
        return result;
    }
    return comboMessage(window, *state, message, wParam, lParam);
}

} // namespace winapi::detail
