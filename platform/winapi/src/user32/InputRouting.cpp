// Raw input to messages: the routing of mouse and key records, double
// clicks, activation on a press, WM_SETCURSOR, mouse tracking, the pointer.

#include "user32/Backend.h"
#include "user32/Clock.h"
#include "user32/WindowManager.h"

#include <algorithm>
#include <cstdlib>

namespace winapi {
namespace detail {
namespace {

// Turns raw mouse and key records into window messages and carries out what follows when a thread
// takes one. postInput picks a thread and queues the record there; routeInput, run on that thread,
// finds the target and builds the message while leaving key state and click memory untouched.
// acceptInput then reads the routing held in the record and commits pointer position, key state,
// activation, cursor shape request, click memory and tracking. Routing must precede acceptance,
// since repeats and double clicks are judged against the earlier state. The shared state has one
// mutex, which is released before messages are sent or posted.
struct ButtonMessages {
    UINT down, up, doubleClick;
};

// Both X buttons share one set of messages; mouseMessage tells them apart in the high word of
// wParam.
ButtonMessages clientButton(int button)
{
    switch (button) {
    case 0:
        return {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK};
    case 1:
        return {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK};
    case 2:
        return {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK};
    default:
        return {WM_XBUTTONDOWN, WM_XBUTTONUP, WM_XBUTTONDBLCLK};
    }
}

ButtonMessages frameButton(int button)
{
    switch (button) {
    case 0:
        return {WM_NCLBUTTONDOWN, WM_NCLBUTTONUP, WM_NCLBUTTONDBLCLK};
    case 1:
        return {WM_NCRBUTTONDOWN, WM_NCRBUTTONUP, WM_NCRBUTTONDBLCLK};
    case 2:
        return {WM_NCMBUTTONDOWN, WM_NCMBUTTONUP, WM_NCMBUTTONDBLCLK};
    default:
        return {WM_NCXBUTTONDOWN, WM_NCXBUTTONUP, WM_NCXBUTTONDBLCLK};
    }
}

// A button outside 0 to 4 gives 0, which leaves the key flags unchanged when it is added or masked
// out.
WPARAM buttonFlag(int button)
{
    constexpr WPARAM flags[] = {MK_LBUTTON, MK_RBUTTON, MK_MBUTTON, MK_XBUTTON1, MK_XBUTTON2};
    return button >= 0 && button < 5 ? flags[button] : 0;
}

// The 0 for an unknown button is ignored by the setter in updateKeyState.
int buttonKey(int button)
{
    constexpr int keys[] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON, VK_XBUTTON1, VK_XBUTTON2};
    return button >= 0 && button < 5 ? keys[button] : 0;
}

// Key messages carry the generic code. Which side was pressed is kept in the key state alone,
// through sideKey.
int genericKey(int virtualKey)
{
    switch (virtualKey) {
    case VK_LSHIFT:
    case VK_RSHIFT:
        return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL:
        return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU:
        return VK_MENU;
    default:
        return virtualKey;
    }
}

// The left or right code of a modifier (0 for other keys).
int sideKey(int virtualKey, WORD scanCode, bool extended)
{
    switch (virtualKey) {
    case VK_SHIFT:
        // Neither Shift key is extended in the scan table, so the scan code decides: 0x36 is
        // right, anything else counts as left. Ctrl and Alt share their codes and are told apart
        // by the extended flag.
        return scanCode == 0x36 ? VK_RSHIFT : VK_LSHIFT;
    case VK_CONTROL:
        return extended ? VK_RCONTROL : VK_LCONTROL;
    case VK_MENU:
        return extended ? VK_RMENU : VK_LMENU;
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_LMENU:
    case VK_RMENU:
        return virtualKey;
    default:
        return 0;
    }
}

bool isToggleKey(int virtualKey)
{
    return virtualKey == VK_CAPITAL || virtualKey == VK_NUMLOCK || virtualKey == VK_SCROLL;
}

// Goes through threadKeyState, which takes the user state mutex, so callers here use it with the
// mutex released. updateKeyState holds the mutex and reads the queue's bytes directly.
bool keyDown(int virtualKey)
{
    return threadKeyState(virtualKey) < 0;
}

MSG messageFor(const InputRecord& record, HWND target, UINT id, WPARAM wParam, LPARAM lParam)
{
    MSG msg{};
    msg.hwnd = target;
    msg.message = id;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = record.time;
    msg.pt = record.point;
    return msg;
}

// The mouse message of a routed record, a double click where the last press
// makes one.
RoutedInput mouseMessage(const InputRecord& record, HWND target, LRESULT hit, bool client)
{
    RoutedInput routed;
    routed.outcome = RoutedInput::Outcome::Message;
    routed.target = target;
    routed.hit = hit;
    // These flags describe the time before this record, so its own button has to be added or
    // removed. A right press with the left held gives MK_LBUTTON | MK_RBUTTON; releasing the left
    // then leaves MK_RBUTTON.
    WPARAM keys = mouseKeyFlags();
    const WPARAM flag = buttonFlag(record.button);
    if (record.kind == InputRecord::Kind::ButtonDown)
        keys |= flag;
    else if (record.kind == InputRecord::Kind::ButtonUp)
        keys &= ~flag;
    const WORD xbutton = record.button == 3 ? XBUTTON1 : record.button == 4 ? XBUTTON2 : 0;

    POINT at = record.point;
    UINT id = client ? WM_MOUSEMOVE : WM_NCMOUSEMOVE;
    bool doubleClick = false;
    UINT classStyle = 0;
    {
        UserState& state = userState();
        std::lock_guard lock(state.mutex);
        Window* w = findWindowLocked(target);
        // The window can have been destroyed by its own WM_NCHITTEST handler since it was found.
        if (!w) {
            routed.outcome = RoutedInput::Outcome::Dropped;
            return routed;
        }
        classStyle = w->windowClass->style;
        if (client) {
            // Client messages carry client coordinates: with the origin at (100, 50), a record at
            // (130, 60) becomes (30, 10). Frame messages keep screen coordinates.
            const POINT origin = clientOriginLocked(*w);
            at = POINT{record.point.x - origin.x, record.point.y - origin.y};
        }
        if (record.kind == InputRecord::Kind::ButtonDown) {
            const LastClick& last = state.input.lastClick;
            // A second press counts if it hits the same window, button and area in time and lies
            // within the metric on both axes, in either direction. acceptInput stored the first
            // press.
            doubleClick = last.window == target && last.button == record.button && last.client == client &&
                          record.time - last.time <= GetDoubleClickTime() &&
                          std::abs(record.point.x - last.point.x) <= fixedMetric(SM_CXDOUBLECLK) &&
                          std::abs(record.point.y - last.point.y) <= fixedMetric(SM_CYDOUBLECLK);
        }
    }
    // A class without CS_DBLCLKS gets a plain second press in its client area. Frame double clicks
    // don't depend on the style.
    if (client && !(classStyle & CS_DBLCLKS))
        doubleClick = false;
    // For a move the set is looked up as well, but id keeps the move message.
    const ButtonMessages buttons = client ? clientButton(record.button) : frameButton(record.button);
    if (record.kind == InputRecord::Kind::ButtonDown)
        id = doubleClick ? buttons.doubleClick : buttons.down;
    else if (record.kind == InputRecord::Kind::ButtonUp)
        id = buttons.up;
    // Client messages carry the button and modifier flags here, frame messages the hit-test code.
    // An X button press or release adds XBUTTON1 or XBUTTON2 in the high word.
    WPARAM wParam = client ? keys : static_cast<WPARAM>(hit);
    if (xbutton && record.kind != InputRecord::Kind::Move)
        wParam = MAKELONG(static_cast<WORD>(client ? keys : static_cast<WPARAM>(hit)), xbutton);
    routed.message = messageFor(record, target, id, wParam, packPoint(at.x, at.y));
    return routed;
}

// The window keyboard and wheel input go to: the focus, else the active window.
HWND keyTargetLocked(bool& toActive)
{
    UserState& state = userState();
    // Tells routeKey that no window has the focus, which turns its keys into WM_SYSKEY messages.
    // The returned handle is null when there is no active window either.
    toActive = !state.input.focus;
    return state.input.focus ? state.input.focus : state.input.active;
}

// Names the thread that owns the target window; no message is built, because routing has to happen
// on that thread.
RoutedInput movedTo(DWORD thread)
{
    RoutedInput routed;
    routed.outcome = RoutedInput::Outcome::Moved;
    routed.thread = thread;
    return routed;
}

RoutedInput routeKey(const InputRecord& record)
{
    bool toActive = false;
    HWND target = nullptr;
    {
        UserState& state = userState();
        std::lock_guard lock(state.mutex);
        target = keyTargetLocked(toActive);
        Window* w = findWindowLocked(target);
        if (!w)
            return RoutedInput{};
        // Checked before the disabled style, so the owning thread is the one to judge its window.
        if (w->thread != currentThreadId())
            return movedTo(w->thread);
        if (w->style & WS_DISABLED)
            return RoutedInput{};
    }
    const int key = genericKey(record.virtualKey);
    const bool down = record.kind == InputRecord::Kind::KeyDown;
    // acceptInput hasn't recorded this key yet, so this is its previous state: true on a press
    // means auto-repeat.
    const bool wasDown = keyDown(key);
    const bool control = keyDown(VK_CONTROL);
    const bool altBefore = keyDown(VK_MENU);
    const bool alt = altBefore || (key == VK_MENU && down);
    // Alt+A is a system key but Ctrl+Alt+A is not. F10 is one even without Alt, and so is any key
    // when there is no focus window.
    const bool system = toActive || key == VK_F10 || ((alt || key == VK_MENU) && !control);
    const UINT id = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    // Starts with a repeat count of 1; the scan code goes in bits 16 to 23. Releasing A (scan
    // 0x1E) without Alt ends as 0xC01E0001.
    LPARAM lParam = 1;
    lParam |= static_cast<LPARAM>(record.scanCode & 0xFF) << 16;
    if (record.extended)
        lParam |= LPARAM{1} << 24;
    // Bit 29 says Alt was held. It stays clear for F10 alone and for keys that are system keys
    // just because no window has the focus.
    if (system && !toActive && (down ? alt : altBefore))
        lParam |= LPARAM{1} << 29;
    // Bit 30 is the previous state: set on a repeat, and on every release since the key was down
    // until then.
    if (!down || wasDown)
        lParam |= LPARAM{1} << 30;
    if (!down)
        lParam |= LPARAM{1} << 31;
    RoutedInput routed;
    routed.outcome = RoutedInput::Outcome::Message;
    routed.target = target;
    routed.message = messageFor(record, target, id, static_cast<WPARAM>(key), lParam);
    return routed;
}

RoutedInput routeWheel(const InputRecord& record)
{
    bool toActive = false;
    HWND target = nullptr;
    {
        UserState& state = userState();
        std::lock_guard lock(state.mutex);
        target = keyTargetLocked(toActive);
        Window* w = findWindowLocked(target);
        if (!w)
            return RoutedInput{};
        if (w->thread != currentThreadId())
            return movedTo(w->thread);
    }
    RoutedInput routed;
    routed.outcome = RoutedInput::Outcome::Message;
    routed.target = target;
    const UINT id = record.kind == InputRecord::Kind::Wheel ? WM_MOUSEWHEEL : WM_MOUSEHWHEEL;
    // The signed delta keeps its bits in the high word: -120 is stored as 0xFF88.
    const WPARAM wParam = MAKELONG(static_cast<WORD>(mouseKeyFlags()), static_cast<WORD>(record.delta));
    // Wheel messages carry screen coordinates, unlike client button messages.
    routed.message = messageFor(record, target, id, wParam, packPoint(record.point.x, record.point.y));
    return routed;
}

RoutedInput routeMouse(const InputRecord& record)
{
    HWND capture = nullptr;
    {
        UserState& state = userState();
        std::lock_guard lock(state.mutex);
        // A capturing window gets the record wherever the pointer is, as client input and without
        // a hit test. A stale capture handle finds no window, and the normal search runs.
        if (Window* w = findWindowLocked(state.input.capture)) {
            if (w->thread != currentThreadId())
                return movedTo(w->thread);
            capture = w->handle;
        }
    }
    if (capture)
        return mouseMessage(record, capture, HTCLIENT, true);
    // Windows that answered HTTRANSPARENT are set aside so the next round finds what lies beneath
    // them. The round limit ends the search if the answers never settle.
    std::vector<HWND> excluded;
    for (int round = 0; round < 64; ++round) {
        HWND found = nullptr;
        {
            UserState& state = userState();
            std::lock_guard lock(state.mutex);
            found = deepestWindowLocked(record.point, excluded, true);
            Window* w = findWindowLocked(found);
            if (!w)
                return RoutedInput{};
            if (w->thread != currentThreadId())
                return movedTo(w->thread);
            // A disabled top-level window gets no message, but its handle is kept so that
            // acceptInput can activate its enabled popup on a press.
            if ((w->style & WS_DISABLED) && isTopLevelLocked(*w)) {
                RoutedInput blocked;
                blocked.outcome = RoutedInput::Outcome::Blocked;
                blocked.target = found;
                return blocked;
            }
        }
        // Runs the window procedure, so the mutex must be free here. The window may be gone
        // afterwards, which is why mouseMessage looks it up again.
        const LRESULT hit = SendMessageW(found, WM_NCHITTEST, 0, packPoint(record.point.x, record.point.y));
        if (hit == HTTRANSPARENT) {
            excluded.push_back(found);
            continue;
        }
        return mouseMessage(record, found, hit, hit == HTCLIENT);
    }
    return RoutedInput{};
}

// Tracking of the pointer leaving and hovering over a window.
void startHoverTimer(HWND window, DWORD milliseconds);

// Run by the internal timer that startHoverTimer sets.
void hoverDue(HWND window)
{
    POINT at{};
    bool hover = false;
    {
        UserState& state = userState();
        std::lock_guard lock(state.mutex);
        MouseTracking& t = state.input.tracking;
        // Tracking may have been cancelled or moved to another window while the timer ran.
        if (t.window != window || !(t.flags & TME_HOVER))
            return;
        // One hover per request: the flag goes before the message is posted, and another
        // WM_MOUSEHOVER needs a new TrackMouseEvent call.
        t.flags &= ~TME_HOVER;
        Window* w = findWindowLocked(window);
        if (!w)
            return;
        const POINT origin = clientOriginLocked(*w);
        // Uses the pointer's position when the wait ends, not where it began.
        at = POINT{state.input.cursor.x - origin.x, state.input.cursor.y - origin.y};
        hover = true;
    }
    if (hover)
        PostMessageW(window, WM_MOUSEHOVER, mouseKeyFlags(), packPoint(at.x, at.y));
}

void startHoverTimer(HWND window, DWORD milliseconds)
{
    UserState& state = userState();
    std::lock_guard lock(state.mutex);
    Window* w = findWindowLocked(window);
    auto queue = w ? queueOfLocked(w->thread) : nullptr;
    if (!queue)
        return;
    constexpr UINT_PTR kHoverTimer = 0xFFFF0001;
    auto& timers = queue->timers;
    // Dropping the earlier hover timer restarts the wait, so a queue holds at most one.
    timers.erase(std::remove_if(timers.begin(), timers.end(),
                                [&](const Timer& t) { return t.internal && t.id == kHoverTimer; }),
                 timers.end());
    // The callback captures the handle and not the Window pointer, so hoverDue can find out that
    // the window has been destroyed.
    Timer timer{window,
                kHoverTimer,
                milliseconds,
                nullptr,
                tickCount() + milliseconds,
                queue->nextTimerOrder++,
                [window] { hoverDue(window); }};
    timers.push_back(std::move(timer));
    queue->wake();
}

// After a routed mouse message: a WM_MOUSELEAVE when the pointer left the
// tracked window's client area, a new hover wait when it moved away from
// where it rested.
void trackPointer(const InputRecord& record, HWND target, LRESULT hit)
{
    HWND leave = nullptr;
    HWND hover = nullptr;
    DWORD hoverTime = 0;
    {
        UserState& state = userState();
        std::lock_guard lock(state.mutex);
        MouseTracking& t = state.input.tracking;
        if (!t.window)
            return;
        Window* w = findWindowLocked(t.window);
        bool outside = target != t.window || hit != HTCLIENT;
        // Under capture the target is the capturing window with HTCLIENT wherever the pointer is,
        // so the position is tested against the client rectangle instead. Its right and bottom
        // edges lie outside.
        if (w && state.input.capture) {
            const RECT client = screenClientRectLocked(*w);
            outside = !(record.point.x >= client.left && record.point.x < client.right &&
                        record.point.y >= client.top && record.point.y < client.bottom);
        }
        // Leaving ends the whole request, hover included, so WM_MOUSELEAVE comes once per request.
        if (outside && (t.flags & TME_LEAVE)) {
            leave = t.window;
            t = MouseTracking{};
        } else if ((t.flags & TME_HOVER) && record.kind == InputRecord::Kind::Move &&
                   (std::abs(record.point.x - t.hoverOrigin.x) > fixedMetric(SM_CXDOUBLECLK) / 2 ||
                    std::abs(record.point.y - t.hoverOrigin.y) > fixedMetric(SM_CYDOUBLECLK) / 2)) {
            // The new origin makes small movements count from here. With a metric of 4, a move of
            // 2 pixels lets the wait run on and one of 3 restarts it.
            t.hoverOrigin = record.point;
            hover = t.window;
            hoverTime = t.hoverTime;
        }
    }
    // Both calls wait until the mutex is released; startHoverTimer takes it itself.
    if (leave)
        PostMessageW(leave, WM_MOUSELEAVE, 0, 0);
    if (hover)
        startHoverTimer(hover, hoverTime);
}

void updateKeyState(const InputRecord& record)
{
    UserState& state = userState();
    std::lock_guard lock(state.mutex);
    auto queue = currentQueueLocked();
    auto set = [&](int key, bool down) {
        if (key <= 0 || key > 0xFF)
            return;
        BYTE& k = queue->keys[static_cast<std::size_t>(key)];
        // The toggle flips on the change from up to down, so auto-repeat doesn't flip it. Caps
        // Lock goes from 0x00 to 0x81 on the press, stays there on repeats, and is 0x01 after the
        // release.
        if (down && !(k & 0x80) && isToggleKey(key))
            k ^= 0x01;
        k = down ? static_cast<BYTE>(k | 0x80) : static_cast<BYTE>(k & ~0x80);
        queue->keyKnown[static_cast<std::size_t>(key)] = true;
    };
    auto isDown = [&](int key) { return (queue->keys[static_cast<std::size_t>(key)] & 0x80) != 0; };
    if (record.isMouse()) {
        if (record.kind == InputRecord::Kind::ButtonDown || record.kind == InputRecord::Kind::ButtonUp)
            set(buttonKey(record.button), record.kind == InputRecord::Kind::ButtonDown);
        return;
    }
    const bool down = record.kind == InputRecord::Kind::KeyDown;
    const int key = genericKey(record.virtualKey);
    const int side = sideKey(record.virtualKey, record.scanCode, record.extended);
    // A modifier updates its side and then the generic key, which stays down while either side is:
    // releasing left Shift with right Shift still held leaves VK_SHIFT down.
    if (side) {
        set(side, down);
        const int other = side == VK_LSHIFT     ? VK_RSHIFT
                          : side == VK_RSHIFT   ? VK_LSHIFT
                          : side == VK_LCONTROL ? VK_RCONTROL
                          : side == VK_RCONTROL ? VK_LCONTROL
                          : side == VK_LMENU    ? VK_RMENU
                                                : VK_LMENU;
        set(key, down || isDown(other));
    } else {
        set(key, down);
    }
    // True while Alt is the last key pressed; another key's press clears it. Releases and mouse
    // buttons leave it alone.
    if (down)
        queue->altAlone = key == VK_MENU;
}

} // namespace

bool rangeMayHoldInput(UINT first, UINT last)
{
    // A filter of 0 to 0 means no filter in the message functions, so input may match.
    if (first == 0 && last == 0)
        return true;
    if (first > last)
        return true;
    // Two closed ranges meet when each starts before the other ends. A filter of just WM_KEYDOWN
    // meets the key range; one of just WM_PAINT meets none of the three.
    auto meets = [&](UINT a, UINT b) { return first <= b && last >= a; };
    return meets(WM_KEYFIRST, WM_KEYLAST) || meets(WM_MOUSEFIRST, WM_MOUSELAST) ||
           meets(WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK);
}

bool postInputToThread(DWORD thread, InputRecord record)
{
    UserState& state = userState();
    std::lock_guard lock(state.mutex);
    auto queue = thread == currentThreadId() ? currentQueueLocked() : queueOfLocked(thread);
    // A thread without a queue can't take input: the record is not stored and the caller gets
    // false.
    if (!queue)
        return false;
    // A time of zero means not yet stamped, so a record that already has its time keeps it.
    if (!record.time)
        record.time = static_cast<DWORD>(tickCount());
    // The serial follows the order in this queue, and clearing the routed mark means the target is
    // worked out on the receiving thread.
    record.serial = queue->nextInputSerial++;
    record.routed = false;
    queue->input.push_back(std::move(record));
    queue->wake();
    return true;
}

void postInput(InputRecord record)
{
    DWORD thread = 0;
    {
        UserState& state = userState();
        std::lock_guard lock(state.mutex);
        HWND target = nullptr;
        const bool pointer = record.isMouse() && !record.isWheel();
        if (pointer) {
            // Used to choose the thread only. routeMouse searches again when the record is taken,
            // as windows and capture may have changed by then.
            target = state.input.capture ? state.input.capture : deepestWindowLocked(record.point, {}, true);
        } else {
            bool toActive = false;
            target = keyTargetLocked(toActive);
        }
        if (Window* w = findWindowLocked(target)) {
            thread = w->thread;
        } else if (pointer) {
            // Over no window: to the thread of the pointer's last record (a
            // loop there may take the capture before it gets this one), or
            // to the posting thread when it has a queue; else only the
            // pointer moves.
            if (queueOfLocked(state.input.mouseThread))
                thread = state.input.mouseThread;
            else if (queueOfLocked(currentThreadId()))
                thread = currentThreadId();
        }
        // With no thread to take it, a mouse record still moves the pointer and a key record is
        // dropped.
        if (!thread) {
            if (record.isMouse())
                state.input.cursor = record.point;
            return;
        }
        if (pointer)
            state.input.mouseThread = thread;
    }
    // Called after the block above, since postInputToThread takes the same mutex.
    postInputToThread(thread, std::move(record));
}

// Must run on the thread that is to take the record: the routing functions compare the window's
// owner with the current thread and otherwise answer Moved.
RoutedInput routeInput(const InputRecord& record)
{
    if (!record.isMouse())
        return routeKey(record);
    if (record.isWheel())
        return routeWheel(record);
    return routeMouse(record);
}

// Returns true when the routed message should still be delivered, and false when it was blocked,
// eaten, or its window is gone.
bool acceptInput(const InputRecord& record)
{
    const RoutedInput& routed = record.routing;
    if (record.isMouse()) {
        UserState& state = userState();
        std::lock_guard lock(state.mutex);
        state.input.cursor = record.point;
    }
    // Done for blocked and dropped records too, so the key state follows the device even when no
    // window gets a message.
    updateKeyState(record);
    if (routed.outcome == RoutedInput::Outcome::Blocked) {
        // A press on a disabled window (a modal owner) activates its modal window.
        if (record.kind == InputRecord::Kind::ButtonDown) {
            const HWND popup = GetWindow(routed.target, GW_ENABLEDPOPUP);
            if (popup && popup != routed.target)
                activateWindow(popup, WA_CLICKACTIVE);
        }
        return false;
    }
    if (routed.outcome != RoutedInput::Outcome::Message)
        return false;
    const MSG& msg = routed.message;
    const HWND target = msg.hwnd;
    if (!record.isMouse()) {
        UserState& state = userState();
        std::lock_guard lock(state.mutex);
        auto queue = currentQueueLocked();
        // charactersOfKeyMessage compares a message with this copy before it uses the recorded
        // text.
        queue->lastKey = msg;
        queue->lastKeyHasCharacters = record.hasCharacters;
        queue->lastKeyCharacters = record.characters;
        return findWindowLocked(target) != nullptr;
    }
    // The wheel neither activates a window, nor asks for a cursor, nor affects tracking.
    if (record.isWheel())
        return IsWindow(target) != FALSE;

    // While a window has the capture, a press doesn't activate and WM_SETCURSOR isn't sent.
    const bool captured = GetCapture() != nullptr;
    // The client message id WM_SETCURSOR and WM_MOUSEACTIVATE carry.
    const UINT clientId = msg.message >= WM_NCMOUSEMOVE && msg.message <= WM_NCXBUTTONDBLCLK
                              ? msg.message - WM_NCMOUSEMOVE + WM_MOUSEMOVE
                              : msg.message;
    if (record.kind == InputRecord::Kind::ButtonDown && !captured) {
        HWND root = nullptr;
        bool inactive = false;
        {
            UserState& state = userState();
            std::lock_guard lock(state.mutex);
            if (!findWindowLocked(target))
                return false;
            root = rootLocked(target);
            Window* r = findWindowLocked(root);
            // A root that is already active, or marked WS_EX_NOACTIVATE, isn't asked.
            inactive = r && state.input.active != root && !(r->exStyle & WS_EX_NOACTIVATE);
        }
        if (inactive) {
            // The clicked window answers for its root. Frame ids are shifted to their client
            // twins: WM_NCLBUTTONDOWN, 0xA1, is passed as 0x201, WM_LBUTTONDOWN.
            const LRESULT answer = SendMessageW(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(root),
                                                MAKELONG(static_cast<WORD>(routed.hit), clientId));
            // A zero answer counts as MA_ACTIVATE, so a procedure that merely returns 0 still gets
            // its window activated.
            if (answer == MA_ACTIVATE || answer == MA_ACTIVATEANDEAT || answer == 0)
                activateWindow(root, WA_CLICKACTIVE);
            // The two EAT answers swallow the press: it reaches neither the cursor request nor the
            // click memory, so it can't begin a double click.
            if (answer == MA_ACTIVATEANDEAT || answer == MA_NOACTIVATEANDEAT)
                return false;
        }
    }
    // The window is checked again because the activation messages may have destroyed it.
    if (!captured && IsWindow(target))
        SendMessageW(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
                     MAKELONG(static_cast<WORD>(routed.hit), clientId));
    {
        UserState& state = userState();
        std::lock_guard lock(state.mutex);
        if (record.kind == InputRecord::Kind::ButtonDown) {
            const bool doubleClick = msg.message == WM_LBUTTONDBLCLK || msg.message == WM_RBUTTONDBLCLK ||
                                     msg.message == WM_MBUTTONDBLCLK || msg.message == WM_XBUTTONDBLCLK ||
                                     msg.message == WM_NCLBUTTONDBLCLK || msg.message == WM_NCRBUTTONDBLCLK ||
                                     msg.message == WM_NCMBUTTONDBLCLK || msg.message == WM_NCXBUTTONDBLCLK;
            // Forgetting the click after a double click makes a third quick press a plain one:
            // down, double click, down.
            if (doubleClick)
                state.input.lastClick = LastClick{};
            else
                state.input.lastClick =
                    LastClick{target, record.button, routed.hit == HTCLIENT, record.point, record.time};
        }
    }
    trackPointer(record, target, routed.hit);
    // The handlers run above may have destroyed the target, and then there is nothing to deliver
    // to.
    return IsWindow(target) != FALSE;
}

// Reflects the calling thread's records accepted so far; a record still being routed isn't
// included.
WPARAM mouseKeyFlags()
{
    WPARAM flags = 0;
    if (keyDown(VK_LBUTTON))
        flags |= MK_LBUTTON;
    if (keyDown(VK_RBUTTON))
        flags |= MK_RBUTTON;
    if (keyDown(VK_MBUTTON))
        flags |= MK_MBUTTON;
    if (keyDown(VK_XBUTTON1))
        flags |= MK_XBUTTON1;
    if (keyDown(VK_XBUTTON2))
        flags |= MK_XBUTTON2;
    if (keyDown(VK_SHIFT))
        flags |= MK_SHIFT;
    if (keyDown(VK_CONTROL))
        flags |= MK_CONTROL;
    return flags;
}

void resetInputState()
{
    UserState& state = userState();
    std::lock_guard lock(state.mutex);
    for (auto& [thread, queue] : state.queues) {
        queue->keys.fill(0);
        // With no key known, queries go back to the provider until new input arrives. Focus,
        // capture, pointer position and timers are left as they are.
        queue->keyKnown.fill(false);
        queue->altAlone = false;
        queue->lastKey = MSG{};
        queue->input.clear();
    }
    state.input.lastClick = LastClick{};
    state.input.tracking = MouseTracking{};
}

} // namespace detail

using namespace detail;

BOOL GetCursorPos(LPPOINT point)
{
    if (!point) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    UserState& state = userState();
    std::lock_guard lock(state.mutex);
    *point = state.input.cursor;
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    const POINT to{x, y};
    {
        UserState& state = userState();
        std::lock_guard lock(state.mutex);
        // Stored at once, so GetCursorPos sees the new place before the move record below is
        // taken.
        state.input.cursor = to;
    }
    if (auto backend = displayBackend())
        backend->pointerWarped(to);
    InputRecord move;
    move.kind = InputRecord::Kind::Move;
    move.point = to;
    // The jump goes through normal routing, so the window there gets its mouse move and tracking
    // notices the change.
    postInput(std::move(move));
    return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    HCURSOR previous = nullptr;
    {
        UserState& state = userState();
        std::lock_guard lock(state.mutex);
        previous = state.input.shape;
        // Setting the same cursor again ends here, so the backend hears of real changes only.
        if (previous == cursor)
            return previous;
        state.input.shape = cursor;
    }
    if (auto backend = displayBackend())
        backend->cursorChanged(cursor);
    return previous;
}

HCURSOR GetCursor()
{
    UserState& state = userState();
    std::lock_guard lock(state.mutex);
    return state.input.shape;
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT* track)
{
    if (!track || track->cbSize != sizeof(TRACKMOUSEEVENT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const DWORD kinds = track->dwFlags & (TME_HOVER | TME_LEAVE);
    HWND leaveNow = nullptr;
    HWND hover = nullptr;
    DWORD hoverTime = 0;
    {
        UserState& state = userState();
        std::lock_guard lock(state.mutex);
        MouseTracking& t = state.input.tracking;
        // A query overwrites the caller's structure and needs no valid window, so it comes before
        // the window lookup.
        if (track->dwFlags & TME_QUERY) {
            track->dwFlags = t.window ? t.flags : 0;
            track->hwndTrack = t.window;
            track->dwHoverTime = t.hoverTime;
            return TRUE;
        }
        Window* w = findWindowOrFailLocked(track->hwndTrack, Roots::Refused);
        if (!w)
            return FALSE;
        if (track->dwFlags & TME_CANCEL) {
            // Cancelling takes away just the kinds asked for, and does nothing when another window
            // is being tracked.
            if (t.window == track->hwndTrack) {
                t.flags &= ~kinds;
                if (!t.flags)
                    t = MouseTracking{};
            }
            return TRUE;
        }
        // One window is tracked at a time: a new one replaces the old request without a
        // WM_MOUSELEAVE, while a repeat call for the same window adds its kinds.
        if (t.window != track->hwndTrack)
            t = MouseTracking{};
        t.window = track->hwndTrack;
        t.flags |= kinds;
        if (kinds & TME_LEAVE) {
            const POINT p = state.input.cursor;
            // The window must be the one under the pointer, or hold the capture and contain the
            // point. If not, or if the pointer is on its frame, the leave is reported at once and
            // not waited for.
            const bool over = deepestWindowLocked(p, {}, false) == track->hwndTrack ||
                              (state.input.capture == track->hwndTrack && containsPointLocked(*w, p));
            const RECT client = screenClientRectLocked(*w);
            const bool inClient =
                p.x >= client.left && p.x < client.right && p.y >= client.top && p.y < client.bottom;
            if (!over || !inClient) {
                leaveNow = track->hwndTrack;
                t.flags &= ~TME_LEAVE;
            }
        }
        if (kinds & TME_HOVER) {
            // HOVER_DEFAULT becomes 400 ms, and a time of 0 is raised to 1.
            t.hoverTime = track->dwHoverTime == HOVER_DEFAULT ? 400 : std::max<DWORD>(track->dwHoverTime, 1);
            t.hoverOrigin = state.input.cursor;
            hover = t.window;
            hoverTime = t.hoverTime;
        }
        // An immediate leave with no hover asked for leaves no flags, so the window is released
        // from tracking.
        if (!t.flags)
            t = MouseTracking{};
    }
    if (leaveNow)
        PostMessageW(leaveNow, WM_MOUSELEAVE, 0, 0);
    if (hover)
        startHoverTimer(hover, hoverTime);
    return TRUE;
}

} // namespace winapi
