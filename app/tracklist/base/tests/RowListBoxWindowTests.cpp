// The row list box in a real window under Xvfb, driven through
// wxUIActionSimulator: the drag threshold, selection with Ctrl and Shift,
// empty clicks, edge dragging with limits, capture loss, auto-scroll, keys,
// the update snapshot, zoom, smooth scrolling on the GUI thread and the
// translucent drag images (with a screenshot of the wrapped layout).

#include "halv/DynamicRowListBox.h"
#include "halv/SkinManager.h"
#include "testsupport/WxTesting.h"
#include "wxutil/GuiThread.h"

#include <gtest/gtest.h>
#include <wx/dcbuffer.h>
#include <wx/eventfilter.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/scrolbar.h>
#include <wx/uiaction.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using halv::CDynamicRowListBox;
using halv::CDynamicRowListBoxRowImpl;
using halv::CDynamicRowListBoxRowItem;
using orvo::P;

// Draws its resize handles like the timeline's real items do.
class Item : public CDynamicRowListBoxRowItem {
public:
    using CDynamicRowListBoxRowItem::CDynamicRowListBoxRowItem;
    // The handles come after the base class's selection so that they lie on top of it.
    void drawSelection(wxDC& dc, const halv::CDynamicRowListBoxPaintContext& context) override
    {
        CDynamicRowListBoxRowItem::drawSelection(dc, context);
        if (isResizable()) {
            const auto r = pixelRect(context);
            halv::drawResizeHandles(this, dc, wxRect(int(r.x), int(r.y), int(r.width), int(r.height)), 8,
                                    context);
        }
    }
};

class Box : public CDynamicRowListBox {
public:
    explicit Box(wxWindow* parent) : CDynamicRowListBox(parent) {}

    void paintContent(wxDC& dc) override
    {
        // Repaints must stay on the GUI thread although a worker drives the scrolling. The
        // counters are atomic so that even a paint from that worker would be counted properly.
        if (!wxutil::isGuiThread()) {
            ++offThreadPaints;
        }
        ++paints;
        // A known white background lets the tests tell empty places from items by their pixels.
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        CDynamicRowListBox::paintContent(dc);
    }
    void deleteSelection() override
    {
        ++deletes;
        CDynamicRowListBox::deleteSelection();
    }
    void showContextMenu(CDynamicRowListBoxRowItem* item, wxMenu& menu, bool& show) override
    {
        // Starting from true makes a false afterwards the base class's own decision, which
        // menuShown then records.
        show = true;
        CDynamicRowListBox::showContextMenu(item, menu, show);
        menuAsked = true;
        menuShown = show;
    }
    void onScroll(wxScrollEvent& event) override
    {
        // Only the final "changed" event is counted, the kind that a zoom queues; thumb tracking
        // passes through uncounted.
        if (event.GetEventType() == wxEVT_SCROLL_CHANGED) {
            ++scrollChanged;
        }
        CDynamicRowListBox::onScroll(event);
    }

    std::atomic<int> paints{0};
    std::atomic<int> offThreadPaints{0};
    int deletes = 0;
    int scrollChanged = 0;
    bool menuAsked = false;
    bool menuShown = false;
};

// One object takes all four listener roles and writes down what arrives. Selections and times keep
// their order, so a test can check both how often and in which sequence the list box reported.
struct Listener : halv::IDynamicRowItemChangeListener,
                  halv::IDynamicRowListBoxSelectTimeListener,
                  halv::IDynamicRowListBoxDragListener,
                  halv::IDynamicRowListBoxResizeListener {
    std::vector<CDynamicRowListBoxRowItem*> selected;
    std::vector<CDynamicRowListBoxRowItem*> changed;
    std::vector<std::pair<double, int>> times;
    int dragBegins = 0, dragMoves = 0, dragEnds = 0, resizeBegins = 0, resizeEnds = 0;
    // Handed to the list box on each resize update. With a maximum of -1 an item of 2 units can
    // still be stretched to 7.
    double minimum = -1, maximum = -1;

    void onSelectionChanged(CDynamicRowListBox*, CDynamicRowListBoxRowItem* item) override
    {
        selected.push_back(item);
    }
    void onItemsChanged(CDynamicRowListBox*, CDynamicRowListBoxRowItem* item) override
    {
        changed.push_back(item);
    }
    void onSelectTime(CDynamicRowListBox*, double time, int kind) override { times.emplace_back(time, kind); }
    void onDragBegin(CDynamicRowListBox*, int, int) override { ++dragBegins; }
    void onDragMove(CDynamicRowListBox*, int, int) override { ++dragMoves; }
    void onDragEnd(CDynamicRowListBox*, int, int, int) override { ++dragEnds; }
    void onResizeBegin(CDynamicRowListBox*, int, int) override { ++resizeBegins; }
    void onResizeUpdate(CDynamicRowListBox*, int, int, double& min, double& max) override
    {
        min = minimum;
        max = maximum;
    }
    void onResizeEnd(CDynamicRowListBox*, int, int, int) override { ++resizeEnds; }
};

// Counts what reaches the list box and its frame.
class EventLog : public wxEventFilter {
public:
    // The filter is registered for the whole application and keeps a bare window pointer, so it
    // must go before the window does.
    explicit EventLog(wxWindow* box) : m_box(box) { wxEvtHandler::AddFilter(this); }
    ~EventLog() override { wxEvtHandler::RemoveFilter(this); }

    int FilterEvent(wxEvent& event) override
    {
        const wxEventType type = event.GetEventType();
        // Events of the scroll bar and the frame are not counted, only those whose source is the
        // box itself.
        if (event.GetEventObject() == m_box) {
            if (type == wxEVT_MOTION) {
                lastMotion = static_cast<wxMouseEvent&>(event).GetPosition();
                ++motions;
            } else if (type == wxEVT_LEFT_DOWN) {
                ++leftDowns;
            } else if (type == wxEVT_LEFT_UP) {
                ++leftUps;
            } else if (type == wxEVT_RIGHT_DOWN) {
                ++rightDowns;
            } else if (type == wxEVT_KEY_UP) {
                ++keyUps;
            }
        }
        // Leaves the event to its normal handling; any other result would keep it from the list
        // box.
        return Event_Skip;
    }

    // Lies outside any position the tests use, so the first move is not taken for one that has
    // already arrived.
    wxPoint lastMotion{-1000, -1000};
    int motions = 0, leftDowns = 0, leftUps = 0, rightDowns = 0, keyUps = 0;

private:
    wxWindow* m_box;
};

// Runs the event loop until the condition holds and returns false once the time is up. The
// condition is looked at before the first yield, so one that already holds costs no time. A
// timeout is not a failure by itself; the caller has to assert the result.
bool waitFor(const std::function<bool()>& done, int milliseconds = 3000)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        wxYield();
        wxMilliSleep(2);
    }
    return true;
}

// Sets up two rows of known items in a real window and drives them with the real pointer and
// keyboard. Each helper waits until the log has seen its event, so the checks after it look at a
// state the list box has already reacted to.
class RowListBoxWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The frame owns the box, so destroying the frame in TearDown() takes both away.
        m_frame = new wxFrame(nullptr, wxID_ANY, "row list box", wxPoint(40, 40), wxSize(640, 360));
        box = new Box(m_frame);
        box->SetSize(m_frame->GetClientSize());
        rows[0] = orvo::createObject<CDynamicRowListBoxRowImpl>();
        rows[1] = orvo::createObject<CDynamicRowListBoxRowImpl>();
        // Row 0 (y 0..50): 1..3, 3..5, 5..7, 7..9; row 1 (y 50..100): 2..6, 8..10.
        for (const auto& [start, end] : {std::pair(1.0, 3.0), {3.0, 5.0}, {5.0, 7.0}, {7.0, 9.0}}) {
            top.push_back(add(0, start, end));
        }
        bottom.push_back(add(1, 2, 6));
        bottom.push_back(add(1, 8, 10));
        box->addRow(rows[0].get());
        box->addRow(rows[1].get());
        box->setItemChangeListener(&listener);
        box->setSelectTimeListener(&listener);
        box->setDragListener(&listener);
        box->setResizeListener(&listener);
        box->setZoom(20); // x = 20 t + 5
        m_frame->Show();
        m_frame->Raise();
        log = std::make_unique<EventLog>(box);
        // Until the window is up and painted, simulated input could go astray.
        ASSERT_TRUE(waitFor([this] { return box->IsShownOnScreen() && box->paints > 0; }));
        testsupport::letToolkitWork(5);
        // Start every test from a pointer outside the items (first off the
        // window: a move to where the pointer already is reports nothing).
        pointer.MouseMove(wxPoint(5, 5));
        testsupport::letToolkitWork(2);
        // The rows end at x 205 and y 100, so this point hovers over no item.
        move(600, 180);
    }

    void TearDown() override
    {
        // The simulator moves the display's one pointer, so a button left down by a failed test
        // would still be down in the next one.
        if (log->leftDowns > log->leftUps || box->HasCapture()) {
            pointer.MouseUp();
            waitFor([this] { return !box->HasCapture(); }, 500);
        }
        // The filter compares events with the box, so it is removed while the box still exists.
        log.reset();
        m_frame->Destroy();
        testsupport::letToolkitWork(3);
    }

    // The caller gets a reference of its own, so an item can still be compared after the list box
    // has removed it.
    P<Item> add(int row, double start, double end)
    {
        P<Item> item = orvo::createObject<Item>(rows[row].get(), start, end);
        rows[row]->addItem(item.get());
        return item;
    }

    // Holds only at zoom 20, unwrapped and unscrolled; tests that change any of these work out
    // their own x.
    static int xOf(double time) { return int(20 * time + 5); }

    // A fatal assertion in this helper, as in press() and release(), leaves only the helper: the
    // test goes on with the failure recorded.
    void move(int x, int y)
    {
        const wxPoint target(x, y);
        // No motion event follows a move to the same place, so waiting for one would run into the
        // timeout.
        if (log->lastMotion == target) {
            return;
        }
        // Now and then the display drops a move right after the window came
        // up: it is sent again, by way of the point it came from.
        const wxPoint from = log->lastMotion;
        bool arrived = false;
        for (int attempt = 0; attempt < 5 && !arrived; ++attempt) {
            if (attempt > 0) {
                pointer.MouseMove(box->ClientToScreen(from));
                testsupport::letToolkitWork(1);
            }
            pointer.MouseMove(box->ClientToScreen(target));
            arrived = waitFor([&] { return log->lastMotion == target; }, 600);
        }
        ASSERT_TRUE(arrived) << "motion to " << x << "," << y << ", last " << log->lastMotion.x << ","
                             << log->lastMotion.y;
    }
    void press()
    {
        // A second press near the first one soon after is a double click.
        const wxPoint at = log->lastMotion;
        if (std::abs(at.x - m_lastPress.x) + std::abs(at.y - m_lastPress.y) < 12) {
            const auto ready = m_lastPressTime + std::chrono::milliseconds(700);
            waitFor([&] { return std::chrono::steady_clock::now() > ready; }, 1000);
        }
        m_lastPress = at;
        m_lastPressTime = std::chrono::steady_clock::now();
        // Read before the button goes down, so the wait is for this press and not satisfied by an
        // earlier one.
        const int before = log->leftDowns;
        pointer.MouseDown();
        ASSERT_TRUE(waitFor([&] { return log->leftDowns > before; }));
    }
    void release()
    {
        const int before = log->leftUps;
        pointer.MouseUp();
        ASSERT_TRUE(waitFor([&] { return log->leftUps > before; }));
    }
    // The modifier stays down until after the release, because the list box acts on the release of
    // a plain click too.
    void click(int x, int y, int modifier = 0)
    {
        move(x, y);
        if (modifier) {
            pointer.KeyDown(modifier);
        }
        press();
        release();
        if (modifier) {
            const int before = log->keyUps;
            pointer.KeyUp(modifier);
            // Without this wait the next click could still be seen with the modifier held. The
            // result is ignored, since the key event may go to another window.
            waitFor([&] { return log->keyUps > before; }, 300);
        }
    }
    void rightClick(int x, int y)
    {
        move(x, y);
        const int before = log->rightDowns;
        pointer.MouseClick(wxMOUSE_BTN_RIGHT);
        ASSERT_TRUE(waitFor([&] { return log->rightDowns > before; }));
        testsupport::letToolkitWork(2);
    }
    // Keeps the order of the selection, so comparing it with a list checks the order of selecting
    // as well.
    std::vector<CDynamicRowListBoxRowItem*> selection() const
    {
        std::vector<CDynamicRowListBoxRowItem*> items;
        for (const auto& item : box->getSelection()) {
            items.push_back(item.get());
        }
        return items;
    }

    wxFrame* m_frame = nullptr;
    wxPoint m_lastPress{-1000, -1000};
    std::chrono::steady_clock::time_point m_lastPressTime;
    Box* box = nullptr;
    P<CDynamicRowListBoxRowImpl> rows[2];
    // These references, with those in bottom, keep the items alive beyond their removal from a
    // row.
    std::vector<P<Item>> top;
    std::vector<P<Item>> bottom;
    Listener listener;
    wxUIActionSimulator pointer;
    std::unique_ptr<EventLog> log;
};

// Runs once sideways and once downwards. The listener's counters carry on from the first pass,
// which is why the second expects one more of everything.
TEST_F(RowListBoxWindow, FivePixelsDoNotStartADragAndSixDo)
{
    for (const bool vertical : {false, true}) {
        const int x = xOf(2);
        move(x, 25);
        press();
        move(vertical ? x : x + 5, vertical ? 30 : 25);
        EXPECT_FALSE(box->isDragging());
        EXPECT_EQ(listener.dragBegins, vertical ? 1 : 0);
        move(vertical ? x : x + 6, vertical ? 31 : 25);
        EXPECT_TRUE(box->isDragging());
        EXPECT_TRUE(box->HasCapture());
        // The auto-scroll timer runs during the whole drag, even here where the pointer is in the
        // middle of the window and there is nothing to scroll.
        EXPECT_TRUE(box->isAutoScrollRunning());
        EXPECT_EQ(listener.dragBegins, vertical ? 2 : 1);
        release();
        EXPECT_FALSE(box->isDragging());
        EXPECT_FALSE(box->HasCapture());
        EXPECT_FALSE(box->isAutoScrollRunning());
        EXPECT_EQ(listener.dragEnds, vertical ? 2 : 1);
    }
}

TEST_F(RowListBoxWindow, NonDraggableItemsNeverMove)
{
    top[1]->setDraggable(false);
    // A press on it never begins a drag.
    move(xOf(4), 25);
    press();
    // 40 pixels is far beyond the threshold, so only the item's own setting can hold the drag
    // back.
    move(xOf(4) + 40, 30);
    EXPECT_FALSE(box->isDragging());
    release();
    EXPECT_EQ(listener.dragBegins, 0);

    // A selection holding it drags only the draggable ones.
    click(xOf(2), 25, WXK_CONTROL);
    click(xOf(6), 25, WXK_CONTROL);
    // The plain press above selected the fixed item even though it could not be dragged, so it
    // comes first here.
    ASSERT_EQ(selection(),
              (std::vector<CDynamicRowListBoxRowItem*>{top[1].get(), top[0].get(), top[2].get()}));
    move(xOf(2), 25);
    press();
    move(xOf(2) + 30, 25);
    ASSERT_TRUE(box->isDragging());
    std::vector<CDynamicRowListBoxRowItem*> dragged;
    for (const auto& item : box->getDraggedItems()) {
        dragged.push_back(item.get());
    }
    // The fixed item drops out and the others keep the order in which they were selected.
    EXPECT_EQ(dragged, (std::vector<CDynamicRowListBoxRowItem*>{top[0].get(), top[2].get()}));
    release();
}

TEST_F(RowListBoxWindow, CtrlClickTogglesAndNotifiesOnlyWhenItSelects)
{
    click(xOf(2), 25, WXK_CONTROL);
    EXPECT_EQ(selection(), (std::vector<CDynamicRowListBoxRowItem*>{top[0].get()}));
    click(xOf(2), 25, WXK_CONTROL);
    EXPECT_TRUE(selection().empty());
    click(xOf(2), 25, WXK_CONTROL);
    EXPECT_EQ(selection(), (std::vector<CDynamicRowListBoxRowItem*>{top[0].get()}));
    // Three clicks, two reports: the one that deselected told the listener nothing.
    EXPECT_EQ(listener.selected, (std::vector<CDynamicRowListBoxRowItem*>{top[0].get(), top[0].get()}));
}

TEST_F(RowListBoxWindow, ShiftClickSelectsTheRangeOfTheRow)
{
    // With an empty selection Shift selects the clicked item alone.
    click(xOf(6), 25, WXK_SHIFT);
    EXPECT_EQ(selection(), (std::vector<CDynamicRowListBoxRowItem*>{top[2].get()}));
    // Lies between the items clicked below, so the range has to step over it.
    top[1]->setEnabled(false);
    listener.selected.clear();
    click(xOf(8), 25, WXK_SHIFT);
    EXPECT_EQ(selection(), (std::vector<CDynamicRowListBoxRowItem*>{top[2].get(), top[3].get()}));
    click(xOf(2), 25);
    click(xOf(8), 25, WXK_SHIFT);
    // The anchor, the enabled items between in row order, the clicked item.
    EXPECT_EQ(selection(),
              (std::vector<CDynamicRowListBoxRowItem*>{top[0].get(), top[2].get(), top[3].get()}));
    // Two, then the plain click's own and its release's, then three.
    EXPECT_EQ(listener.selected.size(), 2u + 2u + 3u);
}

// Clicks select within one row. Ctrl would normally add to the selection, but in another row it
// starts a new one.
TEST_F(RowListBoxWindow, AClickInAnotherRowClearsTheSelection)
{
    click(xOf(2), 25, WXK_CONTROL);
    click(xOf(4), 25, WXK_CONTROL);
    ASSERT_EQ(box->getSelectionRow(), 0);
    click(xOf(9), 75, WXK_CONTROL);
    EXPECT_EQ(selection(), (std::vector<CDynamicRowListBoxRowItem*>{bottom[1].get()}));
    EXPECT_EQ(box->getSelectionRow(), 1);
}

// The press alone cannot decide: with a move it would drag all three items, and only a release in
// place narrows the selection to the one under the pointer.
TEST_F(RowListBoxWindow, ClickAndReleaseOnOneOfSeveralSelectedKeepsOnlyIt)
{
    click(xOf(2), 25, WXK_CONTROL);
    click(xOf(4), 25, WXK_CONTROL);
    click(xOf(6), 25, WXK_CONTROL);
    move(xOf(4), 25);
    press();
    // Until the release the others stay selected.
    EXPECT_EQ(selection().size(), 3u);
    release();
    EXPECT_EQ(selection(), (std::vector<CDynamicRowListBoxRowItem*>{top[1].get()}));
    EXPECT_EQ(listener.selected.back(), top[1].get());
}

// Empty space reports the time under the pointer with kind 1 for the left button and 2 for the
// right. The first click, on an item, reports no time, so two entries are expected.
TEST_F(RowListBoxWindow, EmptyClicksReportTheirKindAndShowNoMenu)
{
    click(xOf(2), 25);
    ASSERT_EQ(selection().size(), 1u);
    click(xOf(12), 25);
    EXPECT_TRUE(selection().empty());
    rightClick(xOf(15.5), 75);
    ASSERT_EQ(listener.times.size(), 2u);
    // One pixel at zoom 20 is 0.05 time units.
    EXPECT_NEAR(listener.times[0].first, 12, 0.05);
    EXPECT_EQ(listener.times[0].second, 1);
    EXPECT_NEAR(listener.times[1].first, 15.5, 0.05);
    EXPECT_EQ(listener.times[1].second, 2);
    EXPECT_TRUE(box->menuAsked);
    EXPECT_FALSE(box->menuShown);

    // A right click on an item selects it; menu command 1 then removes it.
    rightClick(xOf(9), 75);
    EXPECT_EQ(selection(), (std::vector<CDynamicRowListBoxRowItem*>{bottom[1].get()}));
    wxCommandEvent command(wxEVT_MENU, CDynamicRowListBox::kDeleteMenuId);
    command.SetEventObject(box);
    // Sent directly to the handler, so that the deletion is tested without operating a menu on the
    // display.
    box->GetEventHandler()->ProcessEvent(command);
    EXPECT_EQ(rows[1]->getItemCount(), 1);
    EXPECT_TRUE(selection().empty());
    ASSERT_FALSE(listener.changed.empty());
    // The item is out of its row by now; the reference in bottom keeps this comparison valid.
    EXPECT_EQ(listener.changed.back(), bottom[1].get());
}

TEST_F(RowListBoxWindow, LeftEdgeOfAnItemEndingAtTenStopsAtNineWithTheFramesLimits)
{
    const P<Item>& item = bottom[1]; // 8..10, x 165..205
    item->setResizable(true);
    listener.minimum = 1;
    listener.maximum = -1;
    // The band is 10 pixels high around the row's middle (y 70..80).
    move(xOf(8) + 3, 75);
    // x 168 is 3 pixels inside the left edge at 165 and so within the 8 pixel handle.
    EXPECT_EQ(box->getHover().item.get(), item.get());
    const wxImage overEdge = testsupport::grabWindow(box);
    move(xOf(9), 75);
    const wxImage inside = testsupport::grabWindow(box);
    // The left handle (8 x 8 at the left edge) in colour 15 over the edge, 14 elsewhere.
    const wxColour active = halv::getSkinManager()->getColour(halv::kSkinResizeHandleHot);
    const wxColour idle = halv::getSkinManager()->getColour(halv::kSkinResizeHandle);
    // The middle of the handle, so that its border cannot affect the colour read.
    const wxPoint handle(xOf(8) + 4, 75);
    EXPECT_EQ(wxColour(overEdge.GetRed(handle.x, handle.y), overEdge.GetGreen(handle.x, handle.y),
                       overEdge.GetBlue(handle.x, handle.y)),
              active);
    EXPECT_EQ(wxColour(inside.GetRed(handle.x, handle.y), inside.GetGreen(handle.x, handle.y),
                       inside.GetBlue(handle.x, handle.y)),
              idle);

    move(xOf(8) + 3, 75);
    press();
    move(xOf(12), 75);
    ASSERT_TRUE(box->isResizing());
    EXPECT_FALSE(box->isDragging());
    // The pointer is past the item's right end, but the minimum length of 1 holds the left edge at
    // 10 - 1.
    EXPECT_DOUBLE_EQ(item->getStart(), 9);
    move(xOf(3), 75);
    // The edge goes to the pointer itself. Had the 3 pixels between the two at the press been
    // kept, the start would be off by 0.15, more than the tolerance allows.
    EXPECT_NEAR(item->getStart(), 3, 0.05);
    release();
    EXPECT_FALSE(box->isResizing());
    EXPECT_EQ(listener.resizeBegins, 1);
    EXPECT_EQ(listener.resizeEnds, 1);

    // The right edge stops at the total length (10) and keeps one second.
    const P<Item>& first = top[0]; // 1..3, x 25..65
    first->setResizable(true);
    move(xOf(3) - 3, 25);
    press();
    move(xOf(1) + 2, 25);
    // The pointer is at time 1.1, which would leave a length of 0.1; the minimum puts the end at 1
    // + 1.
    EXPECT_DOUBLE_EQ(first->getEnd(), 2);
    move(xOf(14), 25);
    // The other row's last item ends at 10 and sets the total length, so the pointer at 14 pulls
    // the edge no further.
    EXPECT_DOUBLE_EQ(first->getEnd(), 10);
    release();
}

// Losing the capture is a cancel, not an end: the state, the timer and the images go, but the
// listener hears of no drag or resize end.
TEST_F(RowListBoxWindow, CaptureLostCancelsTheDragAndStopsTheTimer)
{
    move(xOf(4), 25);
    press();
    move(xOf(4) + 20, 25);
    ASSERT_TRUE(box->isDragging());
    ASSERT_TRUE(box->isAutoScrollRunning());
    // Made by hand and given straight to the box, since the simulated pointer has no way to take
    // the capture away.
    wxMouseCaptureLostEvent lost(box->GetId());
    lost.SetEventObject(box);
    box->GetEventHandler()->ProcessEvent(lost);
    EXPECT_FALSE(box->isDragging());
    EXPECT_FALSE(box->isAutoScrollRunning());
    EXPECT_FALSE(box->HasCapture());
    EXPECT_EQ(box->getDragImageCount(), 0u);
    // The button is still down on the display; letting it go now must not end a drag that was
    // already cancelled.
    release();
    EXPECT_EQ(listener.dragBegins, 1);
    EXPECT_EQ(listener.dragEnds, 0);

    // An edge drag too.
    top[0]->setResizable(true);
    move(xOf(1) + 3, 25);
    press();
    move(xOf(2), 25);
    ASSERT_TRUE(box->isResizing());
    box->GetEventHandler()->ProcessEvent(lost);
    EXPECT_FALSE(box->isResizing());
    EXPECT_FALSE(box->isAutoScrollRunning());
    release();
    EXPECT_EQ(listener.resizeEnds, 0);
}

// While dragging, a timer pushes the target on and the scrolling follows it in slow steps, so
// target and current position are checked separately.
TEST_F(RowListBoxWindow, AutoScrollMovesWhileThePointerStaysInAZone)
{
    box->setZoom(200); // 2000 pixels of content in a window of 640
    ASSERT_TRUE(box->isScrollbarEnabled());
    const int width = box->GetClientSize().x;
    move(200 * 1 + 5 + 30, 25);
    press();
    move(200 * 1 + 5 + 60, 25);
    ASSERT_TRUE(box->isDragging());
    move(width - 5, 25);
    CDynamicRowListBox::CSmoothScrolling& scrolling = box->getSmoothScrolling();
    // The target runs well ahead of the view, so both are awaited: the first shows repeated
    // pushes, the second that the view moves at all.
    EXPECT_TRUE(waitFor([&] { return scrolling.getTarget() >= 90 && scrolling.getCurrent() >= 2; }));
    EXPECT_TRUE(scrolling.isSlow());
    // Out of the zone the scrolling stops where the view stands.
    move(width / 2, 25);
    // Leaving the zone pulls the target back to where the view is instead of letting it travel on
    // to the old one.
    EXPECT_TRUE(waitFor([&] { return scrolling.getTarget() == int(scrolling.getCurrent()); }));
    const int stopped = scrolling.getTarget();
    testsupport::letToolkitWork(3);
    EXPECT_EQ(scrolling.getTarget(), stopped);
    EXPECT_EQ(int(scrolling.getCurrent()), stopped);
    // Back into the zone, then the drag ends.
    move(width - 5, 25);
    EXPECT_TRUE(waitFor([&] { return scrolling.getTarget() > stopped + 30; }));
    release();
    EXPECT_FALSE(box->isAutoScrollRunning());
    // The slow pace belongs to the drag and must not stay on for ordinary scrolling.
    EXPECT_FALSE(scrolling.isSlow());
    EXPECT_TRUE(waitFor([&] { return scrolling.getTarget() == int(scrolling.getCurrent()); }));
}

// Between begin and end the window shows a picture taken at the start while the rows change behind
// it, and no item can be hit. The calls nest: only the end that matches the first begin brings the
// new rows to the screen.
TEST_F(RowListBoxWindow, TheUpdateSnapshotHidesChangedRows)
{
    const wxImage before = testsupport::grabWindow(box);
    box->beginUpdate();
    box->beginUpdate();
    rows[0]->clear();
    add(1, 11, 14);
    const wxImage during = testsupport::grabWindow(box);
    int dx = 0, dy = 0, index = 0;
    EXPECT_FALSE(box->itemAtPoint(xOf(9), 75, dx, dy, index));
    box->endUpdate();
    // One begin is still open here, so the picture must not have changed.
    const wxImage stillDuring = testsupport::grabWindow(box);
    box->endUpdate();
    const wxImage after = testsupport::grabWindow(box);
    ASSERT_TRUE(before.IsOk() && during.IsOk() && after.IsOk());
    const auto same = [](const wxImage& a, const wxImage& b) {
        // Three bytes per pixel. The sizes are compared first, so the second buffer is not read
        // past its end.
        return a.GetSize() == b.GetSize() &&
               std::equal(a.GetData(), a.GetData() + std::size_t(a.GetWidth()) * a.GetHeight() * 3,
                          b.GetData());
    };
    // The snapshot is drawn off screen: cairo may shade a few corner pixels
    // differently from the window's own paint.
    const auto near = [](const wxImage& a, const wxImage& b) {
        if (a.GetSize() != b.GetSize()) {
            return false;
        }
        // A single channel more than 32 off fails at once; smaller differences are allowed in
        // fewer than one byte in a thousand. A picture of 640 by 360 has 691,200 bytes, so at most
        // 690 may differ.
        const std::size_t bytes = std::size_t(a.GetWidth()) * a.GetHeight() * 3;
        std::size_t differing = 0;
        for (std::size_t i = 0; i < bytes; ++i) {
            const int d = std::abs(int(a.GetData()[i]) - int(b.GetData()[i]));
            if (d > 32) {
                return false;
            }
            differing += d != 0;
        }
        return differing < bytes / 1000;
    };
    EXPECT_TRUE(near(before, during));
    // Both grabs show the same stored picture, so here every byte has to agree.
    EXPECT_TRUE(same(during, stillDuring));
    EXPECT_FALSE(same(during, after));
    EXPECT_TRUE(box->itemAtPoint(xOf(9), 75, dx, dy, index));
    // Green where the first item was before, white after.
    EXPECT_EQ(before.GetRed(xOf(2), 25), 0);
    EXPECT_EQ(after.GetRed(xOf(2), 25), 255);

    // An end without a begin changes nothing, and the next batch still
    // keeps its picture.
    box->endUpdate();
    EXPECT_FALSE(box->isUpdating());
    box->beginUpdate();
    // Had the surplus end taken the count below zero, this begin would only bring it back to zero
    // and the box would not be updating.
    EXPECT_TRUE(box->isUpdating());
    add(0, 1, 3);
    EXPECT_TRUE(near(testsupport::grabWindow(box), after));
    box->endUpdate();
    EXPECT_FALSE(box->isUpdating());
}

TEST_F(RowListBoxWindow, DeleteActsOnceAndOtherKeysReachTheFrame)
{
    int frameKeys = 0;
    // Skipping lets the key go on as usual, so the frame only counts what the list box passed up
    // to it.
    m_frame->Bind(wxEVT_CHAR_HOOK, [&](wxKeyEvent& event) {
        ++frameKeys;
        event.Skip();
    });
    click(xOf(2), 25);
    // Simulated keys go to the focused window, and the click has to have given the box that focus.
    ASSERT_TRUE(box->HasFocus());
    pointer.Char(WXK_DELETE);
    ASSERT_TRUE(waitFor([&] { return box->deletes > 0; }));
    // Time for a second deletion to show up, should the key be handled both as a hook and as an
    // ordinary key.
    testsupport::letToolkitWork(3);
    EXPECT_EQ(box->deletes, 1);
    EXPECT_EQ(rows[0]->getItemCount(), 3);
    EXPECT_EQ(frameKeys, 0);

    // Forwarded by the frame: once as well.
    click(xOf(4), 25);
    wxKeyEvent forwarded(wxEVT_CHAR_HOOK);
    forwarded.m_keyCode = WXK_DELETE;
    forwarded.SetEventObject(box);
    // The result tells the sender that the key was used up.
    EXPECT_TRUE(box->GetEventHandler()->ProcessEvent(forwarded));
    EXPECT_EQ(box->deletes, 2);
    EXPECT_EQ(rows[0]->getItemCount(), 2);

    pointer.Char('x');
    EXPECT_TRUE(waitFor([&] { return frameKeys > 0; }));
    EXPECT_EQ(box->deletes, 2);

    pointer.Char('a', wxMOD_CONTROL);
    // Two items are left in each row, so Ctrl+A, unlike a click, selects across rows.
    EXPECT_TRUE(waitFor([&] { return box->getSelection().size() == 4; }));
}

// A zoom can shorten the content and so force the offset back. Only a real jump is worth an event;
// the one pixel lost at 199.9 is not.
TEST_F(RowListBoxWindow, ZoomQueuesAScrollEventOnlyForMovesBeyondFivePixels)
{
    box->setZoom(200);
    box->setZoom(200);
    testsupport::letToolkitWork(3);
    EXPECT_EQ(box->scrollChanged, 0);
    // Scrolled to the end, a smaller zoom pulls the view back.
    const int range = box->getScrollBar()->GetRange();
    const int end = range - box->GetClientSize().x;
    // Thumb and scrolling worker are both put at the end before updateScrollbar() takes the offset
    // over; a worker left behind would still hold the old position.
    box->getScrollBar()->SetThumbPosition(end);
    box->getSmoothScrolling().setPosition(end);
    box->updateScrollbar();
    ASSERT_EQ(box->getScrollOffset(), end);
    // At zoom 100 the content is 1000 pixels wide, so an offset above 1000 is certain to be pulled
    // back.
    ASSERT_GT(end, 1000);
    box->setZoom(199.9); // content shrinks by 1 pixel
    testsupport::letToolkitWork(3);
    EXPECT_EQ(box->scrollChanged, 0);
    box->setZoom(100);
    EXPECT_LT(box->getScrollOffset(), end - 5);
    // The event is queued and not sent from within setZoom(), so it arrives only once events are
    // processed.
    EXPECT_TRUE(waitFor([&] { return box->scrollChanged == 1; }));
    // Narrow content: no bar, offset 0.
    box->setZoom(20);
    EXPECT_FALSE(box->isScrollbarEnabled());
    EXPECT_EQ(box->getScrollOffset(), 0);
}

TEST_F(RowListBoxWindow, SmoothScrollingRepaintsOnlyOnTheGuiThread)
{
    // A tall wrapped list: 1,000 items, five lines' worth of time per screen.
    for (int i = 0; i < 1000; ++i) {
        add(1, 10 + i, 11 + i);
    }
    // At zoom 20 a line in this window holds at most 32 time units, so the 1010 units make over
    // thirty lines of 100 pixels, enough to scroll to 2000.
    box->setWrapped(true);
    box->SendSizeEvent();
    testsupport::letToolkitWork(3);
    ASSERT_TRUE(box->isScrollbarEnabled());
    const int paintsBefore = box->paints;
    box->getSmoothScrolling().setTarget(2000);
    // Normal smooth scrolling stops a fraction of a pixel short, so the whole pixel reached may be
    // 1999.
    EXPECT_TRUE(waitFor([&] { return int(box->getSmoothScrolling().getCurrent()) >= 1999; }, 10000));
    testsupport::letToolkitWork(3);
    EXPECT_GT(box->paints, paintsBefore);
    EXPECT_EQ(box->offThreadPaints, 0);
    // The window goes while the worker still has a long way to go.
    box->getSmoothScrolling().setTarget(0);
    testsupport::letToolkitWork(1);
}

// Drags two selected items over empty space and reads the blended colours where their images
// overlap and where only one lies.
TEST_F(RowListBoxWindow, WrappedDragShowsTranslucentImages)
{
    box->setWrapped(true);
    box->setZoom(40);
    box->SendSizeEvent();
    // Three lines: 0..9, 9..19 and the rest (row area about 600 pixels).
    add(0, 11, 14);
    add(0, 16, 19);
    add(0, 19, 23);
    add(1, 12, 22);
    add(1, 22, 28);
    box->rebuildLines();
    box->updateScrollbar();
    testsupport::letToolkitWork(3);
    ASSERT_EQ(box->getLineCount(), 3);

    // With a scroll bar the view might be shifted, and the fixed coordinates below would miss
    // their items.
    ASSERT_FALSE(box->isScrollbarEnabled());
    // The first line starts at 1: x = 40 (t - 1) + 5.
    click(45, 25, WXK_CONTROL);  // 1..3
    click(205, 25, WXK_CONTROL); // 5..7
    move(45, 25);
    press();
    // A first move past the threshold starts the drag, the next one carries the images to an empty
    // place.
    move(100, 60);
    // Over empty space of the third line's first row.
    move(300, 215);
    ASSERT_TRUE(box->isDragging());
    testsupport::letToolkitWork(3);
    EXPECT_EQ(box->getDragImageCount(), 2u);
    const wxImage shot = testsupport::grabWindow(box);
    EXPECT_FALSE(testsupport::saveWindowGrab(box, "tracklist_wrapped_drag.png").empty());
    // The images are 80 x 50, grabbed 40 pixels right of their left edge;
    // the back one lies 2 pixels right and 1 down. Where only the back one
    // lies its green shows the white through; where both lie, less of it.
    const wxPoint mouse = box->getMousePosition();
    // The front image reaches from 40 pixels left of the pointer to 39 right of it and the back
    // one two further, so at +40 only the back one is left.
    const wxPoint backOnly = mouse + wxPoint(40, 5);
    const wxPoint both = mouse + wxPoint(0, 5);
    EXPECT_GT(shot.GetGreen(backOnly.x, backOnly.y), 200);
    // Green at an opacity of 180 out of 255 over white leaves 75 of the red.
    EXPECT_NEAR(shot.GetRed(backOnly.x, backOnly.y), 255 - 180, 12);
    EXPECT_GT(shot.GetGreen(both.x, both.y), 200);
    // A second layer cuts the 75 down again, to about 22, well over 20 below the single one.
    EXPECT_LT(shot.GetRed(both.x, both.y), shot.GetRed(backOnly.x, backOnly.y) - 20);
    release();
    EXPECT_EQ(box->getDragImageCount(), 0u);
}

} // namespace

namespace {

TEST_F(RowListBoxWindow, ItemsDrawGreenWithARedFrameWhenSelected)
{
    // With false the selection is made without telling the listener, which the next line confirms.
    box->selectItem(top[0].get(), false);
    EXPECT_TRUE(listener.selected.empty());
    const wxImage shot = testsupport::grabWindow(box);
    const auto colour = [&shot](int x, int y) {
        return wxColour(shot.GetRed(x, y), shot.GetGreen(x, y), shot.GetBlue(x, y));
    };
    // top[0] covers x 25..64, y 0..49; top[1] starts at 65.
    EXPECT_EQ(colour(45, 25), *wxGREEN);
    EXPECT_EQ(colour(25, 25), *wxRED);
    EXPECT_EQ(colour(64, 25), *wxRED);
    EXPECT_EQ(colour(45, 49), *wxRED);
    // The neighbour is not selected, so its frame is black.
    EXPECT_EQ(colour(66, 49), *wxBLACK);
    EXPECT_EQ(colour(85, 25), *wxGREEN);
    EXPECT_EQ(colour(300, 25), *wxWHITE);
}

} // namespace

namespace {

// Asks the box during the callback whether it is in a double click, since that holds only while
// the event is being handled.
struct DoubleClickProbe : halv::IDynamicRowListBoxSelectTimeListener {
    CDynamicRowListBox* box = nullptr;
    std::vector<bool> inDoubleClick;
    void onSelectTime(CDynamicRowListBox*, double, int kind) override
    {
        inDoubleClick.push_back(box->isInDoubleClick());
    }
};

TEST_F(RowListBoxWindow, ADoubleClickClearsTheSelectionAndReportsTheTime)
{
    box->selectItem(top[0].get(), false);
    DoubleClickProbe probe;
    probe.box = box;
    box->setSelectTimeListener(&probe);
    move(xOf(2), 25);
    pointer.MouseDblClick();
    // Looks for any report made during a double click and not for a number of reports, because the
    // two clicks may bring others as well.
    ASSERT_TRUE(waitFor([&] {
        return std::find(probe.inDoubleClick.begin(), probe.inDoubleClick.end(), true) !=
               probe.inDoubleClick.end();
    }));
    EXPECT_TRUE(selection().empty());
    // The state must be gone once the event is over, or later single clicks would pass for double
    // ones.
    EXPECT_FALSE(box->isInDoubleClick());
}

} // namespace

namespace {

TEST_F(RowListBoxWindow, TheTooltipFollowsTheHoveredItem)
{
    top[0]->setCaption("first picture");
    move(xOf(2), 25);
    testsupport::letToolkitWork(2);
    EXPECT_EQ(box->GetToolTipText(), "first picture");
    move(xOf(4), 25);
    testsupport::letToolkitWork(2);
    // The second item has no caption, so moving onto it has to clear the text of the first.
    EXPECT_EQ(box->GetToolTipText(), "");
}

TEST_F(RowListBoxWindow, ScrollBarEventsSetTheWorkersTarget)
{
    box->setZoom(200);
    wxScrollEvent track(wxEVT_SCROLL_THUMBTRACK, box->getScrollBar()->GetId(), 300, wxHORIZONTAL);
    // The event names the bar as its source but goes straight to the box, as if the thumb had been
    // pulled to 300.
    track.SetEventObject(box->getScrollBar());
    box->GetEventHandler()->ProcessEvent(track);
    // The target is set at once; the offset follows only as the worker steps towards it.
    EXPECT_EQ(box->getSmoothScrolling().getTarget(), 300);
    // The fast steps may end just below 300, and cutting off the fraction then gives 299.
    EXPECT_TRUE(waitFor([&] { return box->getScrollOffset() == 299 || box->getScrollOffset() == 300; }));
    // Time 0 now lies 295 pixels left of the window.
    EXPECT_EQ(box->getTimePositions(0).front().x, 5 - box->getScrollOffset());
}

} // namespace
