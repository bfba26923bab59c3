/*
 * Checks conversions between framework time, which counts microseconds from the start of 1900 in
 * UTC, and file times, calendar parts, local time and text. Most expected moments come from
 * timeOf(), a separate calendar calculation, so the code under test does not check itself. The
 * zone tests set TZ and mostly send each case through two managers, one using the system's
 * conversions and one the manual rules, which must agree. A fixed clock with canned texts covers
 * the rounding and joining done by the base class.
 */
#include "orvo/win32/CTimeManager.h"

#include "TestObjects.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <sys/stat.h>

namespace orvo::win32 {
namespace {

// One hour in microseconds: 3600 seconds of 1,000,000 each.
constexpr std::int64_t kHour = 3'600'000'000;

// Days from 1900-01-01 to the date (proleptic Gregorian).
std::int64_t daysSince1900(int year, int month, int day)
{
    // Counts days with years that begin in March, so a leap day is the last day of its year. The
    // fixed starting point does not matter, because only differences of two results are used.
    auto civil = [](std::int64_t y, int m, int d) {
        y -= m <= 2;
        // Division truncates toward zero, so negative years are shifted by 399 to round down: year
        // -1 gives (-1 - 399) / 400 = -1, not 0.
        std::int64_t era = (y >= 0 ? y : y - 399) / 400;
        std::int64_t yoe = y - era * 400;
        // Day of the March-based year, from month lengths that repeat every five months in 153
        // days. March 1 gives 0, January 1 gives (153 * 10 + 2) / 5 = 306 and February 29 gives
        // 337 + 28 = 365.
        std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
        std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        // The Gregorian calendar repeats every 400 years, which is 146,097 days.
        return era * 146097 + doe;
    };
    return civil(year, month, day) - civil(1900, 1, 1);
}

// Framework time of a calendar moment.
std::int64_t timeOf(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    // The day count is 64 bits wide, so the whole sum is computed in 64 bits. For example, 01:00
    // on 1900-01-01 gives 60 minutes * 60,000,000 = 3,600,000,000.
    return ((daysSince1900(year, month, day) * 24 + hour) * 60 + minute) * 60'000'000LL +
           static_cast<std::int64_t>(second) * 1'000'000;
}

// Sets TZ for the test and restores it afterwards.
class ZoneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* old = std::getenv("TZ");
        m_hadZone = old != nullptr;
        if (old) {
            // The text is copied because a later setenv may invalidate the pointer getenv
            // returned.
            m_oldZone = old;
        }
    }
    void TearDown() override
    {
        if (m_hadZone) {
            setenv("TZ", m_oldZone.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        // The C library keeps its own copy of the zone rules, so it must reread TZ after the
        // variable changes.
        tzset();
    }
    static void useZone(const char* zone)
    {
        setenv("TZ", zone, 1);
        tzset();
    }

    // With the system's zone conversions, and with the manual rules.
    P<CTimeManager> systemManager = createObject<CTimeManager>();
    P<CTimeManager> manualManager = createObject<CTimeManager>(nullptr, nullptr);

private:
    bool m_hadZone = false;
    std::string m_oldZone;
};

// POSIX rules with the sign reversed: -1 means one hour ahead of UTC. Daylight time runs from the
// last Sunday of March, 02:00, to the last Sunday of October, 03:00 local time.
constexpr const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";
// Ten hours ahead of UTC. Daylight time runs from the first Sunday of October to the first Sunday
// of April, so it spans the turn of the year and the start rule comes later in the year than the
// end rule.
constexpr const char* kEasternAustralia = "AEST-10AEDT,M10.1.0,M4.1.0/3";

TEST(FileTime, ConvertsAcrossTheEpochs)
{
    // File times count units of 100 ns from 1601. From there to 1900 is 109,207 days of
    // 864,000,000,000 units.
    constexpr std::uint64_t kFileTime1900 = 94'354'848'000'000'000ULL;
    constexpr std::uint64_t kFileTime1970 = 116'444'736'000'000'000ULL;
    EXPECT_EQ(fileTimeToTime(kFileTime1900), 0);
    // Ten file time units make one microsecond.
    EXPECT_EQ(fileTimeToTime(kFileTime1900 + 10), 1);
    EXPECT_EQ(fileTimeToTime(kFileTime1970), 25'567LL * 86'400'000'000LL);
    EXPECT_EQ(fileTimeToTime(kFileTime1900 - 10), -1);
    // Truncation toward zero, on both sides of the epoch.
    EXPECT_EQ(fileTimeToTime(kFileTime1900 + 19), 1);
    EXPECT_EQ(fileTimeToTime(kFileTime1900 - 19), -1);
    EXPECT_EQ(timeToFileTime(0), kFileTime1900);
    EXPECT_EQ(timeToFileTime(-1), kFileTime1900 - 10);
    EXPECT_EQ(timeToFileTime(25'567LL * 86'400'000'000LL), kFileTime1970);
}

TEST(TimeManager, NowIsFrameworkTime)
{
    P<CTimeManager> manager = createObject<CTimeManager>();
    std::int64_t now = manager->now();
    // The bounds catch a wrong epoch: a count from 1970 would come out 70 years too early, one
    // from 1601 299 years too late.
    EXPECT_GT(now, timeOf(2020, 1, 1));
    EXPECT_LT(now, timeOf(2200, 1, 1));
    EXPECT_GE(manager->nowMillis(), now / 1000);
}

// Replaces the clock and both formatters, so the inherited nowMillis and formatDateTime run on
// known input. The texts are kept as pointers and must outlive the object.
class CFixedClock : public CTimeManager {
public:
    CFixedClock(std::int64_t time, const char* date, const char* timeText)
        : CTimeManager(nullptr, nullptr), m_time(time), m_date(date), m_timeText(timeText)
    {
    }
    std::int64_t now() override { return m_time; }
    String formatDate(std::int64_t) override { return String(m_date); }
    String formatTime(std::int64_t) override { return String(m_timeText); }

private:
    std::int64_t m_time;
    const char* m_date;
    const char* m_timeText;
};

TEST(TimeManager, MillisecondsTruncateTowardZero)
{
    // Rounding down would give -2 for -1500 and -1 for -999, so the negative rows tell the two
    // roundings apart.
    const std::pair<std::int64_t, std::int64_t> table[] = {
        {-1500, -1}, {-999, 0}, {999, 0}, {1500, 1}, {0, 0},
    };
    for (auto [time, millis] : table) {
        EXPECT_EQ(createObject<CFixedClock>(time, "", "")->nowMillis(), millis) << time;
    }
}

TEST(TimeManager, DateTimeJoinsNonEmptyTextsWithOneSpace)
{
    struct Case {
        const char* date;
        const char* time;
        const char* expected;
    };
    // The empty cases are not symmetric: without a time the date stands alone with no trailing
    // space, but without a date the result is empty even when there is a time.
    const Case table[] = {
        {"7/1/2021", "2:00 PM", "7/1/2021 2:00 PM"},
        {"7/1/2021", "", "7/1/2021"},
        {"", "2:00 PM", ""},
        {"", "", ""},
    };
    for (const Case& c : table) {
        EXPECT_EQ(test::utf8(createObject<CFixedClock>(0, c.date, c.time)->formatDateTime(0)), c.expected)
            << c.date << "|" << c.time;
    }
}

TEST(TimeManager, FormatsTheUserDateAndTime)
{
    P<CTimeManager> manager = createObject<CTimeManager>();
    std::int64_t time = timeOf(2021, 7, 1, 14, 5);
    std::string date = test::utf8(manager->formatDate(time));
    std::string timeText = test::utf8(manager->formatTime(time));
    EXPECT_FALSE(date.empty());
    EXPECT_FALSE(timeText.empty());
    // The user's formats vary between machines, so the joined text is compared with its own two
    // parts instead of a fixed string.
    EXPECT_EQ(test::utf8(manager->formatDateTime(time)), date + " " + timeText);
}

struct SplitCase {
    std::int64_t time;
    int year, month, day, hour, minute, second, millisecond, microsecond, dayOfWeek;
};

TEST(TimeManager, UTCSplitsGiveCalendarParts)
{
    // Negative times must borrow from the larger units: -1 is the last microsecond of 1899, a
    // Sunday (0). In the last row 58 s plus 1,234,567 microseconds carries to 59 s, 234 ms and 567
    // microseconds on a leap day.
    const SplitCase table[] = {
        {timeOf(1970, 1, 1) + 123, 1970, 1, 1, 0, 0, 0, 0, 123, 4},
        {1, 1900, 1, 1, 0, 0, 0, 0, 1, 1},
        {-1, 1899, 12, 31, 23, 59, 59, 999, 999, 0},
        {timeOf(1601, 1, 1), 1601, 1, 1, 0, 0, 0, 0, 0, 1},
        {timeOf(2024, 2, 29, 23, 59, 58) + 1'234'567, 2024, 2, 29, 23, 59, 59, 234, 567, 4},
    };
    P<CTimeManager> manager = createObject<CTimeManager>();
    for (const SplitCase& c : table) {
        DateParts parts;
        manager->toUTCDateParts(parts, c.time);
        EXPECT_EQ(parts.year, c.year) << c.time;
        EXPECT_EQ(parts.month, c.month) << c.time;
        EXPECT_EQ(parts.day, c.day) << c.time;
        EXPECT_EQ(parts.hour, c.hour) << c.time;
        EXPECT_EQ(parts.minute, c.minute) << c.time;
        EXPECT_EQ(parts.second, c.second) << c.time;
        EXPECT_EQ(parts.millisecond, c.millisecond) << c.time;
        EXPECT_EQ(parts.microsecond, c.microsecond) << c.time;
        EXPECT_EQ(parts.dayOfWeek, c.dayOfWeek) << c.time;
        EXPECT_EQ(parts.zoneOffset, 0);
        EXPECT_EQ(parts.appliedOffset, 0);
    }
    DateParts millisParts;
    // Here -1 is a millisecond, so the split ends in 999 ms and leaves no microseconds.
    manager->toUTCDatePartsMillis(millisParts, -1);
    EXPECT_EQ(millisParts.year, 1899);
    EXPECT_EQ(millisParts.millisecond, 999);
    EXPECT_EQ(millisParts.microsecond, 0);
}

struct OffsetCase {
    const char* zone;
    std::int64_t utc;
    std::int64_t offset;
    // When clocks go back, an hour of local time occurs twice, so the way back to UTC has two
    // valid answers and is not checked.
    bool localTimeIsUnique = true; // not in the repeated hour after daylight time
};

TEST_F(ZoneTest, UTCToLocalFollowsDaylightTimeWithAndWithoutTheSystemFunctions)
{
    // The March and October rows sit on both sides of 01:00 UTC, when Central Europe changes. On
    // 31 October 01:00 UTC is 02:00 local, which 00:00 UTC also was. The 1899 row crosses time
    // zero when the offset is added, and the Australian row of 31 December falls in the next local
    // year.
    const OffsetCase table[] = {
        {kCentralEurope, timeOf(2021, 7, 1, 12), 2 * kHour},
        {kCentralEurope, timeOf(2021, 1, 1, 12), 1 * kHour},
        {kCentralEurope, timeOf(2021, 3, 28, 0, 59, 59), 1 * kHour},
        {kCentralEurope, timeOf(2021, 3, 28, 1), 2 * kHour},
        {kCentralEurope, timeOf(2021, 10, 31, 0, 59, 59), 2 * kHour},
        {kCentralEurope, timeOf(2021, 10, 31, 1), 1 * kHour, false},
        {kCentralEurope, timeOf(2021, 10, 31, 2), 1 * kHour},
        {kCentralEurope, timeOf(1899, 12, 31, 23, 30), 1 * kHour},
        {kEasternAustralia, timeOf(2021, 1, 15, 12), 11 * kHour},
        {kEasternAustralia, timeOf(2021, 7, 15, 12), 10 * kHour},
        {kEasternAustralia, timeOf(2021, 12, 31, 20), 11 * kHour},
        {"UTC0", timeOf(2021, 7, 1, 12), 0},
    };
    for (const OffsetCase& c : table) {
        // Both managers were built before this call, so a zone remembered at construction would
        // give wrong offsets.
        useZone(c.zone);
        for (CTimeManager* manager : {systemManager.get(), manualManager.get()}) {
            const char* kind = manager == systemManager.get() ? "system" : "manual";
            EXPECT_EQ(manager->utcToLocal(c.utc) - c.utc, c.offset) << c.zone << " " << c.utc << " " << kind;
            EXPECT_EQ(manager->getLocalTimeOffset(c.utc), c.offset) << c.zone << " " << c.utc << " " << kind;
            if (c.localTimeIsUnique) {
                EXPECT_EQ(manager->localToUtc(c.utc + c.offset), c.utc)
                    << c.zone << " " << c.utc << " " << kind;
            }
        }
    }
}

TEST_F(ZoneTest, LocalSplitsCarryTheOffsetsAndTheMicroseconds)
{
    useZone(kCentralEurope);
    for (CTimeManager* manager : {systemManager.get(), manualManager.get()}) {
        DateParts parts;
        // 12:00 UTC plus two hours is 14:00. The microseconds must survive the conversion,
        // zoneOffset stays at the standard hour, and appliedOffset includes daylight time.
        manager->toLocalDateParts(parts, timeOf(2021, 7, 1, 12) + 123);
        EXPECT_EQ(parts.hour, 14);
        EXPECT_EQ(parts.microsecond, 123);
        EXPECT_EQ(parts.zoneOffset, kHour);
        EXPECT_EQ(parts.appliedOffset, 2 * kHour);

        // One microsecond before 1900 in UTC is 00:59:59.999999 on 1 January 1900 in local time,
        // so the year changes as well.
        manager->toLocalDateParts(parts, -1);
        EXPECT_EQ(parts.year, 1900);
        EXPECT_EQ(parts.month, 1);
        EXPECT_EQ(parts.day, 1);
        EXPECT_EQ(parts.hour, 0);
        EXPECT_EQ(parts.minute, 59);
        EXPECT_EQ(parts.microsecond, 999);
        EXPECT_EQ(parts.appliedOffset, kHour);

        // 23:30 plus one hour moves the local date to 2 January, a Saturday (6).
        manager->toLocalDatePartsMillis(parts, timeOf(2021, 1, 1, 23, 30) / 1000);
        EXPECT_EQ(parts.year, 2021);
        EXPECT_EQ(parts.month, 1);
        EXPECT_EQ(parts.day, 2);
        EXPECT_EQ(parts.hour, 0);
        EXPECT_EQ(parts.dayOfWeek, 6);
    }
}

TEST_F(ZoneTest, ZoneBiasIsTheStandardOffset)
{
    // The bias leaves daylight time out, so the result does not depend on the date the test runs.
    useZone(kCentralEurope);
    EXPECT_EQ(systemManager->getTimeZoneBias(), kHour);
    useZone(kEasternAustralia);
    EXPECT_EQ(systemManager->getTimeZoneBias(), 10 * kHour);
}

TEST_F(ZoneTest, NamedZoneFromTheZoneData)
{
    struct stat info;
    // A named zone needs the machine's zone files, whereas the rule strings above carry their own
    // rules.
    if (stat("/usr/share/zoneinfo/Europe/Berlin", &info) != 0) {
        GTEST_SKIP() << "no zone data on this machine";
    }
    useZone("Europe/Berlin");
    EXPECT_EQ(systemManager->getLocalTimeOffset(timeOf(2021, 7, 1, 12)), 2 * kHour);
    EXPECT_EQ(systemManager->getLocalTimeOffset(timeOf(2021, 1, 1, 12)), 1 * kHour);
}

// A moment and the expected order: -1 before the transition, 0 exactly on it, 1 after it.
struct RuleCase {
    int month, day, dayOfWeek, hour, minute, second;
    int expected;
};

TEST(TimeManager, RuleComparisonFindsTheTransitionDay)
{
    // Last Sunday of March 2021, 02:00: the 28th.
    winapi::SYSTEMTIME rule{};
    rule.wMonth = 3;
    rule.wDayOfWeek = 0;
    // In a yearly rule wDay is not a date but the occurrence of the weekday within the month, and
    // 5 means the last one.
    rule.wDay = 5;
    rule.wHour = 2;
    // 21 March is a Sunday but not the last, so it comes before. On the 28th the time decides down
    // to the second. 29 March at 00:00 comes after although its hour is smaller, so the day must
    // be compared first.
    const RuleCase table[] = {
        {2, 28, 0, 12, 0, 0, -1}, {4, 1, 4, 0, 0, 0, 1},  {3, 21, 0, 2, 0, 0, -1}, {3, 28, 0, 1, 59, 0, -1},
        {3, 28, 0, 2, 0, 0, 0},   {3, 28, 0, 2, 0, 1, 1}, {3, 28, 0, 2, 1, 0, 1},  {3, 29, 1, 0, 0, 0, 1},
    };
    for (const RuleCase& c : table) {
        winapi::SYSTEMTIME time{};
        time.wYear = 2021;
        time.wMonth = static_cast<winapi::WORD>(c.month);
        time.wDay = static_cast<winapi::WORD>(c.day);
        time.wDayOfWeek = static_cast<winapi::WORD>(c.dayOfWeek);
        time.wHour = static_cast<winapi::WORD>(c.hour);
        time.wMinute = static_cast<winapi::WORD>(c.minute);
        time.wSecond = static_cast<winapi::WORD>(c.second);
        EXPECT_EQ(CTimeManager::compareWithRule(time, rule), c.expected)
            << c.month << "-" << c.day << " " << c.hour;
    }
    // First Sunday of October 2021: the 3rd (the 1st is a Friday).
    rule.wMonth = 10;
    rule.wDay = 1;
    winapi::SYSTEMTIME october{};
    october.wYear = 2021;
    october.wMonth = 10;
    october.wDay = 3;
    october.wDayOfWeek = 0;
    october.wHour = 2;
    EXPECT_EQ(CTimeManager::compareWithRule(october, rule), 0);
}

} // namespace
} // namespace orvo::win32
