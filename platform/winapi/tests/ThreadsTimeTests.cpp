/*
 * Checks conversions between FILETIME tick counts, SYSTEMTIME records and local time, and the date
 * and time text functions. Helpers build and compare the records, so the tests can be tables of
 * known moments that are converted one way and, where the result is unique, back again. Local-time
 * tests use a zone either from the TZ variable, which ScopedEnv sets and later restores, or from a
 * rule record built by hand. TZ has to be in place before the zone is queried or a null zone is
 * passed, because both mean the current zone.
 */
#include "ThreadsTestSupport.h"
#include "winapi/kernel32.h"
#include "winapi/ole32/com.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

using namespace winapi;

namespace {

// A FILETIME counts units of 100 nanoseconds, so a second has 10^7 of them and a millisecond
// 10000.
constexpr std::uint64_t kTicksPerSecond = 10000000;

// Splits the count into two 32-bit halves. The start of 1970, 116444736000000000 or
// 0x019DB1DED53E8000, becomes high 0x019DB1DE and low 0xD53E8000.
FILETIME fileTime(std::uint64_t ticks)
{
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// Inverse of fileTime. The high half is widened first, because shifting a 32-bit value by 32 is
// undefined.
std::uint64_t ticksOf(const FILETIME& t)
{
    return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

// Fills in the fields as given, without checking them, so it can also build impossible dates for
// the failure tests. The day of the week stays 0.
SYSTEMTIME date(WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0, WORD second = 0, WORD ms = 0)
{
    SYSTEMTIME t{};
    t.wYear = year;
    t.wMonth = month;
    t.wDay = day;
    t.wHour = hour;
    t.wMinute = minute;
    t.wSecond = second;
    t.wMilliseconds = ms;
    return t;
}

::testing::AssertionResult sameMoment(const SYSTEMTIME& actual, const SYSTEMTIME& expected)
{
    // The day of the week is left out, since records made by date() do not carry it; tests that
    // care check it separately.
    if (actual.wYear == expected.wYear && actual.wMonth == expected.wMonth && actual.wDay == expected.wDay &&
        actual.wHour == expected.wHour && actual.wMinute == expected.wMinute &&
        actual.wSecond == expected.wSecond && actual.wMilliseconds == expected.wMilliseconds)
        return ::testing::AssertionSuccess();
    // Seven fields of at most five digits plus six separators need 41 characters, so even a record
    // full of garbage fits.
    char text[96];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u", actual.wYear, actual.wMonth,
                  actual.wDay, actual.wHour, actual.wMinute, actual.wSecond, actual.wMilliseconds);
    return ::testing::AssertionFailure() << "got " << text;
}

// The C library may quietly treat an unknown zone name as UTC, which would look like a wrong
// conversion, so the zone file is looked for first.
bool haveZone(const char* name)
{
    return std::filesystem::exists(std::string("/usr/share/zoneinfo/") + name);
}

} // namespace

TEST(TimeConversion, KnownMomentsConvertBothWays)
{
    struct Case {
        std::uint64_t ticks;
        SYSTEMTIME time;
        WORD dayOfWeek;
    };
    // 1601 to 1900 is 109207 days, and times 864000000000 ticks a day that gives the second entry.
    // 109207 is a multiple of 7, so both dates are Mondays. The third entry is 10000 ticks, one
    // millisecond, earlier and falls on a Sunday.
    const Case cases[] = {
        {0, date(1601, 1, 1), 1},
        {94354848000000000ull, date(1900, 1, 1), 1},
        {94354847999990000ull, date(1899, 12, 31, 23, 59, 59, 999), 0},
        {116444736000000000ull, date(1970, 1, 1), 4},
        {116444736000001230ull, date(1970, 1, 1, 0, 0, 0, 0), 4}, // below the millisecond
        {125911584000000000ull, date(2000, 1, 1), 6},
        {125962560000000000ull, date(2000, 2, 29), 2},
        {133536874200000000ull, date(2024, 2, 29, 13, 37), 4},
    };
    for (const Case& c : cases) {
        const FILETIME ft = fileTime(c.ticks);
        SYSTEMTIME st{};
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &st)) << c.ticks;
        EXPECT_TRUE(sameMoment(st, c.time)) << c.ticks;
        EXPECT_EQ(st.wDayOfWeek, c.dayOfWeek) << c.ticks;
        FILETIME back{};
        ASSERT_TRUE(SystemTimeToFileTime(&c.time, &back));
        // A SYSTEMTIME holds nothing finer than a millisecond, so the way back loses the rest:
        // 116444736000001230 returns as 116444736000000000.
        EXPECT_EQ(ticksOf(back), c.ticks - c.ticks % 10000) << c.ticks;
    }
}

TEST(TimeConversion, RoundTripsAcrossCenturiesDayByDay)
{
    // 146400 days is slightly more than the 146097 of a full 400-year calendar cycle, so the walk
    // passes century years of both kinds. Steps of 97 days keep it near 1500 rounds while the
    // month and the day of the week keep shifting.
    for (std::uint64_t day = 0; day < 400 * 366; day += 97) {
        // Adds a fixed time of day, 12345678 ms or 03:25:45.678. It is a whole number of
        // milliseconds, so the round trip must be exact.
        const std::uint64_t ticks =
            day * 86400 * kTicksPerSecond + 12345678ull * 10000 % (86400 * kTicksPerSecond);
        const FILETIME ft = fileTime(ticks);
        SYSTEMTIME st{};
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
        FILETIME back{};
        ASSERT_TRUE(SystemTimeToFileTime(&st, &back));
        ASSERT_EQ(ticksOf(back), ticks) << day;
    }
}

TEST(TimeConversion, OutOfRangeValuesAreRefused)
{
    // With the top bit set, the count is negative when read as a signed number, and it is refused.
    const FILETIME negative = fileTime(0x8000000000000000ull);
    SYSTEMTIME st{};
    SetLastError(0);
    EXPECT_FALSE(FileTimeToSystemTime(&negative, &st));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // The largest accepted count falls in the year 30828. The way back is narrower: 1 January
    // 30828 is in the refused list below.
    const FILETIME last = fileTime(0x7FFFFFFFFFFFFFFFull);
    EXPECT_TRUE(FileTimeToSystemTime(&last, &st));
    EXPECT_EQ(st.wYear, 30828);

    // Each entry breaks one limit. 1900 has no 29 February, because a century year is a leap year
    // only when 400 divides it; hour 24, second 60 and millisecond 1000 are one past their last
    // valid value.
    const SYSTEMTIME bad[] = {
        date(1600, 12, 31),      date(30828, 1, 1),          date(2023, 2, 29),
        date(1900, 2, 29),       date(2024, 13, 1),          date(2024, 0, 1),
        date(2024, 4, 31),       date(2024, 1, 0),           date(2024, 1, 1, 24),
        date(2024, 1, 1, 0, 60), date(2024, 1, 1, 0, 0, 60), date(2024, 1, 1, 0, 0, 0, 1000),
    };
    for (const SYSTEMTIME& t : bad) {
        FILETIME ft{};
        SetLastError(0);
        EXPECT_FALSE(SystemTimeToFileTime(&t, &ft)) << t.wYear << "-" << t.wMonth << "-" << t.wDay;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    // The earliest accepted date gives count 0, the lower edge next to the refused 31 December
    // 1600.
    const SYSTEMTIME first = date(1601, 1, 1);
    FILETIME ft{};
    EXPECT_TRUE(SystemTimeToFileTime(&first, &ft));
    EXPECT_EQ(ticksOf(ft), 0u);
}

TEST(TimeConversion, ClockReadsTheCurrentTime)
{
    auto realtimeTicks = [] {
        timespec t{};
        clock_gettime(CLOCK_REALTIME, &t);
        // 116444736000000000 is the number of ticks from 1601 to 1970; it moves the host's epoch
        // to that of FILETIME. Nanoseconds divided by 100 are ticks.
        return 116444736000000000ull + static_cast<std::uint64_t>(t.tv_sec) * kTicksPerSecond +
               static_cast<std::uint64_t>(t.tv_nsec) / 100;
    };
    // The four readings are taken in this order so that each bounds the next. The clock must not
    // be set back while the test runs.
    const std::uint64_t before = realtimeTicks();
    FILETIME system{}, com{};
    GetSystemTimeAsFileTime(&system);
    ASSERT_EQ(CoFileTimeNow(&com), S_OK);
    const std::uint64_t after = realtimeTicks();
    EXPECT_LE(before, ticksOf(system));
    EXPECT_LE(ticksOf(system), ticksOf(com));
    EXPECT_LE(ticksOf(com), after);
    EXPECT_EQ(CoFileTimeNow(nullptr), E_INVALIDARG);
}

// Fixture for tests that depend on the current zone. It holds the TZ override and supplies two
// hand-written rule records, one with daylight time inside the calendar year and one with daylight
// time across New Year.
class TimeZones : public ::testing::Test {
protected:
    void useZone(const char* zone)
    {
        if (!haveZone(zone))
            GTEST_SKIP() << "no zone data for " << zone;
        // Built in place, because ScopedEnv can be neither copied nor moved. The override lasts
        // until the fixture is destroyed.
        m_tz.emplace("TZ", zone);
    }

    // A null zone stands for the current zone, so the same helper serves both TZ and explicit
    // records. A failed conversion is recorded without ending the test.
    static SYSTEMTIME toLocal(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME& utc)
    {
        SYSTEMTIME local{};
        EXPECT_TRUE(SystemTimeToTzSpecificLocalTime(zone, &utc, &local));
        return local;
    }
    static SYSTEMTIME toUtc(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME& local)
    {
        SYSTEMTIME utc{};
        EXPECT_TRUE(TzSpecificLocalTimeToSystemTime(zone, &local, &utc));
        return utc;
    }

    // UTC+1 with daylight time from the last Sunday of March 02:00 to the last
    // Sunday of October 03:00.
    static TIME_ZONE_INFORMATION centralEurope()
    {
        TIME_ZONE_INFORMATION zone{};
        // Bias is what must be added to local time to get UTC, in minutes, hence negative east of
        // Greenwich. In summer both apply: -60 + -60 = -120, or UTC+2.
        zone.Bias = -60;
        zone.DaylightBias = -60;
        // Year 0 marks a rule that recurs yearly. The fields after it are month, day of the week
        // (0 is Sunday) and which occurrence in the month, where 5 means the last. Hours are in
        // the local time in force just before the change.
        zone.DaylightDate = SYSTEMTIME{0, 3, 0, 5, 2, 0, 0, 0};
        zone.StandardDate = SYSTEMTIME{0, 10, 0, 5, 3, 0, 0, 0};
        return zone;
    }
    // UTC+10 with daylight time from the first Sunday of October to the first
    // Sunday of April.
    static TIME_ZONE_INFORMATION eastAustralia()
    {
        TIME_ZONE_INFORMATION zone{};
        zone.Bias = -600;
        zone.DaylightBias = -60;
        // Daylight time starts in October and ends in April, so the start month is greater than
        // the end month and the period runs over New Year.
        zone.DaylightDate = SYSTEMTIME{0, 10, 0, 1, 2, 0, 0, 0};
        zone.StandardDate = SYSTEMTIME{0, 4, 0, 1, 3, 0, 0, 0};
        return zone;
    }

    // Empty until useZone fills it; destroying it restores the previous TZ.
    std::optional<ScopedEnv> m_tz;
};

TEST_F(TimeZones, ZoneInformationHasTheRulesOfTheYear)
{
    struct Case {
        const char* zone;
        TIME_ZONE_INFORMATION expected;
    };
    TIME_ZONE_INFORMATION eastUs{};
    // UTC-5, with daylight time from the second Sunday of March to the first Sunday of November.
    // DaylightBias is not set here because the loop compares it with -60 directly.
    eastUs.Bias = 300;
    eastUs.DaylightDate = SYSTEMTIME{0, 3, 0, 2, 2, 0, 0, 0};
    eastUs.StandardDate = SYSTEMTIME{0, 11, 0, 1, 2, 0, 0, 0};
    for (const Case& c : {Case{"Europe/Berlin", centralEurope()}, Case{"Australia/Sydney", eastAustralia()},
                          Case{"America/New_York", eastUs}}) {
        if (!haveZone(c.zone))
            GTEST_SKIP() << "no zone data for " << c.zone;
        // Declared inside the loop so that TZ is restored before the next zone is set.
        ScopedEnv tz("TZ", c.zone);
        TIME_ZONE_INFORMATION zone{};
        const DWORD id = GetTimeZoneInformation(&zone);
        // Which of the two comes back depends on the day the test runs. The rules are those of the
        // current year, so the expected dates hold as long as the installed zone data keeps them.
        EXPECT_TRUE(id == TIME_ZONE_ID_STANDARD || id == TIME_ZONE_ID_DAYLIGHT) << c.zone;
        EXPECT_EQ(zone.Bias, c.expected.Bias) << c.zone;
        EXPECT_EQ(zone.StandardBias, 0) << c.zone;
        EXPECT_EQ(zone.DaylightBias, -60) << c.zone;
        for (auto [actual, expected] : {std::pair{zone.DaylightDate, c.expected.DaylightDate},
                                        std::pair{zone.StandardDate, c.expected.StandardDate}}) {
            EXPECT_EQ(actual.wYear, 0) << c.zone;
            EXPECT_EQ(actual.wMonth, expected.wMonth) << c.zone;
            EXPECT_EQ(actual.wDayOfWeek, expected.wDayOfWeek) << c.zone;
            EXPECT_EQ(actual.wDay, expected.wDay) << c.zone;
            EXPECT_EQ(actual.wHour, expected.wHour) << c.zone;
            EXPECT_EQ(actual.wMinute, 0) << c.zone;
        }
    }
}

TEST_F(TimeZones, ZoneWithoutDaylightTimeHasNoRule)
{
    useZone("Asia/Tokyo");
    TIME_ZONE_INFORMATION zone{};
    EXPECT_EQ(GetTimeZoneInformation(&zone), TIME_ZONE_ID_UNKNOWN);
    EXPECT_EQ(zone.Bias, -540);
    // Month 0 means that there is no change date, so the bias of -540 minutes, UTC+9, applies all
    // year and 12:00 becomes 21:00.
    EXPECT_EQ(zone.DaylightDate.wMonth, 0);
    EXPECT_EQ(zone.StandardDate.wMonth, 0);
    EXPECT_TRUE(sameMoment(toLocal(nullptr, date(2024, 7, 1, 12)), date(2024, 7, 1, 21)));
}

TEST_F(TimeZones, NorthernZoneConvertsAcrossDaylightTime)
{
    useZone("Europe/Berlin");
    TIME_ZONE_INFORMATION current{};
    // Read after useZone, since the answer describes whatever zone TZ names at that moment.
    GetTimeZoneInformation(&current);
    struct Case {
        SYSTEMTIME utc, local;
    };
    // Both changes happen at 01:00 UTC. On 31 March local time jumps from 01:59:59.999 to 03:00,
    // and on 27 October it falls from 02:59 back to 02:00. The last entry crosses into the next
    // year.
    const Case cases[] = {
        {date(2024, 1, 1, 12), date(2024, 1, 1, 13)},
        {date(2024, 7, 1, 12), date(2024, 7, 1, 14)},
        {date(2024, 3, 31, 0, 59, 59, 999), date(2024, 3, 31, 1, 59, 59, 999)},
        {date(2024, 3, 31, 1), date(2024, 3, 31, 3)},
        {date(2024, 10, 27, 0, 59), date(2024, 10, 27, 2, 59)},
        {date(2024, 10, 27, 1), date(2024, 10, 27, 2)},
        {date(2024, 12, 31, 23, 30), date(2025, 1, 1, 0, 30)},
    };
    const TIME_ZONE_INFORMATION rule = centralEurope();
    for (const Case& c : cases) {
        // Three routes must agree: the current zone, the record queried from it and the rule
        // written by hand.
        EXPECT_TRUE(sameMoment(toLocal(nullptr, c.utc), c.local));
        EXPECT_TRUE(sameMoment(toLocal(&current, c.utc), c.local));
        EXPECT_TRUE(sameMoment(toLocal(&rule, c.utc), c.local));
    }
    // Unambiguous local times back to UTC.
    for (const Case& c : {cases[0], cases[1], cases[2], cases[3], cases[6]}) {
        // Entries 4 and 5 are left out because 02:00 to 03:00 occurs twice on 27 October: 02:59
        // local could be 00:59 or 01:59 UTC.
        EXPECT_TRUE(sameMoment(toUtc(nullptr, c.local), c.utc));
        EXPECT_TRUE(sameMoment(toUtc(&current, c.local), c.utc));
        EXPECT_TRUE(sameMoment(toUtc(&rule, c.local), c.utc));
    }
}

TEST_F(TimeZones, SouthernZoneHasDaylightTimeInJanuary)
{
    useZone("Australia/Sydney");
    const TIME_ZONE_INFORMATION rule = eastAustralia();
    // The cast gives the null entry the same pointer type as &rule, which the braced list needs to
    // deduce its element type.
    for (const TIME_ZONE_INFORMATION* zone : {static_cast<const TIME_ZONE_INFORMATION*>(nullptr), &rule}) {
        // January is summer here: 12:00 plus 11 hours is 23:00. In July the offset is 10 hours,
        // giving 22:00.
        EXPECT_TRUE(sameMoment(toLocal(zone, date(2024, 1, 15, 12)), date(2024, 1, 15, 23)));
        EXPECT_TRUE(sameMoment(toLocal(zone, date(2024, 7, 15, 12)), date(2024, 7, 15, 22)));
        EXPECT_TRUE(sameMoment(toUtc(zone, date(2024, 1, 15, 23)), date(2024, 1, 15, 12)));
        EXPECT_TRUE(sameMoment(toUtc(zone, date(2024, 7, 15, 22)), date(2024, 7, 15, 12)));
    }
}

TEST_F(TimeZones, RuleRecordAppliesInAnyCurrentZone)
{
    useZone("UTC");
    const TIME_ZONE_INFORMATION rule = centralEurope();
    // An explicit record decides alone, so the result is 14:00 although the current zone is UTC;
    // null still follows the current zone.
    EXPECT_TRUE(sameMoment(toLocal(&rule, date(2024, 7, 1, 12)), date(2024, 7, 1, 14)));
    EXPECT_TRUE(sameMoment(toLocal(nullptr, date(2024, 7, 1, 12)), date(2024, 7, 1, 12)));
    // With no change dates, just the bias counts: 300 minutes is UTC-5, so 12:00 UTC is 07:00
    // local in July as well.
    TIME_ZONE_INFORMATION none{};
    none.Bias = 300;
    EXPECT_TRUE(sameMoment(toLocal(&none, date(2024, 7, 1, 12)), date(2024, 7, 1, 7)));
    EXPECT_TRUE(sameMoment(toUtc(&none, date(2024, 7, 1, 7)), date(2024, 7, 1, 12)));
}

TEST_F(TimeZones, OldDatesUseTheZonesHistoricOffset)
{
    useZone("Europe/Berlin");
    // Before standard time Berlin kept local mean time, UTC+0:53:28.
    EXPECT_TRUE(sameMoment(toLocal(nullptr, date(1850, 6, 1, 12)), date(1850, 6, 1, 12, 53, 28)));
    EXPECT_TRUE(sameMoment(toUtc(nullptr, date(1850, 6, 1, 12, 53, 28)), date(1850, 6, 1, 12)));
    // The first moment of FILETIME is still convertible to a later local time.
    EXPECT_TRUE(sameMoment(toLocal(nullptr, date(1601, 1, 1)), date(1601, 1, 1, 0, 53, 28)));
    const SYSTEMTIME first = date(1601, 1, 1);
    SYSTEMTIME out{};
    // Taking 53:28 off the first moment would give 23:06:32 on 31 December 1600, which lies before
    // count 0, so the call must fail.
    EXPECT_FALSE(TzSpecificLocalTimeToSystemTime(nullptr, &first, &out));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(DateFormats, SizeQueryThenTextInTheLocaleFormat)
{
    // Fixes the locale so that the expected texts do not depend on the settings of the machine.
    ScopedEnv locale("LC_ALL", "C");
    const SYSTEMTIME t = date(2024, 7, 1, 14, 5, 59);
    struct Case {
        bool isDate;
        DWORD flags;
        std::u16string text;
    };
    const Case cases[] = {
        {true, DATE_SHORTDATE, u"07/01/2024"},
        {true, 0, u"07/01/2024"},
        {false, TIME_NOSECONDS, u"14:05"},
        {false, 0, u"14:05:59"},
    };
    for (const Case& c : cases) {
        // Sends both kinds of case through one signature. It captures by reference, so it uses the
        // case of the current round.
        auto call = [&](LPWSTR buffer, int size) {
            return c.isDate ? GetDateFormatW(LOCALE_USER_DEFAULT, c.flags, &t, nullptr, buffer, size)
                            : GetTimeFormatW(LOCALE_USER_DEFAULT, c.flags, &t, nullptr, buffer, size);
        };
        // A null buffer of size 0 asks for the length needed, terminator included: "14:05" needs
        // 6.
        const int needed = call(nullptr, 0);
        ASSERT_EQ(needed, static_cast<int>(c.text.size()) + 1) << (c.isDate ? "date" : "time");
        std::u16string buffer(needed + 2, u'#');
        EXPECT_EQ(call(buffer.data(), needed), needed);
        EXPECT_EQ(std::u16string(buffer.c_str()), c.text);
        SetLastError(0);
        // One unit too few gives 0 and an error, unlike GetModuleFileNameW, which truncates and
        // returns the size.
        EXPECT_EQ(call(buffer.data(), needed - 1), 0);
        EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    }
}

TEST(DateFormats, BadArgumentsFail)
{
    const SYSTEMTIME t = date(2024, 7, 1, 14, 5);
    const SYSTEMTIME badDate = date(2024, 2, 30);
    const SYSTEMTIME badTime = date(2024, 7, 1, 25);
    WCHAR buffer[64];
    struct Case {
        const char* what;
        std::function<int()> call;
        DWORD error;
    };
    // Each entry spoils one argument of a call that is otherwise valid. Unknown flags have their
    // own code; the remaining cases report an invalid parameter. The lambdas run later, in the
    // loop, and use the records and buffer above by reference.
    const Case cases[] = {
        {"date flags", [&] { return GetDateFormatW(LOCALE_USER_DEFAULT, 0x80, &t, nullptr, buffer, 64); },
         ERROR_INVALID_FLAGS},
        {"date",
         [&] { return GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &badDate, nullptr, buffer, 64); },
         ERROR_INVALID_PARAMETER},
        {"size", [&] { return GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &t, nullptr, buffer, -1); },
         ERROR_INVALID_PARAMETER},
        {"picture",
         [&] { return GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &t, u"yyyy", buffer, 64); },
         ERROR_INVALID_PARAMETER},
        {"locale", [&] { return GetDateFormatW(0x409, DATE_SHORTDATE, &t, nullptr, buffer, 64); },
         ERROR_INVALID_PARAMETER},
        {"time flags", [&] { return GetTimeFormatW(LOCALE_USER_DEFAULT, 0x80, &t, nullptr, buffer, 64); },
         ERROR_INVALID_FLAGS},
        {"time",
         [&] { return GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &badTime, nullptr, buffer, 64); },
         ERROR_INVALID_PARAMETER},
        {"buffer",
         [&] { return GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &t, nullptr, nullptr, 64); },
         ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        // Cleared in every round, so a code left by the previous case cannot pass for this one.
        SetLastError(0);
        EXPECT_EQ(c.call(), 0) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
}

TEST(DateFormats, NullTimeMeansNow)
{
    // The text depends on the clock and the locale, so only its length is checked: more than 1
    // means at least one character besides the terminator.
    EXPECT_GT(GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, nullptr, nullptr, nullptr, 0), 1);
    EXPECT_GT(GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, nullptr, nullptr, nullptr, 0), 1);
}
