// Window geometry: rectangles, coordinates, the non-client model, the
// SetWindowPos pipeline, show states and placement, hit testing, regions and
// layered attributes.

#include "base/KernelObject.h"
#include "user32/Backend.h"
#include "user32/WindowManager.h"

#include <algorithm>
#include <limits>

namespace winapi {
namespace detail {
namespace {

// Saturates instead of wrapping, so a sum worked out in 64 bits ends at the nearest LONG limit
// when it doesn't fit.
LONG clampLong(std::int64_t value)
{
    return static_cast<LONG>(
        std::clamp<std::int64_t>(value, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
}

// Builds the rectangle from 64-bit inputs. A negative size becomes zero, and each far edge is
// added before it is clamped. For x = 2147483600 and width 100 the right edge stops at 2147483647,
// so the width shrinks to 47 rather than turning negative.
RECT rectAt(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height)
{
    width = std::max<std::int64_t>(width, 0);
    height = std::max<std::int64_t>(height, 0);
    return RECT{clampLong(x), clampLong(y), clampLong(x + width), clampLong(y + height)};
}

LONG widthOf(const RECT& r)
{
    return r.right - r.left;
}
LONG heightOf(const RECT& r)
{
    return r.bottom - r.top;
}

// The right and bottom edges are exclusive, so two rectangles that share an edge don't both claim
// a point on it, and an empty rectangle contains nothing.
bool inside(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

RECT offset(RECT r, LONG dx, LONG dy)
{
    return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// Frame thickness in both directions.
POINT frameOf(DWORD style, DWORD exStyle)
{
    // The tests run from the thickest kind of frame down and the first match wins. The order
    // matters because styles overlap: WS_CAPTION contains both WS_DLGFRAME and WS_BORDER, so a
    // captioned window without WS_THICKFRAME gets the fixed frame, not the thin border.
    if (style & WS_THICKFRAME)
        return POINT{fixedMetric(SM_CXSIZEFRAME), fixedMetric(SM_CYSIZEFRAME)};
    if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        return POINT{fixedMetric(SM_CXFIXEDFRAME), fixedMetric(SM_CYFIXEDFRAME)};
    if (style & WS_BORDER)
        return POINT{fixedMetric(SM_CXBORDER), fixedMetric(SM_CYBORDER)};
    return POINT{0, 0};
}

bool hasCaption(DWORD style)
{
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME. Comparing with the whole mask keeps a
    // window that has just one of them from counting as captioned.
    return (style & WS_CAPTION) == WS_CAPTION;
}

LONG captionHeight(DWORD exStyle)
{
    return fixedMetric((exStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
}

// The two edge styles add up: a window with both gets the client edge plus one border width on
// each side.
POINT edgeOf(DWORD exStyle)
{
    POINT e{0, 0};
    if (exStyle & WS_EX_CLIENTEDGE) {
        e.x += fixedMetric(SM_CXEDGE);
        e.y += fixedMetric(SM_CYEDGE);
    }
    if (exStyle & WS_EX_STATICEDGE) {
        e.x += fixedMetric(SM_CXBORDER);
        e.y += fixedMetric(SM_CYBORDER);
    }
    return e;
}

bool isMinimized(const Window& w)
{
    return (w.style & WS_MINIMIZE) != 0;
}

// The desktop's rectangle comes from the monitors, asked outside the lock.
bool isDesktop(HWND window)
{
    return window == userState().desktop;
}

// A copy of a window's state taken under one lock, so callers can use it after the lock is gone
// and while messages are being sent. It doesn't follow later changes, which is why SetWindowPos
// takes a second one after a handler has run.
struct Snapshot {
    bool valid = false;
    // Not set for a root, so root and topLevel exclude each other. A valid snapshot with neither
    // set is a child window.
    bool topLevel = false;
    bool root = false;
    DWORD style = 0;
    DWORD exStyle = 0;
    // Both rectangles are in the parent's client coordinates, not screen coordinates. The client
    // rectangle is not relative to its own window rectangle.
    RECT window{};
    RECT client{};
    // The window's own WS_VISIBLE bit, whatever the state of its ancestors.
    bool visible = false;
};

// An unknown handle gives a snapshot with valid false and everything else zeroed; no error code is
// set here, so callers set their own.
Snapshot snapshot(HWND window)
{
    Snapshot s;
    UserState& state = userState();
    std::lock_guard lock(state.mutex);
    Window* w = findWindowLocked(window);
    if (!w)
        return s;
    s.valid = true;
    s.root = isRootLocked(window);
    s.topLevel = !s.root && isTopLevelLocked(*w);
    s.style = w->style;
    s.exStyle = w->exStyle;
    s.window = w->window;
    s.client = w->client;
    s.visible = (w->style & WS_VISIBLE) != 0;
    return s;
}

// Focus inside a hidden window moves to its top-level window when that is
// active and still visible, else it goes.
void moveFocusOutOf(HWND hidden)
{
    HWND root = nullptr;
    bool rootUsable = false;
    {
        UserState& state = userState();
        std::lock_guard lock(state.mutex);
        HWND focus = state.input.focus;
        if (!focus || !isSelfOrAncestorLocked(hidden, focus))
            return;
        root = rootLocked(hidden);
        Window* r = findWindowLocked(root);
        // When the hidden window is itself the root there is nothing left to take the focus, so it
        // is cleared.
        rootUsable = root != hidden && r && visibleLocked(*r) && state.input.active == root;
    }
    // SetFocus sends messages to window procedures, so the choice is made under the lock and
    // carried out after the block has released it.
    SetFocus(rootUsable ? root : nullptr);
}

} // namespace

// Adds up the non-client parts from the outside in. The top gets frame, caption, menu rows and
// edge; the other sides get frame and edge, plus a scroll bar on the right or bottom. Passing
// scrollBars as false leaves the bars out, which is how defaultHitTest finds the area that the
// bars and the client share.
Insets frameInsets(DWORD style, DWORD exStyle, int menuRows, bool scrollBars)
{
    Insets in;
    const POINT frame = frameOf(style, exStyle);
    in.left = in.right = frame.x;
    in.top = in.bottom = frame.y;
    if (hasCaption(style))
        in.top += captionHeight(exStyle);
    // A child window has no menu bar, so the rows are ignored for WS_CHILD. AdjustWindowRectEx
    // strips that bit to have its menu argument counted regardless.
    if (menuRows > 0 && !(style & WS_CHILD))
        in.top += menuRows * fixedMetric(SM_CYMENU);
    const POINT edge = edgeOf(exStyle);
    in.left += edge.x;
    in.right += edge.x;
    in.top += edge.y;
    in.bottom += edge.y;
    if (scrollBars) {
        if (style & WS_VSCROLL)
            in.right += fixedMetric(SM_CXVSCROLL);
        if (style & WS_HSCROLL)
            in.bottom += fixedMetric(SM_CYHSCROLL);
    }
    return in;
}

// Gives the horizontal thickness alone; minMaxInfo applies it to both axes.
LONG frameThickness(DWORD style, DWORD exStyle)
{
    return frameOf(style, exStyle).x;
}

RECT defaultClientRect(const Window& w, const RECT& window)
{
    // A minimized window has an empty client area, placed at its top-left corner.
    if (isMinimized(w))
        return RECT{window.left, window.top, window.left, window.top};
    const Insets in = frameInsets(w.style, w.exStyle, menuRowsOf(w), true);
    RECT client{clampLong(std::int64_t(window.left) + in.left), clampLong(std::int64_t(window.top) + in.top),
                clampLong(std::int64_t(window.right) - in.right),
                clampLong(std::int64_t(window.bottom) - in.bottom)};
    // Keeps the result well formed when the window is smaller than its frame. The near edges are
    // first held to the window's far edges, then the far edges are raised to meet them. A window
    // from 0 to 10 with insets of 8 gives left 8 and right 2, and right becomes 8: zero width, not
    // negative.
    client.left = std::min(client.left, window.right);
    client.top = std::min(client.top, window.bottom);
    client.right = std::max(client.right, client.left);
    client.bottom = std::max(client.bottom, client.top);
    return client;
}

// Finds the screen position of the client area by adding up client offsets from the window through
// its ancestors, stopping at the root, whose own offset is not added. A child client at (5, 5)
// inside a top-level client at (108, 131) gives (113, 136). The caller must hold the state lock.
POINT clientOriginLocked(const Window& w)
{
    POINT origin{0, 0};
    const Window* current = &w;
    // The depth limit ends the walk even if the parent links were to form a loop.
    for (int depth = 0; current && !isRootLocked(current->handle) && depth < 10000; ++depth) {
        origin.x += current->client.left;
        origin.y += current->client.top;
        current = findWindowLocked(current->parent);
    }
    return origin;
}

RECT screenWindowRectLocked(const Window& w)
{
    if (isRootLocked(w.handle))
        return w.window;
    // The sum starts at the parent because w.window is already relative to the parent's client
    // area; starting at the window itself would add its own client offset as well.
    Window* parent = findWindowLocked(w.parent);
    const POINT origin = parent ? clientOriginLocked(*parent) : POINT{0, 0};
    return offset(w.window, origin.x, origin.y);
}

RECT screenClientRectLocked(const Window& w)
{
    if (isRootLocked(w.handle))
        return w.client;
    Window* parent = findWindowLocked(w.parent);
    const POINT origin = parent ? clientOriginLocked(*parent) : POINT{0, 0};
    return offset(w.client, origin.x, origin.y);
}

bool containsPointLocked(const Window& w, POINT screen)
{
    const RECT rect = screenWindowRectLocked(w);
    if (!inside(rect, screen))
        return false;
    // Region rectangles are relative to the window's top-left corner, not to its client area, so
    // the point is shifted by the window rectangle. A window without a region is hit anywhere in
    // its rectangle.
    return !w.region || rectsContain(*w.region, screen.x - rect.left, screen.y - rect.top);
}

// Works out the default limits, then lets the window change them through WM_GETMINMAXINFO. An
// unknown window gives a zeroed structure and no message.
MINMAXINFO minMaxInfo(HWND window)
{
    Snapshot s = snapshot(window);
    MINMAXINFO info{};
    if (!s.valid)
        return info;
    RECT area{};
    if (s.topLevel) {
        area = primaryWorkArea();
    } else {
        UserState& state = userState();
        std::lock_guard lock(state.mutex);
        // The lock was dropped after the snapshot, so the window is looked up again. If it or its
        // parent is gone, the area stays empty.
        Window* w = findWindowLocked(window);
        Window* parent = w ? findWindowLocked(w->parent) : nullptr;
        if (parent)
            area = RECT{0, 0, widthOf(parent->client), heightOf(parent->client)};
    }
    const LONG frame = frameThickness(s.style, s.exStyle);
    // A maximized window is larger than its area by one frame on each side, which pushes the frame
    // just outside. With a work area of 1920 by 1040 and a frame of 8 the size is 1936 by 1056 and
    // the position is (-8, -8).
    info.ptMaxSize = POINT{widthOf(area) + 2 * frame, heightOf(area) + 2 * frame};
    info.ptMaxPosition = POINT{area.left - frame, area.top - frame};
    if (hasCaption(s.style) || (s.style & WS_THICKFRAME))
        info.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    info.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
    // Sent with no lock held, since the handler may call back into window functions. Whatever it
    // writes to info is returned without further checks.
    SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    return info;
}

// Names the part of the window under a screen point. The checks run in order: outside, minimized,
// client, frame, caption, menu, edge, scroll bars. Each one relies on the earlier ones having
// failed, so they can't be reordered freely.
LRESULT defaultHitTest(HWND window, POINT screen)
{
    UserState& state = userState();
    std::lock_guard lock(state.mutex);
    Window* w = findWindowLocked(window);
    if (!w || isRootLocked(window))
        return HTNOWHERE;
    if (!containsPointLocked(*w, screen))
        return HTNOWHERE;
    if (isMinimized(*w))
        return HTCAPTION;
    // Uses the stored client rectangle, which a WM_NCCALCSIZE handler may have changed. It is
    // tested before the frame, so a client area that covers the frame wins there.
    if (inside(screenClientRectLocked(*w), screen))
        return HTCLIENT;
    const RECT rect = screenWindowRectLocked(*w);
    const LONG x = screen.x - rect.left;
    const LONG y = screen.y - rect.top;
    const LONG width = widthOf(rect);
    const LONG height = heightOf(rect);
    const POINT frame = frameOf(w->style, w->exStyle);
    if (x < frame.x || x >= width - frame.x || y < frame.y || y >= height - frame.y) {
        if (!(w->style & WS_THICKFRAME))
            return HTBORDER;
        // Corners reach a caption button's width along each edge.
        const LONG corner = std::max<LONG>(frame.x, fixedMetric(SM_CXSIZE));
        // A point on one edge is widened into a corner when it lies near the end of that edge.
        // With a frame of 4 and a corner of 30, the point (20, 2) is on the top edge and 20 < 30
        // sets left too, giving HTTOPLEFT. The point (2, 20) ends up the same through the second
        // step. In the middle of an edge just one flag stays set.
        bool left = x < frame.x, right = x >= width - frame.x;
        bool top = y < frame.y, bottom = y >= height - frame.y;
        if (top || bottom) {
            left = left || x < corner;
            right = right || x >= width - corner;
        }
        if (left || right) {
            top = top || y < corner;
            bottom = bottom || y >= height - corner;
        }
        if (top)
            return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
        if (bottom)
            return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
        return left ? HTLEFT : HTRIGHT;
    }
    // The height of the strips already ruled out, measured from the window's top; caption and menu
    // tests are made against it.
    LONG band = frame.y;
    if (hasCaption(w->style)) {
        const LONG caption = captionHeight(w->exStyle);
        if (y < band + caption) {
            const bool tool = (w->exStyle & WS_EX_TOOLWINDOW) != 0;
            const LONG button = fixedMetric(tool ? SM_CXSMSIZE : SM_CXSIZE);
            // Buttons are tested from right to left, with edge moving left one button at a time.
            // For a width of 300, a frame of 4 and buttons of 20, close starts at x = 276,
            // maximize at 256 and minimize at 236; further left is plain caption.
            LONG edge = width - frame.x;
            if (w->style & WS_SYSMENU) {
                if (x >= edge - button)
                    return HTCLOSE;
                edge -= button;
                // Either box style reserves both slots, so a window with just one of them still
                // reports both positions. Tool windows have the close button alone.
                if (!tool && (w->style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX))) {
                    if (x >= edge - button)
                        return HTMAXBUTTON;
                    edge -= button;
                    if (x >= edge - button)
                        return HTMINBUTTON;
                }
            }
            return HTCAPTION;
        }
        band += caption;
    }
    if (menuRowsOf(*w) > 0) {
        const LONG menu = menuRowsOf(*w) * fixedMetric(SM_CYMENU);
        if (y < band + menu)
            return HTMENU;
    }
    // Scroll bars are left out of these insets, so what lies outside them is edge, and the bars
    // are then measured inward from the right and bottom insets.
    const Insets in = frameInsets(w->style, w->exStyle, menuRowsOf(*w), false);
    if (x < in.left || x >= width - in.right || y < in.top || y >= height - in.bottom)
        return HTBORDER;
    const bool vertical = (w->style & WS_VSCROLL) && x >= width - in.right - fixedMetric(SM_CXVSCROLL);
    const bool horizontal = (w->style & WS_HSCROLL) && y >= height - in.bottom - fixedMetric(SM_CYHSCROLL);
    // The square where the two bars meet belongs to neither of them.
    if (vertical && horizontal)
        return HTBORDER;
    if (vertical)
        return HTVSCROLL;
    if (horizontal)
        return HTHSCROLL;
    // Reached when a point is in none of the default parts and also outside the stored client
    // rectangle, which can happen if a handler chose a smaller client area.
    return HTNOWHERE;
}

// Finds the top-level window at the point, then goes down through its children. The first match in
// a children list wins, so list order decides between overlapping windows. The caller must hold
// the state lock, and gets null when no top-level window matches.
HWND deepestWindowLocked(POINT screen, const std::vector<HWND>& excluded, bool stopAtDisabled)
{
    UserState& state = userState();
    auto isExcluded = [&](HWND h) {
        return std::find(excluded.begin(), excluded.end(), h) != excluded.end();
    };
    Window* desktop = findWindowLocked(state.desktop);
    for (HWND t : desktop->children) {
        Window* w = findWindowLocked(t);
        if (!w || !(w->style & WS_VISIBLE) || isExcluded(t) || !containsPointLocked(*w, screen))
            continue;
        // Both styles are needed to let the point through to the windows behind; WS_EX_TRANSPARENT
        // without WS_EX_LAYERED still gets the hit.
        if ((w->exStyle & WS_EX_TRANSPARENT) && (w->exStyle & WS_EX_LAYERED))
            continue; // click-through
        // With stopAtDisabled a disabled top-level window ends the search and is returned itself,
        // shielding what is behind it. Otherwise the search goes on behind it.
        if (w->style & WS_DISABLED) {
            if (stopAtDisabled)
                return t;
            continue;
        }
        Window* current = w;
        for (int depth = 0; depth < 10000; ++depth) {
            // Children are considered just when the point is in the client area; on the frame the
            // current window is the answer.
            if (!inside(screenClientRectLocked(*current), screen))
                break;
            Window* next = nullptr;
            for (HWND c : current->children) {
                Window* child = findWindowLocked(c);
                // A disabled child is skipped whatever stopAtDisabled says, so the hit goes to a
                // sibling further down the list or to the parent.
                if (!child || !(child->style & WS_VISIBLE) || (child->style & WS_DISABLED) || isExcluded(c))
                    continue;
                if (containsPointLocked(*child, screen)) {
                    next = child;
                    break;
                }
            }
            if (!next)
                break;
            current = next;
        }
        return current->handle;
    }
    return nullptr;
}

// Declared ahead because showOwned and showWindow call each other.
BOOL showWindow(HWND window, int command, bool withOwned);

} // namespace detail

using namespace detail;

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom)
{
    if (!rect)
        return FALSE;
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL SetRectEmpty(LPRECT rect)
{
    return SetRect(rect, 0, 0, 0, 0);
}

BOOL CopyRect(LPRECT destination, const RECT* source)
{
    if (!destination || !source)
        return FALSE;
    *destination = *source;
    return TRUE;
}

BOOL OffsetRect(LPRECT rect, int dx, int dy)
{
    if (!rect)
        return FALSE;
    *rect = offset(*rect, dx, dy);
    return TRUE;
}

// Negative amounts shrink the rectangle, and nothing stops it from turning inside out: a width of
// 10 with dx = -6 ends at -2.
BOOL InflateRect(LPRECT rect, int dx, int dy)
{
    if (!rect)
        return FALSE;
    *rect = RECT{rect->left - dx, rect->top - dy, rect->right + dx, rect->bottom + dy};
    return TRUE;
}

// A null pointer counts as empty, and so does a rectangle with reversed edges.
BOOL IsRectEmpty(const RECT* rect)
{
    return !rect || rect->right <= rect->left || rect->bottom <= rect->top;
}

BOOL EqualRect(const RECT* a, const RECT* b)
{
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

BOOL PtInRect(const RECT* rect, POINT point)
{
    return rect && inside(*rect, point);
}

BOOL IntersectRect(LPRECT destination, const RECT* a, const RECT* b)
{
    if (!destination || !a || !b)
        return FALSE;
    // Computed into a local first, so destination may be the same object as a or b. Rectangles
    // that just touch, such as 0 to 10 and 10 to 20, give left 10 and right 10, which counts as no
    // overlap.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(a) || IsRectEmpty(b) || r.right <= r.left || r.bottom <= r.top) {
        *destination = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *destination = r;
    return TRUE;
}

BOOL UnionRect(LPRECT destination, const RECT* a, const RECT* b)
{
    if (!destination || !a || !b)
        return FALSE;
    // An empty rectangle adds nothing to the union, wherever it lies. Without these cases an empty
    // one at (0, 0) would stretch the result to the origin.
    if (IsRectEmpty(a) && IsRectEmpty(b)) {
        *destination = RECT{0, 0, 0, 0};
        return FALSE;
    }
    if (IsRectEmpty(a)) {
        *destination = *b;
        return TRUE;
    }
    if (IsRectEmpty(b)) {
        *destination = *a;
        return TRUE;
    }
    *destination = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                        std::max(a->bottom, b->bottom)};
    return TRUE;
}

BOOL GetWindowRect(HWND window, LPRECT rect)
{
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (isDesktop(window)) {
        *rect = primaryMonitorRect();
        return TRUE;
    }
    LockedWindow w(window);
    if (!w)
        return FALSE;
    *rect = screenWindowRectLocked(*w);
    return TRUE;
}

BOOL GetClientRect(HWND window, LPRECT rect)
{
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (isDesktop(window)) {
        const RECT screen = primaryMonitorRect();
        *rect = RECT{0, 0, widthOf(screen), heightOf(screen)};
        return TRUE;
    }
    LockedWindow w(window);
    if (!w)
        return FALSE;
    *rect = RECT{0, 0, widthOf(w->client), heightOf(w->client)};
    return TRUE;
}

namespace {

// A null window stands for the desktop here. That lets ClientToScreen, ScreenToClient and
// MapWindowPoints accept null as meaning screen coordinates.
bool clientOrigin(HWND window, POINT& origin)
{
    LockedWindow w(window ? window : userState().desktop);
    if (!w)
        return false;
    origin = clientOriginLocked(*w);
    return true;
}

} // namespace

BOOL ClientToScreen(HWND window, LPPOINT point)
{
    POINT origin{};
    if (!point || !clientOrigin(window, origin))
        return FALSE;
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}

BOOL ScreenToClient(HWND window, LPPOINT point)
{
    POINT origin{};
    if (!point || !clientOrigin(window, origin))
        return FALSE;
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count)
{
    POINT a{}, b{};
    if (!clientOrigin(from, a) || !clientOrigin(to, b))
        return 0;
    // One shift serves every point: from an origin of (100, 50) to one of (30, 20), dx is 70 and
    // dy is 30. The return value packs them as 30 * 65536 + 70 = 1966150, keeping the low 16 bits
    // of each.
    const LONG dx = a.x - b.x;
    const LONG dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    // Zero is also the result when the two origins coincide, so success clears the last error
    // instead of leaving an old code behind.
    SetLastError(0);
    return static_cast<int>(MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy)));
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle)
{
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Goes from a wanted client rectangle out to the window rectangle. The menu counts as one row
    // however it would wrap, and scroll bars are not allowed for.
    const Insets in = frameInsets(style & ~WS_CHILD, exStyle, menu ? 1 : 0, false);
    rect->left -= in.left;
    rect->top -= in.top;
    rect->right += in.right;
    rect->bottom += in.bottom;
    return TRUE;
}

// Runs a change in fixed steps: WM_WINDOWPOSCHANGING may edit it, WM_NCCALCSIZE sets the client
// area, the result is stored under the lock, then the backend, activation and WM_WINDOWPOSCHANGED
// follow. Messages go out with no lock held, so the window can change or vanish between steps and
// is looked up again.
BOOL SetWindowPos(HWND window, HWND after, int x, int y, int width, int height, UINT flags)
{
    Snapshot s = snapshot(window);
    if (!s.valid) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (s.root) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // The topmost group exists for top-level windows; for a child both values fall back to the
    // plain top position.
    if (!s.topLevel && (after == HWND_TOPMOST || after == HWND_NOTOPMOST))
        after = HWND_TOP;
    WINDOWPOS pos{window, after, x, y, width, height, flags};
    // Fills in the current values so that the handler sees real coordinates rather than the
    // ignored arguments.
    if (flags & SWP_NOMOVE) {
        pos.x = s.window.left;
        pos.y = s.window.top;
    }
    if (flags & SWP_NOSIZE) {
        pos.cx = widthOf(s.window);
        pos.cy = heightOf(s.window);
    }
    if (!(flags & SWP_NOSENDCHANGING)) {
        SendMessageW(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
        // The handler may rewrite the structure. Its position, size, order and flags are accepted,
        // but the target window is not its to change.
        pos.hwnd = window;
        flags = pos.flags;
        // The handler may have moved or destroyed the window, so the old rectangles can't be
        // trusted for the values and comparisons below.
        s = snapshot(window);
        if (!s.valid)
            return FALSE;
    }
    // Checked again with the edited flags: if SWP_NOMOVE or SWP_NOSIZE is still set, the stored
    // value wins over whatever the handler put in pos.
    const std::int64_t newX = (flags & SWP_NOMOVE) ? s.window.left : pos.x;
    const std::int64_t newY = (flags & SWP_NOMOVE) ? s.window.top : pos.y;
    const std::int64_t newWidth = (flags & SWP_NOSIZE) ? widthOf(s.window) : pos.cx;
    const std::int64_t newHeight = (flags & SWP_NOSIZE) ? heightOf(s.window) : pos.cy;
    const RECT rect = rectAt(newX, newY, newWidth, newHeight);
    const bool resized = widthOf(rect) != widthOf(s.window) || heightOf(rect) != heightOf(s.window);

    // When neither size nor frame changes, the client area just travels with the window: moving
    // from (10, 10) to (30, 15) shifts it by (20, 5).
    RECT client = offset(s.client, rect.left - s.window.left, rect.top - s.window.top);
    if (resized || (flags & SWP_FRAMECHANGED)) {
        NCCALCSIZE_PARAMS params{};
        // The handler receives the proposed window rectangle, the old window rectangle and the old
        // client rectangle, in that order, and leaves the new client rectangle in the first slot.
        params.rgrc[0] = rect;
        params.rgrc[1] = s.window;
        params.rgrc[2] = s.client;
        params.lppos = &pos;
        SendMessageW(window, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
        client = params.rgrc[0];
    }

    bool shown = false, hidden = false, restacked = false, wasActive = false, topLevel = false;
    bool placed = false;
    RECT screen{};
    {
        UserState& state = userState();
        std::lock_guard lock(state.mutex);
        Window* w = findWindowLocked(window);
        if (!w)
            return FALSE;
        topLevel = !isRootLocked(window) && isTopLevelLocked(*w);
        const RECT oldClient = w->client;
        const RECT oldWindow = w->window;
        const bool wasVisible = visibleLocked(*w);
        placed = !EqualRect(&w->window, &rect);
        w->window = rect;
        w->client = client;
        // The normal rectangle is what a restore returns to, so it isn't touched while the window
        // is minimized or maximized. This relies on showWindow changing the style bits before it
        // calls here.
        if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE)))
            w->normal = rect;
        if (!(flags & SWP_NOZORDER))
            restacked = restackLocked(*w, pos.hwndInsertAfter, !(flags & SWP_NOOWNERZORDER));
        if ((flags & SWP_SHOWWINDOW) && !(w->style & WS_VISIBLE)) {
            w->style |= WS_VISIBLE;
            shown = true;
        } else if ((flags & SWP_HIDEWINDOW) && (w->style & WS_VISIBLE)) {
            w->style &= ~WS_VISIBLE;
            hidden = true;
        }
        // These bits tell the receiver of WM_WINDOWPOSCHANGED that the client area kept its size
        // or its position.
        if (widthOf(oldClient) == widthOf(client) && heightOf(oldClient) == heightOf(client))
            flags |= SWP_NOCLIENTSIZE;
        if (oldClient.left == client.left && oldClient.top == client.top)
            flags |= SWP_NOCLIENTMOVE;
        wasActive = state.input.active == window;
        screen = screenWindowRectLocked(*w);
        windowPlacedLocked(*w, oldWindow, oldClient, wasVisible, flags);
    }
    // The display backend is told about top-level windows alone, after the lock is released, and
    // about just those aspects that changed.
    if (auto backend = displayBackend(); backend && topLevel) {
        if (placed)
            backend->windowPlaced(window, screen);
        if (restacked)
            backend->windowsRestacked();
        if (shown || hidden)
            backend->windowShown(window, shown);
    }
    if (hidden) {
        // Activation moves first, because moveFocusOutOf looks at the focus and the active window
        // as this step leaves them.
        if (wasActive)
            activateNextAfter(window);
        moveFocusOutOf(window);
    } else if (topLevel && !(flags & SWP_NOACTIVATE) && IsWindowVisible(window) &&
               GetActiveWindow() != window) {
        activateWindow(window, WA_ACTIVE);
    }
    // Handlers were given a pointer to pos, so it is filled again with what was actually applied,
    // including the client flags added above.
    pos.hwnd = window;
    pos.x = rect.left;
    pos.y = rect.top;
    pos.cx = widthOf(rect);
    pos.cy = heightOf(rect);
    pos.flags = flags;
    SendMessageW(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint)
{
    return SetWindowPos(window, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

namespace detail {
namespace {

// The change of state a show command asks for. Keep leaves the window's current minimized,
// maximized or normal state alone.
enum class Shape { Keep, Restore, Minimize, Maximize };

// Hides the visible windows the owner owns and marks them, or shows the
// marked ones again.
void showOwned(HWND owner, bool show)
{
    std::vector<HWND> owned;
    {
        UserState& state = userState();
        std::lock_guard lock(state.mutex);
        for (HWND o : ownedLocked(owner)) {
            Window* w = findWindowLocked(o);
            // Hiding marks just the windows that were visible, so a later show doesn't bring up
            // one that the program had hidden itself. Showing clears the mark.
            if (show ? w->hiddenWithOwner : ((w->style & WS_VISIBLE) && !w->destroying)) {
                w->hiddenWithOwner = !show;
                owned.push_back(o);
            }
        }
    }
    // showWindow takes the lock and sends messages, so it runs on the collected list after the
    // lock is gone. Passing true carries the change on to windows owned by these.
    for (HWND o : owned)
        showWindow(o, show ? SW_SHOWNA : SW_HIDE, true);
}

} // namespace

// Apart from failures, the result says whether the window was visible before, not whether the
// command worked. withOwned extends hiding and showing to the owned windows.
BOOL showWindow(HWND window, int command, bool withOwned)
{
    Snapshot s = snapshot(window);
    if (!s.valid) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (s.root) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    const bool wasVisible = s.visible;
    const bool minimized = (s.style & WS_MINIMIZE) != 0;
    const bool maximized = (s.style & WS_MAXIMIZE) != 0;
    if (command == SW_HIDE) {
        if (!wasVisible)
            return FALSE;
        if (withOwned)
            showOwned(window, false);
        SendMessageW(window, WM_SHOWWINDOW, FALSE, 0);
        SetWindowPos(window, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return TRUE;
    }
    Shape shape = Shape::Keep;
    bool activate = true;
    switch (command) {
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT:
    case SW_RESTORE:
        shape = (minimized || maximized) ? Shape::Restore : Shape::Keep;
        break;
    case SW_SHOWNOACTIVATE:
        shape = (minimized || maximized) ? Shape::Restore : Shape::Keep;
        activate = false;
        break;
    case SW_SHOWMINIMIZED:
        shape = minimized ? Shape::Keep : Shape::Minimize;
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        shape = minimized ? Shape::Keep : Shape::Minimize;
        activate = false;
        break;
    case SW_SHOWMAXIMIZED:
        shape = maximized ? Shape::Keep : Shape::Maximize;
        break;
    case SW_SHOWNA:
        activate = false;
        break;
    case SW_SHOW:
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!s.topLevel)
        activate = false;
    // A window minimized while maximized goes back to maximized on SW_RESTORE. SW_SHOWNORMAL skips
    // this and goes straight to the normal rectangle.
    if (shape == Shape::Restore && command == SW_RESTORE && minimized) {
        UserState& state = userState();
        std::lock_guard lock(state.mutex);
        Window* w = findWindowLocked(window);
        if (w && w->restoreToMaximized)
            shape = Shape::Maximize;
    }
    if (!wasVisible)
        SendMessageW(window, WM_SHOWWINDOW, TRUE, 0);
    UINT flags = SWP_SHOWWINDOW | (activate ? 0 : SWP_NOACTIVATE) | (s.topLevel ? 0 : SWP_NOZORDER);
    RECT target{};
    bool move = true;
    switch (shape) {
    case Shape::Minimize: {
        // Called before the lock below because showOwned takes the same lock itself.
        if (withOwned)
            showOwned(window, false);
        UserState& state = userState();
        std::lock_guard lock(state.mutex);
        Window* w = findWindowLocked(window);
        if (!w)
            return wasVisible;
        w->restoreToMaximized = maximized;
        // Set before SetWindowPos runs, so that the off-screen position chosen next isn't saved as
        // the normal rectangle. The lock ends with this case's block, ahead of that call.
        w->style = (w->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
        target = rectAt(-32000, -32000, fixedMetric(SM_CXMINIMIZED), fixedMetric(SM_CYMINIMIZED));
        flags |= SWP_FRAMECHANGED | SWP_NOCOPYBITS;
        break;
    }
    case Shape::Maximize: {
        // Sends a message to the window, so it has to come before the lock.
        const MINMAXINFO limits = minMaxInfo(window);
        UserState& state = userState();
        std::lock_guard lock(state.mutex);
        Window* w = findWindowLocked(window);
        if (!w)
            return wasVisible;
        w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
        target =
            rectAt(limits.ptMaxPosition.x, limits.ptMaxPosition.y, limits.ptMaxSize.x, limits.ptMaxSize.y);
        // The style change alters the client area even if the size happens to stay the same, so
        // the recalculation is forced.
        flags |= SWP_FRAMECHANGED;
        break;
    }
    case Shape::Restore: {
        UserState& state = userState();
        std::lock_guard lock(state.mutex);
        Window* w = findWindowLocked(window);
        if (!w)
            return wasVisible;
        w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
        w->restoreToMaximized = false;
        target = w->normal;
        flags |= SWP_FRAMECHANGED;
        break;
    }
    case Shape::Keep:
        move = false;
        flags |= SWP_NOMOVE | SWP_NOSIZE;
        // Nothing is left to do when the window is already visible and needs no activation.
        // Otherwise SetWindowPos is still called, with position and size held.
        if (wasVisible && (!activate || GetActiveWindow() == window))
            return TRUE;
        break;
    }
    SetWindowPos(window, HWND_TOP, target.left, target.top, widthOf(target), heightOf(target),
                 move ? flags : flags | SWP_NOMOVE | SWP_NOSIZE);
    // A minimize command that doesn't activate may still hit the active window, and activation
    // then has to pass to another one.
    if (shape == Shape::Minimize && !activate && GetActiveWindow() == window)
        activateNextAfter(window);
    // The state is read again because SW_SHOWNA or SW_SHOW can leave a window minimized, and its
    // owned windows then stay hidden.
    if (withOwned && shape != Shape::Minimize && !IsIconic(window))
        showOwned(window, true);
    return wasVisible;
}

} // namespace detail

BOOL ShowWindow(HWND window, int command)
{
    return showWindow(window, command, true);
}

BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement)
{
    if (!placement) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    LockedWindow w(window);
    if (!w)
        return FALSE;
    const bool minimized = (w->style & WS_MINIMIZE) != 0;
    const bool maximized = (w->style & WS_MAXIMIZE) != 0;
    placement->length = sizeof(WINDOWPLACEMENT);
    placement->flags = minimized && w->restoreToMaximized ? WPF_RESTORETOMAXIMIZED : 0;
    placement->showCmd = minimized ? SW_SHOWMINIMIZED : maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    // (-1, -1) marks a position that doesn't apply in the current state. A minimized window
    // reports its minimized position and no maximized one, and the other way round.
    placement->ptMinPosition = minimized ? POINT{w->window.left, w->window.top} : POINT{-1, -1};
    placement->ptMaxPosition = maximized ? POINT{w->window.left, w->window.top} : POINT{-1, -1};
    placement->rcNormalPosition = w->normal;
    return TRUE;
}

BOOL SetWindowPlacement(HWND window, const WINDOWPLACEMENT* placement)
{
    if (!placement || placement->length != sizeof(WINDOWPLACEMENT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    bool minimized = false, maximized = false;
    {
        LockedWindow w(window, Roots::Refused);
        if (!w)
            return FALSE;
        // Stored before any show command, because a restore takes its target from here.
        w->normal = placement->rcNormalPosition;
        w->restoreToMaximized = (placement->flags & WPF_RESTORETOMAXIMIZED) != 0;
        minimized = (w->style & WS_MINIMIZE) != 0;
        maximized = (w->style & WS_MAXIMIZE) != 0;
    }
    const int command = static_cast<int>(placement->showCmd);
    switch (command) {
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_SHOWMAXIMIZED:
    case SW_HIDE:
        ShowWindow(window, command);
        return TRUE;
    default:
        break;
    }
    if (minimized || maximized) {
        // SW_SHOWNORMAL moves the window to the rectangle just stored, so no separate move is
        // needed, and it ignores the restore-to-maximized mark.
        ShowWindow(window, SW_SHOWNORMAL);
    } else {
        const RECT& r = placement->rcNormalPosition;
        SetWindowPos(window, nullptr, r.left, r.top, widthOf(r), heightOf(r), SWP_NOZORDER | SWP_NOACTIVATE);
        if (!IsWindowVisible(window) && command != SW_HIDE)
            ShowWindow(window, command);
    }
    return TRUE;
}

namespace {

// An unknown handle simply reads as false; no error is set here.
bool styleBit(HWND window, DWORD bit)
{
    UserState& state = userState();
    std::lock_guard lock(state.mutex);
    Window* w = findWindowLocked(window);
    return w && (w->style & bit);
}

} // namespace

BOOL IsIconic(HWND window)
{
    return styleBit(window, WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND window)
{
    return styleBit(window, WS_MAXIMIZE) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window)
{
    UserState& state = userState();
    std::lock_guard lock(state.mutex);
    Window* w = findWindowLocked(window);
    return w && visibleLocked(*w) ? TRUE : FALSE;
}

BOOL BringWindowToTop(HWND window)
{
    // SWP_NOACTIVATE is absent, so a visible top-level window is activated as well as raised.
    return SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// Looks at direct children, not deeper ones, with the point in the parent's client coordinates. A
// point outside the client area gives null; one that hits no child gives the parent itself.
HWND ChildWindowFromPointEx(HWND parent, POINT point, UINT flags)
{
    RECT desktopClient{};
    if (isDesktop(parent)) {
        const RECT screen = primaryMonitorRect();
        desktopClient = RECT{0, 0, widthOf(screen), heightOf(screen)};
    }
    LockedWindow w(parent);
    if (!w)
        return nullptr;
    const RECT client =
        isDesktop(parent) ? desktopClient : RECT{0, 0, widthOf(w->client), heightOf(w->client)};
    if (!inside(client, point))
        return nullptr;
    for (HWND c : w->children) {
        Window* child = findWindowLocked(c);
        if (!child)
            continue;
        if ((flags & CWP_SKIPINVISIBLE) && !(child->style & WS_VISIBLE))
            continue;
        if ((flags & CWP_SKIPDISABLED) && (child->style & WS_DISABLED))
            continue;
        if ((flags & CWP_SKIPTRANSPARENT) && (child->exStyle & WS_EX_TRANSPARENT))
            continue;
        // The child's window rectangle is in the same coordinates as the point, so no conversion
        // is needed.
        if (!inside(child->window, point))
            continue;
        if (child->region &&
            !rectsContain(*child->region, point.x - child->window.left, point.y - child->window.top))
            continue;
        return c;
    }
    return parent;
}

HWND ChildWindowFromPoint(HWND parent, POINT point)
{
    return ChildWindowFromPointEx(parent, point, CWP_ALL);
}

HWND WindowFromPoint(POINT point)
{
    std::vector<HWND> excluded;
    // Each round finds a candidate under the lock and questions it outside. One that answers
    // HTTRANSPARENT is excluded and the search starts over, so a window behind it can be found.
    // After 64 such answers the desktop is returned.
    for (int round = 0; round < 64; ++round) {
        HWND found = nullptr;
        bool own = false;
        {
            UserState& state = userState();
            std::lock_guard lock(state.mutex);
            found = deepestWindowLocked(point, excluded, false);
            own = found && findWindowLocked(found)->thread == currentThreadId();
        }
        if (!found)
            return GetDesktopWindow();
        // Windows of other threads are returned without being asked, so this call doesn't wait on
        // another thread's message handling.
        if (own && SendMessageW(found, WM_NCHITTEST, 0, packPoint(point.x, point.y)) == HTTRANSPARENT) {
            excluded.push_back(found);
            continue;
        }
        return found;
    }
    return GetDesktopWindow();
}

int SetWindowRgn(HWND window, HRGN region, BOOL)
{
    bool topLevel = false;
    {
        // Checked before takeRegion, so that a bad window handle leaves the caller's region
        // untouched.
        LockedWindow w(window, Roots::Refused);
        if (!w)
            return 0;
    }
    // Stays empty for a null region, which removes the current shape and gives the window back its
    // full rectangle.
    std::optional<RegionRects> shape;
    if (region) {
        shape = takeRegion(region);
        if (!shape) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
    }
    {
        UserState& state = userState();
        std::lock_guard lock(state.mutex);
        // The lock was released while the region was fetched, so the window may be gone and is
        // looked up again.
        Window* w = findWindowLocked(window);
        if (!w)
            return 0;
        w->region = std::move(shape);
        topLevel = isTopLevelLocked(*w);
        windowShapeChangedLocked(*w);
    }
    if (auto backend = displayBackend(); backend && topLevel)
        backend->windowShapeChanged(window);
    return 1;
}

int GetWindowRgn(HWND window, HRGN region)
{
    RegionRects shape;
    {
        LockedWindow w(window);
        if (!w)
            return ERROR;
        if (!w->region)
            return ERROR;
        // Copied under the lock and handed to assignRegion after it, so the two never overlap.
        shape = *w->region;
    }
    return assignRegion(region, shape);
}

BOOL SetLayeredWindowAttributes(HWND window, COLORREF key, BYTE alpha, DWORD flags)
{
    bool topLevel = false;
    {
        LockedWindow w(window);
        if (!w)
            return FALSE;
        if (!(w->exStyle & WS_EX_LAYERED)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // Lets GetLayeredWindowAttributes fail until attributes have been set once, instead of
        // reporting default values.
        w->layeredSet = true;
        w->layeredKey = key;
        w->layeredAlpha = alpha;
        w->layeredFlags = flags;
        topLevel = isTopLevelLocked(*w);
    }
    if (auto backend = displayBackend(); backend && topLevel)
        backend->windowOpacityChanged(window);
    return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND window, COLORREF* key, BYTE* alpha, DWORD* flags)
{
    LockedWindow w(window);
    if (!w)
        return FALSE;
    if (!(w->exStyle & WS_EX_LAYERED) || !w->layeredSet) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Each output is optional; a null pointer skips that value.
    if (key)
        *key = w->layeredKey;
    if (alpha)
        *alpha = w->layeredAlpha;
    if (flags)
        *flags = w->layeredFlags;
    return TRUE;
}

} // namespace winapi
