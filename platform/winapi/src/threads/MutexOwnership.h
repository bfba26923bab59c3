#pragma once
// Internal: mutexes owned by a thread become abandoned when it ends.

namespace winapi::detail {

// Gives up every mutex the calling thread still owns, marking each abandoned so
// that its next owner's wait returns WAIT_ABANDONED. Runs at thread exit.
void abandonMutexesOfCurrentThread();

} // namespace winapi::detail
