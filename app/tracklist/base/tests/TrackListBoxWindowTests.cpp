// The track list box in a real window under Xvfb, over the built data tree
// and the application object: the unreadable picture turning red and
// leaving its row, clicks on the empty list and on the zoom buttons, the
// markers, the buttons' layout, and a screenshot of a full show.

#include "TrackListTestSupport.h"

#include "PictureFixtures.h"
#include "halv/HalvernApp.h"
#include "halv/PluginItem.h"
#include "halv/PluginManager.h"
#include "halv/SkinManager.h"
#include "halv/TrackListBox.h"
#include "halv/TrackListBoxButtons.h"
#include "halv/TrackListBoxItemEvents.h"
#include "halv/TrackListBoxPictureItem.h"
#include "halv/TrackListBoxRows.h"
#include "halv/TrackListBoxSubtitleItem.h"
#include "halv/TrackListBoxVideoClipItem.h"
#include "halv/TrackListBoxVideoItemResolver.h"
#include "halv/TrackListBoxVideoTransitionItem.h"
#include "orvo/Exceptions.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/TempDir.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/eventfilter.h>
#include <wx/filefn.h>
#include <wx/frame.h>
#include <wx/scrolbar.h>
#include <wx/sizer.h>

#include <functional>
#include <memory>

namespace {

using halv::CTrackListBox;
using tracklisttest::TestTrackListBox;

// Counts the zoom commands that reach the frame.
struct Host {
    // Destroy() deletes the frame, and the box goes with it as its child, so neither pointer may
    // be used after the host is gone.
    wxFrame* frame = nullptr;
    TestTrackListBox* box = nullptr;
    // Ids of the menu events in order of arrival, so a test can tell which command came first as
    // well as how many came.
    std::vector<int> commands;

    explicit Host(const wxSize& size = wxSize(900, 240))
    {
        frame = new wxFrame(nullptr, wxID_ANY, "track list", wxDefaultPosition, size);
        box = new TestTrackListBox(frame);
        // With the DPI pinned, the ruler height, and with it each y position computed below, does
        // not depend on the display the test runs on.
        box->pinDisplayDpi(96);
        box->setZoom(40);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(box, 1, wxEXPAND);
        frame->SetSizer(sizer);
        // Command events climb from the box to its parents, so the frame sees what the box does
        // not handle itself. The handler keeps a pointer to this host, which therefore must not be
        // copied or moved.
        frame->Bind(wxEVT_MENU, [this](wxCommandEvent& event) { commands.push_back(event.GetId()); });
        frame->Show();
        frame->Layout();
        // Positions and sizes are read right after construction, so the events from showing and
        // laying out get their turn first.
        testsupport::letToolkitWork();
    }
    ~Host()
    {
        // wxWidgets deletes a top-level window later, from its idle handling, not inside
        // Destroy(). The rounds that follow give it the chance to do so before the next test opens
        // its own frame.
        frame->Destroy();
        testsupport::letToolkitWork(2);
    }

    // Sends press and release straight to the box's handlers, in client coordinates, without
    // moving the real pointer. The handlers run inside ProcessWindowEvent; the rounds at the end
    // are for events they only post, such as the zoom commands.
    void click(const wxPoint& point)
    {
        wxMouseEvent down(wxEVT_LEFT_DOWN);
        down.SetPosition(point);
        down.SetEventObject(box);
        box->ProcessWindowEvent(down);
        wxMouseEvent up(wxEVT_LEFT_UP);
        up.SetPosition(point);
        up.SetEventObject(box);
        box->ProcessWindowEvent(up);
        testsupport::letToolkitWork(3);
    }
};

struct EmptyClicks : halv::ITrackListBoxEmptyClickListener {
    int count = 0;
    void onEmptyClick(CTrackListBox*) override { ++count; }
};

// Holds back the first unreadable-picture event until released.
class HoldLoadFailed : public wxEventFilter {
public:
    // An event filter is global: wxWidgets asks it about events before their handlers run. It must
    // be removed before it dies, or wxWidgets would keep calling a destroyed object.
    HoldLoadFailed() { wxEvtHandler::AddFilter(this); }
    ~HoldLoadFailed() override { wxEvtHandler::RemoveFilter(this); }

    // Event_Processed ends the handling here, so the box does not learn of the failure; Event_Skip
    // lets other events go their normal way. The event belongs to its sender and is gone
    // afterwards, hence the clone. Until the release, a further failure event would replace the
    // held one.
    int FilterEvent(wxEvent& event) override
    {
        if (!m_passing && event.GetEventType() == halv::HALV_EVT_TRACKLIST_LOAD_FAILED) {
            held.reset(event.Clone());
            return Event_Processed;
        }
        return Event_Skip;
    }
    void release(wxEvtHandler* target)
    {
        // ProcessEvent asks the filters again. Without the flag set first, the filter would
        // swallow the event a second time and, by resetting held, delete it while it is being
        // processed. Something must be held before this is called.
        m_passing = true;
        target->ProcessEvent(*held);
    }

    // Null until an event is caught, which is what the waiting loop in the test polls.
    std::unique_ptr<wxEvent> held;

private:
    bool m_passing = false;
};

// Counts the pixels of the area that satisfy the match. The area is cut to the image, so a
// rectangle wholly outside it gives 0. GetBottom() and GetRight() name the last pixel inside,
// hence the + 1: y 5 with height 18 covers rows 5 to 22.
int countPixels(const wxImage& image, const wxRect& area, const std::function<bool(int, int, int)>& match)
{
    int count = 0;
    for (int y = std::max(0, area.y); y < std::min(image.GetHeight(), area.GetBottom() + 1); ++y) {
        for (int x = std::max(0, area.x); x < std::min(image.GetWidth(), area.GetRight() + 1); ++x) {
            count += match(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)) ? 1 : 0;
        }
    }
    return count;
}

// Strict on purpose for flat, full red; blended edges and darker reds fall out. Tests that look
// for shaded or tinted areas bring their own looser match.
bool isRed(int r, int g, int b)
{
    return r > 200 && g < 60 && b < 60;
}

// The pixel rectangle of an item of the item row.
wxRect itemRowRect(CTrackListBox* box, const halv::CDynamicRowListBoxRowItem* item)
{
    const std::vector<wxPoint> start = box->getTimePositions(item->getStart());
    const std::vector<wxPoint> end = box->getTimePositions(item->getEnd());
    // The item row comes third, so the height of the two rows above it gives its top. The x range
    // comes from the first position returned for the start and for the end.
    const int top = start.front().y + box->getRowsHeight(2);
    return wxRect(start.front().x, top, end.front().x - start.front().x, CTrackListBox::kItemRowHeight);
}

// Follows one failure in two stages by holding its event back: first the item is marked and drawn
// red while still in its row, then the released event removes it. Without the hold, both could
// happen within one round and the red state would be missed.
TEST(TrackListBoxWindow, AnUnreadablePictureTurnsRedThenLeavesItsRowAndIsReportedOnce)
{
    testsupport::TempDir dir;
    const std::string garbage = dir.write("garbage.jpg", std::string(4096, '\x5a'));
    Host host;
    // Must be in place before the thumbnail is requested, or the event could get through. Being
    // declared after the host, it is also removed before the host is destroyed.
    HoldLoadFailed hold;
    // The transition stands behind the picture with a gap, so if the removal closed up the row,
    // its start would move away from 10.
    const auto other = host.box->addTransition(10, 12);
    const auto picture = host.box->addPicture(garbage, 2, 8);
    picture->requestThumbnail();

    // The file is read by a worker, so the test polls, with a limit that turns a missing report
    // into a failure instead of a hang. The assertion after it also guards release(), which
    // dereferences the held event.
    for (int i = 0; i < 2000 && !hold.held; ++i) {
        testsupport::letToolkitWork(1);
    }
    ASSERT_TRUE(hold.held) << "the worker never reported the file";
    EXPECT_TRUE(picture->isLoadFailed());
    const wxImage shot = testsupport::grabWindow(host.box);
    // Four pixels on each side are left out to keep the item's edge from counting. Nine tenths of
    // the rest must be red, which leaves room for something drawn on top.
    const wxRect area = itemRowRect(host.box, picture.get()).Deflate(4);
    EXPECT_GT(countPixels(shot, area, isRed), area.width * area.height * 9 / 10);

    // Taken before the event is let through, so a layout caused by the removal would show as a
    // difference.
    const int paintsBefore = host.box->layouts;
    hold.release(host.box);
    testsupport::letToolkitWork(3);
    // The test still holds its own reference to the picture, so the pointer stays valid for this
    // lookup after the row has let go of it.
    EXPECT_EQ(host.box->getItemRow()->indexOf(picture.get()), -1);
    EXPECT_EQ(host.box->getItemRow()->getItemCount(), 1);
    // The other item stays where it was: no relayout ran.
    EXPECT_DOUBLE_EQ(other->getStart(), 10);
    EXPECT_DOUBLE_EQ(other->getEnd(), 12);
    EXPECT_EQ(host.box->layouts, paintsBefore);

    const wxArrayString failed = host.box->getResolver()->takeFailedFiles();
    // The size is asserted before the first entry is read. The entry is the bare file name without
    // its directory, and the second call finds the list empty because taking it also clears it.
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0], "garbage.jpg");
    EXPECT_TRUE(host.box->getResolver()->takeFailedFiles().empty());
}

TEST(TrackListBoxWindow, ClicksOnTheEmptyListCallTheListenerAndZoomButtonsOnlyPostTheirCommand)
{
    Host host;
    EmptyClicks listener;
    host.box->setEmptyClickListener(&listener);
    const auto& buttons = host.box->getButtons()->getButtons();
    // An assertion, since the next lines index both buttons. Zoom in comes first in the list
    // although it lies to the right of zoom out.
    ASSERT_EQ(buttons.size(), 2u);
    const wxRect zoomIn = buttons[0]->getRect();
    const wxRect zoomOut = buttons[1]->getRect();
    // Bottom-right corner, zoom out to the left of zoom in, above the bar.
    const wxSize client = host.box->GetClientSize();
    // GetRight() and GetBottom() are inclusive, so the + 1 gives the first pixel past the button:
    // the client edge for zoom in, the left edge of zoom in for zoom out.
    EXPECT_EQ(zoomIn.GetRight() + 1, client.x);
    EXPECT_EQ(zoomOut.GetRight() + 1, zoomIn.x);
    EXPECT_EQ(zoomIn.GetBottom() + 1, client.y - host.box->getScrollBar()->GetSize().y);

    host.click(wxPoint(200, 60));
    EXPECT_EQ(listener.count, 1);
    EXPECT_TRUE(host.commands.empty());

    // The right edge belongs to the button.
    host.click(wxPoint(zoomIn.x + zoomIn.width, zoomIn.y + zoomIn.height / 2));
    host.click(wxPoint(zoomOut.x + 2, zoomOut.y + 2));
    EXPECT_EQ(listener.count, 1);
    // The first of the two clicks is at x + width, one pixel past GetRight() and equal to the
    // client width, and still counts as zoom in. The listener's count stays at 1, so a click on a
    // button is not also taken as a click on the empty list.
    EXPECT_EQ(host.commands, (std::vector<int>{CTrackListBox::kZoomInId, CTrackListBox::kZoomOutId}));
}

TEST(TrackListBoxWindow, ThePlayerMarkerNeedsATimeAboveZeroAndTheEditorMarkerNeedsItems)
{
    Host host;
    const wxPoint origin = host.box->getTimePositions(0).front();
    // The flags sit right of the line, below the top of the rows.
    const wxRect flag(origin.x + 1, origin.y + 1, 12, 14);
    // Red needs r above 150 and green needs r below 60, so no pixel can count for both markers.
    const auto red = [](int r, int g, int b) { return r > 150 && g < 60 && b < 70; };
    const auto green = [](int r, int g, int b) { return g > 100 && r < 60 && b < 130; };
    // Grabs the window anew on each call, so each count reflects the marker state at that moment.
    const auto count = [&](const std::function<bool(int, int, int)>& match) {
        return countPixels(testsupport::grabWindow(host.box), flag, match);
    };

    // Marker 0 is the player's, drawn red, and marker 1 the editor's, drawn green. Both stand at
    // 0, where neither may show yet: the one for its time, the other for want of items.
    host.box->setMarkerTime(0, 0);
    host.box->setMarkerTime(1, 0);
    EXPECT_EQ(count(red), 0);
    EXPECT_EQ(count(green), 0) << "no items yet";

    // The times are unchanged, so the item alone brings the green flag out.
    host.box->addTransition(0, 4);
    EXPECT_EQ(count(red), 0);
    EXPECT_GT(count(green), 10);

    // A time of -1 takes the editor marker away. At 0.001 the player marker is just above zero,
    // yet close enough to the origin for the same flag rectangle to catch it.
    host.box->setMarkerTime(1, -1);
    host.box->setMarkerTime(0, 0.001);
    EXPECT_GT(count(red), 10);
    EXPECT_EQ(count(green), 0);
    EXPECT_DOUBLE_EQ(host.box->getMarkerTime(0), 0.001);
    // Index 2 was not set here and answers -1, the same value that stands for a marker switched
    // off.
    EXPECT_DOUBLE_EQ(host.box->getMarkerTime(2), -1);
}

TEST(TrackListBoxWindow, QueriesAnswerByKindAndTime)
{
    testsupport::TempDir dir;
    Host host;
    TestTrackListBox* box = host.box;
    const auto first = box->addPicture(dir.file("a.jpg"), 0, 4);
    const auto fade = box->addTransition(3, 4);
    const auto next = box->addTransition(4, 5);
    const auto second = box->addPicture(dir.file("b.jpg"), 4, 8);
    const auto title = box->addText("Title", 1, 3);
    const auto late = box->addText("Late", 6, 9);

    // Touching transitions: the earlier one in row order.
    EXPECT_EQ(box->getTransitionItemAt(4).get(), fade.get());
    EXPECT_EQ(box->getTransitionItemAt(4.5).get(), next.get());
    EXPECT_FALSE(box->getTransitionItemAt(6));
    // Both ends of an item count: the first picture ends at 4 and the second begins there, so both
    // are returned. The two transitions touch 4 as well but are left out of this query.
    const auto atFour = box->getItemsAtTime(4);
    ASSERT_EQ(atFour.size(), 2u);
    EXPECT_EQ(atFour[0].get(), static_cast<halv::CTrackListBoxVideoItem*>(first.get()));
    EXPECT_EQ(atFour[1].get(), static_cast<halv::CTrackListBoxVideoItem*>(second.get()));
    // The same inclusive ends hold for subtitles: the title ends at exactly 3, and the late one
    // starts at exactly 6.
    EXPECT_EQ(box->getSubtitlesAt(3).size(), 1u);
    EXPECT_EQ(box->getSubtitlesAt(6).front().get(), late.get());
    EXPECT_EQ(box->getPictureCount(), 2);
    EXPECT_EQ(box->getVideoClipCount(), 0);
    // The picture is already in the list, and inserting it again is refused with false.
    EXPECT_FALSE(box->insertItemAt(first.get(), 2));
    EXPECT_EQ(box->getTimeOffset(), 0.0);

    box->selectAll();
    // Two pictures and two transitions. A subtitle can still be selected through setSelection, as
    // the title is further down.
    EXPECT_EQ(box->getSelection().size(), 4u) << "subtitles are not selected";
    EXPECT_FALSE(box->isSinglePictureSelected());
    box->setSelection({orvo::P<halv::CDynamicRowListBoxRowItem>(second.get())});
    EXPECT_TRUE(box->isSinglePictureSelected());
    EXPECT_FALSE(box->isSingleSubtitleSelected());
    box->setSelection({orvo::P<halv::CDynamicRowListBoxRowItem>(title.get())});
    EXPECT_TRUE(box->isSingleSubtitleSelected());

    // The context menu's copy and paste: the second picture takes the
    // first one's length; a transition does not take a picture's.
    const auto menu = [box](int id) {
        // Sends the command directly to the box, so its handler has run by the time the lambda
        // returns.
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(box);
        box->ProcessWindowEvent(event);
    };
    // Copy and paste both act on the context item, so it is set before each command. After the
    // refused paste the transition still ends at 5, not at 4 + 4 = 8.
    box->setContextItem(first.get());
    menu(CTrackListBox::kCopyMenuId);
    box->setContextItem(next.get());
    menu(CTrackListBox::kPasteMenuId);
    EXPECT_DOUBLE_EQ(next->getEnd(), 5);
    // Shortened from 4..8 to 4..5 first, so that the paste has something to change: the start
    // stays at 4 and the copied length of 4 puts the end back at 8.
    second->setEnd(5);
    box->setContextItem(second.get());
    menu(CTrackListBox::kPasteMenuId);
    EXPECT_DOUBLE_EQ(second->getStart(), 4);
    EXPECT_DOUBLE_EQ(second->getEnd(), 8);

    box->removeAllItems();
    EXPECT_FALSE(box->hasItems());
    EXPECT_EQ(box->getItemRow()->getItemCount(), 0);
    EXPECT_EQ(box->getSubtitleRow()->getItemCount(), 0);
    // A row that has been emptied keeps the height of one lane.
    EXPECT_EQ(box->getSubtitleRow()->getHeight(), 16);
}

TEST(TrackListBoxWindow, SubtitlesStackInLanesAndTheScrollBarFollows)
{
    Host host;
    TestTrackListBox* box = host.box;
    // Measured before the first subtitle is added, as the base for the growth checked below.
    const int lineHeight = box->getLineHeight();
    std::vector<orvo::P<halv::CTrackListBoxSubtitleItem>> subtitles;
    for (int i = 0; i < 6; ++i) {
        // The spans run from i to 10, so all six overlap at 5 and after, and each needs a lane of
        // its own.
        subtitles.push_back(box->addText(wxString::Format("Line %d", i), i, 10));
    }
    std::vector<int> lanes;
    for (const auto& subtitle : subtitles) {
        lanes.push_back(subtitle->getLane());
    }
    EXPECT_EQ(lanes, (std::vector<int>{0, 1, 2, 3, 5, 4}));
    EXPECT_EQ(box->getSubtitleRow()->getHeight(), 96);
    // The growth is the full 6 * 16 = 96, not 80, so a row that has had no subtitle yet adds
    // nothing to the line.
    EXPECT_EQ(box->getLineHeight(), lineHeight + 96) << "the row starts without height";
    EXPECT_EQ(box->getSubtitleRowIndex(), 4);
    EXPECT_EQ(box->getRows()[4].get(), static_cast<halv::IDynamicRowListBoxRow*>(box->getSubtitleRow()));

    box->removeSubtitleItem(subtitles[0].get());
    box->removeSubtitleItem(subtitles[1].get());
    // Removal assigns the lanes afresh: the third subtitle moves from lane 2 to lane 0, and four
    // lanes of 16 remain.
    EXPECT_EQ(subtitles[2]->getLane(), 0);
    EXPECT_EQ(box->getSubtitleRow()->getHeight(), 64);
    EXPECT_EQ(box->getSubtitleRow()->getSubtitleAt(0).get(), subtitles[2].get());

    // Only subtitles belong here; another kind fails the typed access.
    const auto stray =
        orvo::createObject<halv::CTrackListBoxVideoTransitionItem>(box->getSubtitleRow(), 0, 1);
    // Four subtitles are left at indexes 0 to 3, so the stray item lands at 4. It is taken out
    // again at the end, so that the row holds only subtitles when the host is torn down.
    box->getSubtitleRow()->addItem(stray.get());
    EXPECT_THROW(box->getSubtitleRow()->getSubtitleAt(4), orvo::CCastError);
    box->getSubtitleRow()->removeItem(stray.get());
}

// A mouse event at the point, the left button held or not.
void sendMouse(wxWindow* window, wxEventType type, const wxPoint& point, bool leftDown)
{
    wxMouseEvent event(type);
    event.SetPosition(point);
    // wxWidgets treats a motion as dragging only if a button is marked as held, so a synthetic
    // event has to carry that state itself.
    event.m_leftDown = leftDown;
    event.SetEventObject(window);
    window->ProcessWindowEvent(event);
}

TEST(TrackListBoxWindow, TheEmptyListHintGoesWithTheFirstItem)
{
    Host host(wxSize(900, 260));
    TestTrackListBox* box = host.box;
    const wxSize client = box->GetClientSize();
    const wxRect centre(client.x / 2 - 150, client.y / 2 - 15, 300, 30);
    const auto hintPixels = [&] {
        return countPixels(testsupport::grabWindow(box), centre, [](int r, int g, int b) {
            // Distance from the grey background of 155, summed over the channels. A pixel of 175,
            // 175, 175 gives exactly 60 and does not count; text at 100, 100, 100 gives 165 and
            // does.
            return std::abs(r - 155) + std::abs(g - 155) + std::abs(b - 155) > 60;
        });
    };
    box->setEmptyHint("Please add pictures");
    EXPECT_GT(hintPixels(), 100);
    // Short and at the start of the list, so it stays clear of the measured centre; its own pixels
    // would otherwise count as hint.
    box->addTransition(0, 2);
    EXPECT_EQ(hintPixels(), 0) << "the hint stays off once an item is in the list";
}

TEST(TrackListBoxWindow, TheHintTheTimeReadOutAndTheSnapBarShowWhereTheUserLooks)
{
    Host host(wxSize(900, 260));
    TestTrackListBox* box = host.box;
    const wxSize client = box->GetClientSize();
    const auto differs = [](const wxImage& shot, const wxRect& area) {
        return countPixels(shot, area, [](int r, int g, int b) {
            return std::abs(r - 155) + std::abs(g - 155) + std::abs(b - 155) > 60;
        });
    };
    const wxRect centre(client.x / 2 - 150, client.y / 2 - 15, 300, 30);
    // The baseline: with no hint set, nothing in the centre differs from the background, so what
    // is counted next comes from the hint.
    EXPECT_EQ(differs(testsupport::grabWindow(box), centre), 0);
    box->setEmptyHint("Click here to add pictures and videos");
    EXPECT_GT(differs(testsupport::grabWindow(box), centre), 100);
    box->setEmptyHint(wxString());

    // In the gap between two items of the item row, the pointer's time.
    box->addTransition(0, 2);
    box->addTransition(5, 7);
    // 3.5 lies between the items at 0..2 and 5..7, and 30 pixels below the top of the item row is
    // inside that row.
    const wxPoint gap(box->getTimePositions(3.5).front().x, box->getRowsHeight(2) + 30);
    sendMouse(box, wxEVT_ENTER_WINDOW, gap, false);
    sendMouse(box, wxEVT_MOTION, gap, false);
    ASSERT_TRUE(box->isMouseOverItemRow());
    wxImage shot = testsupport::grabWindow(box);
    const int rows = box->getRowsHeight(int(box->getRows().size()));
    // One pixel wide, from half the height of the rows down to 5 pixels above their end. That is
    // rows / 2 - 5 pixels, of which up to 14 may have another colour.
    EXPECT_GT(countPixels(shot, wxRect(gap.x, rows / 2, 1, rows / 2 - 5), isRed), rows / 2 - 20);
    // The bubble lies left of the line, its label inside it.
    const auto bubble = [](int r, int g, int b) { return r > 150 && g < 80 && b < 80; };
    // The same size of area is checked on both sides of the line, so a bubble drawn on the wrong
    // side fails one of the two checks.
    EXPECT_GT(countPixels(shot, wxRect(gap.x - 40, 5, 36, 18), bubble), 100);
    EXPECT_EQ(countPixels(shot, wxRect(gap.x + 4, 5, 36, 18), bubble), 0);
    EXPECT_FALSE(testsupport::saveWindowGrab(box, "tracklist_box_readout.png").empty());

    // Dragging a subtitle shows the snapping keys at the bottom.
    const auto subtitle = box->addText("Drag me", 8, 11);
    // The strip directly above the scroll bar, over the full client width.
    const wxRect bar(0, client.y - box->getScrollBar()->GetSize().y - CTrackListBox::kBarHeight, client.x,
                     CTrackListBox::kBarHeight);
    // Compares the channels with each other instead of with fixed limits, so it finds a red tint
    // at different brightnesses.
    const auto reddish = [](int r, int g, int b) { return r > g + 40 && r > b + 40; };
    EXPECT_LT(countPixels(testsupport::grabWindow(box), bar, reddish), 100);
    // Time 9 is inside the subtitle's 8..11, and 8 pixels down is the middle of its 16 pixel lane.
    const wxPoint on(box->getTimePositions(9).front().x, box->getRowsHeight(4) + 8);
    // The order matters: hover over the subtitle, press on it, then move with the button held. The
    // assertion makes sure a drag is running before the bar is judged.
    sendMouse(box, wxEVT_MOTION, on, false);
    sendMouse(box, wxEVT_LEFT_DOWN, on, true);
    sendMouse(box, wxEVT_MOTION, on + wxPoint(20, 0), true);
    ASSERT_TRUE(box->isDragging());
    shot = testsupport::grabWindow(box);
    // Equal to ten full pixel rows of the bar, against fewer than 100 pixels before the drag.
    EXPECT_GT(countPixels(shot, bar, reddish), client.x * 10);
    EXPECT_FALSE(testsupport::saveWindowGrab(box, "tracklist_box_snap_hint.png").empty());
    // Ends the drag and takes the pointer out, so that the box is not destroyed in the middle of
    // one.
    sendMouse(box, wxEVT_LEFT_UP, on + wxPoint(20, 0), false);
    sendMouse(box, wxEVT_LEAVE_WINDOW, wxPoint(-1, -1), false);
}

TEST(TrackListBoxWindow, TheRulerFollowsThePinnedDpi)
{
    Host host;
    for (const auto& [dpi, height] : std::vector<std::pair<int, int>>{{96, 24}, {120, 30}, {144, 36}}) {
        // The height scales from 24 at 96 DPI, so 120 gives 24 * 120 / 96 = 30. The row already
        // exists and must follow the new value.
        host.box->pinDisplayDpi(dpi);
        EXPECT_EQ(host.box->getTimelineRow()->getHeight(), height) << dpi;
    }
}

} // namespace

namespace {

// Six photographs, one of them taken on its side, two transitions, three
// subtitles in two lanes, a clip's frame strip, both markers, the info bar
// and the zoom buttons.
TEST(TrackListBoxWindow, AShowLooksLikeATimeline)
{
    testsupport::TempDir dir;
    const wxColour colours[] = {{200, 80, 60}, {60, 140, 200}, {240, 200, 60},
                                {90, 170, 90}, {150, 90, 180}, {230, 130, 40}};
    std::vector<std::string> pictures;
    for (int i = 0; i < 6; ++i) {
        const std::string path = dir.file("photo" + std::to_string(i) + ".jpg");
        const wxColour c = colours[i];
        // A sky over a ground with a sun on the right: which way is up shows.
        fixtures::writeJpeg(path, 600, 400, [c](int x, int y) {
            // A disc of radius 50 around (470, 90) in the 600 by 400 picture. Being off centre
            // both ways, it reveals a wrong rotation as well as a mirrored image.
            const bool sun = (x - 470) * (x - 470) + (y - 90) * (y - 90) < 50 * 50;
            if (sun) {
                // The channels are in the order blue, green, red, so this is a yellow.
                return fixtures::Bgra{40, 230, 255, 255};
            }
            if (y < 250) {
                return fixtures::Bgra{std::uint8_t(c.Blue()), std::uint8_t(c.Green()), std::uint8_t(c.Red()),
                                      255};
            }
            return fixtures::Bgra{40, 90, 50, 255};
        });
        // Rewrites the fourth photo in place with EXIF data that marks it as turned. The old bytes
        // are read as an argument, before the write to the same path begins.
        if (i == 3) {
            dir.write("photo3.jpg",
                      fixtures::withExif(fixtures::readBytes(path), 6, "2024:06:01 10:00:00", "Cam"));
        }
        pictures.push_back(path);
    }
    const std::string clip = dir.file("clip.mp4");
    {
        wxPathList path;
        path.AddEnvList("PATH");
        const wxString tool = path.FindAbsoluteValidPath("ffmpeg");
        // A missing tool fails the test instead of skipping it.
        ASSERT_FALSE(tool.empty()) << "the ffmpeg tool is needed";
        testsupport::ChildProcess ffmpeg(
            tool.utf8_string(), {"-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                                 "testsrc=duration=12:size=160x120:rate=10", "-pix_fmt", "yuv420p", clip});
        // The clip must be completely written before the box is given its path, so the test waits
        // for the process and checks its exit code.
        ASSERT_EQ(ffmpeg.wait(), 0);
    }

    Host host(wxSize(1500, 260));
    TestTrackListBox* box = host.box;
    halv::CPluginManager& plugins = *halv::getApp()->getPluginManager();
    // The effects are looked up by name further down, which needs the plugins loaded first.
    ASSERT_TRUE(plugins.loadPlugins());
    const char* effects[] = {"Crossfade", "Wipe left"};
    // Running end of the row. The pictures take 0..3, 3..6, 8..11, 11..14, 14..17 and 19..22, the
    // transitions 6..8 and 17..19, and the clip then 22..34, the 12 seconds it was generated with.
    double t = 0;
    for (int i = 0; i < 6; ++i) {
        box->addPicture(pictures[std::size_t(i)], t, t + 3)->requestThumbnail();
        t += 3;
        if (i == 1 || i == 4) {
            // Wide enough for the effect's icon and the badge.
            const auto transition = box->addTransition(t, t + 2);
            const int index = plugins.findAnimationByName(effects[i == 1 ? 0 : 1]);
            ASSERT_GE(index, 0) << effects[i == 1 ? 0 : 1];
            transition->setTransition(
                orvo::dynamicCast<halv::CAnimationItem>(plugins.getAnimation(index).get()));
            t += 2;
        }
    }
    box->addClip(clip, t, t + 12);
    // The first two texts overlap between 3 and 5 and need two lanes; the third starts at 10,
    // after both have ended, and reuses the first. Hence the height of 2 * 16 = 32 below.
    box->addText("Welcome", 0.5, 5);
    box->addText("Summer at the lake", 3, 9);
    box->addText("The end", 10, 14);
    box->setMarkerTime(0, 7.25);
    box->setMarkerTime(1, 4.5);
    box->setInfoText("6 pictures, 1 clip, 2 transitions");
    box->setInfoTextColour(wxColour(40, 110, 200));

    const auto resolver = box->getResolver();
    // Thumbnails and clip frames arrive in the background. The loop is bounded, and the check on
    // the pending count afterwards reports a timeout instead of quietly accepting a half-filled
    // picture.
    for (int i = 0; i < 3000 && resolver->getPendingCount() > 0; ++i) {
        testsupport::letToolkitWork(1);
    }
    // One more run after the last result, so that it is painted before the grab.
    testsupport::letToolkitWork();
    EXPECT_EQ(resolver->getPendingCount(), 0);
    EXPECT_EQ(box->getSubtitleRow()->getHeight(), 32);
    // Only the saving is checked; how the show looks is for a person to judge from the image.
    EXPECT_FALSE(testsupport::saveWindowGrab(box, "tracklist_box_show.png").empty());
}

} // namespace
