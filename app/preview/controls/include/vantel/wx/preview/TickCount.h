#pragma once

// The preview's clock: the millisecond tick count that the fades of the
// controls and the panels, the analyzer's level caches and the player
// thread read, and the player thread's sleeps. A 32-bit count that wraps;
// differences are taken in unsigned arithmetic. Tests put in a fake clock
// whose sleeps move it.

#include <cstdint>

namespace vantel::wx::preview {

// Milliseconds of some clock; only differences matter.
using TickSource = std::int64_t (*)();

// Replaces the source (null: the steady clock again) and returns the
// previous one. Any thread; tests set it before the code under test runs.
TickSource setTickSource(TickSource source);

// The source's milliseconds cut to 32 bits. Any thread.
std::uint32_t getTickCount();

using SleepFunction = void (*)(std::uint32_t milliseconds);
// Replaces the sleep (null: the thread's real sleep again) and returns the
// previous one. Set before the code under test runs.
SleepFunction setSleepFunction(SleepFunction sleep);
// Waits that long through the sleep function. Any thread.
void sleepMilliseconds(std::uint32_t milliseconds);

} // namespace vantel::wx::preview
