// The table element: structure edits, layout and paint modes, its XML with
// damaged grids.

#include "ElementTestSupport.h"

#include "graphics/GraphicTable.h"
#include "graphics/GraphicText.h"
#include "graphics/WXError.h"
#include "graphics/XmlValues.h"
#include "orvo/Exceptions.h"
#include "wxutil/WxString.h"

#include <gtest/gtest.h>

#include <wx/richtext/richtextbuffer.h>
#include <wx/sstream.h>

using namespace graphics;
using namespace elementtest;

namespace {

// Tables are built here and then handed to a document as a second pointer to the same object, so a
// test can still read row heights and columns through its own pointer after the document has been
// painted. Columns come before rows throughout: getCell(column, row), and despite its name
// setRowColumnCount(3, 1) makes three columns and one row.
orvo::P<CGraphicTable> table()
{
    return orvo::P<CGraphicTable>(new CGraphicTable(), orvo::takeOver);
}

// A temporary text element turns the plain string into rich text, and its buffer is then set on
// the cell. The cell must already exist, since the result of getCell is used unchecked.
void setCellText(CGraphicTable& t, int column, int row, const wxString& text, bool bold = false)
{
    CGraphicText holder;
    holder.setText(text, bold);
    t.getCell(column, row)->setRichTextBuffer(holder.getRichTextBuffer());
}

// Hidden columns are included, unlike in getSize().width. The vectors are compared exactly, so the
// tests use widths that scale without rounding.
std::vector<double> widths(const CGraphicTable& t)
{
    std::vector<double> w;
    for (int c = 0; c < t.getColumnCount(); ++c) {
        w.push_back(t.getColumn(c)->getWidth());
    }
    return w;
}

// Reads a document holding one table node given as text.
orvo::P<CGraphicDocument> readTable(const wxString& tableXml)
{
    wxXmlDocument xml;
    wxStringInputStream in("<graphic-document>" + tableXml + "</graphic-document>");
    // A malformed string is reported here but does not stop the helper. Errors thrown by readXml
    // below pass through to the caller, which the test for damaged grids relies on.
    EXPECT_TRUE(xml.Load(in));
    orvo::P<CGraphicDocument> doc = CGraphicDocument::create();
    doc->readXml(xml.GetRoot(), CBase64Resources::create().get());
    return doc;
}

// Two rows and two columns, so a complete grid has four cells.
const char* const kRowsAndCols = "<rows><row height=\"10\"/><row height=\"12\"/></rows>"
                                 "<cols><col width=\"20\" visible=\"true\" name=\"a\"/>"
                                 "<col width=\"30\" visible=\"true\" name=\"b\"/></cols>";

} // namespace

TEST(TableElement, ColumnWidthsOnInsertAndResize)
{
    REQUIRE_DISPLAY();
    // Zero, negative and very small widths fall back to 20. The 0.00005 case shows that the limit
    // lies a little above zero, not at it.
    struct Case {
        double width;
        double expected;
    } cases[] = {{0, 20}, {-5, 20}, {0.00005, 20}, {7.5, 7.5}};
    for (const Case& c : cases) {
        auto t = table();
        t->setRowColumnCount(1, 2);
        // Two columns go in at index 1, behind the existing one, which makes three. Cells of the
        // new columns must know their own position, as checked for column 2, row 1.
        t->insertColumns(1, 2, c.width);
        ASSERT_EQ(t->getColumnCount(), 3) << c.width;
        EXPECT_DOUBLE_EQ(t->getColumn(1)->getWidth(), c.expected) << c.width;
        EXPECT_DOUBLE_EQ(t->getColumn(2)->getWidth(), c.expected) << c.width;
        EXPECT_EQ(t->getCell(2, 1)->getColumnIndex(), 2);
        EXPECT_EQ(t->getCell(2, 1)->getRowIndex(), 1);
    }

    auto t = table();
    t->setRowColumnCount(3, 1);
    t->getColumn(0)->setExtent(10);
    t->getColumn(1)->setExtent(20);
    t->getColumn(1)->setVisible(false);
    t->getColumn(2)->setExtent(30);
    // 10 + 30 = 40: the hidden column's 20 is left out.
    EXPECT_DOUBLE_EQ(t->getSize().width, 40);
    // The factor comes from the visible width, 80 / 40 = 2, but applies to the hidden column too:
    // 10, 20, 30 become 20, 40, 60, and the visible ones add up to 80 again.
    t->setSize(80, 15);
    EXPECT_EQ(widths(*t), (std::vector<double>{20, 40, 60}));
    EXPECT_DOUBLE_EQ(t->getSize().width, 80);
    EXPECT_DOUBLE_EQ(t->getSize().height, 15);
    // No visible width: the widths stay instead of becoming "nan".
    auto hidden = table();
    hidden->setRowColumnCount(2, 1);
    hidden->getColumn(0)->setExtent(0);
    hidden->getColumn(1)->setExtent(25);
    hidden->getColumn(1)->setVisible(false);
    // The visible width is 0 here, so a factor of 50 / 0 would be infinite and 0 times it not a
    // number.
    hidden->setSize(50, 10);
    EXPECT_EQ(widths(*hidden), (std::vector<double>{0, 25}));
}

TEST(TableElement, InsertRowsCopiesHeightAndCharacterStyle)
{
    REQUIRE_DISPLAY();
    auto empty = table();
    empty->insertColumns(0, 2, 10);
    // There is no row to copy from yet, so the new rows get a height of 10 and empty cells.
    empty->insertRows(0, 2);
    ASSERT_EQ(empty->getRowCount(), 2);
    EXPECT_DOUBLE_EQ(empty->getRow(1)->getHeight(), 10.0);
    EXPECT_TRUE(empty->getCell(1, 1)->isEmpty());

    auto t = table();
    t->insertColumns(0, 2, 10);
    t->appendRow(17);
    setCellText(*t, 1, 0, "bold", true);
    // The rows go in behind row 0 and take over its height of 17. Column 1 also passes on its bold
    // style without the text, while column 0, which had no text, stays empty.
    t->insertRows(1, 2);
    ASSERT_EQ(t->getRowCount(), 3);
    for (int r : {1, 2}) {
        EXPECT_DOUBLE_EQ(t->getRow(r)->getHeight(), 17) << r;
        EXPECT_TRUE(t->getCell(0, r)->isEmpty()) << r;
        wxRichTextBuffer* copy = t->getCell(1, r)->getRichTextBuffer();
        ASSERT_TRUE(copy) << r;
        EXPECT_TRUE(copy->GetText().empty());
        EXPECT_EQ(copy->GetDefaultStyle().GetFontWeight(), wxFONTWEIGHT_BOLD) << r;
    }
    EXPECT_EQ(t->getRow(2)->getIndex(), 2);
}

TEST(TableElement, LayoutHiddenColumnsAndPaintModes)
{
    REQUIRE_DISPLAY();
    auto t = table();
    t->setRowColumnCount(3, 2);
    t->getColumn(0)->setExtent(60);
    t->getColumn(1)->setExtent(40);
    t->getColumn(1)->setVisible(false);
    t->getColumn(2)->setExtent(60);
    t->getRow(0)->setExtent(10);
    t->getRow(1)->setExtent(10);
    setCellText(*t, 0, 0, "A cell with enough words to need several lines");
    setCellText(*t, 1, 0, "hidden");
    setCellText(*t, 2, 1, "Below");
    // With a size of 120 x 20 the table covers x from 10 to 130 and y from 10 to 30 on the page.
    // The visible widths already add up to 120, so setSize leaves them as they are.
    t->setCenter(70, 20);
    t->setSize(120, 20);
    orvo::P<CGraphicDocument> doc = CGraphicDocument::create();
    doc->addElement(orvo::P<CGraphicElement>(t.get()));

    const wxImage output = paintOnWhite(200, 240, *doc, 0);
    rendertest::saveScreenshot(output, "elements_table_output.png");
    // The tall cell grew its row; the hidden column took no room.
    EXPECT_GT(t->getRow(0)->getLaidOutHeight(), 20);
    EXPECT_GT(t->getRow(1)->getLaidOutHeight(), 10); // "Below" needs more than 10 too
    // 60 + 60 from the two visible columns; the hidden 40 is not counted.
    EXPECT_DOUBLE_EQ(t->getColumn(2)->getOrigin().x, 120);
    EXPECT_FALSE(t->findColumnAt(CDoublePoint(70, 5)) == t->getColumn(1));
    // Points are relative to the table's top left corner. x = 70 lies beyond the first column's
    // 60, and the hidden column is skipped, so column 2 is hit.
    EXPECT_EQ(t->findColumnAt(CDoublePoint(70, 5)), t->getColumn(2));
    EXPECT_EQ(t->findCellAt(CDoublePoint(70, 5)), t->getCell(2, 0));
    EXPECT_EQ(t->findRowAt(CDoublePoint(5, t->getRow(0)->getLaidOutHeight() + 3)), t->getRow(1));
    // The second row starts below the element's height: drawn only in mode 5.
    const double rowTop = 10 + t->getRow(0)->getLaidOutHeight();
    // The page must be tall enough for the second row, or the search for its text would run off
    // the bitmap.
    ASSERT_LT(rowTop + 12, 240);
    // Column 2 starts at 10 + 60 = 70 on the page, which is where "Below" is drawn.
    const wxRect below(70, int(rowTop), 60, 12);
    EXPECT_GT(find(output, wxRect(10, 10, 60, 20), isDark).count, 30);
    EXPECT_EQ(find(output, below, isDark).count, 0);

    const wxImage grid = paintOnWhite(200, 240, *doc, 5);
    rendertest::saveScreenshot(grid, "elements_table_grid.png");
    EXPECT_GT(find(grid, below, isDark).count, 10);
    // Accepts channels from 109 to 147, which leaves out both white paper and black text.
    auto gridGrey = [](const wxColour& c) {
        return std::abs(c.Red() - 128) < 20 && std::abs(c.Green() - 128) < 20 &&
               std::abs(c.Blue() - 128) < 20;
    };
    // Dotted lines along the top edge and below the first row.
    EXPECT_GT(find(grid, wxRect(10, 10, 120, 1), gridGrey).count, 20);
    EXPECT_GT(find(grid, wxRect(10, int(rowTop), 120, 1), gridGrey).count, 20);
    EXPECT_EQ(find(output, wxRect(10, int(rowTop), 120, 1), gridGrey).count, 0);

    // The hidden column keeps its cell and its XML.
    orvo::P<CGraphicDocument> back = roundTrip(*doc);
    auto* read = dynamic_cast<CGraphicTable*>(back->getElement(0).get());
    ASSERT_TRUE(read);
    ASSERT_EQ(read->getColumnCount(), 3);
    EXPECT_FALSE(read->getColumn(1)->isVisible());
    ASSERT_TRUE(read->getCell(1, 0)->getRichTextBuffer());
    EXPECT_EQ(read->getCell(1, 0)->getRichTextBuffer()->GetText(), "hidden");
}

TEST(TableElement, EmptyTableShowsItsPlaceholderInTheEditorOnly)
{
    REQUIRE_DISPLAY();
    auto t = table();
    // Columns alone do not make a table filled: without rows it still counts as empty.
    t->insertColumns(0, 2, 80);
    t->setCenter(90, 40);
    t->setSize(160, 60);
    orvo::P<CGraphicDocument> doc = CGraphicDocument::create();
    doc->addElement(orvo::P<CGraphicElement>(t.get()));
    EXPECT_EQ(find(paintOnWhite(180, 80, *doc, 0), wxRect(0, 0, 180, 80), isNotWhite).count, 0);
    const wxImage editor = paintOnWhite(180, 80, *doc, 1);
    rendertest::saveScreenshot(editor, "elements_table_placeholder.png");
    // The element covers x from 10 to 170 and y from 10 to 70. The searched area lies inside that,
    // so an outline along the edge would not be enough to pass.
    EXPECT_GT(find(editor, wxRect(20, 15, 140, 50), isNotWhite).count, 100);
}

TEST(TableElement, ReadingDamagedGrids)
{
    REQUIRE_DISPLAY();
    // One cell too few and one too many: both read as full 2 x 2 grids.
    const wxString cell = "<cell margin=\"1\" vertical-align=\"center\"/>";
    for (int count : {3, 5}) {
        wxString cells;
        for (int i = 0; i < count; ++i) {
            cells += cell;
        }
        orvo::P<CGraphicDocument> doc =
            readTable(wxString("<table>") + kRowsAndCols + "<cells>" + cells + "</cells></table>");
        ASSERT_EQ(doc->getElementCount(), 1) << count;
        auto* t = dynamic_cast<CGraphicTable*>(doc->getElement(0).get());
        ASSERT_TRUE(t);
        ASSERT_EQ(t->getRowCount(), 2);
        ASSERT_EQ(t->getColumnCount(), 2);
        // With three cells the last place is filled by a default cell with alignment 0. With five,
        // the fourth is read as "center", which is 1, and the extra one is dropped.
        EXPECT_EQ(t->getCell(1, 1)->getVerticalAlignment(), count == 3 ? 0 : 1) << count;
        EXPECT_EQ(t->getCell(0, 1)->getVerticalAlignment(), 1);
        // It lays out and paints without going past its rows.
        paintOnWhite(100, 60, *doc, 5);
    }

    // "table-content" reads as a table too; a missing "vertical-align" fails
    // the read of the document.
    EXPECT_EQ(readTable("<table-content/>")->getElement(0)->getType(), kTypeTable);
    // Caught by hand because the message is checked too; ADD_FAILURE covers the case that nothing
    // is thrown. The three absent cells are not the cause, since short grids are filled up.
    try {
        readTable(wxString("<table>") + kRowsAndCols + "<cells><cell margin=\"1\"/></cells></table>");
        ADD_FAILURE() << "no error";
    } catch (const wxutil::CWXError& e) {
        EXPECT_EQ(e.getMessage(), "VerticalAlignFromXml. Unknown Align String");
    }
    EXPECT_EQ(VerticalAlignFromXml("Bottom"), 2);
    EXPECT_THROW(VerticalAlignFromXml(""), wxutil::CWXError);
    // Writing is more lenient than reading: a value out of range gives a word instead of an
    // exception.
    EXPECT_EQ(VerticalAlignToXml(7), "unknown");
}

TEST(TableElement, XmlRoundTrip)
{
    REQUIRE_DISPLAY();
    auto t = table();
    t->setRowColumnCount(2, 1);
    t->getColumn(0)->setExtent(12.5);
    t->getColumn(1)->setHiddenByTheme(true);
    t->getColumn(1)->setContentId("col-id");
    t->getRow(0)->setContentId("row-id");
    t->getCell(1, 0)->setVerticalAlignment(2);
    t->getCell(1, 0)->setMargin(1.5);
    setCellText(*t, 0, 0, "x");
    orvo::P<CGraphicDocument> doc = CGraphicDocument::create();
    doc->addElement(orvo::P<CGraphicElement>(t.get()));
    // The node belongs to a static document inside roundTrip, so it has to be examined before the
    // next call replaces that document's root.
    wxXmlNode* written = nullptr;
    orvo::P<CGraphicDocument> back = roundTrip(*doc, &written);
    wxXmlNode* cols = findXmlChild(findXmlChild(written, "table"), "cols");
    ASSERT_TRUE(cols);
    // The attribute is left out for an ordinary column and written only for the one hidden by the
    // theme.
    EXPECT_FALSE(cols->GetChildren()->HasAttribute("hidden-by-theme"));
    EXPECT_TRUE(cols->GetChildren()->GetNext()->HasAttribute("hidden-by-theme"));
    auto* read = dynamic_cast<CGraphicTable*>(back->getElement(0).get());
    ASSERT_TRUE(read);
    EXPECT_DOUBLE_EQ(read->getColumn(0)->getWidth(), 12.5);
    EXPECT_TRUE(read->getColumn(1)->isHiddenByTheme());
    EXPECT_EQ(read->getColumn(1)->getContentId(), "col-id");
    EXPECT_EQ(read->getRow(0)->getContentId(), "row-id");
    EXPECT_EQ(read->getCell(1, 0)->getVerticalAlignment(), 2);
    EXPECT_DOUBLE_EQ(read->getCell(1, 0)->getMargin(), 1.5);
    EXPECT_EQ(read->getCell(0, 0)->getRichTextBuffer()->GetText(), "x");
    // Without a name or content id the caption is the column's index. A name is added in brackets,
    // and column 1 shows its content id instead of its index.
    EXPECT_EQ(read->getColumn(0)->getCaption(), "0");
    read->getColumn(0)->setName("Name");
    EXPECT_EQ(read->getColumn(0)->getCaption(), "0 (Name)");
    EXPECT_EQ(read->getColumn(1)->getCaption(), "col-id");
}
