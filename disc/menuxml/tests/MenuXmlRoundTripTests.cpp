// Writer and reader held against each other: a full document that writes
// byte for byte as the fixture and reads back to the same text and values,
// and the five ways in which a read-back differs from what was written.

#include "MenuXmlTestSupport.h"

#include "testsupport/StringText.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <utility>

namespace {

using namespace yrk::discmenuxml;
using menuxmltest::bytes;
using menuxmltest::errorOf;

// Binary mode keeps the line ends as stored, which a byte-for-byte comparison needs. A file that
// cannot be opened gives an empty string, so the caller has to check for that.
std::string fixture(const char* name)
{
    std::ifstream in(std::string(VELMORA_MENUXML_TEST_DATA) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Sets all four values whatever the type is; which of them reach the XML is decided when the
// action is written.
orvo::P<CAction> action(ActionType type, const char* target, const char* infileId = "",
                        std::int32_t chapter = 0)
{
    const orvo::P<CAction> made = orvo::createObject<CAction>();
    made->setType(type);
    made->setTarget(target);
    made->setInfileId(infileId);
    made->setChapter(chapter);
    return made;
}

// The rectangle is taken as doubles, but only whole numbers survive a read, so callers that
// compare a read-back with the original must pass whole ones.
orvo::P<CState> state(StateKind kind, const char16_t* src, double x, double y, double width, double height)
{
    const orvo::P<CState> made = orvo::createObject<CState>();
    made->setState(kind);
    made->setSrc(src);
    made->setRect(x, y, width, height);
    return made;
}

// A button with both states and all five action lists.
orvo::P<CButton> button(const char* id, double x, double y, const char16_t* picture, const char* left,
                        const char* right)
{
    const orvo::P<CButton> made = orvo::createObject<CButton>();
    made->setId(id);
    // Width and height must not be 0, or the writer refuses the button.
    made->setRect(x, y, 0.3, 0.125);
    made->addState(state(kStateNormal, picture, 48, 300, 216, 60).get());
    made->addState(state(kStateHover, picture, 48, 300, 216, 60).get());
    // Left and up share one target, right and down the other. The on-select list stays empty here
    // and is filled by the caller, since it differs from button to button.
    made->addOnLeftAction(action(kActionSelect, left).get());
    made->addOnRightAction(action(kActionSelect, right).get());
    made->addOnUpAction(action(kActionSelect, left).get());
    made->addOnDownAction(action(kActionSelect, right).get());
    return made;
}

orvo::P<CPage> page(const char* id, const char16_t* title, const char* focused, const char* background)
{
    const orvo::P<CPage> made = orvo::createObject<CPage>();
    made->setId(id);
    made->setTitle(title);
    made->setFocusedId(focused);
    made->getBackground()->setInfileId(background);
    // The hover id is derived from the background's: "mainpage" gives "mainpage_hover".
    made->getHover()->setInfileId(orvo::String::fromLatin1Text((std::string(background) + "_hover").c_str()));
    return made;
}

// Every value here is mirrored in the fixture file, so a change to one needs the same change in
// the other. The values are also picked to survive a read: whole-number state rectangles, palette
// slots filled from the front and no target on the play-all action. Otherwise the second write
// would differ from the first.
orvo::P<CContent> fullContent()
{
    const orvo::P<CContent> content = orvo::createObject<CContent>();
    const orvo::P<CDisplaySettings> display = content->getDisplaySettings();
    display->setFormat(kDvd);
    display->setAspect(kAspect169);
    display->setDisplayFormat(kNtsc);
    display->setWidth(720);
    display->setHeight(480);

    const orvo::P<CInfile> movie = orvo::createObject<CInfile>();
    movie->setId("movie1");
    // The en dash U+2013 lies outside Latin-1, so this title only survives because titles are
    // written as UTF-8.
    movie->setTitle(u"Sommer 2024 \u2013 K\u00fcste");
    movie->setSubtype(kSubtypeSlideshow);
    movie->setVideoWidth(720);
    movie->setVideoHeight(480);
    movie->setInfile(menuxmltest::smallShow(true).get());
    for (double time : {0.0, 12.5, 73.25}) {
        movie->addChapter(time);
    }
    content->getInfiles()->addInfile(movie.get());
    const orvo::P<CInfile> background = orvo::createObject<CInfile>();
    background->setId("mainpage");
    background->setType(kInfileBackground);
    background->setSubtype(kSubtypeBackground);
    background->setVideoWidth(720);
    background->setVideoHeight(480);
    background->setInfile(menuxmltest::smallShow(true).get());
    content->getInfiles()->addInfile(background.get());

    // The id "mainpage" is required: the writer refuses a set of pages in which none has it.
    const orvo::P<CPage> main = page("mainpage", u"Men\u00fc", "mainpage.button0", "mainpage");
    // Slots 0 and 1 are set and slot 2 is left at 0, so no gap arises that would shift a colour on
    // reading.
    main->getPalette()->setEntry(0, 0xFFFFFFFF);
    main->getPalette()->setEntry(1, 0x800000FF);
    const orvo::P<CButton> play = button("mainpage.button0", 0.1, 0.5, u"/job/tovrin0001tmp.png",
                                         "mainpage.button1", "mainpage.button1");
    play->addOnSelectAction(action(kActionPlay, "", "movie1", 2).get());
    main->addButton(play.get());
    const orvo::P<CButton> more = button("mainpage.button1", 0.6, 0.5, u"/job/tovrin0002tmp.png",
                                         "mainpage.button0", "mainpage.button0");
    more->addOnSelectAction(action(kActionPage, "page1").get());
    main->addButton(more.get());
    const orvo::P<CPage> extras = page("page1", u"", "page1.button0", "mainpage");
    const orvo::P<CButton> back =
        button("page1.button0", 0.35, 0.8, u"/job/tovrin0003tmp.png", "page1.button0", "page1.button0");
    back->addOnSelectAction(action(kActionBack, "mainpage").get());
    // The target is empty on purpose, as a play-all target is written but dropped by the reader.
    back->addOnSelectAction(action(kActionPlayAll, "").get());
    extras->addButton(back.get());
    content->getMenu()->getPages()->addPage(main.get());
    content->getMenu()->getPages()->addPage(extras.get());
    return content;
}

TEST(MenuXmlRoundTrip, AFullDocumentWritesTheFixtureAndReadsBackEqual)
{
    const std::string golden = fixture("full-content.xml");
    // Stops here when the fixture could not be read, before an empty text reaches the comparison
    // and the parser.
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(bytes(fullContent()->toString()), golden);

    // Latin-1 carries each byte of the file over as one character, so the UTF-8 sequences reach
    // the reader untouched and are decoded per attribute.
    const orvo::P<CContent> read =
        CContent::fromString(orvo::String::fromLatin1(golden.data(), int(golden.size())));
    // Equal text after a second write shows that reading lost nothing that is written. The value
    // checks that follow catch what text alone cannot, such as two fields swapped in both
    // directions.
    EXPECT_EQ(bytes(read->toString()), golden);
    ASSERT_EQ(read->getInfiles()->getInfileCount(), 2);
    const orvo::P<CInfile> movie = read->getInfiles()->getInfile(0);
    // The expected bytes are the UTF-8 forms of the en dash and of the u with umlaut.
    EXPECT_EQ(testsupport::utf8(movie->getTitle()), "Sommer 2024 \xe2\x80\x93 K\xc3\xbcste");
    ASSERT_EQ(movie->getChapterCount(), 3);
    EXPECT_EQ(movie->getChapter(2), 73.25);
    const orvo::P<CPages> pages = read->getMenu()->getPages();
    ASSERT_EQ(pages->getPageCount(), 2);
    const orvo::P<CPage> main = pages->getPage(0);
    EXPECT_EQ(testsupport::utf8(main->getTitle()), "Men\xc3\xbc");
    EXPECT_EQ(main->getPalette()->getEntry(1), 0x800000FFu);
    EXPECT_EQ(main->getPalette()->getEntry(2), 0u);
    ASSERT_EQ(main->getButtonCount(), 2);
    const orvo::P<CAction> play = main->getButton(0)->getAction(CButton::kOnSelect, 0);
    EXPECT_EQ(play->getType(), kActionPlay);
    EXPECT_EQ(testsupport::utf8(play->getInfileId()), "movie1");
    EXPECT_EQ(play->getChapter(), 2);
    const orvo::P<CButton> back = pages->getPage(1)->getButton(0);
    EXPECT_EQ(back->getActionCount(CButton::kOnSelect), 2);
    EXPECT_EQ(back->getState(1)->getState(), kStateHover);
    EXPECT_EQ(back->getState(1)->getWidth(), 216);
    // 0.8 has no exact double, but its decimal text reads back to the same nearest one, so plain
    // equality holds.
    EXPECT_EQ(back->getY(), 0.8);
}

// The node written into an element of that name and read back into a new
// node of its class.
template <class T> orvo::P<T> readBack(const T& node, const char* name)
{
    // The name has to be the element name the class is stored under, since the printed text is
    // handed straight to the reader.
    return menuxmltest::readNode<T>(menuxmltest::printed(node, name));
}

TEST(MenuXmlRoundTrip, ClearPaletteEntriesMoveTheOthersToEarlierSlots)
{
    const orvo::P<CDVDPalette> palette = orvo::createObject<CDVDPalette>();
    palette->setEntry(0, 0xFF000010);
    // The top byte is 0 here and not in the two others; this is the colour that gets lost.
    palette->setEntry(1, 0x00FF0000);
    palette->setEntry(2, 0x80000020);
    const orvo::P<CDVDPalette> read = readBack(*palette, "dvd-palette");
    EXPECT_EQ(read->getEntry(0), 0xFF000010u);
    // The third colour moves up: 0x80000020 was set in slot 2 and is found in slot 1, which leaves
    // slot 2 at 0. Setting slots without a gap avoids this.
    EXPECT_EQ(read->getEntry(1), 0x80000020u);
    EXPECT_EQ(read->getEntry(2), 0u);
}

TEST(MenuXmlRoundTrip, StateRectanglesComeBackWhole)
{
    const orvo::P<CState> state = orvo::createObject<CState>();
    state->setSrc("a.png");
    // None of these is whole, so each shows how the fraction goes: 10.9 gives 10 and 100.25 gives
    // 100.
    state->setRect(10.9, 20.5, 100.25, -4.5);
    const orvo::P<CState> read = readBack(*state, "state");
    EXPECT_EQ(read->getX(), 10);
    EXPECT_EQ(read->getY(), 20);
    EXPECT_EQ(read->getWidth(), 100);
    // The fraction is cut off towards zero: -4.5 becomes -4, where rounding down would give -5.
    EXPECT_EQ(read->getHeight(), -4);
}

TEST(MenuXmlRoundTrip, APlayAllTargetIsWrittenButNotRead)
{
    const orvo::P<CAction> playAll = orvo::createObject<CAction>();
    playAll->setType(kActionPlayAll);
    playAll->setTarget("page1");
    playAll->setInfileId("movie1");
    // The infile id was set but is not written for this type, so it is lost on the way out, while
    // the target is lost on the way in.
    EXPECT_EQ(menuxmltest::printed(*playAll, "action"), "<action type=\"playall\" target=\"page1\" />\n");
    const orvo::P<CAction> read = readBack(*playAll, "action");
    EXPECT_EQ(read->getType(), kActionPlayAll);
    EXPECT_TRUE(read->getTarget()->isEmpty());
    EXPECT_TRUE(read->getInfileId()->isEmpty());
}

TEST(MenuXmlRoundTrip, CodePageTextsKeepOnlyLatin1)
{
    const orvo::P<CPage> page = orvo::createObject<CPage>();
    page->getBackground()->setInfileId(u"fond\u00e9");
    page->setTitle(u"\u2192 Men\u00fc");
    // The first id fits Latin-1 and comes back whole. The second has the arrow U+2192, which does
    // not, and it returns as a question mark. The title holds the same arrow and keeps it, being
    // UTF-8. Only the id changes between the rounds; title and background are checked again each
    // time.
    for (const auto& [id, back] : {std::pair{u"caf\u00e9", "caf\xc3\xa9"}, std::pair{u"a\u2192b", "a?b"}}) {
        page->setId(id);
        const orvo::P<CPage> read = readBack(*page, "page");
        EXPECT_EQ(testsupport::utf8(read->getId()), back);
        EXPECT_EQ(testsupport::utf8(read->getTitle()), "\xe2\x86\x92 Men\xc3\xbc");
        EXPECT_EQ(testsupport::utf8(read->getBackground()->getInfileId()), "fond\xc3\xa9");
    }
}

TEST(MenuXmlRoundTrip, WhatTheWriterRefusesTheReaderAccepts)
{
    // The reader only asks that the four size attributes are there, so a width of 0 passes; the
    // writer refuses it.
    const orvo::P<CButton> flat = menuxmltest::readNode<CButton>(
        "<button x=\"1\" y=\"2\" width=\"0\" height=\"3\"><states /></button>");
    EXPECT_EQ(flat->getWidth(), 0);
    EXPECT_EQ(errorOf([&] { menuxmltest::printed(*flat, "button"); }), "button has no width and height");

    // One page named "intro" is enough for the reader, but the writer insists on a "mainpage".
    const orvo::P<CPages> pages = menuxmltest::readNode<CPages>(
        "<pages><page id=\"intro\"><background infile-id=\"m\" /></page></pages>");
    EXPECT_EQ(pages->getPageCount(), 1);
    EXPECT_EQ(errorOf([&] { menuxmltest::printed(*pages, "pages"); }),
              "menupages does not contains no \"mainpage\" id");

    // An id that is present but empty is accepted on reading. The writer treats it like a missing
    // one and uses the same text as the reader does for an absent id.
    const orvo::P<CInfile> nameless = menuxmltest::readNode<CInfile>(
        "<infile id=\"\" type=\"movie\" subtype=\"movie\">" + menuxmltest::showFragment(true) + "</infile>");
    EXPECT_TRUE(nameless->getId()->isEmpty());
    EXPECT_EQ(errorOf([&] { menuxmltest::printed(*nameless, "infile"); }), "id was not set for infile node");
}

} // namespace
