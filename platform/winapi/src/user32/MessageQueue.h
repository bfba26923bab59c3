#pragma once
// Internal: what a main-loop join needs of the calling thread's message queue.

#include <functional>

namespace winapi::detail {

// True when the calling thread's queue has something for PeekMessageW: a sent
// or posted message, WM_QUIT, or a due timer. Otherwise `timeoutMs` gets the
// milliseconds until the next timer is due, or -1 when there is none.
bool queueHasWork(int* timeoutMs);

// Calls `hook` (under the queue lock, from any thread) whenever something is
// added to the calling thread's queue or the clock changes; it must only wake
// the thread, never call USER32. Returns an id for removeQueueWakeHook, which
// any thread may call; once it returns the hook is not called any more.
int addQueueWakeHook(std::function<void()> hook);
void removeQueueWakeHook(int id);

} // namespace winapi::detail
