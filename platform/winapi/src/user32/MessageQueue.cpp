// The per-thread message queues: posting, sending, retrieval with input,
// timers and the blocking wait.

#include "user32/MessageQueue.h"

#include "base/KernelObject.h"
#include "user32/Backend.h"
#include "user32/Clock.h"
#include "user32/WindowManager.h"

#include <posix/Retry.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <optional>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace winapi {
namespace detail {
namespace {

// Filter value -1: windowMatches then accepts messages without a window and nothing else, and
// retrieve skips its window check and painting for it.
const HWND kThreadMessagesOnly = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1));

// Called with the state lock held, since the sender's wait loop in SendMessageW reads done and
// result under that lock. Setting done is what ends the loop; the notification just makes the
// sender look again.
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
    // Declared before the lock, so it is destroyed after the lock is released. The same goes for
    // the queue reference below, whose destructor closes the eventfd and drops the hooks with
    // their captures.
    std::vector<std::shared_ptr<void>> doomed; // freed outside the lock
    std::shared_ptr<ThreadQueue> queue;
    UserState& state = userState();
    std::lock_guard lock(state.mutex);
    auto it = state.queues.find(thread);
    if (it == state.queues.end())
        return;
    queue = std::move(it->second);
    state.queues.erase(it);
    // Senders blocked on this thread would otherwise wait forever, as nobody is left to run their
    // messages; they get 0 as the result.
    for (auto& sent : queue->sent)
        finishSent(*sent, 0);
    queue->sent.clear();
    // Handles are gathered first, so that forgetting a window cannot disturb the loop over the
    // map. Root windows are left alone even if this thread is recorded as their owner.
    std::vector<HWND> windows;
    for (auto& [key, w] : state.windows)
        if (w->thread == thread && !isRootLocked(w->handle))
            windows.push_back(w->handle);
    for (HWND h : windows)
        doomed.push_back(forgetWindowLocked(h));
}

// Its destructor runs at thread exit and releases the queue. A thread value of 0 means it was not
// armed, and nothing happens.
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
    // Constructed on the thread's first pass through here, which also registers the destructor for
    // thread exit. Later calls just store the id again.
    thread_local ThreadQueueOwner owner;
    owner.thread = thread;
}

// Both bounds 0 means no filter, and so does a reversed range. For example 0x200 to 0x20A takes
// 0x205 but not 0x100, while 5 to 3 takes everything.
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
    // Walks up the parents, so a filter on a window also takes messages for its descendants. The
    // depth limit ends the walk if the parent links should form a loop.
    for (int depth = 0; target && depth < 10000; ++depth) {
        if (target == filter)
            return true;
        Window* w = findWindowLocked(target);
        target = w ? w->parent : nullptr;
    }
    return false;
}

// Under the lock.
MSG makeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG msg{};
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    // Cut to 32 bits, so message times wrap around; timer due times stay in 64 bits and are not
    // affected.
    msg.time = static_cast<DWORD>(tickCount());
    msg.pt = userState().input.cursor;
    return msg;
}

// Processes the oldest message sent to `queue` (the calling thread's); the lock
// is released while the procedure runs.
void processSentLocked(std::unique_lock<std::mutex>& lock, ThreadQueue& queue)
{
    // Taken off the queue before the lock is released: the procedure may retrieve or send messages
    // itself, and such a nested call must not find this message again. The front is read
    // unchecked, so callers test that the queue is not empty.
    std::shared_ptr<SentMessage> sent = std::move(queue.sent.front());
    queue.sent.pop_front();
    lock.unlock();
    LRESULT result = 0;
    try {
        t_sentByOtherThread = true;
        result = callWindowProcedure(sent->window, sent->message, sent->wParam, sent->lParam);
    } catch (...) {
        // The sender must be released even when the procedure throws, or it would wait forever.
        // The lock is also taken again, because callers expect to hold it on either way out.
        lock.lock();
        finishSent(*sent, 0);
        throw;
    }
    lock.lock();
    finishSent(*sent, result);
}

// Moves a due timer to its first tick after now and drops the ticks it missed, keeping the
// original rhythm. With due 100, interval 30 and now 170, two ticks were missed and the result is
// 190. Needs due <= now and a nonzero interval; SetTimer raises 0 to 1.
std::uint64_t nextDue(const Timer& timer, std::uint64_t now)
{
    std::uint64_t missed = (now - timer.due) / timer.interval;
    return timer.due + (missed + 1) * timer.interval;
}

// One setting for the whole process. Its mutex is held just long enough to copy or replace the
// fields; retrieve calls onHang after releasing it.
struct HangGuard {
    std::mutex mutex; // a leaf lock
    int milliseconds = 0;
    std::function<void(const std::string&)> onHang;
};

HangGuard& hangGuard()
{
    // Allocated and not freed, so threads still waiting while the process shuts down can go on
    // using it.
    static HangGuard* guard = new HangGuard;
    return *guard;
}

// A stack of the loops running on this thread, innermost last. It stores bare pointers, so a name
// must live at least as long as its LoopName object; a string literal does.
thread_local std::vector<const char*> t_loopNames;

// The default wait: the queue's eventfd and the wait sources, up to the timeout.
void defaultWait(const std::shared_ptr<ThreadQueue>& queue, int timeoutMs)
{
    // The sources are copied because poll and the callbacks run without the lock. The copies share
    // the callback by pointer, so it stays alive even if its source is removed meanwhile.
    std::vector<WaitSource> sources;
    int eventFd = -1;
    {
        UserState& state = userState();
        std::lock_guard lock(state.mutex);
        eventFd = queue->eventFd;
        sources = queue->waitSources;
        ++queue->waiters;
    }
    // Slot 0 is the queue's own descriptor, so source i - 1 belongs to slot i in the loop at the
    // end.
    std::vector<pollfd> fds;
    fds.push_back(pollfd{eventFd, POLLIN, 0});
    for (const WaitSource& s : sources)
        fds.push_back(pollfd{s.fd, s.events, 0});
    // A signal ends the wait early; the caller looks at the queue again anyway.
    const int ready = ::poll(fds.data(), fds.size(), timeoutMs);
    if (ready > 0 && (fds[0].revents & POLLIN)) {
        // One read resets the counter whatever its value: three posts may have raised it to 3, and
        // the caller's next look at the queue sees all three. The descriptor is non-blocking, so
        // the read cannot hang if the counter is already 0.
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t n = posix::retryOnSignal(-1, ::read, eventFd, &count, sizeof count);
    }
    {
        UserState& state = userState();
        std::lock_guard lock(state.mutex);
        --queue->waiters;
    }
    // Callbacks run after the lock is released, so they may post messages or add and remove
    // sources. On a timeout or a failed poll, ready is not positive and none is called.
    for (std::size_t i = 1; ready > 0 && i < fds.size(); ++i)
        if (fds[i].revents)
            (*sources[i - 1].ready)(fds[i].revents);
}

// Nothing is the answer for a call that may not wait; BadWindow means the filter window does not
// exist or belongs to another thread.
enum class Retrieval { Message, Nothing, BadWindow };

// `any`: WaitMessage, which only waits until there is something.
Retrieval retrieve(MSG* out, HWND filter, UINT first, UINT last, bool remove, bool wait, bool any = false)
{
    UserState& state = userState();
    std::unique_lock lock(state.mutex);
    std::shared_ptr<ThreadQueue> queue = currentQueueLocked();
    // Made before the queue is looked at (if it failed with the queue), so a
    // post between the look and the wait is seen by the wait.
    if (wait && queue->eventFd < 0)
        queue->eventFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // When this call began to wait without getting anything (for the hang guard).
    std::chrono::steady_clock::time_point waitingSince{};
    bool waiting = false;
    bool idleRan = false;
    // Records what GetMessagePos and GetMessageTime report later. It needs the lock, and it also
    // runs for messages that are just peeked at.
    auto delivered = [&](const MSG& msg) {
        queue->lastPosition = msg.pt;
        queue->lastTime = msg.time;
        return Retrieval::Message;
    };
    // Each round looks in a fixed order: sent messages, posted messages, input, quit, paint, then
    // timers. Whenever the lock was released along the way, the loop starts over, because other
    // threads or nested calls may have changed the queue.
    for (;;) {
        // Checked again in every round, since the window can be destroyed while the lock is
        // released; a wait filtered on it would otherwise have nothing left to end it.
        if (filter && filter != kThreadMessagesOnly) {
            Window* w = findWindowLocked(filter);
            if (!w || w->thread != queue->thread)
                return Retrieval::BadWindow;
        }
        // Sent messages are run here and not returned to the caller, whatever the filters. This is
        // how a thread that is only peeking still answers senders on other threads.
        if (!queue->sent.empty()) {
            processSentLocked(lock, *queue);
            if (any)
                return Retrieval::Message; // WaitMessage returns for what was sent, too
            continue;
        }
        const std::uint64_t now = tickCount();
        if (any) {
            // This counts the window manager's own timers as well. They are not run here; a later
            // GetMessageW or PeekMessageW does that.
            bool due = std::any_of(queue->timers.begin(), queue->timers.end(),
                                   [&](const Timer& t) { return t.due <= now; });
            if (!queue->posted.empty() || !queue->input.empty() || queue->quitPending || due ||
                queue->paintsPending > 0)
                return Retrieval::Message;
        } else {
            // Takes the oldest match and leaves messages the filters reject in place and in order.
            for (auto it = queue->posted.begin(); it != queue->posted.end(); ++it) {
                if (inRange(it->message, first, last) && windowMatches(filter, it->hwnd)) {
                    *out = *it;
                    if (remove)
                        queue->posted.erase(it);
                    return delivered(*out);
                }
            }
            // Only the front record is considered. If its message does not pass the filters it
            // stays there and holds back the input behind it, which keeps input in order.
            if (!queue->input.empty() && rangeMayHoldInput(first, last)) {
                if (!queue->input.front().routed) {
                    // Routing runs without the lock, so it works on a copy of the record.
                    InputRecord head = queue->input.front();
                    lock.unlock();
                    RoutedInput routed = routeInput(head);
                    lock.lock();
                    // A nested retrieval during routing may already have taken this record. The
                    // serial tells whether the front is still the same one; if not, the routing
                    // result is dropped and the round starts again.
                    if (queue->input.empty() || queue->input.front().serial != head.serial)
                        continue;
                    // Keeps the result with the record, so that peeking repeatedly or with other
                    // filters does not route the same input twice.
                    queue->input.front().routed = true;
                    queue->input.front().routing = routed;
                }
                InputRecord& head = queue->input.front();
                // The input belongs to another thread: it leaves this queue and is handed over
                // with the lock released.
                if (head.routing.outcome == RoutedInput::Outcome::Moved) {
                    InputRecord record = std::move(head);
                    queue->input.pop_front();
                    lock.unlock();
                    postInputToThread(record.routing.thread, std::move(record));
                    lock.lock();
                    continue;
                }
                // No message comes of this record, but it still goes through acceptInput before
                // the loop moves on to the next one.
                if (head.routing.outcome != RoutedInput::Outcome::Message) {
                    InputRecord record = std::move(head);
                    queue->input.pop_front();
                    lock.unlock();
                    acceptInput(record);
                    lock.lock();
                    continue;
                }
                const MSG& msg = head.routing.message;
                if (inRange(msg.message, first, last) && windowMatches(filter, msg.hwnd)) {
                    // Peeking leaves the record at the front and does not call acceptInput, which
                    // is kept for the call that really removes it.
                    if (!remove) {
                        *out = msg;
                        return delivered(*out);
                    }
                    // Popped before the lock is released, so a nested retrieval inside acceptInput
                    // cannot deliver the same input again.
                    InputRecord record = std::move(head);
                    queue->input.pop_front();
                    lock.unlock();
                    const bool accepted = acceptInput(record);
                    lock.lock();
                    // A refused record is already off the queue and yields no message, so the
                    // search goes on with what follows.
                    if (!accepted)
                        continue;
                    *out = record.routing.message;
                    return delivered(*out);
                }
            }
            // WM_QUIT passes any range filter but is a thread message.
            if (queue->quitPending && (!filter || filter == kThreadMessagesOnly)) {
                *out = makeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(queue->quitCode), 0);
                // Quit is a flag and not a queue entry, so it comes after matching posted messages
                // and input. A peek leaves it set and it is reported again.
                if (remove)
                    queue->quitPending = false;
                return delivered(*out);
            }
            // WM_PAINT is made here, never queued; painting validates.
            if (filter != kThreadMessagesOnly && inRange(WM_PAINT, first, last)) {
                if (HWND paint = windowToPaintLocked(*queue, filter)) {
                    *out = makeMessage(paint, WM_PAINT, 0, 0);
                    return delivered(*out);
                }
            }
        }
        // The window manager's own timers run whatever the filters.
        auto internal = std::find_if(queue->timers.begin(), queue->timers.end(),
                                     [&](const Timer& t) { return t.internal && t.due <= now; });
        if (internal != queue->timers.end()) {
            // These timers fire once. The function is moved out and the entry erased before the
            // lock is released, because the function may add or remove timers and so invalidate
            // the iterator.
            std::function<void()> run = std::move(internal->internal);
            queue->timers.erase(internal);
            lock.unlock();
            run();
            lock.lock();
            continue;
        }
        // The wait ends with the next timer this call could take (or the
        // window manager's own), not with one the filters leave.
        Timer* due = nullptr;
        std::optional<std::uint64_t> earliest;
        for (Timer& t : queue->timers) {
            const bool takes =
                any || (!t.internal && inRange(WM_TIMER, first, last) && windowMatches(filter, t.window));
            // Internal timers count toward the wait even though the filters do not take them, so
            // that they run on time.
            if ((takes || t.internal) && (!earliest || t.due < *earliest))
                earliest = t.due;
            if (any || t.internal || !takes)
                continue;
            // The timer overdue longest wins, and equal due times go by creation order. With
            // timers due at 100 and 90 and now at 120, the one from 90 is delivered first.
            if (t.due <= now && (!due || t.due < due->due || (t.due == due->due && t.order < due->order)))
                due = &t;
        }
        if (due) {
            *out = makeMessage(due->window, WM_TIMER, due->id, reinterpret_cast<LPARAM>(due->procedure));
            // Only a removing call moves the timer on. After a peek it is still due and is found
            // again.
            if (remove)
                due->due = nextDue(*due, now);
            return delivered(*out);
        }
        if (!wait)
            return Retrieval::Nothing;

        // -1 waits without limit. Otherwise it is the time to the earliest timer, capped to fit an
        // int; a longer wait just ends early and another round computes the rest.
        int timeout = -1;
        if (earliest)
            timeout =
                static_cast<int>(std::min<std::uint64_t>(*earliest > now ? *earliest - now : 0, INT_MAX));
        // Both hooks are copied under the lock and called without it, so replacing or removing one
        // while it runs does not destroy the function being executed. The wait hook pushed last is
        // the one used.
        std::function<void()> idle = queue->idleHook;
        std::function<void(int)> hook = queue->waitHooks.empty() ? nullptr : queue->waitHooks.back().second;
        lock.unlock();
        const auto steadyNow = std::chrono::steady_clock::now();
        // Set once per stretch of waiting and kept over later rounds, so wakes that bring this
        // call nothing do not restart the hang guard's clock.
        if (!waiting) {
            waitingSince = steadyNow;
            waiting = true;
        }
        // The idle hook may post messages or set timers, so the queue is looked at once more
        // before blocking. idleRan lets the second pass go on to the wait, and clearing it there
        // makes the hook run again before the next wait.
        if (idle && !idleRan) {
            idleRan = true;
            idle();
            lock.lock();
            continue;
        }
        idleRan = false;
        int guardMs = 0;
        std::function<void(const std::string&)> onHang;
        {
            HangGuard& guard = hangGuard();
            std::lock_guard guardLock(guard.mutex);
            guardMs = guard.milliseconds;
            onHang = guard.onHang;
        }
        if (guardMs > 0) {
            const auto waited =
                std::chrono::duration_cast<std::chrono::milliseconds>(steadyNow - waitingSince).count();
            if (waited >= guardMs) {
                // Restarts the measurement, so a thread that stays stuck is reported again after
                // another full period instead of at once.
                waiting = false;
                if (onHang)
                    onHang(currentLoopName());
                lock.lock();
                continue;
            }
            // The wait must also end when the guard's time is up. With a guard of 5000 and 1200
            // already waited, 3800 is left: it replaces a timeout of -1 or of 10000, while one of
            // 500 stays. The -1 needs its own test, since min would keep it.
            const int left = static_cast<int>(guardMs - waited);
            timeout = timeout < 0 ? left : std::min(timeout, left);
        }
        if (auto backend = displayBackend())
            backend->beforeWait();
        if (hook)
            hook(timeout);
        else
            defaultWait(queue, timeout);
        lock.lock();
    }
}

} // namespace

// Set by processSentLocked on the receiving thread just before it calls the window procedure.
thread_local bool t_sentByOtherThread = false;

ThreadQueue::~ThreadQueue()
{
    if (eventFd >= 0)
        ::close(eventFd);
}

// Reaches both kinds of waiter: the condition variable serves a thread blocked in SendMessageW,
// the eventfd one blocked in poll. The callers here hold the state lock, so a wake hook must not
// call functions that take it; the mutex is not recursive.
void ThreadQueue::wake()
{
    changed.notify_all();
    if (eventFd >= 0) {
        // The counter keeps the wake if nobody is polling yet, so the next poll returns at once.
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = posix::retryOnSignal(-1, ::write, eventFd, &one, sizeof one);
    }
    for (auto& [id, hook] : wakeHooks)
        hook();
}

UserState& userState()
{
    static UserState* state = new UserState; // outlives every thread's cleanup
    return *state;
}

// Needs the state lock. Creates the queue on first use and arms its release at thread exit, so a
// thread has one as soon as it calls a function that asks for its own queue.
std::shared_ptr<ThreadQueue> currentQueueLocked()
{
    UserState& state = userState();
    const DWORD thread = currentThreadId();
    auto it = state.queues.find(thread);
    if (it != state.queues.end())
        return it->second;
    auto queue = std::make_shared<ThreadQueue>(thread);
    // Made with the queue: a post between a wait's check of the queue and
    // its poll must find the descriptor to wake, or it is lost.
    queue->eventFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    state.queues.emplace(thread, queue);
    armThreadCleanup(thread);
    return queue;
}

// Unlike currentQueueLocked this does not create a queue: a null result means the thread has none,
// or has already ended.
std::shared_ptr<ThreadQueue> queueOfLocked(DWORD thread)
{
    UserState& state = userState();
    auto it = state.queues.find(thread);
    return it == state.queues.end() ? nullptr : it->second;
}

// The pointer belongs to the window map and is good only while the lock is held. After releasing
// the lock, look the handle up again.
Window* findWindowLocked(HWND window)
{
    if (!window)
        return nullptr;
    UserState& state = userState();
    auto it = state.windows.find(reinterpret_cast<std::uintptr_t>(window));
    return it == state.windows.end() ? nullptr : it->second.get();
}

// Lets another event loop ask whether to retrieve now. If the answer is false, timeoutMs holds the
// time to the next timer, or -1 if there is none. Filters play no part, and internal timers count
// too.
bool queueHasWork(int* timeoutMs)
{
    UserState& state = userState();
    std::lock_guard lock(state.mutex);
    std::shared_ptr<ThreadQueue> queue = currentQueueLocked();
    if (timeoutMs)
        *timeoutMs = -1;
    if (!queue->sent.empty() || !queue->posted.empty() || !queue->input.empty() || queue->quitPending ||
        queue->paintsPending > 0)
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

// The hook is tied to the calling thread's queue but runs inside wake, on whichever thread posts
// or sends, so it must cope with being called from other threads.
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
    // All queues are searched, since the removal may come from another thread than the one that
    // added the hook. The ids given out here share one counter, so an id fits one entry at most;
    // an unknown id does nothing.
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

// While pushed, the hook replaces defaultWait for this thread. It must therefore notice wakes and
// wait sources by itself and return by the given timeout, where -1 means no limit.
int pushWaitHook(std::function<void(int timeoutMs)> hook)
{
    UserState& state = userState();
    std::lock_guard lock(state.mutex);
    const int id = state.nextHookId++;
    currentQueueLocked()->waitHooks.emplace_back(id, std::move(hook));
    return id;
}

void removeWaitHook(int id)
{
    // Declared before the lock so that the removed hook's captures are destroyed after the lock is
    // released; their destructors may call back into this code.
    WaitHook doomed;
    UserState& state = userState();
    std::lock_guard lock(state.mutex);
    for (auto& [thread, queue] : state.queues) {
        auto& hooks = queue->waitHooks;
        auto it = std::find_if(hooks.begin(), hooks.end(), [&](const auto& h) { return h.first == id; });
        if (it != hooks.end()) {
            doomed = std::move(it->second);
            hooks.erase(it);
            return;
        }
    }
}

int addWaitSource(int fd, short events, std::function<void(short revents)> ready)
{
    std::vector<WaitSourceObserver> observers;
    WaitSource source;
    {
        UserState& state = userState();
        std::lock_guard lock(state.mutex);
        auto queue = currentQueueLocked();
        source = WaitSource{state.nextHookId++, fd, events,
                            std::make_shared<std::function<void(short)>>(std::move(ready))};
        // The list is what the next wait copies; the wake below ends a wait already under way with
        // the old list.
        queue->waitSources.push_back(source);
        for (auto& [id, o] : queue->waitSourceObservers)
            observers.push_back(o);
        queue->wake();
    }
    // Observers are called from copies and without the lock, so they may use the queue functions
    // themselves.
    for (auto& o : observers)
        o.added(source);
    return source.id;
}

void removeWaitSource(int id)
{
    std::vector<WaitSourceObserver> observers;
    std::shared_ptr<std::function<void(short)>> doomed;
    {
        UserState& state = userState();
        std::lock_guard lock(state.mutex);
        for (auto& [thread, queue] : state.queues) {
            auto& sources = queue->waitSources;
            auto it =
                std::find_if(sources.begin(), sources.end(), [&](const WaitSource& s) { return s.id == id; });
            if (it == sources.end())
                continue;
            // Keeps the callback alive until the function returns, so its captures are not
            // destroyed under the lock.
            doomed = std::move(it->ready);
            sources.erase(it);
            for (auto& [oid, o] : queue->waitSourceObservers)
                observers.push_back(o);
            break;
        }
    }
    for (auto& o : observers)
        o.removed(id);
}

int addWaitSourceObserver(std::function<void(int id, int fd, short events)> added,
                          std::function<void(int id)> removed)
{
    WaitSourceObserver observer;
    observer.added = [added](const WaitSource& s) { added(s.id, s.fd, s.events); };
    observer.removed = std::move(removed);
    std::vector<WaitSource> existing;
    int id = 0;
    {
        UserState& state = userState();
        std::lock_guard lock(state.mutex);
        auto queue = currentQueueLocked();
        id = state.nextHookId++;
        // Registering and copying the existing sources happen under one lock, so a source is
        // reported either from this copy or by addWaitSource, neither twice nor not at all.
        queue->waitSourceObservers.emplace_back(id, observer);
        existing = queue->waitSources;
    }
    for (const WaitSource& s : existing)
        observer.added(s);
    return id;
}

void removeWaitSourceObserver(int id)
{
    WaitSourceObserver doomed;
    UserState& state = userState();
    std::lock_guard lock(state.mutex);
    for (auto& [thread, queue] : state.queues) {
        auto& observers = queue->waitSourceObservers;
        auto it =
            std::find_if(observers.begin(), observers.end(), [&](const auto& o) { return o.first == id; });
        if (it != observers.end()) {
            doomed = std::move(it->second);
            observers.erase(it);
            return;
        }
    }
}

// For a loop that polls the descriptors itself, for instance one fed by an observer. The source
// must belong to the calling thread; an id already removed is ignored. The shared pointer lets a
// callback remove its own source while it runs.
void runWaitSource(int id, short revents)
{
    std::shared_ptr<std::function<void(short)>> ready;
    {
        UserState& state = userState();
        std::lock_guard lock(state.mutex);
        auto queue = currentQueueLocked();
        for (const WaitSource& s : queue->waitSources)
            if (s.id == id)
                ready = s.ready;
    }
    if (ready)
        (*ready)(revents);
}

// A thread has one idle hook, and a new one replaces it. An empty function turns it off, as
// retrieve tests for that before calling.
void setIdleHook(std::function<void()> hook)
{
    std::function<void()> doomed;
    UserState& state = userState();
    std::lock_guard lock(state.mutex);
    auto queue = currentQueueLocked();
    doomed = std::move(queue->idleHook);
    queue->idleHook = std::move(hook);
}

void setHangGuard(int milliseconds, std::function<void(const std::string& loop)> onHang)
{
    HangGuard& guard = hangGuard();
    std::lock_guard lock(guard.mutex);
    // 0 switches the guard off, and negative values count as 0. A wait already in progress picks
    // up the new value on its next round, not before.
    guard.milliseconds = std::max(milliseconds, 0);
    guard.onHang = std::move(onHang);
}

// LoopName objects must end in the reverse order of their creation on the same thread, as the
// destructor simply drops the last name.
LoopName::LoopName(const char* name)
{
    t_loopNames.push_back(name);
}

LoopName::~LoopName()
{
    t_loopNames.pop_back();
}

std::string currentLoopName()
{
    return t_loopNames.empty() ? "GetMessageW" : t_loopNames.back();
}

void sendSizeAndMove(HWND window, bool moveFirst)
{
    RECT client{};
    DWORD style = 0;
    {
        UserState& state = userState();
        std::lock_guard lock(state.mutex);
        Window* w = findWindowLocked(window);
        if (!w)
            return;
        // Size and style are copied so that the lock can be released: SendMessageW takes the same
        // non-recursive lock, and the procedure may change or destroy the window.
        client = w->client;
        style = w->style;
    }
    // Minimized is tested first, so a window with both styles reports SIZE_MINIMIZED.
    const WPARAM kind = (style & WS_MINIMIZE)   ? SIZE_MINIMIZED
                        : (style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                                                : SIZE_RESTORED;
    // Width goes in the low word and height in the high one: a client area from 10 to 650 and from
    // 20 to 500 gives 640 by 480, packed as 0x01E00280.
    const LPARAM size = MAKELONG(static_cast<WORD>(client.right - client.left),
                                 static_cast<WORD>(client.bottom - client.top));
    const LPARAM position = packPoint(client.left, client.top);
    if (moveFirst) {
        SendMessageW(window, WM_MOVE, 0, position);
        SendMessageW(window, WM_SIZE, kind, size);
    } else {
        SendMessageW(window, WM_SIZE, kind, size);
        SendMessageW(window, WM_MOVE, 0, position);
    }
}

} // namespace detail

using namespace detail;

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    UserState& state = userState();
    std::lock_guard lock(state.mutex);
    std::shared_ptr<ThreadQueue> queue;
    // Without a window the message goes to the calling thread's own queue, created if needed. Root
    // windows are refused like unknown handles, as they have no queue to post to here.
    if (!window) {
        queue = currentQueueLocked();
    } else if (Window* w = findWindowLocked(window); w && !isRootLocked(window)) {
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
    // Only the calling thread gets a queue made for it. Another thread must already have one, or
    // the post fails.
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
    // Sets a flag that retrieve turns into WM_QUIT once nothing ahead of it matches. Calling this
    // twice still gives a single WM_QUIT, with the later exit code.
    queue->quitPending = true;
    queue->quitCode = exitCode;
    queue->wake();
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    UserState& state = userState();
    std::unique_lock lock(state.mutex);
    Window* w = findWindowOrFailLocked(window);
    if (!w)
        return 0;
    std::shared_ptr<ThreadQueue> self = currentQueueLocked();
    // On the window's own thread the procedure is called directly, past the queue, and with the
    // lock released because it may call back into these functions.
    if (w->thread == self->thread) {
        lock.unlock();
        return callWindowProcedure(window, message, wParam, lParam);
    }
    std::shared_ptr<ThreadQueue> target = queueOfLocked(w->thread);
    if (!target)
        return 0;
    // Shared between this call and the target's queue, so it stays valid however the two finish.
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
    // The result is 0 if the receiving procedure threw or its thread ended before answering.
    return sent->result;
}

BOOL GetMessageW(LPMSG message, HWND window, UINT first, UINT last)
{
    if (!message) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    // As this call waits, Retrieval::Nothing cannot come back. Errors give -1, which is nonzero,
    // so a loop that tests only for zero goes on after an error.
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
    // Even without waiting this runs sent messages and due internal timers, so a peek that finds
    // nothing may still have called window procedures.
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

BOOL WaitMessage()
{
    // Not filled in: in this mode retrieve returns before it writes a message.
    MSG unused{};
    retrieve(&unused, nullptr, 0, 0, false, true, true);
    return TRUE;
}

DWORD GetMessagePos()
{
    UserState& state = userState();
    std::lock_guard lock(state.mutex);
    const POINT p = currentQueueLocked()->lastPosition;
    // Coordinates are cut to 16 bits, x in the low word. A position of 100, -5 gives 0xFFFB0064,
    // so callers must read the halves as signed to get negative values back.
    return MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
}

LONG GetMessageTime()
{
    UserState& state = userState();
    std::lock_guard lock(state.mutex);
    return static_cast<LONG>(currentQueueLocked()->lastTime);
}

BOOL TranslateMessage(const MSG* message)
{
    if (!message)
        return FALSE;
    switch (message->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        break;
    // Key releases count as translated although they post nothing.
    case WM_KEYUP:
    case WM_SYSKEYUP:
        return TRUE;
    default:
        return FALSE;
    }
    // Called before the lock is taken. A key that yields no characters still returns TRUE.
    const std::u16string characters = charactersOfKeyMessage(*message);
    if (characters.empty())
        return TRUE;
    const UINT id = message->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    UserState& state = userState();
    std::lock_guard lock(state.mutex);
    Window* w = findWindowLocked(message->hwnd);
    auto queue = w ? queueOfLocked(w->thread) : nullptr;
    if (!queue)
        return TRUE;
    // One message per UTF-16 unit, so a character outside the basic plane arrives as two. The
    // copies keep the key message's window, lParam, time and position. As posted messages they are
    // found before any input still queued, so the text comes ahead of the next key.
    for (char16_t c : characters) {
        MSG msg = *message;
        msg.message = id;
        msg.wParam = c;
        queue->posted.push_back(msg);
    }
    queue->wake();
    return TRUE;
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
        // Called after the lock is released, since a timer procedure commonly calls KillTimer or
        // SetTimer, which take it. If the timer was killed after its message was retrieved,
        // nothing is called.
        if (procedure)
            procedure(message->hwnd, WM_TIMER, message->wParam, static_cast<DWORD>(tickCount()));
        return 0;
    }
    if (!message->hwnd)
        return 0;
    {
        // The check has its own scope so that the guard is gone before the window procedure runs.
        LockedWindow w(message->hwnd);
        if (!w)
            return 0;
        if (w->thread != currentThreadId()) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
    }
    t_dispatchingPosted = true;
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
    // Internal timers are left out, so an application's id cannot replace one of them by chance.
    auto existing = std::find_if(queue->timers.begin(), queue->timers.end(), [&](const Timer& t) {
        return !t.internal && t.window == window && t.id == id;
    });
    if (!window && existing == queue->timers.end()) {
        // A thread timer whose id is not in use gets a fresh one in place of the id passed in,
        // skipping those taken, so the caller must keep the returned value for KillTimer.
        do {
            id = queue->nextThreadTimerId++;
        } while (std::any_of(queue->timers.begin(), queue->timers.end(),
                             [&](const Timer& t) { return !t.window && t.id == id; }));
    }
    const std::uint64_t due = tickCount() + milliseconds;
    if (existing != queue->timers.end()) {
        // Setting an existing timer restarts its period from now but keeps its creation order,
        // which decides between timers due at the same time.
        existing->interval = milliseconds;
        existing->procedure = procedure;
        existing->due = due;
    } else {
        queue->timers.push_back(
            Timer{window, id, milliseconds, procedure, due, queue->nextTimerOrder++, nullptr});
    }
    // A wait already under way was computed from the old timers; waking it makes it take the new
    // due time into account.
    queue->wake();
    return id;
}

// Works on the calling thread's timers only. A WM_TIMER is made at retrieval and not queued, so
// after this no further one is made for the timer.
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
                           [&](const Timer& t) { return !t.internal && t.window == window && t.id == id; });
    if (it == timers.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    timers.erase(it);
    return TRUE;
}

} // namespace winapi
