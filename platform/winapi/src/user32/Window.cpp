// Window classes and window records: creation, destruction, window data,
// properties, text and procedures.

#include "base/FailureSwitches.h"
#include "base/KernelObject.h"
#include "threads/BuiltinModules.h"
#include "user32/Backend.h"
#include "user32/WindowManager.h"
#include "user32/controls/Control.h"
#include "winapi/user32/menu.h"
#include "winapi/user32/touch.h"

#include <algorithm>
#include <cstring>

#include <unistd.h>

namespace winapi {
namespace detail {
namespace {

// Integer atoms travel in the pointer itself, as MAKEINTATOM makes them. Null is below 0x10000 too
// and counts as an atom here, so callers test for null on their own.
bool isAtom(LPCWSTR name)
{
    return reinterpret_cast<ULONG_PTR>(name) < 0x10000;
}

// Under the lock.
std::shared_ptr<WindowClass> findClassLocked(LPCWSTR name)
{
    UserState& state = userState();
    if (!name)
        return nullptr;
    // The table is keyed by folded name, so an atom needs a scan over the records.
    if (isAtom(name)) {
        const auto atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
        for (auto& [key, c] : state.classes)
            if (c->atom == atom)
                return c;
        return nullptr;
    }
    // Folding matches the key registerClass stored, so "Button" and "BUTTON" find the same record.
    auto it = state.classes.find(foldName(name));
    return it == state.classes.end() ? nullptr : it->second;
}

// Each window of a class allocates this many bytes at most for its extra data.
constexpr int kMaxWindowExtra = 4096;

// Common path of the public and the system registrations. Returns the new atom, or 0 with the last
// error set. The name is copied into the record, so the caller's structure need not outlive the
// call.
ATOM registerClass(const WNDCLASSEXW& wc, bool system)
{
    // Comes before the lock below: registerClass takes that lock for each class it adds, and
    // std::mutex is not recursive. System registrations skip the step.
    if (!system)
        ensureControlClasses(); // the built-in names stay ours
    LPCWSTR name = wc.lpszClassName;
    // The atom test has to precede `*name`, because an atom is not an address that can be read.
    // `!*name` refuses the empty name.
    if (!name || isAtom(name) || !*name || wc.cbWndExtra < 0 || wc.cbWndExtra > kMaxWindowExtra) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    UserState& state = userState();
    std::lock_guard lock(state.mutex);
    std::u16string key = foldName(name);
    if (state.classes.count(key)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    // The 16-bit counter runs from 0xC000 to 0xFFFF and then becomes 0, which is also the failure
    // result. It is not advanced here, so later registrations fail the same way.
    if (state.nextAtom == 0) { // wrapped after 16384 classes
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    auto c = std::make_shared<WindowClass>();
    c->name = name;
    c->atom = state.nextAtom++;
    c->style = wc.style;
    c->procedure = wc.lpfnWndProc;
    c->instance = wc.hInstance;
    c->cursor = wc.hCursor;
    c->icon = wc.hIcon;
    // A class without a small icon uses its large one in both places.
    c->smallIcon = wc.hIconSm ? wc.hIconSm : wc.hIcon;
    c->background = wc.hbrBackground;
    c->windowExtra = wc.cbWndExtra;
    c->system = system;
    state.classes.emplace(std::move(key), c);
    return c->atom;
}

// The records of the desktop and of the message-only root: windows of no
// thread, with no class in the table.
std::shared_ptr<Window> makeRoot(std::uintptr_t handle, const char16_t* className, DWORD style)
{
    auto c = std::make_shared<WindowClass>();
    c->name = className;
    c->atom = 0;
    c->style = 0;
    c->procedure = DefWindowProcW;
    c->instance = nullptr;
    c->background = nullptr;
    auto w = std::make_shared<Window>();
    w->handle = reinterpret_cast<HWND>(handle);
    // Thread 0 means no owner; GetWindowThreadProcessId returns it for the roots.
    w->thread = 0;
    w->windowClass = c;
    w->procedure = DefWindowProcW;
    w->style = style;
    return w;
}

// Spy logs that take messages of this window (by handle or class).
std::vector<std::shared_ptr<SpyLog>> spiesOfLocked(const Window& w)
{
    UserState& state = userState();
    std::vector<std::shared_ptr<SpyLog>> logs;
    auto it = state.spies.find(reinterpret_cast<std::uintptr_t>(w.handle));
    if (it != state.spies.end())
        logs = it->second;
    // The names in classSpies are folded already, so only the window's class name is folded, and
    // only when there is something to compare it with.
    if (!state.classSpies.empty()) {
        const std::u16string cls = foldName(w.windowClass->name);
        for (auto& [name, log] : state.classSpies)
            if (name == cls)
                logs.push_back(log);
    }
    return logs;
}

// Number of procedure calls callWindowProcedure has running on this thread. A spy entry records it
// before it is raised, so an outermost call logs 0 and a message sent from inside that call logs
// 1.
thread_local int t_depth = 0;
// Whether the innermost procedure running on this thread handles a message from another thread.
// The Depth guard in callWindowProcedure sets and restores it.
thread_local bool t_inSendFromOtherThread = false;

} // namespace

// Holds for one call only: callWindowProcedure reads and clears it, so messages the procedure
// sends in turn are not logged as posted.
thread_local bool t_dispatchingPosted = false;

bool inSendFromOtherThread()
{
    return t_inSendFromOtherThread;
}

// Adds 32 to A through Z ('A' 65 becomes 'a' 97) and leaves other characters alone, so names that
// differ in the case of an accented letter stay distinct. The class table, the class spies and the
// property keys all rely on this one folding.
std::u16string foldName(std::u16string_view name)
{
    std::u16string folded(name);
    for (char16_t& c : folded)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c + 32);
    return folded;
}

// The desktop takes handle 0x10010 and the message-only root 0x10020, which leaves 0x10030 for the
// first ordinary window.
UserState::UserState()
{
    auto desktopRecord = makeRoot(nextWindow, u"#32769", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
    nextWindow += 0x10;
    auto rootRecord = makeRoot(nextWindow, u"Message", WS_POPUP);
    nextWindow += 0x10;
    // Both handles are read here because the records are moved into the table just below.
    desktop = desktopRecord->handle;
    messageRoot = rootRecord->handle;
    windows.emplace(reinterpret_cast<std::uintptr_t>(desktop), std::move(desktopRecord));
    windows.emplace(reinterpret_cast<std::uintptr_t>(messageRoot), std::move(rootRecord));
}

// Marks the class as a system one and does not call ensureControlClasses, unlike the public
// registrations.
ATOM registerSystemClass(const WNDCLASSEXW& windowClass)
{
    return registerClass(windowClass, true);
}

namespace {

// A static inside the function is built on first use, so a registrar added during another source
// file's static initialization finds the vector ready, whatever the order of initialization.
std::vector<void (*)()>& classRegistrars()
{
    static std::vector<void (*)()> registrars;
    return registrars;
}

} // namespace

void addClassRegistrar(void (*registrar)())
{
    classRegistrars().push_back(registrar);
}

// Runs the registrars in the order they were added. A registrar must not add another one, since
// growing the vector would invalidate this loop. The user state's lock must not be held, because
// registering a class takes it.
void runClassRegistrars()
{
    for (void (*registrar)() : classRegistrars())
        registrar();
}

void setControlState(HWND window, std::shared_ptr<void> state)
{
    // Declared before the lock guard and so destroyed after it. The destructor of a control state
    // may then call functions that take the lock.
    std::shared_ptr<void> previous; // freed outside the lock
    UserState& user = userState();
    std::lock_guard lock(user.mutex);
    if (Window* w = findWindowLocked(window)) {
        previous = std::move(w->controlState);
        w->controlState = std::move(state);
    }
}

// The returned pointer shares ownership, so the state stays alive for the caller even if the
// window is destroyed meanwhile. Null when the window is gone or has no state.
std::shared_ptr<void> controlState(HWND window)
{
    UserState& user = userState();
    std::lock_guard lock(user.mutex);
    Window* w = findWindowLocked(window);
    return w ? w->controlState : nullptr;
}

// Returns an id for removeMessageObserver, or 0 when the window is gone or already being
// destroyed.
int addMessageObserver(HWND window, MessageObserver observer)
{
    // Guarded by the user state's lock. Ids are unique across windows, not just within one.
    static int nextId = 0;
    UserState& user = userState();
    std::lock_guard lock(user.mutex);
    Window* w = findWindowLocked(window);
    if (!w || w->destroying)
        return 0;
    const int id = ++nextId;
    w->observers.emplace_back(id, std::move(observer));
    return id;
}

// An id that is not found is ignored. A call that had already copied the observer list may still
// run the observer once after this returns.
void removeMessageObserver(HWND window, int id)
{
    MessageObserver doomed; // freed outside the lock
    UserState& user = userState();
    std::lock_guard lock(user.mutex);
    if (Window* w = findWindowLocked(window)) {
        auto& list = w->observers;
        auto it = std::find_if(list.begin(), list.end(), [&](const auto& o) { return o.first == id; });
        if (it != list.end()) {
            doomed = std::move(it->second);
            list.erase(it);
        }
    }
}

// Takes what the call needs under the lock (record, procedure, spies, observers), releases it,
// then runs the observers, writes the spy entries and calls the procedure. An observer that
// replaces the procedure therefore affects the next message, not this one.
LRESULT callWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<Window> keep; // the record outlives a DestroyWindow inside the call
    std::vector<std::shared_ptr<SpyLog>> logs;
    std::vector<MessageObserver> observers;
    WNDPROC procedure = nullptr;
    // Both marks are taken before anything else can run. They are cleared even when the window
    // turns out to be gone, so they cannot stick to a later, unrelated call.
    const bool posted = std::exchange(t_dispatchingPosted, false);
    const bool crossThread = std::exchange(t_sentByOtherThread, false);
    {
        UserState& state = userState();
        std::lock_guard lock(state.mutex);
        auto it = state.windows.find(reinterpret_cast<std::uintptr_t>(window));
        if (it == state.windows.end())
            return 0;
        keep = it->second;
        procedure = keep->procedure;
        // With no spies about, this one atomic read spares each message the search in
        // spiesOfLocked.
        if (state.spyCount.load(std::memory_order_relaxed) > 0)
            logs = spiesOfLocked(*keep);
        // The list is copied so that an observer may add or remove observers while it runs,
        // without disturbing the loop below.
        for (const auto& [id, observer] : keep->observers)
            observers.push_back(observer);
    }
    for (const MessageObserver& observer : observers)
        observer(window, message, wParam, lParam);
    for (auto& log : logs) {
        // Each log has its own mutex, taken here while the user state's lock is free.
        std::lock_guard lock(log->mutex);
        log->entries.push_back(SpyEntry{window, message, wParam, lParam, posted, t_depth});
    }
    // A guard object, so that both thread values are put back when the procedure throws. Saving
    // the outer value matters for nesting: inside a message from another thread, a send within the
    // thread reads false, and true is back once it returns.
    struct Depth {
        explicit Depth(bool crossThread) : outer(t_inSendFromOtherThread)
        {
            ++t_depth;
            t_inSendFromOtherThread = crossThread;
        }
        ~Depth()
        {
            --t_depth;
            t_inSendFromOtherThread = outer;
        }
        bool outer;
    } depth(crossThread);
    // A class may be registered with a null procedure; its windows get the default handling.
    if (!procedure)
        return DefWindowProcW(window, message, wParam, lParam);
    return procedure(window, message, wParam, lParam);
}

std::u16string windowText(HWND window)
{
    UserState& state = userState();
    std::lock_guard lock(state.mutex);
    Window* w = findWindowLocked(window);
    return w ? w->text : std::u16string();
}

// Stores the text without sending a message, and does nothing for a window that is gone.
void storeWindowText(HWND window, std::u16string text)
{
    bool topLevel = false;
    {
        UserState& state = userState();
        std::lock_guard lock(state.mutex);
        Window* w = findWindowLocked(window);
        if (!w)
            return;
        w->text = std::move(text);
        topLevel = w->parent == state.desktop;
    }
    // The backend is called after the lock's scope has ended, and only for windows whose parent is
    // the desktop; the text of a child has no place on the display side.
    if (auto backend = displayBackend(); backend && topLevel)
        backend->windowTextChanged(window);
}

} // namespace detail

using namespace detail;

ATOM RegisterClassW(const WNDCLASSW* windowClass)
{
    if (!windowClass) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = windowClass->style;
    wc.lpfnWndProc = windowClass->lpfnWndProc;
    wc.cbWndExtra = windowClass->cbWndExtra;
    wc.hInstance = windowClass->hInstance;
    wc.hCursor = windowClass->hCursor;
    wc.hbrBackground = windowClass->hbrBackground;
    wc.lpszClassName = windowClass->lpszClassName;
    return registerClass(wc, false);
}

ATOM RegisterClassExW(const WNDCLASSEXW* windowClass)
{
    // The size must match exactly; a structure of another size is refused, not read in part.
    if (!windowClass || windowClass->cbSize != sizeof(WNDCLASSEXW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return registerClass(*windowClass, false);
}

// Accepts a name or an atom; the instance is ignored, as the class table is shared by the whole
// process.
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE)
{
    UserState& state = userState();
    std::lock_guard lock(state.mutex);
    std::shared_ptr<WindowClass> c = findClassLocked(className);
    if (!c) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // makeRecord raises this count for each window it makes, so a class cannot go while it is in
    // use.
    if (c->windowCount > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    // Erases by the record's own name, since the caller may have given an atom. `c` keeps the
    // record alive past the erase.
    state.classes.erase(foldName(c->name));
    return TRUE;
}

namespace {

// The cascade of CW_USEDEFAULT windows: each one a caption lower and to the
// right, starting again at the work area's corner when one would leave it.
POINT cascadePosition(const RECT& work, int width, int height, int& counter)
{
    const int step = fixedMetric(SM_CYCAPTION) + fixedMetric(SM_CYSIZEFRAME);
    // The second attempt runs with the counter at 0. With a step of 30 in a 1600 by 1000 work
    // area, a 1200 by 750 window still fits at counter 8 (240 + 750 = 990). At 9 it would reach
    // 1020, so it goes back to the corner and the counter becomes 1.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const POINT p{work.left + counter * step, work.top + counter * step};
        if (p.x + width <= work.right && p.y + height <= work.bottom) {
            ++counter;
            return p;
        }
        counter = 0;
    }
    // Too large even at the corner: the window is placed there anyway and hangs over the edge.
    ++counter;
    return POINT{work.left, work.top};
}

// Carries what the creation steps need after the lock is released. The visible and show bits are
// kept here because makeRecord strips them from the stored style. A null handle means failure.
struct Creation {
    HWND handle = nullptr;
    bool topLevel = false;
    bool visible = false;
    DWORD showBits = 0; // WS_MINIMIZE, WS_MAXIMIZE asked for at creation
};

// Makes the record; null with the last error set.
Creation makeRecord(DWORD exStyle, LPCWSTR className, DWORD style, int x, int y, int width, int height,
                    HWND parent, HMENU menu, HINSTANCE instance)
{
    // HWND_MESSAGE is a marker and not a window, so it is cleared before the parent is looked up;
    // the window is linked under the message-only root instead.
    const bool messageOnly = parent == HWND_MESSAGE;
    if (messageOnly)
        parent = nullptr;
    const bool child = (style & WS_CHILD) != 0;
    // The work area is asked of the display provider, outside the lock.
    RECT work{};
    // Only x and width are tested. When one of them is CW_USEDEFAULT, the y or height beside it is
    // ignored. Children do not cascade.
    const bool cascade = !child && (x == CW_USEDEFAULT || width == CW_USEDEFAULT);
    if (cascade)
        work = primaryWorkArea();

    Creation made;
    UserState& state = userState();
    std::lock_guard lock(state.mutex);
    std::shared_ptr<WindowClass> c = findClassLocked(className);
    if (!c) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return made;
    }
    Window* parentRecord = nullptr;
    if (parent) {
        parentRecord = findWindowLocked(parent);
        // A parent already being destroyed takes no new children, which its destruction might no
        // longer reach.
        if (!parentRecord || parentRecord->destroying) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return made;
        }
    }
    // A WS_CHILD window needs a real parent, unless it is message-only.
    if (child && !parentRecord && !messageOnly) {
        SetLastError(ERROR_TLW_WITH_WSCHILD);
        return made;
    }
    if (state.nextWindow > 0xFFFFFFF0u) { // handles stay below 2^32 and are never reused
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return made;
    }
    auto w = std::make_shared<Window>();
    w->handle = reinterpret_cast<HWND>(state.nextWindow);
    state.nextWindow += 0x10;
    w->thread = currentQueueLocked()->thread;
    w->windowClass = c;
    w->procedure = c->procedure;
    made.visible = (style & WS_VISIBLE) != 0;
    made.showBits = style & (WS_MINIMIZE | WS_MAXIMIZE);
    // The window stays hidden and unsized by state while the creation messages run;
    // CreateWindowExW applies these bits later through ShowWindow.
    w->style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
    w->exStyle = exStyle;
    w->instance = instance;
    // Zeroed, and sized once by the class; windowData checks its offsets against this size.
    w->extra.assign(static_cast<std::size_t>(c->windowExtra), 0);
    Window* home = nullptr;
    // For a child the menu argument is its control id; otherwise it is a menu handle.
    if (child && parentRecord) {
        home = parentRecord;
        w->id = reinterpret_cast<LONG_PTR>(menu);
    } else {
        home = findWindowLocked(messageOnly ? state.messageRoot : state.desktop);
        w->menu = menu;
        // The owner is the top-level window above the given parent: passing a button in a dialog
        // makes the dialog the owner. A root as parent gives no owner.
        if (parentRecord && !messageOnly && !isRootLocked(parent))
            w->owner = rootLocked(parent);
    }
    made.topLevel = home->handle == state.desktop;

    if (cascade) {
        // The size must be settled before the position, because cascadePosition tests whether the
        // window fits. A 1920 by 1040 work area gives 1440 by 780.
        if (width == CW_USEDEFAULT) {
            width = (work.right - work.left) * 3 / 4;
            height = (work.bottom - work.top) * 3 / 4;
        }
        if (x == CW_USEDEFAULT) {
            const POINT p = cascadePosition(work, width, height, state.input.cascade);
            x = p.x;
            y = p.y;
        }
    } else {
        // Only a child can still carry CW_USEDEFAULT here, and for it the value means 0.
        if (x == CW_USEDEFAULT)
            x = y = 0;
        if (width == CW_USEDEFAULT)
            width = height = 0;
    }
    // The sums are made in 64 bits, since x + width can leave the range of int, where signed
    // overflow is undefined.
    w->window = RECT{x, y, static_cast<LONG>(static_cast<std::int64_t>(x) + width),
                     static_cast<LONG>(static_cast<std::int64_t>(y) + height)};
    // Until WM_NCCALCSIZE has been answered, the client area equals the whole window.
    w->client = w->window;
    w->normal = w->window;
    ++c->windowCount;
    made.handle = w->handle;
    // Taken before `w` is moved into the table. The reference stays valid because the table then
    // owns the same record.
    Window& record = *w;
    state.windows.emplace(reinterpret_cast<std::uintptr_t>(made.handle), std::move(w));
    linkLocked(record, *home, (exStyle & WS_EX_TOPMOST) ? HWND_TOPMOST : HWND_TOP);
    return made;
}

void setWindowRects(HWND window, const RECT& rect, const RECT& client)
{
    UserState& state = userState();
    std::lock_guard lock(state.mutex);
    if (Window* w = findWindowLocked(window)) {
        w->window = rect;
        w->client = client;
        // The restored rectangle follows too, so this suits a window being created, not one that
        // is maximized.
        w->normal = rect;
    }
}

RECT windowRectOf(HWND window)
{
    UserState& state = userState();
    std::lock_guard lock(state.mutex);
    Window* w = findWindowLocked(window);
    return w ? w->window : RECT{};
}

// The creation messages up to WM_CREATE; false when the window is gone.
bool sendCreationMessages(const Creation& made, CREATESTRUCTW& create)
{
    const HWND handle = made.handle;
    RECT rect = windowRectOf(handle);
    // A top-level window is cut down to its maximum tracking size before the first creation
    // message, and the CREATESTRUCT is corrected with it, so WM_NCCREATE reports the final size.
    if (made.topLevel) {
        const MINMAXINFO limits = minMaxInfo(handle);
        const LONG width = std::min<LONG>(rect.right - rect.left, limits.ptMaxTrackSize.x);
        const LONG height = std::min<LONG>(rect.bottom - rect.top, limits.ptMaxTrackSize.y);
        rect.right = rect.left + width;
        rect.bottom = rect.top + height;
        create.cx = width;
        create.cy = height;
        setWindowRects(handle, rect, rect);
    }
    if (!SendMessageW(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create))) {
        // Refused before it existed: the window goes without a message.
        std::shared_ptr<void> state;
        {
            UserState& user = userState();
            std::lock_guard lock(user.mutex);
            // The backend has not heard of this window yet, so there is nothing to tell it, unlike
            // in forgetWindows. The returned control state is freed after the lock's scope.
            state = forgetWindowLocked(handle);
        }
        return false;
    }
    // WM_NCCALCSIZE takes the window rectangle and turns it into the client rectangle in place.
    // The rectangle is read afresh because the WM_NCCREATE handler may have moved the window.
    RECT client = windowRectOf(handle);
    SendMessageW(handle, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&client));
    setWindowRects(handle, windowRectOf(handle), client);
    // The backend is told before WM_CREATE, so the handler already finds the window on the display
    // side; forgetWindows gives the matching windowDestroyed.
    if (made.topLevel)
        if (auto backend = displayBackend())
            backend->windowCreated(handle);
    // By now the window counts as created, so a refusal goes through DestroyWindow with its usual
    // messages, unlike a refusal of WM_NCCREATE.
    if (SendMessageW(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(handle);
        return false;
    }
    // The WM_CREATE handler may have destroyed its own window.
    return IsWindow(handle) != FALSE;
}

} // namespace

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    // The built-in classes must be in the table before makeRecord looks the name up.
    ensureControlClasses();
    // requestedFailure takes the class name as text, so atoms are kept away from it. A nonzero
    // code becomes the last error and no window is made.
    if (className && !isAtom(className))
        if (const DWORD code = requestedFailure("CreateWindowExW", className)) {
            SetLastError(code);
            return nullptr;
        }
    const Creation made = makeRecord(exStyle, className, style, x, y, width, height, parent, menu, instance);
    if (!made.handle)
        return nullptr;
    const HWND handle = made.handle;

    CREATESTRUCTW create{};
    create.lpCreateParams = param;
    create.hInstance = instance;
    create.hMenu = menu;
    create.hwndParent = parent;
    // Position and size come from the record, where CW_USEDEFAULT has been replaced by real
    // numbers. The style is passed as the caller gave it, with the bits makeRecord stripped.
    const RECT rect = windowRectOf(handle);
    create.cy = rect.bottom - rect.top;
    create.cx = rect.right - rect.left;
    create.y = rect.top;
    create.x = rect.left;
    create.style = static_cast<LONG>(style);
    create.lpszName = windowName;
    create.lpszClass = className;
    create.dwExStyle = exStyle;
    try {
        if (!sendCreationMessages(made, create))
            return nullptr;
        sendSizeAndMove(handle, false);
        // Checked again because the messages before may have destroyed the window. Maximized wins
        // when both show bits are given; without WS_VISIBLE neither has an effect.
        if (made.visible && IsWindow(handle)) {
            int command = SW_SHOW;
            if (made.showBits & WS_MAXIMIZE)
                command = SW_SHOWMAXIMIZED;
            else if (made.showBits & WS_MINIMIZE)
                command = SW_SHOWMINIMIZED;
            ShowWindow(handle, command);
        }
    } catch (...) {
        DestroyWindow(handle);
        throw;
    }
    return IsWindow(handle) ? handle : nullptr;
}

namespace {

// Forgets windows outside the lock's scope of their procedures.
void forgetWindows(const std::vector<HWND>& windows)
{
    // Declared outside the locked scope, so the control states are freed when the function ends,
    // with the lock released.
    std::vector<std::shared_ptr<void>> states;
    std::vector<HWND> topLevel;
    {
        UserState& state = userState();
        std::lock_guard lock(state.mutex);
        for (HWND h : windows) {
            Window* w = findWindowLocked(h);
            if (!w)
                continue;
            // Must be noted before forgetWindowLocked takes the window out of the tree.
            if (w->parent == state.desktop)
                topLevel.push_back(h);
            states.push_back(forgetWindowLocked(h));
        }
    }
    if (auto backend = displayBackend())
        for (HWND h : topLevel)
            backend->windowDestroyed(h);
}

} // namespace

// Destroys the owned windows first, then hides the window, moves focus, activation and capture
// away, sends WM_DESTROY from the top down, and finally WM_NCDESTROY from the leaves up,
// forgetting each record after its message. The lock is dropped around each step that runs
// procedures.
BOOL DestroyWindow(HWND window)
{
    std::vector<HWND> owned;
    bool visible = false;
    {
        LockedWindow w(window);
        if (!w)
            return FALSE;
        // Only the thread that made a window may destroy it, and the two roots cannot be
        // destroyed.
        if (w->thread != currentThreadId() || isRootLocked(window)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        // A handler that calls DestroyWindow again on the same window gets success at once, and
        // the messages are not repeated.
        if (w->destroying)
            return TRUE;
        w->destroying = true;
        // Owned windows of other threads are passed over, as this thread could not destroy them.
        for (HWND o : ownedLocked(window))
            if (Window* ow = findWindowLocked(o); ow && ow->thread == w->thread)
                owned.push_back(o);
        visible = (w->style & WS_VISIBLE) != 0;
    }
    std::vector<HWND> doomed{window};
    try {
        for (HWND o : owned)
            DestroyWindow(o);
        if (visible)
            SetWindowPos(window, nullptr, 0, 0, 0, 0,
                         SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        dropFocusFrom(window);
        if (GetActiveWindow() == window)
            activateNextAfter(window);
        dropCaptureFrom(window);

        // WM_DESTROY to the window, then its descendants; children of other
        // threads stay, under the desktop.
        {
            UserState& state = userState();
            std::lock_guard lock(state.mutex);
            // Collected only now, because the messages sent so far may have changed the tree.
            doomed = subtreeLocked(window, false);
            std::vector<HWND> kept;
            for (HWND h : doomed) {
                Window* w = findWindowLocked(h);
                if (!w)
                    continue;
                // A procedure must run on its own thread, so such a child is not sent WM_DESTROY
                // from here. It becomes a top-level window and loses WS_CHILD to match.
                if (w->thread != currentThreadId()) {
                    unlinkLocked(*w);
                    w->style &= ~WS_CHILD;
                    linkLocked(*w, *findWindowLocked(state.desktop), HWND_TOP);
                    continue;
                }
                // Marks the descendants too, so a handler's own DestroyWindow on one of them
                // returns early and no new child or observer can be attached.
                w->destroying = true;
                kept.push_back(h);
            }
            doomed = std::move(kept);
            // Mouse tracking must not keep the handle of a window about to go. The test needs the
            // tree links, so it comes before any record is forgotten.
            auto& tracking = state.input.tracking;
            if (tracking.window && isSelfOrAncestorLocked(window, tracking.window))
                tracking = MouseTracking{};
        }
        for (HWND h : doomed)
            SendMessageW(h, WM_DESTROY, 0, 0);
        // WM_NCDESTROY from the leaves up; each record goes after its message.
        {
            UserState& state = userState();
            std::lock_guard lock(state.mutex);
            // Collected again, since WM_DESTROY handlers may have added or removed windows.
            doomed = subtreeLocked(window, true);
        }
        for (HWND h : doomed) {
            SendMessageW(h, WM_NCDESTROY, 0, 0);
            // Forgotten one at a time, so a parent handling its WM_NCDESTROY finds its children
            // already gone.
            forgetWindows({h});
        }
    } catch (...) {
        // Whatever a procedure throws, the windows go.
        std::vector<HWND> rest;
        {
            UserState& state = userState();
            std::lock_guard lock(state.mutex);
            // The exception may have come after the window itself was forgotten. What is left is
            // removed without further messages, then the exception goes on to the caller.
            if (findWindowLocked(window))
                rest = subtreeLocked(window, true);
        }
        forgetWindows(rest);
        throw;
    }
    return TRUE;
}

BOOL IsWindow(HWND window)
{
    UserState& state = userState();
    std::lock_guard lock(state.mutex);
    return findWindowLocked(window) ? TRUE : FALSE;
}

HWND GetParent(HWND window)
{
    LockedWindow w(window);
    if (!w)
        return nullptr;
    if (isRootLocked(window))
        return nullptr;
    // A child reports its parent, another window its owner, which may be null. The roots are never
    // shown as a parent.
    if (w->style & WS_CHILD)
        return isRootLocked(w->parent) ? nullptr : w->parent;
    return w->owner;
}

DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId)
{
    LockedWindow w(window);
    if (!w)
        return 0;
    // The process id is written only for a window that was found.
    if (processId)
        *processId = static_cast<DWORD>(::getpid());
    return w->thread;
}

namespace {

// These values hold pointers or handles, which 32 bits would cut short, so the 32-bit calls refuse
// them.
bool isPointerIndex(int index)
{
    return index == GWLP_WNDPROC || index == GWLP_HINSTANCE || index == GWLP_HWNDPARENT;
}

// Changes that need more than the lock: reparenting through GWLP_HWNDPARENT,
// a backend told of visibility or opacity.
struct DataChange {
    // Set for a child only; for other windows GWLP_HWNDPARENT changes the owner directly under the
    // lock.
    bool reparent = false;
    HWND newParent = nullptr;
    bool visibilityChanged = false;
    bool visible = false;
    bool opacityChanged = false;
    bool topLevel = false;
};

// `width` is 4 or 8 for extra bytes.
LONG_PTR windowData(HWND window, int index, const LONG_PTR* newValue, int width, DataChange& change)
{
    // A null `newValue` only reads. The result is the previous value; 0 can be that value or a
    // failure, which the last error tells apart.
    LockedWindow w(window);
    if (!w)
        return 0;
    change.topLevel = w->parent == w.state().desktop;
    LONG_PTR old = 0;
    if (index >= 0) {
        const auto offset = static_cast<std::size_t>(index);
        // With 8 extra bytes, offset 4 passes for a width of 4 (4 + 4 = 8) and fails for a width
        // of 8 (12).
        if (offset + static_cast<std::size_t>(width) > w->extra.size()) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        // Copied with memcpy because the offset need not be aligned.
        if (width == 8) {
            std::memcpy(&old, w->extra.data() + offset, 8);
            if (newValue)
                std::memcpy(w->extra.data() + offset, newValue, 8);
        } else {
            // Goes through a signed LONG so that the value is sign-extended: four bytes of 0xFF
            // read back as -1.
            LONG narrow = 0;
            std::memcpy(&narrow, w->extra.data() + offset, 4);
            old = narrow;
            if (newValue) {
                narrow = static_cast<LONG>(*newValue);
                std::memcpy(w->extra.data() + offset, &narrow, 4);
            }
        }
        return old;
    }
    switch (index) {
    case GWLP_WNDPROC:
        old = reinterpret_cast<LONG_PTR>(w->procedure);
        if (newValue)
            w->procedure = reinterpret_cast<WNDPROC>(*newValue);
        return old;
    case GWLP_HINSTANCE:
        old = reinterpret_cast<LONG_PTR>(w->instance);
        if (newValue)
            w->instance = reinterpret_cast<HINSTANCE>(*newValue);
        return old;
    case GWLP_HWNDPARENT:
        if (w->style & WS_CHILD) {
            old = reinterpret_cast<LONG_PTR>(isRootLocked(w->parent) ? nullptr : w->parent);
            if (newValue) {
                // Only noted here; the caller runs SetParent once the lock is released.
                change.reparent = true;
                change.newParent = reinterpret_cast<HWND>(*newValue);
            }
            return old;
        }
        old = reinterpret_cast<LONG_PTR>(w->owner);
        if (newValue) {
            HWND owner = reinterpret_cast<HWND>(*newValue);
            if (owner) {
                if (!findWindowOrFailLocked(owner, Roots::Refused))
                    return 0;
                owner = rootLocked(owner);
                // Walks up the owners so that no cycle can form. If A owns B, making B the owner
                // of A is refused: the walk starts at B and reaches A, the window itself. A handle
                // that no longer finds a window ends the walk.
                for (HWND o = owner; o; o = findWindowLocked(o) ? findWindowLocked(o)->owner : nullptr)
                    if (o == window) {
                        SetLastError(ERROR_INVALID_PARAMETER);
                        return 0;
                    }
            }
            w->owner = owner;
        }
        return old;
    case GWLP_USERDATA:
        old = w->userData;
        if (newValue)
            w->userData = *newValue;
        return old;
    case GWLP_ID:
        old = w->id;
        if (newValue)
            w->id = *newValue;
        return old;
    case GWL_STYLE:
        old = static_cast<LONG>(w->style);
        if (newValue) {
            const DWORD bits = static_cast<DWORD>(*newValue);
            // Has to be worked out before the new style is stored, as it compares the two.
            change.visibilityChanged = ((bits ^ w->style) & WS_VISIBLE) != 0;
            change.visible = (bits & WS_VISIBLE) != 0;
            w->style = bits;
            layoutChanged();
        }
        return old;
    case GWL_EXSTYLE:
        old = static_cast<LONG>(w->exStyle);
        if (newValue) {
            const DWORD bits = static_cast<DWORD>(*newValue);
            // Removing the layered bit also drops the layered attributes, and the backend is told
            // later that the opacity changed.
            if ((w->exStyle & WS_EX_LAYERED) && !(bits & WS_EX_LAYERED)) {
                w->layeredSet = false;
                change.opacityChanged = true;
            }
            w->exStyle = bits;
        }
        return old;
    default:
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
}

// Does the work under the lock through the overload above, then makes the calls that must run
// without it: SetParent and the notices to the backend.
LONG_PTR windowData(HWND window, int index, const LONG_PTR* newValue, int width)
{
    DataChange change;
    const LONG_PTR old = windowData(window, index, newValue, width, change);
    if (change.reparent)
        SetParent(window, change.newParent);
    if (auto backend = displayBackend(); backend && change.topLevel) {
        if (change.visibilityChanged)
            backend->windowShown(window, change.visible);
        if (change.opacityChanged)
            backend->windowOpacityChanged(window);
    }
    return old;
}

} // namespace

LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value)
{
    return windowData(window, index, &value, 8);
}

LONG_PTR GetWindowLongPtrW(HWND window, int index)
{
    return windowData(window, index, nullptr, 8);
}

LONG SetWindowLongW(HWND window, int index, LONG value)
{
    if (isPointerIndex(index)) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    // Widening keeps the sign, so storing -1 as user data sets all 64 bits. The width of 4 matters
    // only for the extra bytes.
    const LONG_PTR wide = value;
    return static_cast<LONG>(windowData(window, index, &wide, 4));
}

LONG GetWindowLongW(HWND window, int index)
{
    if (isPointerIndex(index)) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    // User data wider than 32 bits loses its upper half here.
    return static_cast<LONG>(windowData(window, index, nullptr, 4));
}

namespace {

// The key of a property name: folded text, or "#atom".
std::u16string propertyKey(LPCWSTR name)
{
    // Atom 0xC001 becomes "#49153". A property set under that text has the same key and so is the
    // same property.
    if (isAtom(name)) {
        std::u16string key = u"#";
        for (char c : std::to_string(reinterpret_cast<ULONG_PTR>(name)))
            key.push_back(static_cast<char16_t>(c));
        return key;
    }
    return foldName(name);
}

} // namespace

BOOL SetPropW(HWND window, LPCWSTR name, HANDLE data)
{
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    LockedWindow w(window);
    if (!w)
        return FALSE;
    const std::u16string key = propertyKey(name);
    // Setting an existing property replaces its value and keeps the spelling of the name it was
    // first given.
    for (Property& p : w->properties)
        if (p.key == key) {
            p.value = data;
            return TRUE;
        }
    w->properties.push_back(Property{key, isAtom(name) ? key : std::u16string(name), data});
    return TRUE;
}

// Null means no such property, no such window, or a stored null.
HANDLE GetPropW(HWND window, LPCWSTR name)
{
    if (!name)
        return nullptr;
    LockedWindow w(window);
    if (!w)
        return nullptr;
    const std::u16string key = propertyKey(name);
    for (const Property& p : w->properties)
        if (p.key == key)
            return p.value;
    return nullptr;
}

HANDLE RemovePropW(HWND window, LPCWSTR name)
{
    if (!name)
        return nullptr;
    LockedWindow w(window);
    if (!w)
        return nullptr;
    const std::u16string key = propertyKey(name);
    auto it = std::find_if(w->properties.begin(), w->properties.end(),
                           [&](const Property& p) { return p.key == key; });
    if (it == w->properties.end())
        return nullptr;
    // Read before the erase invalidates the iterator. The property list never frees its values, so
    // the caller decides what becomes of the handle.
    HANDLE value = it->value;
    w->properties.erase(it);
    return value;
}

int EnumPropsExW(HWND window, PROPENUMPROCEXW callback, LPARAM data)
{
    std::vector<Property> properties;
    {
        LockedWindow w(window);
        if (!w)
            return -1;
        // The callbacks run on a copy with the lock released, so they may set or remove
        // properties; such changes do not alter this enumeration.
        properties = w->properties;
    }
    if (!callback || properties.empty())
        return -1;
    int result = -1;
    for (Property& p : properties) {
        // The result of the last callback is returned; 0 stops the enumeration. -1 remains for a
        // window without properties.
        result = callback(window, p.name.data(), p.value, static_cast<ULONG_PTR>(data));
        if (!result)
            break;
    }
    return result;
}

BOOL SetWindowTextW(HWND window, LPCWSTR text)
{
    if (!IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The text goes through the window's procedure, which may handle or refuse WM_SETTEXT; nothing
    // is stored here.
    return SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetWindowTextW(HWND window, LPWSTR buffer, int size)
{
    if (!IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (!buffer || size <= 0)
        return 0;
    // The size counts the terminating null, as WM_GETTEXT defines it, and the result does not.
    return static_cast<int>(
        SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthW(HWND window)
{
    if (!IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return static_cast<int>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
}

HMENU GetMenu(HWND window)
{
    LockedWindow w(window);
    if (!w)
        return nullptr;
    // For a child the menu argument at creation was an id, so it has no menu to report.
    return (w->style & WS_CHILD) ? nullptr : w->menu;
}

BOOL SetMenu(HWND window, HMENU menu)
{
    {
        LockedWindow w(window, Roots::Refused);
        if (!w)
            return FALSE;
        if (w->style & WS_CHILD) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        if (menu && !IsMenu(menu)) {
            SetLastError(ERROR_INVALID_MENU_HANDLE);
            return FALSE;
        }
        // Setting the same menu again leaves the frame alone.
        if (w->menu == menu)
            return TRUE;
        w->menu = menu;
    }
    // The menu bar takes its rows from the client area, so the frame must be computed anew. The
    // lock has been released by now, because this sends messages.
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

BOOL InSendMessage()
{
    return inSendFromOtherThread() ? TRUE : FALSE;
}

// Calls the procedure directly, without observers, spy entries or a change of depth, so a message
// handed down a chain of subclass procedures is logged once.
LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!procedure)
        return 0;
    return procedure(window, message, wParam, lParam);
}

namespace {

// The optional entry points a caller looks up by name.
[[maybe_unused]] const bool g_user32Exports = [] {
    // The lambda runs during static initialization, so the names are registered without anyone
    // calling into this code; the constant exists only to trigger it.
    static const BuiltinExport exports[] = {
        {"TrackMouseEvent", exportOf(&TrackMouseEvent)},
        {"SetLayeredWindowAttributes", exportOf(&SetLayeredWindowAttributes)},
        {"GetLayeredWindowAttributes", exportOf(&GetLayeredWindowAttributes)},
        {"RegisterTouchWindow", exportOf(&RegisterTouchWindow)},
        {"UnregisterTouchWindow", exportOf(&UnregisterTouchWindow)},
        {"IsTouchWindow", exportOf(&IsTouchWindow)},
        {"GetTouchInputInfo", exportOf(&GetTouchInputInfo)},
        {"CloseTouchInputHandle", exportOf(&CloseTouchInputHandle)},
        {"GetGestureInfo", exportOf(&GetGestureInfo)},
        {"CloseGestureInfoHandle", exportOf(&CloseGestureInfoHandle)},
        {"SetGestureConfig", exportOf(&SetGestureConfig)},
    };
    registerBuiltinModule("user32.dll", exports);
    return true;
}();

} // namespace

} // namespace winapi
