/*
 * Checks a table view against its native list view, which keeps no cell contents and asks for
 * texts and images by notification. Tests change the portable table and then read the outcome from
 * the control as column widths, item states or spied messages. Requests for cells are imitated by
 * a WM_NOTIFY to the top window, from where they reach the core table and its rows. The state
 * tests use rows that count their calls, to show that a change made on either side crosses once
 * and its echo goes no further.
 */
#include "TableTestSupport.h"
#include "orvo/Exceptions.h"
#include "orvo/gui/win32/CCoreCheckTableView.h"
#include "testsupport/StringText.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace orvo;
using namespace guitest;
using gui::CTableView;
using gui::CTableViewColumn;
using gui::win32::CCoreTableView;
namespace wa = winapi;
namespace rowstate = gui::rowstate;

class TableView : public TopWindowTest {
protected:
    template <class T = CTableView> P<T> makeTable(CRect bounds = {10, 10, 400, 300})
    {
        return add(createObject<T>(), bounds);
    }
    static CCoreTableView* coreOf(CTableView* table)
    {
        return dynamicCast<CCoreTableView>(table->coreTable());
    }
    // Width mode 1 is the one that sizes a column to its contents. A limit of -1 means none, and
    // with both at -1 no limits object is set at all.
    static P<CTableViewColumn> fitted(const String& title, std::int32_t minimum = -1,
                                      std::int32_t maximum = -1, std::int32_t subItem = 0)
    {
        P<CTableViewColumn> column = createObject<CTableViewColumn>(title, subItem);
        column->setWidthMode(1);
        if (minimum >= 0 || maximum >= 0) {
            column->setWidthLimits(createObject<gui::CWidthLimits>(minimum, maximum).get());
        }
        return column;
    }
    // Sends a display-info request as the control would, through the parent.
    template <class Info> void askDisplayInfo(CTableView* table, Info* info, wa::UINT code)
    {
        // The parent has to find the table from this handle, because the wParam sent below is 0
        // and carries no control identifier.
        info->hdr.hwndFrom = handleOf(table);
        info->hdr.code = code;
        wa::SendMessageW(top->handle(), wa::WM_NOTIFY, 0, reinterpret_cast<wa::LPARAM>(info));
    }
    std::u16string wideCell(CTableView* table, int item, int subItem, int buffer = 64)
    {
        // The filler makes an overrun visible: the four extra characters lie beyond the size told
        // to the table, and the first of them must still be '#' afterwards.
        std::vector<char16_t> text(static_cast<std::size_t>(buffer) + 4, u'#');
        wa::NMLVDISPINFOW info{};
        info.item.mask = wa::LVIF_TEXT;
        info.item.iItem = item;
        info.item.iSubItem = subItem;
        info.item.pszText = text.data();
        info.item.cchTextMax = buffer;
        askDisplayInfo(table, &info, wa::LVN_GETDISPINFOW);
        EXPECT_EQ(text[static_cast<std::size_t>(buffer)], u'#') << "written beyond the buffer";
        return text.data();
    }
};

TEST_F(TableView, ANativeOwnerDataListInReportView)
{
    P<CTableView> table = makeTable();
    ASSERT_NE(table->coreTable(), nullptr);
    wa::HWND list = handleOf(table.get());
    const auto style = static_cast<wa::DWORD>(wa::GetWindowLongW(list, wa::GWL_STYLE));
    // Only the low word is compared, since it holds the list view's own styles; general window
    // styles sit in the high word.
    EXPECT_EQ(style & 0xFFFFu, 0x9049u);
    EXPECT_EQ(wa::SendMessageW(list, wa::LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0), wa::LVS_EX_FULLROWSELECT);
    EXPECT_FALSE(coreOf(table.get())->usesNarrowMessages());
    EXPECT_EQ(wa::GetDlgCtrlID(list), 1001);
}

TEST_F(TableView, WithoutColumnsTheDefaultWidthIsTheAllowance)
{
    P<CTableView> table = makeTable();
    gui::LayoutHints hints = table->coreTable()->getDefaultLayoutHints(0);
    // With no columns the client area needs just the width of a vertical scroll bar; the
    // conversion then adds the window's borders.
    const gui::CSize allowance =
        table->coreTable()->clientToWindowSize({wa::GetSystemMetrics(wa::SM_CXVSCROLL), 0});
    EXPECT_EQ(hints.width, allowance.width);
    EXPECT_EQ(table->coreTable()->getDefaultLayoutHints(2), (gui::LayoutHints{-1, -1, true, true}));
}

TEST_F(TableView, FittedColumnWidths)
{
    struct Case {
        const char* name;
        const char16_t* title;
        std::int32_t minimum;
        std::int32_t maximum;
        // A null text gives the column nothing to measure, unlike an empty one, which the last
        // case uses together with the icon.
        std::vector<const char16_t*> cells; // null: a null text
        bool images;
        // The expected width from the control's string widths.
        std::function<std::int32_t(wa::HWND)> expected;
    };
    // Room for the image in a fitted cell. With a system icon width of 32 this is 34, so the last
    // case expects 16 + 34 = 50 pixels.
    const std::int32_t icon = wa::GetSystemMetrics(wa::SM_CXICON) + 2;
    // A measured text gets 16 pixels on top. The limits apply to the cells, and the title is
    // considered after them: a maximum of 60 holds back a wide cell, but a title wider than that
    // still widens the column.
    const std::vector<Case> cases = {
        {"null texts: minimum", u"T", 90, -1, {nullptr, nullptr}, false, [](wa::HWND) { return 90; }},
        {"null texts: title",
         u"A rather long title",
         10,
         -1,
         {nullptr},
         false,
         [](wa::HWND list) { return stringWidth(list, u"A rather long title") + 16; }},
        {"widest cell",
         nullptr,
         0,
         -1,
         {u"a", u"the widest cell", u"mid"},
         false,
         [](wa::HWND list) { return stringWidth(list, u"the widest cell") + 16; }},
        {"the maximum caps",
         u"T",
         0,
         60,
         {u"a", u"wider than sixty pixels", u"even wider than that one is"},
         false,
         [](wa::HWND) { return 60; }},
        {"a wider title still widens",
         u"A title wider than the maximum",
         0,
         60,
         {u"wider than sixty pixels"},
         false,
         [](wa::HWND list) { return stringWidth(list, u"A title wider than the maximum") + 16; }},
        {"an empty text with the icon", nullptr, 0, -1, {u""}, true, [icon](wa::HWND) { return 16 + icon; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        P<CTableView> table = makeTable();
        table->setShowImages(c.images);
        // The column goes in before the rows, so the width is the result of fitting it again as
        // cells arrive.
        table->insertColumn(-1, fitted(c.title ? String(c.title) : String(), c.minimum, c.maximum).get());
        for (const char16_t* cell : c.cells) {
            table->insertRow(-1, textRow({cell ? String(cell) : String()}).get());
        }
        wa::HWND list = handleOf(table.get());
        // The expectation is computed now because it needs the live control and its font.
        EXPECT_EQ(columnWidth(list, 0), c.expected(list));
    }
}

TEST_F(TableView, AColumnIsFittedToTheTextsOfItsSubItem)
{
    P<CTableView> table = makeTable();
    // Position and sub-item differ on purpose: the first column shows sub-item 2 and the second
    // shows sub-item 0. Measuring by position would give the wrong texts.
    table->insertColumn(-1, fitted(u"", -1, -1, 2).get());
    table->insertColumn(-1, fitted(u"", -1, -1, 0).get());
    table->insertRow(-1, textRow({u"a very very long main text", u"", u"sub two"}).get());
    table->insertRow(-1, textRow({u"b", u"", u"the longest sub-item two"}).get());
    wa::HWND list = handleOf(table.get());
    EXPECT_EQ(columnWidth(list, 0), stringWidth(list, u"the longest sub-item two") + 16);
    EXPECT_EQ(columnWidth(list, 1), stringWidth(list, u"a very very long main text") + 16);
    EXPECT_EQ(wideCell(table.get(), 1, 2), u"the longest sub-item two");
}

TEST_F(TableView, AColumnFittedAgainSeesTheRowsAddedMeanwhile)
{
    P<CTableView> table = makeTable();
    P<CTableViewColumn> column = fitted(u"");
    table->insertColumn(-1, column.get());
    table->insertRow(-1, textRow({u"short"}).get());
    // In mode 0 the column is not fitted, so the next row goes unmeasured. Going back to mode 1
    // must look at all rows again and not rely on the earlier widest text.
    column->setWidthMode(0);
    table->insertRow(-1, textRow({u"a much longer text than before"}).get());
    column->setWidthMode(1);
    wa::HWND list = handleOf(table.get());
    EXPECT_EQ(columnWidth(list, 0), stringWidth(list, u"a much longer text than before") + 16);
    // The widest cell shrinks, so the column has to fall back to the widest one left, which is
    // "short".
    table->rowAt(1)->setCellText(0, u"tiny");
    EXPECT_EQ(columnWidth(list, 0), stringWidth(list, u"short") + 16);
}

TEST_F(TableView, DisplayInfoFitsTheBufferAndUnknownRowsAreEmpty)
{
    P<gui::win32::CIcon> icon = makeColourIcon(0x0000FF);
    P<CTableView> table = makeTable();
    table->insertColumn(-1, createObject<CTableViewColumn>(u"Name").get());
    table->insertRow(-1, textRow({u"Hello world"}, icon.get()).get());
    table->insertRow(-1, textRow({String()}).get());
    EXPECT_EQ(wideCell(table.get(), 0, 0), u"Hello world");
    // A buffer of 6 holds five characters and the terminator, so "Hello world" is cut to "Hello".
    EXPECT_EQ(wideCell(table.get(), 0, 0, 6), u"Hello");
    EXPECT_EQ(wideCell(table.get(), 1, 0), u"");
    // The table has two rows. A request for row 7 is answered with an empty text and is no error.
    EXPECT_EQ(wideCell(table.get(), 7, 0), u"");

    wa::NMLVDISPINFOW info{};
    info.item.mask = wa::LVIF_IMAGE;
    for (int item : {0, 1, 7}) {
        info.item.iItem = item;
        // The preset 99 shows whether the table answered at all. Row 0 has the first image; row 1
        // has no icon and row 7 does not exist, so both must come back as -1.
        info.item.iImage = 99;
        askDisplayInfo(table.get(), &info, wa::LVN_GETDISPINFOW);
        EXPECT_EQ(info.item.iImage, item == 0 ? 0 : -1) << item;
    }
}

TEST_F(TableView, NarrowMessagesCarryLatin1)
{
    // Must precede makeTable, because the core table already uses narrow messages once it has been
    // created.
    wa::test::failCall("CreatePropertySheetPageW", wa::ERROR_NOT_SUPPORTED);
    P<CTableView> table = makeTable();
    ASSERT_TRUE(coreOf(table.get())->usesNarrowMessages());
    table->insertColumn(-1, createObject<CTableViewColumn>(u"Name").get());
    table->insertRow(-1, textRow({u"Müller"}).get());
    table->insertRow(-1, textRow({u"Ω"}).get());
    auto narrowCell = [&](int item) {
        char text[32] = {};
        wa::NMLVDISPINFOA info{};
        info.item.mask = wa::LVIF_TEXT;
        info.item.iItem = item;
        info.item.pszText = text;
        info.item.cchTextMax = sizeof text;
        askDisplayInfo(table.get(), &info, wa::LVN_GETDISPINFOA);
        return std::string(text);
    };
    // The hex escape ends before the first l, which is no hex digit, so the text is M, the byte
    // 0xFC and "ller".
    EXPECT_EQ(narrowCell(0), "M\xFCller");
    EXPECT_EQ(narrowCell(1), "?");
}

TEST_F(TableView, TwoIconObjectsOfOneHandleShareAnImage)
{
    P<gui::win32::CIcon> red = makeColourIcon(0x0000FF);
    // With false the second object does not own the handle. It is declared after the owner and so
    // is destroyed before it.
    P<gui::win32::CIcon> sameHandle = createObject<gui::win32::CIcon>(red->getHandle(), false);
    P<gui::win32::CIcon> green = makeColourIcon(0x00FF00);
    P<CTableView> table = makeTable();
    table->setShowImages(true);
    table->insertColumn(-1, createObject<CTableViewColumn>(u"Name").get());
    P<gui::CTableViewRow> rows[] = {textRow({u"a"}, red.get()), textRow({u"b"}, sameHandle.get()),
                                    textRow({u"c"}, green.get())};
    for (auto& row : rows) {
        table->insertRow(-1, row.get());
    }
    // The row data comes from the core table, so this works only for rows that are already in the
    // table.
    auto imageOf = [](gui::CTableViewRow* row) {
        return dynamicCast<CCoreTableView::IRowData>(row->getRowData().get())->getImageIndex();
    };
    // Images are told apart by handle, not by icon object: both red rows get image 0, green gets
    // 1, and the list holds two images for three rows.
    EXPECT_EQ(imageOf(rows[0].get()), 0);
    EXPECT_EQ(imageOf(rows[1].get()), 0);
    EXPECT_EQ(imageOf(rows[2].get()), 1);
    auto images = reinterpret_cast<wa::HIMAGELIST>(
        wa::SendMessageW(handleOf(table.get()), wa::LVM_GETIMAGELIST, wa::LVSIL_SMALL, 0));
    EXPECT_EQ(wa::ImageList_GetImageCount(images), 2);
}

TEST_F(TableView, RowRecordsFollowInsertionsRemovalsAndMoves)
{
    P<CTableView> table = makeTable();
    table->insertColumn(-1, createObject<CTableViewColumn>(u"Name").get());
    for (const char16_t* text : {u"a", u"b", u"c", u"d"}) {
        table->insertRow(-1, textRow({text}).get());
    }
    // The rows go from a, b, c, d to a, new, b, c, d; removing index 3 takes out c; moving index 0
    // to 3 leaves new, b, d, a.
    table->insertRow(1, textRow({u"new"}).get());
    table->removeRow(3);
    table->moveRow(0, 3);
    for (std::int32_t i = 0; i < table->getRowCount(); ++i) {
        // The core table keeps its own idea of a row's index, which must match the portable order
        // after these shifts.
        EXPECT_EQ(table->coreTable()->indexOfRow(table->rowAt(i).get()), i);
    }
    EXPECT_EQ(wideCell(table.get(), 3, 0), u"a");
    EXPECT_EQ(wideCell(table.get(), 0, 0), u"new");
    EXPECT_EQ(wa::SendMessageW(handleOf(table.get()), wa::LVM_GETITEMCOUNT, 0, 0), 4);
    P<gui::CTableViewRow> stranger = textRow({u"x"});
    // Rows and columns that are not in this table are answered with -1.
    EXPECT_EQ(table->coreTable()->rowStateChanged(stranger.get()), -1);
    EXPECT_EQ(table->coreTable()->columnWidthChanged(createObject<CTableViewColumn>(u"x").get()), -1);
}

class TableViewStates : public TableView {
protected:
    // The base set-up has to run first, since it creates the top window that makeTable adds to.
    void SetUp() override
    {
        TableView::SetUp();
        table = makeTable();
        table->insertColumn(-1, createObject<CTableViewColumn>(u"Name").get());
        for (int i = 0; i < 5; ++i) {
            rows.push_back(
                createObject<CCountingRow>(std::vector<String>{String(u"row ") + std::to_string(i).c_str()}));
            table->insertRow(-1, rows.back().get());
        }
        list = handleOf(table.get());
        // Lets messages from building the table run out, so that a spy created in a test does not
        // see them.
        wa::test::pump();
    }
    int stateCalls() const
    {
        int calls = 0;
        for (const auto& row : rows) {
            calls += row->stateCalls;
        }
        return calls;
    }
    // The last argument is a mask: only the selected and focused bits can come back.
    wa::UINT nativeState(int item)
    {
        return static_cast<wa::UINT>(
            wa::SendMessageW(list, wa::LVM_GETITEMSTATE, item, wa::LVIS_SELECTED | wa::LVIS_FOCUSED));
    }

    P<CTableView> table;
    // Keeps the rows alive after removal from the table, so their calls still count in stateCalls.
    std::vector<P<CCountingRow>> rows;
    wa::HWND list = nullptr;
};

TEST_F(TableViewStates, AClickInTheControlSelectsThePortableRowWithoutWriteBack)
{
    wa::test::MessageSpy spy(list);
    wa::test::click(itemPoint(list, 1));
    wa::test::pump();
    EXPECT_EQ(rows[1]->getState(rowstate::kAll), rowstate::kSelected | rowstate::kFocused);
    // The control has already changed its own state by the time the row learns of it, so sending
    // that state back would be redundant.
    EXPECT_TRUE(spy.recordsOf(wa::LVM_SETITEMSTATE).empty());

    wa::test::click(itemPoint(list, 3));
    wa::test::pump();
    // Clicking another row must also take both states away from the first one.
    EXPECT_EQ(rows[1]->getState(rowstate::kAll), 0u);
    EXPECT_EQ(rows[3]->getState(rowstate::kAll), rowstate::kSelected | rowstate::kFocused);
    EXPECT_TRUE(spy.recordsOf(wa::LVM_SETITEMSTATE).empty());
}

TEST_F(TableViewStates, APortableSelectionIsWrittenOnceAndItsEchoNotPassedBack)
{
    wa::test::MessageSpy spy(list);
    // The mask names selection alone, so focus stays as it was. Writing the state makes the
    // control report the change; passing that report on would raise the count to 2.
    rows[2]->setState(rowstate::kSelected, rowstate::kSelected);
    EXPECT_EQ(spy.recordsOf(wa::LVM_SETITEMSTATE).size(), 1u);
    EXPECT_EQ(nativeState(2), wa::LVIS_SELECTED);
    EXPECT_EQ(stateCalls(), 1);
    EXPECT_EQ(rows[2]->getState(rowstate::kAll), rowstate::kSelected);
}

TEST_F(TableViewStates, AStateReportDuringDeletionIsIgnored)
{
    rows[2]->setState(rowstate::kSelected, rowstate::kSelected);
    rows[3]->setState(rowstate::kSelected, rowstate::kSelected);
    // The two selections above are already counted, so what matters is that the number does not
    // move.
    const int before = stateCalls();
    table->removeRow(2);
    EXPECT_EQ(stateCalls(), before);
    EXPECT_EQ(rows[3]->getState(rowstate::kAll), rowstate::kSelected);
    // The old row 3 is now item 2, and its selection has moved with it in the control.
    EXPECT_EQ(nativeState(2), wa::LVIS_SELECTED);
}

TEST_F(TableViewStates, DoubleClicksOnARowTellTheListenersLastAddedFirst)
{
    std::vector<std::string> log;
    table->addOwnedRowClickListener(createObject<CRowClicks>(&log, "first").get());
    table->addOwnedRowClickListener(createObject<CRowClicks>(&log, "second").get());
    wa::test::doubleClick(itemPoint(list, 2));
    wa::test::pump();
    EXPECT_EQ(log, (std::vector<std::string>{"second 2", "first 2"}));

    log.clear();
    // This point lies below the five rows but inside the list of height 300, so the double click
    // hits no row and no listener is told.
    wa::test::doubleClick(wa::test::clientPoint(list, 50, 280));
    wa::test::pump();
    EXPECT_TRUE(log.empty());
}

TEST_F(TableView, LoadingRowsMeasuresEachNewCellOnce)
{
    P<CTableView> table = makeTable();
    table->insertColumn(-1, fitted(u"Name").get());
    table->insertColumn(-1, fitted(u"Size", -1, -1, 1).get());
    wa::HWND list = handleOf(table.get());
    wa::test::MessageSpy spy(list);
    std::vector<P<gui::CTableViewRow>> rows;
    for (int i = 0; i < 1000; ++i) {
        // Row 500 alone has the wide text in the second column, so its removal later must narrow
        // that column.
        String size = i == 500 ? String(u"a much wider text than the rest")
                               : String::fromLatin1Text(std::to_string(i).c_str());
        rows.push_back(textRow({u"name", size}));
        table->insertRow(-1, rows.back().get());
    }
    // 1000 rows with two fitted columns make 2000 measurements. Measuring earlier rows again on
    // each insertion would make the cost grow with the square of the row count.
    EXPECT_EQ(spy.recordsOf(wa::LVM_GETSTRINGWIDTHW).size(), 2000u);

    // A row without a widest cell goes without a measurement; the widest
    // one's column measures again.
    spy.clear();
    // The name in row 1 is as wide as the other names and its size is a short number, so neither
    // column can become narrower.
    table->removeRow(1);
    EXPECT_EQ(spy.recordsOf(wa::LVM_GETSTRINGWIDTHW).size(), 0u);
    const std::int32_t before = columnWidth(list, 1);
    table->removeRow(table->indexOfRow(rows[500].get()));
    // After both removals 998 rows remain and are measured once each. That covers the second
    // column alone: the name column still has equally wide cells and is left out.
    EXPECT_EQ(spy.recordsOf(wa::LVM_GETSTRINGWIDTHW).size(), static_cast<std::size_t>(table->getRowCount()));
    EXPECT_LT(columnWidth(list, 1), before);
}

// Answers its queries with the argument it is given.
class CEchoingTable : public CTableView {
public:
    P<IBase> queryTable(std::int32_t what, IBase* argument) override
    {
        lastQuery = what;
        return argument;
    }
    std::int32_t lastQuery = 0;
};

TEST_F(TableView, TheForwardedQueryReachesThePortableView)
{
    P<CEchoingTable> table = makeTable<CEchoingTable>();
    P<gui::CTableViewRow> row = textRow({u"x"});
    // The row is cast to IBase because the query returns that interface, and both sides have to be
    // compared as the same base.
    EXPECT_EQ(table->coreTable()->forwardedTableQuery(7, row.get()).get(), static_cast<IBase*>(row.get()));
    EXPECT_EQ(table->lastQuery, 7);
}

TEST_F(TableView, CreateRefusesAFailedWindow)
{
    P<CTableView> table = makeTable();
    // Set after makeTable and limited to the list view's window class, so the existing table keeps
    // its control and just the creation below fails.
    wa::test::failCall("CreateWindowExW", u"SysListView32", wa::ERROR_NOT_ENOUGH_MEMORY);
    try {
        CCoreTableView::create(table.get(), system.get());
        FAIL() << "no error";
    } catch (const CError& error) {
        EXPECT_EQ(testsupport::utf8(error.getText()), "Error creating window.");
    }
    // This table was never added to a window, and creation ends in a cast error before it could
    // report a failed window.
    P<CTableView> orphan = createObject<CTableView>();
    EXPECT_THROW(CCoreTableView::create(orphan.get(), system.get()), CCastError);
}

TEST_F(TableView, ColoursGoToTheControlAndBack)
{
    P<CTableView> table = makeTable();
    wa::HWND list = handleOf(table.get());
    // The default colour depends on the system, so it is read from the control and not written
    // down as a constant.
    const auto original = wa::SendMessageW(list, wa::LVM_GETBKCOLOR, 0, 0);
    table->setBackgroundColour(0x112233);
    EXPECT_EQ(wa::SendMessageW(list, wa::LVM_GETBKCOLOR, 0, 0), 0x112233);
    // The control keeps a separate background for its texts; if that were not set as well, the
    // cells would show the old colour behind the letters.
    EXPECT_EQ(wa::SendMessageW(list, wa::LVM_GETTEXTBKCOLOR, 0, 0), 0x112233);
    table->resetBackgroundColour();
    EXPECT_EQ(wa::SendMessageW(list, wa::LVM_GETBKCOLOR, 0, 0), original);
}

} // namespace
