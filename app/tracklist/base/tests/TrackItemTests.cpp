// The track items without a window: which kinds take over each other's
// settings, copy and paste, what resolved data does to a picture, subtitle
// titles and hit rules, clip texts and the unreadable-picture event.

#include "TrackItemTestSupport.h"

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicImage.h"
#include "graphics/GraphicText.h"
#include "halv/KenBurnsParams.h"
#include "halv/PictureThumbnails.h"
#include "halv/PluginItem.h"
#include "halv/TrackListBoxItemEvents.h"
#include "halv/TrackListBoxPictureItem.h"
#include "halv/TrackListBoxSubtitleItem.h"
#include "halv/TrackListBoxVideoClipItem.h"
#include "halv/TrackListBoxVideoTransitionItem.h"
#include "halv/TracklistBoxCopyPaste.h"
#include "orvo/Exceptions.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/app.h>

#include <functional>
#include <string>

namespace {

using namespace halv;
using itemtest::context;
using itemtest::FakeListBox;
using itemtest::Row;
using orvo::P;

// The fixture gives items a fake owner and a row 50 pixels high. The helpers pass the row to the
// item but never call addItem, so a test that hit-tests through a row has to add its items itself.
class Items : public ::testing::Test {
protected:
    P<CTrackListBoxPictureItem> picture(double start, double end, const char* name = "holiday.jpg")
    {
        return orvo::createObject<CTrackListBoxPictureItem>(&listBox, row.get(), wxFileName(name), start,
                                                            end);
    }
    P<CTrackListBoxVideoTransitionItem> transition(double start, double end)
    {
        return orvo::createObject<CTrackListBoxVideoTransitionItem>(row.get(), start, end);
    }
    // Without a document the subtitle gets a null pointer, a state the tests use on purpose: such
    // a subtitle has an empty caption.
    P<CTrackListBoxSubtitleItem> subtitle(double start, double end,
                                          P<graphics::CGraphicDocument> document = nullptr)
    {
        return orvo::createObject<CTrackListBoxSubtitleItem>(&listBox, row.get(), document.get(), start, end);
    }

    FakeListBox listBox;
    P<Row> row = orvo::createObject<Row>(50);
};

// Runs through pairs of kinds and checks two separate answers: what acceptsItem says, and what
// assign does. A refusal has two forms. Pictures and transitions ignore a foreign item silently,
// while subtitles and common items raise, even for an item of their own kind.
TEST_F(Items, AcceptsAndAssignFollowTheKinds)
{
    enum Kind { kPicture, kTransition, kSubtitle, kCommon };
    // Every item starts out as 10 to 15, so a changed end can only come from assign.
    const auto make = [this](Kind kind) -> P<CDynamicRowListBoxRowItem> {
        switch (kind) {
        case kPicture:
            return picture(10, 15);
        case kTransition:
            return transition(10, 15);
        case kSubtitle:
            return subtitle(10, 15);
        case kCommon:
            // Leaves the switch for the common item made below it; the other kinds return from
            // inside the switch.
            break;
        }
        return orvo::createObject<CTrackListBoxCommonItem>(row.get(), 10, 15);
    };
    // accepts: the target takes the other's length 3; throws: the target's
    // assign raises whatever it is given.
    struct Case {
        Kind target;
        Kind other;
        bool accepts;
        bool throws;
    };
    const Case cases[] = {
        {kPicture, kPicture, true, false},       {kPicture, kTransition, false, false},
        {kPicture, kSubtitle, false, false},     {kPicture, kCommon, false, false},
        {kTransition, kTransition, true, false}, {kTransition, kPicture, false, false},
        {kTransition, kSubtitle, false, false},  {kSubtitle, kSubtitle, false, true},
        {kSubtitle, kPicture, false, true},      {kCommon, kCommon, false, true},
        {kCommon, kPicture, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "target " << c.target << ", other " << c.other);
        const P<CDynamicRowListBoxRowItem> target = make(c.target);
        const P<CDynamicRowListBoxRowItem> other = make(c.other);
        // The other item becomes 10 to 13. Its length of 3 differs from the target's 5, which
        // makes a takeover visible.
        other->setEnd(other->getStart() + 3);
        EXPECT_EQ(target->acceptsItem(other.get()), c.accepts);
        if (c.throws) {
            // acceptsItem was already asked above, so both answers are checked for the raising
            // kinds as well. The times are not compared after a raise.
            EXPECT_ANY_THROW(target->assign(other.get()));
            continue;
        }
        target->assign(other.get());
        EXPECT_DOUBLE_EQ(target->getStart(), 10);
        // With a takeover the end is 10 + 3 = 13; an ignored item leaves it at 15.
        EXPECT_DOUBLE_EQ(target->getEnd(), c.accepts ? 13 : 15);
    }
}

// Assigning one picture to another carries over the length and the auto-resize flag. Position,
// file, rotation, motion and caption belong to the target and must stay.
TEST_F(Items, PictureTakesLengthAndFlagOnly)
{
    const P<CTrackListBoxPictureItem> target = picture(10, 15, "/pictures/target.jpg");
    target->setRotation(1.5);
    const P<CKenBurnsParams> motion = CKenBurnsParams::create(kKenBurnsCustom);
    target->setKenBurnsParams(motion.get());
    // The source starts at 0 and the target at 10, so a copied start or end time would show: the
    // expected end is 10 + 3 = 13, not 3.
    const P<CTrackListBoxPictureItem> source = picture(0, 3, "/pictures/source.jpg");
    source->setAutoResizable(false);

    target->assign(source.get());

    EXPECT_DOUBLE_EQ(target->getStart(), 10);
    EXPECT_DOUBLE_EQ(target->getEnd(), 13);
    EXPECT_FALSE(target->isAutoResizable());
    EXPECT_EQ(target->getFileName().GetFullPath(), "/pictures/target.jpg");
    EXPECT_DOUBLE_EQ(target->getRotation(), 1.5);
    // Compares addresses: the target must still hold the very same motion object, not an equal
    // one.
    EXPECT_EQ(target->getKenBurnsParams().get(), motion.get());
    EXPECT_EQ(target->getCaption(), "target");
}

// Follows one buffer through its states: empty, holding a picture, holding a transition, and
// emptied again. What it holds decides which targets canPasteOnto allows, and each copyItem
// replaces the item held before.
TEST_F(Items, CopyAndPaste)
{
    CTracklistBoxCopyPaste buffer;
    const P<CTrackListBoxPictureItem> first = picture(0, 4);
    const P<CTrackListBoxVideoTransitionItem> shortTransition = transition(20, 21);
    // Nothing copied yet: no target takes anything.
    EXPECT_FALSE(buffer.canPasteOnto(first.get()));
    EXPECT_FALSE(buffer.canPasteOnto(shortTransition.get()));

    // A copied picture survives its removal and goes onto pictures only.
    {
        // The only reference outside the buffer ends with this block, so the paste below works
        // only if the buffer keeps what it needs itself. The picture lasts 36.5 - 30 = 6.5
        // seconds.
        P<CTrackListBoxPictureItem> copied = picture(30, 36.5);
        buffer.copyItem(copied.get());
    }
    EXPECT_FALSE(buffer.canPasteOnto(shortTransition.get()));
    ASSERT_TRUE(buffer.canPasteOnto(first.get()));
    buffer.pasteOnto(first.get());
    // The target keeps its start at 0 and takes the length, so it ends at 6.5 instead of 4.
    EXPECT_DOUBLE_EQ(first->getEnd(), 6.5);
    EXPECT_DOUBLE_EQ(buffer.getItem()->getDuration(), 6.5);

    // A transition with its effect and manual flag.
    const P<CAnimationItem> effect = orvo::createObject<CAnimationItem>();
    const P<CTrackListBoxVideoTransitionItem> chosen = transition(5, 7);
    chosen->setTransition(effect.get());
    chosen->setManualTransition(true);
    // All settings are made before copyItem, so the checks hold whether the buffer keeps the item
    // itself or a copy of it.
    chosen->setAutoResizable(false);
    buffer.copyItem(chosen.get());
    ASSERT_TRUE(buffer.canPasteOnto(shortTransition.get()));
    buffer.pasteOnto(shortTransition.get());
    EXPECT_DOUBLE_EQ(shortTransition->getStart(), 20);
    // The target starts at 20 and takes the copied length 7 - 5 = 2. It ends at 22, where it ended
    // at 21 before.
    EXPECT_DOUBLE_EQ(shortTransition->getEnd(), 22);
    // The effect is shared and not duplicated: both transitions point at one animation object.
    EXPECT_EQ(shortTransition->getTransition().get(), effect.get());
    EXPECT_TRUE(shortTransition->isManualTransition());
    EXPECT_FALSE(shortTransition->isAutoResizable());

    // Onto itself nothing changes; forgetting stops pasting.
    buffer.pasteOnto(chosen.get());
    EXPECT_DOUBLE_EQ(chosen->getEnd(), 7);
    // Copying null is the way to empty the buffer.
    buffer.copyItem(nullptr);
    EXPECT_FALSE(buffer.canPasteOnto(shortTransition.get()));
}

// Plays the resolver's part by hand: builds a result event, passes it to setResolvedData and looks
// at what the picture shows before and after. The date is optional, and its absence must not leave
// an empty second line in the caption.
TEST_F(Items, ResolvedDataGivesCaptionColourSizeAndThumbnails)
{
    struct Case {
        const char* name;
        bool withDate;
    };
    for (const Case c : {Case{"without date", false}, Case{"with date", true}}) {
        SCOPED_TRACE(c.name);
        const P<CTrackListBoxPictureItem> item = picture(0, 5, "/pictures/beach.day.jpg");
        // Only the last extension is dropped, so the inner dot stays in the caption.
        EXPECT_EQ(item->getCaption(), "beach.day");
        EXPECT_EQ(item->getPictureSize(), wxSize(512, 512));

        CTrackListBoxItemResolverCommandEvent event(item.get());
        wxImage image(40, 30);
        // The halves are equal in size, so the plain mean is (200 + 0) / 2 = 100 in red, 100 in
        // green and 100 in blue. That is well away from black.
        image.SetRGB(wxRect(0, 0, 40, 15), 200, 100, 0);
        image.SetRGB(wxRect(0, 15, 40, 15), 0, 100, 200);
        event.addEntry(0.0, image);
        const wxDateTime date(24, wxDateTime::Dec, 2019, 18, 30, 5);
        if (c.withDate) {
            event.setDate(date);
        }
        item->setResolvedData(event);

        // The expected text is built with the same wxWidgets format call and local time zone, so
        // the check does not depend on the date style of the machine.
        const wxString expected =
            c.withDate ? "beach.day\n" + date.Format(wxDefaultDateTimeFormat, wxDateTime::Local)
                       : "beach.day";
        EXPECT_EQ(item->getCaption(), expected);
        EXPECT_EQ(item->getCaption().Freq('\n'), c.withDate ? 1u : 0u);
        EXPECT_EQ(item->getBackgroundColour(), averageImageColour(image));
        // Guards the line above, which would also hold if both colours were black.
        EXPECT_NE(item->getBackgroundColour(), *wxBLACK);
        EXPECT_EQ(item->getPictureSize(), wxSize(40, 30));
        // The entry was stored for time 0. A look-up at 0.05 still finds it and one at 0.1 does
        // not, so the match allows a small distance that ends before a tenth of a second.
        ASSERT_NE(item->findThumbnail(0.05), nullptr);
        EXPECT_EQ(item->findThumbnail(0.05)->GetSize(), wxSize(40, 30));
        EXPECT_EQ(item->findThumbnail(0.1), nullptr);
    }
}

// Shows both directions of the traffic with the resolver: a request goes out with the item and its
// times, and clearing the thumbnails withdraws the item.
TEST_F(Items, ThumbnailsGoThroughTheResolver)
{
    const P<CTrackListBoxPictureItem> item = picture(0, 5);
    item->requestThumbnail();
    ASSERT_EQ(listBox.resolver->requests.size(), 1u);
    EXPECT_EQ(listBox.resolver->requests[0].first, item.get());
    // A still picture needs a single image, so it asks for time 0 only.
    EXPECT_EQ(listBox.resolver->requests[0].second, std::vector<double>{0.0});

    CTrackListBoxItemResolverCommandEvent event(item.get());
    event.addEntry(0.0, wxImage(8, 8));
    // A second entry for the same time does not replace the first. Both are kept, and the look-up
    // returns the one added first, which is 8 pixels wide.
    event.addEntry(0.0, wxImage(4, 4));
    item->setResolvedData(event);
    EXPECT_EQ(item->getThumbnails().size(), 2u);
    EXPECT_EQ(item->findThumbnail(0)->GetWidth(), 8);
    item->clearThumbnails();
    EXPECT_TRUE(item->getThumbnails().empty());
    // The list holds exactly one entry, so the removal comes from clearThumbnails, and taking in
    // the resolved data did not withdraw the item as well.
    EXPECT_EQ(listBox.resolver->removals, std::vector<const void*>{item.get()});
}

// wxWidgets clones an event when it is queued, so the clone has to carry everything: id, type,
// times, images and the item. The images need pixels of their own.
TEST_F(Items, ResultEventCopiesAreDeep)
{
    const P<CTrackListBoxPictureItem> item = picture(0, 5);
    CTrackListBoxItemResolverCommandEvent event(item.get());
    wxImage red(4, 4);
    red.SetRGB(wxRect(0, 0, 4, 4), 255, 0, 0);
    event.addEntry(1.5, red);
    // An image without pixels is a legal entry. Cloning has to carry it along with its time and
    // leave it invalid.
    event.addEntry(2.5, wxImage());
    // Clone hands over a new object that the caller owns, hence the smart pointer.
    std::unique_ptr<wxEvent> copy(event.Clone());
    auto* clone = dynamic_cast<CTrackListBoxItemResolverCommandEvent*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetId(), kResolvedEventId);
    EXPECT_EQ(clone->GetEventType(), HALV_EVT_TRACKLIST_RESOLVED);
    ASSERT_EQ(clone->getCount(), 2);
    // Copies of a wxImage normally share their pixels through a reference count. Different data
    // addresses show that the pixels themselves were duplicated.
    EXPECT_NE(clone->getImage(0).GetData(), event.getImage(0).GetData());
    EXPECT_EQ(clone->getImage(0).GetRed(2, 2), 255);
    EXPECT_FALSE(clone->getImage(1).IsOk());
    EXPECT_DOUBLE_EQ(clone->getTime(1), 2.5);
    EXPECT_EQ(clone->getItem().get(), item.get());
}

// Keeps the events it is sent.
class Collector : public wxEvtHandler {
public:
    Collector()
    {
        Bind(HALV_EVT_TRACKLIST_LOAD_FAILED,
             [this](CTrackListBoxLoadFailedEvent& event) { items.push_back(event.getItem()); });
    }
    // Counted references, so an item stays alive here after its event is gone.
    std::vector<P<CTrackListBoxPictureItem>> items;
};

// The event is queued and delivered later, when the picture may already have left the list. The
// test drops its own reference in between and expects the item to arrive intact.
TEST_F(Items, UnreadablePictureEventHoldsItsItem)
{
    // Declared outside the block because it has to outlive the items that send to it.
    Collector collector;
    const CTrackListBoxPictureItem* address = nullptr;
    {
        P<CTrackListBoxPictureItem> item = picture(0, 5, "/pictures/broken.jpg");
        item->setEventTarget(&collector);
        // Kept only to compare identity later; it is never dereferenced, since it owns nothing.
        address = item.get();
        item->setLoadFailed();
        EXPECT_TRUE(item->isLoadFailed());
        // Without a target the flag is set and nothing is sent.
        P<CTrackListBoxPictureItem> quiet = picture(0, 5);
        quiet->setLoadFailed();
        EXPECT_TRUE(quiet->isLoadFailed());
    }
    // Delivery happens here, after the block has released both pictures. From then on the item is
    // reachable only through what the event holds.
    collector.ProcessPendingEvents();
    // One event for two failures: the picture without a target contributed none.
    ASSERT_EQ(collector.items.size(), 1u);
    EXPECT_EQ(collector.items[0].get(), address);
    EXPECT_EQ(collector.items[0]->getFileName().GetFullName(), "broken.jpg");
}

// The title comes from the document's first text element. Other elements before it are passed
// over, a line break becomes a space, and no text at all gives an empty title.
TEST_F(Items, SubtitleTitleIsTheFirstText)
{
    const P<graphics::CGraphicDocument> document = graphics::CGraphicDocument::create();
    const P<CTrackListBoxSubtitleItem> item = subtitle(0, 5, document);
    EXPECT_EQ(item->getLabel(), "");
    // The image goes in first, so a title taken simply from the first element would fail here.
    document->addElement(graphics::CGraphicImage::create());
    const P<graphics::CGraphicElement> text = graphics::CGraphicText::create();
    static_cast<graphics::CGraphicText*>(text.get())->setText("Summer\nin the hills", false);
    item->addElement(text.get());
    // The image added to the document directly counts as well, so the item works on the same
    // document and not on a copy.
    EXPECT_EQ(item->getElementCount(), 2);
    item->updateTitle();
    EXPECT_EQ(item->getLabel(), "Summer in the hills");
    EXPECT_EQ(item->getCaption(), "Summer in the hills");
    EXPECT_TRUE(item->removeElement(text.get()));
    item->updateTitle();
    EXPECT_EQ(item->getCaption(), "");
    // Without a document the caption must still be readable and empty.
    EXPECT_EQ(subtitle(0, 1)->getCaption(), "");
}

TEST_F(Items, SubtitleEdgesAreReckonedOnTheVisiblePart)
{
    // 0 to 10 s at 10 px/s, shifted 20 px left: the rectangle is -20 to 80.
    const P<CTrackListBoxSubtitleItem> item = subtitle(0, 10);
    // Lanes are 16 pixels high, so lane 1 runs from y = 16 to 32.
    item->setLane(1);
    const CDynamicRowListBoxPaintContext where = context(10, -20);
    EXPECT_EQ(item->getItemRect(where), wxRect(-20, 16, 100, 16));
    struct Case {
        int x;
        int y;
        int edge;
    };
    // The right edge lies at 10 * 10 - 20 = 80 and is grabbed from 72 to 80. The left edge lies at
    // -20, out of view, so its band moves to the visible border and runs from 0 to 8. Neither band
    // reaches outwards: 81 and -1 miss. Vertically both 16 and 32 still hit, while 15 and 33 miss.
    const Case cases[] = {{80, 20, 1}, {72, 20, 1}, {71, 20, 0}, {81, 20, 0}, {0, 20, -1},
                          {8, 20, -1}, {9, 20, 0},  {-1, 20, 0}, {40, 20, 0}, {80, 16, 1},
                          {80, 32, 1}, {80, 15, 0}, {80, 33, 0}, {0, 33, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(item->hitTestEdge(c.x, c.y, 3, where), c.edge) << "at " << c.x << ", " << c.y;
    }
}

TEST_F(Items, HitRules)
{
    const CDynamicRowListBoxPaintContext where = context(10, 0);
    // A subtitle needs to be visible; hits lie strictly inside its lane.
    const P<CTrackListBoxSubtitleItem> title = subtitle(2, 6);
    // At 10 pixels per second the subtitle begins at x = 20. That pixel itself misses and 21 hits;
    // likewise y = 16, the lower border of lane 0, misses.
    EXPECT_TRUE(title->hitTest(21, 1, where.forItemAt(2)));
    EXPECT_FALSE(title->hitTest(20, 1, where.forItemAt(2)));
    EXPECT_FALSE(title->hitTest(30, 16, where.forItemAt(2)));
    title->setVisible(false);
    EXPECT_FALSE(title->hitTest(30, 5, where.forItemAt(2)));

    // A picture wins over a transition lying on it.
    const P<Row> itemRow = orvo::createObject<Row>(50);
    const P<CTrackListBoxPictureItem> still =
        orvo::createObject<CTrackListBoxPictureItem>(&listBox, itemRow.get(), wxFileName("a.jpg"), 0, 5);
    const P<CTrackListBoxVideoTransitionItem> fade =
        orvo::createObject<CTrackListBoxVideoTransitionItem>(itemRow.get(), 4, 6);
    itemRow->addItem(still.get());
    itemRow->addItem(fade.get());
    int dx = 0;
    int dy = 0;
    int index = -1;
    // x = 45 is time 4.5, which lies in both the picture (0 to 5) and the transition (4 to 6). x =
    // 55 is 5.5 and lies in the transition alone.
    EXPECT_EQ(itemRow->hitTest(where, 45, 25, dx, dy, index).get(), still.get());
    EXPECT_EQ(itemRow->hitTest(where, 55, 25, dx, dy, index).get(), fade.get());
    // A transition cannot be dragged, yet its right edge can be pulled like that of a picture.
    EXPECT_FALSE(fade->isDraggable());
    EXPECT_EQ(fade->getResizeEdges(), CDynamicRowListBoxRowItem::kRightEdge);
    EXPECT_EQ(still->getResizeEdges(), CDynamicRowListBoxRowItem::kRightEdge);
    EXPECT_TRUE(still->isResizable());
}

// Checks the placeholder replacement on its own, without a clip or a media file. An empty aspect
// gives the word for an unknown one.
TEST(ClipTexts, UnknownAspectIsLocalised)
{
    const wxString info = CTrackListBoxVideoClipItem::formatInfoText(
        "Filename: %FILENAME%\nVideosize: %WIDTH%x%HEIGHT%\nAspectratio: %ASPECT%", "trip.avi", 640, 480, "");
    EXPECT_EQ(info, "Filename: trip.avi\nVideosize: 640x480\nAspectratio: unknown");
    // The same placeholder may occur several times, and each occurrence is replaced.
    EXPECT_EQ(
        CTrackListBoxVideoClipItem::formatInfoText("%FILENAME% %ASPECT% %ASPECT%", "a.avi", 1, 2, "16:9"),
        "a.avi 16:9 16:9");
}

// Needs a real media file, because the clip reads duration and size from it. Where the tool cannot
// make one, the test is skipped and does not fail.
TEST_F(Items, ClipFromARealFile)
{
    const std::string file = itemtest::makeClip("clip.avi");
    if (file.empty()) {
        GTEST_SKIP() << "the FFmpeg tool cannot make a clip here";
    }
    const P<CTrackListBoxVideoClipItem> clip = orvo::createObject<CTrackListBoxVideoClipItem>(
        &listBox, row.get(), wxFileName(wxString::FromUTF8(file)), 0, 2);
    // The tolerance covers about two frames of 1 / 25 = 0.04 seconds, as a container need not
    // report the length exactly.
    EXPECT_NEAR(clip->getSourceDuration(), 2.0, 0.1);
    EXPECT_EQ(clip->getCaption(), clip->getInfoText());
    EXPECT_TRUE(clip->getInfoText().StartsWith("Filename: clip.avi\nVideosize: 160x120\nAspectratio: "));
    EXPECT_TRUE(clip->getShortInfoText().StartsWith("clip.avi\n160x120\n"));
    EXPECT_FALSE(clip->isResizable());
    // A clip takes over nothing, not even from itself, and assign raises as it does for subtitles.
    EXPECT_FALSE(clip->acceptsItem(clip.get()));
    EXPECT_ANY_THROW(clip->assign(clip.get()));
    // A new clip has no frames yet and so begins dirty. Clearing the thumbnails must set the mark
    // again, or the frames would not be fetched anew.
    EXPECT_TRUE(clip->isFramesDirty());
    clip->clearFramesDirty();
    clip->clearThumbnails();
    EXPECT_TRUE(clip->isFramesDirty());
    // The visible flag does not count for a clip's hit.
    clip->setVisible(false);
    EXPECT_TRUE(clip->hitTest(10, 10, context(10, 0)));
    // The enabled flag, unlike the visible one, does switch off hits. The point is the same as
    // above, x = 10 or time 1, inside the clip's 0 to 2.
    clip->setEnabled(false);
    EXPECT_FALSE(clip->hitTest(10, 10, context(10, 0)));
}

TEST_F(Items, ClipOfAFileWithoutMediaIsRefused)
{
    // A JPEG under a video's name. The file exists and is readable, so the refusal must come from
    // its content. The name differs from that of the real clip, which makeClip would otherwise
    // take for its own finished file.
    const std::string file = itemtest::writeJpeg("not_a_clip.avi", 16, 16);
    EXPECT_ANY_THROW(orvo::createObject<CTrackListBoxVideoClipItem>(
        &listBox, row.get(), wxFileName(wxString::FromUTF8(file)), 0, 2));
}

} // namespace
