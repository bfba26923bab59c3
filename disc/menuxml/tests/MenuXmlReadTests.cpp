// The disc-menu reader: every refusal with its text, the parts it skips or
// defaults, and the guards on a text handed to it.

#include "MenuXmlTestSupport.h"

#include "testsupport/StringText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace yrk::discmenuxml;
using menuxmltest::readError;
using menuxmltest::readNode;
using menuxmltest::showFragment;

// Valid display settings without width and height, for the cases in which some other part of the
// content is at fault.
const std::string kDisplay = "<display-settings format=\"dvd\" aspect=\"169\" displayformat=\"pal\" />";

// The attributes go in as raw XML text, so a case can leave one out or misspell it.
std::string entry(const std::string& attributes, const std::string& children)
{
    return "<infile " + attributes + ">" + children + "</infile>";
}

// An entry whose own attributes are all accepted, so that a refusal must come from its children.
std::string movieEntry(const std::string& children)
{
    return entry("id=\"m\" type=\"movie\" subtype=\"movie\"", children);
}

TEST(MenuXmlRead, RefusalsAndTheirTexts)
{
    struct Case {
        const char* what;
        // Each readError instance has this same signature, which lets one table hold cases for
        // different node classes.
        std::string (*read)(const std::string&);
        std::string fragment;
        const char* error;
    };
    // The content rows fix the order of the checks: with everything missing the display settings
    // are named, with only those present the menu is named, and the infiles come last. Names and
    // values are compared with case, so "DVD", "Movie" and "Normal" are refused. For a page id and
    // a state's src an empty value counts as a missing one. A palette colour must be decimal
    // digits throughout: "12a", "-5" and "" all fail, although a colour that is left out
    // altogether is accepted further down.
    const Case cases[] = {
        {"content without children", readError<CContent>, "<content />", "display-settingsnode is missing"},
        {"content without display settings", readError<CContent>, "<content><menu /><infiles /></content>",
         "display-settingsnode is missing"},
        {"content without menu", readError<CContent>, "<content>" + kDisplay + "</content>",
         "menunode is missing"},
        {"content without infiles", readError<CContent>, "<content>" + kDisplay + "<menu /></content>",
         "infilenode is missing"},
        {"format in capitals", readError<CDisplaySettings>,
         "<display-settings format=\"DVD\" aspect=\"169\" displayformat=\"pal\" />", "unknown format"},
        {"no aspect", readError<CDisplaySettings>,
         "<display-settings format=\"dvd\" displayformat=\"pal\" />", "unknown aspect ratio"},
        {"display format 0", readError<CDisplaySettings>,
         "<display-settings format=\"bluray\" aspect=\"43\" displayformat=\"\" />", "unknown display format"},
        {"infile without id", readError<CInfile>,
         entry("type=\"movie\" subtype=\"movie\"", showFragment(true)), "id was not set for infile node"},
        {"infile type", readError<CInfile>,
         entry("id=\"m\" type=\"Movie\" subtype=\"movie\"", showFragment(true)), "unknown infile type"},
        {"infile subtype", readError<CInfile>, entry("id=\"m\" type=\"movie\"", showFragment(true)),
         "unknown infile subtype"},
        {"other child of infile", readError<CInfile>, movieEntry(showFragment(true) + "<title />"),
         "invalid element found in infile node"},
        {"movie without sound", readError<CInfile>, movieEntry(showFragment(false)),
         "video or audio xml was not set in infile node"},
        {"dependent without pictures", readError<CInfile>,
         entry("id=\"m\" type=\"dependent\" subtype=\"movie\"", "<infile />"),
         "video or audio xml was not set in infile node"},
        {"show description's own child", readError<CInfile>, movieEntry("<infile><track /></infile>"),
         "invalid element found in infile node"},
        {"page without id", readError<CPage>, "<page title=\"x\" />", "no id was set for page"},
        {"page with empty id", readError<CPage>, "<page id=\"\" />", "no id was set for page"},
        {"other child of page", readError<CPage>, "<page id=\"p\"><buttons /></page>",
         "unknown childnode in page"},
        {"background without id", readError<CPage>, "<page id=\"p\"><background /></page>",
         "no infile was set for background tag"},
        {"state without name", readError<CState>, "<state src=\"a.png\" />", "statename was not set"},
        {"state name with a capital", readError<CState>, "<state name=\"Normal\" src=\"a.png\" />",
         "unknown state name"},
        {"state without src", readError<CState>, "<state name=\"hover\" src=\"\" />",
         "sourcefile not set in state node"},
        {"button without height", readError<CButton>, "<button x=\"1\" y=\"1\" width=\"1\" />",
         "size constraints were not set in button element"},
        {"action without type", readError<CAction>, "<action target=\"p\" />", "no type is set for action"},
        {"action type", readError<CAction>, "<action type=\"goto\" />", "unknown action type"},
        {"colour with a letter", readError<CDVDPalette>,
         "<dvd-palette><entry index=\"0\" color=\"12a\" /></dvd-palette>", "Error parsing integer."},
        {"colour with a sign", readError<CDVDPalette>,
         "<dvd-palette><entry index=\"1\" color=\"-5\" /></dvd-palette>", "Error parsing integer."},
        {"empty colour", readError<CDVDPalette>,
         "<dvd-palette><entry index=\"2\" color=\"\" /></dvd-palette>", "Error parsing integer."},
    };
    for (const Case& c : cases) {
        // The reader's error arrives as a std::string, so the characters are compared and not the
        // addresses. EXPECT lets the remaining rows run after a failure, and the label tells which
        // row it was.
        EXPECT_EQ(c.read(c.fragment), c.error) << c.what;
    }
}

TEST(MenuXmlRead, SkippedAndDefaultedParts)
{
    // Only "infile" children count; an entry of type "dependent" needs no
    // sound; a chapter without a time is 0.
    const orvo::P<CInfiles> infiles =
        readNode<CInfiles>("<infiles><note />" +
                           movieEntry(showFragment(true) + "<chapters><chapter time=\"1.5\" /><chapter />"
                                                           "<mark time=\"7\" /></chapters>") +
                           entry("id=\"d\" type=\"dependent\" subtype=\"theme-m3d\"", showFragment(false)) +
                           "<Infile /></infiles>");
    // The "note" element and the capitalised "Infile" are both passed over, which leaves the movie
    // and the dependent entry. ASSERT is needed since the next lines fetch entries by index.
    ASSERT_EQ(infiles->getInfileCount(), 2);
    const orvo::P<CInfile> movie = infiles->getInfile(0);
    // Children of "chapters" are not filtered by name: the "mark" element counts as the third
    // chapter and supplies the 7.
    ASSERT_EQ(movie->getChapterCount(), 3);
    EXPECT_EQ(movie->getChapter(0), 1.5);
    EXPECT_EQ(movie->getChapter(1), 0);
    EXPECT_EQ(movie->getChapter(2), 7);
    EXPECT_EQ(movie->getInfile()->getVideoTracklist()->getTrackCount(), 1);
    EXPECT_EQ(infiles->getInfile(1)->getSubtype(), kSubtypeThemeM3d);

    // Width and height that are absent or no number are 0.
    const orvo::P<CDisplaySettings> display = readNode<CDisplaySettings>(
        "<display-settings format=\"bluray\" aspect=\"43\" displayformat=\"ntsc\" width=\"abc\" />");
    EXPECT_EQ(display->getFormat(), kBluray);
    EXPECT_EQ(display->getAspect(), kAspect43);
    EXPECT_EQ(display->getDisplayFormat(), kNtsc);
    EXPECT_EQ(display->getWidth(), 0);
    EXPECT_EQ(display->getHeight(), 0);

    // A button without "states" has none; its coordinates are C numbers
    // and its states' rectangles whole numbers.
    const orvo::P<CButton> bare =
        readNode<CButton>("<button x=\"1.5e1\" y=\"2,5\" width=\"abc\" height=\"4\" />");
    // Leaving out "states" is allowed, unlike leaving out one of the four size attributes, which
    // the table above shows to be refused.
    EXPECT_EQ(bare->getStateCount(), 0);
    // The exponent is understood: 1.5e1 is 15.
    EXPECT_EQ(bare->getX(), 15);
    // The scan stops at the comma, so "2,5" gives 2 and never 2.5, whatever decimal sign the
    // locale uses.
    EXPECT_EQ(bare->getY(), 2);
    EXPECT_EQ(bare->getWidth(), 0);
    // A button's id may be missing and reads as empty; a page or an infile entry without one is
    // refused.
    EXPECT_TRUE(bare->getId()->isEmpty());
    const orvo::P<CState> state = readNode<CState>(
        "<state name=\"normal\" src=\"a.png\" rect_x=\"7.9\" rect_y=\"x\" rect_height=\"-3\" />");
    // Reading stops at the point, so 7.9 becomes 7 and is not rounded up to 8.
    EXPECT_EQ(state->getX(), 7);
    EXPECT_EQ(state->getY(), 0);
    EXPECT_EQ(state->getWidth(), 0);
    // A negative size is kept as it stands; the reader does not check the range of a state's
    // rectangle.
    EXPECT_EQ(state->getHeight(), -3);

    // Actions: "play" reads a target too; "playall" neither target nor
    // infile id; an absent chapter keeps 0.
    const orvo::P<CButton> button =
        readNode<CButton>("<button x=\"1\" y=\"1\" width=\"1\" height=\"1\" id=\"b\"><states /><onSelect>"
                          "<action type=\"play\" infile-id=\"m\" target=\"t\" /><other type=\"playall\" "
                          "target=\"t\" infile-id=\"m\" />"
                          "</onSelect><onUp><action type=\"back\" /></onUp></button>");
    // Both children of onSelect count, also the one named "other": the type attribute makes an
    // action here, not the element name.
    ASSERT_EQ(button->getActionCount(CButton::kOnSelect), 2);
    const orvo::P<CAction> play = button->getAction(CButton::kOnSelect, 0);
    EXPECT_EQ(testsupport::utf8(play->getTarget()), "t");
    EXPECT_EQ(play->getChapter(), 0);
    const orvo::P<CAction> all = button->getAction(CButton::kOnSelect, 1);
    EXPECT_EQ(all->getType(), kActionPlayAll);
    // The fragment does give this action a target and an infile id; the reader drops both because
    // of its type.
    EXPECT_TRUE(all->getTarget()->isEmpty());
    EXPECT_TRUE(all->getInfileId()->isEmpty());
    EXPECT_EQ(button->getActionCount(CButton::kOnUp), 1);
    // A direction whose element is missing has an empty list, so it can be asked for its count
    // without a check.
    EXPECT_EQ(button->getActionCount(CButton::kOnLeft), 0);

    // Palette entries need a usable index; a missing colour is 0; the
    // later of two entries for a slot wins.
    const orvo::P<CDVDPalette> palette = readNode<CDVDPalette>(
        "<dvd-palette><entry index=\"2\" color=\"7\" /><entry color=\"5\" /><entry index=\"3\" color=\"5\" />"
        "<entry index=\"-1\" color=\"5\" /><entry index=\"x\" color=\"5\" /><entry index=\"1\" />"
        "<entry index=\"0\" color=\"4294967295\" /><entry index=\"2\" color=\"9\" /></dvd-palette>");
    // 4294967295 is 0xFFFFFFFF, the largest value 32 bits can hold, so a colour must be read as an
    // unsigned number.
    EXPECT_EQ(palette->getEntry(0), 0xFFFFFFFFu);
    // Slot 1 is named by an entry that has no colour, which gives 0 and no error.
    EXPECT_EQ(palette->getEntry(1), 0u);
    // Slot 2 first receives 7 and then 9 from the last entry.
    EXPECT_EQ(palette->getEntry(2), 9u);

    // A page reads a repeated background again over the same node; a menu
    // without pages has none, and only "page" children are pages.
    const orvo::P<CPage> page = readNode<CPage>(
        "<page id=\"p\"><background infile-id=\"a\" /><hover /><background infile-id=\"b\" /></page>");
    // The first background's "a" is replaced by "b"; the unknown-child error is not raised for a
    // repeated background.
    EXPECT_EQ(testsupport::utf8(page->getBackground()->getInfileId()), "b");
    // A hover element may lack its infile id, while a background without one is refused.
    EXPECT_TRUE(page->getHover()->getInfileId()->isEmpty());
    // The page stands directly under "menu" instead of inside "pages", so it is not found.
    EXPECT_EQ(readNode<CMenu>("<menu><page id=\"p\" /></menu>")->getPages()->getPageCount(), 0);
    EXPECT_EQ(
        readNode<CPages>("<pages><page id=\"a\" /><intro /><page id=\"mainpage\" /></pages>")->getPageCount(),
        2);
}

TEST(MenuXmlRead, TextsHandedToTheReaderAreGuarded)
{
    // Goes through CContent::fromString, the entry point for a whole text, where the other tests
    // read single nodes from fragments. The length is passed along explicitly, and Latin-1 maps
    // each byte to one character, so the text keeps its size.
    const auto errorOfText = [](const std::string& text) {
        return menuxmltest::errorOf(
            [&] { CContent::fromString(orvo::String::fromLatin1(text.data(), int(text.size()))); });
    };
    // The smallest accepted document comes first: it shows that the errors below stem from the
    // texts and not from the way they are handed over.
    EXPECT_EQ(errorOfText("<content>" + kDisplay + "<menu /><infiles /></content>"), "<no error>");
    // One character past the limit. The text is nothing but blanks, so the size has to be checked
    // before the parser can call the document empty.
    EXPECT_EQ(errorOfText(std::string(CContent::kMaxTextLength + 1, ' ')), "disc menu description too large");
    // Only the first five characters are compared; what follows is the parser's own description of
    // the mismatched tag.
    EXPECT_EQ(errorOfText("<content><menu></content>").substr(0, 5), "Error");
    EXPECT_EQ(errorOfText(""), "Error document empty. (row 0, column 0)");
    // TinyXML descends into nested elements by recursion, so depth costs stack and has to be
    // limited before parsing. The hundred elements are never closed, yet the expected error names
    // the depth and not the missing end tags.
    std::string deep;
    for (int i = 0; i < 100; ++i) {
        deep += "<a>";
    }
    EXPECT_EQ(errorOfText("<content>" + deep + "</content>"), "XML text nested too deeply");
}

} // namespace
