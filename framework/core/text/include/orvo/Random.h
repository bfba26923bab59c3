#pragma once

// The framework's pseudo-random generator: 32-bit MT19937 with the standard
// single-seed initialisation and output tempering; for a given seed the
// outputs equal the reference sequence. A generator belongs to one user;
// sharing it between threads needs the user's lock.

#include "orvo/Object.h"

#include <cstdint>

namespace orvo {

class CMersenneTwisterRandomNumberGenerator : public CObject {
public:
    static constexpr int kStateSize = 624;

    // Seeds with the low 32 bits of the seed clock (framework milliseconds).
    CMersenneTwisterRandomNumberGenerator();

    void seed(std::uint32_t s);
    std::uint32_t next();

private:
    void regenerate();

    std::uint32_t m_state[kStateSize];
    std::int32_t m_index = kStateSize;
};

// Milliseconds since 1900-01-01 00:00 UTC.
using MillisClock = std::int64_t (*)();
// The system clock in framework milliseconds.
std::int64_t systemNowMillis();
// Replaces the clock that seeds new generators (null restores the system
// clock); returns the previous one. Meant for start-up and tests.
MillisClock setRandomSeedClock(MillisClock clock);

} // namespace orvo
