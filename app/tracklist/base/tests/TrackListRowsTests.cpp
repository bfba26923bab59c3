// The track list's rows without a display: the ruler's tick table, its
// height per DPI, the subtitle lanes, the time labels.

#include "halv/TrackListBox.h"
#include "halv/TrackListBoxRows.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

namespace {

using halv::CRulerTick;

// Indexes the ticks by second and fails if a second comes twice, since emplace then reports false.
// The map is sorted, so its first and last entries are the ends of the tick range.
std::map<int, CRulerTick> ticksBySecond(double t0, double span, double pps)
{
    std::map<int, CRulerTick> bySecond;
    for (const CRulerTick& tick : halv::computeRulerTicks(t0, span, pps)) {
        EXPECT_TRUE(bySecond.emplace(tick.second, tick).second) << tick.second;
    }
    return bySecond;
}

TEST(RulerTicks, AtTwoPixelsPerSecondTicksFollowTheMultiplesAndOnlyMinutesAreLabelled)
{
    const auto ticks = ticksBySecond(0, 1300, 2);
    // The seconds span trunc(0 - 10) .. below 0 + 1300 + 10.
    EXPECT_EQ(ticks.begin()->first, -10);
    // The limit is 1310 and not included, so 1305 is the last multiple of 5.
    EXPECT_EQ(ticks.rbegin()->first, 1305);
    const struct {
        int second;
        int length;
        bool label;
    } cases[] = {{0, 10, true},    {5, 3, false},   {10, 3, false},  {30, 4, false},  {60, 6, true},
                 {90, 4, false},   {120, 6, true},  {300, 8, true},  {600, 10, true}, {610, 3, false},
                 {1200, 10, true}, {-10, 3, false}, {1305, 3, false}};
    // The largest interval that divides the second decides the length: 600 is also a multiple of
    // 5, 30, 60 and 300 but gets 10, while 610 only falls to the short 3.
    for (const auto& c : cases) {
        ASSERT_TRUE(ticks.count(c.second)) << c.second;
        EXPECT_EQ(ticks.at(c.second).length, c.length) << c.second;
        EXPECT_EQ(ticks.at(c.second).label, c.label) << c.second;
    }
    for (const auto& [second, tick] : ticks) {
        EXPECT_EQ(second % 5, 0) << "no 2-pixel ticks at this scale: " << second;
        EXPECT_EQ(tick.label, second % 60 == 0) << second;
    }
}

TEST(RulerTicks, AtTwentyFivePixelsPerSecondEverySecondTicksAndEveryFifthIsLabelled)
{
    // The margin of 10 seconds gives 90.4 and 150.4. Both are truncated, so the ticks start at 90
    // and stop before 150.
    const auto ticks = ticksBySecond(100.4, 40, 25);
    for (int s = 90; s < 150; ++s) {
        ASSERT_TRUE(ticks.count(s)) << s;
        EXPECT_EQ(ticks.at(s).label, s % 5 == 0) << s;
        // Tested from the longest interval down, as the first match wins: 120 gives 6, 90 gives 4,
        // 95 gives 3 and 91 gives 2.
        EXPECT_EQ(ticks.at(s).length, s % 60 == 0 ? 6 : s % 30 == 0 ? 4 : s % 5 == 0 ? 3 : 2) << s;
    }
    EXPECT_FALSE(ticks.count(89));
    EXPECT_FALSE(ticks.count(150));
}

TEST(RulerTicks, AtSmallScalesOnlyTheLongIntervalsRemain)
{
    // 0.25 px/s: minutes get ticks (from 0.2), 5-minute marks no label (below 0.3).
    const auto ticks = ticksBySecond(0, 3000, 0.25);
    // Five-minute marks are 75 pixels apart here. The one at 300 keeps its long tick of 8 but has
    // no label; the one at 600 has both.
    for (const auto& [second, tick] : ticks) {
        EXPECT_EQ(second % 60, 0) << second;
        EXPECT_EQ(tick.label, second % 600 == 0) << second;
    }
    EXPECT_EQ(ticks.at(300).length, 8);
    EXPECT_EQ(ticks.at(120).length, 6);
}

TEST(RulerHeight, FollowsTheDisplayDpi)
{
    for (const auto& [dpi, height] :
         std::vector<std::pair<int, int>>{{96, 24}, {120, 30}, {144, 36}, {72, 18}}) {
        // In proportion to 24 at 96 DPI, below it as well: 72 gives 18.
        EXPECT_EQ(halv::rulerHeightForDpi(dpi), height) << dpi;
    }
}

// The expected lanes stand in the order of the spans; the height is 16 per lane used, with one
// lane as the minimum.
struct LaneCase {
    const char* name;
    std::vector<std::pair<double, double>> spans;
    std::vector<int> lanes;
    int height;
};

TEST(SubtitleLanes, OverlapsStackAndTouchingSpansShareNoLane)
{
    // In "gap" the second span overlaps the first and goes to lane 1, while the third starts after
    // both have ended and returns to lane 0. In "six" the fifth span gets lane 5 and the sixth
    // then takes 4.
    const LaneCase cases[] = {
        {"empty", {}, {}, 16},
        {"one", {{0, 5}}, {0}, 16},
        {"gap", {{0, 5}, {3, 8}, {9, 12}}, {0, 1, 0}, 32},
        {"touching", {{0, 5}, {5, 9}}, {0, 1}, 32},
        // The later ones still hold lane 4 while the fifth looks for a lane.
        {"six", {{0, 10}, {1, 10}, {2, 10}, {3, 10}, {4, 10}, {5, 10}}, {0, 1, 2, 3, 5, 4}, 96},
    };
    for (const LaneCase& c : cases) {
        // Output of the call. It starts at 0, so the "empty" case proves that 16 is written even
        // without spans.
        int height = 0;
        EXPECT_EQ(halv::assignSubtitleLanes(c.spans, height), c.lanes) << c.name;
        EXPECT_EQ(height, c.height) << c.name;
    }
}

TEST(SubtitleLanes, SpansOverlapWithTheirEnds)
{
    using halv::CTrackListBoxSubtitleRow;
    // An end that equals the other's start counts as overlap, and so does containment either way
    // round; a gap of 0.01 is enough to separate the spans.
    EXPECT_TRUE(CTrackListBoxSubtitleRow::spansOverlap(0, 5, 5, 9));
    EXPECT_TRUE(CTrackListBoxSubtitleRow::spansOverlap(0, 10, 2, 3));
    EXPECT_TRUE(CTrackListBoxSubtitleRow::spansOverlap(2, 3, 0, 10));
    EXPECT_FALSE(CTrackListBoxSubtitleRow::spansOverlap(0, 5, 5.01, 9));
}

} // namespace

namespace {

TEST(RulerHeight, TheRowAsksItsDpiSource)
{
    const auto ruler = orvo::createObject<halv::CTrackListBoxTimelineRow>(nullptr);
    int dpi = 96;
    // The source reads the local variable by reference, so changing dpi in the loop is enough: the
    // row asks again for each height and keeps no old value.
    ruler->setDpiSource([&dpi] { return dpi; });
    for (const auto& [asked, height] : std::vector<std::pair<int, int>>{{96, 24}, {120, 30}, {144, 36}}) {
        dpi = asked;
        EXPECT_EQ(ruler->getHeight(), height) << asked;
    }
    // The ruler holds no items, so its length is what setLength was given, not something derived
    // from contents.
    EXPECT_EQ(ruler->getItemCount(), 0);
    EXPECT_EQ(ruler->getLength(), 0.0);
    ruler->setLength(12.5);
    EXPECT_EQ(ruler->getLength(), 12.5);
}

TEST(TimeLabels, MinutesCountTheWholeSpanAndSecondsAreTruncated)
{
    // 3725.5 is 62 * 60 + 5.5 and stays in minutes, with no hours field. 59.999 must not round up
    // to 01:00.
    const std::pair<double, const char*> cases[] = {
        {3725.5, "62:05"}, {59.999, "00:59"}, {0, "00:00"}, {60, "01:00"}, {600.9, "10:00"}};
    for (const auto& [time, text] : cases) {
        EXPECT_EQ(halv::CTrackListBox::formatTimeLabel(time), text) << time;
    }
}

} // namespace
