#pragma once
// Internal: proleptic Gregorian arithmetic on FILETIME ticks (100 ns since
// 1601-01-01 00:00 UTC, signed here so that moments before 1601 can be
// computed), shared by the time conversions and formatting.

#include "winapi/base.h"

#include <ctime>

namespace winapi::detail {

constexpr std::int64_t kTicksPerMillisecond = 10000;
constexpr std::int64_t kTicksPerSecond = 10000000;
constexpr std::int64_t kTicksPerMinute = 60 * kTicksPerSecond;
constexpr std::int64_t kTicksPerDay = 86400 * kTicksPerSecond;
// 1970-01-01 in ticks.
constexpr std::int64_t kUnixEpochTicks = 116444736000000000;

// Days since 1970-01-01 and back.
std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day);
void civilFromDays(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day);
unsigned daysInMonth(std::int64_t year, unsigned month);
// 0 = Sunday.
unsigned weekday(std::int64_t days);

// Every field in range, years 1601-30827 (the day of week is not looked at).
bool isValidSystemTime(const SYSTEMTIME& time);
bool isValidDate(const SYSTEMTIME& time);
bool isValidTimeOfDay(const SYSTEMTIME& time);
// No range check: fields are taken as they are.
std::int64_t ticksFromSystemTime(const SYSTEMTIME& time);
// False when the moment lies outside years 1601-30828.
bool systemTimeFromTicks(std::int64_t ticks, SYSTEMTIME& time);

std::int64_t ticksFromFileTime(const FILETIME& time);
FILETIME fileTimeFromTicks(std::int64_t ticks);

// The whole seconds since 1970 (rounded down) and the ticks below them.
void splitUnix(std::int64_t ticks, std::time_t& seconds, std::int64_t& rest);

// Tests: a fixed wall time that GetSystemTimeAsFileTime (and everything that
// reads the time of day through it) answers; null returns to the real clock.
void setFixedWallTime(const FILETIME* time);

} // namespace winapi::detail
