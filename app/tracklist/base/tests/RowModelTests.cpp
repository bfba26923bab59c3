// Rows and items without a window: hit tests with priorities, the strict
// inside, the edge band, time ranges for line breaking, the row operations,
// the subtitle position and the base item's refusal to be assigned.

#include "halv/DynamicRowListBoxRow.h"
#include "halv/SubtitlePosition.h"
#include "orvo/Exceptions.h"
#include "testsupport/StringText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using graphics::CTransformMatrix;
using halv::CDynamicRowListBoxPaintContext;
using halv::CDynamicRowListBoxRowImpl;
using halv::CDynamicRowListBoxRowItem;
using orvo::P;

// Counts the onRemoved calls it gets, so the tests can tell which ways of leaving a row notify the
// item and which stay silent.
class Item : public CDynamicRowListBoxRowItem {
public:
    Item(halv::IDynamicRowListBoxRow* row, double start, double end, int priority = 0)
        : CDynamicRowListBoxRowItem(row, start, end)
    {
        setHitPriority(priority);
    }
    void onRemoved() override { ++removedCalls; }
    int removedCalls = 0;
};

// 10 pixels per time unit, row at the window's top, nothing culled away.
CDynamicRowListBoxPaintContext rowContext(double zoom = 10)
{
    CDynamicRowListBoxPaintContext context;
    // Only time is scaled: with the default zoom, an item from 3 to 8 covers pixels 30 to 80,
    // while y stays in pixels.
    context.matrix = CTransformMatrix::scaling(zoom, 1);
    // The visible range is in time units, not pixels; an item outside it can't be hit.
    context.visibleStart = 0;
    context.visibleEnd = 1000;
    return context;
}

struct Fixture {
    P<CDynamicRowListBoxRowImpl> row = orvo::createObject<CDynamicRowListBoxRowImpl>();

    P<Item> add(double start, double end, int priority = 0)
    {
        // Passing the row to the constructor doesn't put the item in the row's list; only addItem
        // does. The returned P lets a test compare identities and read the item after the row has
        // dropped it.
        P<Item> item = orvo::createObject<Item>(row.get(), start, end, priority);
        row->addItem(item.get());
        return item;
    }
};

TEST(RowHitTest, HighestPriorityWinsInEitherOrderAndTheLaterOnEqualPriority)
{
    struct Case {
        int firstPriority;
        int secondPriority;
        int expected;
    };
    // The third number is the index of the winner in the order of adding, so equal priorities give
    // 1, the item added last.
    for (const Case c : {Case{0, -10, 0}, Case{-10, 0, 1}, Case{0, 0, 1}, Case{-10, -10, 1}}) {
        Fixture f;
        const P<Item> a = f.add(1, 5, c.firstPriority);
        const P<Item> b = f.add(3, 8, c.secondPriority);
        // 99 is no expected result, so an output that hitTest fails to set shows up.
        int dx = 99, dy = 99, index = 99;
        // The items cover pixels 10..50 and 30..80, so x 40 lies in both and priority has to
        // decide.
        const P<CDynamicRowListBoxRowItem> hit = f.row->hitTest(rowContext(), 40, 20, dx, dy, index);
        ASSERT_TRUE(hit) << c.firstPriority << "," << c.secondPriority;
        EXPECT_EQ(index, c.expected);
        EXPECT_EQ(hit.get(), c.expected == 0 ? a.get() : b.get());
        // Top-left corner minus the point.
        EXPECT_EQ(dx, (c.expected == 0 ? 10 : 30) - 40);
        EXPECT_EQ(dy, -20);
    }
}

TEST(RowHitTest, OnlyPointsStrictlyInsideHitAndMissesLeaveTheOutputsAlone)
{
    Fixture f;
    f.add(2, 4); // pixels 20..40 by 0..50
    struct Case {
        int x, y;
        bool hit;
    };
    // Each border is probed on the line and one pixel inside: 20 and 40 miss in x, 0 and 50 miss
    // in y.
    for (const Case c : {Case{20, 25, false}, Case{21, 25, true}, Case{39, 25, true}, Case{40, 25, false},
                         Case{30, 0, false}, Case{30, 1, true}, Case{30, 49, true}, Case{30, 50, false}}) {
        int dx = 7, dy = 7, index = 7;
        const bool hit = bool(f.row->hitTest(rowContext(), c.x, c.y, dx, dy, index));
        EXPECT_EQ(hit, c.hit) << c.x << "," << c.y;
        if (!hit) {
            EXPECT_EQ(dx, 7);
            EXPECT_EQ(dy, 7);
            EXPECT_EQ(index, 7);
        }
    }
}

TEST(RowHitTest, DisabledHiddenAndOutOfRangeItemsAreNotHit)
{
    Fixture f;
    const P<Item> item = f.add(2, 4);
    int dx = 0, dy = 0, index = 0;
    // The point 30,25 is the middle of the item, so a miss can come only from the state being
    // tested. Each flag is restored before the next is changed, to test them one at a time.
    item->setEnabled(false);
    EXPECT_FALSE(f.row->hitTest(rowContext(), 30, 25, dx, dy, index));
    item->setEnabled(true);
    item->setVisible(false);
    EXPECT_FALSE(f.row->hitTest(rowContext(), 30, 25, dx, dy, index));
    item->setVisible(true);
    CDynamicRowListBoxPaintContext later = rowContext();
    // The matrix is unchanged and the point still falls on the item; only the range 5..9, which
    // starts after the item's end at 4, rules it out.
    later.visibleStart = 5;
    later.visibleEnd = 9;
    EXPECT_FALSE(f.row->hitTest(later, 30, 25, dx, dy, index));
    EXPECT_TRUE(f.row->hitTest(rowContext(), 30, 25, dx, dy, index));
}

// hitTestEdge answers -1 for the left edge, 1 for the right and 0 for neither. The vertical band
// includes both its ends, but the margin is exclusive: on a width of 100, x 9 and 91 count as
// edges, x 10 and 90 don't.
TEST(ItemEdgeTest, MarginAndTheTenPixelBand)
{
    Fixture f;
    const P<Item> wide = f.add(0, 10); // 100 pixels wide, 50 high
    // Both items in this test start at time 0, so one context serves them both.
    const CDynamicRowListBoxPaintContext context = rowContext().forItemAt(0);
    struct Case {
        int x, y, expected;
    };
    // The band for margin 10 is y 20..30.
    for (const Case c :
         {Case{5, 25, -1}, Case{9, 20, -1}, Case{9, 30, -1}, Case{5, 19, 0}, Case{5, 31, 0}, Case{10, 25, 0},
          Case{50, 25, 0}, Case{91, 25, 1}, Case{95, 30, 1}, Case{90, 25, 0}}) {
        EXPECT_EQ(wide->hitTestEdge(c.x, c.y, 10, context), c.expected) << c.x << "," << c.y;
    }
    wide->setResizeEdges(CDynamicRowListBoxRowItem::kRightEdge);
    EXPECT_EQ(wide->hitTestEdge(5, 25, 10, context), 0);
    EXPECT_EQ(wide->hitTestEdge(95, 25, 10, context), 1);
    wide->setResizeEdges(CDynamicRowListBoxRowItem::kLeftEdge);
    EXPECT_EQ(wide->hitTestEdge(95, 25, 10, context), 0);

    // 15 pixels are below twice the margin: never an edge.
    const P<Item> narrow = f.add(0, 1.5);
    // The loop starts and ends two pixels outside the item, covering both borders and the middle,
    // where two margins of 10 would overlap.
    for (int x = -2; x <= 17; ++x) {
        EXPECT_EQ(narrow->hitTestEdge(x, 25, 10, context), 0) << x;
    }
}

TEST(RowTimeRange, WholeItemsLongItemsAndEmptyWindows)
{
    struct Span {
        double start, end;
    };
    struct Case {
        const char* name;
        std::vector<Span> items;
        double from, to;
        double first, last;
    };
    // Normally the range shrinks to the items that fit whole: with 7..12 cut off at 10, the result
    // is 1..7. An item longer than the window can never fit whole, so where it crosses a window
    // border that border is kept: -15..4 keeps 0 as the start, while 4..6 still sets the end to 6.
    // With no item inside, the window comes back unchanged.
    const std::vector<Case> cases = {
        {"empty row", {}, 0, 10, 0, 10},
        {"nothing inside", {{20, 25}}, 0, 10, 0, 10},
        {"whole items", {{1, 4}, {4, 7}, {7, 12}}, 0, 10, 1, 7},
        {"long item across the window", {{-5, 30}}, 0, 10, 0, 10},
        {"long item starting inside", {{2, 3}, {5, 20}}, 0, 10, 0, 10},
        {"long item ending inside", {{-15, 4}, {4, 6}}, 0, 10, 0, 6},
        {"item as long as the window", {{0, 10}}, 0, 10, 0, 10},
        {"later window", {{10, 14}, {14, 19}, {19, 23}}, 10, 20, 10, 19},
    };
    for (const Case& c : cases) {
        Fixture f;
        for (const Span& span : c.items) {
            f.add(span.start, span.end);
        }
        double first = -1, last = -1;
        f.row->getTimeRange(c.from, c.to, first, last);
        EXPECT_DOUBLE_EQ(first, c.first) << c.name;
        EXPECT_DOUBLE_EQ(last, c.last) << c.name;
    }
}

TEST(RowOperations, LengthSortMovesReplaceAndRemoval)
{
    Fixture f;
    const P<Item> a = f.add(5, 9);
    const P<Item> b = f.add(1, 3);
    const P<Item> c = f.add(5, 12);
    const P<Item> d = f.add(0, 2);
    // The length is the latest end among the visible items, not the end of the last one added,
    // which is 2. Hiding c therefore lowers it from 12 to 9.
    EXPECT_DOUBLE_EQ(f.row->getLength(), 12);
    c->setVisible(false);
    EXPECT_DOUBLE_EQ(f.row->getLength(), 9);

    const auto order = [&f] {
        std::vector<CDynamicRowListBoxRowItem*> items;
        for (const auto& item : f.row->items()) {
            items.push_back(item.get());
        }
        return items;
    };
    f.row->sortItems();
    // The order is by start. The tie at 5 goes to a, which was added before c and ends earlier.
    // The hidden c keeps its place in the list.
    EXPECT_EQ(order(), (std::vector<CDynamicRowListBoxRowItem*>{d.get(), b.get(), a.get(), c.get()}));
    f.row->moveItemToFront(a.get());
    EXPECT_EQ(order(), (std::vector<CDynamicRowListBoxRowItem*>{a.get(), d.get(), b.get(), c.get()}));
    f.row->moveItemToBack(d.get());
    EXPECT_EQ(order(), (std::vector<CDynamicRowListBoxRowItem*>{a.get(), b.get(), c.get(), d.get()}));

    // This item knows the row but isn't in its list, so the next three calls must change nothing;
    // in particular, replaceItem must not insert a second a.
    const P<Item> stranger = orvo::createObject<Item>(f.row.get(), 0, 1);
    f.row->moveItemToFront(stranger.get());
    f.row->removeItem(stranger.get());
    f.row->replaceItem(stranger.get(), a.get());
    EXPECT_EQ(order(), (std::vector<CDynamicRowListBoxRowItem*>{a.get(), b.get(), c.get(), d.get()}));

    f.row->replaceItem(b.get(), stranger.get());
    EXPECT_EQ(f.row->indexOf(stranger.get()), 1);
    // removeItem doesn't call onRemoved, whereas removeItemAt does. Code that relies on the
    // notification depends on this difference.
    f.row->removeItem(stranger.get());
    EXPECT_EQ(stranger->removedCalls, 0);
    f.row->removeItemAt(0);
    EXPECT_EQ(a->removedCalls, 1);
    EXPECT_EQ(order(), (std::vector<CDynamicRowListBoxRowItem*>{c.get(), d.get()}));

    f.row->invalidateItems();
    // Hidden items are invalidated too, but a has left the list and is no longer reached.
    EXPECT_TRUE(c->isInvalid());
    EXPECT_FALSE(a->isInvalid());
}

TEST(RowItem, DefaultsAndTheRefusedAssign)
{
    Fixture f;
    const P<Item> item = f.add(1, 3.5);
    EXPECT_DOUBLE_EQ(item->getDuration(), 2.5);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_TRUE(item->isVisible());
    EXPECT_TRUE(item->isDraggable());
    EXPECT_FALSE(item->isResizable());
    // 3 stands for both edges. They are set even though the item isn't resizable, and hitTestEdge
    // reports edges on such an item all the same.
    EXPECT_EQ(item->getResizeEdges(), 3);
    EXPECT_EQ(item->getRow(), f.row.get());
    EXPECT_FALSE(item->acceptsItem(item.get()));
    try {
        item->assign(item.get());
        FAIL() << "assign did not throw";
    } catch (const orvo::CError& error) {
        // The texts are compared exactly, so any change to their wording breaks this test.
        EXPECT_EQ(testsupport::utf8(error.getText()), "Base class for the row items are not assignable!");
        EXPECT_EQ(testsupport::utf8(error.getType()), "CDynamicRowListBoxRowItem not assignable");
    }

    // A default context has zeros in its matrix, not an identity, so the matrix and the visible
    // range must be set before it is used for hit tests.
    const CDynamicRowListBoxPaintContext fresh;
    EXPECT_EQ(fresh.matrix.at(0, 0), 0);
    EXPECT_EQ(fresh.matrix.at(3, 3), 0);
    EXPECT_FALSE(fresh.hasVisibleRange());
}

TEST(SubtitlePosition, FollowsItsItemsAndStopsAtTheLimit)
{
    Fixture f;
    const P<Item> startItem = f.add(0, 4);
    const P<Item> endItem = f.add(4, 8);
    const P<Item> subtitle = orvo::createObject<Item>(f.row.get(), 1, 6);
    const P<halv::CSubtitlePosition> position =
        orvo::createObject<halv::CSubtitlePosition>(9.0, subtitle.get(), startItem.get(), endItem.get());
    // The fractions are taken at construction, each against its own anchor: (1 - 0) / 4 = 0.25 and
    // (6 - 4) / 4 = 0.5.
    EXPECT_DOUBLE_EQ(position->getStartFraction(), 0.25);
    EXPECT_DOUBLE_EQ(position->getEndFraction(), 0.5);

    // The items grow to twice their length and move.
    startItem->setStart(2);
    startItem->setEnd(10);
    // For a moment the start lies beyond the old end of 8. The result relies on setStart storing
    // 10 as given.
    endItem->setStart(10);
    endItem->setEnd(18);
    // Without the limit, the start becomes 2 + 0.25 * 8 = 4 and the end 10 + 0.5 * 8 = 14, past
    // the limit of 9.
    position->apply(false);
    EXPECT_DOUBLE_EQ(subtitle->getStart(), 4);
    EXPECT_DOUBLE_EQ(subtitle->getEnd(), 14);

    // 4 + 5 would be 9: within the limit; then the start moves on.
    position->apply(true);
    EXPECT_DOUBLE_EQ(subtitle->getEnd(), 9);
    // setStart leaves the end at 10, so the anchor is now 4 long and the subtitle starts at 6 +
    // 0.25 * 4 = 7. Its end is held at 9.
    startItem->setStart(6);
    position->apply(true);
    EXPECT_DOUBLE_EQ(subtitle->getStart(), 7);
    EXPECT_DOUBLE_EQ(subtitle->getEnd(), 9);
}

TEST(SubtitlePosition, AnchorsShorterThanTheToleranceGiveFractionZero)
{
    Fixture f;
    // A length of 0 would mean dividing by zero, and 0.00005 would give a start fraction of about
    // 10000; both must count as no length.
    for (const double length : {0.0, 0.00005}) {
        const P<Item> startItem = f.add(3, 3 + length);
        const P<Item> endItem = f.add(5, 5 + length);
        const P<Item> subtitle = orvo::createObject<Item>(f.row.get(), 3.5, 6);
        const P<halv::CSubtitlePosition> position = orvo::createObject<halv::CSubtitlePosition>(
            100.0, subtitle.get(), startItem.get(), endItem.get());
        EXPECT_EQ(position->getStartFraction(), 0);
        EXPECT_EQ(position->getEndFraction(), 0);
        position->apply(false);
        EXPECT_TRUE(std::isfinite(subtitle->getStart()));
        // With both fractions zero, the subtitle runs from the start of one anchor to the start of
        // the other, and its own 3.5 and 6 are lost.
        EXPECT_DOUBLE_EQ(subtitle->getStart(), 3);
        EXPECT_DOUBLE_EQ(subtitle->getEnd(), 5);
    }
}

} // namespace
