// The table control in a real window: hit zones, cursors, selection by
// mouse and keys, the column-border drag, the text editor over a cell, and
// the table operations through the control's own history.

#include "DialogTestSupport.h"
#include "TableTestSupport.h"

#include "graphics/GraphicFigures.h"
#include "graphics/SkinManager.h"
#include "graphics/components/EditTextDialog.h"
#include "graphics/components/TableCtrl.h"
#include "graphics/components/TableOperations.h"
#include "orvo/Exceptions.h"

#include <gtest/gtest.h>
#include <wx/richtext/richtextbuffer.h>

#include <cmath>

namespace {

using namespace dialogtests;
using namespace tabletests;

struct TableControl : testing::Test {
    void SetUp() override
    {
        loadResources();
        CSkinManager::getInstance()->setArtFolder(wxFileName::DirName(VELMORA_DATA_DIR "/skins/graphics"));
        // The frame has no parent, so TearDown has to destroy it. The control is its child and
        // goes with it, which is why control needs no deletion of its own.
        frame = new wxFrame(nullptr, wxID_ANY, "table", wxPoint(30, 30), wxSize(640, 420));
        control = new CTableCtrl(nullptr, frame, 107);
        frame->Show();
        // The frame's first size and paint events have to be handled before a table is loaded,
        // because the tests calculate pixel positions from the control's geometry.
        testsupport::letToolkitWork(5);
        // Each test starts with four columns and five rows, 20 cells. The columns are 20 wide and
        // the table's corner is at (10, 10), so the column borders lie at 30, 50, 70 and 90. The
        // temporary table may go after this line because the control works on a copy.
        load(makeTable(4, 5).get());
    }
    void TearDown() override
    {
        // Destroy on a top-level window only queues it for deletion. The toolkit needs a turn to
        // carry that out before the next test opens its own frame.
        frame->Destroy();
        testsupport::letToolkitWork(3);
    }
    void load(CGraphicTable* table)
    {
        control->setTable(table);
        testsupport::letToolkitWork(3);
    }
    // Window x of a document x.
    double windowX(double x) { return control->documentToScreen(CDoublePoint(x, 0)).x; }
    // The window centre of a cell.
    wxPoint centreOf(int column, int row)
    {
        // The rectangle is in document units, so its centre has to be mapped to the window.
        // Cutting it to whole pixels does no harm this far from the cell's borders.
        const CDoubleRect rect = control->getCellRect(control->getCell(column, row).get());
        const CDoublePoint at = control->documentToScreen(rect.getCenter());
        return wxPoint(int(at.x), int(at.y));
    }
    // A press always reports the left button as down. A move does so only when left is passed,
    // which is what separates a drag from plain hovering; a release reports it as up.
    void mouse(wxEventType type, const wxPoint& at, bool ctrl = false, bool left = false)
    {
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.SetControlDown(ctrl);
        event.SetLeftDown(left || type == wxEVT_LEFT_DOWN);
        event.SetEventObject(control);
        control->GetEventHandler()->ProcessEvent(event);
    }
    void click(const wxPoint& at, bool ctrl = false)
    {
        mouse(wxEVT_LEFT_DOWN, at, ctrl);
        mouse(wxEVT_LEFT_UP, at, ctrl);
    }
    // Handlers may read the key code or the Unicode character, so both are filled. A key-down sent
    // this way is not followed by a character event, so tests choose the type themselves:
    // wxEVT_KEY_DOWN for Tab, Return and the arrows, wxEVT_CHAR for typed characters.
    void key(wxEventType type, int code, bool shift = false)
    {
        wxKeyEvent event(type);
        event.m_keyCode = code;
        event.m_uniChar = wxChar(code);
        event.SetShiftDown(shift);
        event.SetId(control->GetId());
        event.SetEventObject(control);
        control->GetEventHandler()->ProcessEvent(event);
    }
    // Counts over all column indices, hidden columns included, so a full table of this fixture
    // gives 20.
    int markedCount()
    {
        int count = 0;
        for (int r = 0; r < control->getRowCount(); ++r) {
            for (int c = 0; c < control->getColumnCount(); ++c) {
                count += control->isCellSelected(c, r) ? 1 : 0;
            }
        }
        return count;
    }
    bool cursorIs(wxStockCursor id)
    {
        // IsSameAs compares the shared data behind the cursors, not their pictures. It holds only
        // if the control took its cursor from the same skin manager.
        return control->GetCursor().IsSameAs(CSkinManager::getInstance()->getCursor(id));
    }

    ScriptRunner runner;
    wxFrame* frame = nullptr;
    CTableCtrl* control = nullptr;
};

TEST_F(TableControl, SetsUpAsAViewOfACopyOneMillimetrePerUnit)
{
    EXPECT_TRUE(control->getShowRulers());
    EXPECT_EQ(control->getScrollBarMode(), CView::kBarsBoth);
    CPaintContext context(nullptr, nullptr);
    control->getViewParams(context);
    EXPECT_EQ(context.mode, 5);
    const CDoubleRect client = control->getClientArea();
    // The client area starts at (42, 22). The tests use points outside it for the headers: y = 10
    // hits the column headers, x = 10 or 20 the row headers, and (10, 10) the corner.
    EXPECT_EQ(client.x, 42);
    EXPECT_EQ(client.y, 22);
    // The table's corner at the top left of the view area, a unit a millimetre.
    const CDoubleRect area = control->getViewArea(true);
    const CDoublePoint corner = control->documentToScreen(CDoublePoint(10, 10));
    EXPECT_NEAR(corner.x, area.x, 1e-6);
    EXPECT_NEAR(corner.y, area.y, 1e-6);
    // Column 0 runs from 10 to 30, so its width in pixels must be 20 times the pixels per
    // millimetre.
    EXPECT_NEAR(windowX(30) - windowX(10), 20 * control->getPixelsPerMillimetre().x, 1e-6);
    // The laid-out table answers hit tests at once.
    EXPECT_EQ(control->findCellAt(control->getCell(1, 1)->getBounds().getCenter()), control->getCell(1, 1));
    orvo::P<CGraphicTable> source = makeTable(2, 2);
    control->setTable(source.get());
    // Different pointers show that a copy was made. The inserted column then shows that the copy
    // is independent, as the source keeps its two columns.
    EXPECT_NE(control->getTable(), source.get());
    control->insertCols(0, 1);
    EXPECT_EQ(source->getColumnCount(), 2) << "the source stays as it was";
}

TEST_F(TableControl, BorderCursorAndTheHiddenColumnsBorders)
{
    // The right edge of column 0: the table's corner at 10 plus a width of 20.
    const double edge = windowX(30);
    const int y = 10;
    struct Case {
        int offset;
        wxStockCursor cursor;
    };
    for (const Case& c : {Case{3, wxCURSOR_SIZEWE}, Case{-3, wxCURSOR_SIZEWE}, Case{4, wxCURSOR_HAND}}) {
        // Rounds away from the edge before adding the offset, so a fraction never brings the point
        // closer than the case says. With an edge at 100.4, offset 3 gives 104, -3 gives 97 and 4
        // gives 105.
        const int x = c.offset > 0 ? int(std::ceil(edge)) + c.offset : int(std::floor(edge)) + c.offset;
        mouse(wxEVT_MOTION, wxPoint(x, y));
        EXPECT_TRUE(cursorIs(c.cursor)) << "offset " << c.offset;
    }
    mouse(wxEVT_MOTION, wxPoint(10, 60));
    EXPECT_TRUE(cursorIs(wxCURSOR_HAND)) << "the row header";
    // Column 1 hidden: no border at its old edge, column 2's right edge
    // follows column 0's.
    control->setColumnVisible(1, false);
    control->updateLayout();
    // Columns 0, 2 and 3 now end at 30, 50 and 70. The hidden column also has its place at 30, but
    // the answer there must be 0. At 50 it is 2, the column's index in the table and not its place
    // among the visible ones; 90, the old right end, is past the table.
    EXPECT_EQ(control->findColumnBorderAt(int(std::lround(windowX(30)))), 0);
    EXPECT_EQ(control->findColumnBorderAt(int(std::lround(windowX(50)))), 2);
    EXPECT_EQ(control->findColumnBorderAt(int(std::lround(windowX(90)))), -1);
    EXPECT_NEAR(control->getTable()->getTopLeft().x, 10, 1e-9) << "the corner stays";
}

TEST_F(TableControl, TheBorderDragResizesToWholeUnitsRightOfTheLeftEdge)
{
    // Calculated once for all cases, since each newly loaded table has the same size and lies in
    // the same place.
    const int border = int(std::lround(windowX(30)));
    struct Case {
        double releaseAt;
        double width;
    };
    // The new width is the release point minus the left edge at 10, cut to whole units: 20.7 gives
    // 10.7 and so 10. A release on the left edge would give 0 and one at 5 would give -5; both
    // leave the column at 20.
    for (const Case& c : {Case{10 + 10.7, 10}, Case{10, 20}, Case{5, 20}}) {
        load(makeTable(4, 5).get());
        // Read after loading, so the check below counts only what the drag adds, whatever loading
        // does to the history.
        const int steps = control->getHistory()->getCount();
        mouse(wxEVT_LEFT_DOWN, wxPoint(border, 10));
        EXPECT_TRUE(control->isDraggingBorder());
        const wxPoint release(int(windowX(c.releaseAt)), 10);
        mouse(wxEVT_MOTION, release, false, true);
        EXPECT_TRUE(cursorIs(wxCURSOR_SIZEWE));
        mouse(wxEVT_LEFT_UP, release);
        EXPECT_FALSE(control->isDraggingBorder());
        EXPECT_EQ(control->getColumn(0)->getWidth(), c.width) << "release at " << c.releaseAt;
        // A drag that changes the width is one step, however the pointer moved. One that leaves it
        // at 20 must not add an empty step.
        EXPECT_EQ(control->getHistory()->getCount(), steps + (c.width != 20 ? 1 : 0));
    }
    // A capture lost ends the drag the same way.
    load(makeTable(4, 5).get());
    mouse(wxEVT_LEFT_DOWN, wxPoint(border, 10));
    mouse(wxEVT_MOTION, wxPoint(int(windowX(10 + 15.2)), 10), false, true);
    // No release follows a lost capture, so the width has to come from the last move: 25.2 - 10 =
    // 15.2, cut to 15.
    wxMouseCaptureLostEvent lost(control->GetId());
    lost.SetEventObject(control);
    control->GetEventHandler()->ProcessEvent(lost);
    EXPECT_FALSE(control->isDraggingBorder());
    EXPECT_EQ(control->getColumn(0)->getWidth(), 15);
}

TEST_F(TableControl, CornerHeadersAndCellsMarkAsTheRulesSay)
{
    const wxPoint corner(10, 10);
    click(corner);
    // The corner decides by the state of the current cell: if it is unmarked all 4 x 5 = 20 cells
    // become marked, otherwise all are cleared.
    EXPECT_EQ(markedCount(), 20) << "the current cell was unmarked";
    click(corner);
    EXPECT_EQ(markedCount(), 0) << "the current cell was marked";

    // 60 is the middle of column 2, which runs from 50 to 70, well away from the borders where a
    // press would start a drag.
    const wxPoint header(int(windowX(60)), 10);
    click(header);
    EXPECT_EQ(markedCount(), 5);
    EXPECT_TRUE(control->isCellSelected(2, 4));
    click(header);
    EXPECT_EQ(markedCount(), 5) << "cleared, then marked again";
    // Without Ctrl a click clears the old marks first, so a marked column ends up marked again.
    // With Ctrl the marks stay, and the click can take the column out.
    click(header, true);
    EXPECT_EQ(markedCount(), 0) << "Ctrl-click unmarks";

    click(wxPoint(20, centreOf(0, 3).y));
    // One cell in each of the four columns. The marks of a plain header click replace what was
    // there before.
    EXPECT_EQ(markedCount(), 4);
    EXPECT_TRUE(control->isCellSelected(3, 3));

    click(centreOf(2, 1));
    EXPECT_EQ(control->getCurrentCell(), CDoublePoint(2, 1));
    // A plain click makes the cell current and clears the marks; the current cell itself does not
    // count as marked.
    EXPECT_EQ(markedCount(), 0);
    click(centreOf(0, 4), true);
    EXPECT_TRUE(control->isCellSelected(0, 4));
    EXPECT_EQ(control->getCurrentCell(), CDoublePoint(2, 1)) << "Ctrl-click keeps the current cell";
}

TEST_F(TableControl, ADragSelectionKeepsItsExtentBackOverTheStartCell)
{
    mouse(wxEVT_LEFT_DOWN, centreOf(0, 1));
    mouse(wxEVT_MOTION, centreOf(1, 1), false, true);
    mouse(wxEVT_MOTION, centreOf(2, 2), false, true);
    // The block reaches from the start cell (0, 1) to (2, 2): three columns by two rows. Moving
    // back up to row 1 shrinks it to three by one.
    EXPECT_EQ(markedCount(), 6);
    mouse(wxEVT_MOTION, centreOf(2, 1), false, true);
    EXPECT_EQ(markedCount(), 3);
    mouse(wxEVT_MOTION, centreOf(0, 1), false, true);
    mouse(wxEVT_LEFT_UP, centreOf(0, 1));
    // Back on the start cell the block does not shrink to a single cell but keeps its last extent,
    // the three cells of row 1.
    EXPECT_EQ(markedCount(), 3);
    for (int c = 0; c < 3; ++c) {
        EXPECT_TRUE(control->isCellSelected(c, 1));
    }
    // Without a press in the control nothing is selected.
    mouse(wxEVT_MOTION, centreOf(3, 3), false, true);
    // The move reports the button as held, but the release above ended the drag, so the marks must
    // not grow.
    EXPECT_EQ(markedCount(), 3);
}

TEST_F(TableControl, KeysMoveOverVisibleColumnsAndStopAtTheEnds)
{
    control->setColumnVisible(1, false);
    control->updateLayout();
    struct Case {
        CDoublePoint from;
        int key;
        bool shift;
        CDoublePoint to;
    };
    // Column 1 is hidden, so a step between columns 0 and 2 skips it. Tab goes on to the next row
    // after the last column, and Shift+Tab goes back to the end of the row before. The arrows stay
    // within their row or column, and at the first and last cell of the table Tab stops too.
    const Case cases[] = {
        {{0, 0}, WXK_TAB, false, {2, 0}},   {{3, 0}, WXK_TAB, false, {0, 1}},
        {{3, 4}, WXK_TAB, false, {3, 4}},   {{0, 0}, WXK_TAB, true, {0, 0}},
        {{0, 2}, WXK_TAB, true, {3, 1}},    {{2, 2}, WXK_LEFT, false, {0, 2}},
        {{0, 2}, WXK_LEFT, false, {0, 2}},  {{0, 2}, WXK_RIGHT, false, {2, 2}},
        {{3, 2}, WXK_RIGHT, false, {3, 2}}, {{2, 0}, WXK_UP, false, {2, 0}},
        {{2, 4}, WXK_DOWN, false, {2, 4}},  {{2, 2}, WXK_DOWN, false, {2, 3}},
    };
    for (const Case& c : cases) {
        // Each case sets its own start, so a wrong move in one does not disturb the next.
        control->setCurrentCell(c.from.x, c.from.y);
        key(wxEVT_KEY_DOWN, c.key, c.shift);
        EXPECT_EQ(control->getCurrentCell(), c.to)
            << "key " << c.key << " from " << c.from.x << "," << c.from.y;
    }
    // Clamped above only.
    control->setCurrentCell(9, 9);
    // Both indices are brought down to the last ones, column 3 and row 4.
    EXPECT_EQ(control->getCurrentCell(), CDoublePoint(3, 4));
    // Deleting columns past the current one moves it to the last column.
    control->deleteCols(2, 2);
    // Columns 2 and 3 are gone, so the last index is 1. That column is hidden, which shows that
    // the limit counts hidden columns as well.
    EXPECT_EQ(control->getCurrentCell(), CDoublePoint(1, 4));
}

TEST_F(TableControl, ALetterOpensTheEditorWithItAndReturnMovesOnAfterOk)
{
    control->setCurrentCell(1, 1);
    wxString seen;
    runner.modal = [&](wxTopLevelWindow* window) {
        auto* editor = dynamic_cast<CEditTextDialog*>(window);
        EXPECT_TRUE(editor);
        // ASSERT macros return without a value and cannot be used in a lambda that returns an int.
        // The explicit Cancel ends the script instead of dereferencing a null editor.
        if (!editor) {
            return int(wxID_CANCEL);
        }
        EXPECT_FALSE(editor->GetMenuBar());
        EXPECT_TRUE(editor->GetToolBar());
        seen = editor->getTextControl()->GetValue();
        editor->getTextControl()->SetValue("Edited");
        return int(wxID_OK);
    };
    // The editor runs modally inside the key handler, so seen and the cell's text are final when
    // this call returns.
    key(wxEVT_CHAR, 'A');
    // The typed letter is put in front of the cell's text \"1,1\"; it does not replace it.
    EXPECT_EQ(seen, "A1,1");
    EXPECT_EQ(cellText(control->getCell(1, 1).get()), "Edited");
    EXPECT_EQ(control->getUndoOperation()->getName(), "Change text");
    EXPECT_EQ(control->getCurrentCell(), CDoublePoint(1, 1)) << "a letter does not move on";
    // The script is still set, so an editor opened by mistake would be accepted and the count
    // would rise to 2.
    key(wxEVT_CHAR, '#');
    EXPECT_EQ(control->getHistory()->getCount(), 1) << "other characters do nothing";

    // Return opens the editor too, but with the cell's text alone. After OK the current cell moves
    // one column to the right.
    key(wxEVT_KEY_DOWN, WXK_RETURN);
    EXPECT_EQ(seen, "Edited") << "no first input";
    EXPECT_EQ(control->getCurrentCell(), CDoublePoint(2, 1));
    runner.modal = [](wxTopLevelWindow*) { return int(wxID_CANCEL); };
    key(wxEVT_KEY_DOWN, WXK_RETURN);
    EXPECT_EQ(control->getCurrentCell(), CDoublePoint(2, 1)) << "Cancel stays";
    // The two steps are the edit by letter and the edit by Return. The second counts although it
    // set the same text again.
    EXPECT_EQ(control->getHistory()->getCount(), 2);
    // Two undos are needed to get behind both edits; the single redo then brings back only the
    // first, which already says \"Edited\".
    control->undo();
    control->undo();
    EXPECT_EQ(cellText(control->getCell(1, 1).get()), "1,1");
    control->redo();
    EXPECT_EQ(cellText(control->getCell(1, 1).get()), "Edited");
}

TEST_F(TableControl, StructuralStepsUndoAndRedoThroughSnapshots)
{
    // Fetched once and used again after undo, so the test also relies on undo changing this table
    // in place and not putting another one into the control.
    CGraphicTable* table = control->getTable();
    // An unusual height and a content id mark rows 1 and 2, so the undo of their deletion can be
    // checked for more than the cells' text.
    table->getRow(1)->setExtent(14);
    table->getRow(2)->setContentId("second");
    control->setCurrentCell(3, 4);

    control->insertCols(1, 2);
    EXPECT_EQ(control->getColumnCount(), 6);
    EXPECT_EQ(control->getColumn(1)->getWidth(), 20);
    EXPECT_NEAR(table->getTopLeft().x, 10, 1e-9);
    EXPECT_EQ(control->getUndoOperation()->getName(), "Insert columns");
    control->undo();
    EXPECT_EQ(control->getColumnCount(), 4);
    // The table goes from six columns back to four, and its top left corner must not shift while
    // its width changes.
    EXPECT_NEAR(table->getTopLeft().x, 10, 1e-9) << "the corner stays on undo";
    control->redo();
    EXPECT_EQ(control->getColumnCount(), 6);
    control->undo();

    control->deleteRows(1, 2);
    EXPECT_EQ(control->getRowCount(), 3);
    // Rows 1 and 2 are gone and three remain, so the current row 4 moves to the new last row, 2.
    // Column 3 still exists and stays.
    EXPECT_EQ(control->getCurrentCell(), CDoublePoint(3, 2));
    control->undo();
    // Stops here if the rows are not back, as the lines below read cells and rows that would not
    // exist.
    ASSERT_EQ(control->getRowCount(), 5);
    EXPECT_EQ(cellText(control->getCell(0, 1).get()), "0,1");
    EXPECT_EQ(cellText(control->getCell(3, 2).get()), "3,2");
    // The snapshot has to bring back the rows' own properties as well: the height set through
    // setExtent and the id set at the start.
    EXPECT_EQ(control->getRow(1)->getHeight(), 14);
    EXPECT_EQ(control->getRow(2)->getContentId(), "second");

    control->resizeColumn(2, 35);
    EXPECT_EQ(control->getColumn(2)->getWidth(), 35);
    control->undo();
    EXPECT_EQ(control->getColumn(2)->getWidth(), 20);

    control->exchangeRows(2, 3);
    EXPECT_EQ(cellText(control->getCell(0, 2).get()), "0,3");
    control->undo();
    EXPECT_EQ(cellText(control->getCell(0, 2).get()), "0,2");
    control->redo();
    // Both rows are checked, because a redo that only copied one row over the other would pass
    // with a single check.
    EXPECT_EQ(cellText(control->getCell(0, 2).get()), "0,3");
    EXPECT_EQ(cellText(control->getCell(0, 3).get()), "0,2");
    // Undo past the beginning does nothing.
    while (control->getUndoOperation()) {
        // Only the redone exchange is left to undo, as the steps before it were undone one by one.
        control->undo();
    }
    control->undo();
    EXPECT_EQ(control->getColumnCount(), 4);
}

TEST_F(TableControl, CellStepsSaveAndRestoreTheCellsWithTheirFormatting)
{
    // These pointers are used throughout the test, across undo as well, so undo must refill the
    // same cell objects instead of creating new ones.
    Cell* first = control->getCell(0, 0).get();
    Cell* second = control->getCell(1, 0).get();
    Cell* empty = control->getCell(2, 0).get();
    empty->clearContent();
    wxRichTextAttr red;
    red.SetTextColour(*wxRED);
    // Limits the attribute to the text colour, so that applying it leaves font and weight as they
    // are.
    red.SetFlags(wxTEXT_ATTR_TEXT_COLOUR);
    first->getRichTextBuffer()->SetStyle(first->getRichTextBuffer()->GetOwnRange(), red);

    orvo::P<COperationGraphicTableCellClear> clear(new COperationGraphicTableCellClear("Clear cells"),
                                                   orvo::takeOver);
    clear->addObject(first);
    clear->addObject(second);
    // The operation works on the cells added to it, not on the marked cells, so the test needs no
    // selection.
    ASSERT_TRUE(control->runOperation(clear.get()));
    EXPECT_TRUE(first->isEmpty());
    EXPECT_TRUE(second->isEmpty());
    control->undo();
    EXPECT_EQ(cellText(first), "0,0");
    EXPECT_EQ(cellText(second), "1,0");
    // Reads the style at the first character, which is enough because the styles here are set on
    // the whole text.
    const auto styleOf = [](Cell* cell) {
        wxRichTextAttr style;
        EXPECT_TRUE(cell->getRichTextBuffer()->GetStyle(0, style));
        return style;
    };
    EXPECT_EQ(styleOf(first).GetTextColour(), *wxRED);

    wxRichTextAttr bold;
    bold.SetFontWeight(wxFONTWEIGHT_BOLD);
    bold.SetFlags(wxTEXT_ATTR_FONT_WEIGHT);
    orvo::P<COperationGraphicTableCellSetStyle> setStyle(
        new COperationGraphicTableCellSetStyle("Change style", bold, 10), orvo::takeOver);
    setStyle->addObject(first);
    // The empty cell is included to show that styling neither gives it text nor leaves any behind
    // after undo.
    setStyle->addObject(empty);
    ASSERT_TRUE(control->runOperation(setStyle.get()));
    EXPECT_EQ(styleOf(first).GetFontWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_TRUE(empty->isEmpty()) << "a cell without text stays without";
    control->undo();
    // Undo must take off the bold but keep the red, which was set before either step. Restoring
    // only the text, or resetting the style, would fail one of the two checks.
    EXPECT_NE(styleOf(first).GetFontWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(styleOf(first).GetTextColour(), *wxRED);
    EXPECT_TRUE(empty->isEmpty());

    // Only cells: a row in the list throws from do and leaves no step.
    orvo::P<COperationGraphicTableCellClear> wrong(new COperationGraphicTableCellClear("Clear cells"),
                                                   orvo::takeOver);
    wrong->addObject(control->getRow(0).get());
    // Taken before the call, so the check after the exception shows that the failed operation was
    // not recorded.
    const int steps = control->getHistory()->getCount();
    EXPECT_THROW(control->runOperation(wrong.get()), orvo::CCastError);
    EXPECT_EQ(control->getHistory()->getCount(), steps);
}

TEST_F(TableControl, TheBackgroundIsCachedUntilTheViewMoves)
{
    orvo::P<CGraphicDocument> page = CGraphicDocument::create();
    page->addElement(CGraphicRectangle::create(CDoubleRect(0, 0, 300, 200), *wxBLUE_PEN, *wxBLUE_BRUSH));
    orvo::P<CGraphicTable> table = makeTable(4, 5);
    page->addElement(orvo::P<CGraphicElement>(table.get()));
    // The second argument names the table within the page that is being edited, so that the
    // background can be drawn without it.
    control->setBackground(page.get(), table.get());
    control->setTable(table.get());
    const wxBitmap* cache = control->getBackgroundCache();
    ASSERT_TRUE(cache);
    control->updateLayout();
    // Compares the bitmap's address: an update with nothing moved must reuse the existing bitmap
    // and not build a new one.
    EXPECT_EQ(control->getBackgroundCache(), cache) << "kept while nothing moved";
    // The table on the page is hidden only while the background is drawn. If it stayed hidden, the
    // page itself would be left changed.
    EXPECT_TRUE(table->isVisible()) << "shown again after the background";
    const wxImage background = cache->ConvertToImage();
    // (2, 2) lies above and to the left of the client area, which starts at (42, 22).
    EXPECT_EQ(wxColour(background.GetRed(2, 2), background.GetGreen(2, 2), background.GetBlue(2, 2)),
              wxColour(210, 210, 210))
        << "the checkerboard where the page is not";
    const wxPoint inPage = centreOf(1, 1);
    // The middle of cell (1, 1) lies over the blue rectangle. Pure blue there, in a bitmap that
    // uses window positions, means that nothing of the cell was painted into the background.
    EXPECT_EQ(background.GetBlue(inPage.x, inPage.y), 255);
    EXPECT_EQ(background.GetRed(inPage.x, inPage.y), 0) << "the page, with the edited table hidden";
    testsupport::saveScreenshot(frame, testsupport::testOutputFolder(), "table_control.png");
}

} // namespace
