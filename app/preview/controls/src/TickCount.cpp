/*
 * Supplies the millisecond clock and the sleep call through replaceable function pointers, held in
 * atomics so that threads may swap and call them.
 */
#include "vantel/wx/preview/TickCount.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace vantel::wx::preview {

namespace {

std::int64_t steadyMillis()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::atomic<TickSource> tickSource{&steadyMillis};

void realSleep(std::uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::atomic<SleepFunction> sleepFunction{&realSleep};

} // namespace

TickSource setTickSource(TickSource source)
{
    // Null brings back the real clock. The previous source is returned so that a caller can
    // restore it.
    return tickSource.exchange(source ? source : &steadyMillis);
}

std::uint32_t getTickCount()
{
    // The cast wraps after 2^32 ms, about 49.7 days.
    return static_cast<std::uint32_t>(tickSource.load()());
}

SleepFunction setSleepFunction(SleepFunction sleep)
{
    return sleepFunction.exchange(sleep ? sleep : &realSleep);
}

void sleepMilliseconds(std::uint32_t milliseconds)
{
    sleepFunction.load()(milliseconds);
}

} // namespace vantel::wx::preview
