/*
 * Converts between the framework's time, signed microseconds since 1900-01-01, and Windows file
 * times, calendar parts and local time, and formats times as text. Nearly every path goes through
 * a 64-bit file time and a SYSTEMTIME; as the latter stops at milliseconds, the microseconds below
 * are carried separately. Local conversions use the system's zone functions where the constructor
 * found them and otherwise apply the zone's daylight rules here. The function pointers are set at
 * construction, while the zone settings are read again for each conversion, so a changed zone
 * takes effect without a new object.
 */
#include "orvo/win32/CTimeManager.h"

#include "orvo/win32/Version.h"

#include "winapi/ole32.h"

#include <vector>

namespace orvo::win32 {

namespace {

// 109,207 days from 1601-01-01 to 1900-01-01, in 100 ns units and in
// microseconds.
constexpr std::uint64_t kEpochOffsetFileTime = (std::uint64_t{0x014F373B} << 32) | 0xFDE04000u;
constexpr std::uint64_t kEpochOffsetMicros = (std::uint64_t{0x00218585} << 32) | 0xFFC9A000u;
constexpr std::int64_t kMicrosPerMinute = 60'000'000;

winapi::FILETIME toFileTimeRecord(std::uint64_t value)
{
    return {static_cast<winapi::DWORD>(value & 0xFFFFFFFFu), static_cast<winapi::DWORD>(value >> 32)};
}

std::uint64_t fromFileTimeRecord(const winapi::FILETIME& fileTime)
{
    return (std::uint64_t{fileTime.dwHighDateTime} << 32) | fileTime.dwLowDateTime;
}

// Conversion failures leave the zeroed record: the results are ignored.
winapi::SYSTEMTIME toSystemTime(std::int64_t time)
{
    winapi::FILETIME fileTime = toFileTimeRecord(timeToFileTime(time));
    winapi::SYSTEMTIME systemTime{};
    winapi::FileTimeToSystemTime(&fileTime, &systemTime);
    return systemTime;
}

std::int64_t fromSystemTime(const winapi::SYSTEMTIME& systemTime)
{
    winapi::FILETIME fileTime{};
    winapi::SystemTimeToFileTime(&systemTime, &fileTime);
    return fileTimeToTime(fromFileTimeRecord(fileTime));
}

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) {
        return 31;
    }
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

int compareValue(int a, int b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Daylight time by the comparisons with the daylight (D) and standard (S)
// transitions of the zone's rules.
bool isDaylightTime(const winapi::TIME_ZONE_INFORMATION& zone, int daylightComparison, int standardComparison)
{
    // With daylight time from March to October, July gives 1 and -1 and is daylight, December
    // gives 1 and 1 and is not. When daylight time spans New Year, say October to April, being
    // past the one or before the other is enough: January gives -1 and -1 and is daylight, June
    // gives -1 and 1 and is not.
    if (zone.DaylightDate.wMonth < zone.StandardDate.wMonth) {
        return daylightComparison >= 0 && standardComparison < 0;
    }
    return daylightComparison >= 0 || standardComparison < 0;
}

winapi::SYSTEMTIME systemTimeOfParts(const DateParts& parts)
{
    winapi::SYSTEMTIME systemTime{};
    systemTime.wYear = static_cast<winapi::WORD>(parts.year);
    systemTime.wMonth = static_cast<winapi::WORD>(parts.month);
    systemTime.wDay = static_cast<winapi::WORD>(parts.day);
    systemTime.wDayOfWeek = static_cast<winapi::WORD>(parts.dayOfWeek);
    systemTime.wHour = static_cast<winapi::WORD>(parts.hour);
    systemTime.wMinute = static_cast<winapi::WORD>(parts.minute);
    systemTime.wSecond = static_cast<winapi::WORD>(parts.second);
    systemTime.wMilliseconds = static_cast<winapi::WORD>(parts.millisecond);
    return systemTime;
}

using FormatFunction = int (*)(winapi::LCID locale, winapi::DWORD flags, const winapi::SYSTEMTIME* time,
                               winapi::LPCWSTR format, winapi::LPWSTR buffer, int size);

String formatWith(FormatFunction format, winapi::DWORD flags, const winapi::SYSTEMTIME& time)
{
    // The call without a buffer returns the needed length including the terminating zero, or 0 on
    // failure.
    int length = format(winapi::LOCALE_USER_DEFAULT, flags, &time, nullptr, nullptr, 0);
    if (length <= 0) {
        return String();
    }
    std::vector<char16_t> buffer(static_cast<std::size_t>(length) + 3, u'\0');
    if (format(winapi::LOCALE_USER_DEFAULT, flags, &time, nullptr, buffer.data(), length + 1) <= 0) {
        return String();
    }
    return String::fromUTF16Text(buffer.data());
}

} // namespace

std::int64_t fileTimeToTime(std::uint64_t fileTime)
{
    // The unsigned difference may wrap; the cast then makes times before 1900 negative. The
    // division drops the rest toward zero: 25 units after the epoch give 2, 25 units before it
    // give -2.
    return static_cast<std::int64_t>(fileTime - kEpochOffsetFileTime) / 10;
}

std::uint64_t timeToFileTime(std::int64_t time)
{
    // Adding the offset as unsigned also works for negative times: -1 wraps back to one
    // microsecond before 1900, as long as the time is not before 1601.
    return (static_cast<std::uint64_t>(time) + kEpochOffsetMicros) * 10;
}

CTimeManager::CTimeManager() : m_localToSystem(nullptr), m_systemToLocal(nullptr)
{
    // The module stays loaded for the life of the process.
    winapi::HMODULE kernel = winapi::LoadLibraryA("kernel32.dll");
    if (!kernel) {
        return;
    }
    // The pair -1, -1 rules out the 9x platform. A pointer left null here, or by a failed lookup,
    // selects the calculation in localToUtc; m_systemToLocal does the same for utcToLocal.
    if (isWindowsVersionAtLeast(5, 1, -1, -1)) {
        m_localToSystem = reinterpret_cast<LocalToSystemFunction>(
            winapi::GetProcAddress(kernel, "TzSpecificLocalTimeToSystemTime"));
    }
    if (isWindowsNT()) {
        m_systemToLocal = reinterpret_cast<SystemToLocalFunction>(
            winapi::GetProcAddress(kernel, "SystemTimeToTzSpecificLocalTime"));
    }
}

CTimeManager::CTimeManager(LocalToSystemFunction localToSystem, SystemToLocalFunction systemToLocal)
    : m_localToSystem(localToSystem), m_systemToLocal(systemToLocal)
{
}

std::int64_t CTimeManager::nowMillis()
{
    return now() / 1000;
}

std::int64_t CTimeManager::now()
{
    winapi::FILETIME fileTime{};
    winapi::CoFileTimeNow(&fileTime);
    return fileTimeToTime(fromFileTimeRecord(fileTime));
}

void CTimeManager::toLocalDatePartsMillis(DateParts& parts, std::int64_t millis)
{
    toLocalDateParts(parts, millis * 1000);
}

void CTimeManager::toLocalDateParts(DateParts& parts, std::int64_t time)
{
    split(parts, time, true);
}

void CTimeManager::toUTCDatePartsMillis(DateParts& parts, std::int64_t millis)
{
    toUTCDateParts(parts, millis * 1000);
}

void CTimeManager::toUTCDateParts(DateParts& parts, std::int64_t time)
{
    split(parts, time, false);
}

void CTimeManager::split(DateParts& parts, std::int64_t time, bool local)
{
    std::int64_t applied = 0;
    if (local) {
        // The offset is added first and the sum split as if it were UTC, so both kinds of parts
        // share the code below.
        applied = getLocalTimeOffset(time);
        time += applied;
    }
    winapi::SYSTEMTIME systemTime = toSystemTime(time);
    parts.year = systemTime.wYear;
    parts.month = systemTime.wMonth;
    parts.day = systemTime.wDay;
    parts.hour = systemTime.wHour;
    parts.minute = systemTime.wMinute;
    parts.second = systemTime.wSecond;
    parts.millisecond = systemTime.wMilliseconds;
    // This is the zone's base offset without daylight time, while appliedOffset is the whole shift
    // for this moment. In a zone one hour east of UTC, summer parts have one hour here and two
    // hours there.
    parts.zoneOffset = local ? getTimeZoneBias() : 0;
    parts.appliedOffset = applied;
    // Converting the parts back shows what the SYSTEMTIME could not hold: a second's fraction of
    // .123456 gives millisecond 123 and microsecond 456.
    std::int64_t below = time - fromSystemTime(systemTime);
    parts.microsecond = below > 0 ? static_cast<std::int32_t>(below) : 0;
    parts.dayOfWeek = systemTime.wDayOfWeek;
}

std::int64_t CTimeManager::getTimeZoneBias()
{
    winapi::TIME_ZONE_INFORMATION zone{};
    winapi::GetTimeZoneInformation(&zone);
    // Windows defines the bias as UTC minus local time in minutes, hence the sign change: a bias
    // of -60 gives plus one hour in microseconds.
    return static_cast<std::int64_t>(zone.Bias) * -kMicrosPerMinute;
}

std::int64_t CTimeManager::getLocalTimeOffset(std::int64_t time)
{
    return utcToLocal(time) - time;
}

std::int64_t CTimeManager::utcToLocal(std::int64_t time)
{
    winapi::SYSTEMTIME universal = toSystemTime(time);
    if (m_systemToLocal) {
        winapi::SYSTEMTIME local{};
        m_systemToLocal(nullptr, &universal, &local);
        // The system times hold milliseconds: carry the part below over.
        return fromSystemTime(local) + (time - fromSystemTime(universal));
    }
    winapi::TIME_ZONE_INFORMATION zone{};
    winapi::GetTimeZoneInformation(&zone);
    std::int64_t bias = zone.Bias;
    // Month 0 means that the zone has no daylight time, so the base bias alone applies.
    if (zone.DaylightDate.wMonth != 0) {
        // Each transition is stated in the local time in force just before it. So the start of
        // daylight time is compared with the moment in standard time, and its end with the moment
        // in daylight time.
        winapi::SYSTEMTIME standardTime =
            toSystemTime(time - (zone.Bias + zone.StandardBias) * kMicrosPerMinute);
        winapi::SYSTEMTIME daylightTime =
            toSystemTime(time - (zone.Bias + zone.DaylightBias) * kMicrosPerMinute);
        int daylight = compareWithRule(standardTime, zone.DaylightDate);
        int standard = compareWithRule(daylightTime, zone.StandardDate);
        // The rule comparison ignores years, so a moment whose two local times lie on either side
        // of New Year needs a correction. With standard time at 23:30 on 31 December and daylight
        // time at 00:30 on 1 January, January would seem to precede an October end and December
        // would count as daylight; setting standard to 1 prevents that.
        if (standardTime.wYear > daylightTime.wYear) {
            daylight = 1;
        } else if (standardTime.wYear < daylightTime.wYear) {
            standard = 1;
        }
        bias += isDaylightTime(zone, daylight, standard) ? zone.DaylightBias : zone.StandardBias;
    }
    return time - bias * kMicrosPerMinute;
}

std::int64_t CTimeManager::localToUtc(std::int64_t time)
{
    winapi::TIME_ZONE_INFORMATION zone{};
    winapi::GetTimeZoneInformation(&zone);
    winapi::SYSTEMTIME local = toSystemTime(time);
    if (m_localToSystem) {
        winapi::SYSTEMTIME universal{};
        m_localToSystem(&zone, &local, &universal);
        return fromSystemTime(universal) + (time - fromSystemTime(local));
    }
    std::int64_t bias = zone.Bias;
    if (zone.DaylightDate.wMonth != 0) {
        // The input is already local, so one value serves both comparisons. The minute at which
        // daylight time starts counts as daylight, the minute at which it ends as standard.
        int daylight = compareWithRule(local, zone.DaylightDate);
        int standard = compareWithRule(local, zone.StandardDate);
        bias += isDaylightTime(zone, daylight, standard) ? zone.DaylightBias : zone.StandardBias;
    }
    return time + bias * kMicrosPerMinute;
}

int CTimeManager::compareWithRule(const winapi::SYSTEMTIME& time, const winapi::SYSTEMTIME& rule)
{
    if (time.wMonth != rule.wMonth) {
        return time.wMonth < rule.wMonth ? -1 : 1;
    }
    // Counts back from the given date to the weekday of the 1st: Wednesday (3) the 18th gives 3 -
    // 17 = -14, so the 1st is a Sunday (0). The added 7 is needed because % keeps the sign of a
    // negative value.
    int firstDayOfWeek = ((time.wDayOfWeek - (time.wDay - 1)) % 7 + 7) % 7;
    int step = rule.wDayOfWeek - firstDayOfWeek;
    if (step < 0) {
        step += 7;
    }
    int day = 1 + step;
    int lastDay = daysInMonth(time.wYear, time.wMonth);
    // The rule's wDay is the occurrence of the weekday in the month, with 5 meaning the last. From
    // day 1, a value of 5 reaches day 29 in a month of 31 days but stops at 22 in a February of
    // 28.
    for (int week = 1; week < rule.wDay && day + 7 <= lastDay; ++week) {
        day += 7;
    }
    if (int c = compareValue(time.wDay, day)) {
        return c;
    }
    if (int c = compareValue(time.wHour, rule.wHour)) {
        return c;
    }
    if (int c = compareValue(time.wMinute, rule.wMinute)) {
        return c;
    }
    // The rule is taken to the minute, so any seconds or milliseconds beyond it count as after the
    // transition.
    return time.wSecond != 0 || time.wMilliseconds != 0 ? 1 : 0;
}

String CTimeManager::formatDate(std::int64_t time)
{
    DateParts parts;
    // The parts are taken without a zone shift, so a caller who wants local text must pass a time
    // already shifted to local.
    toUTCDateParts(parts, time);
    return formatWith(&winapi::GetDateFormatW, winapi::DATE_SHORTDATE, systemTimeOfParts(parts));
}

String CTimeManager::formatTime(std::int64_t time)
{
    DateParts parts;
    toUTCDateParts(parts, time);
    return formatWith(&winapi::GetTimeFormatW, winapi::TIME_NOSECONDS, systemTimeOfParts(parts));
}

String CTimeManager::formatDateTime(std::int64_t time)
{
    String date = formatDate(time);
    // Without a date there is no text at all, whereas a failed time still leaves the date alone.
    if (date->isEmpty()) {
        return String();
    }
    String timeText = formatTime(time);
    if (timeText->isEmpty()) {
        return date;
    }
    return date + " " + timeText;
}

} // namespace orvo::win32
