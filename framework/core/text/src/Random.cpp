/*
 * Produces 32-bit pseudo-random numbers with a Mersenne Twister. seed() fills the state table and
 * marks it used up, so the first next() regenerates it before drawing. The default constructor
 * seeds from a replaceable clock shared by all generators.
 */
#include "orvo/Random.h"

#include <atomic>
#include <chrono>

namespace orvo {

namespace {

// Seconds from 1900-01-01 to 1970-01-01.
constexpr std::int64_t kUnixEpochSeconds = 2208988800LL;

std::atomic<MillisClock> g_seedClock{&systemNowMillis};

constexpr std::uint32_t kMatrixA = 0x9908B0DFu;
constexpr std::uint32_t kUpperMask = 0x80000000u;
constexpr std::uint32_t kLowerMask = 0x7FFFFFFFu;
constexpr int kMiddle = 397;

} // namespace

std::int64_t systemNowMillis()
{
    auto sinceUnix = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    return sinceUnix.count() + kUnixEpochSeconds * 1000;
}

MillisClock setRandomSeedClock(MillisClock clock)
{
    // Null puts the system clock back; the returned clock lets a caller restore the previous one.
    return g_seedClock.exchange(clock ? clock : &systemNowMillis);
}

CMersenneTwisterRandomNumberGenerator::CMersenneTwisterRandomNumberGenerator()
{
    // Only the low 32 bits count, so generators made at the same clock reading produce the same
    // sequence.
    seed(static_cast<std::uint32_t>(g_seedClock.load()()));
}

void CMersenneTwisterRandomNumberGenerator::seed(std::uint32_t s)
{
    m_state[0] = s;
    for (int i = 1; i < kStateSize; ++i) {
        std::uint32_t previous = m_state[i - 1];
        m_state[i] = 1812433253u * (previous ^ (previous >> 30)) + static_cast<std::uint32_t>(i);
    }
    m_index = kStateSize;
}

void CMersenneTwisterRandomNumberGenerator::regenerate()
{
    // Works in place and in ascending order: later entries mix in words already renewed in this
    // pass.
    for (int i = 0; i < kStateSize; ++i) {
        std::uint32_t y = (m_state[i] & kUpperMask) | (m_state[(i + 1) % kStateSize] & kLowerMask);
        m_state[i] = m_state[(i + kMiddle) % kStateSize] ^ (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u);
    }
    m_index = 0;
}

std::uint32_t CMersenneTwisterRandomNumberGenerator::next()
{
    if (m_index >= kStateSize) {
        regenerate();
    }
    std::uint32_t y = m_state[m_index++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

} // namespace orvo
