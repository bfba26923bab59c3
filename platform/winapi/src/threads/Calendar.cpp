/*
 * Converts between calendar fields, day numbers and 100 ns ticks using integer arithmetic alone.
 * Day numbers count from 1970 and ticks from 1601, so the conversions shift by the day number of
 * 1601-01-01. Divisions of values that may be negative are corrected to round down, which keeps
 * the remainders non-negative.
 */
#include "threads/Calendar.h"

namespace winapi::detail {

std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day)
{
    // Years are counted from March, which puts the leap day last. For 1970-01-01 the year becomes
    // 1969, era 4, yearOfEra 369 and dayOfYear 306, and the result is 0.
    year -= month <= 2;
    // Division truncates towards zero, so negative years are shifted first: -1 belongs to era -1,
    // not 0.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

void civilFromDays(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day)
{
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    // Takes out the leap days before dividing by 365. Day 0 gives dayOfEra 135080, and (135080 -
    // 92 + 3 - 0) / 365 is 369.
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t mp = (5 * dayOfYear + 2) / 153;
    day = static_cast<unsigned>(dayOfYear - (153 * mp + 2) / 5 + 1);
    month = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the March-based year before, so they get the year back.
    year = yearOfEra + era * 400 + (month <= 2);
}

unsigned daysInMonth(std::int64_t year, unsigned month)
{
    static const unsigned lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && year % 4 == 0 && (year % 100 != 0 || year % 400 == 0))
        return 29;
    // The modulo keeps the index inside the table for any month, even 0.
    return lengths[(month - 1) % 12];
}

unsigned weekday(std::int64_t days)
{
    // Day 0 was a Thursday, hence the 4. The second modulo repairs negative remainders: day -5
    // gives -1, then 6, a Saturday.
    return static_cast<unsigned>(((days + 4) % 7 + 7) % 7);
}

bool isValidDate(const SYSTEMTIME& t)
{
    // The month is checked before daysInMonth is asked about it.
    return t.wYear >= 1601 && t.wYear <= 30827 && t.wMonth >= 1 && t.wMonth <= 12 && t.wDay >= 1 &&
           t.wDay <= daysInMonth(t.wYear, t.wMonth);
}

bool isValidTimeOfDay(const SYSTEMTIME& t)
{
    return t.wHour < 24 && t.wMinute < 60 && t.wSecond < 60 && t.wMilliseconds < 1000;
}

bool isValidSystemTime(const SYSTEMTIME& t)
{
    return isValidDate(t) && isValidTimeOfDay(t);
}

std::int64_t ticksFromSystemTime(const SYSTEMTIME& t)
{
    const std::int64_t days = daysFromCivil(t.wYear, t.wMonth, t.wDay) - daysFromCivil(1601, 1, 1);
    return days * kTicksPerDay + t.wHour * 3600 * kTicksPerSecond + t.wMinute * kTicksPerMinute +
           t.wSecond * kTicksPerSecond + t.wMilliseconds * kTicksPerMillisecond;
}

bool systemTimeFromTicks(std::int64_t ticks, SYSTEMTIME& t)
{
    std::int64_t days = ticks / kTicksPerDay;
    std::int64_t rest = ticks % kTicksPerDay;
    // Tick -1 becomes day -1 with the last tick of that day, which falls in 1600 and is refused
    // below.
    if (rest < 0) {
        rest += kTicksPerDay;
        --days;
    }
    days += daysFromCivil(1601, 1, 1);
    std::int64_t year;
    unsigned month, day;
    civilFromDays(days, year, month, day);
    if (year < 1601 || year > 30828) // FILETIME ends in 30828
        return false;
    t.wYear = static_cast<WORD>(year);
    t.wMonth = static_cast<WORD>(month);
    t.wDay = static_cast<WORD>(day);
    t.wDayOfWeek = static_cast<WORD>(weekday(days));
    t.wHour = static_cast<WORD>(rest / (3600 * kTicksPerSecond));
    t.wMinute = static_cast<WORD>(rest / kTicksPerMinute % 60);
    t.wSecond = static_cast<WORD>(rest / kTicksPerSecond % 60);
    t.wMilliseconds = static_cast<WORD>(rest / kTicksPerMillisecond % 1000);
    return true;
}

std::int64_t ticksFromFileTime(const FILETIME& time)
{
    // Widened before the shift, which would otherwise exceed the 32-bit half. Values from 2^63 up
    // come out negative.
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                     time.dwLowDateTime);
}

FILETIME fileTimeFromTicks(std::int64_t ticks)
{
    const auto value = static_cast<std::uint64_t>(ticks);
    return FILETIME{static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)};
}

void splitUnix(std::int64_t ticks, std::time_t& seconds, std::int64_t& rest)
{
    const std::int64_t sinceUnix = ticks - kUnixEpochTicks;
    std::int64_t s = sinceUnix / kTicksPerSecond;
    std::int64_t r = sinceUnix % kTicksPerSecond;
    // One tick before 1970 gives second -1 and rest 9999999.
    if (r < 0) {
        r += kTicksPerSecond;
        --s;
    }
    seconds = static_cast<std::time_t>(s);
    rest = r;
}

} // namespace winapi::detail
