#pragma once

// The preview's millisecond tick count: the fades of the controls and the
// panels and the analyzer's level caches read it. A 32-bit count that
// wraps; differences are taken in unsigned arithmetic.

#include <cstdint>

namespace vantel::wx::preview {

// Milliseconds of some clock; only differences matter.
using TickSource = std::int64_t (*)();

// Replaces the source (null: the steady clock again) and returns the
// previous one. Any thread; tests set it before the code under test runs.
TickSource setTickSource(TickSource source);

// The source's milliseconds cut to 32 bits. Any thread.
std::uint32_t getTickCount();

} // namespace vantel::wx::preview
