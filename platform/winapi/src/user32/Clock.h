#pragma once
// Internal: the millisecond clock of message times and timers, replaceable in tests.

#include <cstdint>
#include <functional>

namespace winapi::detail {

// Milliseconds of CLOCK_MONOTONIC, or of the clock set with setClock.
std::uint64_t tickCount();
// Replaces the clock (null restores the real one). The function is called under
// the message queues' lock and must not call USER32. Call notifyClockChanged
// after moving a replaced clock so that waiting threads re-check their timers.
void setClock(std::function<std::uint64_t()> clock);
void notifyClockChanged();

} // namespace winapi::detail
