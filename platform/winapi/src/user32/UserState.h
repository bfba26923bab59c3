#pragma once
// Internal: the state shared by every thread's windows and queues. One lock
// guards all of it; it is never held while a window or timer procedure runs.

#include "winapi/user32/window.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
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
};

struct ThreadQueue {
    explicit ThreadQueue(DWORD id) : thread(id) {}

    DWORD thread;
    std::condition_variable changed;
    std::deque<MSG> posted;
    std::deque<std::shared_ptr<SentMessage>> sent;
    std::vector<Timer> timers;
    bool quitPending = false;
    int quitCode = 0;
    UINT_PTR nextThreadTimerId = 0x7000;
    std::uint64_t nextTimerOrder = 0;
    int waiters = 0; // threads blocked in GetMessageW on this queue
    std::vector<std::pair<int, std::function<void()>>> wakeHooks;

    // Under the lock: wakes the thread's waits and its wake hooks.
    void wake();
};

struct WindowClass {
    std::u16string name;
    ATOM atom;
    UINT style;
    WNDPROC procedure;
    HINSTANCE instance;
    HBRUSH background;
    int windowCount = 0;
};

struct Window {
    HWND handle;
    DWORD thread;
    std::shared_ptr<WindowClass> windowClass;
    WNDPROC procedure;
    LONG_PTR userData = 0;
    HWND parent = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    LONG_PTR id = 0;
    HINSTANCE instance = nullptr;
    RECT rect{};
    bool destroying = false;
};

struct UserState {
    std::mutex mutex;
    std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>> queues;
    std::unordered_map<std::uintptr_t, std::shared_ptr<Window>> windows;
    std::unordered_map<std::u16string, std::shared_ptr<WindowClass>> classes; // by folded name
    std::uintptr_t nextWindow = 0x10010;
    ATOM nextAtom = 0xC000;
    int nextHookId = 1;
};

UserState& userState();

// Under the lock. The calling thread's queue, made on first use; it is removed,
// with the thread's windows, when the thread ends.
std::shared_ptr<ThreadQueue> currentQueueLocked();
std::shared_ptr<ThreadQueue> queueOfLocked(DWORD thread);
// Under the lock: the live window, or null.
Window* findWindowLocked(HWND window);

// Under the lock: removes a window from the table, with its posted messages and
// timers.
void forgetWindowLocked(HWND window);

// Calls the window's procedure on the calling thread (which must own it); 0 for
// a window that is gone.
LRESULT callWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace winapi::detail
