/*
 * Checks how the list view changes selection, focus and check boxes, and what it reports while
 * doing so. The base fixture records state changes in changes, so the tests act by message, click
 * or key and then compare both the records and the control's answers. Messages report before they
 * return; clicks and keys need test::pump() first. Most tests clear the records between steps, so
 * that counts refer to the latest action.
 */
#include "ComctlListViewTests.h"

#include <gtest/gtest.h>

using namespace comctltest;

namespace {

class ListViewSelection : public ListViewTest {};

// Compares code, item and states. The count and the end of a range are checked by the tests that
// need them.
void expectChange(const Change& c, UINT code, int item, UINT oldState, UINT newState)
{
    EXPECT_EQ(c.code, code);
    EXPECT_EQ(c.item, item);
    EXPECT_EQ(c.oldState, oldState) << "item " << item;
    EXPECT_EQ(c.newState, newState) << "item " << item;
}

} // namespace

TEST_F(ListViewSelection, SetItemStateEchoesBeforeItReturns)
{
    makeList(10);
    setState(3, LVIS_SELECTED, LVIS_SELECTED);
    ASSERT_EQ(changes.size(), 1u); // recorded inside the send
    expectChange(changes[0], LVN_ITEMCHANGED, 3, 0, LVIS_SELECTED);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 3, LVIS_SELECTED), static_cast<LRESULT>(LVIS_SELECTED));
    setState(3, LVIS_SELECTED, LVIS_SELECTED); // no change, no echo
    EXPECT_EQ(changes.size(), 1u);
    setState(-1, LVIS_SELECTED, LVIS_SELECTED); // all items of an owner-data list: one with -1
    ASSERT_EQ(changes.size(), 2u);
    expectChange(changes[1], LVN_ITEMCHANGED, -1, 0, LVIS_SELECTED);
    // The single change with item -1 still selected the ten rows.
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 10);
}

TEST_F(ListViewSelection, ClicksDeselectFirstThenSelectWithFocus)
{
    makeList(10);
    setState(5, LVIS_SELECTED, LVIS_SELECTED);
    changes.clear();
    // A plain click replaces the selection: item 5 is reported as deselected before item 2 is
    // reported as selected and focused.
    test::click(rowPoint(2));
    test::pump();
    ASSERT_EQ(changes.size(), 2u);
    expectChange(changes[0], LVN_ITEMCHANGED, 5, LVIS_SELECTED, 0);
    expectChange(changes[1], LVN_ITEMCHANGED, 2, 0, LVIS_SELECTED | LVIS_FOCUSED);

    // Below the last row: one change for all.
    changes.clear();
    // y = 380 is below the tenth row, so the click hits no item and clears the selection.
    test::click(test::clientPoint(list, 150, 380));
    test::pump();
    ASSERT_EQ(changes.size(), 1u);
    expectChange(changes[0], LVN_ITEMCHANGED, -1, LVIS_SELECTED, 0);
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 0);
}

TEST_F(ListViewSelection, ShiftSelectsARangeAndControlToggles)
{
    makeList(10);
    test::click(rowPoint(2));
    test::pump();
    changes.clear();
    // The plain click on row 2 set the anchor, so Shift with row 6 selects 2 to 6, five items.
    test::keyDown(VK_SHIFT);
    test::click(rowPoint(6));
    test::keyUp(VK_SHIFT);
    test::pump();
    bool ranged = false;
    // Other changes may be reported alongside the range, so the loop looks for it instead of
    // fixing its place.
    for (const Change& c : changes)
        if (c.code == LVN_ODSTATECHANGED) {
            ranged = true;
            EXPECT_EQ(c.item, 2);
            EXPECT_EQ(c.to, 6);
            EXPECT_EQ(c.newState, LVIS_SELECTED);
            EXPECT_EQ(c.oldState, 0u);
        }
    EXPECT_TRUE(ranged);
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 5);
    // The search starts after the given item: -1 covers the whole list, and 3 finds 4.
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 6);
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, 3, LVNI_SELECTED), 4);

    test::keyDown(VK_CONTROL);
    test::click(rowPoint(4)); // off
    test::keyUp(VK_CONTROL);
    test::pump();
    // Taking out item 4 leaves 2, 3, 5 and 6 selected.
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 4, LVIS_SELECTED), 0);
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 4);

    // Keys: Shift+Down extends, Down alone selects one, Ctrl+A all.
    changes.clear();
    test::keyDown(VK_SHIFT);
    test::key(VK_DOWN);
    test::keyUp(VK_SHIFT);
    test::pump();
    // The Control click had moved the focus to item 4, so Shift+Down brings it to 5.
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 5);
    test::key(VK_END);
    test::pump();
    // End without Shift drops the range and leaves just the last item, 9, selected and focused.
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 9, LVIS_SELECTED | LVIS_FOCUSED),
              static_cast<LRESULT>(LVIS_SELECTED | LVIS_FOCUSED));
    changes.clear();
    test::keyDown(VK_CONTROL);
    test::key('A');
    test::keyUp(VK_CONTROL);
    test::pump();
    // One change with item -1 stands for the list as a whole, although item 9 was selected
    // already.
    ASSERT_EQ(changes.size(), 1u);
    expectChange(changes[0], LVN_ITEMCHANGED, -1, 0, LVIS_SELECTED);
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 10);
}

TEST_F(ListViewSelection, OwnerDataInsertAndDeleteMoveTheStates)
{
    makeList(10);
    setState(0, LVIS_SELECTED, LVIS_SELECTED);
    setState(4, LVIS_SELECTED, LVIS_SELECTED);
    changes.clear();
    LVITEMW item{};
    item.iItem = 0;
    EXPECT_EQ(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)), 0);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 11);
    // The new row 0 is unselected; the states of 0 and 4 move with their rows to 1 and 5. Moving
    // them is not reported as a change.
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 0, LVIS_SELECTED), 0);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 1, LVIS_SELECTED), static_cast<LRESULT>(LVIS_SELECTED));
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 5, LVIS_SELECTED), static_cast<LRESULT>(LVIS_SELECTED));
    EXPECT_TRUE(changes.empty());

    // Deleting a selected item notifies it first, with the count as it was.
    EXPECT_TRUE(SendMessageW(list, LVM_DELETEITEM, 1, 0));
    ASSERT_EQ(changes.size(), 1u);
    expectChange(changes[0], LVN_ITEMCHANGED, 1, LVIS_SELECTED, 0);
    // The count recorded with the note is still 11, so the item was there while its deselection
    // was reported.
    EXPECT_EQ(changes[0].count, 11);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 10);
    // The state at 5 moves back to 4 when row 1 goes.
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 4, LVIS_SELECTED), static_cast<LRESULT>(LVIS_SELECTED));
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
    // With ten rows the last index is 9, so 10 is refused.
    EXPECT_FALSE(SendMessageW(list, LVM_DELETEITEM, 10, 0));

    // A huge count costs nothing until rows are touched.
    SendMessageW(list, LVM_SETITEMCOUNT, 1u << 30, 0);
    setState((1 << 30) - 1, LVIS_SELECTED, LVIS_SELECTED);
    // Item 4 kept its selection when the count grew, and the last row adds one.
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 2);
    SendMessageW(list, LVM_SETITEMCOUNT, 3, 0);
    // Shrinking to three rows drops both selected items, as they lie beyond the new end.
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 0);
}

TEST_F(ListViewSelection, OrdinaryListTogglesItsCheckBoxes)
{
    makeList(5, 0);
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    // State image 1 is the empty box and 2 the checked one; new items start unchecked.
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 1, LVIS_STATEIMAGEMASK),
              static_cast<LRESULT>(INDEXTOSTATEIMAGEMASK(1)));
    RECT icon{};
    icon.left = LVIR_ICON;
    SendMessageW(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&icon));
    LVHITTESTINFO hit{};
    // The check box sits left of the icon, so 6 pixels before the icon's edge lands on it.
    hit.pt = POINT{icon.left - 6, (icon.top + icon.bottom) / 2};
    EXPECT_EQ(SendMessageW(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 1);
    EXPECT_EQ(hit.flags, LVHT_ONITEMSTATEICON);
    changes.clear();
    test::click(test::clientPoint(list, hit.pt.x, hit.pt.y));
    test::pump();
    // A single change, from image 1 to 2: clicking the box does not select the item as well.
    ASSERT_EQ(changes.size(), 1u);
    expectChange(changes[0], LVN_ITEMCHANGED, 1, INDEXTOSTATEIMAGEMASK(1), INDEXTOSTATEIMAGEMASK(2));
    SetFocus(list);
    // Space acts on the focused item, which need not be selected.
    setState(3, LVIS_FOCUSED, LVIS_FOCUSED);
    changes.clear();
    test::key(VK_SPACE);
    test::pump();
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 3, LVIS_STATEIMAGEMASK),
              static_cast<LRESULT>(INDEXTOSTATEIMAGEMASK(2)));

    // Stored texts come back; the items hold their own.
    char16_t buffer[16]{};
    LVITEMW item{};
    item.iSubItem = 2;
    item.pszText = buffer;
    item.cchTextMax = 16;
    // The return value is the length of the text: r4c2 has 4 characters.
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMTEXTW, 4, reinterpret_cast<LPARAM>(&item)), 4);
    EXPECT_EQ(std::u16string(buffer), u"r4c2");
    // This list stores its texts, so it never had to ask for one.
    EXPECT_TRUE(requests.empty());
}

TEST_F(ListViewSelection, ClicksSendNotificationsWithTheItem)
{
    makeList(10);
    std::vector<NMITEMACTIVATE> clicks;
    // Keeps a copy of the fixture's handler and passes the notes on to it, so that its own
    // recording goes on.
    onNotify = [&, previous = onNotify](NMHDR* header, LRESULT& result) {
        if (header->code == NM_CLICK || header->code == NM_DBLCLK || header->code == NM_RCLICK)
            clicks.push_back(*reinterpret_cast<NMITEMACTIVATE*>(header));
        return previous(header, result);
    };
    // With columns of 100 pixels, x = 150 falls in column 1 and x = 250 in column 2.
    test::click(rowPoint(3, 150));
    test::click(rowPoint(4, 250), test::Button::Right);
    test::pump();
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0].hdr.code, NM_CLICK);
    EXPECT_EQ(clicks[0].iItem, 3);
    EXPECT_EQ(clicks[0].iSubItem, 1);
    EXPECT_EQ(clicks[1].hdr.code, NM_RCLICK);
    EXPECT_EQ(clicks[1].iItem, 4);
    EXPECT_EQ(clicks[1].iSubItem, 2);
    // The right click moved the selection too: item 4 is selected now, and item 3 no longer is, or
    // the search would have found it first.
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 4);
}
