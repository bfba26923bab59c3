// The disc-menu writer: the printed text of new and filled nodes, the
// number forms, the palette, the checks that refuse a node, and the value
// texts.

#include "MenuXmlTestSupport.h"

#include "testsupport/StringText.h"
#include "yrk/discmenuxml/DiscMenuError.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

using namespace yrk::discmenuxml;
using menuxmltest::errorOf;
using menuxmltest::printed;

// Each part must be at most 255, or it spills into the part above it. argb(255, 0, 0, 16) gives
// 0xFF000010; the unsigned type keeps the shift by 24 clear of a sign bit.
constexpr std::uint32_t argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return a << 24 | r << 16 | g << 8 | b;
}

// The id is fixed because only the printed text shows it. A width or height of 0 is allowed here,
// and the writer then refuses the button, which the refusal cases use.
orvo::P<CButton> buttonAt(double x, double y, double width, double height)
{
    const orvo::P<CButton> button = orvo::createObject<CButton>();
    button->setRect(x, y, width, height);
    button->setId("b");
    return button;
}

// The background gets an infile id because a page without one is refused. That leaves the page's
// own id as the only thing a caller can get wrong, for example by passing an empty text.
orvo::P<CPage> pageWithId(const char* id)
{
    const orvo::P<CPage> page = orvo::createObject<CPage>();
    page->setId(id);
    page->getBackground()->setInfileId("menu0");
    return page;
}

// One content is completed step by step: the format is checked before the aspect, and a refused
// toString leaves the object usable for the next try. The display format needs no setting, since a
// new content already prints "pal".
TEST(MenuXmlWrite, ANewContentNeedsAFormatAndThenWritesItsEmptyParts)
{
    const orvo::P<CContent> content = orvo::createObject<CContent>();
    EXPECT_EQ(errorOf([&] { content->toString(); }), "unknown format");
    content->getDisplaySettings()->setFormat(kDvd);
    EXPECT_EQ(errorOf([&] { content->toString(); }), "unknown aspect");
    content->getDisplaySettings()->setAspect(kAspect43);
    EXPECT_EQ(
        menuxmltest::bytes(content->toString()),
        "<content>\n"
        "\t<display-settings format=\"dvd\" aspect=\"43\" displayformat=\"pal\" width=\"0\" height=\"0\" />\n"
        "\t<infiles />\n"
        "\t<menu>\n"
        "\t\t<pages />\n"
        "\t</menu>\n"
        "</content>\n");
}

TEST(MenuXmlWrite, PaletteSkipsClearEntriesAndNumbersTheRest)
{
    const orvo::P<CDVDPalette> palette = orvo::createObject<CDVDPalette>();
    EXPECT_EQ(printed(*palette, "dvd-palette"), "<dvd-palette />\n");
    palette->setEntry(0, argb(255, 0, 0, 16));
    // Alpha 0 makes the entry clear, whatever its red is. It is left out of the print, and entry 2
    // then appears with index 1, because the printed index counts written entries and not palette
    // slots.
    palette->setEntry(1, argb(0, 255, 0, 0));
    palette->setEntry(2, argb(128, 0, 0, 32));
    // The whole colour as an unsigned decimal: 0xFF000010 and 0x80000020.
    EXPECT_EQ(printed(*palette, "dvd-palette"),
              "<dvd-palette>\n"
              "\t<entry color=\"4278190096\" index=\"0\" alpha=\"255\" red=\"0\" green=\"0\" blue=\"16\" />\n"
              "\t<entry color=\"2147483680\" index=\"1\" alpha=\"128\" red=\"0\" green=\"0\" blue=\"32\" />\n"
              "</dvd-palette>\n");
    // The nearest indices outside the accepted range, whose last one is 2. Reading and writing
    // refuse them with the same text.
    for (int index : {-1, 3}) {
        EXPECT_EQ(errorOf([&] { palette->setEntry(index, 1); }), "invalid index for DVDPalette") << index;
        EXPECT_EQ(errorOf([&] { palette->getEntry(index); }), "invalid index for DVDPalette") << index;
    }
}

// The "time" of the entry's one chapter, or the error.
std::string chapterText(double time)
{
    const orvo::P<CInfile> entry = orvo::createObject<CInfile>();
    // An entry without an id is refused, which would hide the result for the time.
    entry->setId("m");
    entry->addChapter(time);
    TiXmlElement element("infile");
    const std::string error = errorOf([&] { entry->write(&element); });
    // The text is errorOf's mark for a call that threw nothing. After an error the function must
    // return here, since the child elements read below may not exist and the lookups would then go
    // through a null pointer.
    if (error != "<no error>") {
        return error;
    }
    return element.FirstChildElement("chapters")->FirstChildElement("chapter")->Attribute("time");
}

// The button's "x", or the error.
std::string coordinateText(double x)
{
    // The other three numbers are small and not zero, so that x alone decides whether the write
    // succeeds.
    const orvo::P<CButton> button = buttonAt(x, 1, 2, 3);
    TiXmlElement element("button");
    const std::string error = errorOf([&] { button->write(&element); });
    return error != "<no error>" ? error : element.Attribute("x");
}

// Both number forms round to four decimals but differ in the longest text they accept. A
// coordinate of 19 characters passes and one of 20 is refused; a chapter time of 29 passes and one
// of 31 is refused. So 999999999999999 is valid as a time and too large as an x. A small negative
// value such as -0.00004 rounds to zero and keeps its sign.
TEST(MenuXmlWrite, NumbersOfButtonsAndChaptersHaveFourDecimalsAndALimit)
{
    struct Case {
        double value;
        const char* chapter;
        const char* coordinate;
    };
    const char* tooLarge = "number too large";
    for (const Case& c :
         {Case{3.25, "3.2500", "3.2500"}, Case{10, "10.0000", "10.0000"}, Case{12.5, "12.5000", "12.5000"},
          Case{-0.00004, "-0.0000", "-0.0000"}, Case{0.00005, "0.0001", "0.0001"},
          Case{0.123456, "0.1235", "0.1235"},
          // 19 and 20 characters, then 29 and 31.
          Case{99999999999999.0, "99999999999999.0000", "99999999999999.0000"},
          Case{999999999999999.0, "999999999999999.0000", tooLarge},
          Case{1e24, "999999999999999983222784.0000", tooLarge}, Case{1e25, tooLarge, tooLarge}}) {
        EXPECT_EQ(chapterText(c.value), c.chapter) << c.value;
        EXPECT_EQ(coordinateText(c.value), c.coordinate) << c.value;
    }
}

TEST(MenuXmlWrite, StateRectanglesAreTruncatedTowardZero)
{
    const orvo::P<CState> state = orvo::createObject<CState>();
    state->setState(kStateHover);
    state->setSrc("/job/b0.png");
    // The negative width tells truncation from rounding down: -3.7 becomes -3, where rounding down
    // would give -4. Likewise 99.99 becomes 99 and not 100.
    state->setRect(10.9, 20.5, -3.7, 99.99);
    EXPECT_EQ(printed(*state, "state"),
              "<state name=\"hover\" src=\"/job/b0.png\" rect_x=\"10\" rect_y=\"20\" "
              "rect_width=\"-3\" rect_height=\"99\" />\n");
    // Values outside the 32-bit range end at its nearest limit, and a NaN becomes 0. A plain cast
    // from double to int would be undefined behaviour for these three, so the writer has to handle
    // them before converting.
    state->setRect(1e300, -1e300, std::numeric_limits<double>::quiet_NaN(), 0);
    EXPECT_EQ(printed(*state, "state"), "<state name=\"hover\" src=\"/job/b0.png\" rect_x=\"2147483647\" "
                                        "rect_y=\"-2147483648\" rect_width=\"0\" rect_height=\"0\" />\n");
}

TEST(MenuXmlWrite, OptionalAndAlwaysWrittenParts)
{
    // A page without a title still writes "focused-id"; an entry without
    // chapters still writes "chapters".
    const orvo::P<CPage> page = pageWithId("mainpage");
    EXPECT_EQ(printed(*page, "page"), "<page id=\"mainpage\" focused-id=\"\">\n"
                                      "\t<background infile-id=\"menu0\" />\n"
                                      "\t<hover infile-id=\"\" />\n"
                                      "\t<dvd-palette />\n"
                                      "</page>\n");
    page->setTitle("Main");
    page->setFocusedId("mainpage.button0");
    const std::string titled = printed(*page, "page");
    // Cuts after the first line break, so only the page's opening tag is compared; the children
    // were compared above.
    EXPECT_EQ(titled.substr(0, titled.find('\n') + 1),
              "<page id=\"mainpage\" title=\"Main\" focused-id=\"mainpage.button0\">\n");

    const orvo::P<CInfile> entry = orvo::createObject<CInfile>();
    entry->setId("movie1");
    entry->setType(kInfileBackground);
    entry->setSubtype(kSubtypeBackground);
    // The show was never filled, yet it is written with both tracklists, their durations 0 and
    // their ids empty.
    EXPECT_EQ(printed(*entry, "infile"), "<infile type=\"background\" subtype=\"background\" id=\"movie1\">\n"
                                         "\t<infile>\n"
                                         "\t\t<videotracklist duration=\"0\" id=\"\" />\n"
                                         "\t\t<audiotracklist duration=\"0\" id=\"\" />\n"
                                         "\t</infile>\n"
                                         "\t<video width=\"0\" height=\"0\" />\n"
                                         "\t<chapters />\n"
                                         "</infile>\n");

    // "play" writes "infile-id" and a chapter from 1 on; the others write
    // "target".
    struct Case {
        ActionType type;
        std::int32_t chapter;
        const char* text;
    };
    for (const Case& c :
         {Case{kActionPlay, 0, "<action type=\"play\" infile-id=\"movie1\" />\n"},
          Case{kActionPlay, 1, "<action type=\"play\" infile-id=\"movie1\" chapter=\"1\" />\n"},
          Case{kActionPage, 3, "<action type=\"page\" target=\"page1\" />\n"},
          Case{kActionSelect, 0, "<action type=\"select\" target=\"page1\" />\n"},
          Case{kActionBack, 0, "<action type=\"back\" target=\"page1\" />\n"},
          Case{kActionPlayAll, 0, "<action type=\"playall\" target=\"page1\" />\n"}}) {
        // Each action gets both an infile id and a target, so the text shows which of them the
        // type selects. The chapter 3 of the "page" case must vanish, and so must the chapter 0 of
        // the first "play" case.
        const orvo::P<CAction> action = orvo::createObject<CAction>();
        action->setType(c.type);
        action->setChapter(c.chapter);
        action->setInfileId("movie1");
        action->setTarget("page1");
        EXPECT_EQ(printed(*action, "action"), c.text);
    }

    // An empty action list writes no element; "states" is always there.
    const orvo::P<CButton> button = buttonAt(10, 20, 30.5, 40.25);
    const orvo::P<CAction> down = orvo::createObject<CAction>();
    down->setType(kActionSelect);
    down->setTarget("mainpage.button1");
    // Only this list is filled, so "onDown" is the only action element expected.
    button->addOnDownAction(down.get());
    EXPECT_EQ(printed(*button, "button"),
              "<button x=\"10.0000\" y=\"20.0000\" width=\"30.5000\" height=\"40.2500\" id=\"b\">\n"
              "\t<states />\n"
              "\t<onDown>\n"
              "\t\t<action type=\"select\" target=\"mainpage.button1\" />\n"
              "\t</onDown>\n"
              "</button>\n");
}

// Puts the same characters through both encodings on one page. In the title and the src, U+00E9
// takes the two UTF-8 bytes C3 A9. In the focused id it is the single byte E9, and the arrow
// U+2192, which the code page lacks, becomes a question mark. The printed text therefore mixes
// encodings and is not valid UTF-8 as a whole.
TEST(MenuXmlWrite, TitleAndSrcAreUtf8AndOtherTextsTheCodePage)
{
    const orvo::P<CPage> page = pageWithId("mainpage");
    page->setTitle(u"Caf\u00e9 \u2192");
    page->setFocusedId(u"\u00e9\u2192");
    const orvo::P<CButton> button = buttonAt(1, 1, 1, 1);
    // The state kind stays at its initial value, which the writer accepts; only the src matters
    // here.
    const orvo::P<CState> state = orvo::createObject<CState>();
    state->setSrc(u"/job/\u00e9.png");
    button->addState(state.get());
    page->addButton(button.get());
    const std::string text = printed(*page, "page");
    // A hex escape takes in every hex digit after it, so each one in these literals must be
    // followed by another kind of character, such as the blank, the question mark or the dot here.
    EXPECT_NE(text.find("title=\"Caf\xc3\xa9 \xe2\x86\x92\""), std::string::npos) << text;
    EXPECT_NE(text.find("focused-id=\"\xe9?\""), std::string::npos) << text;
    EXPECT_NE(text.find("src=\"/job/\xc3\xa9.png\""), std::string::npos) << text;
}

TEST(MenuXmlWrite, ChecksRefuseIncompleteNodes)
{
    // Makes a content that writes without an error, so that each case below has one defect and the
    // expected text can only come from that.
    const auto content = [] {
        const orvo::P<CContent> made = orvo::createObject<CContent>();
        made->getDisplaySettings()->setFormat(kBluray);
        made->getDisplaySettings()->setAspect(kAspect169);
        return made;
    };
    struct Case {
        const char* error;
        // Brings the one defect into a content that is otherwise complete.
        std::function<void(CContent&)> spoil;
    };
    const Case cases[] = {
        {"unknown format",
         [](CContent& c) { c.getDisplaySettings()->setFormat(static_cast<DiscFormat>(3)); }},
        {"unknown aspect",
         [](CContent& c) { c.getDisplaySettings()->setAspect(static_cast<AspectRatio>(2)); }},
        {"unknown display format",
         [](CContent& c) { c.getDisplaySettings()->setDisplayFormat(static_cast<DisplayFormat>(0)); }},
        {"id was not set for infile node",
         [](CContent& c) { c.getInfiles()->addInfile(orvo::createObject<CInfile>().get()); }},
        {"unknown infile type",
         [](CContent& c) {
             const orvo::P<CInfile> entry = orvo::createObject<CInfile>();
             // With the id set, a missing id cannot be the reason for the refusal.
             entry->setId("m");
             // One past the last infile type, "hover" with the value 3.
             entry->setType(static_cast<InfileType>(4));
             c.getInfiles()->addInfile(entry.get());
         }},
        {"unknown infile subtype",
         [](CContent& c) {
             const orvo::P<CInfile> entry = orvo::createObject<CInfile>();
             entry->setId("m");
             // A value below the first subtype, where the type case above goes past the last.
             entry->setSubtype(static_cast<InfileSubtype>(-1));
             c.getInfiles()->addInfile(entry.get());
         }},
        {"no id was set for page",
         [](CContent& c) { c.getMenu()->getPages()->addPage(pageWithId("").get()); }},
        {"no infile was set for background tag",
         [](CContent& c) {
             const orvo::P<CPage> page = pageWithId("mainpage");
             // Takes back the infile id that pageWithId has set.
             page->getBackground()->setInfileId("");
             c.getMenu()->getPages()->addPage(page.get());
         }},
        {"button has no width and height",
         [](CContent& c) {
             const orvo::P<CPage> page = pageWithId("mainpage");
             // One zero side is enough for the refusal, though the text names both; the next case
             // has the zero in the height.
             page->addButton(buttonAt(5, 5, 0, 10).get());
             c.getMenu()->getPages()->addPage(page.get());
         }},
        {"button has no width and height",
         [](CContent& c) {
             const orvo::P<CPage> page = pageWithId("mainpage");
             page->addButton(buttonAt(5, 5, 10, 0).get());
             c.getMenu()->getPages()->addPage(page.get());
         }},
        {"sourcefile not set in state node",
         [](CContent& c) {
             const orvo::P<CPage> page = pageWithId("mainpage");
             const orvo::P<CButton> button = buttonAt(5, 5, 10, 10);
             // A new state has no src, which is the defect here.
             button->addState(orvo::createObject<CState>().get());
             page->addButton(button.get());
             c.getMenu()->getPages()->addPage(page.get());
         }},
        {"unknown state name",
         [](CContent& c) {
             const orvo::P<CPage> page = pageWithId("mainpage");
             const orvo::P<CButton> button = buttonAt(5, 5, 10, 10);
             const orvo::P<CState> state = orvo::createObject<CState>();
             // The src has to be there, or its absence could be reported instead of the bad state
             // kind.
             state->setSrc("a.png");
             state->setState(static_cast<StateKind>(2));
             button->addState(state.get());
             page->addButton(button.get());
             c.getMenu()->getPages()->addPage(page.get());
         }},
        {"unknown action type",
         [](CContent& c) {
             const orvo::P<CPage> page = pageWithId("mainpage");
             const orvo::P<CButton> button = buttonAt(5, 5, 10, 10);
             const orvo::P<CAction> action = orvo::createObject<CAction>();
             action->setType(static_cast<ActionType>(5));
             // Uses another list than "onDown", which shows that the actions of this one are
             // checked as well.
             button->addOnLeftAction(action.get());
             page->addButton(button.get());
             c.getMenu()->getPages()->addPage(page.get());
         }},
        {"menupages does not contains no \"mainpage\" id",
         [](CContent& c) { c.getMenu()->getPages()->addPage(pageWithId("intro").get()); }},
    };
    // The untouched content must pass first; otherwise the errors below would prove nothing about
    // their defects.
    EXPECT_EQ(errorOf([&] { content()->toString(); }), "<no error>");
    for (const Case& c : cases) {
        // A new content for each case, so that no defect is carried into the next one.
        const orvo::P<CContent> spoilt = content();
        c.spoil(*spoilt);
        EXPECT_EQ(errorOf([&] { spoilt->toString(); }), c.error);
    }
}

TEST(MenuXmlWrite, TheMainPageIsLookedForAfterEveryPageIsWritten)
{
    const orvo::P<CPages> pages = orvo::createObject<CPages>();
    // An empty list is exempt from the main page check.
    EXPECT_EQ(printed(*pages, "pages"), "<pages />\n");
    pages->addPage(pageWithId("intro").get());
    TiXmlElement element("pages");
    // The element is kept outside the call, because what the writer put into it before throwing is
    // examined next. The "intro" page is already there, so the check comes after the writing, and
    // a caller that catches the error holds a partly filled element.
    EXPECT_EQ(errorOf([&] { pages->write(&element); }), "menupages does not contains no \"mainpage\" id");
    // Asserts instead of expecting, since the next line goes through this pointer.
    ASSERT_TRUE(element.FirstChildElement("page"));
    EXPECT_STREQ(element.FirstChildElement("page")->Attribute("id"), "intro");
    // The comparison is exact.
    const orvo::P<CPages> capitals = orvo::createObject<CPages>();
    capitals->addPage(pageWithId("MainPage").get());
    EXPECT_EQ(errorOf([&] { printed(*capitals, "pages"); }),
              "menupages does not contains no \"mainpage\" id");
    // The same list becomes valid once the page is added, here in second place, so the main page
    // need not be the first.
    pages->addPage(pageWithId("mainpage").get());
    EXPECT_EQ(errorOf([&] { printed(*pages, "pages"); }), "<no error>");
}

// Runs the seven pairs of conversions through one table. Each pair must agree in both directions
// over its whole range and refuse the values directly outside it.
TEST(MenuXmlWrite, ValueTextsBothWays)
{
    struct Case {
        std::function<orvo::String(std::int32_t)> toText;
        std::function<std::int32_t(const orvo::String&)> fromText;
        // The texts belong to consecutive values from here on. Display formats start at 1, the
        // others at 0.
        std::int32_t first;
        std::vector<const char*> texts;
        const char* toError;
        // Kept apart from toError because the two aspect functions differ in their texts: "unknown
        // aspect" and "unknown aspect ratio".
        const char* fromError;
    };
    const Case cases[] = {
        {stateToText, stateFromText, 0, {"normal", "hover"}, "unknown state name", "unknown state name"},
        {actionTypeToText,
         actionTypeFromText,
         0,
         {"play", "select", "back", "page", "playall"},
         "unknown action type",
         "unknown action type"},
        {infileTypeToText,
         infileTypeFromText,
         0,
         {"movie", "background", "dependent", "hover"},
         "unknown infile type",
         "unknown infile type"},
        {infileSubtypeToText,
         infileSubtypeFromText,
         0,
         {"movie", "slideshow", "edited-movie", "background", "theme-m3d"},
         "unknown infile subtype",
         "unknown infile subtype"},
        {displayFormatToText,
         displayFormatFromText,
         1,
         {"pal", "ntsc"},
         "unknown display format",
         "unknown display format"},
        {formatToText, formatFromText, 0, {"dvd", "minidvd", "bluray"}, "unknown format", "unknown format"},
        {aspectToText, aspectFromText, 0, {"169", "43"}, "unknown aspect", "unknown aspect ratio"},
    };
    for (const Case& c : cases) {
        // For display formats this is 1 + 2 - 1 = 2, so 1 and 2 are tried as valid values, and 0
        // and 3 must be refused below.
        const auto last = c.first + static_cast<std::int32_t>(c.texts.size()) - 1;
        for (std::int32_t value = c.first; value <= last; ++value) {
            const char* text = c.texts[static_cast<std::size_t>(value - c.first)];
            EXPECT_EQ(testsupport::utf8(c.toText(value)), text);
            EXPECT_EQ(c.fromText(text), value);
        }
        EXPECT_EQ(errorOf([&] { c.toText(c.first - 1); }), c.toError);
        EXPECT_EQ(errorOf([&] { c.toText(last + 1); }), c.toError);
        // Exact and case-sensitive: a capital, a blank, the empty text.
        const std::string first = c.texts[0];
        // Subtracting 32 turns a lower-case ASCII letter into its capital, "dvd" into "Dvd". For
        // the aspect text "169" it turns the digit into a control character, which is just as
        // wrong a text.
        for (const std::string& wrong :
             {std::string(1, char(first[0] - 32)) + first.substr(1), first + " ", std::string()}) {
            EXPECT_EQ(errorOf([&] { c.fromText(orvo::String(wrong.c_str())); }), c.fromError) << wrong;
        }
    }
    // errorOf returns only the text and accepts any framework exception, so the class and its type
    // name need a catch of their own.
    try {
        formatFromText("DVD");
        // Without this line a call that throws nothing would pass unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const CDiscMenuError& error) {
        EXPECT_EQ(testsupport::utf8(error.getType()), "Error");
    }
}

} // namespace
