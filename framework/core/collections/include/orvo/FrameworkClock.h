#pragma once

// The clock of the core's periodic work (workers): milliseconds since
// 1900-01-01 00:00 UTC. It reads the system clock until the time services
// (or a test) install their own.

#include <atomic>
#include <chrono>
#include <cstdint>

namespace orvo {

using MillisClock = std::int64_t (*)();

// Milliseconds from 1900-01-01 to 1970-01-01 (70 years, 17 of them leap).
inline constexpr std::int64_t kMillisFrom1900To1970 = 2208988800000LL;

inline std::int64_t systemClockMillis()
{
    auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count() + kMillisFrom1900To1970;
}

namespace detail {
inline std::atomic<MillisClock> frameworkClock{nullptr};
} // namespace detail

// Installs the clock (null restores the system clock); returns the old one.
inline MillisClock setFrameworkClock(MillisClock clock) noexcept
{
    return detail::frameworkClock.exchange(clock, std::memory_order_acq_rel);
}

inline std::int64_t frameworkNowMillis()
{
    MillisClock clock = detail::frameworkClock.load(std::memory_order_acquire);
    return clock ? clock() : systemClockMillis();
}

} // namespace orvo
