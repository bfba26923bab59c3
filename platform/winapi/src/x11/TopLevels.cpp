// One X window per top-level window and popup: made when first shown, moved,
// sized, stacked, mapped and destroyed with its window record.

#include "user32/WindowManager.h"
#include "x11/X11Backend.h"

#include <X11/Xatom.h>
#include <X11/extensions/XInput2.h>

#include <algorithm>

namespace winapi::x11::detail {
namespace {

using winapi::detail::userState;

bool isPopupClass(const std::u16string& name)
{
    // Both sides go through foldName, so the names in the list need not be written in folded form.
    const std::u16string folded = winapi::detail::foldName(name);
    for (const char16_t* popup : {u"#32768", u"tooltips_class32", u"ComboLBox", u"SysMonthCal32"})
        if (folded == winapi::detail::foldName(popup))
            return true;
    return false;
}

// Popups: the system's popup classes, and captionless tool windows.
bool isPopup(const WindowFacts& r)
{
    if (isPopupClass(r.className))
        return true;
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so the whole mask is compared: a window
    // with only a border still counts as captionless.
    return (r.style & WS_POPUP) && (r.style & WS_CAPTION) != WS_CAPTION && (r.exStyle & WS_EX_TOOLWINDOW);
}

// Length of a side as X accepts it: a zero width or height is a BadValue error, so an empty
// rectangle from 100 to 100 becomes 1 pixel.
unsigned int sideOf(LONG a, LONG b)
{
    return static_cast<unsigned int>(std::clamp<LONG>(b - a, 1, 32767));
}

} // namespace

// The pointer leads into the tops map and must not be used after destroyX has erased the entry.
TopLevel* Backend::find(HWND window)
{
    auto it = tops.find(window);
    return it == tops.end() ? nullptr : &it->second;
}

// Goes from X id to window handle to record, so it relies on ensure and destroyX changing both
// maps together.
TopLevel* Backend::findX(XWindow xid)
{
    auto it = byXid.find(xid);
    return it == byXid.end() ? nullptr : find(it->second);
}

// Returns the window's record, making the X window on the first call. The result is null for a
// window that is dead, not top-level or not of its own thread, so callers must check it.
TopLevel* Backend::ensure(HWND window)
{
    if (!usable())
        return nullptr;
    if (TopLevel* top = find(window))
        return top;
    const WindowFacts r = windowFacts(window);
    if (!r.alive || !r.topLevel || !r.ownThread)
        return nullptr;
    TopLevel top;
    top.hwnd = window;
    top.popup = isPopup(r);
    top.rect = r.screen;
    XSetWindowAttributes attributes{};
    // With no background the server does not paint over the window before the picture arrives, and
    // the bit gravity keeps the old pixels at the top left on a resize. Together they avoid
    // flicker.
    attributes.background_pixmap = None;
    attributes.bit_gravity = NorthWestGravity;
    // Popups bypass the window manager, which neither decorates nor places them.
    attributes.override_redirect = top.popup ? True : False;
    attributes.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                            PointerMotionMask | EnterWindowMask | LeaveWindowMask | FocusChangeMask |
                            ExposureMask | StructureNotifyMask | PropertyChangeMask;
    top.xid =
        XCreateWindow(display, root, r.screen.left, r.screen.top, sideOf(r.screen.left, r.screen.right),
                      sideOf(r.screen.top, r.screen.bottom), 0, CopyFromParent, InputOutput, CopyFromParent,
                      CWBackPixmap | CWBitGravity | CWOverrideRedirect | CWEventMask, &attributes);
    if (!top.xid)
        return nullptr;
    // The manager's close button then arrives as a message instead of ending the client's
    // connection.
    XSetWMProtocols(display, top.xid, &atoms.wmDeleteWindow, 1);
    if (xiOpcode >= 0) {
        // Touch points, for the touch stand-in.
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_TouchBegin);
        XISetMask(bits, XI_TouchUpdate);
        XISetMask(bits, XI_TouchEnd);
        XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
        XISelectEvents(display, top.xid, &mask, 1);
    }
    byXid[top.xid] = window;
    // The record is copied into the map, so everything from here on must use made; changes to the
    // local top would be lost.
    TopLevel& made = tops[window] = top;
    if (const ForeignHooks hooks = foreignHooks(); hooks.made)
        hooks.made(*this, made);
    setHints(made);
    setTitle(made);
    setIcon(made);
    setShape(made);
    setOpacity(made);
    if (cursorFor(shape))
        defineCursor();
    return &made;
}

// Releases whatever still refers to the window before the window itself goes. The tops entry is
// erased last because top is a reference into it.
void Backend::destroyX(TopLevel& top)
{
    if (grabbed == top.xid)
        ungrab();
    if (pointerTop == top.hwnd)
        pointerTop = nullptr;
    dropShm(top);
    XDestroyWindow(display, top.xid);
    byXid.erase(top.xid);
    tops.erase(top.hwnd);
}

void Backend::windowCreated(HWND window)
{
    // The X window comes when the window is first shown.
}

void Backend::windowDestroyed(HWND window)
{
    if (!usable())
        return;
    if (TopLevel* top = find(window))
        destroyX(*top);
}

void Backend::windowShown(HWND window, bool visible)
{
    if (!usable())
        return;
    if (!visible) {
        if (TopLevel* top = find(window); top && top->mapped) {
            // Cleared first, so that present and windowsRestacked skip the window from now on.
            top->mapped = false;
            if (grabbed == top->xid)
                ungrab();
            // A managed window is withdrawn, which also tells the manager to let go of it; a popup
            // is unknown to the manager and needs only the unmap.
            if (top->popup)
                XUnmapWindow(display, top->xid);
            else
                XWithdrawWindow(display, top->xid, screen);
        }
        return;
    }
    TopLevel* top = ensure(window);
    if (!top)
        return;
    const WindowFacts r = windowFacts(window);
    setState(*top);
    if (r.style & WS_MINIMIZE) {
        // Mapped first, because the manager can iconify only a window it manages. Without a
        // manager the window stays unmapped until it is restored.
        if (windowManagerRunning()) {
            XMapWindow(display, top->xid);
            XIconifyWindow(display, top->xid, screen);
            top->mapped = true;
        }
        return;
    }
    setHints(*top);
    // For a visible window not yet mapped this already moves and maps it; the XMapWindow that
    // follows then has no effect, but it covers the other cases.
    windowPlaced(window, r.screen);
    XMapWindow(display, top->xid);
    top->mapped = true;
    // Must come after mapped is set, since unmapped windows are left out of the order.
    windowsRestacked();
    // Everything is presented again once mapped.
    std::shared_ptr<Surface> surface;
    RECT part{};
    if (winapi::detail::windowSurfacePart(window, surface, part) && surface)
        surface->addDamage(surface->bounds());
}

// Brings the X window to a new rectangle, or to its minimised state. A window that was never shown
// has no record and is ignored; windowShown passes the rectangle when it makes one.
void Backend::windowPlaced(HWND window, const RECT& screenRect)
{
    if (!usable())
        return;
    TopLevel* top = find(window);
    if (!top)
        return;
    const WindowFacts r = windowFacts(window);
    if (!r.alive)
        return;
    if (r.style & WS_MINIMIZE) {
        // Minimised: iconified under a window manager, unmapped without one.
        if (top->mapped) {
            if (windowManagerRunning())
                XIconifyWindow(display, top->xid, screen);
            else
                XUnmapWindow(display, top->xid);
            // Without a manager the window now counts as unmapped, so the restore takes the branch
            // below and maps it again. The stored rectangle is left alone while minimised.
            top->mapped = windowManagerRunning();
        }
        return;
    }
    // Restores a visible window that is not mapped, unless the change is the one being applied
    // from the server.
    if (!top->mapped && (r.style & WS_VISIBLE) && applying != window) {
        top->rect = screenRect;
        XMoveResizeWindow(display, top->xid, screenRect.left, screenRect.top,
                          sideOf(screenRect.left, screenRect.right),
                          sideOf(screenRect.top, screenRect.bottom));
        XMapWindow(display, top->xid);
        top->mapped = true;
        setState(*top);
        return;
    }
    if (top->rect.left == screenRect.left && top->rect.top == screenRect.top &&
        top->rect.right == screenRect.right && top->rect.bottom == screenRect.bottom)
        return;
    // Only a change of size makes the shared image useless. Moving from 0..100 to 50..150 keeps
    // the width of 100, so the segment stays; otherwise present makes a new one.
    const bool resized = top->rect.right - top->rect.left != screenRect.right - screenRect.left ||
                         top->rect.bottom - top->rect.top != screenRect.bottom - screenRect.top;
    top->rect = screenRect;
    if (resized)
        dropShm(*top);
    // Sending the rectangle back would answer the server's own change with another request.
    if (applying == window)
        return; // the server already has it
    setHints(*top);
    XMoveResizeWindow(display, top->xid, screenRect.left, screenRect.top,
                      sideOf(screenRect.left, screenRect.right), sideOf(screenRect.top, screenRect.bottom));
    setState(*top);
}

void Backend::windowsRestacked()
{
    if (!usable())
        return;
    std::vector<XWindow> order; // topmost first
    {
        // The lock covers only the walk over the desktop's children; the X requests are sent after
        // it is released.
        auto& state = userState();
        std::lock_guard lock(state.mutex);
        auto* desktop = winapi::detail::findWindowLocked(state.desktop);
        if (!desktop)
            return;
        for (HWND child : desktop->children) {
            auto it = tops.find(child);
            if (it != tops.end() && it->second.mapped)
                order.push_back(it->second.xid);
        }
    }
    if (order.empty())
        return;
    if (windowManagerRunning()) {
        // The manager owns the stacking: only the top one is raised.
        XRaiseWindow(display, order.front());
        return;
    }
    // XRestackWindows places the others below the first window but does not move that one, so it
    // is raised beforehand.
    XRaiseWindow(display, order.front());
    if (order.size() > 1)
        XRestackWindows(display, order.data(), static_cast<int>(order.size()));
}

void Backend::windowTextChanged(HWND window)
{
    if (!usable())
        return;
    // A title set before the X window exists is not lost, as ensure calls setTitle; shape and
    // opacity work the same way.
    if (TopLevel* top = find(window))
        setTitle(*top);
}

void Backend::windowShapeChanged(HWND window)
{
    if (!usable())
        return;
    if (TopLevel* top = find(window))
        setShape(*top);
}

void Backend::windowOpacityChanged(HWND window)
{
    if (!usable())
        return;
    if (TopLevel* top = find(window))
        setOpacity(*top);
}

void Backend::activeChanged(HWND active)
{
    // Nothing is sent when the activation is the one being applied from the server, so the two
    // sides do not answer each other in a loop.
    if (!usable() || !active || applying == active)
        return;
    TopLevel* top = find(active);
    // Setting the focus to a window that is not viewable is an X error.
    if (!top || !top->mapped)
        return;
    for (auto& [hwnd, other] : tops)
        if (other.mapped && !other.popup)
            setState(other);
    // Under a manager, activation is a request to the root window, which the manager may decline.
    // The time of the last event lets it judge whether the request is still current.
    if (windowManagerRunning()) {
        XEvent message{};
        message.xclient.type = ClientMessage;
        message.xclient.window = top->xid;
        message.xclient.message_type = atoms.netActiveWindow;
        message.xclient.format = 32;
        message.xclient.data.l[0] = 1; // from an application
        message.xclient.data.l[1] = static_cast<long>(lastTime);
        XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &message);
    } else if (!top->popup) {
        XSetInputFocus(display, top->xid, RevertToParent, CurrentTime);
    }
}

void Backend::pointerWarped(POINT point)
{
    if (!usable())
        return;
    // With no source window the move is unconditional, and with root as the destination the point
    // is in screen coordinates.
    XWarpPointer(display, None, root, 0, 0, 0, 0, point.x, point.y);
}

// Hands an interactive move or resize to the window manager. False means that no such drag was
// started: there is no manager, it lacks the protocol, or the window is a popup it does not
// control.
bool Backend::beginMoveSize(HWND window, LRESULT hit)
{
    if (!usable())
        return false;
    TopLevel* top = find(window);
    if (!top || top->popup || !windowManagerRunning() || !supportsNet(atoms.netWmMoveResize))
        return false;
    // _NET_WM_MOVERESIZE directions: 0 top-left ... 7 left, 8 move.
    long direction = 8;
    switch (hit) {
    case HTTOPLEFT:
        direction = 0;
        break;
    case HTTOP:
        direction = 1;
        break;
    case HTTOPRIGHT:
        direction = 2;
        break;
    case HTRIGHT:
        direction = 3;
        break;
    case HTBOTTOMRIGHT:
        direction = 4;
        break;
    case HTBOTTOM:
        direction = 5;
        break;
    case HTBOTTOMLEFT:
        direction = 6;
        break;
    case HTLEFT:
        direction = 7;
        break;
    // Any other hit, such as the caption, keeps direction 8 and moves the window.
    default:
        break;
    }
    POINT pointer{};
    GetCursorPos(&pointer);
    ungrab(); // the manager grabs itself
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = top->xid;
    message.xclient.message_type = atoms.netWmMoveResize;
    message.xclient.format = 32;
    // The press position in root coordinates, from which the manager measures the drag.
    message.xclient.data.l[0] = pointer.x;
    message.xclient.data.l[1] = pointer.y;
    message.xclient.data.l[2] = direction;
    message.xclient.data.l[3] = Button1;
    message.xclient.data.l[4] = 1;
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &message);
    // The request must leave the output buffer now, while the button is still held.
    XFlush(display);
    return true;
}

} // namespace winapi::x11::detail
