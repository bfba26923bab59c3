#pragma once
// Internal: the state shared by every thread's windows and queues. One lock
// guards all of it; it is never held while a window or timer procedure, a
// hook or a provider runs. Records are held by shared pointers, so a record a
// caller took stays readable while its window is destroyed; every call looks
// a window up by handle again after it has sent a message.

#include "gdi32/Region.h"
#include "gdi32/Surface.h"
#include "winapi/user32/input.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace winapi::detail {

struct ThreadQueue;

// A message sent from another thread; the sender waits until `done`.
struct SentMessage {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result = 0;
    bool done = false;
    std::shared_ptr<ThreadQueue> sender;
};

struct Timer {
    HWND window;
    UINT_PTR id;
    UINT interval;
    TIMERPROC procedure;
    std::uint64_t due;
    std::uint64_t order; // ties between timers due at once go by creation
    // A timer of the window manager itself (hover tracking): runs at retrieval
    // instead of giving WM_TIMER, then ends.
    std::function<void()> internal;
};

// Where the routing sends an input record.
struct RoutedInput {
    enum class Outcome { Message, Dropped, Blocked, Moved } outcome = Outcome::Dropped;
    MSG message{};
    LRESULT hit = 0;       // the hit code of a mouse message
    HWND target = nullptr; // the window of a mouse message, or the disabled window that blocked it
    DWORD thread = 0;      // Moved: the thread the record belongs to
};

// A raw input record at screen coordinates, as the display backend or the
// harness delivers it. It is turned into a message when its thread retrieves it.
struct InputRecord {
    enum class Kind { Move, ButtonDown, ButtonUp, Wheel, HorizontalWheel, KeyDown, KeyUp };
    Kind kind = Kind::Move;
    POINT point{};              // the pointer (all kinds)
    int button = 0;             // 0 left, 1 right, 2 middle, 3 and 4 the extra buttons
    int delta = 0;              // wheel: WHEEL_DELTA per step, positive away from the user
    int virtualKey = 0;         // keys: a generic or left/right code
    WORD scanCode = 0;          // keys: set-1 scan code
    bool extended = false;      // keys: the extended flag
    bool hasCharacters = false; // keys: `characters` holds what the key produced
    std::u16string characters;
    DWORD time = 0;

    // Set by the queue: the record's number, and its routing once made.
    std::uint64_t serial = 0;
    bool routed = false;
    RoutedInput routing;

    bool isMouse() const { return kind != Kind::KeyDown && kind != Kind::KeyUp; }
    bool isWheel() const { return kind == Kind::Wheel || kind == Kind::HorizontalWheel; }
};

// The calling thread's blocking wait, given the milliseconds until the next
// timer (or the hang deadline), -1 for none. It returns when something may
// have arrived; the caller looks again.
using WaitHook = std::function<void(int timeoutMs)>;

// A descriptor polled by the default wait (the X connection, say); `ready`
// runs on the queue's thread with the poll events that occurred.
struct WaitSource {
    int id;
    int fd;
    short events;
    std::shared_ptr<std::function<void(short revents)>> ready;
};

// Told when wait sources come and go, so that a main-loop join can mirror them.
struct WaitSourceObserver {
    std::function<void(const WaitSource&)> added;
    std::function<void(int id)> removed;
};

struct ThreadQueue {
    explicit ThreadQueue(DWORD id) : thread(id) {}
    ~ThreadQueue();

    DWORD thread;
    std::condition_variable changed;
    std::deque<MSG> posted;
    std::deque<std::shared_ptr<SentMessage>> sent;
    std::deque<InputRecord> input;
    std::vector<Timer> timers;
    bool quitPending = false;
    int quitCode = 0;
    UINT_PTR nextThreadTimerId = 0x7000;
    std::uint64_t nextTimerOrder = 0;
    std::uint64_t nextInputSerial = 1;
    int waiters = 0; // threads blocked in GetMessageW on this queue
    std::vector<std::pair<int, std::function<void()>>> wakeHooks;
    int eventFd = -1; // written by wake(); made with the queue

    std::vector<std::pair<int, WaitHook>> waitHooks; // the last one waits
    std::vector<WaitSource> waitSources;
    std::vector<std::pair<int, WaitSourceObserver>> waitSourceObservers;
    std::function<void()> idleHook;
    int paintsPending = 0; // windows of the thread that need WM_PAINT

    // Key state as of the last retrieved input (0x80 down, 0x01 toggled);
    // `keyKnown` marks the keys input has reported.
    std::array<BYTE, 256> keys{};
    std::array<bool, 256> keyKnown{};
    bool altAlone = false; // Alt went down and no other key since
    // The key message retrieved last and the characters of its record.
    MSG lastKey{};
    bool lastKeyHasCharacters = false;
    std::u16string lastKeyCharacters;

    POINT lastPosition{};
    DWORD lastTime = 0;

    // Under the lock: wakes the thread's waits and its wake hooks.
    void wake();
};

struct WindowClass {
    std::u16string name;
    ATOM atom;
    UINT style;
    WNDPROC procedure;
    HINSTANCE instance;
    HCURSOR cursor = nullptr;
    HICON icon = nullptr;
    HICON smallIcon = nullptr;
    HBRUSH background;
    int windowExtra = 0;
    bool system = false; // a class of the stand-in itself
    int windowCount = 0;
};

struct Property {
    std::u16string key; // folded
    std::u16string name;
    HANDLE value;
};

struct Window {
    HWND handle;
    DWORD thread;
    std::shared_ptr<WindowClass> windowClass;
    WNDPROC procedure;
    LONG_PTR userData = 0;
    HWND parent = nullptr; // the desktop (or the message-only root) for top-level windows
    HWND owner = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    LONG_PTR id = 0;
    HINSTANCE instance = nullptr;
    HMENU menu = nullptr;
    int menuRows = 1; // of the menu bar, set by WM_NCCALCSIZE's default
    RECT window{};    // in the parent's client coordinates
    RECT client{};    // in the parent's client coordinates
    RECT normal{};    // the rectangle of the restored window, same coordinates
    bool restoreToMaximized = false;
    std::vector<HWND> children; // z-order, topmost first
    std::u16string text;
    std::vector<Property> properties;
    std::vector<BYTE> extra;
    std::optional<RegionRects> region; // window coordinates
    bool layeredSet = false;
    COLORREF layeredKey = 0;
    BYTE layeredAlpha = 255;
    DWORD layeredFlags = 0;
    bool hiddenWithOwner = false;
    // Painting: the update region (client coordinates), a pending erase, a
    // dirty frame, RDW_INTERNALPAINT; `paintQueued` counts in the queue's
    // paintsPending. A top-level window's surface.
    Rgn update;
    bool erasePending = false;
    bool framePending = false;
    bool internalPaint = false;
    bool paintQueued = false;
    std::shared_ptr<Surface> surface;
    HICON smallIcon = nullptr;
    HICON bigIcon = nullptr;
    bool destroying = false;
    std::shared_ptr<void> controlState; // freed after WM_NCDESTROY
    // Called before the procedure chain (addMessageObserver); dropped with the record.
    std::vector<std::pair<int, std::function<void(HWND, UINT, WPARAM, LPARAM)>>> observers;
    std::shared_ptr<void> scrollBars; // the WS_HSCROLL / WS_VSCROLL states
};

struct MouseTracking {
    HWND window = nullptr;
    DWORD flags = 0;
    DWORD hoverTime = 400;
    POINT hoverOrigin{};
    UINT_PTR hoverTimer = 0;
};

struct LastClick {
    HWND window = nullptr;
    int button = -1;
    bool client = true;
    POINT point{};
    DWORD time = 0;
};

// The input state of the process (one, as if every thread were attached).
struct InputState {
    HWND focus = nullptr;
    HWND active = nullptr;
    HWND capture = nullptr;
    POINT cursor{};
    HCURSOR shape = nullptr;
    MouseTracking tracking;
    LastClick lastClick;
    int cascade = 0;       // CW_USEDEFAULT windows placed so far
    DWORD mouseThread = 0; // the thread the last mouse record went to
};

// One record per message reaching a spied window's procedure.
struct SpyEntry {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool posted;
    int depth; // procedure calls already running on the thread
};

struct SpyLog {
    std::mutex mutex;
    std::vector<SpyEntry> entries;
};

struct UserState {
    UserState();

    std::mutex mutex;
    std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>> queues;
    std::unordered_map<std::uintptr_t, std::shared_ptr<Window>> windows;
    std::unordered_map<std::u16string, std::shared_ptr<WindowClass>> classes; // by folded name
    std::uintptr_t nextWindow = 0x10010;
    ATOM nextAtom = 0xC000;
    int nextHookId = 1;
    HWND desktop = nullptr;
    HWND messageRoot = nullptr;
    InputState input;

    std::unordered_map<std::uintptr_t, std::vector<std::shared_ptr<SpyLog>>> spies;
    std::vector<std::pair<std::u16string, std::shared_ptr<SpyLog>>> classSpies; // by folded class name
    std::atomic<int> spyCount{0};
};

UserState& userState();

// Under the lock. The calling thread's queue, made on first use; it is removed,
// with the thread's windows, when the thread ends.
std::shared_ptr<ThreadQueue> currentQueueLocked();
std::shared_ptr<ThreadQueue> queueOfLocked(DWORD thread);
// Under the lock: the live window, or null.
Window* findWindowLocked(HWND window);

// Whether a lookup takes the desktop and the message-only root as windows.
enum class Roots { Allowed, Refused };
// Under the lock: the live window, or null with ERROR_INVALID_WINDOW_HANDLE
// (the roots too when refused).
Window* findWindowOrFailLocked(HWND window, Roots roots = Roots::Allowed);

// The lookup of a call on one window: takes the user state's lock for its
// life (or until unlock) and finds the window as findWindowOrFailLocked
// does; test it before use.
class LockedWindow {
public:
    explicit LockedWindow(HWND window, Roots roots = Roots::Allowed);
    LockedWindow(const LockedWindow&) = delete;
    LockedWindow& operator=(const LockedWindow&) = delete;

    explicit operator bool() const { return m_window != nullptr; }
    Window& operator*() const { return *m_window; }
    Window* operator->() const { return m_window; }
    UserState& state() const { return m_state; }
    void unlock() { m_lock.unlock(); }

private:
    UserState& m_state;
    std::unique_lock<std::mutex> m_lock;
    Window* m_window;
};

// Under the lock: removes a window from the table and the tree, with its posted
// messages, timers and input state references. Its record lives on while others
// hold it; the control state is returned so that it is freed outside the lock.
std::shared_ptr<void> forgetWindowLocked(HWND window);

// Calls the window's procedure on the calling thread (which must own it); 0 for
// a window that is gone. Keeps the record alive during the call and feeds the
// spies.
LRESULT callWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Class names compare without regard to (ASCII) case.
std::u16string foldName(std::u16string_view name);

} // namespace winapi::detail
