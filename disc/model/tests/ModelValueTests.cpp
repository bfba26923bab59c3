// The disc model's small values: the enumerations' words, the action's XML
// and caption, chapters and music through a resource store.

#include "ModelTestSupport.h"

#include "tovrin/data/Action.h"
#include "tovrin/data/Chapter.h"
#include "tovrin/data/ModelValues.h"
#include "tovrin/data/Music.h"

#include "graphics/Base64Resources.h"
#include "graphics/XmlValues.h"
#include "orvo/Localize.h"
#include "wxutil/WxString.h"

#include <gtest/gtest.h>

#include <wx/image.h>

namespace {

using namespace tovrin::data;
using modeltest::errorOf;
using modeltest::parse;
using modeltest::serialize;

// Turns a wxString into UTF-8 bytes, so that the expectations below compare with plain literals
// and a failed check prints readable text.
std::string text(const wxString& value)
{
    return value.utf8_string();
}

// The words fall into two groups. Screen, action and change-page types throw for a number without
// a word, while page usage and scale mode answer "unknown". Reading splits differently: action and
// change-page words throw when unknown, the other three parsers fall back to 0.
TEST(ModelValues, EnumerationWordsBothWays)
{
    EXPECT_EQ(text(screenTypeToText(0)), "16:9");
    EXPECT_EQ(text(screenTypeToText(1)), "4:3");
    // Caught by hand instead of through errorOf, because errorOf passes on only the text and the
    // error's type is checked here as well.
    try {
        screenTypeToText(2);
        ADD_FAILURE() << "no error";
    } catch (const orvo::CException& error) {
        EXPECT_EQ(testsupport::utf8(error.getText()), "Unkown Screen Type");
        EXPECT_TRUE(error.getType()->isNull());
    }
    // The five parsers share one signature, so a function pointer lets a single table cover them.
    struct Parse {
        std::int32_t (*parse)(const wxString&);
        const char* text;
        std::int32_t value;
    };
    // The match is exact for the first three parsers: "4:3 " with its trailing blank gives 0 and
    // not 1, and "SCALE-FITTING" gives 0 where the lower-case word gives 2. Action and change-page
    // words ignore case, so "PLAY-ALL" is still 3.
    for (const Parse& p :
         {Parse{screenTypeFromText, "4:3", 1}, Parse{screenTypeFromText, "4:3 ", 0},
          Parse{screenTypeFromText, "16:9", 0}, Parse{pageUsageFromText, "chapter", 3},
          Parse{pageUsageFromText, "Submenu", 0}, Parse{scaleModeFromText, "scale-fitting", 2},
          Parse{scaleModeFromText, "SCALE-FITTING", 0}, Parse{scaleModeFromText, "", 0},
          Parse{actionTypeFromText, "PLAY-ALL", 3}, Parse{actionTypeFromText, "Change-Page", 1},
          Parse{changePageTypeFromText, "Goto-MainPage", 0}, Parse{changePageTypeFromText, "goto-page", 2}}) {
        EXPECT_EQ(p.parse(p.text), p.value) << p.text;
    }
    EXPECT_EQ(text(pageUsageToText(2)), "submenu");
    // One past the last usage and one below the first scale mode: both ends answer with a word and
    // do not throw.
    EXPECT_EQ(text(pageUsageToText(4)), "unknown");
    EXPECT_EQ(text(scaleModeToText(1)), "scale-height");
    EXPECT_EQ(text(scaleModeToText(-1)), "unknown");
    EXPECT_EQ(text(actionTypeToText(3)), "play-all");
    EXPECT_EQ(text(changePageTypeToText(1)), "go-back");
    EXPECT_EQ(errorOf([] { actionTypeToText(4); }), "Unknown Action type");
    EXPECT_EQ(errorOf([] { actionTypeFromText("jump"); }), "Unknown Action type");
    EXPECT_EQ(errorOf([] { changePageTypeToText(-1); }), "Unknown Change page type");
    EXPECT_EQ(errorOf([] { changePageTypeFromText("back"); }), "Unknown Change page type");
}

TEST(ModelValues, AspectFactorAndPageRectangle)
{
    struct Case {
        std::int32_t screenType;
        double factor;
        double height;
    };
    for (const Case& c : {Case{0, 0.5625, 90}, Case{1, 0.75, 120}, Case{2, 1.0, 160}, Case{-1, 1.0, 160}}) {
        // Exact comparison of doubles works because 0.5625, 0.75 and 1.0, and their products with
        // 160, have exact binary values.
        EXPECT_EQ(getAspectFactor(c.screenType), c.factor);
        const graphics::CDoubleRect rect = pageRect(c.screenType, 160);
        EXPECT_EQ(rect.x, 0);
        EXPECT_EQ(rect.y, 0);
        EXPECT_EQ(rect.width, 160);
        EXPECT_EQ(rect.height, c.height);
    }
}

TEST(ModelValues, ActionXmlWritesAllFiveAndReadsByItsRules)
{
    const orvo::P<CAction> fresh = newAction();
    wxXmlNode node(wxXML_ELEMENT_NODE, "button");
    // No resource store is needed, as an action consists of attributes alone. All five are written
    // even for a fresh action, defaults included.
    fresh->save(&node, nullptr);
    EXPECT_EQ(serialize(node),
              "<button page=\"\" type=\"undefined\" movie-id=\"0\" chapter=\"0\" change-page=\"go-back\"/>");

    struct Case {
        const char* attributes;
        std::int32_t type;
        std::int32_t changePage;
        const char* error;
    };
    // An unknown or missing type leaves kActionPlay in place, although actionTypeFromText itself
    // throws for "jump". For the page change only a missing or empty attribute is let through; an
    // unknown word such as "back" throws, and the action still reads as play and go back
    // afterwards.
    for (const Case& c : {Case{"type=\"PLAY-ALL\"", kActionPlayAll, kGoBack, "<no error>"},
                          Case{"type=\"jump\"", kActionPlay, kGoBack, "<no error>"},
                          Case{"", kActionPlay, kGoBack, "<no error>"},
                          Case{"change-page=\"Go-Back\"", kActionPlay, kGoBack, "<no error>"},
                          Case{"change-page=\"GOTO-PAGE\"", kActionPlay, kGotoPage, "<no error>"},
                          Case{"change-page=\"\"", kActionPlay, kGoBack, "<no error>"},
                          Case{"change-page=\"back\"", kActionPlay, kGoBack, "Unknown Change page type"}}) {
        const orvo::P<CAction> action = newAction();
        // A fresh action is undefined. Starting from play shows that load keeps the former type
        // and does not reset it.
        action->setType(kActionPlay);
        const auto document = parse(std::string("<a ") + c.attributes + " />");
        // parse gives null for text that is not well formed; the assertion stops the test before
        // the root is fetched through that pointer.
        ASSERT_TRUE(document);
        // errorOf swallows the exception, so the state left behind by a failed load can be checked
        // in the same pass.
        EXPECT_EQ(errorOf([&] { action->load(document->GetRoot(), nullptr); }), c.error) << c.attributes;
        EXPECT_EQ(action->getType(), c.type) << c.attributes;
        EXPECT_EQ(action->getChangePageType(), c.changePage) << c.attributes;
    }

    // The values go through load, copyFrom and save in turn. Each differs from a fresh action's,
    // so a field dropped by one of the three steps shows up in the final text.
    const orvo::P<CAction> action = newAction();
    const auto document = parse(
        "<a page=\"Extras\" type=\"change-page\" movie-id=\"17\" chapter=\"3\" change-page=\"goto-page\"/>");
    action->load(document->GetRoot(), nullptr);
    const orvo::P<CAction> copy = newAction();
    copy->copyFrom(*action);
    wxXmlNode written(wxXML_ELEMENT_NODE, "a");
    copy->save(&written, nullptr);
    EXPECT_EQ(
        serialize(written),
        "<a page=\"Extras\" type=\"change-page\" movie-id=\"17\" chapter=\"3\" change-page=\"goto-page\"/>");
}

// Captions through the localiser: the key and the default it was asked for.
orvo::String keyedText(const orvo::String& key, const orvo::String& defaultText)
{
    return key + "=" + defaultText;
}

// Type decides the caption first; only for a page change do the kind of change and, for goto-page,
// the page name matter. A play action with the name "Extras" is therefore still "Play Movie".
TEST(ModelValues, ActionCaptionsByTypeAndPage)
{
    // The localiser is one setting for the whole process, so the former function is kept and put
    // back at the end. The loop uses EXPECT checks only, which do not leave the test early, so a
    // mismatch does not skip that step.
    const orvo::LocalizeFunction previous = orvo::setLocalizeFunction(&keyedText);
    struct Case {
        std::int32_t type;
        std::int32_t changePage;
        const char* page;
        const char* caption;
    };
    // A page name switches goto-page from the key GotoPage to GotoPageX and is already inserted in
    // the default text. The last two rows have an unknown page change and an unknown type: their
    // captions are empty, without even the "=" that keyedText puts into its results.
    for (const Case& c :
         {Case{kActionUndefined, kGoBack, "", "tvrCAction.Undefined=Undefined"},
          Case{kActionPlay, kGoBack, "Extras", "tvrCAction.Play=Play Movie"},
          Case{kActionPlayAll, kGotoPage, "", "tvrCAction.PlayAll=Play All"},
          Case{kActionChangePage, kGotoMainPage, "", "tvrCAction.GotoMainPage=Goto mainpage"},
          Case{kActionChangePage, kGoBack, "", "tvrCAction.GoBack=Go back"},
          Case{kActionChangePage, kGotoPage, "", "tvrCAction.GotoPage=Goto page"},
          Case{kActionChangePage, kGotoPage, "Extras", "tvrCAction.GotoPageX=Goto page 'Extras'"},
          Case{kActionChangePage, 3, "Extras", ""}, Case{4, kGoBack, "", ""}}) {
        const orvo::P<CAction> action = newAction();
        action->setType(c.type);
        action->setChangePageType(c.changePage);
        action->setPageName(c.page);
        EXPECT_EQ(text(action->getDisplayText()), c.caption);
    }
    orvo::setLocalizeFunction(previous);
}

// One colour over the whole area; the tests tell pictures apart by their size, not by their
// pixels. A depth of 24 bits leaves no room for an alpha channel.
wxBitmap solid(int width, int height, unsigned char red)
{
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), red, 40, 60);
    return wxBitmap(image, 24);
}

// Takes a chapter through save, load, copyFrom and clone, because the thumbnail follows rules of
// its own in each of them.
TEST(ModelValues, ChapterKeepsItsOwnThumbnail)
{
    const orvo::P<CChapter> chapter = newChapter();
    // 12.75 has an exact binary value, so it can be compared without a tolerance after its way
    // through the text.
    chapter->setTimestamp(12.75);
    // The literal is split because a hex escape takes in every hex digit that follows it: without
    // the break, the "c" of "cke" would become part of \xbc.
    chapter->setName(wxString::FromUTF8("Br\xc3\xbc"
                                        "cke"));
    // Width and height differ, so that the later checks for 8 and 6 cannot pass with the two
    // swapped.
    chapter->setThumbnail(solid(8, 6, 200));

    const orvo::P<graphics::CBase64Resources> out = graphics::CBase64Resources::create();
    wxXmlNode node(wxXML_ELEMENT_NODE, "chapter");
    chapter->save(&node, out.get());
    EXPECT_NE(serialize(node).find("timestamp=\"12.75\" name=\"Br\xc3\xbc"
                                   "cke\""),
              std::string::npos);
    ASSERT_TRUE(graphics::findXmlChild(&node, "attachment-thumbnail"));

    // A second store that took no part in the save: the picture has to be found from what the node
    // carries.
    const orvo::P<graphics::CBase64Resources> in = graphics::CBase64Resources::create();
    const orvo::P<CChapter> read = newChapter();
    read->load(&node, in.get());
    EXPECT_EQ(read->getTimestamp(), 12.75);
    EXPECT_EQ(text(read->getName()), "Br\xc3\xbc"
                                     "cke");
    ASSERT_TRUE(read->getThumbnail());
    EXPECT_EQ(read->getThumbnail()->GetWidth(), 8);

    // A source without a thumbnail leaves the own one; a clone holds a
    // picture of its own.
    const orvo::P<CChapter> plain = newChapter();
    plain->setName("plain");
    read->copyFrom(*plain);
    EXPECT_EQ(text(read->getName()), "plain");
    // The copy takes over the source's timestamp of 0 in place of 12.75; only the missing
    // thumbnail is treated as nothing to copy.
    EXPECT_EQ(read->getTimestamp(), 0);
    ASSERT_TRUE(read->getThumbnail());
    const orvo::P<CChapter> clone = read->clone();
    ASSERT_TRUE(clone->getThumbnail());
    EXPECT_NE(clone->getThumbnail(), read->getThumbnail());
    EXPECT_EQ(clone->getThumbnail()->GetHeight(), 6);

    // Loading a node without an attachment drops the thumbnail.
    wxXmlNode bare(wxXML_ELEMENT_NODE, "chapter");
    clone->load(&bare, in.get());
    EXPECT_FALSE(clone->getThumbnail());
    // A missing name attribute keeps the former name, in contrast to the missing attachment, which
    // clears the picture.
    EXPECT_EQ(text(clone->getName()), "plain");
}

// A movie as far as music needs one.
class CTestMovie : public CSlideshow {
public:
    void writeXml(wxXmlNode* node, graphics::IResourceOutputStore*) override
    {
        // A fixed attribute that the music test looks for to see that the movie wrote itself into
        // the node it was given.
        graphics::setXmlAttribute(node, "title", "show");
    }
    void readXml(wxXmlNode*, graphics::IResourceInputStore*) override {}
    std::int64_t getUniqueId() const override { return m_id; }

private:
    // Drawn once per object, so getUniqueId gives the same number on each call for one movie.
    std::int64_t m_id = graphics::newSerialId();
};

// A file or a movie alone is enough to make music non-empty. The movie is taken out again before
// the file is set, so that each is checked by itself.
TEST(ModelValues, MusicIsEmptyWithoutFileAndMovie)
{
    const orvo::P<CMusic> music = newMusic();
    EXPECT_TRUE(music->isEmpty());
    music->setMovie(orvo::createObject<CTestMovie>().get());
    EXPECT_FALSE(music->isEmpty());
    music->setMovie(nullptr);
    music->setFile(wxFileName("/music/theme.mp3"));
    EXPECT_FALSE(music->isEmpty());
    music->setDuration(93.5);

    const orvo::P<graphics::CBase64Resources> out = graphics::CBase64Resources::create();
    wxXmlNode node(wxXML_ELEMENT_NODE, "music");
    music->save(&node, out.get());
    // Without a movie no movie element is written. The file is stored as folder and name apart,
    // which load joins again to "/music/theme.mp3".
    EXPECT_EQ(serialize(node),
              "<music duration=\"93.5\"><filename path=\"/music\" name=\"theme.mp3\"/></music>");
    const orvo::P<CMusic> read = newMusic();
    read->load(&node, graphics::CBase64Resources::create().get());
    EXPECT_EQ(read->getFile().GetFullPath(), "/music/theme.mp3");
    EXPECT_EQ(read->getDuration(), 93.5);

    // The movie goes in as a shared resource under its type's word.
    music->setMovie(orvo::createObject<CTestMovie>().get());
    wxXmlNode withMovie(wxXML_ELEMENT_NODE, "music");
    music->save(&withMovie, out.get());
    const wxXmlNode* movie = graphics::findXmlChild(&withMovie, "movie");
    ASSERT_TRUE(movie);
    // CTestMovie does not state a type of its own; the word comes from its base CSlideshow.
    EXPECT_EQ(movie->GetAttribute("type"), "slideshow");
    EXPECT_EQ(movie->GetAttribute("title"), "show");
    // Movie types behave like action types: unknown numbers and words throw the same text, and
    // reading ignores case.
    EXPECT_EQ(errorOf([] { movieTypeToText(4); }), "Unknown Movie type");
    EXPECT_EQ(movieTypeFromText("SLIDESHOW"), kMovieSlideshow);
    EXPECT_EQ(errorOf([] { movieTypeFromText("custom"); }), "Unknown Movie type");
}

} // namespace
