// The row list box's geometry without a window: the time mapping, wrapped
// lines, the line and row under a y, the item under a point, the auto-scroll
// zones and the smooth-scrolling step.

#include "halv/DynamicRowListBoxGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

using halv::CDynamicRowListBoxGeometry;
using halv::CDynamicRowListBoxRowImpl;
using halv::CDynamicRowListBoxRowItem;
using orvo::P;

using Lines = std::vector<std::pair<double, double>>;

P<CDynamicRowListBoxRowImpl> itemRow(const std::vector<std::pair<double, double>>& spans)
{
    // Items are added in the order of the spans, so an item's index in the row is its position in
    // the list given here.
    P<CDynamicRowListBoxRowImpl> row = orvo::createObject<CDynamicRowListBoxRowImpl>();
    for (const auto& [start, end] : spans) {
        row->addItem(orvo::createObject<CDynamicRowListBoxRowItem>(row.get(), start, end).get());
    }
    return row;
}

// Row area 100 pixels wide at zoom 10: 10 time units per wrapped line; rows
// 50 and 20 high (a spacer), so a line is 70 high.
CDynamicRowListBoxGeometry wrappedGeometry()
{
    CDynamicRowListBoxGeometry g;
    g.rows.emplace_back(itemRow({{0, 3}, {3, 6}, {6, 9}, {9, 12}, {12, 13}, {13, 40}, {40, 41}}).get());
    g.rows.emplace_back(orvo::createObject<halv::CDynamicRowListBoxRowSpacer>(20).get());
    g.wrapped = true;
    g.zoom = 10;
    // Five pixels of margin on each side leave 100 of the 110 for the rows. The lines are worked
    // out from zoom, width and rows, so rebuildLines() comes last.
    g.windowSize = wxSize(110, 100);
    g.rebuildLines();
    return g;
}

// Unwrapped, x = zoom * t + 5 - offset. The expected time is computed back from the rounded x, so
// rounding to whole pixels does not count as an error: at zoom 37.3 time 0.5 lies at 23.65, is
// probed at 24 and must give 19 / 37.3.
TEST(GeometryMapping, NormalLayoutPlacesTimeZeroAtTheMarginAndInvertsAtEveryZoom)
{
    CDynamicRowListBoxGeometry g;
    g.windowSize = wxSize(400, 100);
    for (const double zoom : {2.0, 2.5, 37.3, 100.0}) {
        g.zoom = zoom;
        for (const int offset : {0, 30, 12345}) {
            g.scrollOffset = offset;
            const std::vector<wxPoint> zero = g.getTimePositions(0);
            ASSERT_EQ(zero.size(), 1u);
            EXPECT_EQ(zero[0], wxPoint(5 - offset, 0));
            for (const double t : {0.0, 0.5, 10.0, 777.25}) {
                const int x = int(std::lround(zoom * t + 5 - offset));
                EXPECT_NEAR(g.timeAtPosition(x, 40), (x - 5 + offset) / zoom, 1e-3) << zoom << " " << offset;
            }
        }
    }
    g.zoom = 2;
    g.scrollOffset = 0;
    // With true the transform scales widths and leaves the margin out: 3 becomes 6, where the
    // position of time 3 would be 11. The y value passes through unchanged.
    const auto width = graphics::CTransformMatrix::transformPoint(g.getTimeTransform(true), {3, 7});
    EXPECT_DOUBLE_EQ(width.x, 6);
    EXPECT_DOUBLE_EQ(width.y, 7);
    EXPECT_EQ(g.getLineCount(), 1);
    EXPECT_EQ(g.getRowArea(), wxRect(0, 0, 400, 100));
}

// At 10 time units per line the first line could reach 10, but its last whole item ends at 9, so
// the second line starts there and reaches 19.
TEST(GeometryLines, LinesEndWhereTheLastWholeItemEndsAndOnlyLongItemsAreCut)
{
    CDynamicRowListBoxGeometry g = wrappedGeometry();
    EXPECT_EQ(g.getRowArea(), wxRect(5, 0, 100, 100));
    EXPECT_EQ(g.getLineHeight(), 70);
    EXPECT_EQ(g.getLineCount(), 5);
    // 9..12 does not fit into the first line and begins the second; 13..40
    // is longer than a line and runs on through three lines.
    EXPECT_EQ(g.lineRanges, (Lines{{0, 9}, {9, 19}, {19, 29}, {29, 39}, {39, 41}}));

    // A partial rebuild from line 2 after the item row changed keeps 0 and 1.
    g.lineRanges[0] = {0, 8};
    g.rebuildLines(2, 3);
    EXPECT_EQ(g.lineRanges, (Lines{{0, 8}, {9, 19}, {19, 29}, {29, 39}, {39, 41}}));

    // While an update runs nothing is rebuilt.
    g.updating = true;
    // Zoom 5 would give 20 units per line and fewer lines, so a count that stays at five proves
    // that the rebuild was skipped.
    g.zoom = 5;
    g.rebuildLines();
    EXPECT_EQ(g.lineRanges.size(), 5u);
}

// Two extremes for the line breaking: no rows at all, which gives no lines and -1 for every
// lookup, and a row area without any width.
TEST(GeometryLines, EmptyAndTinyWindowsStillEnd)
{
    CDynamicRowListBoxGeometry empty;
    empty.wrapped = true;
    empty.windowSize = wxSize(200, 100);
    empty.rebuildLines();
    EXPECT_EQ(empty.getLineCount(), 0);
    EXPECT_EQ(empty.lineAtY(0), -1);
    EXPECT_EQ(empty.rowIndexAtY(0), -1);
    EXPECT_EQ(empty.getTotalLength(), 0);

    // Narrower than the margins: one pixel of time per line.
    CDynamicRowListBoxGeometry tiny = wrappedGeometry();
    tiny.windowSize = wxSize(10, 10);
    tiny.scrollBarWidth = 15;
    tiny.rebuildLines();
    EXPECT_EQ(tiny.getLineCount(), int(tiny.lineRanges.size()));
    // One pixel at zoom 10 is 0.1 time units, so 41 units need about 410 lines. A line that
    // covered no time would never get to the end.
    EXPECT_GE(tiny.getLineCount(), 400);
    EXPECT_DOUBLE_EQ(tiny.lineRanges.back().second, 41);
}

TEST(GeometryLines, LineAndRowUnderY)
{
    CDynamicRowListBoxGeometry g = wrappedGeometry();
    struct Case {
        int offset, y, line, top, row;
    };
    // The y values are window coordinates and the offset is added first: y 249 at offset 100 is
    // content y 349, the last pixel of the five lines of 70. The top comes back in content
    // coordinates. The pixel at 50 still belongs to the first row, and 51 is the first of the
    // spacer.
    for (const Case c : {Case{0, -1, -1, 0, -1}, Case{0, 0, 0, 0, 0}, Case{0, 50, 0, 0, 0},
                         Case{0, 51, 0, 0, 1}, Case{0, 69, 0, 0, 1}, Case{0, 70, 1, 70, 0},
                         Case{0, 349, 4, 280, 1}, Case{0, 350, -1, 0, -1}, Case{100, 0, 1, 70, 0},
                         Case{100, -101, -1, 0, -1}, Case{100, 249, 4, 280, 1}, Case{100, 250, -1, 0, -1}}) {
        g.scrollOffset = c.offset;
        // A value no line can have; it is compared only when a line is found.
        int top = -7;
        EXPECT_EQ(g.lineAtY(c.y, &top), c.line) << c.offset << " " << c.y;
        if (c.line >= 0) {
            EXPECT_EQ(top, c.top);
        }
        EXPECT_EQ(g.rowIndexAtY(c.y), c.row) << c.offset << " " << c.y;
    }

    CDynamicRowListBoxGeometry normal = g;
    normal.wrapped = false;
    // Unwrapped there is one line and the offset runs sideways, so even 500 must not shift the y
    // lookup.
    normal.scrollOffset = 500;
    EXPECT_EQ(normal.lineAtY(-1), -1);
    EXPECT_EQ(normal.lineAtY(69), 0);
    EXPECT_EQ(normal.lineAtY(70), -1);
    EXPECT_EQ(normal.rowIndexAtY(60), 1);
    EXPECT_EQ(normal.rowIndexAtY(71), -1);
}

TEST(GeometryMapping, WrappedTimesLieOnAtMostTwoLines)
{
    CDynamicRowListBoxGeometry g = wrappedGeometry();
    // Half the window (55 pixels) of tolerance: 5.5 time units.
    EXPECT_EQ(g.getTimePositions(9), (std::vector<wxPoint>{{95, 0}, {5, 70}}));
    EXPECT_EQ(g.getTimePositions(20).size(), 2u);
    EXPECT_EQ(g.getTimePositions(2), (std::vector<wxPoint>{{25, 0}}));
    g.scrollOffset = 30;
    EXPECT_EQ(g.getTimePositions(2), (std::vector<wxPoint>{{25, -30}}));
    EXPECT_NEAR(g.timeAtPosition(95, 10 - 30), 9, 1e-4);
    EXPECT_NEAR(g.timeAtPosition(5, 75 - 30), 9, 1e-4);
    EXPECT_NEAR(g.timeAtPosition(55, 150 - 30), 24, 1e-4);
}

// dx and dy lead from the point to the item's top left corner. Item 1..5 starts at x 15, so a hit
// at (30, 25) gives (-15, -25).
TEST(GeometryHits, TheFirstRowWithAnItemUnderThePointWins)
{
    CDynamicRowListBoxGeometry g;
    g.rows.emplace_back(itemRow({{1, 5}}).get());
    g.rows.emplace_back(itemRow({{0, 1}, {2, 6}}).get());
    g.zoom = 10;
    g.windowSize = wxSize(400, 100);
    struct Case {
        int x, y;
        bool hit;
        int row, index, dx, dy;
    };
    // y 50 is the border between the two rows and hits neither; x 20 in the second row falls into
    // the gap between 1 and 2.
    for (const Case c : {Case{30, 25, true, 0, 0, -15, -25}, Case{30, 75, true, 1, 1, -5, -25},
                         Case{30, 50, false, 0, 0, 0, 0}, Case{20, 75, false, 0, 0, 0, 0},
                         Case{10, 75, true, 1, 0, -5, -25}}) {
        int dx = 0, dy = 0, index = -1, row = -1;
        const bool hit = bool(g.itemAtPoint(c.x, c.y, dx, dy, index, &row));
        EXPECT_EQ(hit, c.hit) << c.x << "," << c.y;
        if (hit) {
            EXPECT_EQ(row, c.row);
            EXPECT_EQ(index, c.index);
            EXPECT_EQ(dx, c.dx);
            EXPECT_EQ(dy, c.dy);
        }
    }
    // Scrolled by 100 pixels the second row's first item is off the window.
    g.scrollOffset = 100;
    int dx = 0, dy = 0, index = -1;
    // The item now spans x -95 to -85, so the point is over it and only its place outside the
    // window rules the hit out.
    EXPECT_FALSE(g.itemAtPoint(-90, 75, dx, dy, index));
    g.scrollOffset = 0;
    g.updating = true;
    EXPECT_FALSE(g.itemAtPoint(30, 25, dx, dy, index));
}

TEST(GeometryHits, WrappedPointsHitTheItemsOfTheirLine)
{
    CDynamicRowListBoxGeometry g = wrappedGeometry();
    int dx = 0, dy = 0, index = -1, row = -1;
    // Line 1 starts at 9: item 9..12 spans x 5..35, y 70..120.
    P<CDynamicRowListBoxRowItem> item = g.itemAtPoint(20, 90, dx, dy, index, &row);
    ASSERT_TRUE(item);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(wxPoint(dx, dy), wxPoint(5 - 20, 70 - 90));
    // The long item shows on lines 1 to 4.
    for (const wxPoint point : {wxPoint(100, 90), wxPoint(100, 160), wxPoint(100, 230), wxPoint(10, 300)}) {
        // On the last line, which starts at 39, just one unit of the item is left, x 5 to 15,
        // hence the probe at x 10.
        item = g.itemAtPoint(point.x, point.y, dx, dy, index);
        ASSERT_TRUE(item) << point.y;
        EXPECT_EQ(index, 5);
    }
    EXPECT_FALSE(g.itemAtPoint(20, 125, dx, dy, index)); // the spacer
    EXPECT_FALSE(g.itemAtPoint(20, 360, dx, dy, index)); // below the last line
}

// Applies the steps one after another until a step of exactly 0 says the target is reached; that
// last one is not counted. The position starts at 0 on each call and is handed back to the caller.
int stepsTo(double target, bool slow, double& position)
{
    position = 0;
    int steps = 0;
    for (double step; (step = halv::smoothScrollStep(target, position, slow)) != 0; ++steps) {
        position += step;
    }
    return steps;
}

// Normal steps shrink as the target comes near and stop just short of it, so the whole pixel
// reached can be one below the target. Slow steps are 1 pixel each and land on it exactly.
TEST(SmoothScrolling, StepCounts)
{
    double position = 0;
    EXPECT_EQ(stepsTo(100, false, position), 63);
    EXPECT_NEAR(position, 99.53, 0.01);
    EXPECT_EQ(int(position), 99);
    EXPECT_NEAR(halv::smoothScrollStep(100, 0, false), 3.44, 0.01);
    EXPECT_EQ(stepsTo(100, true, position), 100);
    EXPECT_DOUBLE_EQ(position, 100);
    EXPECT_EQ(stepsTo(1000, false, position), 94);
    EXPECT_DOUBLE_EQ(halv::smoothScrollStep(0, 100, false), -halv::smoothScrollStep(100, 0, false));
    EXPECT_DOUBLE_EQ(halv::smoothScrollStep(0, 100, true), -1);
    // A slow step is no longer than the distance left, and below half a pixel it becomes 0.
    EXPECT_DOUBLE_EQ(halv::smoothScrollStep(10, 9.6, true), 0);
    EXPECT_DOUBLE_EQ(halv::smoothScrollStep(10, 9.5, true), 0.5);
}

// Zones are 1 and -1 sideways, 2 and -2 up and down, 15 pixels deep at each edge: in a width of
// 110 the right one begins at x 95. A zone counts only while there is something left to scroll to,
// so offset 300, the end of 410 pixels of content, gives 0.
TEST(AutoScroll, ZonesAndTargets)
{
    CDynamicRowListBoxGeometry g;
    g.rows.emplace_back(itemRow({{0, 41}}).get());
    g.zoom = 10;
    g.windowSize = wxSize(110, 100); // content 410 wide
    struct Case {
        bool wrapped;
        int offset;
        wxPoint mouse;
        int zone;
    };
    for (const Case c :
         {Case{false, 0, {15, 50}, 0}, Case{false, 20, {15, 50}, -1}, Case{false, 20, {16, 50}, 0},
          Case{false, 0, {95, 50}, 1}, Case{false, 0, {94, 50}, 0}, Case{false, 300, {100, 50}, 0},
          Case{true, 0, {50, 85}, 2}, Case{true, 0, {50, 84}, 0}, Case{true, 10, {50, 15}, -2},
          Case{true, 0, {50, 15}, 0}, Case{true, 250, {50, 90}, 0}}) {
        g.wrapped = c.wrapped;
        // The layout may differ from the previous case, so the line count kept from it is dropped.
        g.lineCount = -1;
        g.scrollOffset = c.offset;
        EXPECT_EQ(g.autoScrollZone(c.mouse, true, 15), c.zone)
            << c.wrapped << " " << c.offset << " " << c.mouse.x << "," << c.mouse.y;
        EXPECT_EQ(g.autoScrollZone(c.mouse, false, 15), 0);
    }
    g.wrapped = true;
    g.lineCount = -1;
    // Five lines of 50 in a window 100 high: at most 150.
    ASSERT_EQ(g.getContentHeight(), 250);
    // A step is 30 pixels. Vertical targets are held between 0 and 150, horizontal ones are capped
    // by the last argument: 100 + 30 becomes 120.
    EXPECT_EQ(g.autoScrollTarget(2, 100, 0), 130);
    EXPECT_EQ(g.autoScrollTarget(2, 140, 0), 150);
    EXPECT_EQ(g.autoScrollTarget(-2, 20, 0), 0);
    EXPECT_EQ(g.autoScrollTarget(1, 100, 120), 120);
    EXPECT_EQ(g.autoScrollTarget(-1, 100, 120), 70);
    EXPECT_EQ(g.autoScrollTarget(0, 77, 120), 77);
}

} // namespace
