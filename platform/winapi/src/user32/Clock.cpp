/*
 * Gives the millisecond tick from a replaceable function, or from the system's monotonic clock
 * when none is set. Replacing the function stores it under the slot's own lock, lets that lock go,
 * and then wakes each message queue under the user state's lock, so the two locks are not nested
 * in the reverse order.
 */
#include "user32/Clock.h"

#include "user32/UserState.h"

#include <mutex>

#include <time.h>

namespace winapi::detail {
namespace {

struct ClockSlot {
    std::mutex mutex; // a leaf lock: taken under the user state's lock
    std::function<std::uint64_t()> clock;
};

ClockSlot& clockSlot()
{
    static ClockSlot* slot = new ClockSlot;
    return *slot;
}

} // namespace

std::uint64_t tickCount()
{
    ClockSlot& slot = clockSlot();
    {
        std::lock_guard lock(slot.mutex);
        if (slot.clock)
            return slot.clock();
    }
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    // Whole milliseconds, rounded down: 2 s and 345678901 ns give 2345.
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

void setClock(std::function<std::uint64_t()> clock)
{
    ClockSlot& slot = clockSlot();
    {
        std::lock_guard lock(slot.mutex);
        slot.clock = std::move(clock);
    }
    notifyClockChanged();
}

void notifyClockChanged()
{
    UserState& state = userState();
    std::lock_guard lock(state.mutex);
    for (auto& [tid, queue] : state.queues)
        queue->wake();
}

} // namespace winapi::detail
