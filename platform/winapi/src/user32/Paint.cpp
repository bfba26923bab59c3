// Window contexts as views of their top-level surface, update regions and
// the paint cycle.

#include "gdi32/DeviceContext.h"
#include "user32/Backend.h"
#include "user32/Draw.h"
#include "user32/WindowManager.h"

#include "winapi/user32.h"

#include <algorithm>
#include <atomic>
#include <new>

namespace winapi::detail {
namespace {

// Gives windows device contexts over one pixel surface per top-level window, and tracks which
// windows still owe a repaint. A context asks its target for a view, which works out origin and
// visible region from the window tree at that moment. Invalidation gathers in a window's update
// region and pending flags; refreshPaintQueuedLocked turns these into a count on the thread's
// queue, windowToPaintLocked picks the next window from it, and BeginPaint takes the region and
// hands out a context clipped to it. Functions ending in Locked expect the user state to be locked
// already, and messages are sent after that lock is released.
constexpr int kMaxSurfaceSide = 8192;

// The generation that window contexts report. One counter serves all windows, because moving one
// window can change what is visible of another.
std::atomic<std::uint64_t> g_layout{1};

LONG widthOf(const RECT& r)
{
    return r.right - r.left;
}
LONG heightOf(const RECT& r)
{
    return r.bottom - r.top;
}

// The window rectangle and region of `w` in the coordinates whose origin is
// `origin` (screen coordinates of the surface's corner).
Rgn shapeIn(const Window& w, POINT origin)
{
    const RECT screen = screenWindowRectLocked(w);
    Rgn shape(rectOffset(screen, -origin.x, -origin.y));
    if (w.region) {
        Rgn region(*w.region);
        // The window's region is relative to the window's own corner, so it moves by the corner's
        // place in the surface: a window at screen (120, 80) on a surface whose corner is (100,
        // 50) shifts its region by (20, 30).
        region.translate(screen.left - origin.x, screen.top - origin.y);
        shape.intersect(region);
    }
    return shape;
}

// The surface of a top-level window, made or resized (keeping what it held)
// to its window size; null when its pixels cannot be had.
std::shared_ptr<Surface> surfaceOfLocked(Window& top)
{
    // The lower bound of 1 gives an empty window a real surface too, and the upper bound limits
    // the memory one window can ask for. Beyond 8192 the surface is smaller than the window, so
    // users must clip to its bounds.
    const int width = static_cast<int>(std::clamp<LONG>(widthOf(top.window), 1, kMaxSurfaceSide));
    const int height = static_cast<int>(std::clamp<LONG>(heightOf(top.window), 1, kMaxSurfaceSide));
    if (top.surface && top.surface->width() == width && top.surface->height() == height)
        return top.surface;
    // The new surface is complete before it replaces the old one, so a failed allocation leaves
    // the window with the surface it had.
    std::shared_ptr<Surface> next;
    try {
        next = std::make_shared<Surface>(width, height);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    next->trackDamage();
    if (top.surface) {
        // Only the common part is copied: going from 300x200 to 400x150 keeps 300 pixels in each
        // of 150 rows.
        const int w = std::min(width, top.surface->width());
        const int h = std::min(height, top.surface->height());
        for (int y = 0; y < h; ++y)
            std::copy_n(top.surface->row(y), w, next->row(y));
    }
    next->addDamage(next->bounds());
    // Holders of the old shared pointer keep the old pixels alive, but their drawing no longer
    // reaches the window.
    top.surface = next;
    return next;
}

// What a context of `w` may draw on, in surface coordinates.
Rgn visibleRegionLocked(const Window& w, bool whole, bool clipChildren, bool clipSiblings, const Window& top,
                        POINT origin)
{
    if (!visibleLocked(w))
        return Rgn();
    const RECT own = whole ? screenWindowRectLocked(w) : screenClientRectLocked(w);
    Rgn visible(rectOffset(own, -origin.x, -origin.y));
    if (w.region)
        visible.intersect(shapeIn(w, origin));
    const Window* current = &w;
    // Climbs from the window to its top-level ancestor. At each step it takes away the siblings in
    // front and then cuts to the parent's client area, so a limit on any ancestor also limits the
    // window.
    while (current != &top) {
        const Window* parent = findWindowLocked(current->parent);
        if (!parent)
            break;
        // The caller's clipSiblings speaks for the window itself; further up, each ancestor's own
        // style decides.
        if ((current->style & WS_CLIPSIBLINGS) || (current == &w && clipSiblings)) {
            for (HWND sibling : parent->children) {
                // The children list runs from front to back, so the siblings before this one cover
                // it and those after it do not.
                if (sibling == current->handle)
                    break;
                const Window* s = findWindowLocked(sibling);
                if (s && (s->style & WS_VISIBLE))
                    visible.subtract(shapeIn(*s, origin));
            }
        }
        const RECT parentClient = screenClientRectLocked(*parent);
        visible.intersect(rectOffset(parentClient, -origin.x, -origin.y));
        if (parent->region)
            visible.intersect(shapeIn(*parent, origin));
        current = parent;
    }
    if ((w.style & WS_CLIPCHILDREN) || clipChildren) {
        // Children show only within the client area: the frame stays drawable.
        const RECT client = rectOffset(screenClientRectLocked(w), -origin.x, -origin.y);
        for (HWND child : w.children) {
            const Window* c = findWindowLocked(child);
            if (c && (c->style & WS_VISIBLE)) {
                Rgn shown = shapeIn(*c, origin);
                shown.intersect(client);
                visible.subtract(shown);
            }
        }
    }
    return visible;
}

// The target behind contexts for a null window. Its view is always the same default one, so the
// generation can stay constant.
class ScreenTarget final : public DcTarget {
public:
    std::uint64_t generation() const override { return 1; }
    bool view(DcView& out) override
    {
        out = DcView{};
        return true;
    }
};

// The target behind window contexts. It holds the handle, not a Window pointer, and looks it up
// for each view, so a context that outlives its window gets false instead of a stale pointer.
class WindowTarget final : public DcTarget {
public:
    WindowTarget(HWND window, DWORD flags, std::optional<Rgn> paint)
        : window(window), m_flags(flags), m_paint(std::move(paint))
    {
    }
    const HWND window;

    // Relaxed order is enough for a bare change counter: the window data itself is read under the
    // state mutex in view.
    std::uint64_t generation() const override { return g_layout.load(std::memory_order_relaxed); }
    bool view(DcView& out) override
    {
        UserState& state = userState();
        std::lock_guard lock(state.mutex);
        Window* w = findWindowLocked(window);
        if (!w)
            return false;
        out = DcView{};
        if (isRootLocked(window))
            return true; // the desktop: measures, draws nowhere
        Window* top = findWindowLocked(rootLocked(window));
        if (!top)
            return false;
        out.surface = surfaceOfLocked(*top);
        // Without pixels the view still succeeds, with no surface and a default origin and visible
        // region.
        if (!out.surface)
            return true;
        const RECT topScreen = screenWindowRectLocked(*top);
        const POINT corner{topScreen.left, topScreen.top};
        const bool whole = (m_flags & DCX_WINDOW) != 0;
        const RECT own = whole ? screenWindowRectLocked(*w) : screenClientRectLocked(*w);
        // The context's zero point inside the surface: with the top-level corner at screen (100,
        // 50) and a client area starting at (130, 90), the origin is (30, 40).
        out.origin = POINT{own.left - corner.x, own.top - corner.y};
        Rgn visible = visibleRegionLocked(*w, whole, (m_flags & DCX_CLIPCHILDREN) != 0,
                                          (m_flags & DCX_CLIPSIBLINGS) != 0, *top, corner);
        visible.intersect(out.surface->bounds());
        // Moves the region from surface to context coordinates. This must come before the cut with
        // m_paint, which is kept in client coordinates.
        visible.translate(-out.origin.x, -out.origin.y);
        if (m_paint)
            visible.intersect(*m_paint);
        out.visible = std::move(visible);
        return true;
    }

private:
    DWORD m_flags;
    // No value means no further clipping, while an empty region means nothing can be drawn. It is
    // combined with client contexts, not with DCX_WINDOW ones, whose origin differs.
    std::optional<Rgn> m_paint; // client coordinates
};

// Refuses a missing window early. The inner scope ends the lock before the context is created; if
// the window goes away after that, the target's view reports it.
HDC openWindowDc(HWND window, DWORD flags, std::optional<Rgn> paint = std::nullopt)
{
    {
        LockedWindow w(window);
        if (!w)
            return nullptr;
    }
    return createTargetDc(std::make_shared<WindowTarget>(window, flags, std::move(paint)));
}

// Whether the window takes its children into an invalidation of its own.
bool includesChildren(const Window& w, UINT flags)
{
    // RDW_ALLCHILDREN wins when both flags are given. With neither, the parent's style decides: a
    // parent without WS_CLIPCHILDREN draws over its children, so they must be repainted with it.
    if (flags & RDW_ALLCHILDREN)
        return true;
    if (flags & RDW_NOCHILDREN)
        return false;
    return !(w.style & WS_CLIPCHILDREN);
}

// Keeps paintsPending equal to the number of the thread's windows marked paintQueued. Call it
// after changing update, internalPaint, framePending or destroying, or the count no longer matches
// the windows.
void refreshPaintQueuedLocked(Window& w)
{
    const bool needs = !w.destroying && (!w.update.empty() || w.internalPaint || w.framePending);
    // The count moves only when the state flips: three invalidations in a row add 1 once, and the
    // paint that settles them takes 1 away.
    if (needs == w.paintQueued)
        return;
    auto queue = queueOfLocked(w.thread);
    if (!queue) { // the thread has gone: nothing counts it
        w.paintQueued = false;
        return;
    }
    w.paintQueued = needs;
    queue->paintsPending += needs ? 1 : -1;
    if (needs)
        queue->wake();
}

// `area` in the window's client coordinates, null for all of it.
void redrawLocked(Window& w, const Rgn* area, UINT flags)
{
    // A hidden window collects no damage, since showing it invalidates it as a whole. Validation
    // still goes through.
    if ((flags & RDW_INVALIDATE) && !visibleLocked(w))
        return;
    const RECT clientBox{0, 0, widthOf(w.client), heightOf(w.client)};
    Rgn part = area ? *area : Rgn(clientBox);
    part.intersect(clientBox);
    if (flags & RDW_INVALIDATE) {
        // An area wholly outside the client adds neither damage nor an erase, but the frame and
        // internal paint flags below are still honoured.
        if (!part.empty()) {
            w.update.unite(part);
            if (flags & RDW_ERASE)
                w.erasePending = true;
        }
        if (flags & RDW_FRAME)
            w.framePending = true;
        if (flags & RDW_INTERNALPAINT)
            w.internalPaint = true;
    }
    if (flags & RDW_VALIDATE) {
        w.update.subtract(part);
        // A partial validation keeps the erase pending for the area that remains.
        if (w.update.empty())
            w.erasePending = false;
        if (flags & RDW_NOFRAME)
            w.framePending = false;
        if (flags & RDW_NOINTERNALPAINT)
            w.internalPaint = false;
    }
    if (flags & RDW_NOERASE)
        w.erasePending = false;
    refreshPaintQueuedLocked(w);
    if (!includesChildren(w, flags))
        return;
    const POINT origin = clientOriginLocked(w);
    for (HWND child : std::vector<HWND>(w.children)) {
        Window* c = findWindowLocked(child);
        if (!c)
            continue;
        const POINT childOrigin = clientOriginLocked(*c);
        // Restates the area in the child's client coordinates. With this client at screen (100,
        // 100) and the child's at (110, 130), the shift is (-10, -30), so point (20, 40) becomes
        // (10, 10).
        Rgn sub = part;
        sub.translate(origin.x - childOrigin.x, origin.y - childOrigin.y);
        // The child's frame lies outside its client; the area over it redraws it too.
        const RECT childWindow = screenWindowRectLocked(*c);
        const bool overFrame = part.overlaps(rectOffset(childWindow, -origin.x, -origin.y));
        UINT childFlags = flags;
        if (overFrame && (flags & RDW_INVALIDATE) && (flags & RDW_ERASE))
            childFlags |= RDW_FRAME;
        // The area is not clipped to the child here: the child's own call does that, and may end
        // up with nothing. Calls without RDW_INVALIDATE go down even with an empty area, so that
        // their flags reach the children.
        if (!sub.empty() || overFrame || !(flags & RDW_INVALIDATE))
            redrawLocked(*c, &sub, childFlags);
    }
}

// Locks the window and applies the flags. A root window is accepted without effect; false means
// that the window was not found.
bool redraw(HWND window, const Rgn* area, UINT flags)
{
    LockedWindow w(window);
    if (!w)
        return false;
    if (isRootLocked(window))
        return true;
    redrawLocked(*w, area, flags);
    return true;
}

// Sends WM_ERASEBKGND with a context clipped to the update region when an
// erase is pending; whether the background was erased (TRUE) or not.
bool sendEraseIfPending(HWND window, const Rgn* clip)
{
    std::optional<Rgn> region;
    {
        LockedWindow w(window);
        if (!w || !w->erasePending)
            return false;
        // Cleared before the message goes out, so a handler that asks for the update region with
        // erase set does not start a second erase.
        w->erasePending = false;
        // The update region is copied and left in place: erasing does not settle the paint the
        // window still owes.
        region = clip ? *clip : w->update;
    }
    HDC dc = openWindowDc(window, 0, std::move(region));
    if (!dc)
        return false;
    const bool erased = SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) != 0;
    releaseTargetDc(dc);
    return erased;
}

} // namespace

// Makes the generation of every window context differ from before. Call it whenever a change could
// alter an origin or a visible region.
void layoutChanged()
{
    g_layout.fetch_add(1, std::memory_order_relaxed);
}

// Takes a window that is going away out of its queue's count. The destroying mark stays set, so a
// later invalidation cannot count it again.
void forgetPaintLocked(Window& w)
{
    w.destroying = true;
    refreshPaintQueuedLocked(w);
}

// Settles the repainting after a window was placed, shown or hidden. It expects `w` to hold the
// new rectangles already, with the old ones passed in for comparison.
void windowPlacedLocked(Window& w, const RECT& oldWindow, const RECT& oldClient, bool wasVisible, UINT flags)
{
    // Comes before the SWP_NOREDRAW exit, because contexts need new origins and clipping even when
    // nothing is repainted.
    layoutChanged();
    if (flags & SWP_NOREDRAW)
        return;
    const bool visible = visibleLocked(w);
    const bool topLevel = isTopLevelLocked(w);
    const bool moved = oldWindow.left != w.window.left || oldWindow.top != w.window.top;
    const bool widthChanged = widthOf(oldWindow) != widthOf(w.window);
    const bool heightChanged = heightOf(oldWindow) != heightOf(w.window);
    const UINT all = RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN;
    if (visible) {
        const UINT classStyle = w.windowClass->style;
        // A moved child is redrawn because its pixels lie at the old place in the shared surface.
        // A moved top-level window takes its surface along and needs no repaint for the move
        // alone.
        if (!wasVisible || (flags & SWP_FRAMECHANGED) || (moved && !topLevel) ||
            (widthChanged && (classStyle & CS_HREDRAW)) || (heightChanged && (classStyle & CS_VREDRAW))) {
            redrawLocked(w, nullptr, all);
        } else if (widthChanged || heightChanged) {
            // Growing the client from 200x100 to 250x120 leaves a strip of 50 columns on the right
            // and 20 rows at the bottom. Shrinking leaves an empty strip, and then just the frame
            // is repainted.
            Rgn strip(RECT{0, 0, widthOf(w.client), heightOf(w.client)});
            strip.subtract(RECT{0, 0, widthOf(oldClient), heightOf(oldClient)});
            // Set directly, since RDW_FRAME would be passed on to the children as well. The
            // redrawLocked call that follows updates the queue's count for it.
            w.framePending = true;
            redrawLocked(w, &strip, RDW_INVALIDATE | RDW_ERASE);
        }
    }
    if (topLevel || !wasVisible)
        return;
    Window* parent = findWindowLocked(w.parent);
    if (!parent || isRootLocked(w.parent))
        return;
    // The parent's area the window uncovered (window rectangles are in the
    // parent's client coordinates).
    Rgn uncovered(oldWindow);
    // Moving from (10, 10)-(60, 60) to (30, 10)-(80, 60) uncovers (10, 10)-(30, 60). A window that
    // was hidden uncovers its whole old rectangle.
    if (visible)
        uncovered.subtract(w.window);
    if (uncovered.empty())
        return;
    // Children are left out here because the loop below picks just the siblings that lay beneath
    // the window; those above it were not covered.
    redrawLocked(*parent, &uncovered, RDW_INVALIDATE | RDW_ERASE | RDW_NOCHILDREN);
    // Siblings below that the window covered show again.
    bool below = false;
    for (HWND sibling : std::vector<HWND>(parent->children)) {
        if (sibling == w.handle) {
            below = true;
            continue;
        }
        Window* s = findWindowLocked(sibling);
        if (!below || !s || !(s->style & WS_VISIBLE) || !uncovered.overlaps(s->window))
            continue;
        Rgn inChild = uncovered;
        // The sibling's client corner is in the parent's client coordinates too, so subtracting it
        // is enough: with the corner at (20, 20), point (30, 40) becomes (10, 20).
        inChild.translate(-s->client.left, -s->client.top);
        redrawLocked(*s, &inChild, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    }
}

// The generation is raised even for a hidden window, for which the redraw returns at once.
void windowShapeChangedLocked(Window& w)
{
    layoutChanged();
    redrawLocked(w, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

// Hands out shared ownership of the top-level surface, creating or resizing it if needed, and the
// window's rectangle in it. The rectangle is cut to the surface, so it can be used for pixel
// access. On false, `part` is not set.
bool windowSurfacePart(HWND window, std::shared_ptr<Surface>& surface, RECT& part)
{
    LockedWindow w(window, Roots::Refused);
    if (!w)
        return false;
    Window* top = findWindowLocked(rootLocked(window));
    if (!top)
        return false;
    surface = surfaceOfLocked(*top);
    if (!surface)
        return false;
    const RECT topScreen = screenWindowRectLocked(*top);
    part = rectIntersection(rectOffset(screenWindowRectLocked(*w), -topScreen.left, -topScreen.top),
                            surface->bounds());
    return true;
}

// The return value says whether the message was handled here; the answer for the sender goes into
// `result`, which is 0 unless a case sets it.
bool defaultPaintMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    result = 0;
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        // Nothing is drawn between the two calls, but BeginPaint sends the frame and erase
        // messages and empties the update region. Otherwise the window would be picked for
        // painting again and again.
        if (BeginPaint(window, &paint))
            EndPaint(window, &paint);
        return true;
    }
    case WM_ERASEBKGND: {
        HBRUSH brush = nullptr;
        {
            // The brush is read in its own scope, so the lock is gone before the drawing calls,
            // which reach the window through its context.
            LockedWindow w(window);
            if (!w)
                return true;
            brush = w->windowClass->background;
        }
        // Leaving the result at 0 reports the background as not erased, which BeginPaint passes on
        // as fErase TRUE.
        if (!brush)
            return true;
        HDC dc = reinterpret_cast<HDC>(wParam);
        RECT box{};
        if (GetClipBox(dc, &box) == ERROR)
            return true;
        FillRect(dc, &box, brush);
        result = 1;
        return true;
    }
    case WM_NCPAINT:
        paintNonClient(window);
        return true;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        const int face =
            (message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX) ? COLOR_WINDOW : COLOR_BTNFACE;
        SetTextColor(dc, GetSysColor(face == COLOR_WINDOW ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
        SetBkColor(dc, GetSysColor(face));
        result = reinterpret_cast<LRESULT>(GetSysColorBrush(face));
        return true;
    }
    case WM_SETICON:
    case WM_GETICON: {
        LockedWindow w(window);
        if (!w)
            return true;
        // Any value other than ICON_BIG selects the small icon. The old icon is read first, since
        // it is the answer to both messages.
        HICON& slot = wParam == ICON_BIG ? w->bigIcon : w->smallIcon;
        result = reinterpret_cast<LRESULT>(slot);
        if (message != WM_SETICON)
            return true;
        slot = reinterpret_cast<HICON>(lParam);
        w->framePending = true;
        refreshPaintQueuedLocked(*w);
        const bool topLevel = isTopLevelLocked(*w);
        // The top-level test needs the lock, while the backend is called without it.
        w.unlock();
        if (auto backend = displayBackend(); backend && topLevel)
            backend->windowIconChanged(window);
        return true;
    }
    default:
        return false;
    }
}

// Finds a window of this thread that owes a paint, optionally limited to `filter` and its
// descendants. It searches the desktop's tree before the message root's and takes the first match.
HWND windowToPaintLocked(const ThreadQueue& queue, HWND filter)
{
    // Skips the walk over the window trees when the count says there is nothing to find.
    if (queue.paintsPending <= 0)
        return nullptr;
    UserState& state = userState();
    auto matches = [&](HWND h) { return !filter || isSelfOrAncestorLocked(filter, h); };
    for (HWND root : {state.desktop, state.messageRoot}) {
        const Window* r = findWindowLocked(root);
        if (!r)
            continue;
        for (HWND top : r->children) {
            for (HWND h : subtreeLocked(top, false)) {
                const Window* w = findWindowLocked(h);
                if (w && w->thread == queue.thread && w->paintQueued && matches(h))
                    return h;
            }
        }
    }
    return nullptr;
}

} // namespace winapi::detail

namespace winapi {

using namespace detail;

HDC GetDC(HWND window)
{
    if (!window)
        return createTargetDc(std::make_shared<ScreenTarget>());
    return openWindowDc(window, 0);
}

HDC GetDCEx(HWND window, HRGN, DWORD flags)
{
    if (!window)
        return GetDC(nullptr);
    // Passes on just the three flags that the target and its visible region understand.
    return openWindowDc(window, flags & (DCX_WINDOW | DCX_CLIPCHILDREN | DCX_CLIPSIBLINGS));
}

HDC GetWindowDC(HWND window)
{
    if (!window)
        return GetDC(nullptr);
    return openWindowDc(window, DCX_WINDOW);
}

int ReleaseDC(HWND, HDC dc)
{
    return releaseTargetDc(dc) ? 1 : 0;
}

// The cast yields null for a context with another kind of target, such as the screen, so those
// have no window.
HWND WindowFromDC(HDC dc)
{
    auto target = std::dynamic_pointer_cast<WindowTarget>(dcTarget(dc));
    return target ? target->window : nullptr;
}

HDC BeginPaint(HWND window, LPPAINTSTRUCT paint)
{
    if (!paint) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    *paint = PAINTSTRUCT{};
    caretBeforePaint(window);
    bool frame = false;
    {
        LockedWindow w(window);
        if (!w)
            return nullptr;
        frame = w->framePending;
        // Cleared before sending, so a frame change requested by the handler is not lost. The
        // queue count is brought up to date further down.
        w->framePending = false;
    }
    if (frame)
        SendMessageW(window, WM_NCPAINT, 1, 0);
    Rgn update;
    bool erase = false;
    {
        // The window is looked up again because the WM_NCPAINT handler may have destroyed it.
        // Reading the update region only now also includes what that handler invalidated.
        LockedWindow w(window);
        if (!w)
            return nullptr;
        update = w->update;
        erase = w->erasePending;
        // Emptied before the painting starts, so anything invalidated while painting leads to
        // another WM_PAINT.
        w->update.clear();
        w->erasePending = false;
        w->internalPaint = false;
        refreshPaintQueuedLocked(*w);
    }
    HDC dc = openWindowDc(window, 0, update);
    if (!dc)
        return nullptr;
    paint->hdc = dc;
    paint->rcPaint = update.box();
    // fErase tells the caller to erase for itself, so it is the opposite of the handler's answer.
    if (erase)
        paint->fErase = SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    return dc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint)
{
    if (!paint)
        return FALSE;
    releaseTargetDc(paint->hdc);
    caretAfterPaint(window);
    return TRUE;
}

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase)
{
    const UINT flags = RDW_INVALIDATE | (erase ? RDW_ERASE : 0);
    if (!rect)
        return redraw(window, nullptr, flags) ? TRUE : FALSE;
    const Rgn area(*rect);
    return redraw(window, &area, flags) ? TRUE : FALSE;
}

BOOL InvalidateRgn(HWND window, HRGN region, BOOL erase)
{
    const UINT flags = RDW_INVALIDATE | (erase ? RDW_ERASE : 0);
    if (!region)
        return redraw(window, nullptr, flags) ? TRUE : FALSE;
    const std::optional<Rgn> area = regionOf(region);
    if (!area) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return redraw(window, &*area, flags) ? TRUE : FALSE;
}

// Children keep their update regions. Only a null rectangle, meaning the whole window, also drops
// a pending frame and internal paint.
BOOL ValidateRect(HWND window, const RECT* rect)
{
    const UINT flags = RDW_VALIDATE | RDW_NOCHILDREN;
    if (!rect)
        return redraw(window, nullptr, flags | RDW_NOINTERNALPAINT | RDW_NOFRAME) ? TRUE : FALSE;
    const Rgn area(*rect);
    return redraw(window, &area, flags) ? TRUE : FALSE;
}

BOOL ValidateRgn(HWND window, HRGN region)
{
    if (!region)
        return ValidateRect(window, nullptr);
    const std::optional<Rgn> area = regionOf(region);
    if (!area) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return redraw(window, &*area, RDW_VALIDATE | RDW_NOCHILDREN) ? TRUE : FALSE;
}

// With `erase` set, the erase message is sent first, so its handler's own invalidations show in
// the answer. The region is read, not consumed.
BOOL GetUpdateRect(HWND window, LPRECT rect, BOOL erase)
{
    if (erase)
        sendEraseIfPending(window, nullptr);
    LockedWindow w(window);
    if (!w)
        return FALSE;
    if (rect)
        *rect = w->update.box();
    return w->update.empty() ? FALSE : TRUE;
}

int GetUpdateRgn(HWND window, HRGN region, BOOL erase)
{
    if (erase)
        sendEraseIfPending(window, nullptr);
    Rgn update;
    {
        LockedWindow w(window);
        if (!w)
            return ERROR;
        update = w->update;
    }
    return assignRegion(region, update);
}

BOOL UpdateWindow(HWND window)
{
    bool needed = false;
    {
        LockedWindow w(window);
        if (!w)
            return FALSE;
        needed = !w->update.empty() || w->framePending;
    }
    if (!needed)
        return TRUE;
    // Sent straight to the window procedure instead of waiting for the queue. The backend hears of
    // it afterwards, once the new pixels are in the surface.
    SendMessageW(window, WM_PAINT, 0, 0);
    if (auto backend = displayBackend())
        if (HWND top = GetAncestor(window, GA_ROOT))
            backend->windowUpdated(top);
    return TRUE;
}

BOOL RedrawWindow(HWND window, const RECT* rect, HRGN region, UINT flags)
{
    if (!window)
        window = GetDesktopWindow();
    std::optional<Rgn> area;
    if (region) {
        // A region takes precedence over a rectangle, and with neither the whole client area is
        // meant.
        area = regionOf(region);
        if (!area) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
    } else if (rect) {
        area = Rgn(*rect);
    }
    if (!redraw(window, area ? &*area : nullptr, flags))
        return FALSE;
    if (!(flags & (RDW_UPDATENOW | RDW_ERASENOW)))
        return TRUE;
    // Parents before children.
    std::vector<HWND> windows;
    {
        LockedWindow w(window);
        if (!w)
            return FALSE;
        // The list is collected under the lock and worked through without it. Handlers may destroy
        // windows meanwhile; UpdateWindow and sendEraseIfPending look each one up again.
        windows = includesChildren(*w, flags) ? subtreeLocked(window, false) : std::vector<HWND>{window};
    }
    for (HWND h : windows) {
        if (flags & RDW_UPDATENOW)
            UpdateWindow(h);
        else
            sendEraseIfPending(h, nullptr);
    }
    return TRUE;
}

} // namespace winapi
