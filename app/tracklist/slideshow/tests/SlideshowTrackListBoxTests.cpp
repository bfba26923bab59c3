// The slideshow track list in a real window under Xvfb, over the built data
// tree with the plug-ins loaded: the layout with its transitions, automatic
// lengths, the context menu, the fill and reset operations and what the
// list hands a writer.

#include "JuxTestSupport.h"
#include "WriterTestSupport.h"

#include "PictureFixtures.h"
#include "graphics/GraphicContainer.h"
#include "graphics/GraphicFigures.h"
#include "halv/CreditsWizardResult.h"
#include "halv/HalvernApp.h"
#include "halv/KenBurnsEffects.h"
#include "halv/KenBurnsParams.h"
#include "halv/MusicManager.h"
#include "halv/PluginItem.h"
#include "halv/PluginManager.h"
#include "halv/SkinManager.h"
#include "halv/SlideDuration.h"
#include "halv/SlideshowTrackListBox.h"
#include "halv/TrackListBoxCreditsItem.h"
#include "halv/TrackListBoxPictureItem.h"
#include "halv/TrackListBoxRows.h"
#include "halv/TrackListBoxSubtitleItem.h"
#include "halv/TrackListBoxVideoClipItem.h"
#include "halv/TrackListBoxVideoTransitionItem.h"
#include "halv/TracklistWriter.h"
#include "halv/VantelHandler.h"
#include "orvo/Random.h"
#include "testsupport/TempDir.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/brush.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/pen.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using halv::CDynamicRowListBoxRowItem;
using halv::CSlideDuration;
using halv::CSlideshowTrackListBox;
using halv::CTrackListBoxPictureItem;
using halv::CTrackListBoxVideoTransitionItem;

// What a writer was handed, one entry per call.
struct Call {
    // The name of the writer call without its "add", the key by which Recorder::of picks entries.
    std::string kind;
    wxString file;
    // Filled for pictures, and for credits from their description; for the other kinds the length
    // handed over is in `length` and this stays 0.
    double duration = 0; // the item's own length
    double start = 0;
    double length = 0; // the written span
    wxColour colour;
    bool autoResizable = false;
    bool manual = false;
    wxString plugin;
    orvo::P<halv::CKenBurnsParams> motion;
    halv::ITracklistWriter::Cuts cuts;
    double sourceStart = 0;
    // -1 marks a value that was not handed over, as 0 is a fade the list really passes for clips.
    double audioFade = -1;
    bool useAudio = false;
    std::int32_t specialUse = -1;
    double fade = 0;
};

// Stands in for a real writer: each add call except addMusic appends one Call, so `calls` keeps
// the order in which the list wrote. The remaining members answer with empty values, as writeTo
// does not use them.
class Recorder : public orvo::CObject, public halv::ITracklistWriter {
public:
    // A clip is not widened, so its one length goes to `length`, where spans() reads it;
    // `duration` stays 0.
    void addVideo(const wxFileName& file, const Cuts& cuts, double position, double sourceStart,
                  double duration, double audioFade, bool useAudio, halv::IExtraParams*) override
    {
        Call c;
        c.kind = "video";
        c.file = file.GetFullName();
        c.cuts = cuts;
        c.start = position;
        c.sourceStart = sourceStart;
        c.length = duration;
        c.audioFade = audioFade;
        c.useAudio = useAudio;
        calls.push_back(c);
    }
    // `duration` is the picture's own length and `length` the span widened by the transitions; the
    // tests check them apart. Rotation and the two flags before the resizable one are not
    // recorded.
    void addPicture(const wxFileName& file, double duration, double start, double length, double,
                    const wxColour& colour, bool, bool, bool autoResizable,
                    halv::IExtraParams* motion) override
    {
        Call c;
        c.kind = "picture";
        c.file = file.GetFullName();
        c.duration = duration;
        c.start = start;
        c.length = length;
        c.colour = colour;
        c.autoResizable = autoResizable;
        // The list hands the motion over as the general parameter interface; the cast gives null
        // for null or for another kind of parameters.
        c.motion = dynamic_cast<halv::CKenBurnsParams*>(motion);
        calls.push_back(c);
    }
    void addTransition(halv::CPluginItem* plugin, double start, double duration, bool autoResizable,
                       bool manual, std::int32_t) override
    {
        Call c;
        c.kind = "transition";
        // The text id is enough to tell plug-ins apart, and the tests compare by it.
        c.plugin = plugin->getTextId();
        c.start = start;
        c.length = duration;
        c.autoResizable = autoResizable;
        c.manual = manual;
        calls.push_back(c);
    }
    void addMusic(const wxFileName&, double) override {}
    void addSubtitle(std::int32_t specialUse, graphics::CGraphicDocument&, double start, double duration,
                     double fadeDuration) override
    {
        Call c;
        c.kind = "subtitle";
        c.specialUse = specialUse;
        c.start = start;
        c.length = duration;
        c.fade = fadeDuration;
        calls.push_back(c);
    }
    void addCredits(halv::CCreditsWizardResult* credits, double start, double duration) override
    {
        Call c;
        c.kind = "credits";
        c.start = start;
        c.length = duration;
        // -1 tells a missing description from one whose length is 0.
        c.duration = credits ? credits->getDuration() : -1;
        calls.push_back(c);
    }
    void resetVideoTracklist(bool) override {}
    void resetAudioTracklist(bool) override {}
    double getDuration() const override { return 0; }
    wxString getDocumentText() override { return {}; }
    wxString getInfileText() override { return {}; }
    wxXmlNode* getInfileRootNode() override { return nullptr; }

    // Gives copies in the order of writing, so index 0 is the earliest call of that kind.
    std::vector<Call> of(const std::string& kind) const
    {
        std::vector<Call> found;
        for (const auto& c : calls)
            if (c.kind == kind)
                found.push_back(c);
        return found;
    }
    std::vector<Call> calls;
};

// Keeps the times of Add and counts Edit, so a test can see both that a command arrived and with
// what.
struct MenuListener : halv::ITracklistBoxMenuListener {
    std::vector<double> adds;
    int edits = 0;
    void onAdd(double time) override { adds.push_back(time); }
    void onEdit() override { ++edits; }
};

// Builds the real context menu but keeps it from popping up, so that a test
// can look at it and send its commands.
class TestList : public CSlideshowTrackListBox {
public:
    using CSlideshowTrackListBox::CSlideshowTrackListBox;
    // Lets the real method fill the menu, then notes the result. `entries` and `shown` describe
    // the latest menu, while `withoutBitmap` adds up over the life of the list, so one check at
    // the end covers several menus.
    void showContextMenu(CDynamicRowListBoxRowItem* item, wxMenu& menu, bool& show) override
    {
        CSlideshowTrackListBox::showContextMenu(item, menu, show);
        shown = show;
        entries.clear();
        for (const wxMenuItem* entry : menu.GetMenuItems()) {
            // An entry becomes its id, a blank and its label, such as "6260 Add", and a separator
            // becomes "-". One list comparison then checks ids, labels, order and grouping.
            entries.push_back(entry->IsSeparator() ? std::string("-")
                                                   : std::to_string(entry->GetId()) + " " +
                                                         std::string(entry->GetItemLabelText().utf8_str()));
            if (!entry->IsSeparator() && !entry->GetBitmap().IsOk())
                ++withoutBitmap;
        }
        // A popped-up menu waits for the user and would stall the test. The real answer is already
        // in `shown` by now.
        show = false;
    }
    std::vector<std::string> entries;
    bool shown = false;
    int withoutBitmap = 0;
};

// Looks a plug-in up by name through the application's manager, so the tests work with the
// plug-ins really loaded. A missing name is reported with the name in the message.
orvo::P<halv::CAnimationItem> animation(const char* name)
{
    const orvo::P<halv::CPluginManager> plugins = halv::getApp()->getPluginManager();
    const int at = plugins->findAnimationByName(name);
    EXPECT_GE(at, 0) << name;
    return orvo::dynamicCast<halv::CAnimationItem>(plugins->getAnimation(at).get());
}

// Pairs of start and length, unlike rowSpans(), which gives start and end. A picture at 7 to 12
// reads {7, 12} there and, widened by 2 s on both sides, {5, 9} here.
std::vector<std::pair<double, double>> spans(const std::vector<Call>& calls)
{
    std::vector<std::pair<double, double>> found;
    for (const auto& c : calls)
        found.emplace_back(c.start, c.length);
    return found;
}

// Pairs of start and end in row order, pictures and transitions alike; subtitles are in another
// row and do not appear.
std::vector<std::pair<double, double>> rowSpans(CSlideshowTrackListBox* list)
{
    std::vector<std::pair<double, double>> found;
    for (const auto& item : list->getItemRow()->items())
        found.emplace_back(item->getStart(), item->getEnd());
    return found;
}

// Gives each test a new window, list, settings and music, while the picture files are made once
// for the suite and shared. The helpers that add items do not lay out the row; a test calls
// layout() when it wants settled times.
class SlideshowList : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The media binding that clips are read through.
        if (!halv::getApp()->getVantelHandler()) {
            // Initialised here when the handler is not there yet, so that an application set up
            // earlier in the process is not set up twice.
            ASSERT_TRUE(halv::getApp()->onInit());
        }
        halv::getSkinManager()->setSkinFolder(halv::getApp()->getSkinFolder());
        s_dir = std::make_unique<testsupport::TempDir>();
        // Twelve files, as many as the drag test asks pictures() for; a larger count would name
        // files that do not exist.
        for (int i = 0; i < 12; ++i) {
            // The largest shade is 40 + 11 * 17 = 227 and the largest x * 4 is 63 * 4 = 252, so
            // both fit a byte without wrapping.
            const int shade = 40 + i * 17;
            fixtures::writeJpeg(s_dir->file("p" + std::to_string(i) + ".jpg"), 64, 48, [&](int x, int) {
                return fixtures::Bgra{std::uint8_t(shade), std::uint8_t(x * 4), std::uint8_t(255 - shade),
                                      255};
            });
        }
    }
    // Releases the folder with the suite instead of leaving it to static destruction at program
    // exit.
    static void TearDownTestSuite() { s_dir.reset(); }

    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "slideshow", wxDefaultPosition, wxSize(900, 320));
        // The event is queued, so `relayouts` moves when the event loop runs; a test has to
        // process pending events before it reads the counter. The id check leaves out relayout
        // events of other senders.
        frame->Bind(halv::HALV_EVT_TRACKLIST_RELAYOUT, [this](wxCommandEvent& event) {
            if (event.GetId() == CSlideshowTrackListBox::kRelayoutEventId)
                ++relayouts;
        });
        settings = halv::createSlideDuration();
        // Random plug-ins, automatic lengths and default motions are switched off, so that a
        // layout follows from the values a test passes. Tests of these features turn them on
        // themselves.
        settings->setRandomTransitions({});
        settings->setAutoLengthEnabled(false);
        settings->setKenBurnsEffectType(halv::kKenBurnsNone);
        music = halv::createMusicManager();
        list = new TestList(frame, &menu, settings.get(), music.get());
        // Pins the scale, so pixel distances in the mouse tests do not depend on the display.
        list->pinDisplayDpi(96);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(list, 1, wxEXPAND);
        frame->SetSizer(sizer);
        // Shown and laid out at once: the tests that ask for positions or send pointer events need
        // a list with a real size.
        frame->Show();
        frame->Layout();
        crossfade = animation("Crossfade");
    }
    void TearDown() override
    {
        // The list is a child of the frame and goes with it; the turns of the event loop let the
        // deferred deletion happen before the next test builds its window.
        frame->Destroy();
        testsupport::letToolkitWork(2);
    }

    // Appends pictures and returns them in order. The files start from p0 on each call, so two
    // calls of one picture use the same file. The length given is a starting value: layout()
    // replaces it unless the picture has its own length.
    std::vector<orvo::P<CTrackListBoxPictureItem>> pictures(int count, double length = 5)
    {
        std::vector<orvo::P<CTrackListBoxPictureItem>> made;
        for (int i = 0; i < count; ++i)
            made.push_back(
                list->addPicture(wxFileName(s_dir->file("p" + std::to_string(i) + ".jpg")), length, -1));
        return made;
    }
    // Read from the row on each call, so the result reflects the latest layout; a list taken
    // earlier may hold transitions that have since left the row.
    std::vector<orvo::P<CTrackListBoxVideoTransitionItem>> transitions()
    {
        std::vector<orvo::P<CTrackListBoxVideoTransitionItem>> found;
        for (const auto& item : list->getItemRow()->items())
            if (auto* t = orvo::dynamicCast<CTrackListBoxVideoTransitionItem>(item.get()))
                found.emplace_back(t);
        return found;
    }
    // With the defaults, n pictures last 5n + 2(n - 1) seconds: 12 for two and 19 for three, the
    // totals used throughout the tests.
    void layout(double picture = 5, double transition = 2)
    {
        list->relayout(crossfade.get(), picture, transition, false, false);
    }
    // Gives the calls of one complete write in order, for tests that care about the sequence of
    // kinds.
    std::vector<Call> write()
    {
        const auto recorder = orvo::createObject<Recorder>();
        list->writeTo(recorder.get());
        return recorder->calls;
    }
    // Runs a write of its own each time. A write can store default motions on the pictures, so a
    // second call sees what the first one kept.
    std::vector<Call> written(const std::string& kind)
    {
        const auto recorder = orvo::createObject<Recorder>();
        list->writeTo(recorder.get());
        return recorder->of(kind);
    }
    // Adds a subtitle with a small white box as its content, which gives it a document for the
    // writer to receive.
    orvo::P<halv::CTrackListBoxSubtitleItem> title(double start, double length)
    {
        return list->addSubtitle({graphics::CGraphicRectangle::create(graphics::CDoubleRect(10, 10, 60, 30),
                                                                      *wxWHITE_PEN, *wxWHITE_BRUSH)},
                                 start, length);
    }

    // Presses the left button one pixel inside the end edge of the item, in
    // the item row: the point pressed, or (-1, -1) when the edge is not shown.
    wxPoint pressAtEnd(const orvo::P<CDynamicRowListBoxRowItem>& item, wxUIActionSimulator& pointer)
    {
        // Lays the row out with 5 and 2 s, so a caller adds its items first and may count on these
        // lengths afterwards.
        layout();
        testsupport::letToolkitWork(5);
        const std::vector<wxPoint> edge = list->getTimePositions(item->getEnd());
        if (edge.empty())
            return wxPoint(-1, -1);
        // One pixel to the left of the end is still on this item and not on its neighbour. The
        // height of the first two rows plus 30 pixels reaches into the item row.
        const wxPoint at(edge.front().x - 1, edge.front().y + list->getRowsHeight(2) + 30);
        // The simulator moves the real pointer and needs screen coordinates.
        pointer.MouseMove(list->ClientToScreen(at));
        testsupport::letToolkitWork(3);
        // The button stays down on return; the caller has to release it, or it would still be
        // pressed in the next test.
        pointer.MouseDown();
        testsupport::letToolkitWork(3);
        return at;
    }

    // Static because SetUpTestSuite fills it before a fixture object exists.
    static std::unique_ptr<testsupport::TempDir> s_dir;
    wxFrame* frame = nullptr;
    TestList* list = nullptr;
    MenuListener menu;
    orvo::P<halv::CSlideDuration> settings;
    orvo::P<halv::CMusicManager> music;
    orvo::P<halv::CAnimationItem> crossfade;
    // Counts relayout events that have arrived, not those still queued.
    int relayouts = 0;
};

std::unique_ptr<testsupport::TempDir> SlideshowList::s_dir;

// Checks the state of a list on which nothing has been called yet, so the lengths must come from
// the application.
TEST_F(SlideshowList, StartsWrappedAtTwentyFivePixelsPerSecondWithTheApplicationsLengths)
{
    EXPECT_TRUE(list->isWrapped());
    EXPECT_DOUBLE_EQ(list->getZoom(), 25);
    EXPECT_DOUBLE_EQ(list->getPictureDuration(), halv::getApp()->getGlobalPictureDuration());
    EXPECT_DOUBLE_EQ(list->getTransitionDuration(), halv::getApp()->getSingleTransitionDuration());
}

TEST_F(SlideshowList, PicturesAndTransitionsFollowEachOtherAndPicturesAreWrittenOverTheirTransitions)
{
    using Spans = std::vector<std::pair<double, double>>;
    // `row` holds start and end, as rowSpans() gives them; `writtenPictures` holds start and
    // length, as spans() does.
    struct Case {
        int pictures;
        double subtitleStart; // -1: none
        Spans row;
        Spans writtenPictures;
    };
    // For three pictures the first runs 5 + 2 = 7 s from 0, the middle one starts at 7 - 2 = 5 and
    // runs 5 + 2 + 2 = 9 s, and the last starts at 14 - 2 = 12 and runs 5 + 2 = 7 s. Neighbours
    // overlap by 2 s.
    const Case cases[] = {
        {3, -1, {{0, 5}, {5, 7}, {7, 12}, {12, 14}, {14, 19}}, {{0, 7}, {5, 9}, {12, 7}}},
        // A subtitle after the last picture's start leaves it the last.
        {3, 15, {{0, 5}, {5, 7}, {7, 12}, {12, 14}, {14, 19}}, {{0, 7}, {5, 9}, {12, 7}}},
        {2, -1, {{0, 5}, {5, 7}, {7, 12}}, {{0, 7}, {5, 7}}},
        // Alone: its length and the remembered transition length.
        {1, -1, {{0, 5}}, {{0, 7}}},
        {1, 1, {{0, 5}}, {{0, 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pictures << " pictures, subtitle at " << c.subtitleStart);
        // One list serves the cases in turn, so it is emptied first.
        list->removeAllItems();
        // Added with 3 s on purpose: the 5 s seen later must come from the layout.
        pictures(c.pictures, 3);
        if (c.subtitleStart >= 0)
            title(c.subtitleStart, 2);
        layout();
        EXPECT_EQ(rowSpans(list), c.row);
        const std::vector<Call> calls = write();
        EXPECT_EQ(spans(written("picture")), c.writtenPictures);
        for (const Call& p : written("picture")) {
            // The writer gets the picture's own length next to the widened span, so this stays 5
            // however wide the span is.
            EXPECT_DOUBLE_EQ(p.duration, 5);
            EXPECT_TRUE(p.autoResizable);
        }
        // Transitions at their own place, with the default plug-in.
        for (const Call& t : written("transition")) {
            EXPECT_EQ(t.plugin, crossfade->getTextId());
            EXPECT_DOUBLE_EQ(t.length, 2);
            EXPECT_FALSE(t.manual);
        }
        // One transition fewer than pictures; a single picture has none.
        EXPECT_EQ(written("transition").size(), std::size_t(c.pictures - 1));
    }
}

TEST_F(SlideshowList, EveryRelayoutTellsTheParentAndRemembersItsValues)
{
    pictures(2);
    // Laid out twice with the same values: the parent is told both times, even though the second
    // changes nothing.
    layout(4, 1.5);
    layout(4, 1.5);
    // Delivers the queued events; without it the counter would still be 0.
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(relayouts, 2);
    EXPECT_EQ(list->getDefaultTransition(), crossfade);
    EXPECT_DOUBLE_EQ(list->getPictureDuration(), 4);
    EXPECT_DOUBLE_EQ(list->getTransitionDuration(), 1.5);
    // Takes no plug-in and has to use the remembered one. Pictures of 3 s and a transition of 1 s
    // give 0 to 3, 3 to 4 and 4 to 7.
    list->relayoutFromLast(3, 1, false, true);
    EXPECT_EQ(list->getDefaultTransition(), crossfade);
    EXPECT_EQ(rowSpans(list), (std::vector<std::pair<double, double>>{{0, 3}, {3, 4}, {4, 7}}));
}

// The row goes from picture, transition, picture, transition, picture to picture, transition,
// picture. One transition has to go, and the test fixes which.
TEST_F(SlideshowList, DeletingTheMiddlePictureDropsTheLastTransition)
{
    const auto made = pictures(3);
    layout();
    const auto before = transitions();
    ASSERT_EQ(before.size(), 2u);
    list->setSelection({made[1]});
    list->deleteSelection();
    EXPECT_EQ(rowSpans(list), (std::vector<std::pair<double, double>>{{0, 5}, {5, 7}, {7, 12}}));
    const auto after = transitions();
    ASSERT_EQ(after.size(), 1u);
    // The surviving transition is the first object itself, not a new one, so whatever the user
    // chose on it is kept.
    EXPECT_EQ(after[0], before[0]);
    EXPECT_TRUE(list->getItemRow()->getItem(2).get() == made[2].get());
    // Removing the last picture leaves no transition.
    list->removeItem(made[2].get());
    list->removeItem(made[0].get());
    EXPECT_EQ(list->getItemRow()->getItemCount(), 0);
}

TEST_F(SlideshowList, LengthsTheUserSetAreKeptAndLeftOutOfTheMusicShare)
{
    const auto made = pictures(3);
    layout();
    // A cleared flag marks the length as the user's own. The picture then gets 8 s, and the
    // transition keeps the 2 s it has.
    made[1]->setAutoResizable(false);
    made[1]->setEnd(made[1]->getStart() + 8);
    transitions()[1]->setAutoResizable(false);
    // New defaults of 4 and 3 s reach the automatic items only: the picture stays at 8 s from 7 to
    // 15 and its transition at 2 s from 15 to 17.
    layout(4, 3);
    EXPECT_EQ(rowSpans(list),
              (std::vector<std::pair<double, double>>{{0, 4}, {4, 7}, {7, 15}, {15, 17}, {17, 21}}));
    EXPECT_EQ(list->getManualPictures(), (CSlideshowTrackListBox::PictureList{made[1]}));
    EXPECT_EQ(list->getManualTransitions(), (CSlideshowTrackListBox::TransitionList{transitions()[1]}));

    // Off: nothing changes.
    music->addItem(orvo::createObject<halv::CMusicItem>("song", "/music/song.mp3", 60.0));
    list->computeAutomaticLengths();
    EXPECT_DOUBLE_EQ(list->getPictureDuration(), 4);

    // `pictures` and `transitions` are the numbers of items that share `share` seconds between
    // them.
    struct Case {
        double music;
        std::int32_t pictures, transitions;
        double share;
    };
    // 8 s of the picture and 2 s of the transition are the user's; when they
    // take all the music, the whole show shares it.
    const Case cases[] = {{60, 2, 1, 50}, {9, 3, 2, 9}};
    settings->setAutoLengthEnabled(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.music);
        music->clear();
        music->addItem(orvo::createObject<halv::CMusicItem>("song", "/music/song.mp3", c.music));
        double picture = 0, transition = 0, total = 0;
        // The expected lengths come from the settings' own calculation, so what is tested is the
        // counts and the share the list feeds into it.
        settings->computeDurations(c.pictures, c.transitions, c.share, picture, transition, total);
        list->computeAutomaticLengths();
        EXPECT_DOUBLE_EQ(list->getPictureDuration(), picture);
        EXPECT_DOUBLE_EQ(list->getTransitionDuration(), transition);
    }
    // An edit through the list spreads the music again.
    music->clear();
    music->addItem(orvo::createObject<halv::CMusicItem>("song", "/music/song.mp3", 60.0));
    // The remaining row has the user's picture and transition, 8 and 2 s, and one automatic
    // picture. That one gets the 50 s, hence the counts 1 and 0 below.
    list->setSelection({made[0]});
    list->deleteSelection();
    double picture = 0, transition = 0, total = 0;
    settings->computeDurations(1, 0, 50, picture, transition, total);
    EXPECT_DOUBLE_EQ(list->getPictureDuration(), picture);
    // Index 2 is the last picture, behind the user's picture and transition. Its length shows that
    // the new value was laid out, not just remembered.
    EXPECT_DOUBLE_EQ(list->getItemRow()->getItem(2)->getDuration(), picture);
}

// Follows two transitions through three layouts: the first is automatic and may change its
// plug-in, the second is marked as the user's choice and must keep it.
TEST_F(SlideshowList, TransitionsTheUserDidNotChooseGetTheDefaultOrOneOfTheRandomSet)
{
    const orvo::P<halv::CAnimationItem> a = animation("Iris");
    const orvo::P<halv::CAnimationItem> b = animation("Blinds");
    const orvo::P<halv::CAnimationItem> c = animation("Clock");
    pictures(3);
    layout();
    const auto made = transitions();
    // The plug-in set here is in neither the random set nor the default, so a replacement is sure
    // to be visible.
    made[0]->setTransition(c.get());
    made[1]->setTransition(c.get());
    made[1]->setManualTransition(true);
    settings->setRandomTransitions({a, b});
    // Null as the default asks for a plug-in from the random set.
    list->relayout(nullptr, 5, 2, false, false);
    // Either member of the set is a right answer, so the test notes the one drawn and compares
    // with it later.
    const wxString chosen = made[0]->getTransition()->getTextId();
    EXPECT_TRUE(chosen == a->getTextId() || chosen == b->getTextId()) << chosen;
    EXPECT_EQ(made[1]->getTransition(), c);
    // One of the set stays.
    list->relayout(nullptr, 5, 2, false, false);
    EXPECT_EQ(made[0]->getTransition()->getTextId(), chosen);
    // A given default replaces even a member of the random set on the automatic transition.
    list->relayout(crossfade.get(), 5, 2, false, false);
    EXPECT_EQ(made[0]->getTransition(), crossfade);
    EXPECT_EQ(made[1]->getTransition(), c);
}

// Pins the drawing itself: one number for each new transition, in row order. An added or missing
// draw would shift the plug-ins that follow and fail the test.
TEST_F(SlideshowList, NewTransitionsDrawTheirPlugInsFromTheApplicationsGenerator)
{
    const orvo::P<halv::CPluginManager> plugins = halv::getApp()->getPluginManager();
    const auto& random = halv::getApp()->getRandomNumberGenerator();
    const CSlideDuration::Transitions set = {animation("Iris"), animation("Blinds"), animation("Clock")};
    struct Case {
        bool fromSet;
        std::uint32_t seed;
    };
    // Two seeds with the set and one without it; the empty set makes the list draw from the
    // plug-ins of the manager instead.
    for (const Case c : {Case{true, 1234}, Case{true, 99}, Case{false, 1234}}) {
        SCOPED_TRACE(c.seed);
        list->removeAllItems();
        settings->setRandomTransitions(c.fromSet ? set : CSlideDuration::Transitions());
        pictures(6);
        // A second generator with the same seed runs in step with the application's and predicts
        // its numbers. The application's is seeded right before the layout, so nothing else draws
        // in between.
        orvo::CMersenneTwisterRandomNumberGenerator expected;
        expected.seed(c.seed);
        random->seed(c.seed);
        list->relayout(nullptr, 5, 2, false, true);
        const auto made = transitions();
        ASSERT_EQ(made.size(), 5u);
        for (const auto& t : made) {
            // The number is halved before the remainder is taken. A draw of 10 gives 5, and 5 % 3
            // = 2 picks the third of the set.
            const std::uint32_t r = expected.next() / 2;
            const wxString id =
                c.fromSet ? set[r % set.size()]->getTextId()
                          : plugins->getAnimation(int(r % std::uint32_t(plugins->getAnimationCount())))
                                ->getTextId();
            EXPECT_EQ(t->getTransition()->getTextId(), id);
        }
    }
}

TEST_F(SlideshowList, ATransitionWithItsOwnLengthKeepsItWhenTheDefaultChanges)
{
    pictures(3);
    layout();
    // The first transition keeps the 2 s of the layout before, while the second follows the new
    // default.
    transitions()[0]->setAutoResizable(false);
    layout(5, 3);
    EXPECT_DOUBLE_EQ(transitions()[0]->getDuration(), 2);
    EXPECT_DOUBLE_EQ(transitions()[1]->getDuration(), 3);
    const std::vector<Call> pictureCalls = written("picture");
    ASSERT_EQ(pictureCalls.size(), 3u);
    // The row is 0 to 5, 5 to 7, 7 to 12, 12 to 15 and 15 to 20. The middle picture is written
    // from 7 - 2 = 5 for 5 + 2 + 3 = 10 s, the last from 15 - 3 = 12 for 5 + 3 = 8 s. Each side
    // uses the length of its own transition.
    EXPECT_EQ(spans(pictureCalls), (std::vector<std::pair<double, double>>{{0, 7}, {5, 10}, {12, 8}}));
}

TEST_F(SlideshowList, ATransitionAnswersTheVideoItemsAroundIt)
{
    const auto made = pictures(3);
    layout();
    using Items = CSlideshowTrackListBox::VideoItemList;
    const auto at = [&](double t) { return list->getItemsAtTime(t); };
    EXPECT_EQ(at(2), (Items{made[0]}));
    // Both ends of an item count as inside. At 5 the first picture answers for itself, and the
    // transition starting there answers with the pictures on both sides, so the first picture
    // appears twice.
    EXPECT_EQ(at(5), (Items{made[0], made[0], made[1]}));
    EXPECT_EQ(at(6), (Items{made[0], made[1]}));
    // The end of the show still belongs to the last picture; a second later there is nothing.
    EXPECT_EQ(at(19), (Items{made[2]}));
    EXPECT_TRUE(at(20).empty());
}

TEST_F(SlideshowList, TheContextMenuOffersWhatFitsTheItemUnderThePointer)
{
    const auto made = pictures(3);
    layout();
    const auto sub = title(1, 2);
    const auto transition = transitions()[0];
    struct Case {
        CDynamicRowListBoxRowItem* item;
        std::vector<std::string> entries;
    };
    // Null stands for a click beside the items and offers Add alone. A transition has no Delete
    // entry, and its Edit has another id than that of a subtitle.
    const Case cases[] = {
        {nullptr, {"6260 Add"}},
        {made[0].get(), {"6260 Add", "-", "6262 Copy", "-", "1 Delete"}},
        {sub.get(), {"6260 Add", "-", "6257 Edit", "-", "1 Delete"}},
        {transition.get(), {"6260 Add", "-", "6262 Copy", "-", "6261 Edit"}},
    };
    for (const Case& c : cases) {
        wxMenu popup;
        bool show = false;
        list->showContextMenu(c.item, popup, show);
        EXPECT_TRUE(list->shown);
        EXPECT_EQ(list->entries, c.entries);
        // The list remembers the item the menu was opened for, null included; the menu commands
        // act on it later.
        EXPECT_EQ(list->getContextItem().get(), c.item);
    }
    // The counter was never reset, so this covers the four menus above together.
    EXPECT_EQ(list->withoutBitmap, 0);
    // With a transition copied, another transition and a picture offer
    // pasting where the buffer accepts them.
    list->copyItem(transition.get());
    wxMenu popup;
    bool show = false;
    // Paste joins the group of Copy, and the rest of the menu stays the same.
    list->showContextMenu(transitions()[1].get(), popup, show);
    EXPECT_EQ(list->entries,
              (std::vector<std::string>{"6260 Add", "-", "6262 Copy", "6263 Paste", "-", "6261 Edit"}));
}

TEST_F(SlideshowList, TheMenuCommandsReachTheListenerAndDeleteLaysOutAgain)
{
    const auto made = pictures(3);
    layout();
    testsupport::letToolkitWork(5);
    // The click is handed straight to the list and handled before the call returns, so its effects
    // can be checked at once.
    const auto rightClick = [&](const wxPoint& point) {
        wxMouseEvent down(wxEVT_RIGHT_DOWN);
        down.SetPosition(point);
        down.SetEventObject(list);
        list->ProcessWindowEvent(down);
    };
    // Sends what the toolkit would send when the user picks an entry, as the menu itself never
    // pops up.
    const auto command = [&](int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(list);
        list->ProcessWindowEvent(event);
    };
    // On the second picture: Add at the pointer's time, then Delete.
    const std::vector<wxPoint> at = list->getTimePositions(9);
    ASSERT_FALSE(at.empty());
    const wxPoint point(at.front().x, at.front().y + list->getRowsHeight(2) + 20);
    rightClick(point);
    ASSERT_TRUE(list->shown);
    EXPECT_TRUE(list->getContextItem().get() == made[1].get());
    command(CSlideshowTrackListBox::kAddMenuId);
    ASSERT_EQ(menu.adds.size(), 1u);
    // Add reports the time of the pixel clicked, not exactly 9. At 25 pixels per second a pixel is
    // 0.04 s wide, which the tolerance of 0.05 in the next check allows for.
    EXPECT_NEAR(menu.adds[0], list->timeAtPosition(point.x, point.y), 1e-9);
    EXPECT_NEAR(menu.adds[0], 9, 0.05);
    // The subtitle and the transition edit command both end in the listener's onEdit, hence two
    // edits.
    command(CSlideshowTrackListBox::kEditSubtitleMenuId);
    command(CSlideshowTrackListBox::kEditTransitionMenuId);
    EXPECT_EQ(menu.edits, 2);
    // Delete acts on the item of the right click; nothing was selected here. The row closes up,
    // with the third picture in place of the second.
    command(CSlideshowTrackListBox::kDeleteMenuId);
    EXPECT_EQ(rowSpans(list), (std::vector<std::pair<double, double>>{{0, 5}, {5, 7}, {7, 12}}));
    EXPECT_TRUE(list->getItemRow()->getItem(2).get() == made[2].get());
}

TEST_F(SlideshowList, TheFillAndResetOperationsLeaveTheLayoutToTheCaller)
{
    const auto first = list->addPicture(wxFileName(s_dir->file("p0.jpg")), 4, -1);
    // A start of 10 is taken as given and leaves a gap from 4 to 10. The next picture, added with
    // -1, goes behind it at 13, not into the gap.
    const auto placed = list->addPicture(wxFileName(s_dir->file("p1.jpg")), 3, 10);
    const auto appended = list->addPicture(wxFileName(s_dir->file("p2.jpg")), 2, -1);
    EXPECT_EQ(rowSpans(list), (std::vector<std::pair<double, double>>{{0, 4}, {10, 13}, {13, 15}}));
    EXPECT_TRUE(list->hasItems());
    // A transition item is appended at the end of the row too, here at 15, although no picture
    // follows it.
    const auto t = list->addTransitionItem(crossfade.get(), 1.5);
    EXPECT_DOUBLE_EQ(t->getStart(), 15);
    EXPECT_DOUBLE_EQ(t->getEnd(), 16.5);
    EXPECT_EQ(t->getTransition(), crossfade);
    EXPECT_DOUBLE_EQ(list->getCreditsFreeLength(), 16.5);
    // The queue is run first; otherwise the zero below would hold even if an event were waiting.
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(relayouts, 0);

    // Only a credits description makes an entry; the list is laid out again.
    EXPECT_FALSE(list->insertItemAt(nullptr, 3));
    EXPECT_TRUE(list->getCreditsAt(1).empty());
    EXPECT_TRUE(list->getCreditsWithPosition(0).empty());
    EXPECT_EQ(transitions().size(), 2u);
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(relayouts, 1);

    const orvo::P<halv::CKenBurnsParams> custom = halv::CKenBurnsParams::create(halv::kKenBurnsCustom);
    const orvo::P<halv::CKenBurnsParams> zoom = halv::CKenBurnsParams::create(halv::kKenBurnsZoomNoBorder);
    first->setKenBurnsParams(custom.get());
    placed->setKenBurnsParams(zoom.get());
    // Drops the stored motions except the custom one, so motions the user made survive a change of
    // the default effect.
    list->resetKenBurnsParams();
    EXPECT_EQ(first->getKenBurnsParams(), custom);
    EXPECT_FALSE(placed->getKenBurnsParams());
    list->removeAllTransitions();
    EXPECT_TRUE(transitions().empty());
    EXPECT_EQ(list->getItemRow()->getItemCount(), 3);
}

// Two ways to fail: a file that exists but is a still picture, and one that does not exist.
// Neither may leave an item in the row.
TEST_F(SlideshowList, AnUnusableClipIsRefused)
{
    EXPECT_FALSE(list->addVideoClip(wxFileName(s_dir->file("p0.jpg")), 0, 0, nullptr));
    EXPECT_FALSE(list->addVideoClip(wxFileName(s_dir->file("missing.avi")), 0, 0, nullptr));
    EXPECT_EQ(list->getItemRow()->getItemCount(), 0);
}

TEST_F(SlideshowList, AClipReachesTheWriterWithItsCutsAtItsOwnPlace)
{
    const std::string clipPath = s_dir->file("clip.avi");
    ASSERT_TRUE(juxtest::haveTool("ffmpeg")) << "the ffmpeg tool is needed";
    // The tool makes a test clip of 3 s, longer than the part from 0.5 to 2.5 s that the list
    // uses.
    const juxtest::ToolResult made =
        juxtest::runTool({"ffmpeg", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                          "testsrc=size=160x120:rate=25", "-t", "3", "-c:v", "mpeg4", "-q:v", "2", clipPath});
    ASSERT_EQ(made.rc, 0) << made.err;
    pictures(1);
    const orvo::P<halv::CTrackListBoxVideoClipItem> clip =
        list->addVideoClip(wxFileName(wxString::FromUTF8(clipPath)), 0.5, 2, nullptr);
    ASSERT_TRUE(clip);
    EXPECT_DOUBLE_EQ(clip->getDuration(), 2);
    EXPECT_DOUBLE_EQ(clip->getStartTime(), 0.5);
    clip->setCuts({{0.75, 1.0}, {1.5, 1.75}});
    // Marked as having its own length, so the layout keeps the 2 s and does not treat the clip as
    // an automatic item.
    clip->setAutoResizable(false);
    pictures(1);
    layout();
    // The clip takes part in the row like a picture, with a transition on either side, and sits at
    // 7 to 9.
    EXPECT_EQ(rowSpans(list),
              (std::vector<std::pair<double, double>>{{0, 5}, {5, 7}, {7, 9}, {9, 11}, {11, 16}}));
    const std::vector<Call> videos = written("video");
    ASSERT_EQ(videos.size(), 1u);
    EXPECT_EQ(videos[0].file, "clip.avi");
    EXPECT_EQ(videos[0].cuts, (halv::ITracklistWriter::Cuts{{0.75, 1.0}, {1.5, 1.75}}));
    // 7 and 2 s are the clip's own place. A picture there would have been written from 5; the cuts
    // do not shorten the length either.
    EXPECT_DOUBLE_EQ(videos[0].start, 7);
    EXPECT_DOUBLE_EQ(videos[0].sourceStart, 0.5);
    EXPECT_DOUBLE_EQ(videos[0].length, 2);
    EXPECT_DOUBLE_EQ(videos[0].audioFade, 0);
    EXPECT_TRUE(videos[0].useAudio);
    // In time order between the transitions around it.
    std::vector<std::string> kinds;
    for (const Call& c : write())
        kinds.push_back(c.kind);
    EXPECT_EQ(kinds, (std::vector<std::string>{"picture", "transition", "video", "transition", "picture"}));
}

// Checks the values that pass from a subtitle to the writer and then the three ways in which the
// background colour of a picture is chosen.
TEST_F(SlideshowList, SubtitlesAndBackgroundsAreWrittenAsTheSettingsSay)
{
    const auto made = pictures(2);
    layout();
    const auto sub = title(3, 4);
    const std::vector<Call> subtitles = written("subtitle");
    ASSERT_EQ(subtitles.size(), 1u);
    EXPECT_EQ(subtitles[0].specialUse, sub->getSpecialUse());
    EXPECT_DOUBLE_EQ(subtitles[0].start, 3);
    EXPECT_DOUBLE_EQ(subtitles[0].length, 4);
    EXPECT_DOUBLE_EQ(subtitles[0].fade, sub->getFadeDuration());

    const wxColour own = made[0]->getBackgroundColour();
    struct Case {
        bool enabled, automatic;
        wxColour expected;
    };
    // Off gives black whatever else is set; on gives the colour of the settings; on and automatic
    // gives the picture's own colour.
    const Case cases[] = {{false, false, *wxBLACK}, {true, false, *wxRED}, {true, true, own}};
    settings->setBackgroundColor(*wxRED);
    for (const Case& c : cases) {
        settings->setBackgroundEnabled(c.enabled);
        settings->setBackgroundAutomaticColor(c.automatic);
        EXPECT_EQ(written("picture")[0].colour, c.expected) << c.enabled << c.automatic;
    }
}

TEST_F(SlideshowList, ADefaultMotionIsKeptOnThePictureOnceItsSizeIsKnown)
{
    const auto made = pictures(2);
    layout();
    // The thumbnails give the pictures their sizes.
    for (int i = 0; i < 1000 && (made[0]->getPictureSize().x == 0 || made[1]->getPictureSize().x == 0); ++i)
        testsupport::letToolkitWork(1);
    // The size is asserted after the wait, because the loop above also ends after 1000 turns
    // without one, and a motion is not kept while the size is unknown.
    const wxSize size = made[0]->getPictureSize();
    ASSERT_GT(size.x, 0);
    ASSERT_GT(size.y, 0);
    settings->setKenBurnsEffectType(halv::kKenBurnsRandom);
    // The first write computes the motions and stores them on the pictures; the second has to hand
    // out the stored ones. A random effect computed twice could differ between preview and
    // production.
    const std::vector<Call> first = written("picture");
    ASSERT_TRUE(made[0]->getKenBurnsParams());
    EXPECT_EQ(made[0]->getKenBurnsParams(), first[0].motion);
    const std::vector<Call> second = written("picture");
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(second[i].motion, first[i].motion);
        EXPECT_EQ(first[i].motion->getEffectType(), halv::kKenBurnsRandom);
    }
    // A new default type: the stored defaults go, the next write draws anew.
    settings->setKenBurnsEffectType(halv::kKenBurnsZoomNoBorder);
    // Changing the type alone does not touch a stored motion; it has to be dropped before a write
    // computes a new one.
    list->resetKenBurnsParams();
    EXPECT_FALSE(made[0]->getKenBurnsParams());
    const std::vector<Call> third = written("picture");
    EXPECT_EQ(third[0].motion->getEffectType(), halv::kKenBurnsZoomNoBorder);
    double sx = 0, sy = 0, sz = 0, ex = 0, ey = 0, ez = 0;
    // Repeats the writer's calculation with its frame, 512 wide and 288 high, which is 512 divided
    // by 16/9.
    halv::computeKenBurnsRectangles(512, 288, size.x, size.y, halv::kKenBurnsZoomNoBorder, sx, sy, sz, ex, ey,
                                    ez);
    EXPECT_DOUBLE_EQ(third[0].motion->getStartZ(), sz);
    EXPECT_DOUBLE_EQ(third[0].motion->getEndZ(), ez);
}

// Drags with the real pointer. 50 pixels at 25 per second are 2 s, so the picture grows from 5 to
// 7 s.
TEST_F(SlideshowList, AnEdgeTheUserDraggedGivesThePictureItsOwnLength)
{
    const auto made = pictures(3);
    wxUIActionSimulator pointer;
    const wxPoint at = pressAtEnd(made[0], pointer);
    ASSERT_GE(at.x, 0);
    // Moved in small steps with the event loop running between them, as a hand would, so that the
    // list sees a series of motions.
    for (int step = 1; step <= 5; ++step) {
        pointer.MouseMove(list->ClientToScreen(at + wxPoint(10 * step, 0)));
        testsupport::letToolkitWork(2);
    }
    // Read while the button is down but asserted after the release, so that a failure does not
    // leave the button pressed.
    const bool resizing = list->isResizing();
    pointer.MouseUp();
    testsupport::letToolkitWork(5);
    ASSERT_TRUE(resizing);
    EXPECT_FALSE(made[0]->isAutoResizable());
    EXPECT_NEAR(made[0]->getDuration(), 7, 0.1);
    // Later layouts keep it; the others follow the default.
    layout(4, 2);
    EXPECT_NEAR(made[0]->getDuration(), 7, 0.1);
    // Compared with the real end of the dragged picture, whose length is known to a tenth of a
    // second only.
    EXPECT_DOUBLE_EQ(made[1]->getStart(), made[0]->getEnd() + 2);
    EXPECT_DOUBLE_EQ(made[1]->getDuration(), 4);
}

TEST_F(SlideshowList, AnEdgeDragEndsWhereTheButtonWentUp)
{
    // The last motion before the release never arrived: the release's own
    // position ends the resize.
    const auto made = pictures(3);
    wxUIActionSimulator pointer;
    const wxPoint at = pressAtEnd(made[0], pointer);
    ASSERT_GE(at.x, 0);
    pointer.MouseMove(list->ClientToScreen(at + wxPoint(10, 0)));
    testsupport::letToolkitWork(3);
    ASSERT_TRUE(list->isResizing());
    // The pointer really stands 10 pixels from the start, but this event reports 50. The length
    // must be 5 + 50 / 25 = 7 s; going by the last motion it would be 5.4 s.
    wxMouseEvent up(wxEVT_LEFT_UP);
    up.SetPosition(at + wxPoint(50, 0));
    up.SetEventObject(list);
    list->ProcessWindowEvent(up);
    // The event above did not move the simulated button, so it is released here as well.
    pointer.MouseUp();
    testsupport::letToolkitWork(5);
    EXPECT_FALSE(list->isResizing());
    EXPECT_NEAR(made[0]->getDuration(), 7, 0.1);
}

TEST_F(SlideshowList, TheWrappedShowDuringADrag)
{
    frame->SetSize(wxSize(900, 420));
    frame->Layout();
    pictures(12, 3);
    // Twelve pictures of 4 s and eleven transitions of 1.5 s make 64.5 s, about 1600 pixels at the
    // starting zoom, so the show needs more than one line in this window.
    layout(4, 1.5);
    title(1, 6);
    title(3, 5);
    title(5, 3);
    title(20, 8);
    testsupport::letToolkitWork(20);
    // Pictures have the even indices: 2 is the second picture and 8 the fifth. The added seconds
    // put the points inside the items and away from their edges, where a press would resize.
    const std::vector<wxPoint> from = list->getTimePositions(list->getItemRow()->getItem(2)->getStart() + 2);
    const std::vector<wxPoint> to = list->getTimePositions(list->getItemRow()->getItem(8)->getStart() + 1);
    ASSERT_FALSE(from.empty());
    ASSERT_FALSE(to.empty());
    const int row = list->getRowsHeight(2) + 30;
    wxUIActionSimulator pointer;
    pointer.MouseMove(list->ClientToScreen(wxPoint(from.front().x, from.front().y + row)));
    testsupport::letToolkitWork(3);
    pointer.MouseDown();
    testsupport::letToolkitWork(3);
    for (int step = 1; step <= 8; ++step) {
        // A straight path in eight equal parts. The wrapped lines lie below each other, so the
        // height changes along with the horizontal place.
        const wxPoint p(from.front().x + (to.front().x - from.front().x) * step / 8,
                        from.front().y + row + (to.front().y - from.front().y) * step / 8);
        pointer.MouseMove(list->ClientToScreen(p));
        testsupport::letToolkitWork(2);
    }
    // Asked before the release and asserted after it, so the button is up again whatever the
    // answer.
    const bool dragging = list->isDragging();
    EXPECT_FALSE(testsupport::saveWindowGrab(list, "slideshow_list_wrapped_drag.png").empty());
    pointer.MouseUp();
    testsupport::letToolkitWork(5);
    EXPECT_TRUE(dragging);
    // Dropped: still one transition between every two pictures, from 0 s.
    int pictureCount = 0;
    double cursor = 0;
    bool expectPicture = true;
    // The order of the pictures is left open. What must hold after the drop is that the kinds
    // alternate, that each item starts where the one before ended, and that no picture was lost.
    for (const auto& item : list->getItemRow()->items()) {
        const bool isPicture = orvo::dynamicCast<CTrackListBoxPictureItem>(item.get()) != nullptr;
        EXPECT_EQ(isPicture, expectPicture);
        EXPECT_NEAR(item->getStart(), cursor, 1e-9);
        cursor = item->getEnd();
        expectPicture = !isPicture;
        pictureCount += isPicture ? 1 : 0;
    }
    EXPECT_EQ(pictureCount, 12);
}

// Credits entries.

orvo::P<halv::CCreditsWizardResult> creditsAt(std::int32_t position, bool transparent)
{
    const orvo::P<halv::CCreditsWizardResult> credits = halv::CCreditsWizardResult::create();
    credits->setPosition(position);
    if (!transparent)
        credits->setBackgroundColour(wxColour(20, 40, 160));
    return credits;
}

// Null when the item is not a credits entry, which the tests use to check that a result holds
// none.
orvo::P<halv::CTrackListBoxCreditsItem> entry(const orvo::P<CDynamicRowListBoxRowItem>& item)
{
    return orvo::dynamicCast<halv::CTrackListBoxCreditsItem>(item.get());
}

// An opaque entry takes time of its own; a transparent one lies over the pictures and adds none.
// Each case checks the place of the entry, the shift of the pictures and the total.
TEST_F(SlideshowList, CreditsEntriesArePlacedByTheirPositionAndBackground)
{
    using halv::CCreditsWizardResult;
    struct Case {
        const char* name;
        std::int32_t position;
        bool transparent;
        std::pair<double, double> credits;
        double firstPicture;
        double total;
    };
    // Three pictures of 5 s with transitions of 2 s: a show of 19 s.
    for (const Case& c : {
             Case{"opaque begin", CCreditsWizardResult::kBegin, false, {0, 5}, 5, 24},
             Case{"transparent begin", CCreditsWizardResult::kBegin, true, {0, 5}, 0, 19},
             Case{"opaque end", CCreditsWizardResult::kEnd, false, {19, 24}, 0, 24},
             Case{"transparent end", CCreditsWizardResult::kEnd, true, {14, 19}, 0, 19},
         }) {
        // An opaque entry of 5 s at the beginning moves the first picture to 5 and the total to 19
        // + 5 = 24; at the end it runs from 19 to 24. A transparent one at the end starts at 19 -
        // 5 = 14 and the total stays 19.
        SCOPED_TRACE(c.name);
        list->removeAllItems();
        const auto made = pictures(3);
        const auto item = entry(list->insertItemAt(creditsAt(c.position, c.transparent).get(), 5));
        ASSERT_TRUE(item);
        layout();
        EXPECT_EQ(std::make_pair(item->getStart(), item->getEnd()), c.credits);
        EXPECT_DOUBLE_EQ(made[0]->getStart(), c.firstPicture);
        EXPECT_DOUBLE_EQ(list->getTotalLength(), c.total);
        // The length without credits is 19 in each case, whether or not the entry adds time.
        EXPECT_DOUBLE_EQ(list->getCreditsFreeLength(), 19);
        EXPECT_DOUBLE_EQ(item->peekCredits()->getDuration(), 5);
        // Inside the entry only pictures are answered.
        const double inside = (c.credits.first + c.credits.second) / 2;
        for (const auto& video : list->getItemsAtTime(inside))
            EXPECT_FALSE(entry(video));
        // The entry is found through its own query, as getItemsAtTime leaves credits out.
        ASSERT_EQ(list->getCreditsAt(inside).size(), 1u);
        EXPECT_EQ(list->getCreditsAt(inside)[0].get(), item.get());
        EXPECT_EQ(list->getCreditsWithPosition(c.position).size(), 1u);
        EXPECT_TRUE(list->getCreditsWithPosition(CCreditsWizardResult::kTimestamp).empty());
        const std::vector<Call> credits = written("credits");
        ASSERT_EQ(credits.size(), 1u);
        // The writer is given a length, so it is added to the start for comparison with the start
        // and end in the case.
        EXPECT_EQ(std::make_pair(credits[0].start, credits[0].start + credits[0].length), c.credits);
    }
}

TEST_F(SlideshowList, TheRowShowsEntriesWithTheirFirstPage)
{
    using halv::CCreditsWizardResult;
    pictures(4);
    const orvo::P<CCreditsWizardResult> begin = creditsAt(CCreditsWizardResult::kBegin, true);
    const orvo::P<CCreditsWizardResult> end = creditsAt(CCreditsWizardResult::kEnd, false);
    // The overlay's page: a white bar standing for its lines.
    orvo::P<graphics::CGraphicDocument> page = graphics::CGraphicDocument::create();
    page->addElement(graphics::CGraphicRectangle::create(graphics::CDoubleRect(10, 10, 80, 20), *wxWHITE_PEN,
                                                         *wxWHITE_BRUSH));
    begin->addDocument(page);
    // Entries of both kinds share the window: the overlay with a page of its own and the opaque
    // one without a page, so that its background shows.
    const auto overlay = entry(list->insertItemAt(begin.get(), 8));
    const auto opaque = entry(list->insertItemAt(end.get(), 6));
    layout();
    testsupport::letToolkitWork(10);
    EXPECT_FALSE(testsupport::saveWindowGrab(list, "tracklist_credits_entries.png").empty());
    // The opaque entry shows its blue background where the pointer finds it.
    const std::vector<wxPoint> at = list->getTimePositions((opaque->getStart() + opaque->getEnd()) / 2);
    ASSERT_FALSE(at.empty());
    const wxPoint inside(at.front().x, at.front().y + list->getRowsHeight(2) + 30);
    const wxImage shot = testsupport::grabWindow(list);
    // Reading a pixel outside the image is not allowed, so the point is checked first.
    ASSERT_TRUE(wxRect(shot.GetSize()).Contains(inside));
    // The background has blue 160 and red 20, a distance of 140; asking for 60 leaves room for
    // shading by the drawing.
    EXPECT_GT(shot.GetBlue(inside.x, inside.y), shot.GetRed(inside.x, inside.y) + 60);
    EXPECT_TRUE(overlay->isOverlay());
}

// The show is 19 s long, so an overlay of 8 s at its end starts at 11. The transition below it
// must still answer with its two pictures.
TEST_F(SlideshowList, AnOverlayOverTheLastTransitionLeavesItsPicturesAnswered)
{
    const auto made = pictures(3);
    list->insertItemAt(creditsAt(halv::CCreditsWizardResult::kEnd, true).get(), 8);
    layout();
    // The entry starts at 11, inside the second transition (12 to 14).
    const auto at = list->getItemsAtTime(13);
    ASSERT_EQ(at.size(), 2u);
    EXPECT_EQ(at[0].get(), made[1].get());
    EXPECT_EQ(at[1].get(), made[2].get());
}

// Two pictures give a show of 12 s. Overlays of 40 and 30 s cannot lie over it in full length and
// are cut to 0 to 12, while an opaque entry is not bound by the show.
TEST_F(SlideshowList, ThePlacementPassShortensOverlaysLongerThanTheShow)
{
    using halv::CCreditsWizardResult;
    pictures(2);
    const auto begin = entry(list->insertItemAt(creditsAt(CCreditsWizardResult::kBegin, true).get(), 40));
    const auto end = entry(list->insertItemAt(creditsAt(CCreditsWizardResult::kEnd, true).get(), 30));
    const auto opaque = entry(list->insertItemAt(creditsAt(CCreditsWizardResult::kEnd, false).get(), 50));
    layout();
    ASSERT_DOUBLE_EQ(list->getCreditsFreeLength(), 12);
    // Called on its own after the layout, so the placement of credits is tested apart from that of
    // the pictures.
    list->relayoutCredits();
    EXPECT_EQ(std::make_pair(begin->getStart(), begin->getEnd()), std::make_pair(0.0, 12.0));
    EXPECT_EQ(std::make_pair(end->getStart(), end->getEnd()), std::make_pair(0.0, 12.0));
    // The shortened length is also written back to the credits description, not just to the item
    // in the row.
    EXPECT_DOUBLE_EQ(begin->peekCredits()->getDuration(), 12);
    // Opaque entries take their own time and stay.
    EXPECT_DOUBLE_EQ(opaque->getDuration(), 50);
}

TEST_F(SlideshowList, OpaqueEntriesAreFixedLengthsOfTheMusicShare)
{
    settings->setAutoLengthEnabled(true);
    const auto made = pictures(2);
    const orvo::P<halv::CCreditsWizardResult> credits = creditsAt(halv::CCreditsWizardResult::kBegin, false);
    // Without music nothing is spread: the entry only takes its place.
    list->insertItemAt(credits.get(), 6);
    // No layout() was called: inserting the entry lays the row out itself and moves the first
    // picture to 6.
    EXPECT_DOUBLE_EQ(made[0]->getStart(), 6);
}

TEST_F(SlideshowList, ACreditsEntryOffersEditAndIsDeletedByTheDeleteButton)
{
    pictures(2);
    layout();
    const auto item = entry(list->insertItemAt(creditsAt(halv::CCreditsWizardResult::kEnd, false).get(), 4));
    wxMenu popup;
    bool show = false;
    list->showContextMenu(item.get(), popup, show);
    // Shares the edit id 6257 with subtitles and has neither Copy nor Delete in its menu; deleting
    // goes through the selection.
    EXPECT_EQ(list->entries, (std::vector<std::string>{"6260 Add", "-", "6257 Edit"}));
    EXPECT_EQ(list->withoutBitmap, 0);
    list->setSelection({item});
    list->deleteSelection();
    EXPECT_TRUE(list->getCreditsWithPosition(halv::CCreditsWizardResult::kEnd).empty());
    // Back to 12 s: the 4 s of the opaque entry are gone from the total.
    EXPECT_DOUBLE_EQ(list->getTotalLength(), 12);
}

TEST_F(SlideshowList, AnEdgeDragMakesAnEntryAtMostThreeHundredSecondsLong)
{
    // Unwrapped and at 1 pixel per second, the show and the long drag fit on one line of the
    // window.
    list->setWrapped(false);
    list->setZoom(1);
    pictures(2);
    const auto item = entry(list->insertItemAt(creditsAt(halv::CCreditsWizardResult::kEnd, false).get(), 20));
    wxUIActionSimulator pointer;
    // Lays out the row first, so the show ends at 12 and the entry runs from 12 to 32, with its
    // edge at the latter.
    const wxPoint at = pressAtEnd(item, pointer);
    ASSERT_GE(at.x, 0);
    // 1 pixel per second: 400 pixels to the right asks for 420 s.
    for (int step = 1; step <= 8; ++step) {
        pointer.MouseMove(list->ClientToScreen(at + wxPoint(50 * step, 0)));
        testsupport::letToolkitWork(2);
    }
    // Noted before the release for the assertion after it, as the button must not stay down on a
    // failure.
    const bool resizing = list->isResizing();
    pointer.MouseUp();
    testsupport::letToolkitWork(5);
    ASSERT_TRUE(resizing);
    // The drag asks for 20 + 400 = 420 s and stops at 300. The start stays at 12, and the
    // description carries the limited length too.
    EXPECT_NEAR(item->getDuration(), 300, 0.01);
    EXPECT_NEAR(item->getStart(), 12, 0.01);
    EXPECT_NEAR(item->peekCredits()->getDuration(), 300, 0.01);
}

} // namespace
