/*
 * Checks the generator against fixed outputs and against std::mt19937, first with explicit seeds
 * and then with a seed taken from the clock. The clock is process-wide state, so the last test
 * puts the previous one back before it compares anything.
 */
#include "orvo/Random.h"

#include <gtest/gtest.h>

#include <random>

namespace orvo {
namespace {

TEST(TextRandom, MatchesTheReferenceSequence)
{
    CMersenneTwisterRandomNumberGenerator generator;
    generator.seed(5489);
    EXPECT_EQ(generator.next(), 3499211612u);
    generator.seed(5489);
    for (int i = 1; i < 10000; ++i) {
        generator.next();
    }
    // The loop has discarded 9999 outputs, so this is the 10000th, which the C++ standard fixes
    // for a default-seeded std::mt19937.
    EXPECT_EQ(generator.next(), 4123659995u);

    for (std::uint32_t seed : {0u, 1u, 19650218u, 0xFFFFFFFFu}) {
        std::mt19937 reference(seed);
        generator.seed(seed);
        // Three blocks of 624 outputs, across two regenerations.
        for (int i = 0; i < 3 * CMersenneTwisterRandomNumberGenerator::kStateSize; ++i) {
            ASSERT_EQ(generator.next(), reference()) << "seed " << seed << ", output " << i;
        }
    }
}

TEST(TextRandom, ReseedingRestartsTheSequence)
{
    CMersenneTwisterRandomNumberGenerator a;
    CMersenneTwisterRandomNumberGenerator b;
    a.seed(42);
    b.seed(7);
    // Moves b off the start, so that seed() has to reset the position as well as the state.
    b.next();
    b.seed(42);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(a.next(), b.next());
    }
}

std::int64_t fixedClock()
{
    return 0x1234'0000'5678LL;
}

TEST(TextRandom, SeedsFromTheClock)
{
    MillisClock previous = setRandomSeedClock(&fixedClock);
    CMersenneTwisterRandomNumberGenerator fromClock;
    setRandomSeedClock(previous);

    // Only the low 32 bits of the clock value become the seed: 0x123400005678 gives 0x5678.
    std::mt19937 reference(0x5678u);
    EXPECT_EQ(fromClock.next(), reference());

    // Framework time counts from 1900: 2020-01-01 is 3786825600 s after it.
    EXPECT_GT(systemNowMillis(), 3786825600000LL);
    EXPECT_EQ(setRandomSeedClock(nullptr), &systemNowMillis);
}

} // namespace
} // namespace orvo
