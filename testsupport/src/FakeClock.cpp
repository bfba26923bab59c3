/*
 * Holds a time that tests set by hand; the static millis reads the clock constructed last and
 * gives 0 once that one is gone.
 */
#include "testsupport/FakeClock.h"

namespace testsupport {

namespace {

std::atomic<FakeClock*> liveClock{nullptr};

} // namespace

FakeClock::FakeClock(std::int64_t start) : m_now(start)
{
    liveClock = this;
}

FakeClock::~FakeClock()
{
    FakeClock* self = this;
    // Clears the pointer only if it still names this clock, so a newer one stays live.
    liveClock.compare_exchange_strong(self, nullptr);
}

std::int64_t FakeClock::millis()
{
    FakeClock* clock = liveClock.load();
    return clock ? clock->now() : 0;
}

void FakeClock::set(std::int64_t now)
{
    m_now = now;
    // The time is stored first, so the callback already reads the new value.
    if (onMove) {
        onMove();
    }
}

} // namespace testsupport
