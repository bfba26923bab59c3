// The track list box's editing rules in a real window under Xvfb: drops that
// re-order the item row, subtitle drops, edge drags with their limits and the
// ripple of later items, snapping with the modifier keys (pressed on the
// display, read back from the mouse state), truncation of subtitles, Delete
// and the zoom dropping cached drawings.

#include "TrackListTestSupport.h"

#include "PictureFixtures.h"
#include "halv/HalvernApp.h"
#include "halv/PluginItem.h"
#include "halv/PluginManager.h"
#include "halv/TrackListBoxPictureItem.h"
#include "halv/TrackListBoxRows.h"
#include "halv/TrackListBoxSubtitleItem.h"
#include "halv/TrackListBoxVideoClipItem.h"
#include "halv/TrackListBoxVideoItemResolver.h"
#include "halv/TrackListBoxVideoTransitionItem.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/TempDir.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include <functional>

namespace {

using halv::CDynamicRowListBoxRowItem;
using halv::CTrackListBox;
using tracklisttest::TestTrackListBox;
using Item = orvo::P<CDynamicRowListBoxRowItem>;

constexpr double kZoom = 20; // pixels per second: x = 20 t + 5
// Seconds. One pixel is 1 / 20 = 0.05 seconds, so this tolerance hides rounding but not an error
// of a pixel.
constexpr double kNear = 1e-4;

// A mouse event at the point, the left button held or not.
void sendMouse(wxWindow* window, wxEventType type, const wxPoint& point, bool leftDown,
               bool controlDown = false)
{
    // The event goes straight to the window's handlers and has been dealt with when the function
    // returns. The real pointer does not move.
    wxMouseEvent event(type);
    event.SetPosition(point);
    // The button state has to be set by hand, as motion events are told apart as hover or drag by
    // it.
    event.m_leftDown = leftDown;
    event.m_controlDown = controlDown;
    event.SetEventObject(window);
    window->ProcessWindowEvent(event);
}

// A modifier key held on the display while it lives; the list reads it back
// through the mouse state.
class HeldKey {
public:
    // The key press travels through the display and arrives some time later, so the constructor
    // waits until the mouse state shows it. A test has to check isHeld before relying on the key.
    explicit HeldKey(int key) : m_key(key)
    {
        m_simulator.KeyDown(m_key);
        m_held = waitForState(true);
    }
    ~HeldKey()
    {
        m_simulator.KeyUp(m_key);
        // Waits for the release too, so that the key does not leak into the next case.
        waitForState(false);
    }
    bool isHeld() const { return m_held; }

private:
    bool isDown() const
    {
        const wxMouseState state = wxGetMouseState();
        switch (m_key) {
        case WXK_ALT:
            return state.AltDown();
        case WXK_SHIFT:
            return state.ShiftDown();
        default:
            // Any key other than Alt and Shift is looked up as Control, so the class serves just
            // these three.
            return state.ControlDown();
        }
    }
    bool waitForState(bool down) const
    {
        // Stops as soon as the state fits, and gives up after 200 rounds so that a display without
        // key support cannot hang the run.
        for (int round = 0; round < 200 && isDown() != down; ++round) {
            testsupport::letToolkitWork(1);
        }
        return isDown() == down;
    }

    int m_key;
    bool m_held = false;
    wxUIActionSimulator m_simulator;
};

// P1 [0,5], T1 [5,7], P2 [7,12], T2 [12,14], P3 [14,19], at 20 pixels per
// second in the normal layout.
class Editing : public ::testing::Test {
protected:
    // Opens a real frame and fills the item row. Resolution and zoom are fixed before any item is
    // added, because all pixel positions in the tests follow from them.
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "editing", wxPoint(20, 20), wxSize(1000, 260));
        box = new TestTrackListBox(frame);
        box->pinDisplayDpi(96);
        box->setZoom(kZoom);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(box, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        frame->Layout();
        testsupport::letToolkitWork();
        // Here the pictures only get their paths. The test that needs real images writes them
        // itself.
        p1 = box->addPicture(dir.file("p1.jpg"), 0, 5);
        t1 = box->addTransition(5, 7);
        p2 = box->addPicture(dir.file("p2.jpg"), 7, 12);
        t2 = box->addTransition(12, 14);
        p3 = box->addPicture(dir.file("p3.jpg"), 14, 19);
        testsupport::letToolkitWork(2);
    }
    void TearDown() override
    {
        // A test that ends in the middle of a drag leaves the mouse captured, and a window must
        // not be destroyed while it holds the capture.
        if (box->HasCapture()) {
            box->ReleaseMouse();
        }
        // A top-level window is deleted with a delay, when the event loop gets its turn. The
        // toolkit therefore has to work once more before the next test. The frame takes the list
        // box with it.
        frame->Destroy();
        testsupport::letToolkitWork(2);
    }

    // A time can have several positions; the first is used. For example, 9.5 seconds gives 20 *
    // 9.5 + 5 = 195.
    int xOf(double time) const { return box->getTimePositions(time).front().x; }
    // The middle of the item row, where the edge grab band lies.
    int itemRowY() const { return box->getRowsHeight(2) + CTrackListBox::kItemRowHeight / 2; }
    // Eight pixels down is the middle of the first subtitle lane; adding 16 reaches the second.
    int subtitleRowY() const { return box->getRowsHeight(4) + 8; }

    // Presses at one point, moves past the drag threshold, then to the target.
    void beginDrag(const wxPoint& from, const wxPoint& to)
    {
        // The hover comes first, as with a real mouse, so the list knows what lies under the
        // pointer before the press.
        sendMouse(box, wxEVT_MOTION, from, false);
        sendMouse(box, wxEVT_LEFT_DOWN, from, true);
        sendMouse(box, wxEVT_MOTION, from + wxPoint(0, 8), true);
        // A fatal failure leaves only this helper, not the test that called it. dragItem then
        // still sends the release.
        ASSERT_TRUE(box->isDragging());
        sendMouse(box, wxEVT_MOTION, to, true);
    }
    void drop(const wxPoint& at) { sendMouse(box, wxEVT_LEFT_UP, at, false); }
    void dragItem(const wxPoint& from, const wxPoint& to)
    {
        beginDrag(from, to);
        drop(to);
    }
    // Hovers the edge, presses and pulls the edge to x in one move.
    void beginEdgeDrag(int edgeX, int x, int y = -1)
    {
        y = y < 0 ? itemRowY() : y;
        sendMouse(box, wxEVT_MOTION, wxPoint(edgeX, y), false);
        sendMouse(box, wxEVT_LEFT_DOWN, wxPoint(edgeX, y), true);
        sendMouse(box, wxEVT_MOTION, wxPoint(x, y), true);
        ASSERT_TRUE(box->isResizing());
    }
    void endEdgeDrag(int x, int y = -1)
    {
        sendMouse(box, wxEVT_LEFT_UP, wxPoint(x, y < 0 ? itemRowY() : y), false);
    }

    // Plain pointers, so that the tests compare identity and order and not contents.
    std::vector<CDynamicRowListBoxRowItem*> itemOrder() const
    {
        std::vector<CDynamicRowListBoxRowItem*> order;
        for (const auto& item : box->getItemRow()->items()) {
            order.push_back(item.get());
        }
        return order;
    }
    // Times through the pixel transform carry single precision.
    static void expectSpans(const std::vector<Item>& items,
                            const std::vector<std::pair<double, double>>& spans)
    {
        // Must be fatal, as the loop below indexes both lists with one counter.
        ASSERT_EQ(items.size(), spans.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            EXPECT_NEAR(items[i]->getStart(), spans[i].first, kNear) << "item " << i;
            EXPECT_NEAR(items[i]->getEnd(), spans[i].second, kNear) << "item " << i;
        }
    }

    testsupport::TempDir dir;
    wxFrame* frame = nullptr;
    TestTrackListBox* box = nullptr;
    // References held by the fixture keep the items valid even after a test has deleted them from
    // the row.
    Item p1, t1, p2, t2, p3;
};

// Drops one item at a time and checks the order as well as the new times. Each case puts the show
// back to its original state, so the indexes in the order lists always refer to P1, T1, P2, T2,
// P3.
TEST_F(Editing, APictureDropLandsFirstInFrontOfThePictureUnderThePointerOrLast)
{
    const struct {
        const char* what;
        double pressTime; // where the item is grabbed
        double dropTime;  // the pointer's time at the drop
        std::vector<int> order;
    } cases[] = {
        {"onto 0", 14.5, 0.2, {4, 0, 1, 2, 3}},
        {"inside the second picture", 0.5, 9.5, {1, 0, 2, 3, 4}},
        {"past the end", 0.5, 30, {1, 2, 3, 4, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Item> items{p1, t1, p2, t2, p3};
        // Lengths are noted before the drag, since the drop may change times but must keep them.
        std::vector<double> lengths;
        for (const auto& item : items) {
            lengths.push_back(item->getDuration());
        }
        // Begins without a selection left over from the case before.
        box->setSelection({});
        dragItem(wxPoint(xOf(c.pressTime), itemRowY()), wxPoint(xOf(c.dropTime), itemRowY()));
        std::vector<CDynamicRowListBoxRowItem*> expected;
        for (const int index : c.order) {
            expected.push_back(items[std::size_t(index)].get());
        }
        EXPECT_EQ(itemOrder(), expected);
        // Refilled from 0 with a second between the items, lengths kept.
        double cursor = 0;
        for (const int index : c.order) {
            // In the first case P3 moves to the front and the starts become 0, 6, 12, 15 and 21:
            // each is the previous end plus one second. In the second case P1 lands between T1 and
            // P2, and the starts are 0, 3, 9, 15 and 18.
            EXPECT_DOUBLE_EQ(items[std::size_t(index)]->getStart(), cursor);
            EXPECT_DOUBLE_EQ(items[std::size_t(index)]->getDuration(), lengths[std::size_t(index)]);
            cursor = items[std::size_t(index)]->getEnd() + 1;
        }
        EXPECT_FALSE(box->isDragging());
        // Back to the original show.
        double start = 0;
        for (const auto& item : items) {
            const double length = item->getDuration();
            item->setStart(start);
            item->setEnd(start + length);
            start += length;
        }
        // Setting the times leaves the row in the order of the drop; sorting brings the order back
        // in line with the starts.
        box->getItemRow()->sortItems();
    }
}

// Compares two screenshots, one before and one during the drag, and looks for changed pixels where
// markers should and should not be. Everything else in those spots has to stand still between the
// two shots.
TEST_F(Editing, TheDropMarkersStandAtTheSnappedTimeDuringADrag)
{
    // Photographs, effects and subtitles, so that the screenshot shows a show.
    const wxColour colours[] = {{200, 80, 60}, {60, 140, 200}, {240, 200, 60}};
    int index = 0;
    for (const Item& item : {p1, p2, p3}) {
        auto* picture = orvo::dynamicCast<halv::CTrackListBoxPictureItem>(item.get());
        const wxColour c = colours[index++];
        fixtures::writeJpeg(picture->getFileName().GetFullPath().utf8_string(), 300, 200, [c](int, int y) {
            return y < 130 ? fixtures::Bgra{std::uint8_t(c.Blue()), std::uint8_t(c.Green()),
                                            std::uint8_t(c.Red()), 255}
                           : fixtures::Bgra{40, 90, 50, 255};
        });
        // Asked for only after the file has been written, so that there is an image to load.
        picture->requestThumbnail();
    }
    halv::CPluginManager& plugins = *halv::getApp()->getPluginManager();
    ASSERT_TRUE(plugins.loadPlugins());
    const int crossfade = plugins.findAnimationByName("Crossfade");
    // Fatal, because the index is used for the look-up right below.
    ASSERT_GE(crossfade, 0);
    for (const Item& item : {t1, t2}) {
        orvo::dynamicCast<halv::CTrackListBoxVideoTransitionItem>(item.get())
            ->setTransition(orvo::dynamicCast<halv::CAnimationItem>(plugins.getAnimation(crossfade).get()));
    }
    box->addText("Welcome", 0.5, 6);
    box->addText("At the lake", 8, 13);
    const auto resolver = box->getResolver();
    // Waits for the thumbnails, with a limit. One that arrived between the two screenshots would
    // change pixels and be counted as a marker.
    for (int i = 0; i < 3000 && resolver->getPendingCount() > 0; ++i) {
        testsupport::letToolkitWork(1);
    }
    testsupport::letToolkitWork();

    const wxImage before = testsupport::grabWindow(box);
    beginDrag(wxPoint(xOf(0.5), itemRowY()), wxPoint(xOf(9.5), itemRowY()));
    const wxImage during = testsupport::grabWindow(box);
    EXPECT_FALSE(testsupport::saveWindowGrab(box, "tracklist_editing_drop_markers.png").empty());
    // The markers' bitmaps, centred on the time's x, near the top and the
    // bottom of the rows: at the second picture's start, not at the pointer.
    const int rows = box->getRowsHeight(int(box->getRows().size()));
    // Counts the pixels that differ in a field 15 wide and 12 high, 180 in all, around the x of a
    // time.
    const auto changed = [&](double time, int y) {
        int count = 0;
        for (int dy = 0; dy < 12; ++dy) {
            for (int dx = -7; dx <= 7; ++dx) {
                const int x = xOf(time) + dx;
                count += before.GetRed(x, y + dy) != during.GetRed(x, y + dy) ||
                                 before.GetGreen(x, y + dy) != during.GetGreen(x, y + dy) ||
                                 before.GetBlue(x, y + dy) != during.GetBlue(x, y + dy)
                             ? 1
                             : 0;
            }
        }
        return count;
    };
    for (const int y : {20, rows - 20}) {
        SCOPED_TRACE(y);
        // The pointer is at 9.5, inside P2, so the markers stand at its start, 7. The two places
        // are x = 145 and 195, far enough apart that the fields do not overlap.
        EXPECT_GT(changed(7, y), 20);
        EXPECT_EQ(changed(9.5, y), 0);
    }
    // Ends the drag properly and shows that the drop goes where the markers stood, in front of P2.
    drop(wxPoint(xOf(9.5), itemRowY()));
    EXPECT_EQ(itemOrder(),
              (std::vector<CDynamicRowListBoxRowItem*>{t1.get(), p1.get(), p2.get(), t2.get(), p3.get()}));
}

// One drag with several moves, checked after each. The limits and the shift of later items are
// worked out from the state at the press, so an extreme move leaves nothing behind for the next
// one.
TEST_F(Editing, ARightEdgeStaysWithinOneAndThirtySecondsAndLaterItemsFollowDuringTheDrag)
{
    // The edge is grabbed two pixels, or 0.1 seconds, inside its end, yet it lands exactly on 14.
    // It follows the pointer's place and not the distance moved.
    beginEdgeDrag(xOf(12) - 2, xOf(14));
    // Two seconds longer: everything after the picture moved by two seconds.
    expectSpans({p1, t1, p2, t2, p3}, {{0, 5}, {5, 7}, {7, 14}, {14, 16}, {16, 21}});
    EXPECT_NEAR(box->getTotalLength(), 21, kNear);
    // The pointer asks for 45 - 7 = 38 seconds, and the length is held at 30, which gives an end
    // of 37. The items after it close up to that end.
    sendMouse(box, wxEVT_MOTION, wxPoint(xOf(45), itemRowY()), true);
    expectSpans({p2, t2, p3}, {{7, 37}, {37, 39}, {39, 44}});
    // Only 0.3 seconds are asked for, and the length is held at one second. T2 therefore starts at
    // 8, earlier than it originally did.
    sendMouse(box, wxEVT_MOTION, wxPoint(xOf(7.3), itemRowY()), true);
    expectSpans({p2, t2, p3}, {{7, 8}, {8, 10}, {10, 15}});
    endEdgeDrag(xOf(7.3));
    EXPECT_FALSE(box->isResizing());
    expectSpans({p1, t1, p2, t2, p3}, {{0, 5}, {5, 7}, {7, 8}, {8, 10}, {10, 15}});
}

TEST_F(Editing, AnEdgeSnapsWithTheKeysToItemOrSubtitleStartsOnItsSideOrToTheEditorMarker)
{
    box->setMarkerTime(1, 9.5);
    const struct {
        const char* what;
        int key;
        bool subtitleLeftEdge; // else the right edge of p1
        double pointer;
        std::pair<double, double> span;
    } cases[] = {
        {"Alt: the next subtitle start", WXK_ALT, false, 6, {0, 8}},
        {"Alt, none after: 0, held at one second", WXK_ALT, false, 11, {0, 1}},
        {"Shift: the editor marker", WXK_SHIFT, false, 6, {0, 9.5}},
        {"no key: the pointer", 0, false, 6, {0, 6}},
        {"a subtitle's left edge, Ctrl: the picture start before", WXK_CONTROL, true, 8.5, {7, 13}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A long subtitle over the middle and a short one inside it.
        box->getSubtitleRow()->clear();
        const Item longer = box->addText("long", 3, 13);
        // Overlaps the long one, which was added first and keeps the first lane, where the edge is
        // grabbed.
        box->addText("short", 8, 10);
        const Item& item = c.subtitleLeftEdge ? longer : p1;
        const int y = c.subtitleLeftEdge ? subtitleRowY() : itemRowY();
        {
            // The block limits how long the key is down. It is pressed before the first mouse
            // event and let go only after the edge has been released.
            std::unique_ptr<HeldKey> key;
            if (c.key) {
                key = std::make_unique<HeldKey>(c.key);
                ASSERT_TRUE(key->isHeld());
            }
            // Both grabs lie two pixels inside the item, because the band at an edge reaches
            // inwards.
            beginEdgeDrag(c.subtitleLeftEdge ? xOf(3) + 2 : xOf(5) - 2, xOf(c.pointer), y);
            // Checked while the drag is still going on, so the snapping already applies to the
            // moves and not only to the release.
            expectSpans({item}, {c.span});
            endEdgeDrag(xOf(c.pointer), y);
        }
        double start = 0;
        for (const auto& each : {p1, t1, p2, t2, p3}) {
            const double length = each == p1 || each == p3 ? 5 : 2;
            each->setStart(start);
            each->setEnd(start + length);
            start += length;
        }
    }
}

// The subtitle is 3 seconds long and always grabbed at 3, one second after its start. Without a
// key that distance is kept; with a key the start itself goes to the snap point.
TEST_F(Editing, ASubtitleDropFollowsThePointerSnapsWithTheKeysAndStopsAtTheShowsEnd)
{
    const auto subtitle = box->addText("moved", 2, 5);
    box->addText("other", 11, 12);
    box->setMarkerTime(1, 4.25);
    const struct {
        const char* what;
        int key;
        double pointer;
        double start;
    } cases[] = {
        {"no key: by as much as the pointer moved", 0, 7, 6},
        {"no key, past the end: ends with the show", 0, 40, 16},
        {"Ctrl: the picture start before the pointer", WXK_CONTROL, 9.5, 7},
        {"Alt: the subtitle start before the pointer", WXK_ALT, 11.8, 11},
        {"Alt: the end of the last subtitle when nearer", WXK_ALT, 12.5, 12},
        {"Shift: the editor marker", WXK_SHIFT, 9.5, 4.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Put back by hand, because every pass moves the same subtitle.
        subtitle->setStart(2);
        subtitle->setEnd(5);
        // Lives to the end of the pass, so the key is still down when the button is released.
        std::unique_ptr<HeldKey> key;
        if (c.key) {
            key = std::make_unique<HeldKey>(c.key);
            ASSERT_TRUE(key->isHeld());
        }
        dragItem(wxPoint(xOf(3), subtitleRowY()), wxPoint(xOf(c.pointer), subtitleRowY()));
        expectSpans({subtitle}, {{c.start, c.start + 3}});
    }
    // Longer than the show (in the second lane): it stays at 0, not before.
    const auto longer = box->addText("longer", 0, 25);
    // The grab below aims at the second lane, so a different lane would make it miss.
    ASSERT_EQ(longer->getLane(), 1);
    dragItem(wxPoint(xOf(10), subtitleRowY() + 16), wxPoint(xOf(12), subtitleRowY() + 16));
    // Ending with the show would mean a start of 19 - 25 = -6, and the limit at 0 takes
    // precedence.
    expectSpans({longer}, {{0, 25}});
}

// P3 shrinks from 5 to 2 seconds and the show from 19 to 16. Subtitles then fare differently by
// where they lie: before the picture, wholly over it, across the new end, or behind it.
TEST_F(Editing, ShorteningTheShowRemovesAndCutsSubtitlesAndKeepsAnchoredOnesOverTheirPicture)
{
    const auto early = box->addText("early", 2, 4);
    const auto anchored = box->addText("anchored", 15, 18);
    const auto crossing = box->addText("crossing", 15.5, 22);
    const auto late = box->addText("late", 20, 23);
    beginEdgeDrag(xOf(19) - 2, xOf(16));
    endEdgeDrag(xOf(16));
    EXPECT_NEAR(box->getTotalLength(), 16, kNear);
    ASSERT_EQ(box->getSubtitleRow()->getItemCount(), 3);
    EXPECT_EQ(box->getSubtitleRow()->indexOf(late.get()), -1);
    // The anchored one keeps its share of the picture: it began 1 second in and lasted 3, and
    // scaled by 2 / 5 that is 0.4 and 1.2, so 14.4 to 15.6. The crossing one reached beyond P3, so
    // it is not scaled but cut at 16.
    expectSpans({early, anchored, crossing}, {{2, 4}, {14.4, 15.6}, {15.5, 16}});

    // Cut directly: from the last to the first, the one at the time goes.
    box->truncateAt(15.5);
    EXPECT_EQ(box->getSubtitleRow()->indexOf(crossing.get()), -1);
    expectSpans({early, anchored}, {{2, 4}, {14.4, 15.5}});
}

// Transitions in a mixed selection are left alone by Delete, and the removal is carried out a
// single time.
TEST_F(Editing, DeleteWithATransitionAndAPictureSelectedDeletesOnlyThePictureOnce)
{
    sendMouse(box, wxEVT_LEFT_DOWN, wxPoint(xOf(9), itemRowY()), true);
    sendMouse(box, wxEVT_LEFT_UP, wxPoint(xOf(9), itemRowY()), false);
    // A click with Ctrl adds to the selection. The order in which items were clicked is kept, so
    // P2 comes before T1.
    sendMouse(box, wxEVT_LEFT_DOWN, wxPoint(xOf(6), itemRowY()), true, true);
    sendMouse(box, wxEVT_LEFT_UP, wxPoint(xOf(6), itemRowY()), false, true);
    ASSERT_EQ(box->getSelection(), (std::vector<Item>{p2, t1}));
    const int removalsBefore = box->layouts;
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = WXK_DELETE;
    key.SetEventObject(box);
    EXPECT_TRUE(box->GetEventHandler()->ProcessEvent(key));
    // The layout counter shows how often the list was rearranged: a second removal, or one for the
    // transition, would raise it further.
    EXPECT_EQ(box->layouts - removalsBefore, 1);
    // Both transitions stay, though they now lie next to each other without a picture between
    // them.
    EXPECT_EQ(itemOrder(), (std::vector<CDynamicRowListBoxRowItem*>{p1.get(), t1.get(), t2.get(), p3.get()}));
    EXPECT_TRUE(box->getSelection().empty());
    EXPECT_TRUE(box->hasItems());
}

// Counts the drawings it is asked to drop.
class CachedItem : public halv::CTrackListBoxCommonItem, public halv::ITrackListBoxCachedItem {
public:
    CachedItem(halv::IDynamicRowListBoxRow* row, double start, double end)
        : CTrackListBoxCommonItem(row, start, end)
    {
    }
    void invalidateCache() override { ++drops; }
    int drops = 0;
};

// Cached drawings depend on the zoom, so a change has to drop them. Setting the same value again
// must not, or everything would be redrawn for nothing.
TEST_F(Editing, ZoomingDropsCachedDrawingsOnlyWhenTheZoomChanges)
{
    // Beyond the window, so that the clip asks the resolver for no frames.
    const auto cached = orvo::createObject<CachedItem>(box->getItemRow(), 100, 102);
    box->getItemRow()->addItem(cached.get());
    const std::string clipPath = dir.file("clip.mp4");
    {
        wxPathList path;
        path.AddEnvList("PATH");
        const wxString tool = path.FindAbsoluteValidPath("ffmpeg");
        // Here the tool is required: without it the test fails, where the clip test of the items
        // is skipped.
        ASSERT_FALSE(tool.empty()) << "the ffmpeg tool is needed";
        testsupport::ChildProcess ffmpeg(tool.utf8_string(), {"-v", "error", "-nostdin", "-y", "-f", "lavfi",
                                                              "-i", "testsrc=duration=1:size=32x32:rate=5",
                                                              "-pix_fmt", "yuv420p", clipPath});
        ASSERT_EQ(ffmpeg.wait(), 0);
    }
    const auto clip = box->addClip(clipPath, 102, 106);
    // A new clip is dirty already, so the mark has to be cleared before a change can be seen.
    clip->clearFramesDirty();
    box->setZoom(kZoom);
    EXPECT_EQ(cached->drops, 0);
    EXPECT_FALSE(clip->isFramesDirty());
    box->setZoom(kZoom * 2);
    // Exactly one drop for one change, counted after the call with the same zoom had added none.
    EXPECT_EQ(cached->drops, 1);
    EXPECT_TRUE(clip->isFramesDirty());
    EXPECT_DOUBLE_EQ(box->getZoom(), kZoom * 2);
    // The clip is dirty but out of view, so no frames were asked for and no work is left when the
    // window goes away.
    EXPECT_EQ(box->getResolver()->getPendingCount(), 0);
}

} // namespace
