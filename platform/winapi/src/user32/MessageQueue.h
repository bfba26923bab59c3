#pragma once
// Internal: what main-loop joins, display backends and the harness need of the
// calling thread's message queue and its blocking wait.

#include <functional>
#include <string>

namespace winapi::detail {

// True when the calling thread's queue has something for PeekMessageW: a sent
// or posted message, input, WM_QUIT, or a due timer. Otherwise `timeoutMs`
// gets the milliseconds until the next timer is due, or -1 when there is none.
bool queueHasWork(int* timeoutMs);

// Calls `hook` (under the queue lock, from any thread) whenever something is
// added to the calling thread's queue or the clock changes; it must only wake
// the thread, never call USER32. Returns an id for removeQueueWakeHook, which
// any thread may call; once it returns the hook is not called any more.
int addQueueWakeHook(std::function<void()> hook);
void removeQueueWakeHook(int id);

// The blocking wait of the calling thread's GetMessageW and WaitMessage. The
// hook pushed last waits, given the milliseconds until the next timer (or the
// hang deadline), -1 for none; it returns when something may have arrived.
// Without a hook the default wait polls the queue's eventfd and the wait
// sources. Hooks and sources belong to the thread that added them.
int pushWaitHook(std::function<void(int timeoutMs)> hook);
void removeWaitHook(int id);

// A descriptor the default wait polls for `events` (poll flags); `ready` runs
// on the calling thread with what occurred, inside the wait or from a
// main-loop join that mirrors the source.
int addWaitSource(int fd, short events, std::function<void(short revents)> ready);
void removeWaitSource(int id);
// Told (on the calling thread) of the thread's sources: at once of those
// there are, then of each one added or removed.
int addWaitSourceObserver(std::function<void(int id, int fd, short events)> added,
                          std::function<void(int id)> removed);
void removeWaitSourceObserver(int id);
// Runs a wait source's callback; nothing for an unknown id.
void runWaitSource(int id, short revents);

// Called on the calling thread each time its GetMessageW or WaitMessage is
// about to block; null removes it.
void setIdleHook(std::function<void()> hook);
// Process-wide: a blocking wait that got nothing for `milliseconds` calls
// `onHang` with the name of the waiting loop (which may throw to end the
// loop). 0 removes the guard.
void setHangGuard(int milliseconds, std::function<void(const std::string& loop)> onHang);

// Names the modal loop running on the calling thread for the hang guard while
// it lives ("GetMessageW" without one).
class LoopName {
public:
    explicit LoopName(const char* name);
    ~LoopName();
    LoopName(const LoopName&) = delete;
    LoopName& operator=(const LoopName&) = delete;
};
std::string currentLoopName();

} // namespace winapi::detail
