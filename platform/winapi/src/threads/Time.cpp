/*
 * Converts between UTC and local time and describes the current zone as a Windows record. Moments
 * are computed as signed 64-bit counts of 100 ns ticks, with SYSTEMTIME and FILETIME at the edges.
 * Zone conversions take one of two paths: useNativeZone sends a null record, or one equal to the
 * current zone's, to the C library, while other records go through the rule arithmetic of
 * localByRule and universalByRule. GetTimeZoneInformation builds the current record by searching
 * the year for offset changes, and useNativeZone relies on it for the comparison.
 */
#include "threads/Calendar.h"

#include "base/Text.h"
#include "winapi/kernel32.h"

#include <atomic>
#include <cstring>
#include <ctime>
#include <limits>
#include <vector>

namespace winapi {
namespace detail {
namespace {

// Local time of the C library's zone, in ticks; false outside SYSTEMTIME range.
bool localFromUniversal(std::int64_t universal, std::int64_t& local)
{
    std::time_t seconds;
    std::int64_t rest;
    splitUnix(universal, seconds, rest);
    std::tm parts{};
    if (!localtime_r(&seconds, &parts))
        return false;
    // The library supplies only the offset at that second; adding it to the original ticks keeps
    // the fraction of a second. An offset of 3600 adds 36000000000 ticks.
    local = universal + static_cast<std::int64_t>(parts.tm_gmtoff) * kTicksPerSecond;
    return true;
}

bool universalFromLocal(const SYSTEMTIME& local, std::int64_t& universal)
{
    std::tm parts{};
    parts.tm_year = local.wYear - 1900;
    parts.tm_mon = local.wMonth - 1;
    parts.tm_mday = local.wDay;
    parts.tm_hour = local.wHour;
    parts.tm_min = local.wMinute;
    parts.tm_sec = local.wSecond;
    // Leaves it to mktime to decide whether daylight time applies at this wall time.
    parts.tm_isdst = -1;
    // A result of -1 is also a real time, the second before the Unix epoch. mktime sets tm_wday to
    // 0..6 on success, so only a -1 still standing here means failure.
    parts.tm_wday = -1;
    const std::time_t seconds = std::mktime(&parts);
    if (seconds == static_cast<std::time_t>(-1) && parts.tm_wday == -1)
        return false;
    universal = static_cast<std::int64_t>(seconds) * kTicksPerSecond + kUnixEpochTicks +
                local.wMilliseconds * kTicksPerMillisecond;
    return true;
}

struct ZoneState {
    long offset; // seconds east of UTC
    bool daylight;
};

ZoneState zoneAt(std::time_t t)
{
    std::tm parts{};
    localtime_r(&t, &parts);
    return {parts.tm_gmtoff, parts.tm_isdst > 0};
}

struct Transition {
    std::time_t at; // first second of the new state
    ZoneState before;
    ZoneState after;
};

// The changes of offset or daylight flag in `year` (local time), found by a
// day-by-day walk and a binary search within the day.
std::vector<Transition> transitionsIn(int year)
{
    std::vector<Transition> result;
    // The walk steps in UTC days but the year is meant in local time, so it starts a day early and
    // ends a day late. Changes this padding brings in from neighbouring years are dropped by the
    // localYear test.
    const std::time_t first = static_cast<std::time_t>(daysFromCivil(year, 1, 1) - 1) * 86400;
    const std::time_t last = static_cast<std::time_t>(daysFromCivil(year + 1, 1, 1) + 1) * 86400;
    ZoneState previous = zoneAt(first);
    // Compares the state at both ends of each day, which relies on at most one change within a UTC
    // day.
    for (std::time_t day = first; day < last; day += 86400) {
        const ZoneState next = zoneAt(day + 86400);
        if (next.offset == previous.offset && next.daylight == previous.daylight)
            continue;
        std::time_t lo = day, hi = day + 86400; // state(lo) == previous, state(hi) differs
        // At most 17 halvings bring 86400 seconds down to 1. `lo` stays in the old state and `hi`
        // in the new one, so `hi` ends as the first second of the new state.
        while (hi - lo > 1) {
            const std::time_t mid = lo + (hi - lo) / 2;
            const ZoneState s = zoneAt(mid);
            if (s.offset == previous.offset && s.daylight == previous.daylight)
                lo = mid;
            else
                hi = mid;
        }
        const ZoneState after = zoneAt(hi);
        std::int64_t localYear;
        unsigned month, dayOfMonth;
        // Uses the offset before the change, the same clock in which ruleOf states the moment.
        civilFromDays((hi + previous.offset) / 86400, localYear, month, dayOfMonth);
        if (localYear == year)
            result.push_back({hi, previous, after});
        previous = after;
    }
    return result;
}

// A transition as Windows gives it: the wall-clock moment before the change,
// in day-in-month form (occurrence 5 = the last such weekday of the month).
SYSTEMTIME ruleOf(const Transition& t)
{
    // With an offset of 3600, a change at 01:00 UTC on Sunday 31 March 2024 gives 02:00 local,
    // Sunday, occurrence 5. wYear stays 0, which marks the day-in-month form for ruleMoment.
    const std::int64_t local = static_cast<std::int64_t>(t.at) + t.before.offset;
    std::int64_t days = local / 86400;
    std::int64_t seconds = local % 86400;
    // Division truncates toward zero, so moments before 1970 need a correction: -3600 gives day 0
    // and second -3600, which becomes day -1 and second 82800, or 23:00.
    if (seconds < 0) {
        seconds += 86400;
        --days;
    }
    std::int64_t year;
    unsigned month, day;
    civilFromDays(days, year, month, day);
    SYSTEMTIME rule{};
    rule.wMonth = static_cast<WORD>(month);
    rule.wDayOfWeek = static_cast<WORD>(weekday(days));
    // A weekday with no later one in its month counts as 5, even when it is only the fourth. Day
    // 10 of a 31-day month gives (10 - 1) / 7 + 1 = 2.
    rule.wDay = static_cast<WORD>(day + 7 > daysInMonth(year, month) ? 5 : (day - 1) / 7 + 1);
    rule.wHour = static_cast<WORD>(seconds / 3600);
    rule.wMinute = static_cast<WORD>(seconds / 60 % 60);
    return rule;
}

void copyName(const char* name, WCHAR (&target)[32])
{
    std::memset(target, 0, sizeof target);
    const std::u16string text = toUtf16(name ? name : "");
    // Copies at most 31 units, so the zeroed array keeps its terminator; a longer name is cut.
    std::memcpy(target, text.data(), std::min<std::size_t>(text.size(), 31) * sizeof(WCHAR));
}

// The wall-clock moment of a zone rule in `year`, in ticks.
std::int64_t ruleMoment(const SYSTEMTIME& rule, std::int64_t year)
{
    // The result is wall time with no bias applied. Callers check hasRule first, since the month
    // must be 1 to 12 here.
    SYSTEMTIME t{};
    t.wYear = static_cast<WORD>(year);
    t.wMonth = rule.wMonth;
    t.wHour = rule.wHour;
    t.wMinute = rule.wMinute;
    t.wSecond = rule.wSecond;
    t.wMilliseconds = rule.wMilliseconds;
    const unsigned length = daysInMonth(year, rule.wMonth);
    // A rule with a year names a fixed date, whose month and day are reused in the requested year.
    // The day is clamped, so 29 February becomes 28 in a common year.
    if (rule.wYear != 0) {
        t.wDay = static_cast<WORD>(std::min<unsigned>(rule.wDay, length));
    } else {
        // Finds the first matching weekday, then adds whole weeks. For the fifth Sunday of April
        // 2024, the 1st is a Monday (1), so the first Sunday is 1 + (0 + 7 - 1) % 7 = 7; adding 28
        // gives 35, and the loop steps back to 28, the last Sunday.
        const unsigned firstWeekday = weekday(daysFromCivil(year, rule.wMonth, 1));
        unsigned day =
            1 + (rule.wDayOfWeek % 7 + 7 - firstWeekday) % 7 + 7 * (std::max<WORD>(rule.wDay, 1) - 1);
        while (day > length)
            day -= 7;
        t.wDay = static_cast<WORD>(day);
    }
    return ticksFromSystemTime(t);
}

// Ticks outside the SYSTEMTIME range give the nearest end year, so the rule arithmetic still has a
// year to work with.
std::int64_t yearOf(std::int64_t ticks)
{
    SYSTEMTIME t{};
    if (!systemTimeFromTicks(ticks, t))
        return ticks < 0 ? 1601 : 30827;
    return t.wYear;
}

// The start is included and the end is not. With start after end, as in the southern hemisphere,
// daylight time wraps over the new year: for October to April, January passes by `value < end` and
// July fails both tests.
bool inDaylight(std::int64_t value, std::int64_t start, std::int64_t end)
{
    return start < end ? value >= start && value < end : value >= start || value < end;
}

// A zero month is how Windows marks a zone without daylight time. Both dates must be usable,
// because inDaylight needs the pair.
bool hasRule(const TIME_ZONE_INFORMATION& zone)
{
    return zone.DaylightDate.wMonth >= 1 && zone.DaylightDate.wMonth <= 12 && zone.StandardDate.wMonth >= 1 &&
           zone.StandardDate.wMonth <= 12;
}

// Conversions by the rules of a zone record, for records other than the
// current zone's.
std::int64_t localByRule(const TIME_ZONE_INFORMATION& zone, std::int64_t universal)
{
    // A Windows bias is the minutes added to local time to reach UTC, so it is negative east of
    // Greenwich and is subtracted here.
    LONG bias = zone.Bias + zone.StandardBias;
    if (hasRule(zone)) {
        const std::int64_t year = yearOf(universal - bias * kTicksPerMinute);
        // Each rule is stated in the clock in force before its change: the start in standard time,
        // the end in daylight time. With Bias -60 and DaylightBias -60, a start at 02:00 and an
        // end at 03:00 both fall at 01:00 UTC.
        const std::int64_t start =
            ruleMoment(zone.DaylightDate, year) + (zone.Bias + zone.StandardBias) * kTicksPerMinute;
        const std::int64_t end =
            ruleMoment(zone.StandardDate, year) + (zone.Bias + zone.DaylightBias) * kTicksPerMinute;
        if (inDaylight(universal, start, end))
            bias = zone.Bias + zone.DaylightBias;
    }
    return universal - bias * kTicksPerMinute;
}

std::int64_t universalByRule(const TIME_ZONE_INFORMATION& zone, std::int64_t local)
{
    LONG bias = zone.Bias + zone.StandardBias;
    if (hasRule(zone)) {
        const std::int64_t year = yearOf(local);
        // Compares wall times directly, without bias. The repeated hour before the end therefore
        // counts as daylight time, and so does the skipped hour after the start: in a zone at
        // UTC+1 that changes at 02:00, 02:30 on that day becomes 00:30 UTC.
        if (inDaylight(local, ruleMoment(zone.DaylightDate, year), ruleMoment(zone.StandardDate, year)))
            bias = zone.Bias + zone.DaylightBias;
    }
    return local + bias * kTicksPerMinute;
}

// Names are ignored, so a record that differs only in them still takes the native path. memcmp
// suits SYSTEMTIME, which is eight WORDs without padding.
bool sameZone(const TIME_ZONE_INFORMATION& a, const TIME_ZONE_INFORMATION& b)
{
    auto sameTime = [](const SYSTEMTIME& x, const SYSTEMTIME& y) {
        return std::memcmp(&x, &y, sizeof x) == 0;
    };
    return a.Bias == b.Bias && a.StandardBias == b.StandardBias && a.DaylightBias == b.DaylightBias &&
           sameTime(a.StandardDate, b.StandardDate) && sameTime(a.DaylightDate, b.DaylightDate);
}

// Null, or a record that describes the current zone: use the full zone data.
bool useNativeZone(const TIME_ZONE_INFORMATION* zone)
{
    if (!zone)
        return true;
    TIME_ZONE_INFORMATION current;
    // Searches a whole year for changes, so each conversion that passes a record pays for that
    // walk.
    GetTimeZoneInformation(&current);
    return sameZone(*zone, current);
}

// The fixed wall time in ticks, or this value for the real clock.
constexpr std::int64_t kRealWallTime = std::numeric_limits<std::int64_t>::min();
// Atomic, so the override can change while other threads read the clock.
std::atomic<std::int64_t> g_fixedWallTime{kRealWallTime};

} // namespace

void setFixedWallTime(const FILETIME* time)
{
    g_fixedWallTime.store(time ? ticksFromFileTime(*time) : kRealWallTime);
}

} // namespace detail

BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime)
{
    // A set top bit would turn negative as signed ticks, so such times are refused up front.
    if (!fileTime || !systemTime || (fileTime->dwHighDateTime & 0x80000000u)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Filled first and copied on success only, so a failed call leaves the caller's structure
    // untouched.
    SYSTEMTIME result;
    if (!detail::systemTimeFromTicks(detail::ticksFromFileTime(*fileTime), result)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *systemTime = result;
    return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, FILETIME* fileTime)
{
    if (!systemTime || !fileTime || !detail::isValidSystemTime(*systemTime)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *fileTime = detail::fileTimeFromTicks(detail::ticksFromSystemTime(*systemTime));
    return TRUE;
}

void GetSystemTimeAsFileTime(FILETIME* fileTime)
{
    // Loaded once, so the test and the value used agree even if the override changes meanwhile.
    const std::int64_t fixed = detail::g_fixedWallTime.load();
    if (fixed != detail::kRealWallTime) {
        *fileTime = detail::fileTimeFromTicks(fixed);
        return;
    }
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    *fileTime = detail::fileTimeFromTicks(detail::kUnixEpochTicks + now.tv_sec * detail::kTicksPerSecond +
                                          now.tv_nsec / 100);
}

DWORD GetTimeZoneInformation(LPTIME_ZONE_INFORMATION zone)
{
    if (!zone) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return TIME_ZONE_ID_INVALID;
    }
    // Picks up the current TZ setting, which localtime_r need not do by itself.
    tzset();
    std::memset(zone, 0, sizeof *zone);
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    detail::copyName(tzname[0], zone->StandardName);
    detail::copyName(tzname[1], zone->DaylightName);

    const auto transitions = detail::transitionsIn(parts.tm_year + 1900);
    const detail::Transition* toDaylight = nullptr;
    const detail::Transition* toStandard = nullptr;
    for (const auto& t : transitions) {
        // Takes the year's first change in each direction; a shift of offset that leaves the
        // daylight flag alone is no candidate.
        if (t.after.daylight && !t.before.daylight && !toDaylight)
            toDaylight = &t;
        if (!t.after.daylight && t.before.daylight && !toStandard)
            toStandard = &t;
    }
    // Without a change each way there is no yearly rule to report. The dates stay zero, which
    // hasRule reads as no daylight time, and the bias is today's offset: 19800 seconds gives -330.
    if (!toDaylight || !toStandard) {
        zone->Bias = static_cast<LONG>(-parts.tm_gmtoff / 60);
        return TIME_ZONE_ID_UNKNOWN;
    }
    const long standardOffset = toDaylight->before.offset;
    const long daylightOffset = toDaylight->after.offset;
    zone->Bias = static_cast<LONG>(-standardOffset / 60);
    zone->StandardBias = 0;
    // Relative to Bias, not to UTC: offsets of 3600 and 7200 give Bias -60 and DaylightBias -60.
    zone->DaylightBias = static_cast<LONG>(-(daylightOffset - standardOffset) / 60);
    zone->DaylightDate = detail::ruleOf(*toDaylight);
    zone->StandardDate = detail::ruleOf(*toStandard);
    return parts.tm_isdst > 0 ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}

BOOL SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME* universalTime,
                                     SYSTEMTIME* localTime)
{
    if (!universalTime || !localTime || !detail::isValidSystemTime(*universalTime)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::int64_t universal = detail::ticksFromSystemTime(*universalTime);
    std::int64_t local;
    if (detail::useNativeZone(zone)) {
        // Needed for a null zone, where useNativeZone returns before GetTimeZoneInformation would
        // have called it.
        tzset();
        if (!detail::localFromUniversal(universal, local)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    } else {
        local = detail::localByRule(*zone, universal);
    }
    SYSTEMTIME result;
    if (!detail::systemTimeFromTicks(local, result)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *localTime = result;
    return TRUE;
}

BOOL TzSpecificLocalTimeToSystemTime(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME* localTime,
                                     SYSTEMTIME* universalTime)
{
    if (!localTime || !universalTime || !detail::isValidSystemTime(*localTime)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Ticks in UTC, by either path; the range check comes when they are turned back into a
    // SYSTEMTIME below.
    std::int64_t universal;
    if (detail::useNativeZone(zone)) {
        tzset();
        if (!detail::universalFromLocal(*localTime, universal)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    } else {
        universal = detail::universalByRule(*zone, detail::ticksFromSystemTime(*localTime));
    }
    SYSTEMTIME result;
    if (!detail::systemTimeFromTicks(universal, result)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *universalTime = result;
    return TRUE;
}

} // namespace winapi
