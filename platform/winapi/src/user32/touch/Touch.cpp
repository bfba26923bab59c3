// Touch windows, contacts gathered into frames, WM_TOUCH and its handles.

#include "user32/touch/Touch.h"

#include "base/FailureSwitches.h"
#include "user32/Clock.h"
#include "user32/WindowManager.h"
#include "winapi/test/Harness.h"
#include "winapi/user32.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>

namespace winapi::detail {

namespace {

// Marks the WM_NULL that delivers a pending frame.
constexpr WPARAM kFrameMark = 0x70C4F4A3;

// Shared state of the touch functions, guarded by mutex. Contact calls edit contacts and set
// framePending; a marked WM_NULL then brings deliverFrame to the window, which takes the frame out
// and sends it as WM_TOUCH or hands it to recognizeGestures. The two handle tables hold the data
// behind the lParam of WM_TOUCH and WM_GESTURE until the handle is closed.
struct TouchState {
    std::mutex mutex;
    // Registered windows with the flags they were registered with.
    std::map<HWND, ULONG> touchWindows;
    std::map<std::uintptr_t, std::vector<TOUCHINPUT>> inputs;
    std::map<std::uintptr_t, GESTUREINFO> gestures;
    // One counter for both tables, so a touch handle and a gesture handle never share a value, and
    // a closed value is not soon given out again.
    std::uintptr_t nextHandle = 0x7C000000;
    // Tracked contacts in the order they went down, with this frame's change.
    std::vector<Contact> contacts;
    HWND window = nullptr; // where the contacts go (the first one's window)
    bool framePending = false;
    // Windows that already have the message observer, so that it is added once per window.
    std::set<HWND> observed;
};

// Allocated once and never deleted, so calls made while static objects are being destroyed still
// find it.
TouchState& touch()
{
    static TouchState* state = new TouchState;
    return *state;
}

// Frees a handle of the table; FALSE with ERROR_INVALID_HANDLE for a stale one.
template <class Table> BOOL closeHandle(Table& table, const void* handle)
{
    std::lock_guard lock(touch().mutex);
    // erase reports how many entries went, which makes lookup and removal one step under the lock:
    // of two closes of the same handle, just one succeeds.
    if (table.erase(reinterpret_cast<std::uintptr_t>(handle)) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

// The caller must hold the lock, also while it uses the iterator. Gives end() for an unknown id.
std::vector<Contact>::iterator findContact(TouchState& t, DWORD id)
{
    return std::find_if(t.contacts.begin(), t.contacts.end(), [id](const Contact& c) { return c.id == id; });
}

void deliverFrame(HWND window);

// Asks for delivery of the frame on the window's thread (caller holds the lock).
void frameChangedLocked(TouchState& t, bool& post)
{
    // Read before the flag is set: the first change of a frame asks for a post, and further
    // changes join the frame already on its way.
    post = !t.framePending && t.window;
    t.framePending = true;
}

// Must be called without the lock, which it takes itself. The observer is in place before the mark
// is posted, so the mark cannot arrive unnoticed.
void requestDelivery(HWND window)
{
    TouchState& t = touch();
    bool observe = false;
    {
        std::lock_guard lock(t.mutex);
        observe = t.observed.insert(window).second;
    }
    if (observe)
        addMessageObserver(window, [](HWND w, UINT message, WPARAM wParam, LPARAM) {
            // Both message and mark have to match, because WM_NULL may also be posted by others.
            if (message == WM_NULL && wParam == kFrameMark)
                deliverFrame(w);
            else if (message == WM_NCDESTROY) {
                // Window handles can be reused: a later window with the same value must get its
                // own observer and must not inherit the registration.
                std::lock_guard lock(touch().mutex);
                touch().observed.erase(w);
                touch().touchWindows.erase(w);
            }
        });
    PostMessageW(window, WM_NULL, kFrameMark, 0);
}

// Copies the frame and updates the state under the lock, then sends without it. Handlers call
// GetTouchInputInfo, which takes the same non-recursive mutex, so sending under the lock would
// deadlock.
void deliverFrame(HWND window)
{
    TouchState& t = touch();
    std::vector<Contact> frame;
    bool registered = false;
    {
        std::lock_guard lock(t.mutex);
        // A mark can outlive its frame, for instance after forgetTouchContacts, or the contacts
        // may by now belong to another window.
        if (!t.framePending || t.window != window)
            return;
        t.framePending = false;
        frame = t.contacts;
        // Must follow the copy, which keeps the real changes. What is reported from now on belongs
        // to the next frame.
        for (Contact& c : t.contacts)
            c.change = ContactChange::Held;
        // Looks for the lifts in the copy, since the loop above has already turned the tracked
        // ones into Held. Lifted contacts thus appear in one last frame and then free their id.
        auto gone = std::remove_if(t.contacts.begin(), t.contacts.end(), [&](const Contact& c) {
            return std::any_of(frame.begin(), frame.end(), [&](const Contact& f) {
                return f.id == c.id && f.change == ContactChange::Up;
            });
        });
        t.contacts.erase(gone, t.contacts.end());
        // Releases the target, so the next contact picks a window by its own position.
        if (t.contacts.empty())
            t.window = nullptr;
        registered = t.touchWindows.count(window) != 0;
    }
    if (frame.empty() || !IsWindow(window))
        return;
    const auto time = static_cast<DWORD>(tickCount());
    // Registration is looked up at delivery, not when the contact went down. A window gets either
    // raw touch input or gestures, not both.
    if (!registered) {
        recognizeGestures(window, frame, time);
        return;
    }
    std::vector<TOUCHINPUT> inputs;
    for (const Contact& c : frame) {
        TOUCHINPUT input{};
        // Touch coordinates are hundredths of a pixel: x = 250 is sent as 25000. The contact size
        // of 100 below is accordingly one pixel.
        input.x = c.point.x * 100;
        input.y = c.point.y * 100;
        input.dwID = c.id;
        switch (c.change) {
        case ContactChange::Down:
            input.dwFlags = TOUCHEVENTF_DOWN | TOUCHEVENTF_INRANGE;
            break;
        case ContactChange::Up:
            input.dwFlags = TOUCHEVENTF_UP;
            break;
        // Held contacts are sent as moves too, so the message describes all contacts of the frame
        // and not just the changed ones.
        default:
            input.dwFlags = TOUCHEVENTF_MOVE | TOUCHEVENTF_INRANGE;
            break;
        }
        if (c.primary)
            input.dwFlags |= TOUCHEVENTF_PRIMARY;
        input.dwMask = TOUCHINPUTMASKF_CONTACTAREA;
        input.dwTime = time;
        input.cxContact = 100;
        input.cyContact = 100;
        inputs.push_back(input);
    }
    HTOUCHINPUT input = makeTouchInput(std::move(inputs));
    // The count comes from frame because inputs has been moved from.
    SendMessageW(window, WM_TOUCH, MAKEWPARAM(static_cast<WORD>(frame.size()), 0),
                 reinterpret_cast<LPARAM>(input));
    CloseTouchInputHandle(input); // single-use: gone after the message in any case
}

} // namespace

bool touchContactDown(DWORD id, POINT screen)
{
    TouchState& t = touch();
    bool post = false;
    HWND window = nullptr;
    {
        std::lock_guard lock(t.mutex);
        // A lifted contact whose frame is not yet delivered still takes up a place and its id.
        if (t.contacts.size() >= kMaxContacts || findContact(t, id) != t.contacts.end())
            return false;
        // The first contact picks the window and later ones follow it, even when they land over
        // another window.
        if (!t.window) {
            t.window = WindowFromPoint(screen);
            if (!t.window)
                return false;
        }
        // True just for a contact that lands while none is tracked. When the primary one lifts, no
        // other takes over its role.
        const bool primary = t.contacts.empty();
        t.contacts.push_back(Contact{id, screen, screen, primary, ContactChange::Down});
        frameChangedLocked(t, post);
        window = t.window;
    }
    // Done after the block because requestDelivery locks the same mutex.
    if (post)
        requestDelivery(window);
    return true;
}

bool touchContactMove(DWORD id, POINT screen)
{
    TouchState& t = touch();
    bool post = false;
    HWND window = nullptr;
    {
        std::lock_guard lock(t.mutex);
        auto it = findContact(t, id);
        if (it == t.contacts.end() || it->change == ContactChange::Up)
            return false;
        it->point = screen;
        // A contact that goes down and moves within one frame stays Down, at its newest point, so
        // the window still learns that it is new.
        if (it->change == ContactChange::Held)
            it->change = ContactChange::Move;
        frameChangedLocked(t, post);
        window = t.window;
    }
    if (post)
        requestDelivery(window);
    return true;
}

bool touchContactUp(DWORD id)
{
    TouchState& t = touch();
    bool post = false;
    HWND window = nullptr;
    {
        std::lock_guard lock(t.mutex);
        auto it = findContact(t, id);
        if (it == t.contacts.end() || it->change == ContactChange::Up)
            return false;
        // Replaces a Down or Move of the same frame; the point stays where it was last reported.
        it->change = ContactChange::Up;
        frameChangedLocked(t, post);
        window = t.window;
    }
    if (post)
        requestDelivery(window);
    return true;
}

// Keeps registrations and open handles. A mark already posted finds framePending false and is
// ignored.
void forgetTouchContacts()
{
    TouchState& t = touch();
    {
        std::lock_guard lock(t.mutex);
        t.contacts.clear();
        t.window = nullptr;
        t.framePending = false;
    }
    forgetGestures();
}

// The caller owns the handle and must have it closed, or its entry stays in the table.
HTOUCHINPUT makeTouchInput(std::vector<TOUCHINPUT> inputs)
{
    TouchState& t = touch();
    std::lock_guard lock(t.mutex);
    const std::uintptr_t handle = t.nextHandle++;
    t.inputs[handle] = std::move(inputs);
    return reinterpret_cast<HTOUCHINPUT>(handle);
}

HGESTUREINFO makeGestureInfo(const GESTUREINFO& info)
{
    TouchState& t = touch();
    std::lock_guard lock(t.mutex);
    const std::uintptr_t handle = t.nextHandle++;
    t.gestures[handle] = info;
    return reinterpret_cast<HGESTUREINFO>(handle);
}

bool gestureHandleOpen(HGESTUREINFO gesture)
{
    TouchState& t = touch();
    std::lock_guard lock(t.mutex);
    return t.gestures.count(reinterpret_cast<std::uintptr_t>(gesture)) != 0;
}

bool touchHandleOpen(HTOUCHINPUT input)
{
    TouchState& t = touch();
    std::lock_guard lock(t.mutex);
    return t.inputs.count(reinterpret_cast<std::uintptr_t>(input)) != 0;
}

// Returns true when the message was dealt with, with the answer in result. Closing here covers
// windows that pass the message on without closing the handle themselves.
bool defaultTouchMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    result = 0;
    if (message == WM_TOUCH) {
        CloseTouchInputHandle(reinterpret_cast<HTOUCHINPUT>(lParam));
        return true;
    }
    if (message == WM_GESTURE) {
        // A child hands the gesture to its parent with the same handle, so it must not close it
        // here: the parent still has to read it. The climb ends at a window without a parent to
        // send to, which closes the handle.
        HWND parent = (GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) ? GetParent(window) : nullptr;
        if (parent)
            result = SendMessageW(parent, WM_GESTURE, wParam, lParam);
        else
            CloseGestureInfoHandle(reinterpret_cast<HGESTUREINFO>(lParam));
        return true;
    }
    return false;
}

} // namespace winapi::detail

namespace winapi {

using namespace detail;

BOOL RegisterTouchWindow(HWND window, ULONG flags)
{
    noteCall("RegisterTouchWindow", flags);
    if (!IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (flags & ~(TWF_FINETOUCH | TWF_WANTPALM)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard lock(touch().mutex);
    // Registering again replaces the flags.
    touch().touchWindows[window] = flags;
    return TRUE;
}

BOOL UnregisterTouchWindow(HWND window)
{
    if (!IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    std::lock_guard lock(touch().mutex);
    // Succeeds as well for a window that was not registered.
    touch().touchWindows.erase(window);
    return TRUE;
}

BOOL IsTouchWindow(HWND window, ULONG* flags)
{
    std::lock_guard lock(touch().mutex);
    auto it = touch().touchWindows.find(window);
    if (it == touch().touchWindows.end())
        return FALSE;
    // The flags are optional and are left untouched when the result is FALSE.
    if (flags)
        *flags = it->second;
    return TRUE;
}

BOOL GetTouchInputInfo(HTOUCHINPUT input, UINT count, PTOUCHINPUT inputs, int size)
{
    // Checked first, so a requested failure comes back even for valid arguments.
    if (const DWORD error = requestedFailure("GetTouchInputInfo")) {
        SetLastError(error);
        return FALSE;
    }
    TouchState& t = touch();
    std::lock_guard lock(t.mutex);
    auto it = t.inputs.find(reinterpret_cast<std::uintptr_t>(input));
    if (it == t.inputs.end() || size != static_cast<int>(sizeof(TOUCHINPUT)) || !inputs || count == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Copies no more than both sides hold: room for 10 with 2 stored fills 2 entries and leaves
    // the other 8 unchanged.
    const std::size_t n = std::min<std::size_t>(count, it->second.size());
    std::copy_n(it->second.begin(), n, inputs);
    return TRUE;
}

BOOL CloseTouchInputHandle(HTOUCHINPUT input)
{
    return closeHandle(touch().inputs, input);
}

BOOL GetGestureInfo(HGESTUREINFO gesture, PGESTUREINFO info)
{
    TouchState& t = touch();
    std::lock_guard lock(t.mutex);
    auto it = t.gestures.find(reinterpret_cast<std::uintptr_t>(gesture));
    // The caller has to set cbSize before the call. The handle stays open and can be read again.
    if (it == t.gestures.end() || !info || info->cbSize != sizeof(GESTUREINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *info = it->second;
    return TRUE;
}

BOOL CloseGestureInfoHandle(HGESTUREINFO gesture)
{
    return closeHandle(touch().gestures, gesture);
}

} // namespace winapi

namespace winapi::test {

bool touchDown(DWORD id, int x, int y)
{
    return detail::touchContactDown(id, POINT{x, y});
}

bool touchMove(DWORD id, int x, int y)
{
    return detail::touchContactMove(id, POINT{x, y});
}

bool touchUp(DWORD id)
{
    return detail::touchContactUp(id);
}

// Sends straight to the window, past the contact tracking and its frames, and returns the
// handler's answer.
LRESULT sendTouchInput(HWND window, const std::vector<TOUCHINPUT>& inputs)
{
    HTOUCHINPUT input = makeTouchInput(inputs);
    const LRESULT result = SendMessageW(window, WM_TOUCH, MAKEWPARAM(static_cast<WORD>(inputs.size()), 0),
                                        reinterpret_cast<LPARAM>(input));
    // The receiver may have closed the handle already; asking first keeps ERROR_INVALID_HANDLE
    // from being set.
    if (touchHandleOpen(input))
        CloseTouchInputHandle(input);
    return result;
}

LRESULT sendGesture(HWND window, const GESTUREINFO& info)
{
    HGESTUREINFO gesture = makeGestureInfo(info);
    const LRESULT result = SendMessageW(window, WM_GESTURE, info.dwID, reinterpret_cast<LPARAM>(gesture));
    if (gestureHandleOpen(gesture))
        CloseGestureInfoHandle(gesture);
    return result;
}

// Counts both tables, so a difference before and after an operation shows handles left open.
int openTouchHandles()
{
    TouchState& t = touch();
    std::lock_guard lock(t.mutex);
    return static_cast<int>(t.inputs.size() + t.gestures.size());
}

} // namespace winapi::test
