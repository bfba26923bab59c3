// The per-thread message queues: posting, sending, retrieval and timers.

#include "user32/MessageQueue.h"

#include "base/KernelObject.h"
#include "user32/Clock.h"
#include "user32/UserState.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <optional>

namespace winapi {
namespace detail {
namespace {

const HWND kThreadMessagesOnly = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1));

void finishSent(SentMessage& sent, LRESULT result)
{
    sent.result = result;
    sent.done = true;
    if (sent.sender)
        sent.sender->changed.notify_all();
}

// Ends a thread's USER32 state: its queue (waking whoever sent it messages) and
// its windows, which go without messages as the thread is gone.
void releaseThreadQueue(DWORD thread)
{
    std::vector<std::shared_ptr<Window>> doomed; // destroyed outside the lock
    std::shared_ptr<ThreadQueue> queue;
    UserState& state = userState();
    std::lock_guard lock(state.mutex);
    auto it = state.queues.find(thread);
    if (it == state.queues.end())
        return;
    queue = std::move(it->second);
    state.queues.erase(it);
    for (auto& sent : queue->sent)
        finishSent(*sent, 0);
    queue->sent.clear();
    for (auto w = state.windows.begin(); w != state.windows.end();) {
        if (w->second->thread == thread) {
            --w->second->windowClass->windowCount;
            doomed.push_back(std::move(w->second));
            w = state.windows.erase(w);
        } else {
            ++w;
        }
    }
}

struct ThreadQueueOwner {
    DWORD thread = 0;
    ~ThreadQueueOwner()
    {
        if (thread)
            releaseThreadQueue(thread);
    }
};

void armThreadCleanup(DWORD thread)
{
    thread_local ThreadQueueOwner owner;
    owner.thread = thread;
}

bool inRange(UINT message, UINT first, UINT last)
{
    if (first > last || (first == 0 && last == 0))
        return true;
    return message >= first && message <= last;
}

// Under the lock: does a message of `target` pass the window filter?
bool windowMatches(HWND filter, HWND target)
{
    if (!filter)
        return true;
    if (filter == kThreadMessagesOnly)
        return target == nullptr;
    for (int depth = 0; target && depth < 1000; ++depth) {
        if (target == filter)
            return true;
        Window* w = findWindowLocked(target);
        target = w ? w->parent : nullptr;
    }
    return false;
}

MSG makeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG msg{};
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = static_cast<DWORD>(tickCount());
    return msg;
}

// Processes the oldest message sent to `queue` (the calling thread's); the lock
// is released while the procedure runs.
void processSentLocked(std::unique_lock<std::mutex>& lock, ThreadQueue& queue)
{
    std::shared_ptr<SentMessage> sent = std::move(queue.sent.front());
    queue.sent.pop_front();
    lock.unlock();
    LRESULT result = 0;
    try {
        result = callWindowProcedure(sent->window, sent->message, sent->wParam, sent->lParam);
    } catch (...) {
        lock.lock();
        finishSent(*sent, 0);
        throw;
    }
    lock.lock();
    finishSent(*sent, result);
}

std::uint64_t nextDue(const Timer& timer, std::uint64_t now)
{
    std::uint64_t missed = (now - timer.due) / timer.interval;
    return timer.due + (missed + 1) * timer.interval;
}

enum class Retrieval { Message, Nothing, BadWindow };

Retrieval retrieve(MSG* out, HWND filter, UINT first, UINT last, bool remove, bool wait)
{
    UserState& state = userState();
    std::unique_lock lock(state.mutex);
    std::shared_ptr<ThreadQueue> queue = currentQueueLocked();
    for (;;) {
        if (filter && filter != kThreadMessagesOnly) {
            Window* w = findWindowLocked(filter);
            if (!w || w->thread != queue->thread)
                return Retrieval::BadWindow;
        }
        if (!queue->sent.empty()) {
            processSentLocked(lock, *queue);
            continue;
        }
        for (auto it = queue->posted.begin(); it != queue->posted.end(); ++it) {
            if (inRange(it->message, first, last) && windowMatches(filter, it->hwnd)) {
                *out = *it;
                if (remove)
                    queue->posted.erase(it);
                return Retrieval::Message;
            }
        }
        // WM_QUIT passes any range filter but is a thread message.
        if (queue->quitPending && (!filter || filter == kThreadMessagesOnly)) {
            *out = makeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(queue->quitCode), 0);
            if (remove)
                queue->quitPending = false;
            return Retrieval::Message;
        }
        const std::uint64_t now = tickCount();
        Timer* due = nullptr;
        std::optional<std::uint64_t> earliest;
        if (inRange(WM_TIMER, first, last)) {
            for (Timer& t : queue->timers) {
                if (!windowMatches(filter, t.window))
                    continue;
                if (t.due <= now && (!due || t.due < due->due || (t.due == due->due && t.order < due->order)))
                    due = &t;
                if (!earliest || t.due < *earliest)
                    earliest = t.due;
            }
        }
        if (due) {
            *out = makeMessage(due->window, WM_TIMER, due->id, reinterpret_cast<LPARAM>(due->procedure));
            if (remove)
                due->due = nextDue(*due, now);
            return Retrieval::Message;
        }
        if (!wait)
            return Retrieval::Nothing;
        ++queue->waiters;
        if (earliest)
            queue->changed.wait_for(lock, std::chrono::milliseconds(*earliest - now));
        else
            queue->changed.wait(lock);
        --queue->waiters;
    }
}

} // namespace

void ThreadQueue::wake()
{
    changed.notify_all();
    for (auto& [id, hook] : wakeHooks)
        hook();
}

UserState& userState()
{
    static UserState* state = new UserState; // outlives every thread's cleanup
    return *state;
}

std::shared_ptr<ThreadQueue> currentQueueLocked()
{
    UserState& state = userState();
    const DWORD thread = currentThreadId();
    auto it = state.queues.find(thread);
    if (it != state.queues.end())
        return it->second;
    auto queue = std::make_shared<ThreadQueue>(thread);
    state.queues.emplace(thread, queue);
    armThreadCleanup(thread);
    return queue;
}

std::shared_ptr<ThreadQueue> queueOfLocked(DWORD thread)
{
    UserState& state = userState();
    auto it = state.queues.find(thread);
    return it == state.queues.end() ? nullptr : it->second;
}

Window* findWindowLocked(HWND window)
{
    UserState& state = userState();
    auto it = state.windows.find(reinterpret_cast<std::uintptr_t>(window));
    return it == state.windows.end() ? nullptr : it->second.get();
}

void forgetWindowLocked(HWND window)
{
    UserState& state = userState();
    auto it = state.windows.find(reinterpret_cast<std::uintptr_t>(window));
    if (it == state.windows.end())
        return;
    std::shared_ptr<Window> w = std::move(it->second);
    state.windows.erase(it);
    --w->windowClass->windowCount;
    if (auto queue = queueOfLocked(w->thread)) {
        auto& posted = queue->posted;
        posted.erase(
            std::remove_if(posted.begin(), posted.end(), [&](const MSG& m) { return m.hwnd == window; }),
            posted.end());
        auto& timers = queue->timers;
        timers.erase(
            std::remove_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.window == window; }),
            timers.end());
    }
}

bool queueHasWork(int* timeoutMs)
{
    UserState& state = userState();
    std::lock_guard lock(state.mutex);
    std::shared_ptr<ThreadQueue> queue = currentQueueLocked();
    if (timeoutMs)
        *timeoutMs = -1;
    if (!queue->sent.empty() || !queue->posted.empty() || queue->quitPending)
        return true;
    if (queue->timers.empty())
        return false;
    const std::uint64_t now = tickCount();
    std::uint64_t earliest = UINT64_MAX;
    for (const Timer& t : queue->timers)
        earliest = std::min(earliest, t.due);
    if (earliest <= now)
        return true;
    if (timeoutMs)
        *timeoutMs = static_cast<int>(std::min<std::uint64_t>(earliest - now, INT_MAX));
    return false;
}

int addQueueWakeHook(std::function<void()> hook)
{
    UserState& state = userState();
    std::lock_guard lock(state.mutex);
    std::shared_ptr<ThreadQueue> queue = currentQueueLocked();
    int id = state.nextHookId++;
    queue->wakeHooks.emplace_back(id, std::move(hook));
    return id;
}

void removeQueueWakeHook(int id)
{
    std::function<void()> doomed; // its captures go outside the lock
    UserState& state = userState();
    std::lock_guard lock(state.mutex);
    for (auto& [thread, queue] : state.queues) {
        auto& hooks = queue->wakeHooks;
        auto it = std::find_if(hooks.begin(), hooks.end(), [&](const auto& h) { return h.first == id; });
        if (it != hooks.end()) {
            doomed = std::move(it->second);
            hooks.erase(it);
            return;
        }
    }
}

} // namespace detail

using namespace detail;

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    UserState& state = userState();
    std::lock_guard lock(state.mutex);
    std::shared_ptr<ThreadQueue> queue;
    if (!window) {
        queue = currentQueueLocked();
    } else if (Window* w = findWindowLocked(window)) {
        queue = queueOfLocked(w->thread);
    }
    if (!queue) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    queue->posted.push_back(makeMessage(window, message, wParam, lParam));
    queue->wake();
    return TRUE;
}

BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    UserState& state = userState();
    std::lock_guard lock(state.mutex);
    std::shared_ptr<ThreadQueue> queue =
        threadId == currentThreadId() ? currentQueueLocked() : queueOfLocked(threadId);
    if (!queue) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    queue->posted.push_back(makeMessage(nullptr, message, wParam, lParam));
    queue->wake();
    return TRUE;
}

void PostQuitMessage(int exitCode)
{
    UserState& state = userState();
    std::lock_guard lock(state.mutex);
    std::shared_ptr<ThreadQueue> queue = currentQueueLocked();
    queue->quitPending = true;
    queue->quitCode = exitCode;
    queue->wake();
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    UserState& state = userState();
    std::unique_lock lock(state.mutex);
    Window* w = findWindowLocked(window);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    std::shared_ptr<ThreadQueue> self = currentQueueLocked();
    if (w->thread == self->thread) {
        lock.unlock();
        return callWindowProcedure(window, message, wParam, lParam);
    }
    std::shared_ptr<ThreadQueue> target = queueOfLocked(w->thread);
    if (!target)
        return 0;
    auto sent = std::make_shared<SentMessage>();
    sent->window = window;
    sent->message = message;
    sent->wParam = wParam;
    sent->lParam = lParam;
    sent->sender = self;
    target->sent.push_back(sent);
    target->wake();
    // While waiting, serve what others send us, so that two threads sending to
    // each other do not deadlock.
    while (!sent->done) {
        if (!self->sent.empty())
            processSentLocked(lock, *self);
        else
            self->changed.wait(lock);
    }
    return sent->result;
}

BOOL GetMessageW(LPMSG message, HWND window, UINT first, UINT last)
{
    if (!message) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (retrieve(message, window, first, last, true, true) == Retrieval::BadWindow) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    return message->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessageW(LPMSG message, HWND window, UINT first, UINT last, UINT removeFlags)
{
    if (!message) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    switch (retrieve(message, window, first, last, (removeFlags & PM_REMOVE) != 0, false)) {
    case Retrieval::Message:
        return TRUE;
    case Retrieval::BadWindow:
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    case Retrieval::Nothing:
        break;
    }
    return FALSE;
}

BOOL TranslateMessage(const MSG*)
{
    return FALSE;
}

LRESULT DispatchMessageW(const MSG* message)
{
    if (!message) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (message->message == WM_TIMER && message->lParam) {
        // Only the procedure of a live timer is called: lParam of a posted
        // WM_TIMER is no licence to call an arbitrary address.
        TIMERPROC procedure = nullptr;
        {
            UserState& state = userState();
            std::lock_guard lock(state.mutex);
            std::shared_ptr<ThreadQueue> queue = currentQueueLocked();
            for (const Timer& t : queue->timers)
                if (t.window == message->hwnd && t.id == message->wParam &&
                    reinterpret_cast<LPARAM>(t.procedure) == message->lParam)
                    procedure = t.procedure;
        }
        if (procedure)
            procedure(message->hwnd, WM_TIMER, message->wParam, static_cast<DWORD>(tickCount()));
        return 0;
    }
    if (!message->hwnd)
        return 0;
    {
        UserState& state = userState();
        std::lock_guard lock(state.mutex);
        Window* w = findWindowLocked(message->hwnd);
        if (!w || w->thread != currentThreadId()) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
    }
    return callWindowProcedure(message->hwnd, message->message, message->wParam, message->lParam);
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT milliseconds, TIMERPROC procedure)
{
    // An interval of 0 would make a timer that is always due.
    if (static_cast<int>(milliseconds) <= 0)
        milliseconds = 1;
    UserState& state = userState();
    std::lock_guard lock(state.mutex);
    std::shared_ptr<ThreadQueue> queue = currentQueueLocked();
    if (window) {
        Window* w = findWindowLocked(window);
        if (!w || w->thread != queue->thread) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
    }
    auto existing = std::find_if(queue->timers.begin(), queue->timers.end(),
                                 [&](const Timer& t) { return t.window == window && t.id == id; });
    if (!window && existing == queue->timers.end()) {
        do {
            id = queue->nextThreadTimerId++;
        } while (std::any_of(queue->timers.begin(), queue->timers.end(),
                             [&](const Timer& t) { return !t.window && t.id == id; }));
    }
    const std::uint64_t due = tickCount() + milliseconds;
    if (existing != queue->timers.end()) {
        existing->interval = milliseconds;
        existing->procedure = procedure;
        existing->due = due;
    } else {
        queue->timers.push_back(Timer{window, id, milliseconds, procedure, due, queue->nextTimerOrder++});
    }
    queue->wake();
    return id;
}

BOOL KillTimer(HWND window, UINT_PTR id)
{
    UserState& state = userState();
    std::lock_guard lock(state.mutex);
    std::shared_ptr<ThreadQueue> queue = currentQueueLocked();
    if (window) {
        Window* w = findWindowLocked(window);
        if (!w || w->thread != queue->thread) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
    }
    auto& timers = queue->timers;
    auto it = std::find_if(timers.begin(), timers.end(),
                           [&](const Timer& t) { return t.window == window && t.id == id; });
    if (it == timers.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    timers.erase(it);
    return TRUE;
}

} // namespace winapi
