/*
 * Checks how an XML list of credits modules becomes named, ready-built pages. Most tests pass a
 * fragment to parse(), which writes it to a temporary file and reads it back with a parser made
 * for one type and one screen aspect; the pages are then examined by index through rectOf() and
 * textOf(). Positions are in page units, where a page is 100 wide and 100 / aspect high. The last
 * test runs the same parser over the data file shipped with the program.
 */
#include "halv/CreditsWizardEditModulesListParser.h"

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicElement.h"
#include "graphics/GraphicText.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/richtext/richtextbuffer.h>

#include <string>

namespace {

using halv::CCreditsWizardEditModulesListParser;

// At this aspect a page is 100 / (16 / 9) = 56.25 units high.
constexpr double kWide = 16.0 / 9.0;

// Type 0 selects the "ct_scrolling" modules and type 1 the "ct_fading" ones. The fragment goes in
// as it is, so a caller can also pass broken XML.
orvo::P<CCreditsWizardEditModulesListParser>
parse(const testsupport::TempDir& dir, const std::string& modules, std::int32_t type, double aspect = kWide)
{
    const std::string path = dir.file("creditsmodules.xml");
    // Mode "w" empties an existing file, so a test may call this repeatedly with one directory.
    wxFFile file(wxString::FromUTF8(path), "w");
    file.Write(wxString::FromUTF8("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<skin><creditsmodules>" +
                                  modules + "</creditsmodules></skin>"));
    // Closing flushes the buffered text; the parser opens the file by name and could otherwise
    // read it incomplete.
    file.Close();
    auto parser = orvo::createObject<CCreditsWizardEditModulesListParser>(type, aspect);
    parser->parse(wxFileName(wxString::FromUTF8(path)));
    return parser;
}

// Elements report a centre and a size, so the upper left corner is worked out: a centre x of 50
// with a width of 50 gives x = 25.
graphics::CDoubleRect rectOf(const orvo::P<graphics::CGraphicDocument>& document, int index)
{
    const orvo::P<graphics::CGraphicElement> element = document->getElement(index);
    const graphics::CDoublePoint centre = element->getCenter();
    const graphics::CDoubleSize size = element->getSize();
    return graphics::CDoubleRect(centre.x - size.width / 2, centre.y - size.height / 2, size.width,
                                 size.height);
}

// An element that is no text yields a marker instead of a null dereference, so a wrong element
// type shows up as a readable mismatch.
wxString textOf(const orvo::P<graphics::CGraphicDocument>& document, int index)
{
    auto* text = dynamic_cast<graphics::CGraphicText*>(document->getElement(index).get());
    return text ? text->getPlainText() : wxString("<not text>");
}

TEST(CreditsModules, ModulesOfTheOtherTypeAndWithoutNamesAreSkipped)
{
    testsupport::TempDir dir;
    const std::string modules =
        R"(<module type="ct_fading" textid="m.fade" text="Fade"><text textid="t" text="F"/></module>)"
        R"(<module type="ct_scrolling" textid="m.noname"><text textid="t" text="lost"/><image/></module>)"
        R"(<module type="ct_scrolling" textid="m.scroll" text="Scroll"><text textid="t" text="S"/><image/><other/></module>)"
        R"(<module type="CT_SCROLLING" textid="m.case" text="Case"/>)";
    // Of the four modules only "m.scroll" is left: the first has the other type, the second has no
    // text attribute to serve as its name, and the last fails because the type is compared with
    // case.
    const auto scrolling = parse(dir, modules, 0);
    ASSERT_EQ(scrolling->getModuleCount(), 1);
    EXPECT_EQ(scrolling->getModuleName(0), "Scroll");
    // The module has three children, but the unknown "other" adds no element.
    ASSERT_EQ(scrolling->getDocument(0)->getElementCount(), 2);
    EXPECT_EQ(textOf(scrolling->getDocument(0), 0), "S");
    EXPECT_EQ(scrolling->getDocument(0)->getElement(1)->getType(), graphics::kTypeImage);
    const auto fading = parse(dir, modules, 1);
    ASSERT_EQ(fading->getModuleCount(), 1);
    EXPECT_EQ(fading->getModuleName(0), "Fade");
}

TEST(CreditsModules, TextsAndBoundsAsWritten)
{
    testsupport::TempDir dir;
    const std::string modules =
        R"(<module type="ct_fading" textid="m" text="M">)"
        R"(<text text="" textid="x"/>)"
        R"(<text size="30" align="center" weight="bold" style="italic" color="#FF0000" textid="k" text="Big">)"
        R"(<bounds x="0.25" y="0.5" width="0.5" height="0.25"/></text>)"
        R"(<image><bounds x="0.1" y="0.2" width="0.3" height="0.4"/></image>)"
        R"(</module>)";
    // The same fractions are read for two page heights, 56.25 and 75, which shows that only
    // vertical values depend on the aspect: y = 0.5 becomes 28.125 and then 37.5.
    for (const double aspect : {kWide, 4.0 / 3.0}) {
        const auto parser = parse(dir, modules, 1, aspect);
        ASSERT_EQ(parser->getModuleCount(), 1);
        const orvo::P<graphics::CGraphicDocument> page = parser->getDocument(0);
        ASSERT_EQ(page->getElementCount(), 3);
        // An empty text attribute is replaced by this placeholder.
        EXPECT_EQ(textOf(page, 0), "Edit me");
        // Without bounds an element measures one page unit each way at the origin, whatever the
        // aspect; this is not the fraction 1.0, which would fill the page.
        const graphics::CDoubleRect one = rectOf(page, 0);
        EXPECT_DOUBLE_EQ(one.x, 0);
        EXPECT_DOUBLE_EQ(one.y, 0);
        EXPECT_DOUBLE_EQ(one.width, 1);
        EXPECT_DOUBLE_EQ(one.height, 1);
        const double screen = 100 / aspect;
        const graphics::CDoubleRect big = rectOf(page, 1);
        EXPECT_NEAR(big.x, 25, 1e-9);
        EXPECT_NEAR(big.y, 0.5 * screen, 1e-9);
        EXPECT_NEAR(big.width, 50, 1e-9);
        EXPECT_NEAR(big.height, 0.25 * screen, 1e-9);
        const graphics::CDoubleRect picture = rectOf(page, 2);
        EXPECT_NEAR(picture.y, 0.2 * screen, 1e-9);
        EXPECT_NEAR(picture.height, 0.4 * screen, 1e-9);

        auto* text = dynamic_cast<graphics::CGraphicText*>(page->getElement(1).get());
        ASSERT_TRUE(text && text->getRichTextBuffer());
        EXPECT_EQ(text->getPlainText(), "Big");
        wxRichTextAttr style;
        // Position 0 is the first character, so this reads the style its text really carries.
        ASSERT_TRUE(text->getRichTextBuffer()->GetStyle(0, style));
        EXPECT_EQ(style.GetTextColour(), wxColour(255, 0, 0));
        EXPECT_EQ(style.GetFontSize(), 30);
        EXPECT_EQ(style.GetFontWeight(), wxFONTWEIGHT_BOLD);
        EXPECT_EQ(style.GetFontStyle(), wxFONTSTYLE_ITALIC);
    }
}

// Each line of a text is a paragraph of its own, styled alike: a line break
// inside one paragraph is measured as one line and drawn over the next.
TEST(CreditsModules, EachLineOfATextIsAParagraphStyledAlike)
{
    testsupport::TempDir dir;
    // The breaks are written as &#10; because XML turns a literal newline inside an attribute into
    // a space, while the character reference survives.
    const auto parser =
        parse(dir,
              R"(<module type="ct_fading" textid="m" text="M">)"
              R"(<text size="16" align="center" color="#00FF00" textid="n" text="One&#10;Two&#10;Three">)"
              R"(<bounds x="0.1" y="0.2" width="0.8" height="0.5"/></text></module>)",
              1);
    ASSERT_EQ(parser->getModuleCount(), 1);
    auto* text = dynamic_cast<graphics::CGraphicText*>(parser->getDocument(0)->getElement(0).get());
    ASSERT_TRUE(text && text->getRichTextBuffer());
    wxRichTextBuffer* buffer = text->getRichTextBuffer();
    ASSERT_EQ(buffer->GetParagraphCount(), 3);
    const char* lines[] = {"One", "Two", "Three"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(buffer->GetParagraphText(i), lines[i]);
        // The end of a paragraph takes up one position too, so the three lines start at 0, 4 and
        // 8.
        const long start = buffer->XYToPosition(0, i);
        wxRichTextAttr style;
        ASSERT_TRUE(buffer->GetStyle(start, style)) << i;
        EXPECT_EQ(style.GetAlignment(), wxTEXT_ALIGNMENT_CENTRE) << i;
        EXPECT_EQ(style.GetTextColour(), wxColour(0, 255, 0)) << i;
        EXPECT_EQ(style.GetFontSize(), 16) << i;
    }
}

// "left" is no number, so module B is dropped whole; A and C stay in file order and C moves up to
// index 1.
TEST(CreditsModules, ABadBoundsValueSkipsOnlyItsModule)
{
    testsupport::TempDir dir;
    const auto parser =
        parse(dir,
              R"(<module type="ct_fading" textid="a" text="A"><text textid="t" text="1"/></module>)"
              R"(<module type="ct_fading" textid="b" text="B"><image><bounds x="left"/></image></module>)"
              R"(<module type="ct_fading" textid="c" text="C"><text textid="t" text="3"/></module>)",
              1);
    ASSERT_EQ(parser->getModuleCount(), 2);
    EXPECT_EQ(parser->getModuleName(0), "A");
    EXPECT_EQ(parser->getModuleName(1), "C");
}

// Neither a file that does not exist nor one that is not well-formed throws; both leave the list
// empty.
TEST(CreditsModules, MissingOrMalformedFilesGiveNoModules)
{
    testsupport::TempDir dir;
    auto parser = orvo::createObject<CCreditsWizardEditModulesListParser>(0, kWide);
    parser->parse(wxFileName(wxString::FromUTF8(dir.file("none.xml"))));
    EXPECT_EQ(parser->getModuleCount(), 0);
    EXPECT_EQ(parse(dir, "<module type=", 0)->getModuleCount(), 0);
}

TEST(CreditsModules, TheInstalledFileOffersFiveModulesOfEachType)
{
    // The macro has to expand to a string literal, as it is joined to the path by placing the two
    // side by side.
    const wxFileName installed(VELMORA_SOURCE_DATA "/skins/default/creditsmodules.xml");
    for (const std::int32_t type : {0, 1}) {
        auto parser = orvo::createObject<CCreditsWizardEditModulesListParser>(type, kWide);
        parser->parse(installed);
        ASSERT_GE(parser->getModuleCount(), 5) << type;
        for (int i = 0; i < parser->getModuleCount(); ++i) {
            const orvo::P<graphics::CGraphicDocument> page = parser->getDocument(i);
            EXPECT_GT(page->getElementCount(), 0);
            for (int e = 0; e < page->getElementCount(); ++e) {
                // Finding the placeholder would mean a text was left empty in the data file.
                // Pictures pass, since textOf() gives its marker for them.
                EXPECT_NE(textOf(page, e), "Edit me") << "every text has its own";
                const graphics::CDoubleRect r = rectOf(page, e);
                EXPECT_GE(r.x, 0);
                // The small allowance absorbs rounding from the way back from centre and size to
                // edges; scrolling pages must fit one screen as well.
                EXPECT_LE(r.x + r.width, 100 + 1e-9);
                EXPECT_LE(r.y + r.height, 100 / kWide + 1e-9);
            }
        }
    }
}

} // namespace
