// Enabled state, focus, activation, the foreground window and capture.

#include "user32/Backend.h"
#include "user32/WindowManager.h"

#include <algorithm>

namespace winapi {
namespace detail {
namespace {

// Whether the window is covered by a sibling of its band that it does not own.
bool isCoveredLocked(HWND window)
{
    Window* w = findWindowLocked(window);
    Window* parent = w ? findWindowLocked(w->parent) : nullptr;
    if (!parent)
        return false;
    // The children are read from front to back: those met before the window itself count as above
    // it. The caller holds the state's mutex.
    for (HWND h : parent->children) {
        if (h == window)
            return false;
        Window* above = findWindowLocked(h);
        // The XOR leaves the WS_EX_TOPMOST bit set only if one window has it and the other does
        // not, so zero means the same band.
        const bool sameBand = above && ((above->exStyle ^ w->exStyle) & WS_EX_TOPMOST) == 0;
        bool ownedByIt = false;
        // Follows the owners of the window above. A popup owned by this window, directly or
        // through others, may lie over it without counting as cover.
        for (HWND o = above ? above->owner : nullptr; o;
             o = findWindowLocked(o) ? findWindowLocked(o)->owner : nullptr)
            if (o == window) {
                ownedByIt = true;
                break;
            }
        if (sameBand && !ownedByIt)
            return true;
    }
    return false;
}

bool isOwnedByLocked(HWND window, HWND owner)
{
    Window* w = findWindowLocked(window);
    HWND o = w ? w->owner : nullptr;
    // Finds indirect owners as well. The limit of 100 steps ends the walk if the owner links ever
    // form a ring.
    for (int depth = 0; o && depth < 100; ++depth) {
        if (o == owner)
            return true;
        Window* ow = findWindowLocked(o);
        o = ow ? ow->owner : nullptr;
    }
    return false;
}

bool canActivateLocked(const Window& w)
{
    return (w.style & WS_VISIBLE) && !(w.style & (WS_DISABLED | WS_MINIMIZE)) && !w.destroying;
}

WPARAM activateParam(WORD how, bool minimized)
{
    return MAKELONG(how, minimized ? 1 : 0);
}

} // namespace

// Makes the window's root active and returns the one active before. Null is ambiguous: refused, or
// nothing was active. The state changes under the lock, but messages go out after it is released,
// since their handlers may call functions here that lock it again.
HWND activateWindow(HWND window, WORD how)
{
    HWND root = nullptr;
    HWND old = nullptr;
    bool oldMinimized = false, newMinimized = false;
    {
        UserState& state = userState();
        std::lock_guard lock(state.mutex);
        if (window) {
            if (!findWindowOrFailLocked(window, Roots::Refused))
                return nullptr;
            root = rootLocked(window);
            Window* r = findWindowLocked(root);
            // Checked before any state changes, so a refusal has no side effects.
            if (!r || (r->style & WS_DISABLED) || r->destroying || r->parent != state.desktop)
                return nullptr;
            newMinimized = (r->style & WS_MINIMIZE) != 0;
        }
        old = state.input.active;
        if (old == root)
            return old;
        if (Window* o = findWindowLocked(old))
            oldMinimized = (o->style & WS_MINIMIZE) != 0;
        state.input.active = root;
    }
    if (auto backend = displayBackend())
        backend->activeChanged(root);
    // The old window hears of it first. WM_ACTIVATEAPP is sent only when activation goes from a
    // window to none, or from none to a window, not between two windows.
    if (old && IsWindow(old)) {
        SendMessageW(old, WM_NCACTIVATE, FALSE, 0);
        SendMessageW(old, WM_ACTIVATE, activateParam(WA_INACTIVE, oldMinimized),
                     reinterpret_cast<LPARAM>(root));
        if (!root)
            SendMessageW(old, WM_ACTIVATEAPP, FALSE, 0);
    }
    if (!root) {
        SetFocus(nullptr);
        return old;
    }
    if (!old)
        SendMessageW(root, WM_ACTIVATEAPP, TRUE, 0);
    bool covered = false;
    {
        UserState& state = userState();
        std::lock_guard lock(state.mutex);
        covered = isCoveredLocked(root);
    }
    // Raised only when something covers it. SWP_NOACTIVATE keeps this move from asking for
    // activation again.
    if (covered)
        SetWindowPos(root, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Handlers that ran above may already have activated another window; this one is then not told
    // that it is active.
    if (GetActiveWindow() == root) {
        SendMessageW(root, WM_NCACTIVATE, TRUE, 0);
        SendMessageW(root, WM_ACTIVATE, activateParam(how, newMinimized), reinterpret_cast<LPARAM>(old));
    }
    // The focus stays in the active window or goes.
    bool focusOutside = false;
    {
        UserState& state = userState();
        std::lock_guard lock(state.mutex);
        const HWND focus = state.input.focus;
        // Read again because the WM_ACTIVATE handler may have set the focus. A focus within the
        // active window stays, one left elsewhere is cleared.
        focusOutside = focus && state.input.active && !isSelfOrAncestorLocked(state.input.active, focus);
    }
    if (focusOutside)
        SetFocus(nullptr);
    return old;
}

// Chooses a successor for a window that is losing activation: its owner if that can be active,
// otherwise the first suitable top-level window of the same thread. With no candidate, nothing
// becomes active.
void activateNextAfter(HWND lost)
{
    HWND next = nullptr;
    {
        UserState& state = userState();
        std::lock_guard lock(state.mutex);
        // If something else has become active meanwhile, that choice stands.
        if (state.input.active != lost)
            return;
        Window* l = findWindowLocked(lost);
        if (l && l->owner)
            if (Window* owner = findWindowLocked(l->owner); owner && canActivateLocked(*owner))
                next = l->owner;
        if (!next) {
            const DWORD thread = l ? l->thread : currentThreadId();
            for (HWND h : findWindowLocked(state.desktop)->children) {
                Window* w = findWindowLocked(h);
                if (h == lost || !w || w->thread != thread || !canActivateLocked(*w) ||
                    isOwnedByLocked(h, lost) || (w->exStyle & WS_EX_NOACTIVATE))
                    continue;
                next = h;
                break;
            }
        }
    }
    // Called once the lock is released, because activateWindow takes it itself.
    activateWindow(next, WA_ACTIVE);
}

void dropFocusFrom(HWND window)
{
    bool inside = false;
    {
        UserState& state = userState();
        std::lock_guard lock(state.mutex);
        // Covers the window and all its descendants, so hiding or disabling a parent also takes
        // the focus from a child.
        inside = state.input.focus && isSelfOrAncestorLocked(window, state.input.focus);
    }
    if (inside)
        SetFocus(nullptr);
}

void dropCaptureFrom(HWND window)
{
    bool inside = false;
    {
        UserState& state = userState();
        std::lock_guard lock(state.mutex);
        inside = state.input.capture && isSelfOrAncestorLocked(window, state.input.capture);
    }
    if (inside)
        ReleaseCapture();
}

} // namespace detail

using namespace detail;

// The result is whether the window was disabled before, not whether the call worked.
BOOL EnableWindow(HWND window, BOOL enable)
{
    bool wasDisabled = false;
    {
        LockedWindow w(window, Roots::Refused);
        if (!w)
            return FALSE;
        wasDisabled = (w->style & WS_DISABLED) != 0;
        // The state is already as asked, so no WM_ENABLE is sent.
        if (wasDisabled == !enable)
            return wasDisabled ? TRUE : FALSE;
        if (enable)
            w->style &= ~WS_DISABLED;
        else
            w->style |= WS_DISABLED;
    }
    // Capture and focus are taken away after the disabled bit is set and before WM_ENABLE, so the
    // handler finds neither still inside the window.
    if (!enable) {
        dropCaptureFrom(window);
        dropFocusFrom(window);
    }
    SendMessageW(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND window)
{
    LockedWindow w(window);
    if (!w)
        return FALSE;
    return (w->style & WS_DISABLED) ? FALSE : TRUE;
}

// Returns the window focused before the call, or null if there was none or the request was
// refused. Activation comes first, because the focus has to lie in the active window.
HWND SetFocus(HWND window)
{
    HWND previous = nullptr;
    HWND root = nullptr;
    bool activate = false;
    {
        UserState& state = userState();
        std::lock_guard lock(state.mutex);
        previous = state.input.focus;
        if (!window) {
            if (!previous)
                return nullptr;
            state.input.focus = nullptr;
        } else {
            Window* w = findWindowOrFailLocked(window, Roots::Refused);
            if (!w)
                return nullptr;
            if (!visibleLocked(*w))
                return nullptr;
            // The window and each parent below its root must be enabled.
            for (Window* c = w; c && !isRootLocked(c->handle); c = findWindowLocked(c->parent))
                if (c->style & WS_DISABLED)
                    return nullptr;
            root = rootLocked(window);
            activate = state.input.active != root;
        }
    }
    if (!window) {
        if (IsWindow(previous))
            SendMessageW(previous, WM_KILLFOCUS, 0, 0);
        return previous;
    }
    // activateWindow also returns null when nothing was active before, so the active window is
    // checked before this counts as a refusal.
    if (activate && !activateWindow(root, WA_ACTIVE) && GetActiveWindow() != root)
        return nullptr;
    HWND old = nullptr;
    {
        UserState& state = userState();
        std::lock_guard lock(state.mutex);
        // Activation ran handlers, which may have destroyed the window or moved the focus, so both
        // are looked up again.
        if (!findWindowLocked(window))
            return nullptr;
        old = state.input.focus;
        if (old == window)
            return previous;
        state.input.focus = window;
    }
    if (old && IsWindow(old))
        SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    // A WM_KILLFOCUS handler may have put the focus elsewhere; the window is then not told that it
    // has it.
    if (GetFocus() == window)
        SendMessageW(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return previous;
}

HWND GetFocus()
{
    UserState& state = userState();
    std::lock_guard lock(state.mutex);
    return state.input.focus;
}

HWND SetActiveWindow(HWND window)
{
    const HWND previous = GetActiveWindow();
    activateWindow(window, WA_ACTIVE);
    UserState& state = userState();
    std::lock_guard lock(state.mutex);
    if (!window)
        return previous;
    if (!findWindowLocked(window))
        return nullptr;
    // Success is judged by who is active now, since null from activateWindow could mean either
    // outcome.
    return state.input.active == rootLocked(window) ? previous : nullptr;
}

HWND GetActiveWindow()
{
    UserState& state = userState();
    std::lock_guard lock(state.mutex);
    return state.input.active;
}

BOOL SetForegroundWindow(HWND window)
{
    HWND root = nullptr;
    {
        LockedWindow w(window, Roots::Refused);
        if (!w)
            return FALSE;
        root = rootLocked(window);
    }
    // Already active: it is only brought to the top, without any activation messages.
    if (GetActiveWindow() == root) {
        SetWindowPos(root, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return TRUE;
    }
    activateWindow(root, WA_ACTIVE);
    return GetActiveWindow() == root ? TRUE : FALSE;
}

HWND GetForegroundWindow()
{
    // There is no separate foreground window; the active one serves as both.
    return GetActiveWindow();
}

BOOL AttachThreadInput(DWORD, DWORD, BOOL)
{
    // Reports success for any arguments and changes nothing.
    return TRUE;
}

// Returns the previous holder, or null if there was none or the window was refused. Taking the
// capture again changes nothing and sends no message.
HWND SetCapture(HWND window)
{
    HWND old = nullptr;
    {
        LockedWindow w(window, Roots::Refused);
        if (!w)
            return nullptr;
        InputState& input = w.state().input;
        old = input.capture;
        if (old == window)
            return old;
        input.capture = window;
    }
    if (auto backend = displayBackend())
        backend->captureChanged(window);
    // The old holder learns who has the capture now. By then the new state is in place, so
    // GetCapture in its handler gives the new window.
    if (old && IsWindow(old))
        SendMessageW(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
    return old;
}

BOOL ReleaseCapture()
{
    HWND old = nullptr;
    {
        UserState& state = userState();
        std::lock_guard lock(state.mutex);
        old = state.input.capture;
        // With no capture to release this succeeds quietly, without telling the backend.
        if (!old)
            return TRUE;
        state.input.capture = nullptr;
    }
    if (auto backend = displayBackend())
        backend->captureChanged(nullptr);
    // The holder may have been destroyed in the meantime. The zero lParam says that no window
    // takes over the capture.
    if (IsWindow(old))
        SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture()
{
    UserState& state = userState();
    std::lock_guard lock(state.mutex);
    return state.input.capture;
}

} // namespace winapi
