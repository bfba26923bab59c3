// Popup menus: the "#32768" windows, their layout and painting, and the
// tracking loop shared by TrackPopupMenu and the menu bar.

#include "user32/WindowManager.h"
#include "user32/menus/Menu.h"

#include "winapi/msimg32.h"

#include <algorithm>
#include <cwctype>

namespace winapi::detail {

namespace {

// Lays out and paints popup menus and runs the modal loop that drives them. TrackPopupMenuEx and
// trackMenuBar each build a Tracker on their stack, open a popup or highlight a bar item, and call
// runLoop, which hands mouse and key messages to the handlers until done is set. The open popups
// form a stack in the tracker's levels, and a popup window finds its level through g_popups.
// finish must run before the Tracker goes away, because it closes the popups that refer to it; a
// chosen command is posted after that.
constexpr int kCheckColumn = 20;
constexpr int kArrowColumn = 20;
constexpr int kAcceleratorGap = 24;
constexpr int kSeparatorHeight = 9;
constexpr UINT_PTR kHoverTimer = 0x4D31;
// In milliseconds, as SetTimer takes it.
constexpr UINT kHoverDelay = 400;

// One open popup. items is a copy read as the popup opens, and rects has one entry per item, so
// one index serves both.
struct Level {
    HMENU menu = nullptr;
    HWND popup = nullptr;
    int hot = -1;
    std::vector<MenuItem> items;
    std::vector<RECT> rects; // client coordinates of the popup
};

// State of one tracking session. The handlers end it through done and leave a command's id in
// chosen, where 0 stands for no choice. levels runs from the first popup to the deepest submenu.
struct Tracker {
    HWND owner = nullptr;
    HMENU bar = nullptr; // bar tracking; null for TrackPopupMenu
    HMENU root = nullptr;
    bool notify = true;
    std::vector<Level> levels;
    int barHot = -1;
    std::vector<RECT> barRects; // screen
    bool done = false;
    UINT chosen = 0;
    HWND hoverPopup = nullptr;
};

// Set while runLoop runs on this thread. It keeps a second session from starting and lets EndMenu
// and openPopupItemRect reach the current one.
thread_local Tracker* t_tracker = nullptr;

// Names a level by its index, because a pointer into levels would go stale when the vector grows.
struct PopupState {
    Tracker* tracker = nullptr;
    std::size_t level = 0;
};

std::mutex g_popupMutex;
std::vector<std::pair<HWND, std::shared_ptr<PopupState>>> g_popups;

int rowHeight(HDC dc)
{
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    // A font height of 15 gives rows of 21; a height of 12 would give 18 and is raised to 20.
    return std::max<int>(metrics.tmHeight + 6, 20);
}

// Item rectangles and the popup's client size.
SIZE layoutLevel(Level& level)
{
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, menuFont(false));
    const int row = rowHeight(dc);
    int labels = 0;
    int accelerators = 0;
    for (const MenuItem& item : level.items) {
        if (isSeparator(item))
            continue;
        // The default item is measured in the font paintLevel draws it with, or its label might
        // not fit.
        SelectObject(dc, menuFont((item.state & MFS_DEFAULT) != 0));
        if (item.type & MFT_BITMAP) {
            BITMAP bits{};
            if (item.bitmap && GetObjectW(item.bitmap, sizeof bits, &bits))
                labels = std::max<int>(labels, bits.bmWidth);
        } else {
            labels = std::max(labels, labelWidth(dc, menuLabel(item.text)));
        }
        const std::u16string accelerator = menuAccelerator(item.text);
        if (!accelerator.empty()) {
            SIZE size{};
            GetTextExtentPoint32W(dc, accelerator.c_str(), static_cast<int>(accelerator.size()), &size);
            accelerators = std::max<int>(accelerators, size.cx);
        }
    }
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    // Labels of 60 and accelerators of 40 give 20 + 2 + 60 + 24 + 40 + 20 = 166. Without
    // accelerators their gap goes too, and the width is 102.
    const int width = std::max(80, kCheckColumn + 2 + labels +
                                       (accelerators ? kAcceleratorGap + accelerators : 0) + kArrowColumn);
    level.rects.clear();
    int y = 0;
    for (const MenuItem& item : level.items) {
        int h = isSeparator(item) ? kSeparatorHeight : row;
        if (item.type & MFT_BITMAP) {
            BITMAP bits{};
            // The 4 extra pixels match paintLevel, which draws the bitmap 2 below the top of the
            // row.
            if (item.bitmap && GetObjectW(item.bitmap, sizeof bits, &bits))
                h = std::max<int>(h, std::abs(bits.bmHeight) + 4);
        }
        // Separators get a rectangle too, so that rects and items keep the same indices.
        level.rects.push_back(RECT{0, y, width, y + h});
        y += h;
    }
    // An empty menu still gets half a row of height.
    return SIZE{width, std::max(y, row / 2)};
}

void drawBitmap(HDC dc, HBITMAP bitmap, int x, int y, bool centerIn, const RECT& box)
{
    BITMAP bits{};
    if (!bitmap || !GetObjectW(bitmap, sizeof bits, &bits))
        return;
    const int height = std::abs(bits.bmHeight);
    // Centring replaces the x and y passed in: a bitmap 16 wide in a box of 20 starts 2 pixels
    // from the box's left edge.
    if (centerIn) {
        x = box.left + (box.right - box.left - bits.bmWidth) / 2;
        y = box.top + (box.bottom - box.top - height) / 2;
    }
    HDC memory = CreateCompatibleDC(dc);
    if (!memory)
        return;
    HGDIOBJ old = SelectObject(memory, bitmap);
    // A 32-bit bitmap is blended by its own alpha, for which AlphaBlend expects premultiplied
    // colours; others are copied opaque.
    if (bits.bmBitsPixel == 32) {
        const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        AlphaBlend(dc, x, y, bits.bmWidth, height, memory, 0, 0, bits.bmWidth, height, blend);
    } else {
        BitBlt(dc, x, y, bits.bmWidth, height, memory, 0, 0, SRCCOPY);
    }
    // The bitmap is the caller's, so it is taken out of the DC but not deleted.
    SelectObject(memory, old);
    DeleteDC(memory);
}

// A menu glyph (check, bullet, arrow) in the text colour, without the white
// ground DrawFrameControl gives it.
void drawGlyph(HDC dc, const RECT& box, UINT kind, COLORREF color)
{
    const int width = box.right - box.left;
    const int height = box.bottom - box.top;
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP mask = memory ? CreateCompatibleBitmap(dc, width, height) : nullptr;
    if (!mask) {
        if (memory)
            DeleteDC(memory);
        return;
    }
    HGDIOBJ old = SelectObject(memory, mask);
    RECT local{0, 0, width, height};
    DrawFrameControl(memory, &local, DFC_MENU, kind);
    // The glyph comes out black, so black pixels are copied in the wanted colour and the others
    // leave the row's ground as it is.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((GetPixel(memory, x, y) & 0xFFFFFF) == 0)
                SetPixel(dc, box.left + x, box.top + y, color);
    // The mask must leave the DC first, since a selected bitmap cannot be deleted.
    SelectObject(memory, old);
    DeleteObject(mask);
    DeleteDC(memory);
}

void paintLevel(HDC dc, const Level& level, const RECT& client)
{
    FillRect(dc, &client, GetSysColorBrush(COLOR_MENU));
    const int saved = SaveDC(dc);
    SetBkMode(dc, TRANSPARENT);
    for (std::size_t i = 0; i < level.items.size() && i < level.rects.size(); ++i) {
        const MenuItem& item = level.items[i];
        const RECT r = level.rects[i];
        if (isSeparator(item)) {
            // Centres a two-pixel line in the separator: 9 / 2 puts it 4 pixels down.
            RECT line{r.left + 2, r.top + kSeparatorHeight / 2, r.right - 2,
                      r.top + kSeparatorHeight / 2 + 2};
            DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
            continue;
        }
        const bool hot = static_cast<int>(i) == level.hot;
        if (hot)
            FillRect(dc, &r, GetSysColorBrush(COLOR_MENUHILIGHT));
        const COLORREF text =
            GetSysColor(isDisabled(item) ? COLOR_GRAYTEXT : (hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
        SetTextColor(dc, text);
        RECT check{r.left, r.top, r.left + kCheckColumn, r.bottom};
        // An item's own bitmap takes the check column in place of a check mark. With MFT_BITMAP
        // the bitmap is the label instead and is drawn further down.
        if (item.bitmap && !(item.type & MFT_BITMAP)) {
            drawBitmap(dc, item.bitmap, 0, 0, true, check);
        } else if (item.state & MF_CHECKED) {
            RECT mark{check.left + 2, check.top + (check.bottom - check.top - 16) / 2, 0, 0};
            mark.right = mark.left + 16;
            mark.bottom = mark.top + 16;
            DrawFrameControl(dc, &mark, DFC_MENU,
                             (item.type & MFT_RADIOCHECK) ? DFCS_MENUBULLET : DFCS_MENUCHECK);
        }
        if (item.type & MFT_BITMAP) {
            drawBitmap(dc, item.bitmap, r.left + kCheckColumn + 2, r.top + 2, false, r);
        } else {
            SelectObject(dc, menuFont((item.state & MFS_DEFAULT) != 0));
            // Label and accelerator share this rectangle, one drawn from the left and the other
            // from the right; the gap in layoutLevel's width keeps them apart.
            RECT label{r.left + kCheckColumn + 2, r.top, r.right - kArrowColumn, r.bottom};
            const std::u16string shown = menuLabel(item.text);
            DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &label,
                      DT_LEFT | DT_VCENTER | DT_SINGLELINE);
            const std::u16string accelerator = menuAccelerator(item.text);
            if (!accelerator.empty())
                DrawTextW(dc, accelerator.c_str(), static_cast<int>(accelerator.size()), &label,
                          DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
        if (item.sub) {
            RECT arrow{r.right - kArrowColumn + 2, r.top + (r.bottom - r.top - 16) / 2, 0, 0};
            arrow.right = arrow.left + 16;
            arrow.bottom = arrow.top + 16;
            drawGlyph(dc, arrow, DFCS_MENUARROW, text);
        }
    }
    RestoreDC(dc, saved);
}

// Returns shared ownership, so the state stays alive for the caller even if forgetPopup drops the
// entry meanwhile.
std::shared_ptr<PopupState> popupState(HWND popup)
{
    std::lock_guard lock(g_popupMutex);
    for (auto& [window, state] : g_popups)
        if (window == popup)
            return state;
    return nullptr;
}

// May run twice for one popup: closeLevelsAbove calls it first, and the WM_NCDESTROY from
// DestroyWindow then finds nothing to remove.
void forgetPopup(HWND popup)
{
    std::lock_guard lock(g_popupMutex);
    g_popups.erase(
        std::remove_if(g_popups.begin(), g_popups.end(), [&](const auto& p) { return p.first == popup; }),
        g_popups.end());
}

RECT screenRect(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

void sendMenuSelect(Tracker& t, HMENU menu, int position, const MenuItem* item)
{
    if (!t.notify || !item)
        return;
    UINT flags = (item->state & ~MF_HILITE) | MF_HILITE;
    WORD low = static_cast<WORD>(item->id);
    // For an item with a submenu the low word carries its position instead of its id.
    if (item->sub) {
        flags |= MF_POPUP;
        low = static_cast<WORD>(position);
    }
    if (isSeparator(*item))
        flags |= MF_SEPARATOR;
    SendMessageW(t.owner, WM_MENUSELECT, MAKEWPARAM(low, static_cast<WORD>(flags)),
                 reinterpret_cast<LPARAM>(menu));
}

void redrawLevel(const Level& level)
{
    if (level.popup)
        InvalidateRect(level.popup, nullptr, TRUE);
}

// Closes from the deepest level until keep are left: with three open and a keep of 1, index 2 goes
// and then index 1.
void closeLevelsAbove(Tracker& t, std::size_t keep)
{
    while (t.levels.size() > keep) {
        // The level leaves the stack before its window is destroyed or the owner is told, so
        // messages handled meanwhile no longer find it in levels.
        Level level = std::move(t.levels.back());
        t.levels.pop_back();
        if (level.popup) {
            forgetPopup(level.popup);
            DestroyWindow(level.popup);
        }
        if (t.notify && IsMenu(level.menu))
            SendMessageW(t.owner, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(level.menu), 0);
    }
}

// Where a popup of `size` goes: at the point by the alignment flags, flipped
// to the other side of `anchor` (a point, a parent item or a bar item) when
// it would leave the work area.
POINT place(SIZE size, POINT at, UINT flags, const RECT* beside, const RECT* below)
{
    const RECT work = primaryWorkArea();
    POINT p = at;
    if (beside) {
        // Overlaps the parent by 3 pixels and starts one higher, so that the frame does not push
        // the first row below the parent item. For a parent from 200 to 300, a width of 150 and a
        // work area ending at 400, 297 + 150 is too far and the popup moves to 53.
        p = POINT{beside->right - 3, beside->top - 1};
        if (p.x + size.cx > work.right)
            p.x = beside->left - size.cx + 3;
    } else if (below) {
        p = POINT{below->left, below->bottom};
        // Goes above the bar item only if there is room; otherwise the clamp at the end pushes the
        // popup up.
        if (p.y + size.cy > work.bottom && below->top - size.cy >= work.top)
            p.y = below->top - size.cy;
        if (p.x + size.cx > work.right)
            p.x = work.right - size.cx;
    } else {
        if (flags & TPM_RIGHTALIGN)
            p.x -= size.cx;
        else if (flags & TPM_CENTERALIGN)
            p.x -= size.cx / 2;
        if (flags & TPM_BOTTOMALIGN)
            p.y -= size.cy;
        else if (flags & TPM_VCENTERALIGN)
            p.y -= size.cy / 2;
        // Flips about the given point: at 950, with a width of 200 and a right edge of 1000, the
        // popup spans 750 to 950.
        if (p.x + size.cx > work.right)
            p.x = at.x - size.cx;
        if (p.x < work.left)
            p.x = at.x;
        if (p.y + size.cy > work.bottom)
            p.y = at.y - size.cy;
        if (p.y < work.top)
            p.y = at.y;
    }
    // The max is applied last, so a popup larger than the work area keeps its left and top edges
    // inside and runs over the far side.
    p.x = std::max(work.left, std::min<LONG>(p.x, work.right - size.cx));
    p.y = std::max(work.top, std::min<LONG>(p.y, work.bottom - size.cy));
    return p;
}

bool openLevel(Tracker& t, HMENU menu, int parentPosition, POINT at, UINT flags, const RECT* beside,
               const RECT* below)
{
    // Sent before the items are read, because the owner may fill or change the menu in answer.
    if (t.notify)
        SendMessageW(t.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu),
                     MAKELPARAM(static_cast<WORD>(std::max(parentPosition, 0)), FALSE));
    Level level;
    level.menu = menu;
    // While the loop runs, the owner can also call EndMenu in that handler, which sets done.
    if (!menuItems(menu, level.items) || t.done)
        return false;
    SIZE size = layoutLevel(level);
    size.cx += 2; // the one-pixel frame
    size.cy += 2;
    const POINT p = place(size, at, flags, beside, below);
    HWND root = GetAncestor(t.owner, GA_ROOT);
    level.popup = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, u"#32768", u"",
                                  WS_POPUP | WS_BORDER, p.x, p.y, size.cx, size.cy, root ? root : t.owner,
                                  nullptr, nullptr, nullptr);
    if (!level.popup)
        return false;
    {
        std::lock_guard lock(g_popupMutex);
        // levels.size() is the index this level gets from the push_back below.
        g_popups.emplace_back(level.popup, std::make_shared<PopupState>(PopupState{&t, t.levels.size()}));
    }
    t.levels.push_back(std::move(level));
    // Shown after the push, so that the first paint finds its level. The local level has been
    // moved from, hence levels.back().
    SetWindowPos(t.levels.back().popup, HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    return true;
}

// Searches in a circle, beginning one step away from the given index. Disabled items are accepted,
// separators are not, and -1 means that nothing can be selected.
int firstSelectable(const Level& level, int from, int step)
{
    const int count = static_cast<int>(level.items.size());
    if (count == 0)
        return -1;
    int at = from;
    for (int k = 0; k < count; ++k) {
        // A remainder can be negative in C++, so count is added: going up from 0 among 5 items, -1
        // + 5 gives 4. Going down from -1 gives 0.
        at = ((at + step) % count + count) % count;
        if (!isSeparator(level.items[static_cast<std::size_t>(at)]))
            return at;
    }
    return -1;
}

void setHot(Tracker& t, std::size_t levelIndex, int hot)
{
    Level& level = t.levels[levelIndex];
    // Mouse moves within one item stop here, without a repaint or another WM_MENUSELECT.
    if (level.hot == hot)
        return;
    level.hot = hot;
    redrawLevel(level);
    if (hot >= 0)
        sendMenuSelect(t, level.menu, hot, &level.items[static_cast<std::size_t>(hot)]);
}

void openSubOfHot(Tracker& t, std::size_t levelIndex, bool selectFirst)
{
    // Comes before the checks, so deeper levels close even when the hot item has no submenu.
    closeLevelsAbove(t, levelIndex + 1);
    Level& level = t.levels[levelIndex];
    if (level.hot < 0)
        return;
    const MenuItem& item = level.items[static_cast<std::size_t>(level.hot)];
    if (!item.sub || isDisabled(item))
        return;
    RECT beside = level.rects[static_cast<std::size_t>(level.hot)];
    // Copied because openLevel pushes onto levels, which can move the elements; level and item
    // must not be used after that call.
    const HMENU sub = item.sub;
    const int position = level.hot;
    POINT origin{0, 0};
    ClientToScreen(level.popup, &origin);
    OffsetRect(&beside, origin.x, origin.y);
    // The item gives the vertical position and the whole window the horizontal one, so the submenu
    // is placed from the popup's outer edges.
    beside.left = screenRect(level.popup).left;
    beside.right = screenRect(level.popup).right;
    if (openLevel(t, sub, position, POINT{}, 0, &beside, nullptr) && selectFirst)
        setHot(t, t.levels.size() - 1, firstSelectable(t.levels.back(), -1, 1));
}

void openBarItem(Tracker& t, int item, bool selectFirst)
{
    closeLevelsAbove(t, 0);
    // This also turns away a barHot of -1.
    if (item < 0 || item >= static_cast<int>(t.barRects.size()))
        return;
    std::vector<MenuItem> items;
    // barRects dates from the start of tracking while the items are read afresh, so the index is
    // checked against both.
    if (!menuItems(t.bar, items) || item >= static_cast<int>(items.size()))
        return;
    if (t.barHot != item) {
        t.barHot = item;
        setMenuBarHot(t.owner, item);
        sendMenuSelect(t, t.bar, item, &items[static_cast<std::size_t>(item)]);
    }
    const MenuItem& entry = items[static_cast<std::size_t>(item)];
    if (!entry.sub || isDisabled(entry))
        return;
    const RECT below = t.barRects[static_cast<std::size_t>(item)];
    if (openLevel(t, entry.sub, item, POINT{}, 0, nullptr, &below) && selectFirst)
        setHot(t, 0, firstSelectable(t.levels[0], -1, 1));
}

void moveOnBar(Tracker& t, int step)
{
    const int count = static_cast<int>(t.barRects.size());
    if (count == 0)
        return;
    const bool open = !t.levels.empty();
    // Wraps at both ends: among 4 items, 3 + 1 gives 0 and 0 - 1 gives 3.
    const int next = ((t.barHot + step) % count + count) % count;
    if (open) {
        // The neighbour's popup replaces the open one. If that item has no submenu, levels ends up
        // empty and the next step just moves the highlight.
        openBarItem(t, next, true);
    } else {
        t.barHot = next;
        setMenuBarHot(t.owner, next);
        std::vector<MenuItem> items;
        if (menuItems(t.bar, items) && next < static_cast<int>(items.size()))
            sendMenuSelect(t, t.bar, next, &items[static_cast<std::size_t>(next)]);
    }
}

void chooseItem(Tracker& t, std::size_t levelIndex, int index)
{
    Level& level = t.levels[levelIndex];
    if (index < 0)
        return;
    const MenuItem& item = level.items[static_cast<std::size_t>(index)];
    // Choosing a separator or a disabled item leaves the menu open.
    if (isSeparator(item) || isDisabled(item))
        return;
    if (item.sub) {
        setHot(t, levelIndex, index);
        openSubOfHot(t, levelIndex, true);
        return;
    }
    // The id is just recorded; the function that started tracking delivers it once finish has
    // closed the popups.
    t.chosen = item.id;
    t.done = true;
}

int itemAt(const Level& level, POINT screen)
{
    POINT p = screen;
    ScreenToClient(level.popup, &p);
    for (std::size_t i = 0; i < level.rects.size(); ++i)
        if (PtInRect(&level.rects[i], p))
            return static_cast<int>(i);
    return -1;
}

void handleMouse(Tracker& t, UINT message, POINT screen)
{
    const bool press = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN ||
                       message == WM_NCLBUTTONDOWN || message == WM_NCRBUTTONDOWN ||
                       message == WM_LBUTTONDBLCLK;
    const bool release = message == WM_LBUTTONUP || message == WM_RBUTTONUP || message == WM_NCLBUTTONUP ||
                         message == WM_NCRBUTTONUP;
    // Deepest first, because a submenu overlaps its parent and the point may lie in both.
    for (std::size_t k = t.levels.size(); k-- > 0;) {
        const RECT r = screenRect(t.levels[k].popup);
        if (!PtInRect(&r, screen))
            continue;
        const int item = itemAt(t.levels[k], screen);
        // Resting on the hot item changes nothing, so its open submenu stays.
        if (item >= 0 && item != t.levels[k].hot) {
            setHot(t, k, item);
            closeLevelsAbove(t, k + 1);
            if (t.levels[k].items[static_cast<std::size_t>(item)].sub) {
                t.hoverPopup = t.levels[k].popup;
                // Setting the same timer again restarts it, so the delay counts from the last
                // submenu item entered in this popup.
                SetTimer(t.hoverPopup, kHoverTimer, kHoverDelay, nullptr);
            }
        }
        if (press && item >= 0 && t.levels[k].items[static_cast<std::size_t>(item)].sub)
            openSubOfHot(t, k, false);
        else if (release && item >= 0)
            chooseItem(t, k, item);
        return;
    }
    for (std::size_t i = 0; i < t.barRects.size(); ++i) {
        if (!PtInRect(&t.barRects[i], screen))
            continue;
        const int item = static_cast<int>(i);
        if (press && item == t.barHot && !t.levels.empty()) {
            t.done = true; // a second press on the open item closes the menu
        } else if (press || (message == WM_MOUSEMOVE && item != t.barHot && !t.levels.empty())) {
            // Moving the pointer switches bar items while a popup is open; with none open it takes
            // a press.
            openBarItem(t, item, false);
        }
        return;
    }
    if (press)
        t.done = true; // a press outside ends tracking
}

void handleKey(Tracker& t, int key)
{
    const bool inPopup = !t.levels.empty();
    const std::size_t deepest = t.levels.empty() ? 0 : t.levels.size() - 1;
    switch (key) {
    case VK_UP:
    case VK_DOWN:
        if (inPopup) {
            Level& level = t.levels[deepest];
            // Up with nothing hot starts from 0 and wraps to the last item; starting from -1 would
            // land on the one before it.
            setHot(
                t, deepest,
                firstSelectable(level, level.hot < 0 && key == VK_UP ? 0 : level.hot, key == VK_UP ? -1 : 1));
        } else if (t.bar && key == VK_DOWN) {
            openBarItem(t, t.barHot, true);
        }
        return;
    case VK_RIGHT:
        if (inPopup) {
            Level& level = t.levels[deepest];
            if (level.hot >= 0 && level.items[static_cast<std::size_t>(level.hot)].sub) {
                openSubOfHot(t, deepest, true);
                return;
            }
        }
        if (t.bar)
            moveOnBar(t, 1);
        return;
    case VK_LEFT:
        // Leaves one submenu; in the first popup the key moves along the bar instead.
        if (t.levels.size() > 1) {
            closeLevelsAbove(t, t.levels.size() - 1);
            return;
        }
        if (t.bar)
            moveOnBar(t, -1);
        return;
    case VK_RETURN:
        if (inPopup)
            chooseItem(t, deepest, t.levels[deepest].hot);
        else if (t.bar)
            openBarItem(t, t.barHot, true);
        return;
    case VK_ESCAPE:
        // Escape goes back one level. Closing the last popup of a bar leaves its item highlighted,
        // and the next Escape ends tracking; without a bar, the first popup ends it directly.
        if (inPopup && (t.levels.size() > 1 || t.bar)) {
            closeLevelsAbove(t, t.levels.size() - 1);
            return;
        }
        t.done = true;
        return;
    case VK_MENU:
    case VK_F10:
        t.done = true;
        return;
    default:
        return;
    }
}

void handleCharacter(Tracker& t, char16_t c)
{
    const auto lower = static_cast<char16_t>(std::towlower(static_cast<wint_t>(c)));
    if (!t.levels.empty()) {
        const std::size_t deepest = t.levels.size() - 1;
        const Level& level = t.levels[deepest];
        // The first item with the mnemonic wins. While a popup is open, the bar's mnemonics are
        // not tried.
        for (std::size_t i = 0; i < level.items.size(); ++i)
            if (!isSeparator(level.items[i]) && menuMnemonic(level.items[i].text) == lower) {
                chooseItem(t, deepest, static_cast<int>(i));
                return;
            }
        return;
    }
    std::vector<MenuItem> items;
    if (t.bar && menuItems(t.bar, items))
        for (std::size_t i = 0; i < items.size(); ++i)
            if (menuMnemonic(items[i].text) == lower) {
                openBarItem(t, static_cast<int>(i), true);
                return;
            }
}

// The owner can destroy its window or a menu while it handles a message, so this is tested before
// each wait and again after the loop.
bool stillValid(const Tracker& t)
{
    if (!IsWindow(t.owner) || (t.root && !IsMenu(t.root)))
        return false;
    for (const Level& level : t.levels)
        if (!IsMenu(level.menu))
            return false;
    return true;
}

POINT messagePoint(const MSG& msg)
{
    POINT p = unpackPoint(msg.lParam);
    // Client mouse messages carry coordinates of their window, while non-client ones are already
    // in screen coordinates.
    if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST && msg.hwnd)
        ClientToScreen(msg.hwnd, &p);
    return p;
}

bool isMouse(UINT message)
{
    return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST && message != WM_MOUSEWHEEL &&
            message != WM_MOUSEHWHEEL) ||
           (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK);
}

// The loop; the chosen id, 0 when dismissed.
UINT runLoop(Tracker& t)
{
    Tracker* outer = t_tracker;
    t_tracker = &t;
    // Mouse messages then go to the owner even over the popups, which is why handleMouse sorts
    // them by screen position.
    SetCapture(t.owner);
    while (!t.done) {
        if (!stillValid(t)) {
            t.chosen = 0;
            break;
        }
        MSG msg{};
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            // GetMessageW has taken WM_QUIT off the queue, so it is posted again for the program's
            // own loop.
            if (got == 0)
                PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (isMouse(msg.message)) {
            handleMouse(t, msg.message, messagePoint(msg));
        } else if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
            // Queues the character message from which handleCharacter gets its mnemonic.
            TranslateMessage(&msg);
            handleKey(t, static_cast<int>(msg.wParam));
        } else if (msg.message == WM_CHAR || msg.message == WM_SYSCHAR) {
            handleCharacter(t, static_cast<char16_t>(msg.wParam));
        } else if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP) {
            // taken by the menu
        } else if (msg.message == WM_TIMER && msg.wParam == kHoverTimer) {
            KillTimer(msg.hwnd, kHoverTimer);
            // Opens the submenu of the item that is hot by now, which need not be the one that
            // started the timer.
            for (std::size_t k = 0; k < t.levels.size(); ++k)
                if (t.levels[k].popup == msg.hwnd && msg.hwnd == t.hoverPopup)
                    openSubOfHot(t, k, false);
        } else {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (!t.done && GetCapture() != t.owner)
            t.done = true; // the capture went elsewhere
    }
    if (!stillValid(t))
        t.chosen = 0;
    t_tracker = outer;
    return t.chosen;
}

// Ends tracking: the popups close and the owner hears of it.
void finish(Tracker& t)
{
    closeLevelsAbove(t, 0);
    if (t.bar)
        setMenuBarHot(t.owner, -1);
    // Another window may have taken the capture and must keep it.
    if (GetCapture() == t.owner)
        ReleaseCapture();
    if (t.notify && IsWindow(t.owner)) {
        // Flags of 0xFFFF with a null menu tell the owner that the menu has closed.
        SendMessageW(t.owner, WM_MENUSELECT, MAKEWPARAM(0xFFFF, 0xFFFF), 0);
        SendMessageW(t.owner, WM_EXITMENULOOP, t.bar ? FALSE : TRUE, 0);
    }
}

} // namespace

// Answers in screen coordinates for the popups open on this thread, and gives false for a menu
// that is not among them.
bool openPopupItemRect(HMENU menu, UINT position, RECT& rect)
{
    if (!t_tracker)
        return false;
    for (const Level& level : t_tracker->levels) {
        if (level.menu != menu || position >= level.rects.size())
            continue;
        rect = level.rects[position];
        POINT origin{0, 0};
        ClientToScreen(level.popup, &origin);
        OffsetRect(&rect, origin.x, origin.y);
        return true;
    }
    return false;
}

LRESULT popupMenuProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_ERASEBKGND:
        // Erasing is skipped because WM_PAINT fills the whole client area.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        // A DC in wParam comes from the sender and is used as it is; BeginPaint and EndPaint are
        // paired only when there is none.
        HDC dc = wParam ? reinterpret_cast<HDC>(wParam) : BeginPaint(window, &ps);
        if (!dc)
            return 0;
        RECT client{};
        GetClientRect(window, &client);
        auto state = popupState(window);
        // A closing popup may paint after its level has left the stack; it then gets the plain
        // ground.
        if (state && state->tracker && state->level < state->tracker->levels.size())
            paintLevel(dc, state->tracker->levels[state->level], client);
        else
            FillRect(dc, &client, GetSysColorBrush(COLOR_MENU));
        if (!wParam)
            EndPaint(window, &ps);
        return 0;
    }
    case WM_NCDESTROY:
        // Covers a popup destroyed other than by closeLevelsAbove, for instance together with its
        // owner window.
        forgetPopup(window);
        break;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Starts from a mouse position, from a mnemonic in lParam, or from neither. If the first two find
// no item, done is set and the menu ends without entering the loop.
void trackMenuBar(HWND window, WPARAM command, LPARAM lParam)
{
    HMENU bar = GetMenu(window);
    if (!bar || t_tracker)
        return;
    Tracker t;
    t.owner = window;
    t.bar = bar;
    t.root = bar;
    t.barRects = menuBarItemRects(window);
    SendMessageW(window, WM_ENTERMENULOOP, FALSE, 0);
    SendMessageW(window, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
    // The low four bits of a system command are reserved for the system, so 0xF095 still counts as
    // 0xF090.
    if ((command & 0xFFF0) == SC_MOUSEMENU) {
        const POINT at = unpackPoint(lParam);
        for (std::size_t i = 0; i < t.barRects.size(); ++i)
            if (PtInRect(&t.barRects[i], at))
                openBarItem(t, static_cast<int>(i), false);
        if (t.barHot < 0)
            t.done = true;
    } else if (lParam) {
        handleCharacter(t, static_cast<char16_t>(lParam));
        if (t.barHot < 0)
            t.done = true;
    } else {
        // Plain keyboard entry highlights the first item without opening it; Down or Enter does
        // that.
        t.barHot = t.barRects.empty() ? -1 : 0;
        setMenuBarHot(window, t.barHot);
        std::vector<MenuItem> items;
        if (t.barHot == 0 && menuItems(bar, items) && !items.empty())
            sendMenuSelect(t, bar, 0, &items[0]);
        if (t.barHot < 0)
            t.done = true;
    }
    // finish runs even when the loop is skipped, so that WM_ENTERMENULOOP is followed by
    // WM_EXITMENULOOP.
    const UINT chosen = t.done && t.chosen == 0 ? 0 : runLoop(t);
    finish(t);
    // Posted rather than sent, so the command is handled after tracking has unwound. The zero high
    // word marks it as coming from a menu.
    if (chosen && IsWindow(window))
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
}

} // namespace winapi::detail

namespace winapi {

using namespace detail;

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS)
{
    if (!IsMenu(menu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    if (!IsWindow(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (t_tracker) {
        SetLastError(ERROR_POPUP_ALREADY_ACTIVE);
        return FALSE;
    }
    Tracker t;
    t.owner = owner;
    t.root = menu;
    t.notify = !(flags & TPM_NONOTIFY);
    if (t.notify) {
        SendMessageW(owner, WM_ENTERMENULOOP, TRUE, 0);
        SendMessageW(owner, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    }
    UINT chosen = 0;
    if (openLevel(t, menu, 0, POINT{x, y}, flags, nullptr, nullptr))
        chosen = runLoop(t);
    finish(t);
    // The caller gets the id itself, or 0 when the menu was dismissed, and no WM_COMMAND is
    // posted.
    if (flags & TPM_RETURNCMD)
        return static_cast<BOOL>(chosen);
    if (chosen && IsWindow(owner))
        PostMessageW(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
    return TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*)
{
    return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}

BOOL EndMenu()
{
    if (!t_tracker)
        return FALSE;
    t_tracker->done = true;
    t_tracker->chosen = 0;
    // The empty message wakes GetMessageW, so that the loop gets to test done.
    PostMessageW(t_tracker->owner, WM_NULL, 0, 0);
    return TRUE;
}

} // namespace winapi
