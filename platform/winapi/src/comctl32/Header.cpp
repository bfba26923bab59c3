// "SysHeader32": items with a width, text and format; divider tracking with
// the capture, divider double clicks and item clicks, notified to the parent.

#include "comctl32/Common.h"

#include <algorithm>
#include <string>
#include <vector>

namespace winapi::detail {

namespace {

constexpr int kDividerReach = 4; // pixels each side of a divider that grab it
// Taken off both sides, so an item 12 pixels wide or narrower has no room left and paint draws no
// text for it.
constexpr int kTextMargin = 6;

// The defaults are what a new item gets for fields that the insert message leaves out of its mask.
// writeItem keeps width at zero or more, and the hit tests count on that when they sum widths from
// the left.
struct HeaderItem {
    std::u16string text;
    int width = 0;
    int format = HDF_LEFT;
    LPARAM param = 0;
};

// tracking and pressed are indices into items, with -1 for none. A button press sets one or the
// other, since a divider hit returns before the item test.
struct HeaderState : ControlState {
    std::vector<HeaderItem> items;
    int tracking = -1; // the item whose divider is dragged
    // Mouse x and item width at the start of a drag. Moves are measured from this pair and not
    // from the previous move, so clamping at zero does not make the divider drift from the mouse.
    int grabX = 0;
    int grabWidth = 0;
    int pressed = -1; // the item pressed for a click
};

// Items sit edge to edge from x = 0, so the left edge is the sum of the widths before index. The
// index is not checked here and must be valid.
RECT itemRect(HWND window, const HeaderState& s, int index)
{
    RECT client{};
    GetClientRect(window, &client);
    int x = 0;
    for (int i = 0; i < index; ++i)
        x += s.items[static_cast<std::size_t>(i)].width;
    return RECT{x, 0, x + s.items[static_cast<std::size_t>(index)].width, client.bottom};
}

// The item whose right divider is under x, the rightmost of those in reach.
int dividerAt(const HeaderState& s, int x)
{
    int found = -1;
    int right = 0;
    for (std::size_t i = 0; i < s.items.size(); ++i) {
        right += s.items[i].width;
        // No early exit: with widths 100 and 0 both dividers lie at 100 and x from 96 to 103
        // reaches either. The later item wins, so a column dragged down to nothing can be pulled
        // open again.
        if (x >= right - kDividerReach && x < right + kDividerReach)
            found = static_cast<int>(i);
    }
    return found;
}

// Spans are half-open: a shared edge belongs to the item on its right, and a zero-width item is
// never hit. Gives -1 outside the items.
int itemAt(const HeaderState& s, int x)
{
    int left = 0;
    for (std::size_t i = 0; i < s.items.size(); ++i) {
        if (x >= left && x < left + s.items[i].width)
            return static_cast<int>(i);
        left += s.items[i].width;
    }
    return -1;
}

// Carries the item's current width, so callers store a new width before notifying. The item data
// lives on this stack frame and is valid for the parent only during the call. An index out of
// range is still sent, with width 0.
LRESULT notifyItem(HWND window, const HeaderState& s, UINT code, int index)
{
    HDITEMW item{};
    item.mask = HDI_WIDTH;
    if (index >= 0 && index < static_cast<int>(s.items.size()))
        item.cxy = s.items[static_cast<std::size_t>(index)].width;
    NMHEADERW note{};
    note.iItem = index;
    note.pitem = &item;
    return notifyParent(window, note.hdr, code);
}

void paint(HWND window, HDC dc, const HeaderState& s)
{
    RECT client{};
    GetClientRect(window, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    HGDIOBJ old = SelectObject(dc, drawingFont(s));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    HBRUSH line = GetSysColorBrush(COLOR_BTNSHADOW);
    for (std::size_t i = 0; i < s.items.size(); ++i) {
        const RECT r = itemRect(window, s, static_cast<int>(i));
        RECT text{r.left + kTextMargin, r.top, r.right - kTextMargin, r.bottom};
        UINT format = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX;
        const int justify = s.items[i].format & HDF_JUSTIFYMASK;
        format |= justify == HDF_RIGHT ? DT_RIGHT : justify == HDF_CENTER ? DT_CENTER : DT_LEFT;
        if (text.right > text.left)
            DrawTextW(dc, s.items[i].text.c_str(), static_cast<int>(s.items[i].text.size()), &text, format);
        // A one-pixel line in the item's last column, kept 2 pixels short of the top and bottom.
        RECT divider{r.right - 1, r.top + 2, r.right, r.bottom - 2};
        FillRect(dc, &divider, line);
    }
    RECT bottom{client.left, client.bottom - 1, client.right, client.bottom};
    FillRect(dc, &bottom, line);
    SelectObject(dc, old);
}

// The mask chosen by the caller selects what is filled in; other fields stay untouched.
template <class Item> void readItem(const HeaderItem& from, Item& to)
{
    if (to.mask & HDI_WIDTH)
        to.cxy = from.width;
    if (to.mask & HDI_FORMAT)
        to.fmt = from.format;
    if (to.mask & HDI_LPARAM)
        to.lParam = from.param;
    if (to.mask & HDI_TEXT)
        copyText(from.text, to.pszText, to.cchTextMax);
}

void writeItem(const HDITEMW& from, HeaderItem& to)
{
    if (from.mask & HDI_WIDTH)
        to.width = std::max(0, from.cxy);
    if (from.mask & HDI_FORMAT)
        to.format = from.fmt;
    if (from.mask & HDI_LPARAM)
        to.param = from.lParam;
    // A null text pointer keeps the old text, even with HDI_TEXT set.
    if ((from.mask & HDI_TEXT) && from.pszText)
        to.text = from.pszText;
}

} // namespace

LRESULT headerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // State must exist before the lookup below. Messages that arrive before WM_NCCREATE find none
    // and get default handling.
    if (message == WM_NCCREATE)
        setControlState(window, std::make_shared<HeaderState>());
    auto state = stateOf<HeaderState>(window);
    if (!state)
        return DefWindowProcW(window, message, wParam, lParam);
    HeaderState& s = *state;
    LRESULT result = 0;
    if (commonControlMessage(window, s, message, wParam, lParam, result))
        return result;
    switch (message) {
    case HDM_GETITEMCOUNT:
        return static_cast<LRESULT>(s.items.size());
    case HDM_INSERTITEMW: {
        const auto* item = reinterpret_cast<const HDITEMW*>(lParam);
        if (!item || static_cast<INT_PTR>(wParam) < 0)
            return -1;
        // An index past the end appends: with 3 items, 10 becomes 3, and that real position is
        // returned.
        const auto at = std::min<std::size_t>(wParam, s.items.size());
        HeaderItem made;
        writeItem(*item, made);
        s.items.insert(s.items.begin() + static_cast<std::ptrdiff_t>(at), std::move(made));
        InvalidateRect(window, nullptr, TRUE);
        return static_cast<LRESULT>(at);
    }
    case HDM_DELETEITEM:
        if (wParam >= s.items.size())
            return FALSE;
        s.items.erase(s.items.begin() + static_cast<std::ptrdiff_t>(wParam));
        InvalidateRect(window, nullptr, TRUE);
        return TRUE;
    case HDM_GETITEMW: {
        auto* item = reinterpret_cast<HDITEMW*>(lParam);
        if (!item || wParam >= s.items.size())
            return FALSE;
        readItem(s.items[wParam], *item);
        return TRUE;
    }
    case HDM_SETITEMW: {
        const auto* item = reinterpret_cast<const HDITEMW*>(lParam);
        if (!item || wParam >= s.items.size())
            return FALSE;
        writeItem(*item, s.items[wParam]);
        InvalidateRect(window, nullptr, TRUE);
        return TRUE;
    }
    case HDM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r || wParam >= s.items.size())
            return FALSE;
        *r = itemRect(window, s, static_cast<int>(wParam));
        return TRUE;
    }
    case WM_SETCURSOR:
        if (LOWORD(static_cast<DWORD>(lParam)) == HTCLIENT) {
            // The message carries a hit-test code but no coordinates, so the position is asked for
            // and converted to client coordinates.
            POINT p{};
            GetCursorPos(&p);
            ScreenToClient(window, &p);
            if (s.tracking >= 0 || dividerAt(s, p.x) >= 0) {
                SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
                return TRUE;
            }
        }
        break;
    case WM_LBUTTONDOWN: {
        const POINT p = pointOf(lParam);
        const int divider = dividerAt(s, p.x);
        if (divider >= 0) {
            if (notifyItem(window, s, HDN_BEGINTRACKW, divider))
                return 0; // the parent refuses
            // The parent may have destroyed the window while handling the notification; then no
            // drag may start.
            if (!stateOf<HeaderState>(window))
                return 0;
            s.tracking = divider;
            s.grabX = p.x;
            s.grabWidth = s.items[static_cast<std::size_t>(divider)].width;
            SetCapture(window);
            return 0;
        }
        s.pressed = itemAt(s, p.x);
        if (s.pressed >= 0)
            SetCapture(window);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (s.tracking >= 0 && s.tracking < static_cast<int>(s.items.size())) {
            // Grabbed at x = 98 with width 100, a move to 130 gives 100 + 130 - 98 = 132. Dragging
            // far left stops at 0.
            const int width = std::max(0, s.grabWidth + pointOf(lParam).x - s.grabX);
            if (width != s.items[static_cast<std::size_t>(s.tracking)].width) {
                s.items[static_cast<std::size_t>(s.tracking)].width = width;
                InvalidateRect(window, nullptr, TRUE);
                notifyItem(window, s, HDN_TRACKW, s.tracking);
                notifyItem(window, s, HDN_ITEMCHANGEDW, s.tracking);
            }
        }
        return 0;
    case WM_LBUTTONUP: {
        // Both are copied and cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at
        // once; with tracking still set, that handler would report the end of the drag a second
        // time.
        const int tracked = s.tracking;
        const int pressed = s.pressed;
        s.tracking = -1;
        s.pressed = -1;
        if (GetCapture() == window)
            ReleaseCapture();
        if (tracked >= 0)
            notifyItem(window, s, HDN_ENDTRACKW, tracked);
        else if (pressed >= 0 && itemAt(s, pointOf(lParam).x) == pressed)
            notifyItem(window, s, HDN_ITEMCLICKW, pressed);
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Capture lost to another window ends the drag at the width reached so far and drops a
        // pending click.
        if (s.tracking >= 0 && reinterpret_cast<HWND>(lParam) != window) {
            const int tracked = s.tracking;
            s.tracking = -1;
            notifyItem(window, s, HDN_ENDTRACKW, tracked);
        }
        s.pressed = -1;
        return 0;
    case WM_LBUTTONDBLCLK: {
        const int divider = dividerAt(s, pointOf(lParam).x);
        if (divider >= 0)
            notifyItem(window, s, HDN_DIVIDERDBLCLICKW, divider);
        return 0;
    }
    // Reported as erased because paint fills the whole client area itself, which avoids flicker.
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        paintWith(window, wParam, [&](HDC dc) { paint(window, dc, s); });
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace winapi::detail
