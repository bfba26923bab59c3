// The menu bar: its layout in rows inside the non-client band, painting, and
// the calls that place and redraw it.

#include "user32/WindowManager.h"
#include "user32/menus/Menu.h"

#include <map>

namespace winapi::detail {

namespace {

// Wraps a menu's items into rows, finds where those rows lie in a window's frame and paints them
// there. menuBarLayout works from the bar's own corner; painting and the item lookups shift its
// rectangles by the band, so they agree on where an item is. The tracked item of a window sits in
// g_hot: setMenuBarHot writes it and redraws, and paintMenuBar reads it back through hotItem.
// GetMenuItemRect turns to the open popups when the menu is not the window's bar.
constexpr int kBarPadding = 8;

// Guards g_hot. A window without an entry there has no tracked item.
std::mutex g_hotMutex;
std::map<HWND, int> g_hot; // the tracked bar item of each window

int hotItem(HWND window)
{
    std::lock_guard lock(g_hotMutex);
    auto it = g_hot.find(window);
    return it == g_hot.end() ? -1 : it->second;
}

// The band of the bar in window coordinates.
RECT barBand(HWND window)
{
    RECT windowRect{};
    RECT client{};
    GetWindowRect(window, &windowRect);
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
    const LONG frame = frameThickness(style, exStyle);
    // the bar sits right above the client edge and its rows
    LONG edge = 0;
    if (exStyle & WS_EX_CLIENTEDGE)
        edge = GetSystemMetrics(SM_CYEDGE);
    RECT band{};
    // The band is measured upward from the client area. With the client origin at 150, the window
    // top at 100 and an edge of 2, bottom is 48; two rows of 20 then put top at 8.
    const LONG bottom = origin.y - windowRect.top - edge;
    band.left = frame;
    band.right = (windowRect.right - windowRect.left) - frame;
    int rows = 1;
    // The row count depends on the width, so left and right must be set before this.
    if (HMENU menu = GetMenu(window))
        rows = menuBarRows(menu, band.right - band.left);
    band.bottom = bottom;
    band.top = bottom - rows * GetSystemMetrics(SM_CYMENU);
    return band;
}

} // namespace

// Measures the label without its mnemonic marks: "&File" counts as "File" and "A&&B" as "A&B",
// while a single & at the very end is kept.
int labelWidth(HDC dc, const std::u16string& label)
{
    std::u16string shown;
    for (std::size_t i = 0; i < label.size(); ++i) {
        if (label[i] == u'&' && i + 1 < label.size())
            ++i;
        shown.push_back(label[i]);
    }
    SIZE size{};
    GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
    return size.cx;
}

// Gives one rectangle per item in item order, so an index into the result is a menu position. If
// the items cannot be read there are no rectangles, but the row count is still 1.
std::vector<RECT> menuBarLayout(HMENU menu, LONG width, int* rows)
{
    std::vector<MenuItem> items;
    std::vector<RECT> rects;
    if (rows)
        *rows = 1;
    if (!menuItems(menu, items))
        return rects;
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, menuFont(false));
    const LONG height = fixedMetric(SM_CYMENU);
    LONG x = 0;
    LONG y = 0;
    for (const MenuItem& item : items) {
        LONG w = 0;
        if (item.type & MFT_BITMAP) {
            BITMAP bits{};
            if (item.bitmap && GetObjectW(item.bitmap, sizeof bits, &bits))
                w = bits.bmWidth + 2 * kBarPadding / 2;
        } else if (!isSeparator(item)) {
            w = labelWidth(dc, menuLabel(item.text)) + 2 * kBarPadding;
        }
        // x > 0 keeps an item wider than the bar from leaving an empty row behind. With a width of
        // 150 and items of 50, 60 and 70, the third would end at 180 and so starts the second row.
        if (x > 0 && (x + w > width || (item.type & MFT_MENUBARBREAK))) {
            x = 0;
            y += height;
        }
        rects.push_back(RECT{x, y, x + w, y + height});
        x += w;
    }
    // A right-justified item and the rest of its row move to the row's end.
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!(items[i].type & MFT_RIGHTJUSTIFY))
            continue;
        std::size_t end = i;
        while (end + 1 < rects.size() && rects[end + 1].top == rects[i].top)
            ++end;
        const LONG shift = width - rects[end].right;
        if (shift > 0) {
            for (std::size_t k = i; k <= end; ++k) {
                rects[k].left += shift;
                rects[k].right += shift;
            }
        }
        // The rest of this row has moved as one block, so the search resumes at the next row.
        i = end;
    }
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    // y is the top of the last row: 40 with a height of 20 means three rows.
    if (rows)
        *rows = static_cast<int>(y / height) + 1;
    return rects;
}

int menuBarRows(HMENU menu, LONG width)
{
    int rows = 1;
    menuBarLayout(menu, width, &rows);
    return rows;
}

std::vector<RECT> menuBarItemRects(HWND window)
{
    HMENU menu = GetMenu(window);
    if (!menu)
        return {};
    const RECT band = barBand(window);
    std::vector<RECT> rects = menuBarLayout(menu, band.right - band.left, nullptr);
    RECT windowRect{};
    GetWindowRect(window, &windowRect);
    // The layout starts at the band's corner and the band at the window's, so adding both offsets
    // gives screen coordinates.
    for (RECT& r : rects)
        OffsetRect(&r, windowRect.left + band.left, windowRect.top + band.top);
    return rects;
}

void setMenuBarHot(HWND window, int item)
{
    {
        std::lock_guard lock(g_hotMutex);
        if (item < 0)
            g_hot.erase(window);
        else
            g_hot[window] = item;
    }
    // Runs after the lock is released: a repaint that reaches paintMenuBar on this thread locks
    // g_hotMutex again in hotItem, and one thread cannot lock a std::mutex twice.
    DrawMenuBar(window);
}

void paintMenuBar(HWND window, HDC dc, const RECT& band)
{
    FillRect(dc, &band, GetSysColorBrush(COLOR_MENUBAR));
    HMENU menu = GetMenu(window);
    std::vector<MenuItem> items;
    if (!menu || !menuItems(menu, items))
        return;
    const std::vector<RECT> rects = menuBarLayout(menu, band.right - band.left, nullptr);
    const int hot = hotItem(window);
    // Keeps the caller's font, text colour and background mode for RestoreDC to put back.
    const int saved = SaveDC(dc);
    SelectObject(dc, menuFont(false));
    SetBkMode(dc, TRANSPARENT);
    // Items and rectangles come from separate reads of the menu, so the loop stops at the shorter
    // list.
    for (std::size_t i = 0; i < items.size() && i < rects.size(); ++i) {
        RECT r = rects[i];
        OffsetRect(&r, band.left, band.top);
        const MenuItem& item = items[i];
        const bool isHot = static_cast<int>(i) == hot;
        if (isHot)
            FillRect(dc, &r, GetSysColorBrush(COLOR_MENUHILIGHT));
        SetTextColor(dc, GetSysColor(isDisabled(item) ? COLOR_GRAYTEXT
                                                      : (isHot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT)));
        const std::u16string label = menuLabel(item.text);
        DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &r,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    RestoreDC(dc, saved);
}

} // namespace winapi::detail

namespace winapi {

using namespace detail;

BOOL DrawMenuBar(HWND window)
{
    if (!IsWindow(window))
        return FALSE;
    if (!GetMenu(window))
        return TRUE;
    // the rows may have changed with the items
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    RedrawWindow(window, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
    return TRUE;
}

BOOL GetMenuItemRect(HWND window, HMENU menu, UINT position, LPRECT rect)
{
    if (!rect)
        return FALSE;
    // Bar rectangles are worked out from the window whenever asked; another menu has them only
    // while a popup tracked on this thread shows it.
    if (window && GetMenu(window) == menu) {
        const std::vector<RECT> rects = menuBarItemRects(window);
        if (position >= rects.size())
            return FALSE;
        *rect = rects[position];
        return TRUE;
    }
    return openPopupItemRect(menu, position, *rect) ? TRUE : FALSE;
}

int MenuItemFromPoint(HWND window, HMENU menu, POINT screen)
{
    // A failed count is -1, so the loop does not run and the answer is -1.
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        RECT r{};
        if (GetMenuItemRect(window, menu, static_cast<UINT>(i), &r) && PtInRect(&r, screen))
            return i;
    }
    return -1;
}

} // namespace winapi
