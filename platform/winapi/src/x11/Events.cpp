// X events to raw input records and to the window manager's changes, and the
// pointer grab that follows the capture.

#include "user32/WindowManager.h"
#include "user32/touch/Touch.h"
#include "x11/X11Backend.h"

#include <X11/Xatom.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

#include <algorithm>

namespace winapi::x11::detail {
namespace {

using winapi::detail::userState;

// The point is in root window coordinates, and the time is the X server's millisecond clock cut to
// 32 bits.
InputRecord pointerRecord(InputRecord::Kind kind, int x, int y, Time time)
{
    InputRecord record;
    record.kind = kind;
    record.point = POINT{x, y};
    record.time = static_cast<DWORD>(time);
    return record;
}

// X buttons to the records' numbering (0 left, 1 right, 2 middle, 3 and 4
// the extra buttons); -1 for the wheels and unknown buttons.
int buttonOf(unsigned int button)
{
    switch (button) {
    case Button1:
        return 0;
    case Button2:
        return 2;
    case Button3:
        return 1;
    case 8:
        return 3;
    case 9:
        return 4;
    default:
        return -1;
    }
}

bool isMenuWindow(HWND window)
{
    auto& state = userState();
    std::lock_guard lock(state.mutex);
    auto* w = winapi::detail::findWindowLocked(window);
    // #32768 is the class name that Windows gives its menus. Lookup and class are read under one
    // lock, so the window cannot change in between.
    return w && w->windowClass &&
           winapi::detail::foldName(w->windowClass->name) == winapi::detail::foldName(u"#32768");
}

} // namespace

void Backend::grabPointer(XWindow xid, bool keyboard)
{
    // Nothing to do if the same window already holds the same kind of grab; a change in the
    // keyboard part alone grabs anew.
    if (grabbed == xid && keyboardGrabbed == keyboard)
        return;
    // The old grab goes first, so that a keyboard grab from a menu does not outlive the change to
    // a pointer-only grab.
    ungrab();
    const unsigned int mask =
        ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask;
    // True lets events over our own windows still arrive at those windows, while those from
    // elsewhere go to xid. If the server refuses, grabbed stays 0 and the next call tries again.
    if (XGrabPointer(display, xid, True, mask, GrabModeAsync, GrabModeAsync, None, None, CurrentTime) ==
        GrabSuccess)
        grabbed = xid;
    if (keyboard &&
        XGrabKeyboard(display, xid, True, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess)
        keyboardGrabbed = true;
    XFlush(display);
}

void Backend::ungrab()
{
    // With the connection lost no request may be sent; connectionLost() clears the pointer grab
    // itself.
    if (!display || lost)
        return;
    if (grabbed)
        XUngrabPointer(display, CurrentTime);
    if (keyboardGrabbed)
        XUngrabKeyboard(display, CurrentTime);
    if (grabbed || keyboardGrabbed)
        XFlush(display);
    grabbed = 0;
    keyboardGrabbed = false;
}

void Backend::captureChanged(HWND capture)
{
    if (!usable())
        return;
    if (!capture) {
        ungrab();
        return;
    }
    // The capture may be held by a child window, but the X windows belong to the top-level ones.
    HWND top = GetAncestor(capture, GA_ROOT);
    TopLevel* t = top ? find(top) : nullptr;
    // X refuses a pointer grab on a window that is not viewable, so an unmapped one just ends the
    // old grab.
    if (!t || !t->mapped) {
        ungrab();
        return;
    }
    // The keyboard is grabbed along with the pointer for menus alone, so that keys reach an open
    // menu.
    grabPointer(t->xid, isMenuWindow(top));
}

namespace {

ForeignHooks g_foreignHooks;

} // namespace

void setForeignHooks(ForeignHooks hooks)
{
    g_foreignHooks = hooks;
}

ForeignHooks foreignHooks()
{
    return g_foreignHooks;
}

// XInput 2.2 touch points to the touch stand-in's contacts.
void Backend::handleTouch(XEvent& event)
{
    // The data of a generic event has to be fetched separately and given back with XFreeEventData.
    // On failure there is nothing to free.
    if (!XGetEventData(display, &event.xcookie))
        return;
    const auto* touch = static_cast<const XIDeviceEvent*>(event.xcookie.data);
    const auto id = static_cast<DWORD>(touch->detail);
    // XInput gives positions with fractions; the cast drops them, so 100.7 becomes 100.
    const POINT point{static_cast<LONG>(touch->root_x), static_cast<LONG>(touch->root_y)};
    switch (event.xcookie.evtype) {
    case XI_TouchBegin:
        winapi::detail::touchContactDown(id, point);
        break;
    case XI_TouchUpdate:
        winapi::detail::touchContactMove(id, point);
        break;
    case XI_TouchEnd:
        winapi::detail::touchContactUp(id);
        break;
    default:
        break;
    }
    XFreeEventData(display, &event.xcookie);
}

void Backend::handle(XEvent& event)
{
    // The hook sees these two event types first, and true from it means that the event is used up.
    if ((event.type == ClientMessage || event.type == SelectionNotify) && g_foreignHooks.event &&
        g_foreignHooks.event(*this, event))
        return;
    // Has to come before the window lookup below, because a generic event has no window field.
    if (event.type == GenericEvent && xiOpcode >= 0 && event.xcookie.extension == xiOpcode) {
        handleTouch(event);
        return;
    }
    TopLevel* top = findX(event.xany.window);
    // X reports the state from just before the event: a press of Shift does not yet carry
    // ShiftMask, the next event does.
    switch (event.type) {
    case KeyPress:
    case KeyRelease:
        modifiers = event.xkey.state;
        break;
    case ButtonPress:
    case ButtonRelease:
        modifiers = event.xbutton.state;
        break;
    case MotionNotify:
        modifiers = event.xmotion.state;
        break;
    case EnterNotify:
    case LeaveNotify:
        modifiers = event.xcrossing.state;
        break;
    default:
        break;
    }
    switch (event.type) {
    case MotionNotify: {
        // Only the latest of a run of moves counts.
        while (XEventsQueued(display, QueuedAlready) > 0) {
            XEvent next;
            XPeekEvent(display, &next);
            // Stopping at the first event of another type keeps moves and clicks in order: move,
            // move, press, move become move, press, move.
            if (next.type != MotionNotify)
                break;
            XNextEvent(display, &event);
        }
        lastTime = event.xmotion.time;
        winapi::detail::postInput(pointerRecord(InputRecord::Kind::Move, event.xmotion.x_root,
                                                event.xmotion.y_root, event.xmotion.time));
        return;
    }
    case ButtonPress:
    case ButtonRelease: {
        const XButtonEvent& b = event.xbutton;
        lastTime = b.time;
        const bool press = event.type == ButtonPress;
        // Buttons 4 to 7 are the wheels. Each notch comes as a press and a release, and the press
        // alone makes a record, or every notch would count twice.
        if (b.button >= 4 && b.button <= 7) {
            if (!press)
                return;
            InputRecord wheel =
                pointerRecord(b.button <= 5 ? InputRecord::Kind::Wheel : InputRecord::Kind::HorizontalWheel,
                              b.x_root, b.y_root, b.time);
            // Up (4) and right (7) are positive in Windows, down (5) and left (6) negative.
            wheel.delta = (b.button == 4 || b.button == 7) ? WHEEL_DELTA : -WHEEL_DELTA;
            winapi::detail::postInput(std::move(wheel));
            return;
        }
        const int button = buttonOf(b.button);
        if (button < 0)
            return;
        InputRecord record = pointerRecord(
            press ? InputRecord::Kind::ButtonDown : InputRecord::Kind::ButtonUp, b.x_root, b.y_root, b.time);
        record.button = button;
        winapi::detail::postInput(std::move(record));
        return;
    }
    case EnterNotify:
    case LeaveNotify: {
        const XCrossingEvent& c = event.xcrossing;
        lastTime = c.time;
        // Crossings caused by a grab starting or ending, or by the pointer going to or from a
        // child window, do not mean that it left or reached the top-level window.
        if (c.mode != NotifyNormal || c.detail == NotifyInferior)
            return;
        if (event.type == EnterNotify && top) {
            pointerTop = top->hwnd;
            // The shape may have changed while the pointer was elsewhere, since cursorChanged()
            // defines it on the window under the pointer alone.
            defineCursor();
        } else if (event.type == LeaveNotify && top && pointerTop == top->hwnd) {
            pointerTop = nullptr;
        }
        winapi::detail::postInput(pointerRecord(InputRecord::Kind::Move, c.x_root, c.y_root, c.time));
        return;
    }
    case KeyPress:
    case KeyRelease: {
        XKeyEvent& k = event.xkey;
        lastTime = k.time;
        // With an event known to be queued, XPeekEvent below cannot block.
        if (event.type == KeyRelease && XEventsQueued(display, QueuedAfterReading) > 0) {
            // A release followed at once by a press of the same key at the
            // same time is the server's auto-repeat: only the press counts.
            XEvent next;
            XPeekEvent(display, &next);
            if (next.type == KeyPress && next.xkey.keycode == k.keycode && next.xkey.time == k.time)
                return;
        }
        // Index 0 is the symbol without Shift, so that the same key gives the same virtual key
        // whether it types "a" or "A".
        const unsigned long levelZero = XLookupKeysym(&k, 0);
        const KeyCode code = keyOf(levelZero, k.keycode);
        if (!code.virtualKey && !code.scanCode)
            return;
        InputRecord record =
            pointerRecord(event.type == KeyPress ? InputRecord::Kind::KeyDown : InputRecord::Kind::KeyUp,
                          k.x_root, k.y_root, k.time);
        record.virtualKey = code.virtualKey;
        record.scanCode = code.scanCode;
        record.extended = code.extended;
        if (event.type == KeyPress) {
            char bytes[32];
            KeySym keysym = 0;
            // XLookupString returns a length and does not end the bytes with a zero, so the length
            // travels with them, clamped to the buffer.
            const int length = XLookupString(&k, bytes, sizeof bytes, &keysym, nullptr);
            record.hasCharacters = true;
            // X gives the Delete key the character 0x7F, but Windows sends no character for it.
            // hasCharacters is set all the same, with the text left empty.
            if (code.virtualKey != VK_DELETE)
                record.characters = typedText(keysym, bytes, std::clamp(length, 0, int(sizeof bytes)));
        }
        winapi::detail::postInput(std::move(record));
        return;
    }
    case FocusIn:
    case FocusOut: {
        const XFocusChangeEvent& f = event.xfocus;
        // Focus changes from a grab starting or ending are skipped; otherwise our own keyboard
        // grab for a menu would deactivate the window that opened it. The two details left out do
        // not make this window the focus or end it.
        if (!top || top->popup || (f.mode != NotifyNormal && f.mode != NotifyWhileGrabbed) ||
            f.detail == NotifyInferior || f.detail == NotifyPointer)
            return;
        const HWND window = top->hwnd;
        // Names the window whose state is being taken over from X for as long as the user32 calls
        // run; it is cleared again before returning.
        applying = window;
        if (event.type == FocusIn) {
            if (GetActiveWindow() != window && IsWindowEnabled(window))
                winapi::detail::activateWindow(window, WA_ACTIVE);
        } else if (GetActiveWindow() == window) {
            // Focus went to another client: none of ours stays active.
            XWindow focus = 0;
            int revert = 0;
            // Asks where the focus is now. If it went to another of our windows, that window's
            // FocusIn does the activation, without a spell in between with no active window.
            XGetInputFocus(display, &focus, &revert);
            if (!findX(focus))
                winapi::detail::activateWindow(nullptr, WA_INACTIVE);
        }
        applying = nullptr;
        return;
    }
    case Expose: {
        if (!top)
            return;
        const XExposeEvent& e = event.xexpose;
        // X gives position and size, RECT wants edges: 30 by 40 at (10, 20) becomes {10, 20, 40,
        // 60}.
        present(*top, Rgn(RECT{e.x, e.y, e.x + e.width, e.y + e.height}));
        return;
    }
    case ConfigureNotify: {
        if (!top || top->popup)
            return;
        // Without a manager nobody but us moves our windows: what comes back
        // is the echo of our own requests.
        if (!windowManagerRunning())
            return;
        XConfigureEvent& c = event.xconfigure;
        int x = c.x, y = c.y;
        // A real event gives the position within the parent, which may be the manager's frame, so
        // it has to be translated. The events that a manager sends itself are in root coordinates
        // already.
        if (!c.send_event) {
            XWindow child = 0;
            XTranslateCoordinates(display, top->xid, root, 0, 0, &x, &y, &child);
        }
        const RECT rect{x, y, x + c.width, y + c.height};
        // Nothing has changed, as when the manager confirms a position that we asked for.
        if (rect.left == top->rect.left && rect.top == top->rect.top && rect.right == top->rect.right &&
            rect.bottom == top->rect.bottom)
            return;
        // Copied out because SetWindowPos runs window procedures, which may destroy the window and
        // its entry with it.
        const HWND window = top->hwnd;
        const WindowFacts p = windowFacts(window);
        // A minimized window's X geometry must not overwrite the one kept in user32.
        if (!p.alive || (p.style & WS_MINIMIZE))
            return;
        // Stored before the call, so that a later event with the same rectangle ends at the
        // comparison above.
        top->rect = rect;
        applying = window;
        SetWindowPos(window, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        applying = nullptr;
        return;
    }
    case MapNotify:
    case UnmapNotify: {
        if (!top || top->popup || !windowManagerRunning())
            return;
        const HWND window = top->hwnd;
        const WindowFacts p = windowFacts(window);
        if (!p.alive)
            return;
        applying = window;
        // Counts as iconified only while our records still have the window mapped, visible and not
        // minimized.
        if (event.type == UnmapNotify && top->mapped && (p.style & WS_VISIBLE) && !(p.style & WS_MINIMIZE))
            ShowWindow(window, SW_SHOWMINNOACTIVE); // iconified by the manager
        else if (event.type == MapNotify && (p.style & WS_MINIMIZE))
            ShowWindow(window, SW_RESTORE);
        applying = nullptr;
        return;
    }
    case PropertyNotify: {
        if (!top || top->popup || event.xproperty.atom != atoms.netWmState || !windowManagerRunning())
            return;
        const auto states = property32(top->xid, atoms.netWmState, XA_ATOM, 64);
        const auto count = [&](Atom a) {
            return std::count(states.begin(), states.end(), static_cast<long>(a));
        };
        // Both directions are needed: a window stretched only vertically is not maximized in the
        // Windows sense.
        const bool maximized = count(atoms.netWmStateMaxVert) > 0 && count(atoms.netWmStateMaxHorz) > 0;
        const HWND window = top->hwnd;
        // The property also changes for other states, such as staying above; acting on a
        // difference alone keeps those from calling ShowWindow.
        if (maximized != (IsZoomed(window) != FALSE)) {
            applying = window;
            ShowWindow(window, maximized ? SW_MAXIMIZE : SW_RESTORE);
            applying = nullptr;
        }
        return;
    }
    case DestroyNotify: {
        // Destroyed by another client: the window is headless until shown again.
        if (!top || event.xdestroywindow.window != top->xid)
            return;
        // The server ends a grab with its window, so the record is just cleared and no request is
        // sent.
        if (grabbed == top->xid)
            grabbed = 0;
        if (pointerTop == top->hwnd)
            pointerTop = nullptr;
        dropShm(*top);
        // The handle is copied since erasing from tops destroys the entry that top points to; top
        // must not be used after that.
        const HWND window = top->hwnd;
        byXid.erase(event.xdestroywindow.window);
        tops.erase(window);
        return;
    }
    case ClientMessage: {
        // Format 32 is what makes data.l the valid view of the message.
        if (!top || event.xclient.message_type != atoms.wmProtocols || event.xclient.format != 32)
            return;
        // Posted as the system menu's Close command, so the window can still ask the user or
        // refuse.
        if (static_cast<Atom>(event.xclient.data.l[0]) == atoms.wmDeleteWindow)
            PostMessageW(top->hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        return;
    }
    default:
        return;
    }
}

} // namespace winapi::x11::detail
