// The disc-menu content producer over small projects: what is reached from
// the main page and in which order, the page durations, the buttons with
// their actions, pictures and navigation, standard against high
// definition, and the files in the job folder.

#include "ProducerTestSupport.h"

#include "tovrin/data/DiscMenuContentProducer.h"
#include "tovrin/data/MovieImage.h"

#include "orvo/Random.h"
#include "orvo/win32/CSystem.h"
#include "testsupport/TempDir.h"
#include "wxutil/WxString.h"

#include <gtest/gtest.h>

#include <wx/filename.h>
#include <wx/uri.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

using namespace tovrin::data;
using namespace producertest;
namespace xml = yrk::discmenuxml;
using Ids = std::vector<std::string>;

namespace {

// Each test builds a small disc project in memory, runs the content producer on it into a
// temporary folder, and then checks the returned description and the files written there. SetUp
// gives every test a fresh PAL 16:9 project and a plain red skin. Pages are added first and get
// their elements afterwards, buttons naming movies by id and pages by name, and produce() then
// reads the project as it stands at that moment. The folder lasts for the whole test, so files
// from several produce() calls in one test add up, while a loop that needs a clean project has to
// replace it itself.
class ContentProducer : public testing::Test {
protected:
    void SetUp() override
    {
        // The factories are global to the process and registered once, so calling this before each
        // test is harmless.
        registerElementFactories();
        project = orvo::createObject<CProject>();
        project->setTVSystem(kTVPal);
        project->setScreenType(kScreen169);
        red = pictureSkin(solidPicture(16, 16, wxColour(230, 20, 20, 255)));
    }

    orvo::P<xml::CContent> produce()
    {
        // A new producer is made on each call, so a test may change the project and call produce()
        // again to see the effect.
        const orvo::P<CDiscMenuContentProducer> producer = orvo::createObject<CDiscMenuContentProducer>(
            project.get(), wxFileName::DirName(wxString::FromUTF8(folder.path().string())));
        const orvo::P<xml::CContent> content = producer->produce();
        // The description must be writable as it stands.
        EXPECT_NO_THROW(content->toString());
        return content;
    }

    std::size_t filesLike(const std::string& pattern) const
    {
        return producertest::filesLike(folder.path(), pattern);
    }

    // Returns -1 when the entry, its sound tracklist or the first track is absent. No expected
    // duration is negative, so a missing piece shows up as a failed comparison instead of a null
    // access.
    double videoDuration(const xml::CContent& content, const std::string& id)
    {
        const orvo::P<xml::CInfile> entry = infileEntry(content, id);
        // The page's sound is one silent track of the page's duration.
        const auto audio = entry ? entry->getInfile()->getAudioTracklist() : nullptr;
        return audio && audio->getTrack(0) ? audio->getTrack(0)->getDuration() : -1;
    }

    // Here the usage defaults to a submenu, unlike page() itself, which defaults to the main menu.
    // The project holds the returned object, so elements added to the page later are still seen by
    // produce().
    orvo::P<CPage> addPage(const wxString& name, bool main = false, std::int32_t usage = kUsageSubMenu)
    {
        const orvo::P<CPage> result = page(name, main, usage);
        project->addPage(result.get());
        return result;
    }

    testsupport::TempDir folder;
    orvo::P<CProject> project;
    orvo::P<graphics::skin::CButtonSkin> red;
};

TEST_F(ContentProducer, MainPageWithTwoPlayButtonsForOneMovie)
{
    const orvo::P<CSlideshow> movie = slideshow("Summer");
    project->addMovie(movie.get());
    const orvo::P<CPage> main = addPage("Main", true, kUsageMainMenu);
    main->getDocument()->addElement(playButton(red.get(), 10, 30, movie->id));
    // Both buttons name the same movie and differ in chapter alone, which lets the test check that
    // a movie reached twice gets one entry.
    main->getDocument()->addElement(playButton(red.get(), 100, 30, movie->id, 2));

    const orvo::P<xml::CContent> content = produce();
    const std::string movieId = std::string(movie->makeDefaultId().utf8_str());
    // The order matters here: the movie comes first, then the page's background entry, then the
    // hover entry that carries the button highlights.
    EXPECT_EQ(infileIds(*content), (Ids{movieId, "mainpage", "mainpage_hover"}));
    const auto display = content->getDisplaySettings();
    EXPECT_EQ(display->getFormat(), xml::kDvd);
    EXPECT_EQ(display->getAspect(), xml::kAspect169);
    EXPECT_EQ(display->getDisplayFormat(), xml::kPal);
    EXPECT_EQ(display->getWidth(), 1050);
    EXPECT_EQ(display->getHeight(), 576);

    const orvo::P<xml::CInfile> entry = infileEntry(*content, movieId);
    EXPECT_EQ(entry->getType(), xml::kInfileMovie);
    EXPECT_EQ(entry->getSubtype(), xml::kSubtypeSlideshow);
    EXPECT_EQ(text(entry->getTitle()), "Summer");
    EXPECT_EQ(entry->getVideoWidth(), 1920);
    EXPECT_EQ(infileEntry(*content, "mainpage")->getType(), xml::kInfileBackground);
    EXPECT_EQ(infileEntry(*content, "mainpage_hover")->getType(), xml::kInfileHover);
    EXPECT_NE(text(infileEntry(*content, "mainpage_hover")->getInfile()->writeVideoText()).find("hover_low"),
              std::string::npos);

    const orvo::P<xml::CPage> node = menuPage(*content, "mainpage");
    ASSERT_TRUE(node);
    EXPECT_EQ(text(node->getBackground()->getInfileId()), "mainpage");
    EXPECT_EQ(text(node->getHover()->getInfileId()), "mainpage_hover");
    // No button carries the focus tag, so the focus falls on the first one.
    EXPECT_EQ(text(node->getFocusedId()), "mainpage.button0");
    ASSERT_EQ(node->getButtonCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const orvo::P<xml::CButton> button = node->getButton(i);
        EXPECT_EQ(text(button->getId()), "mainpage.button" + std::to_string(i));
        ASSERT_EQ(button->getActionCount(xml::CButton::kOnSelect), 1);
        const orvo::P<xml::CAction> play = button->getAction(xml::CButton::kOnSelect, 0);
        EXPECT_EQ(play->getType(), xml::kActionPlay);
        EXPECT_EQ(text(play->getInfileId()), movieId);
        // The chapter passes through unchanged: the first button was made with the default 0, the
        // second with 2.
        EXPECT_EQ(play->getChapter(), i == 0 ? 0 : 2);
        ASSERT_EQ(button->getStateCount(), 1);
        const orvo::P<xml::CState> state = button->getState(0);
        EXPECT_EQ(state->getState(), xml::kStateHover);
        // The state's source is a file URL, so it is turned back into a path before the file is
        // looked up.
        const wxString path = wxFileName::URLToFileName(wxutil::toWxString(state->getSrc())).GetFullPath();
        EXPECT_TRUE(wxFileName::FileExists(path)) << path;
        EXPECT_GT(state->getWidth(), 0);
    }
    const orvo::P<xml::CButton> first = node->getButton(0);
    // Positions are fractions of the 160 by 90 page, measured at the button's top left corner: x
    // is 10 / 160 = 0.0625, y is 30 / 90 and the width is 40 / 160 = 0.25.
    EXPECT_NEAR(first->getX(), 10.0 / 160, 1e-9);
    EXPECT_NEAR(first->getY(), 30.0 / 90, 1e-9);
    EXPECT_NEAR(first->getWidth(), 40.0 / 160, 1e-9);
    // Navigation does not wrap round: the leftmost button has no action for left, and its right
    // action selects the neighbour.
    EXPECT_EQ(first->getActionCount(xml::CButton::kOnLeft), 0);
    ASSERT_EQ(first->getActionCount(xml::CButton::kOnRight), 1);
    EXPECT_EQ(first->getAction(xml::CButton::kOnRight, 0)->getType(), xml::kActionSelect);
    EXPECT_EQ(text(first->getAction(xml::CButton::kOnRight, 0)->getTarget()), "mainpage.button1");
    EXPECT_EQ(text(node->getButton(1)->getAction(xml::CButton::kOnLeft, 0)->getTarget()), "mainpage.button0");

    // Palette entries read as alpha, red, green, blue: the skin's (230, 20, 20) at full alpha is
    // FF E6 14 14. Both buttons share that colour, so it takes one entry and the next stays 0.
    EXPECT_EQ(node->getPalette()->getEntry(0), 0xFFE61414u);
    EXPECT_EQ(node->getPalette()->getEntry(1), 0u);
    // One resource archive is written for the whole menu, and one picture for each of the two
    // buttons.
    EXPECT_EQ(filesLike("tovrin[0-9A-F]{8}tmp\\.zip"), 1u);
    EXPECT_EQ(filesLike("tovrin[0-9A-F]{8}tmp\\.png"), 2u);
    // The page itself is untouched: its buttons keep their flags.
    EXPECT_FALSE(main->getDocument()->getElement(0)->isHighlighted());
}

TEST_F(ContentProducer, OnlyWhatTheMainPageReaches)
{
    // These two pages belong to the project but no button leads to them, so they must not appear.
    // They also push the main page to third place, which must not change its id "mainpage".
    addPage("Extras");
    addPage("Scenes");
    const orvo::P<CPage> main = addPage("Main", true, kUsageMainMenu);
    // The two dangling references end differently. An unknown page name still gives a page action,
    // with an empty target, while an unknown movie id gives no select action at all.
    main->getDocument()->addElement(pageButton(red.get(), 10, 30, kGotoPage, "nowhere"));
    main->getDocument()->addElement(playButton(red.get(), 100, 30, 12345));

    const orvo::P<xml::CContent> content = produce();
    EXPECT_EQ(infileIds(*content), (Ids{"mainpage", "mainpage_hover"}));
    EXPECT_EQ(content->getMenu()->getPages()->getPageCount(), 1);
    const orvo::P<xml::CPage> node = menuPage(*content, "mainpage");
    const orvo::P<xml::CAction> nowhere = node->getButton(0)->getAction(xml::CButton::kOnSelect, 0);
    EXPECT_EQ(nowhere->getType(), xml::kActionPage);
    EXPECT_EQ(text(nowhere->getTarget()), "");
    EXPECT_EQ(node->getButton(1)->getActionCount(xml::CButton::kOnSelect), 0);
}

TEST_F(ContentProducer, PageEntriesInTextOrder)
{
    const orvo::P<CPage> main = addPage("Main", true, kUsageMainMenu);
    addPage("One");
    const orvo::P<CPage> two = addPage("Two");
    // The fillers exist to move "Ten" to place 10, counting from 0 at the main page. Nothing links
    // to them or to "One", so they stay out of the result.
    for (int i = 3; i < 10; ++i) {
        addPage(wxString::Format("Filler %d", i));
    }
    const orvo::P<CPage> ten = addPage("Ten");
    // The names differ from the pages' own in case on purpose: "TWO" must find "Two" and "ten"
    // must find "Ten".
    main->getDocument()->addElement(pageButton(red.get(), 10, 30, kGotoPage, "TWO"));
    main->getDocument()->addElement(pageButton(red.get(), 100, 30, kGotoPage, "ten"));
    // This link closes a circle from the main page to "Ten" and back. The main page must still be
    // listed once.
    ten->getDocument()->addElement(pageButton(red.get(), 10, 30, kGotoMainPage));
    ten->getDocument()->addElement(pageButton(red.get(), 60, 30, kGoBack));

    const orvo::P<xml::CContent> content = produce();
    // Ids sort as text and not as numbers, so "page10" comes before "page2" because '1' sorts
    // before '2'. "page2" has no buttons and therefore no hover entry.
    EXPECT_EQ(infileIds(*content), (Ids{"mainpage", "mainpage_hover", "page10", "page10_hover", "page2"}));
    const orvo::P<xml::CPage> tenNode = menuPage(*content, "page10");
    ASSERT_TRUE(tenNode);
    EXPECT_EQ(text(tenNode->getButton(0)->getId()), "page10.button0");
    EXPECT_EQ(text(tenNode->getButton(0)->getAction(xml::CButton::kOnSelect, 0)->getTarget()), "mainpage");
    EXPECT_EQ(tenNode->getButton(1)->getAction(xml::CButton::kOnSelect, 0)->getType(), xml::kActionBack);
    const orvo::P<xml::CPage> twoNode = menuPage(*content, "page2");
    ASSERT_TRUE(twoNode);
    EXPECT_EQ(twoNode->getButtonCount(), 0);
    // A page without buttons still has its hover node, but the focus and the hover reference in it
    // are empty.
    EXPECT_EQ(text(twoNode->getFocusedId()), "");
    EXPECT_EQ(text(twoNode->getHover()->getInfileId()), "");
}

TEST_F(ContentProducer, PageDurations)
{
    struct Case {
        const char* name;
        std::int32_t usage;
        // A value of 0 means that the case puts no movie behind the page.
        double minDuration;
        double expected;
    };
    // Without a movie a main menu page lasts 10 s and a chapter page 5 s. A movie's minimum
    // duration of 12 s replaces the 10, while a negative one is ignored and the 10 stays.
    const Case cases[] = {
        {"main page", kUsageMainMenu, 0, 10},
        {"chapter page", kUsageChapter, 0, 5},
        {"background movie of 12 s", kUsageMainMenu, 12, 12},
        {"background movie of -1 s", kUsageMainMenu, -1, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole test, so each case needs its own project, or the main
        // pages and movies of earlier cases would remain in it.
        project = orvo::createObject<CProject>();
        project->setTVSystem(kTVNtsc);
        const orvo::P<CPage> main = addPage("Main", true, c.usage);
        if (c.minDuration != 0) {
            const orvo::P<CSlideshow> movie = slideshow("Behind");
            // The show inside the movie lasts 5 s, so the expected 12 can come from this field and
            // not from the show.
            movie->minDuration = c.minDuration;
            project->addMovie(movie.get());
            const orvo::P<CGraphicMovieImage> image = orvo::createObject<CGraphicMovieImage>(movie.get());
            image->setSize(graphics::CDoubleSize(160, 90));
            // With this size and centre the image covers the page's content box from (0, 0) to
            // (160, 90) exactly.
            image->setCenter(graphics::CDoublePoint(80, 45));
            image->addTag("background");
            main->getDocument()->addElement(image);
        }
        const orvo::P<xml::CContent> content = produce();
        EXPECT_DOUBLE_EQ(videoDuration(*content, "mainpage"), c.expected);
        EXPECT_EQ(content->getDisplaySettings()->getDisplayFormat(), xml::kNtsc);
    }
}

TEST_F(ContentProducer, DependentInfilesOfMoviesOnPages)
{
    // One movie plays behind the page and from a button: its entry is the
    // movie's; the other only plays behind and gets a dependent entry.
    const orvo::P<CSlideshow> played = slideshow("Played");
    const orvo::P<CSlideshow> behind = slideshow("Behind");
    project->addMovie(played.get());
    project->addMovie(behind.get());
    const orvo::P<CPage> main = addPage("Main", true, kUsageMainMenu);
    for (CSlideshow* movie : {played.get(), behind.get()}) {
        const orvo::P<CGraphicMovieImage> image = orvo::createObject<CGraphicMovieImage>(movie);
        // Full-page images play as movie layers of their own.
        image->setSize(graphics::CDoubleSize(160, 90));
        image->setCenter(graphics::CDoublePoint(80, 45));
        main->getDocument()->addElement(image);
    }
    main->getDocument()->addElement(playButton(red.get(), 10, 10, played->id));

    const orvo::P<xml::CContent> content = produce();
    const std::string playedId(played->makeDefaultId().utf8_str());
    const std::string behindId(behind->makeDefaultId().utf8_str());
    // Movie entries come before the page's entries whether they are dependent or not.
    EXPECT_EQ(infileIds(*content), (Ids{playedId, behindId, "mainpage", "mainpage_hover"}));
    EXPECT_EQ(infileEntry(*content, playedId)->getType(), xml::kInfileMovie);
    const orvo::P<xml::CInfile> dependent = infileEntry(*content, behindId);
    ASSERT_TRUE(dependent);
    EXPECT_EQ(dependent->getType(), xml::kInfileDependent);
    EXPECT_EQ(dependent->getSubtype(), xml::kSubtypeSlideshow);
    EXPECT_EQ(text(dependent->getTitle()), "Behind");
    // The show was built with a silent sound track and the id "slideshow", so these two checks
    // prove that the dependent entry drops both.
    EXPECT_FALSE(dependent->getInfile()->getAudioTracklist());
    EXPECT_TRUE(dependent->getInfile()->getId()->isNull());
}

TEST_F(ContentProducer, HighDefinitionHasNoHighlightAndShowsHover)
{
    // The test needs a skin of its own because it changes the hover state. Its green layer lies
    // over the red one that pictureSkin() gave every state, so a picture's colour tells which
    // state was drawn.
    const orvo::P<graphics::skin::CButtonSkin> skin =
        pictureSkin(solidPicture(16, 16, wxColour(230, 20, 20, 255)));
    const orvo::P<graphics::skin::CAnimationLayer> green = graphics::skin::CAnimationLayer::create();
    green->setAttachmentBitmap(wxBitmap(solidPicture(16, 16, wxColour(20, 230, 20, 255)), 32));
    skin->findState("hover")->addLayer(green);
    struct Case {
        std::int32_t discType;
        int width;
        int height;
    };
    for (const Case& c : {Case{kDiscBluRay720, 1280, 720}, Case{kDiscBluRay1080, 1920, 1080}}) {
        SCOPED_TRACE(c.discType);
        project = orvo::createObject<CProject>();
        project->setDiscType(c.discType);
        const orvo::P<CSlideshow> movie = slideshow("Summer");
        project->addMovie(movie.get());
        const orvo::P<CPage> main = addPage("Main", true, kUsageMainMenu);
        main->getDocument()->addElement(playButton(skin.get(), 10, 30, movie->id));
        main->getDocument()->addElement(playButton(skin.get(), 60, 30, movie->id));

        const orvo::P<xml::CContent> content = produce();
        EXPECT_EQ(content->getDisplaySettings()->getFormat(), xml::kBluray);
        EXPECT_EQ(content->getDisplaySettings()->getWidth(), c.width);
        EXPECT_EQ(content->getDisplaySettings()->getHeight(), c.height);
        // There is no "mainpage_hover" entry here: high definition shows the hover state through
        // the buttons' pictures, and the palette below stays at 0.
        EXPECT_EQ(infileIds(*content), (Ids{std::string(movie->makeDefaultId().utf8_str()), "mainpage"}));
        const orvo::P<xml::CPage> node = menuPage(*content, "mainpage");
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(node->getPalette()->getEntry(i), 0u);
        }
        const orvo::P<xml::CState> state = node->getButton(0)->getState(0);
        const wxImage picture(wxFileName::URLToFileName(wxutil::toWxString(state->getSrc())).GetFullPath(),
                              wxBITMAP_TYPE_PNG);
        ASSERT_TRUE(picture.IsOk());
        // The centre pixel keeps clear of any blending at the edges. Hover green (20, 230, 20)
        // passes both limits, while the red of the other states (230, 20, 20) fails both.
        const int x = picture.GetWidth() / 2;
        const int y = picture.GetHeight() / 2;
        EXPECT_GT(picture.GetGreen(x, y), 200);
        EXPECT_LT(picture.GetRed(x, y), 100);
    }
}

TEST_F(ContentProducer, FirstThreeHighlightColoursAndTheFocusTag)
{
    const orvo::P<CSlideshow> movie = slideshow("Summer");
    project->addMovie(movie.get());
    const orvo::P<CPage> main = addPage("Main", true, kUsageMainMenu);
    // Four colours compete for three highlight entries, so the yellow of the last button gets
    // none.
    const wxColour colours[] = {wxColour(200, 0, 0), wxColour(0, 200, 0), wxColour(0, 0, 200),
                                wxColour(200, 200, 0)};
    for (int i = 0; i < 4; ++i) {
        const auto skin = pictureSkin(solidPicture(8, 8, colours[i]));
        // The buttons start at 5, 43, 81 and 119. The last one ends at 159, still inside the page
        // width of 160.
        const auto button = playButton(skin.get(), 5 + 38 * i, 30, movie->id);
        if (i == 2) {
            // The tag overrides the default focus on the first button, so the third is focused.
            button->addTag("focused-control");
        }
        main->getDocument()->addElement(button);
    }
    const orvo::P<xml::CContent> content = produce();
    const orvo::P<xml::CPage> node = menuPage(*content, "mainpage");
    EXPECT_EQ(node->getPalette()->getEntry(0), 0xFFC80000u);
    EXPECT_EQ(node->getPalette()->getEntry(1), 0xFF00C800u);
    EXPECT_EQ(node->getPalette()->getEntry(2), 0xFF0000C8u);
    EXPECT_EQ(text(node->getFocusedId()), "mainpage.button2");
    // The button without a palette entry still gets its own picture.
    EXPECT_EQ(filesLike("tovrin[0-9A-F]{8}tmp\\.png"), 4u);
}

TEST_F(ContentProducer, ContentBoxOriginIsNotSubtracted)
{
    const orvo::P<CSlideshow> movie = slideshow("Summer");
    project->addMovie(movie.get());
    const orvo::P<CPage> main = addPage("Main", true, kUsageMainMenu);
    // This must follow addPage(), which sets a box with its origin at 0. With the origin at 10 the
    // expected x is still 50 / 160 = 0.3125, and not 40 / 160 = 0.25.
    main->getDocument()->setContentBox(graphics::CDoubleRect(10, 0, 160, 90));
    main->getDocument()->addElement(playButton(red.get(), 50, 30, movie->id));
    const orvo::P<xml::CContent> content = produce();
    EXPECT_NEAR(menuPage(*content, "mainpage")->getButton(0)->getX(), 50.0 / 160, 1e-9);
}

TEST_F(ContentProducer, PlayAllQueuesEveryMovieAndNoMainPageGivesSettingsOnly)
{
    const orvo::P<CSlideshow> first = slideshow("One");
    const orvo::P<CSlideshow> second = slideshow("Two");
    project->addMovie(first.get());
    project->addMovie(second.get());
    const orvo::P<CPage> main = addPage("Main", true, kUsageMainMenu);
    main->getDocument()->addElement(playButton(red.get(), 10, 30, second->id));
    main->getDocument()->addElement(pageButton(red.get(), 60, 30, kGoBack));
    auto playAll = playButton(red.get(), 110, 30, 0);
    // The button is made as a play button with movie id 0, and its type is then switched, so the
    // action names no single movie.
    playAll->getAction()->setType(kActionPlayAll);
    main->getDocument()->addElement(playAll);

    const orvo::P<xml::CContent> content = produce();
    // "One" has no button of its own and is listed because of the play-all action. It precedes
    // "Two", which the first button already reached, so the order is the project's and not that of
    // the buttons.
    EXPECT_EQ(infileIds(*content),
              (Ids{std::string(first->makeDefaultId().utf8_str()),
                   std::string(second->makeDefaultId().utf8_str()), "mainpage", "mainpage_hover"}));
    EXPECT_EQ(menuPage(*content, "mainpage")->getButton(2)->getAction(xml::CButton::kOnSelect, 0)->getType(),
              xml::kActionPlayAll);

    // The page stays in the project with all its buttons. Clearing the flag alone leaves nothing
    // to start from, so the description has neither entries nor pages.
    main->setMain(false);
    const orvo::P<xml::CContent> empty = produce();
    EXPECT_TRUE(infileIds(*empty).empty());
    EXPECT_EQ(empty->getMenu()->getPages()->getPageCount(), 0);
}

TEST_F(ContentProducer, AnExistingFileOfTheDrawnNameIsNeverReused)
{
    constexpr std::uint32_t kSeed = 4711;
    // A second generator with the same seed foretells the first number that the producer's name
    // generator will draw. The name built from it takes 21 characters and the terminator, which
    // fits the buffer of 32.
    orvo::CMersenneTwisterRandomNumberGenerator names;
    names.seed(kSeed);
    char taken[32];
    std::snprintf(taken, sizeof taken, "tovrin%08Xtmp.zip", names.next());
    const std::string kept = folder.write(taken, "keep");
    // Seed this as late as possible: any number drawn between here and produce() would shift the
    // sequence, and the prepared file would no longer be in the way.
    orvo::win32::CSystem::getUniqueNameRandom()->seed(kSeed);

    // The producer is built by hand because the fixture's produce() does not hand it out, and the
    // test needs its resource file name.
    const orvo::P<CDiscMenuContentProducer> producer = orvo::createObject<CDiscMenuContentProducer>(
        project.get(), wxFileName::DirName(wxString::FromUTF8(folder.path().string())));
    producer->produce();
    EXPECT_NE(std::string(producer->getResourceFile().GetFullName().utf8_str()), taken);
    // The two archives are the prepared file and the one written under another name.
    EXPECT_EQ(filesLike("tovrin[0-9A-F]{8}tmp\\.zip"), 2u);
    std::ifstream in(kept);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, "keep");
}

} // namespace
