/*
 * Checks that a signal starts unset, stays set until reset and releases all its waiters, and that
 * only the low half of the timeout counts.
 */
#include "orvo/win32/Signals.h"

#include <gtest/gtest.h>

#include <thread>

namespace orvo::win32 {
namespace {

TEST(Signal, StartsNotSetAndStaysSetUntilReset)
{
    P<ISignal> signal = CSignalFactory().createSignal();
    EXPECT_FALSE(signal->isSet());
    EXPECT_FALSE(signal->wait(0));
    EXPECT_FALSE(signal->wait(10));
    signal->set();
    EXPECT_TRUE(signal->wait(0));
    EXPECT_TRUE(signal->isSet());
    EXPECT_TRUE(signal->wait(0));
    signal->reset();
    EXPECT_FALSE(signal->isSet());
}

TEST(Signal, SetReleasesEveryWaiterWithoutLimit)
{
    P<ISignal> signal = CSignalFactory().createSignal();
    bool results[3] = {false, false, false};
    std::thread waiters[3];
    for (int i = 0; i < 3; ++i) {
        // The index is captured by value, so each thread writes its own element; the results are
        // read only after all joins.
        waiters[i] = std::thread([&, i] { results[i] = signal->wait(-1); });
    }
    // No need to wait until the threads are blocked: a waiter that arrives later still finds the
    // signal set.
    signal->set();
    for (std::thread& waiter : waiters) {
        waiter.join();
    }
    for (bool result : results) {
        EXPECT_TRUE(result);
    }
    EXPECT_TRUE(signal->isSet());
}

TEST(Signal, TimeOutUsesTheLowThirtyTwoBits)
{
    P<ISignal> signal = CSignalFactory().createSignal();
    // Set beforehand, because the next wait has no limit and would otherwise hang the test.
    signal->set();
    // 2^32 - 1 in the low bits: without limit, and the signal is set.
    EXPECT_TRUE(signal->wait(0x1FFFFFFFFLL));
    signal->reset();
    // 2^32 has 0 in the low bits: returns at once.
    EXPECT_FALSE(signal->wait(0x100000000LL));
}

} // namespace
} // namespace orvo::win32
