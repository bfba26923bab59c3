#pragma once

// A millisecond clock that moves only when a test moves it. One is live at a
// time; FakeClock::millis reads it and is a plain function, so it fits every
// clock hook (the framework clock, the timer and key-trigger managers, the
// message queue's clock through a lambda).

#include <atomic>
#include <cstdint>
#include <functional>

namespace testsupport {

class FakeClock {
public:
    explicit FakeClock(std::int64_t start = 1'000'000);
    ~FakeClock();
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    // The live clock's time (0 when none is live).
    static std::int64_t millis();

    std::int64_t now() const { return m_now.load(); }
    void set(std::int64_t now);
    void advance(std::int64_t ms) { set(now() + ms); }

    // Called after every move, e.g. to wake threads that wait on the clock.
    std::function<void()> onMove;

private:
    std::atomic<std::int64_t> m_now;
};

} // namespace testsupport
