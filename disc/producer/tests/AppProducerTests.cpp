// The application's producers over the shipped menu theme: the project the
// menu producer builds, its description end to end, the description without
// menu, and the fallback when the theme cannot be used.

#include "ProducerTestSupport.h"

#include "halv/MenuContentProducer.h"
#include "tovrin/data/Volume.h"

#include "graphics/GraphicText.h"
#include "testsupport/TempDir.h"
#include "wxutil/WxString.h"

#include <gtest/gtest.h>

#include <wx/filename.h>

#include <filesystem>
#include <regex>

using namespace tovrin::data;
using namespace producertest;
namespace xml = yrk::discmenuxml;
using Ids = std::vector<std::string>;

namespace {

// The four flags stand in the order in which both producers' constructors take them, so a test
// case can be written as a brace list. All are bool, so a swapped pair still compiles and quietly
// tests another disc. hd720 has an effect only together with bluRay: {true, false, true, true}
// still gives a DVD.
struct Choices {
    bool pal;
    bool bluRay;
    bool hd720;
    bool wide;
};

// googletest builds a new fixture for each test, so each starts with its own temporary folder, and
// the file counts taken there include nothing from another test.
class AppProducers : public testing::Test {
protected:
    void SetUp() override
    {
        registerElementFactories();
        getPathManager()->setThemeFolder(wxFileName::DirName(themes));
        // Only the two texts outlive SetUp; the show itself is released here, because the
        // producers take the video and audio as strings.
        const orvo::P<vantel::infilexml::CInfile> show = pictureShow(12);
        video = show->writeVideoText();
        audio = show->writeAudioText();
    }
    // The path manager lives outside the fixture, so a theme folder left set would reach later
    // tests in the same process. TearDown also runs after a failed ASSERT.
    void TearDown() override { getPathManager()->setThemeFolder(wxFileName()); }

    // Each call makes a new producer over the same folder and texts. Set the theme folder before
    // calling: isThemeLoaded() is asked straight after construction, before anything is built.
    orvo::P<halv::CMenuContentProducer> menuProducer(const Choices& c, const wxString& title = "Summer 2024")
    {
        return orvo::createObject<halv::CMenuContentProducer>(
            c.pal, c.bluRay, c.hd720, c.wide, video, audio,
            wxFileName::DirName(wxString::FromUTF8(folder.path().string())), wxutil::fromWxString(title));
    }

    std::size_t filesLike(const std::string& pattern) const
    {
        // The qualification is needed: this member hides the function of the same name from
        // producertest, so an unqualified call would find only the one-argument member and not
        // compile.
        return producertest::filesLike(folder.path(), pattern);
    }

    // Not const, because the fallback test points it at another folder.
    wxString themes = VELMORA_DATA_DIR "/themes";
    testsupport::TempDir folder;
    orvo::String video;
    orvo::String audio;
};

TEST_F(AppProducers, TheProjectFollowsTheChoices)
{
    struct Case {
        const char* name;
        Choices choices;
        std::int32_t screen;
        std::int32_t disc;
        std::int32_t tv;
        double boxHeight;
        std::int32_t movieWidth;
    };
    // The content box is 160 wide in all cases, and its height follows the aspect: 160 * 3 / 4 =
    // 120 and 160 * 9 / 16 = 90. The movie is 1280 wide only when bluRay and hd720 are both set;
    // the last row shows that hd720 alone changes neither the disc type nor the width.
    const Case cases[] = {
        {"PAL SD 4:3", {true, false, false, false}, kScreen43, kDiscDvd, kTVPal, 120, 1920},
        {"Blu-ray 720", {false, true, true, true}, kScreen169, kDiscBluRay720, kTVNtsc, 90, 1280},
        {"Blu-ray 1080", {true, true, false, true}, kScreen169, kDiscBluRay1080, kTVPal, 90, 1920},
        {"720 without Blu-ray", {true, false, true, true}, kScreen169, kDiscDvd, kTVPal, 90, 1920},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto producer = menuProducer(c.choices);
        // ASSERT leaves the whole test function, so a theme that fails to load also ends the cases
        // after this one.
        ASSERT_TRUE(producer->isThemeLoaded());
        const orvo::P<CProject> project = producer->buildProject();
        EXPECT_EQ(project->getScreenType(), c.screen);
        EXPECT_EQ(project->getDiscType(), c.disc);
        EXPECT_EQ(project->getTVSystem(), c.tv);
        ASSERT_EQ(project->getMovieCount(), 1);
        EXPECT_EQ(project->getMovie(0)->width, c.movieWidth);
        ASSERT_TRUE(project->getMovie(0)->getThumbnail());
        EXPECT_EQ(project->getMovie(0)->getThumbnail()->GetWidth(), 10);
        ASSERT_EQ(project->getPageCount(), 1);
        const orvo::P<CPage> main = project->getPage(0);
        EXPECT_TRUE(main->getMain());
        EXPECT_EQ(main->getUsage(), kUsageMainMenu);
        EXPECT_EQ(main->getDocument()->getContentBox().width, 160);
        EXPECT_EQ(main->getDocument()->getContentBox().height, c.boxHeight);
    }
}

// Looks only at the document's direct elements; a text inside a nested container is not found. The
// match is a case-sensitive substring, so a title within a longer text counts. An empty document
// gives false.
bool hasText(graphics::CGraphicContainer& document, const wxString& wanted)
{
    for (std::int32_t i = 0; i < document.getElementCount(); ++i) {
        auto* text = dynamic_cast<graphics::CGraphicText*>(document.getElement(i).get());
        if (text && text->getPlainText().Contains(wanted)) {
            return true;
        }
    }
    return false;
}

TEST_F(AppProducers, AnEmptyTitleDropsTheTitleText)
{
    const auto titled = menuProducer({true, false, false, true}, "Summer 2024");
    // The positive check comes first: it proves that hasText can find this title in this theme,
    // without which the two negative checks below could pass for the wrong reason. The project is
    // a temporary that lives until the end of the full expression, long enough for the document
    // reference.
    EXPECT_TRUE(hasText(*titled->buildProject()->getPage(0)->getDocument(), "Summer 2024"));
    const auto untitled = menuProducer({true, false, false, true}, "");
    const orvo::P<CProject> project = untitled->buildProject();
    // Neither the raw placeholder nor the title of the producer built before may show up.
    EXPECT_FALSE(hasText(*project->getPage(0)->getDocument(), "$title"));
    EXPECT_FALSE(hasText(*project->getPage(0)->getDocument(), "Summer 2024"));
}

TEST_F(AppProducers, MenuDescriptionEndToEnd)
{
    const orvo::P<xml::CContent> content = menuProducer({true, false, false, true})->produce();
    const auto display = content->getDisplaySettings();
    EXPECT_EQ(display->getFormat(), xml::kDvd);
    EXPECT_EQ(display->getAspect(), xml::kAspect169);
    EXPECT_EQ(display->getDisplayFormat(), xml::kPal);
    // With a menu a DVD gets a real size, unlike the description without menu, where width and
    // height are 0.
    EXPECT_EQ(display->getWidth(), 1050);
    EXPECT_EQ(display->getHeight(), 576);
    // The order is part of the check: the movie, then the page, then the page's hover picture.
    const Ids ids = infileIds(*content);
    ASSERT_EQ(ids.size(), 3u);
    // rfind with start position 0 can match only at the beginning, so this is a prefix test; the
    // rest of the id is left open.
    EXPECT_EQ(ids[0].rfind("movie", 0), 0u);
    EXPECT_EQ(ids[1], "mainpage");
    EXPECT_EQ(ids[2], "mainpage_hover");
    const orvo::P<xml::CPage> node = menuPage(*content, "mainpage");
    ASSERT_TRUE(node);
    ASSERT_EQ(node->getButtonCount(), 2);
    EXPECT_EQ(text(node->getButton(0)->getId()), "mainpage.button0");
    EXPECT_EQ(text(node->getButton(1)->getId()), "mainpage.button1");
    // The colours depend on the theme's artwork, so the test asks only that at least one of the
    // first three palette entries is not 0.
    int colours = 0;
    for (int i = 0; i < 3; ++i) {
        colours += node->getPalette()->getEntry(i) != 0 ? 1 : 0;
    }
    EXPECT_GE(colours, 1);
    // The patterns are regular expressions and want exactly eight upper-case hex digits. The
    // counts are exact, so a further temporary file left behind with such a name would fail the
    // test.
    EXPECT_EQ(filesLike("tovrin[0-9A-F]{8}tmp\\.zip"), 1u);
    EXPECT_EQ(filesLike("tovrin[0-9A-F]{8}tmp\\.png"), 2u);
    // Checks only that the description can be turned into text, not what the text says.
    EXPECT_NO_THROW(content->toString());
}

TEST_F(AppProducers, WithoutMenu)
{
    struct Case {
        const char* name;
        Choices choices;
        xml::DiscFormat format;
        xml::AspectRatio aspect;
        xml::DisplayFormat tv;
        int width;
        int height;
    };
    // A DVD reports 0 by 0 here, even with hd720 set. On Blu-ray the size depends on hd720 alone:
    // the 1080 row has wide off and still expects 1920 by 1080, with only the aspect changing to
    // 4:3.
    const Case cases[] = {
        {"NTSC 16:9 DVD", {false, false, true, true}, xml::kDvd, xml::kAspect169, xml::kNtsc, 0, 0},
        {"Blu-ray 1080", {true, true, false, false}, xml::kBluray, xml::kAspect43, xml::kPal, 1920, 1080},
        {"Blu-ray 720", {true, true, true, true}, xml::kBluray, xml::kAspect169, xml::kPal, 1280, 720},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The producer is a temporary and gone after this statement; the content has to stand on
        // its own from here on.
        const orvo::P<xml::CContent> content =
            orvo::createObject<halv::CNoMenuContentProducer>(c.choices.pal, c.choices.bluRay, c.choices.hd720,
                                                             c.choices.wide, video, audio)
                ->produce();
        const auto display = content->getDisplaySettings();
        EXPECT_EQ(display->getFormat(), c.format);
        EXPECT_EQ(display->getAspect(), c.aspect);
        EXPECT_EQ(display->getDisplayFormat(), c.tv);
        EXPECT_EQ(display->getWidth(), c.width);
        EXPECT_EQ(display->getHeight(), c.height);
        EXPECT_EQ(infileIds(*content), (Ids{"slideshow"}));
        const orvo::P<xml::CInfile> entry = content->getInfiles()->getInfile(0);
        // The entry repeats the display width, including the 0 of a DVD.
        EXPECT_EQ(entry->getVideoWidth(), c.width);
        EXPECT_EQ(entry->getType(), xml::kInfileMovie);
        EXPECT_EQ(text(entry->getInfile()->getId()), "slideshow");
        // The track list ids are the infile's id with "-video" or "-audio" added.
        EXPECT_EQ(text(entry->getInfile()->getVideoTracklist()->getId()), "slideshow-video");
        EXPECT_EQ(text(entry->getInfile()->getAudioTracklist()->getId()), "slideshow-audio");
        EXPECT_EQ(entry->getInfile()->getVideoTracklist()->getTrackCount(), 1);
        // The menu and its page list exist even without a menu; they are just empty, so a reader
        // need not test for null.
        EXPECT_EQ(content->getMenu()->getPages()->getPageCount(), 0);
    }
}

// An unusable theme is not an error: produce() falls back to the single "slideshow" infile and an
// empty page list, while the disc format still follows the choices.
TEST_F(AppProducers, AThemeThatCannotBeUsedGivesTheDiscWithoutMenu)
{
    themes = wxString::FromUTF8(folder.file("no-themes"));
    // SetUp has already set the shipped themes, so the folder must be replaced before the producer
    // is made.
    getPathManager()->setThemeFolder(wxFileName::DirName(themes));
    const auto producer = menuProducer({true, false, false, true});
    EXPECT_FALSE(producer->isThemeLoaded());
    const orvo::P<xml::CContent> content = producer->produce();
    EXPECT_EQ(infileIds(*content), (Ids{"slideshow"}));
    EXPECT_EQ(content->getMenu()->getPages()->getPageCount(), 0);
    EXPECT_EQ(content->getDisplaySettings()->getFormat(), xml::kDvd);
}

TEST(DiscTitle, ControlCharactersAreDropped)
{
    // Tab, newline and delete (0x7f) vanish without a space in their place, so "Sum\tmer" closes
    // up to "Summer", while the real space before 2024 stays.
    EXPECT_EQ(text(halv::discTitleOfLabel("Sum\tmer\n 2024\x7f")), "Summer 2024");
    // Letters outside ASCII come through unchanged.
    EXPECT_EQ(text(halv::discTitleOfLabel(wxString::FromUTF8("Été"))), "Été");
}

} // namespace
