/*
 * Tests a table view with check boxes: how a row's kChecked bit reaches the native list, how
 * clicks change it, and which images draw it. The fixture puts a table with one column and four
 * rows into a top-level window. Tests use simulated mouse input, list-view messages or the
 * portable rows, and compare the rows' state with the native control. After simulated input they
 * call pump() before reading results.
 */
#include "TableTestSupport.h"
#include "orvo/Exceptions.h"
#include "orvo/gui/win32/CCoreCheckTableView.h"

#include <gtest/gtest.h>

namespace {

using namespace orvo;
using namespace guitest;
using gui::CCheckTableView;
using gui::CTableView;
using gui::CTableViewColumn;
namespace wa = winapi;
namespace rowstate = gui::rowstate;

class CheckTableView : public TopWindowTest {
protected:
    void SetUp() override
    {
        TopWindowTest::SetUp();
        table = add(createObject<CCheckTableView>(), {10, 10, 300, 300});
        table->insertColumn(-1, createObject<CTableViewColumn>(u"Name").get());
        for (int i = 0; i < 4; ++i) {
            rows.push_back(textRow({String(u"row ") + std::to_string(i).c_str()}));
            table->insertRow(-1, rows.back().get());
        }
        list = handleOf(table.get());
        wa::test::pump();
    }
    // Asks as the list control does, by sending LVN_GETDISPINFO to the parent, which fills in
    // item.state. The image index starts at bit 12, so a state of 0x2000 gives 2.
    wa::UINT stateImage(int item)
    {
        wa::NMLVDISPINFOW info{};
        info.hdr.hwndFrom = list;
        info.hdr.code = wa::LVN_GETDISPINFOW;
        info.item.mask = wa::LVIF_STATE;
        info.item.stateMask = wa::LVIS_STATEIMAGEMASK;
        info.item.iItem = item;
        wa::SendMessageW(top->handle(), wa::WM_NOTIFY, 0, reinterpret_cast<wa::LPARAM>(&info));
        return info.item.state >> 12;
    }
    bool checked(int row) { return rows[static_cast<std::size_t>(row)]->getState(rowstate::kChecked) != 0; }

    P<CCheckTableView> table;
    std::vector<P<gui::CTableViewRow>> rows;
    wa::HWND list = nullptr;
};

TEST_F(CheckTableView, OwnCheckBoxesShowTheCheckedBit)
{
    EXPECT_EQ(wa::SendMessageW(list, wa::LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0),
              wa::LVS_EX_FULLROWSELECT | wa::LVS_EX_CHECKBOXES);
    // With this callback mask the list asks for the state image when it needs it and stores none,
    // so the row's bit stays the single source.
    EXPECT_EQ(wa::SendMessageW(list, wa::LVM_GETCALLBACKMASK, 0, 0), wa::LVIS_STATEIMAGEMASK);
    EXPECT_EQ(wa::SendMessageW(list, wa::LVM_GETIMAGELIST, wa::LVSIL_STATE, 0), 0);
    rows[1]->setState(rowstate::kChecked, rowstate::kChecked);
    // State images count from 1: 1 is unchecked and 2 is checked.
    EXPECT_EQ(stateImage(0), 1u);
    EXPECT_EQ(stateImage(1), 2u);
}

TEST_F(CheckTableView, AClickOnARowTogglesItsCheckOnce)
{
    wa::test::click(itemPoint(list, 1, 30));
    wa::test::pump();
    EXPECT_TRUE(checked(1));
    // The click selected the row as well; the toggle keeps that.
    EXPECT_EQ(rows[1]->getState(rowstate::kSelected), rowstate::kSelected);

    // A double click counts as one toggle; with two, row 2 would end up unchecked again.
    wa::test::doubleClick(itemPoint(list, 2, 30));
    wa::test::pump();
    EXPECT_TRUE(checked(2));

    // Pressing on row 0 and releasing on row 3 is a click on neither, so both stay as they were.
    wa::test::press(itemPoint(list, 0, 30));
    wa::test::release(itemPoint(list, 3, 30));
    wa::test::pump();
    EXPECT_FALSE(checked(0));
    EXPECT_FALSE(checked(3));

    wa::test::click(itemPoint(list, 1, 30));
    wa::test::pump();
    EXPECT_FALSE(checked(1));
}

TEST_F(CheckTableView, ADoubleClickAlsoTellsTheRowClickListeners)
{
    std::vector<std::string> log;
    table->addOwnedRowClickListener(createObject<CRowClicks>(&log, "clicked").get());
    wa::test::doubleClick(itemPoint(list, 3, 30));
    wa::test::pump();
    EXPECT_TRUE(checked(3));
    // The toggle does not use up the double click: the listener hears of it, exactly once.
    EXPECT_EQ(log, (std::vector<std::string>{"clicked 3"}));
}

TEST_F(CheckTableView, AReleaseBesideTheRowsChangesNothing)
{
    // In a list 300 pixels high, y 280 lies below the four rows.
    wa::test::click(wa::test::clientPoint(list, 40, 280));
    wa::test::pump();
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(checked(i)) << i;
    }
}

TEST_F(CheckTableView, APortableCheckRedrawsTheRow)
{
    wa::test::MessageSpy spy(list);
    rows[2]->setState(rowstate::kChecked, rowstate::kChecked);
    std::vector<wa::WPARAM> updated;
    for (const auto& record : spy.recordsOf(wa::LVM_UPDATE)) {
        updated.push_back(record.wParam);
    }
    // LVM_UPDATE carries the item index in wParam. One record for row 2 means that the other rows
    // get no update.
    EXPECT_EQ(updated, (std::vector<wa::WPARAM>{2}));
}

TEST_F(CheckTableView, TheFirstColumnIsWiderByTheSmallCaption)
{
    // Columns and rows added to linked views, and views linked with them.
    for (bool linkedFirst : {true, false}) {
        SCOPED_TRACE(linkedFirst ? "added to linked views" : "linked with them");
        P<CTableView> plain = createObject<CTableView>();
        P<CCheckTableView> checks = createObject<CCheckTableView>();
        // Both views get the same column and cell, so a difference in width can only come from the
        // check box.
        auto fill = [](CTableView* view) {
            P<CTableViewColumn> column = createObject<CTableViewColumn>(u"Fitted");
            column->setWidthMode(1);
            view->insertColumn(0, column.get());
            view->insertRow(-1, textRow({u"a cell of some width"}).get());
        };
        if (!linkedFirst) {
            fill(plain.get());
            fill(checks.get());
        }
        add(plain, {320, 10, 300, 200});
        add(checks, {320, 220, 300, 200});
        if (linkedFirst) {
            fill(plain.get());
            fill(checks.get());
        }
        EXPECT_EQ(columnWidth(handleOf(checks.get()), 0),
                  columnWidth(handleOf(plain.get()), 0) + wa::GetSystemMetrics(wa::SM_CYSMCAPTION));
    }
}

TEST_F(CheckTableView, CheckIconsReplaceTheListAndAWrongKindChangesNothing)
{
    P<gui::win32::CIcon> off = makeColourIcon(0x808080);
    P<gui::win32::CIcon> on = makeColourIcon(0x00A000);
    table->setCheckIcons(off.get(), on.get());
    const auto images = wa::SendMessageW(list, wa::LVM_GETIMAGELIST, wa::LVSIL_STATE, 0);
    ASSERT_NE(images, 0);
    // One image for each of the two states.
    EXPECT_EQ(wa::ImageList_GetImageCount(reinterpret_cast<wa::HIMAGELIST>(images)), 2);

    P<CForeignIcon> foreign = createObject<CForeignIcon>();
    // Goes to the core directly, past the portable view's own setter.
    auto* core = dynamicCast<gui::ICoreCheckTableView>(table->coreTable());
    EXPECT_THROW(core->setCheckIcons(off.get(), foreign.get()), CCastError);
    // The bad cast has to fail before the old list is touched, hence the same handle as before.
    EXPECT_EQ(wa::SendMessageW(list, wa::LVM_GETIMAGELIST, wa::LVSIL_STATE, 0), images);

    // One missing icon is enough to drop the list, because the icons are used as a pair.
    core->setCheckIcons(off.get(), nullptr);
    EXPECT_EQ(wa::SendMessageW(list, wa::LVM_GETIMAGELIST, wa::LVSIL_STATE, 0), 0);
}

TEST_F(CheckTableView, IconsOfThePortableViewAreUsedAtCreation)
{
    P<gui::win32::CIcon> off = makeColourIcon(0x808080);
    P<gui::win32::CIcon> on = makeColourIcon(0x00A000);
    P<CCheckTableView> other = createObject<CCheckTableView>();
    // There is no core window yet, so the view must remember the icons until add() makes one.
    other->setCheckIcons(off.get(), on.get());
    add(other, {320, 10, 200, 200});
    EXPECT_NE(wa::SendMessageW(handleOf(other.get()), wa::LVM_GETIMAGELIST, wa::LVSIL_STATE, 0), 0);
}

} // namespace
