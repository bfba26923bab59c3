// "SysTabControl32": tabs with text, image and parameter; one row that
// scrolls or several rows (the selected one nearest the page); selection by
// click and keys with the SELCHANGING veto.

#include "comctl32/Common.h"

#include <algorithm>
#include <string>
#include <vector>

namespace winapi::detail {

namespace {

// Runs the tab control's window procedure: storing tabs, laying them out, hit testing, selecting
// and painting. Tab rectangles, the row count and the arrow flag are derived values that layout
// recomputes; handlers that change tabs just invalidate the window, so code that reads geometry
// has to run layout first. Clicks and keys go through pressAt or keyDown to select, which asks the
// parent, changes the selection and then reports it. TCM_SETCURSEL, insertion and deletion change
// the selection directly, without that exchange.
constexpr int kTabPadding = 6;  // each side of a tab's contents
constexpr int kArrowWidth = 17; // each of the two scroll arrows
constexpr int kInset = 4;       // from the window to the display area

struct Tab {
    std::u16string text;
    int image = -1;
    LPARAM param = 0;
    RECT rect{}; // laid out, unselected
};

// Code here indexes tabs with selected once it is not negative, so insertion and deletion must
// shift it along with the tabs. rows, arrows and the tab rects are as fresh as the last layout.
struct TabState : ControlState {
    std::vector<Tab> tabs;
    int selected = -1;
    int firstVisible = 0; // single line: the first tab shown
    int rows = 1;
    bool arrows = false; // single line: the scroll arrows are shown
    HIMAGELIST images = nullptr;
};

int rowHeight(HWND window, const TabState& s)
{
    return fontHeight(window, s) + 8;
}

// Measures the tabs with the control's font, then places them in rows or in one scrolled strip. It
// must run again after a change of tabs, font, images, style, selection or window size before a
// rect is read.
void layout(HWND window, TabState& s)
{
    RECT client{};
    GetClientRect(window, &client);
    const int height = rowHeight(window, s);
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, drawingFont(s));
    int imageWidth = 0;
    int imageHeight = 0;
    if (s.images)
        ImageList_GetIconSize(s.images, &imageWidth, &imageHeight);
    std::vector<int> widths;
    for (const Tab& t : s.tabs) {
        SIZE extent{};
        GetTextExtentPoint32W(dc, t.text.c_str(), static_cast<int>(t.text.size()), &extent);
        int width = extent.cx + 2 * kTabPadding;
        // Text 40 wide with a 16-pixel icon gives 40 + 12 + 16 + 4 = 72. drawTab leaves the same 4
        // pixels after the icon, so the two must agree.
        if (s.images && t.image >= 0)
            width += imageWidth + 4;
        widths.push_back(width);
    }
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    const DWORD style = styleOf(window);
    if ((style & TCS_FIXEDWIDTH) && !widths.empty()) {
        const int widest = *std::max_element(widths.begin(), widths.end());
        std::fill(widths.begin(), widths.end(), widest);
    }
    const int right = client.right - 2;
    std::vector<int> rowOf(s.tabs.size(), 0);
    std::vector<int> xOf(s.tabs.size(), 0);
    if (style & TCS_MULTILINE) {
        int x = 2;
        int row = 0;
        for (std::size_t i = 0; i < s.tabs.size(); ++i) {
            // The x > 2 test keeps a tab wider than the window from leaving an empty row before
            // it. With right at 100 and widths of 40, tabs start at 2 and 42; the third would end
            // at 122, so it opens the next row.
            if (x > 2 && x + widths[i] > right) {
                ++row;
                x = 2;
            }
            rowOf[i] = row;
            xOf[i] = x;
            x += widths[i];
        }
        s.rows = row + 1;
        s.arrows = false;
        s.firstVisible = 0;
        // The selected tab's row goes nearest the page; the others turn with it.
        const int shift = s.selected >= 0 ? s.rows - 1 - rowOf[static_cast<std::size_t>(s.selected)] : 0;
        // Rows keep their cyclic order: with three rows and the selection in row 0, shift is 2 and
        // rows 0, 1, 2 become 2, 0, 1.
        for (int& r : rowOf)
            r = (r + shift) % s.rows;
    } else {
        int total = 0;
        for (int w : widths)
            total += w;
        s.rows = 1;
        s.arrows = total + 2 > right;
        if (!s.arrows)
            s.firstVisible = 0;
        // Deleting tabs can leave firstVisible past the end; this pulls it back to the last tab,
        // or to 0 when there are none.
        s.firstVisible = std::clamp(s.firstVisible, 0, std::max(0, static_cast<int>(s.tabs.size()) - 1));
        int x = 2;
        // Scrolled-off tabs get positions to the left so that firstVisible starts at 2: widths 50
        // and 60 with firstVisible 1 put the tabs at -48 and 2.
        for (int i = 0; i < s.firstVisible; ++i)
            x -= widths[static_cast<std::size_t>(i)];
        for (std::size_t i = 0; i < s.tabs.size(); ++i) {
            xOf[i] = x;
            x += widths[i];
        }
    }
    for (std::size_t i = 0; i < s.tabs.size(); ++i) {
        const int top = 2 + rowOf[i] * height;
        s.tabs[i].rect = RECT{xOf[i], top, xOf[i] + widths[i], top + height};
    }
}

// Runs layout first because s.rows may be stale.
int rowsHeight(HWND window, TabState& s)
{
    layout(window, s);
    return s.rows * rowHeight(window, s);
}

// The arrows sit side by side at the right edge, level with the bottom of the single row: a row
// height of 24 gives y from 7 to 24.
RECT arrowsRect(HWND window, const TabState& s)
{
    RECT client{};
    GetClientRect(window, &client);
    const int height = std::min(rowHeight(window, s), kArrowWidth);
    const int bottom = 2 + rowHeight(window, s) - 2;
    return RECT{client.right - 2 * kArrowWidth, bottom - height, client.right, bottom};
}

// The arrows are tested before the tabs because tabs can run on beneath them; a point there counts
// as nowhere. flags may be null when the caller needs just the index.
int hitTab(HWND window, TabState& s, POINT p, UINT* flags)
{
    layout(window, s);
    if (flags)
        *flags = TCHT_NOWHERE;
    if (s.arrows) {
        const RECT arrows = arrowsRect(window, s);
        if (PtInRect(&arrows, p))
            return -1;
    }
    for (std::size_t i = 0; i < s.tabs.size(); ++i) {
        RECT r = s.tabs[i].rect;
        // Matches the sides and top that drawTab adds to the selected tab, so the hit area follows
        // what is drawn.
        if (static_cast<int>(i) == s.selected) {
            InflateRect(&r, 2, 0);
            r.top -= 2;
        }
        if (!PtInRect(&r, p))
            continue;
        if (flags) {
            int cx = 0;
            int cy = 0;
            // The padding left of the icon counts as icon; the rest of the tab counts as label.
            const bool image = s.images && s.tabs[i].image >= 0 && ImageList_GetIconSize(s.images, &cx, &cy);
            *flags = image && p.x < r.left + kTabPadding + cx ? TCHT_ONITEMICON : TCHT_ONITEMLABEL;
        }
        return static_cast<int>(i);
    }
    return -1;
}

void ensureVisible(HWND window, TabState& s, int index)
{
    layout(window, s);
    if (!s.arrows || index < 0)
        return;
    RECT client{};
    GetClientRect(window, &client);
    const int limit = client.right - 2 * kArrowWidth;
    if (index < s.firstVisible)
        s.firstVisible = index;
    // Each step shifts the rects, so layout must run before the next test. With limit 166 and
    // widths of 80, tab 2 ends at 242, then at 162 after one step. Stopping at index leaves a tab
    // wider than the strip aligned to its left.
    while (s.firstVisible < index && s.tabs[static_cast<std::size_t>(index)].rect.right > limit) {
        ++s.firstVisible;
        layout(window, s);
    }
}

// The SELCHANGING / SELCHANGE pair; false when vetoed or nothing to change.
bool select(HWND window, TabState& s, int index)
{
    // This range test lets keyDown pass selected - 1 or selected + 1 unchecked, which is why the
    // arrow keys stop at the ends.
    if (index < 0 || index >= static_cast<int>(s.tabs.size()) || index == s.selected)
        return false;
    // A nonzero reply is the veto. selected still holds the old tab here, so the parent can query
    // it; by TCN_SELCHANGE it holds the new one.
    if (notifyCode(window, TCN_SELCHANGING))
        return false;
    auto state = stateOf<TabState>(window); // the parent may have destroyed us
    if (!state)
        return false;
    s.selected = index;
    ensureVisible(window, s, index);
    InvalidateRect(window, nullptr, TRUE);
    notifyCode(window, TCN_SELCHANGE);
    return true;
}

void drawTab(HDC dc, const TabState& s, const Tab& tab, RECT r, bool selected)
{
    if (selected) { // two pixels taller, joined to the page frame
        InflateRect(&r, 2, 0);
        r.top -= 2;
        // Covers the top line of the page frame. This depends on layout putting the selected tab
        // in the bottom row and on paint drawing the frame first.
        r.bottom += 1;
    }
    FillRect(dc, &r, GetSysColorBrush(selected ? COLOR_WINDOW : COLOR_BTNFACE));
    RECT edge = r;
    DrawEdge(dc, &edge, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
    RECT content{r.left + kTabPadding, r.top + 2, r.right - kTabPadding, r.bottom};
    int cx = 0;
    int cy = 0;
    if (s.images && tab.image >= 0 && ImageList_GetIconSize(s.images, &cx, &cy)) {
        ImageList_Draw(s.images, tab.image, dc, content.left, (content.top + content.bottom - cy) / 2,
                       ILD_TRANSPARENT);
        content.left += cx + 4;
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    DrawTextW(dc, tab.text.c_str(), static_cast<int>(tab.text.size()), &content,
              DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_END_ELLIPSIS);
    if (selected && s.focused) {
        RECT focus{r.left + 3, r.top + 3, r.right - 3, r.bottom - 2};
        DrawFocusRect(dc, &focus);
    }
}

void paint(HWND window, HDC dc, TabState& s)
{
    layout(window, s);
    RECT client{};
    GetClientRect(window, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    RECT frame{client.left, 2 + s.rows * rowHeight(window, s), client.right, client.bottom};
    FillRect(dc, &frame, GetSysColorBrush(COLOR_WINDOW));
    DrawEdge(dc, &frame, EDGE_RAISED, BF_RECT);
    HGDIOBJ old = SelectObject(dc, drawingFont(s));
    // Saves the clip region that the exclusion below narrows. It must be restored before the
    // arrows are drawn, since they lie in the excluded area.
    const int saved = SaveDC(dc);
    if (s.arrows) {
        const RECT arrows = arrowsRect(window, s);
        ExcludeClipRect(dc, arrows.left, arrows.top, arrows.right, arrows.bottom);
    }
    for (std::size_t i = 0; i < s.tabs.size(); ++i)
        if (static_cast<int>(i) != s.selected)
            drawTab(dc, s, s.tabs[i], s.tabs[i].rect, false);
    // Drawn after its neighbours because its enlarged rect overlaps them.
    if (s.selected >= 0)
        drawTab(dc, s, s.tabs[static_cast<std::size_t>(s.selected)],
                s.tabs[static_cast<std::size_t>(s.selected)].rect, true);
    RestoreDC(dc, saved);
    if (s.arrows) {
        RECT arrows = arrowsRect(window, s);
        RECT left{arrows.left, arrows.top, arrows.left + kArrowWidth, arrows.bottom};
        RECT right{arrows.left + kArrowWidth, arrows.top, arrows.right, arrows.bottom};
        // True while the last tab reaches under the arrows. pressAt repeats this test, so the
        // arrow's look and its effect must change together.
        const bool more = !s.tabs.empty() && s.tabs.back().rect.right > arrows.left;
        DrawFrameControl(dc, &left, DFC_SCROLL, DFCS_SCROLLLEFT | (s.firstVisible > 0 ? 0 : DFCS_INACTIVE));
        DrawFrameControl(dc, &right, DFC_SCROLL, DFCS_SCROLLRIGHT | (more ? 0 : DFCS_INACTIVE));
    }
    SelectObject(dc, old);
}

// Fields not named in mask stay as they are, so a new Tab keeps image -1 when no image is given.
void setItem(Tab& tab, UINT mask, const std::u16string* text, int image, LPARAM param)
{
    if ((mask & TCIF_TEXT) && text)
        tab.text = *text;
    if (mask & TCIF_IMAGE)
        tab.image = image;
    if (mask & TCIF_PARAM)
        tab.param = param;
}

LRESULT insert(HWND window, TabState& s, WPARAM index, UINT mask, const std::u16string& text, int image,
               LPARAM param)
{
    // An index past the end appends; one that is negative as a signed value is refused just below,
    // before the list changes.
    const auto at = std::min<std::size_t>(static_cast<std::size_t>(index), s.tabs.size());
    if (static_cast<INT_PTR>(index) < 0)
        return -1;
    Tab tab;
    setItem(tab, mask, &text, image, param);
    s.tabs.insert(s.tabs.begin() + static_cast<std::ptrdiff_t>(at), std::move(tab));
    // With nothing selected, the new tab takes the selection. Otherwise an insertion at or before
    // the selected tab moves its index up, so the same tab stays selected: inserting at 1 with 2
    // selected gives 3.
    if (s.selected < 0)
        s.selected = static_cast<int>(at);
    else if (s.selected >= static_cast<int>(at))
        ++s.selected;
    InvalidateRect(window, nullptr, TRUE);
    return static_cast<LRESULT>(at);
}

// Serves TCITEMW and TCITEMA alike, since their fields share names. index is unsigned, so a
// negative wParam fails the bounds test too.
template <class Item> LRESULT getItem(const TabState& s, WPARAM index, Item* item)
{
    if (!item || index >= s.tabs.size())
        return FALSE;
    const Tab& tab = s.tabs[index];
    if (item->mask & TCIF_TEXT)
        copyText(tab.text, item->pszText, item->cchTextMax);
    if (item->mask & TCIF_IMAGE)
        item->iImage = tab.image;
    if (item->mask & TCIF_PARAM)
        item->lParam = tab.param;
    return TRUE;
}

// A null pszText reads as empty text, so TCM_SETITEMW with TCIF_TEXT and a null pointer clears the
// label.
std::u16string textOf(const TCITEMW& item)
{
    return (item.mask & TCIF_TEXT) && item.pszText ? std::u16string(item.pszText) : std::u16string();
}

std::u16string textOf(const TCITEMA& item)
{
    return (item.mask & TCIF_TEXT) ? fromLatin1(item.pszText) : std::u16string();
}

template <class Item> LRESULT insertItem(HWND window, TabState& s, WPARAM index, LPARAM lParam)
{
    const auto* item = reinterpret_cast<const Item*>(lParam);
    if (!item)
        return -1;
    return insert(window, s, index, item->mask, textOf(*item), item->iImage, item->lParam);
}

template <class Item> LRESULT setItemOf(HWND window, TabState& s, WPARAM index, LPARAM lParam)
{
    const auto* item = reinterpret_cast<const Item*>(lParam);
    if (!item || index >= s.tabs.size())
        return FALSE;
    const std::u16string text = textOf(*item);
    setItem(s.tabs[index], item->mask, &text, item->iImage, item->lParam);
    InvalidateRect(window, nullptr, TRUE);
    return TRUE;
}

void pressAt(HWND window, TabState& s, POINT p)
{
    layout(window, s);
    if (s.arrows) {
        const RECT arrows = arrowsRect(window, s);
        if (PtInRect(&arrows, p)) {
            // A press on the arrows scrolls by at most one tab and ends here, without moving the
            // focus or the selection.
            const bool left = p.x < arrows.left + kArrowWidth;
            const bool more = !s.tabs.empty() && s.tabs.back().rect.right > arrows.left;
            if (left && s.firstVisible > 0)
                --s.firstVisible;
            else if (!left && more)
                ++s.firstVisible;
            InvalidateRect(window, nullptr, TRUE);
            return;
        }
    }
    const int hit = hitTab(window, s, p, nullptr);
    if (hit < 0)
        return;
    if (!(styleOf(window) & TCS_FOCUSNEVER))
        SetFocus(window);
    select(window, s, hit);
}

bool keyDown(HWND window, TabState& s, WPARAM key)
{
    const int count = static_cast<int>(s.tabs.size());
    if (count == 0)
        return false;
    const bool control = GetKeyState(VK_CONTROL) < 0;
    if (key == VK_TAB && control) {
        // Adding count - 1 steps back without a negative operand for %: with 4 tabs, 0 goes to 3.
        // No selection counts as tab 0, so Ctrl+Tab then picks tab 1.
        const int step = GetKeyState(VK_SHIFT) < 0 ? count - 1 : 1;
        select(window, s, ((s.selected < 0 ? 0 : s.selected) + step) % count);
        return true;
    }
    if (key == VK_LEFT || key == VK_UP) {
        // The key counts as handled even when select refuses the move, so it does not go on to
        // DefWindowProcW.
        select(window, s, s.selected - 1);
        return true;
    }
    if (key == VK_RIGHT || key == VK_DOWN) {
        select(window, s, s.selected + 1);
        return true;
    }
    return false;
}

} // namespace

LRESULT tabControlProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE)
        setControlState(window, std::make_shared<TabState>());
    // Messages that arrive before WM_NCCREATE find no state and get default handling.
    auto state = stateOf<TabState>(window);
    if (!state)
        return DefWindowProcW(window, message, wParam, lParam);
    TabState& s = *state;
    LRESULT result = 0;
    if (commonControlMessage(window, s, message, wParam, lParam, result))
        return result;
    switch (message) {
    case TCM_INSERTITEMW:
        return insertItem<TCITEMW>(window, s, wParam, lParam);
    case TCM_INSERTITEMA:
        return insertItem<TCITEMA>(window, s, wParam, lParam);
    case TCM_SETITEMW:
        return setItemOf<TCITEMW>(window, s, wParam, lParam);
    case TCM_SETITEMA:
        return setItemOf<TCITEMA>(window, s, wParam, lParam);
    case TCM_GETITEMW:
        return getItem(s, wParam, reinterpret_cast<TCITEMW*>(lParam));
    case TCM_GETITEMA:
        return getItem(s, wParam, reinterpret_cast<TCITEMA*>(lParam));
    case TCM_DELETEITEM: {
        if (wParam >= s.tabs.size())
            return FALSE;
        const int index = static_cast<int>(wParam);
        s.tabs.erase(s.tabs.begin() + index);
        // Deleting the selected tab leaves nothing selected and picks no neighbour; deleting an
        // earlier one moves the index down, so 2 becomes 1.
        if (s.selected == index)
            s.selected = -1;
        else if (s.selected > index)
            --s.selected;
        InvalidateRect(window, nullptr, TRUE);
        return TRUE;
    }
    case TCM_DELETEALLITEMS:
        s.tabs.clear();
        s.selected = -1;
        s.firstVisible = 0;
        InvalidateRect(window, nullptr, TRUE);
        return TRUE;
    case TCM_GETITEMCOUNT:
        return static_cast<LRESULT>(s.tabs.size());
    case TCM_GETCURSEL:
        return s.selected;
    case TCM_SETCURSEL: {
        const int previous = s.selected;
        // -1 takes the selection away.
        if (static_cast<INT_PTR>(wParam) == -1) {
            s.selected = -1;
            InvalidateRect(window, nullptr, TRUE);
            return previous;
        }
        // A bad index leaves the selection as it was.
        if (wParam >= s.tabs.size())
            return -1;
        s.selected = static_cast<int>(wParam);
        ensureVisible(window, s, s.selected);
        InvalidateRect(window, nullptr, TRUE);
        return previous;
    }
    case TCM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r || wParam >= s.tabs.size())
            return FALSE;
        // The caller gets the unselected rect, so for the selected tab it is smaller than what is
        // drawn.
        layout(window, s);
        *r = s.tabs[wParam].rect;
        return TRUE;
    }
    case TCM_HITTEST: {
        auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
        return info ? hitTab(window, s, info->pt, &info->flags) : -1;
    }
    case TCM_ADJUSTRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r)
            return 0;
        const int top = rowsHeight(window, s) + kInset;
        // A nonzero wParam turns a display area into the window rect around it, and zero does the
        // reverse. With one row 24 high, top is 28, and a window of 0, 0, 200, 150 yields 4, 28,
        // 196, 146.
        const int sign = wParam ? -1 : 1;
        r->left += sign * kInset;
        r->right -= sign * kInset;
        r->bottom -= sign * kInset;
        r->top += sign * top;
        return 0;
    }
    case TCM_GETROWCOUNT:
        layout(window, s);
        return s.rows;
    case TCM_SETIMAGELIST: {
        HIMAGELIST previous = s.images;
        // The old list is handed back to the caller and not destroyed here.
        s.images = reinterpret_cast<HIMAGELIST>(lParam);
        InvalidateRect(window, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(previous);
    }
    case TCM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(s.images);
    case WM_GETDLGCODE:
        // Tab is claimed only while Ctrl is down, so that a plain Tab still moves between a
        // dialog's controls.
        return DLGC_WANTARROWS | (GetKeyState(VK_CONTROL) < 0 ? DLGC_WANTTAB : 0);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        s.focused = message == WM_SETFOCUS;
        InvalidateRect(window, nullptr, TRUE);
        notifyCode(window, s.focused ? NM_SETFOCUS : NM_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        pressAt(window, s, pointOf(lParam));
        return 0;
    case WM_LBUTTONUP:
        notifyCode(window, NM_CLICK);
        return 0;
    case WM_RBUTTONUP:
        notifyCode(window, NM_RCLICK);
        return 0;
    case WM_KEYDOWN: {
        NMTCKEYDOWN note{};
        note.wVKey = static_cast<WORD>(wParam);
        note.flags = static_cast<UINT>(lParam);
        notifyParent(window, note.hdr, TCN_KEYDOWN);
        // The parent may destroy the control while handling the notification, so the state is
        // looked up again before keyDown uses s.
        if (stateOf<TabState>(window) && keyDown(window, s, wParam))
            return 0;
        break;
    }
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
