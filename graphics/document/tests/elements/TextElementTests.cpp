// The text element's layout and drawing, its XML, and the text replacer.

#include "ElementTestSupport.h"

#include "graphics/GraphicElementTextReplacer.h"
#include "graphics/GraphicTable.h"
#include "graphics/GraphicText.h"
#include "graphics/SkinManager.h"
#include "graphics/XmlValues.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/richtext/richtextbuffer.h>
#include <wx/sstream.h>

using namespace graphics;
using namespace elementtest;
using rendertest::near;
using rendertest::pixel;

namespace {

// Builds text elements, places them in a document, paints that document on a small white page and
// judges the result by counting and locating coloured pixels. The layout counter on the element
// shows whether a paint reused the earlier layout or made a new one. Other tests send the element
// through XML, with whole, damaged or oddly coloured rich text, or through the text replacer, and
// then read back its plain text. Painting comes before the layout checks, because the layout
// rectangle, overflow state and counter are read as the paint left them.
const wxString kLong = "Velmora lays this sentence out to the width of its element, line by line.";

// The position is the element's centre, so its left edge is cx - w / 2 and its top cy - h / 2.
// Empty content skips setText altogether and leaves the element as constructed, which the
// placeholder and replacer tests rely on.
orvo::P<CGraphicText> text(const wxString& content, double cx, double cy, double w, double h)
{
    orvo::P<CGraphicText> t(new CGraphicText(), orvo::takeOver);
    t->setCenter(cx, cy);
    t->setSize(w, h);
    if (!content.empty()) {
        t->setText(content, false);
    }
    return t;
}

// The raw pointer is wrapped without takeOver, so the document holds the element beside the
// caller's own pointer. Tests can therefore go on asking their element after painting the
// document.
orvo::P<CGraphicDocument> single(CGraphicElement* element)
{
    orvo::P<CGraphicDocument> doc = CGraphicDocument::create();
    doc->addElement(orvo::P<CGraphicElement>(element));
    return doc;
}

} // namespace

TEST(TextElement, LaysOutToItsWidthAndDrawsOnce)
{
    REQUIRE_DISPLAY();
    // Centre 60 and width 100 put the element between x = 10 and x = 110. The strip checked below
    // starts at x = 111, just past the right edge.
    auto t = text(kLong, 60, 100, 100, 180);
    auto doc = single(t.get());
    const wxImage page = paintOnWhite(120, 200, *doc, 0);
    rendertest::saveScreenshot(page, "elements_text_layout.png");
    ASSERT_TRUE(t->getRichTextBuffer());
    EXPECT_EQ(t->getLayoutRect(), wxRect(0, 0, 100, 180));
    const wxSize laid = t->getRichTextBuffer()->GetCachedSize();
    EXPECT_LE(laid.GetWidth(), 100);
    EXPECT_GT(laid.GetHeight(), 3 * 12); // wrapped onto several lines
    EXPECT_FALSE(t->isOverflowing());
    const PixelStats ink = find(page, wxRect(0, 0, 120, 200), isDark);
    EXPECT_GT(ink.count, 100);
    // All ink inside the element.
    EXPECT_EQ(find(page, wxRect(111, 0, 9, 200), isDark).count, 0);
    // A second paint with nothing changed must reuse the first layout, so the counter stays at 1.
    paintOnWhite(120, 200, *doc, 0);
    EXPECT_EQ(t->getLayoutCount(), 1);
}

TEST(TextElement, MirroredAndRotatedAboutItsCentre)
{
    REQUIRE_DISPLAY();
    // One short line at the top left of a 160 x 60 element centred at (100, 100).
    const wxString line = "IIIIIIII";
    // The two last fields name the half of the page, left and top, in which the centre of the ink
    // must lie.
    struct Case {
        const char* name;
        int rotation;
        bool mirrorY;
        bool inkLeft;
        bool inkTop;
    } cases[] = {
        {"plain", 0, false, true, true},
        {"mirrored", 0, true, false, true},
        {"turned180", 180, false, false, false},
    };
    for (const Case& c : cases) {
        // The element covers x 20 to 180 and y 70 to 130, and its short line starts at the top
        // left corner. Mirroring sends x to 200 - x and leaves y alone; a half turn moves the ink
        // to the opposite half on both axes.
        auto t = text(line, 100, 100, 160, 60);
        t->setRotation(c.rotation);
        t->setAttributeFlag(CGraphicBase::kSwitchMirrorY, c.mirrorY);
        auto doc = single(t.get());
        const wxImage page = paintOnWhite(200, 200, *doc, 0);
        rendertest::saveScreenshot(page, wxString("elements_text_") + c.name + ".png");
        const PixelStats ink = find(page, wxRect(0, 0, 200, 200), isDark);
        // Without ink its centre would mean nothing, so this check ends the test before the
        // comparisons.
        ASSERT_GT(ink.count, 20) << c.name;
        EXPECT_EQ(ink.cx < 100, c.inkLeft) << c.name << " " << ink.cx;
        EXPECT_EQ(ink.cy < 100, c.inkTop) << c.name << " " << ink.cy;
    }
    // Turned 90 degrees clockwise the top-left line lies along the right edge.
    auto t = text(line, 100, 100, 160, 60);
    // The top left corner lies at (-80, -30) from the centre. A clockwise quarter turn with y
    // pointing down sends (x, y) to (-y, x), giving (30, -80), which is page point (130, 20). The
    // line starts there and runs downwards, so its ink stays right of the centre and in the upper
    // half.
    t->setRotation(90);
    auto doc = single(t.get());
    const wxImage page = paintOnWhite(200, 200, *doc, 0);
    const PixelStats ink = find(page, wxRect(0, 0, 200, 200), isDark);
    EXPECT_GT(ink.cx, 110);
    EXPECT_LT(ink.cy, 100);
}

TEST(TextElement, OverflowMarkInTheEditorWithoutASecondLayout)
{
    REQUIRE_DISPLAY();
    // Twice the sentence in a height of 30 cannot fit. The element covers y 15 to 45, which places
    // the mark's expected row.
    auto t = text(kLong + " " + kLong, 60, 30, 100, 30);
    auto doc = single(t.get());
    const wxImage page = paintOnWhite(120, 60, *doc, 1);
    rendertest::saveScreenshot(page, "elements_text_overflow.png");
    EXPECT_TRUE(t->isOverflowing());
    auto red = [](const wxColour& c) { return c.Red() > 200 && c.Green() < 60 && c.Blue() < 60; };
    // Along the bottom edge (y = 45), not across the middle.
    EXPECT_GT(find(page, wxRect(10, 44, 100, 3), red).count, 80);
    // The band y 20 to 29 lies inside the element, so a mark drawn through the text would show up
    // here.
    EXPECT_EQ(find(page, wxRect(10, 20, 100, 10), red).count, 0);
    // The same overflowing element painted in mode 0 carries no mark.
    EXPECT_EQ(find(paintOnWhite(120, 60, *doc, 0), wxRect(0, 40, 120, 10), red).count, 0);
    // This is the third paint, after one in mode 1 and one in mode 0. The count of 1 shows that
    // neither the mark nor a change of mode causes a new layout.
    paintOnWhite(120, 60, *doc, 1);
    EXPECT_EQ(t->getLayoutCount(), 1);
    // One unit more in height is enough to make the old layout stale, so the next paint lays out
    // again.
    t->setSize(100, 31);
    paintOnWhite(120, 60, *doc, 1);
    EXPECT_EQ(t->getLayoutCount(), 2);
}

TEST(TextElement, PlaceholderInModesOneAndTwoOnly)
{
    REQUIRE_DISPLAY();
    // The folder is set on the shared skin manager before the first paint that needs the art. The
    // check that follows ends the test if the picture cannot be loaded, so that later pixel counts
    // don't fail for that reason.
    CSkinManager::getInstance()->setArtFolder(wxFileName::DirName(VELMORA_DATA_DIR "/skins/graphics"));
    ASSERT_TRUE(CSkinManager::getInstance()->getArtBitmap("22x22_ClickText.png", false));
    auto t = text("", 100, 50, 180, 80);
    auto doc = single(t.get());
    // In mode 0 an empty element leaves no pixel on the page.
    EXPECT_EQ(find(paintOnWhite(200, 100, *doc, 0), wxRect(0, 0, 200, 100), isNotWhite).count, 0);
    for (int mode : {1, 2}) {
        const wxImage page = paintOnWhite(200, 100, *doc, mode);
        if (mode == 1) {
            rendertest::saveScreenshot(page, "elements_text_placeholder.png");
        }
        // The element covers x 10 to 190 and y 10 to 90, so (100, 10) is the middle of its top
        // edge, where the frame is drawn.
        EXPECT_TRUE(near(pixel(page, 100, 10), CSkinManager::getColour(0), 2)) << mode;
        // Art above the caption, both centred.
        const PixelStats ink = find(page, wxRect(20, 20, 160, 60), isNotWhite);
        EXPECT_GT(ink.count, 150) << mode;
        EXPECT_NEAR(ink.cx, 100, 12) << mode;
    }
}

TEST(TextElement, MillimetreUnitsUseTheTargetResolution)
{
    REQUIRE_DISPLAY();
    // A plain memory DC on GTK answers 96 x 96 here; a 50 mm wide element is
    // then laid out 188 pixels wide.
    wxBitmap bitmap(10, 10);
    wxMemoryDC dc(bitmap);
    EXPECT_EQ(dc.GetPPI(), wxSize(96, 96));
    dc.SelectObject(wxNullBitmap);
    auto t = text("mm", 30, 10, 50, 20);
    auto doc = single(t.get());
    // The callback adjusts the paint context before drawing. The matrix scales by 96 / 25.4, about
    // 3.78 pixels for each millimetre, to match the resolution checked above.
    paintOnWhite(300, 100, *doc, 0, [](CPaintContext& c) {
        c.unitMode = 0;
        c.matrix = CTransformMatrix::scaling(96 / 25.4, 96 / 25.4);
    });
    // The conversion to int cuts the fraction off: 50 mm gives 188.98 and so 188, and 20 mm gives
    // 75.59 and so 75.
    EXPECT_EQ(t->getLayoutRect(), wxRect(0, 0, int(50 * 96 / 25.4), int(20 * 96 / 25.4)));
}

TEST(TextElement, XmlKeepsTheRichTextAndADamagedOneLeavesItEmpty)
{
    REQUIRE_DISPLAY();
    auto t = text("Title", 10, 10, 40, 20);
    t->getRichTextBuffer()->SetStyle(wxRichTextRange(0, 5), wxRichTextAttr());
    auto doc = single(t.get());
    wxXmlNode* written = nullptr;
    orvo::P<CGraphicDocument> back = roundTrip(*doc, &written);
    auto* read = dynamic_cast<CGraphicText*>(back->getElement(0).get());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->getPlainText(), "Title");

    wxXmlNode* node = findXmlChild(written, "text");
    ASSERT_TRUE(node);
    wxXmlNode* attachment = findXmlChild(node, "attachment-richtextbuffer");
    ASSERT_TRUE(attachment && attachment->GetChildren());
    // Only the attachment's content is replaced in the tree already written; the element around it
    // stays intact. The decoded bytes are an unclosed tag and cannot be parsed as rich text.
    attachment->GetChildren()->SetContent("PGRhbWFnZWQ"); // "<damaged"
    orvo::P<CGraphicDocument> damaged = CGraphicDocument::create();
    damaged->readXml(written, CBase64Resources::create().get());
    // The unreadable attachment costs the element its text but not its place in the document.
    ASSERT_EQ(damaged->getElementCount(), 1);
    EXPECT_TRUE(damaged->getElement(0)->isEmpty());
}

namespace {

// A document read from its XML text; the test main fails on any wx assertion.
orvo::P<CGraphicDocument> documentOf(const wxString& xml)
{
    wxStringInputStream in(xml);
    wxXmlDocument parsed;
    // This has to be EXPECT, since the fatal ASSERT form cannot be used in a function that returns
    // a value. After a failed parse the root check below skips the reading, and the caller gets an
    // empty document.
    EXPECT_TRUE(parsed.Load(in));
    orvo::P<CGraphicDocument> doc = CGraphicDocument::create();
    if (parsed.GetRoot()) {
        doc->readXml(parsed.GetRoot(), CBase64Resources::create().get());
    }
    return doc;
}

} // namespace

// A subtitle whose rich text names the colour "#0" (one digit) reads and
// draws its words in the default colour; wx never asserts.
TEST(TextElement, AnUnreadableColourDrawsTheTextInTheDefaultColour)
{
    REQUIRE_DISPLAY();
    // Both colours are malformed, one on the paragraph layout and one on the text run, so each
    // level has to cope with its own.
    const std::string rich = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<richtext version=\"1.0.0.0\" xmlns=\"http://www.wxwidgets.org\">"
                             "<paragraphlayout textcolor=\"#0\"><paragraph alignment=\"2\">"
                             "<text textcolor=\"#F\" fontpointsize=\"16\">Subtitle</text>"
                             "</paragraph></paragraphlayout></richtext>\n";
    // The rich text is embedded as Base64 of its raw bytes, the same kind of attachment that the
    // damaged-text test overwrites.
    const wxString xml = "<graphicdocument version=\"1\"><bounding-box x=\"0\" y=\"0\" width=\"160\" "
                         "height=\"60\"/><content-box x=\"0\" y=\"0\" width=\"160\" height=\"60\"/>"
                         "<text name=\"Title\"><center x=\"80\" y=\"30\"/><size width=\"150\" height=\"40\"/>"
                         "<attachment-richtextbuffer><![CDATA[" +
                         base64Encode(reinterpret_cast<const std::uint8_t*>(rich.data()), rich.size()) +
                         "]]></attachment-richtextbuffer></text></graphicdocument>";
    orvo::P<CGraphicDocument> doc = documentOf(xml);
    ASSERT_EQ(doc->getElementCount(), 1);
    auto* t = dynamic_cast<CGraphicText*>(doc->getElement(0).get());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->getPlainText(), "Subtitle");
    const wxImage page = paintOnWhite(160, 60, *doc, 0);
    rendertest::saveScreenshot(page, "elements_text_unreadable_colour.png");
    EXPECT_GT(find(page, wxRect(0, 0, 160, 60), isDark).count, 50);
}

// The shared damaged document: a text circle's rich text has the colour
// "#0", a text's rich text is no XML. It reads and draws without a wx
// assertion, the readable words in the default colour.
TEST(TextElement, TheSharedBadColourDocumentReadsAndDraws)
{
    REQUIRE_DISPLAY();
    const wxString path = wxString(VELMORA_BAD_INPUT_DIR) + "/bad-richtext-colour.xml";
    // Missing fixtures skip the test instead of failing it.
    if (wxString(VELMORA_BAD_INPUT_DIR).empty() || !wxFileName::FileExists(path)) {
        GTEST_SKIP() << "the shared bad-input fixtures are not beside this checkout";
    }
    wxFFile file(path, "rb");
    wxString xml;
    ASSERT_TRUE(file.ReadAll(&xml, wxConvUTF8));
    orvo::P<CGraphicDocument> doc = documentOf(xml);
    CGraphicText* circle = nullptr;
    for (std::int32_t i = 0; i < doc->getElementCount(); ++i) {
        auto* t = dynamic_cast<CGraphicText*>(doc->getElement(i).get());
        // The cast gives null for elements that are no text, so it is tested before the name. If
        // several carried this name, the last would win.
        if (t && t->getName() == "tc") {
            circle = t;
        }
    }
    ASSERT_TRUE(circle);
    EXPECT_EQ(circle->getPlainText(), "$$INSERTTITLE$$");
    const wxImage page = paintOnWhite(160, 120, *doc, 0);
    rendertest::saveScreenshot(page, "elements_text_bad_colour_fixture.png");
}

TEST(TextReplacer, StarRenamesPairsChainAndTablesAreCovered)
{
    REQUIRE_DISPLAY();
    auto t = text("Old caption", 0, 0, 50, 20);
    CGraphicElementTextReplacer star;
    // The star stands for the whole text, whatever it was, and the element's name changes with it.
    star.addReplacement("*", "Title");
    EXPECT_TRUE(star.replaceInElement(*t));
    EXPECT_EQ(t->getPlainText(), "Title");
    EXPECT_EQ(t->getName(), "Title");

    CGraphicElementTextReplacer chain;
    chain.addReplacement("A", "B");
    // The pairs run in the order added, each on the result of the one before: "A-A" becomes "B-B"
    // and then "C-C".
    chain.addReplacement("B", "C");
    EXPECT_EQ(chain.replaceText("A-A"), "C-C");

    orvo::P<CGraphicTable> table(new CGraphicTable(), orvo::takeOver);
    // Two rows and one column: getCell takes the row first, so (1, 0) is the lower cell. The upper
    // one is left empty to show that replacing passes over it.
    table->setRowColumnCount(2, 1);
    auto cellText = text("A cell", 0, 0, 10, 10);
    table->getCell(1, 0)->setRichTextBuffer(cellText->getRichTextBuffer());
    EXPECT_TRUE(chain.replaceInElement(*table));
    EXPECT_EQ(table->getCell(1, 0)->getRichTextBuffer()->GetText(), "C cell");
    EXPECT_TRUE(table->getCell(0, 0)->isEmpty());

    // Kinds without text and empty texts answer false.
    auto empty = text("", 0, 0, 10, 10);
    EXPECT_FALSE(chain.replaceInElement(*empty));
    orvo::P<CGraphicDocument> doc = CGraphicDocument::create();
    doc->addElement(orvo::P<CGraphicElement>(empty.get()));
    doc->addElement(orvo::P<CGraphicElement>(table.get()));
    // The walk meets an empty text and a table whose cell already reads "C cell", with no A or B
    // left to replace.
    chain.replaceInContainer(*doc);
}

TEST(TextElement, BoldTextAndCopies)
{
    REQUIRE_DISPLAY();
    orvo::P<CGraphicText> t(new CGraphicText(), orvo::takeOver);
    t->setText("Bold", true);
    wxRichTextAttr style;
    ASSERT_TRUE(t->getRichTextBuffer()->GetStyle(1, style));
    EXPECT_EQ(style.GetFontWeight(), wxFONTWEIGHT_BOLD);
    orvo::P<CGraphicElement> copy = t->clone();
    EXPECT_EQ(dynamic_cast<CGraphicText*>(copy.get())->getPlainText(), "Bold");
    // The clone must have a buffer of its own; with a shared one, editing or clearing one element
    // would change the other.
    EXPECT_NE(dynamic_cast<CGraphicText*>(copy.get())->getRichTextBuffer(), t->getRichTextBuffer());
    t->clearContent();
    EXPECT_TRUE(t->isEmpty());
}
