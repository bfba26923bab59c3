/*
 * Checks combo boxes: the sizes of the field and its list, the item messages, and choosing by
 * mouse, keyboard and wheel. Tests build a box with combo(), open its list by a click, a key or a
 * message, and compare the CBN_ codes the parent got with the resulting selection. The open list
 * is a separate window that is looked up by class and addressed in screen coordinates. Simulated
 * input needs test::pump() before results are read, and clear() drops the codes of earlier steps.
 */
#include "ControlsTests.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace controlstest;

namespace {

class ComboBox : public ControlsTest {
protected:
    // The height covers the field and the dropped list together. Items are named by one character
    // counted up from '0', so past index 9 the names go on with the characters after '9' and still
    // differ.
    HWND combo(DWORD style = CBS_DROPDOWNLIST, int height = 200, int items = 5)
    {
        HWND made =
            control(u"COMBOBOX", u"", WS_TABSTOP | WS_VSCROLL | style, RECT{20, 20, 220, 20 + height});
        for (int i = 0; i < items; ++i) {
            const std::u16string text = u"Item " + std::u16string(1, static_cast<char16_t>(u'0' + i));
            SendMessageW(made, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        }
        test::pump();
        return made;
    }

    // Nothing ties the result to a particular box, which is why each test here makes a single
    // combo box.
    static HWND list()
    {
        return test::findWindow(test::WindowQuery{u"ComboLBox", std::nullopt, std::nullopt, 0});
    }

    // Index 0 asks for the height of a list item; -1 would ask for the field's.
    static int itemHeight(HWND box) { return static_cast<int>(SendMessageW(box, CB_GETITEMHEIGHT, 0, 0)); }

    // The middle of an item of the open list, on the screen.
    static POINT itemPoint(HWND box, int index)
    {
        RECT r = windowRect(list());
        return POINT{r.left + 20, r.top + 1 + index * itemHeight(box) + itemHeight(box) / 2};
    }

    // Clicks the field, so the list has to be closed beforehand. The function returns void because
    // ASSERT_EQ needs that.
    void open(HWND box)
    {
        test::click(test::clientPoint(box, 10, 5));
        test::pump();
        ASSERT_EQ(SendMessageW(box, CB_GETDROPPEDSTATE, 0, 0), TRUE);
    }
};

} // namespace

TEST_F(ComboBox, TheGivenHeightIsTheDroppedHeight)
{
    HWND box = combo();
    const int item = itemHeight(box);
    EXPECT_GT(item, 10);
    EXPECT_EQ(windowRect(box).bottom - windowRect(box).top, item + 6);
    // WS_VSCROLL is the list's: the closed field has no scroll bar.
    RECT client{};
    GetClientRect(box, &client);
    EXPECT_EQ(client.right, windowRect(box).right - windowRect(box).left);
    // Resizing a closed box changes the height kept for the drop-down; the field snaps back to one
    // item plus 6.
    SetWindowPos(box, nullptr, 0, 0, 200, 200, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(windowRect(box).bottom - windowRect(box).top, item + 6);
    RECT dropped{};
    SendMessageW(box, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
    EXPECT_EQ(dropped.bottom - dropped.top, 200);

    open(box);
    const RECT shown = windowRect(list());
    EXPECT_EQ(shown.top, windowRect(box).bottom);
    // The list gets what is left of the 200 after the field, and shrinks further when its items
    // need less: five rows and two border lines.
    EXPECT_LE(shown.bottom - shown.top, 200 - (item + 6));
    EXPECT_EQ(shown.bottom - shown.top, 5 * item + 2); // five items fit

    // a small height still shows one item, and a scroll bar for the rest
    SendMessageW(box, CB_SHOWDROPDOWN, FALSE, 0);
    // A total of 10 is less than the field alone, which leaves nothing for the list.
    SetWindowPos(box, nullptr, 0, 0, 200, 10, SWP_NOMOVE | SWP_NOZORDER);
    SendMessageW(box, CB_SHOWDROPDOWN, TRUE, 0);
    EXPECT_EQ(windowRect(list()).bottom - windowRect(list()).top, item + 2);
    EXPECT_TRUE(GetWindowLongPtrW(list(), GWL_STYLE) & WS_VSCROLL);
    SendMessageW(box, CB_SHOWDROPDOWN, FALSE, 0);
}

TEST_F(ComboBox, ItemMessagesKeepTheListAndAnswerErrors)
{
    HWND box = combo(CBS_DROPDOWNLIST, 200, 3);
    EXPECT_EQ(SendMessageW(box, CB_GETCOUNT, 0, 0), 3);
    // With three items, index 4 would leave a gap and fails, while index 3, equal to the count,
    // appends.
    EXPECT_EQ(SendMessageW(box, CB_INSERTSTRING, 4, reinterpret_cast<LPARAM>(u"far")), CB_ERR);
    EXPECT_EQ(SendMessageW(box, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageW(box, CB_INSERTSTRING, 3, reinterpret_cast<LPARAM>(u"last")), 3);
    EXPECT_EQ(SendMessageW(box, CB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"end")),
              4);
    // The list is now first, Item 0, Item 1, Item 2, last, end. Deleting index 1 answers with the
    // five that remain and moves "last" to index 3.
    EXPECT_EQ(SendMessageW(box, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(u"first")), 0);
    EXPECT_EQ(SendMessageW(box, CB_DELETESTRING, 1, 0), 5);
    EXPECT_EQ(SendMessageW(box, CB_DELETESTRING, 9, 0), CB_ERR);
    // The exact search ignores case but needs the whole string, so "LAST" matches and "las"
    // doesn't. Starting at -1 searches from the first item.
    EXPECT_EQ(
        SendMessageW(box, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"LAST")), 3);
    EXPECT_EQ(
        SendMessageW(box, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"las")),
        CB_ERR);
    char16_t text[16] = {};
    // The answer is the length without the terminating null.
    EXPECT_EQ(SendMessageW(box, CB_GETLBTEXT, 3, reinterpret_cast<LPARAM>(text)), 4);
    EXPECT_EQ(std::u16string(text), u"last");
    EXPECT_EQ(SendMessageW(box, CB_GETLBTEXTLEN, 0, 0), 5);
    EXPECT_EQ(SendMessageW(box, CB_GETLBTEXTLEN, 7, 0), CB_ERR);
    EXPECT_EQ(SendMessageW(box, CB_SETITEMDATA, 2, 77), TRUE);
    EXPECT_EQ(SendMessageW(box, CB_GETITEMDATA, 2, 0), 77);

    // Makes insertions fail until it is set back to 0. CB_ADDSTRING is affected as well; the
    // parent must get CBN_ERRSPACE and the five items must stay.
    test::failCall("COMBOBOX/CB_INSERTSTRING", ERROR_NOT_ENOUGH_MEMORY);
    clear();
    EXPECT_EQ(SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"more")), CB_ERRSPACE);
    test::failCall("COMBOBOX/CB_INSERTSTRING", 0);
    EXPECT_EQ(codes(), (std::vector<WORD>{CBN_ERRSPACE}));
    EXPECT_EQ(SendMessageW(box, CB_GETCOUNT, 0, 0), 5);

    SendMessageW(box, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageW(box, CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessageW(box, 4445, 0, 0), 0);
}

TEST_F(ComboBox, SortedListsPlaceNewItemsInOrder)
{
    HWND box = combo(CBS_DROPDOWNLIST | CBS_SORT, 200, 0);
    // Added out of order, so the indexes 0, 1 and 2 below come from sorting and not from
    // insertion.
    for (const char16_t* name : {u"pear", u"Apple", u"fig"})
        SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    EXPECT_EQ(
        SendMessageW(box, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"Apple")),
        0);
    EXPECT_EQ(
        SendMessageW(box, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"fig")), 1);
    EXPECT_EQ(
        SendMessageW(box, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"pear")), 2);
}

TEST_F(ComboBox, SetCurSelSendsNothing)
{
    HWND box = combo();
    clear();
    EXPECT_EQ(SendMessageW(box, CB_SETCURSEL, 2, 0), 2);
    EXPECT_EQ(SendMessageW(box, CB_GETCURSEL, 0, 0), 2);
    // An index past the end is an error and also clears the selection, so the next query gives -1
    // and not the earlier 2.
    EXPECT_EQ(SendMessageW(box, CB_SETCURSEL, 9, 0), CB_ERR);
    EXPECT_EQ(SendMessageW(box, CB_GETCURSEL, 0, 0), -1);
    test::pump();
    EXPECT_TRUE(notes.empty());
    SendMessageW(box, CB_SETCURSEL, 1, 0);
    char16_t text[16] = {};
    // The window text of a closed list-only box is that of its selected item.
    GetWindowTextW(box, text, 16);
    EXPECT_EQ(std::u16string(text), u"Item 1");
}

TEST_F(ComboBox, AClickOnAnItemOfTheOpenListChoosesIt)
{
    HWND box = combo();
    SendMessageW(box, CB_SETCURSEL, 0, 0);
    clear();
    open(box);
    // The click gives the box the focus before it drops the list, and the parent hears both in
    // that order.
    EXPECT_EQ(codes(), (std::vector<WORD>{CBN_SETFOCUS, CBN_DROPDOWN}));
    EXPECT_TRUE(IsWindowVisible(list()));
    clear();
    test::moveTo(itemPoint(box, 3));
    test::click(itemPoint(box, 3));
    test::pump();
    // The parent learns of the new selection first, then that it was accepted, then that the list
    // closed.
    EXPECT_EQ(codes(), (std::vector<WORD>{CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
    EXPECT_EQ(SendMessageW(box, CB_GETCURSEL, 0, 0), 3);
    EXPECT_FALSE(IsWindowVisible(list()));
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ComboBox, EscapeAndAClickOutsideKeepTheOldSelection)
{
    HWND box = combo();
    SendMessageW(box, CB_SETCURSEL, 1, 0);
    open(box);
    test::key(VK_DOWN); // moves the highlight only
    test::pump();
    clear();
    test::key(VK_ESCAPE);
    test::pump();
    EXPECT_EQ(codes(), (std::vector<WORD>{CBN_SELENDCANCEL, CBN_CLOSEUP}));
    EXPECT_EQ(SendMessageW(box, CB_GETCURSEL, 0, 0), 1);

    open(box);
    // Hovering highlights item 4 without choosing it, so the click outside must still leave item 1
    // selected.
    test::moveTo(itemPoint(box, 4));
    clear();
    // The box spans 20 to 220 across, so x = 400 in the parent is clear of both the field and its
    // list.
    test::click(test::clientPoint(parent, 400, 300));
    test::pump();
    EXPECT_EQ(codes(), (std::vector<WORD>{CBN_SELENDCANCEL, CBN_CLOSEUP}));
    EXPECT_EQ(SendMessageW(box, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(SendMessageW(box, CB_GETDROPPEDSTATE, 0, 0), FALSE);
}

TEST_F(ComboBox, KeysOpenTheListAndChangeTheClosedFieldsSelection)
{
    HWND box = combo();
    SetFocus(box);
    SendMessageW(box, CB_SETCURSEL, 1, 0);
    clear();
    test::key(VK_DOWN);
    test::pump();
    EXPECT_EQ(codes(), (std::vector<WORD>{CBN_SELCHANGE}));
    EXPECT_EQ(SendMessageW(box, CB_GETCURSEL, 0, 0), 2);
    // End goes from 2 to 4 and Home later to 0. Together with the first Down that makes three
    // CBN_SELCHANGE, the Down at the last item adding none.
    test::key(VK_END);
    test::key(VK_DOWN); // already the last: nothing
    test::pump();
    EXPECT_EQ(SendMessageW(box, CB_GETCURSEL, 0, 0), 4);
    test::key(VK_HOME);
    test::pump();
    EXPECT_EQ(SendMessageW(box, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(codes(), (std::vector<WORD>{CBN_SELCHANGE, CBN_SELCHANGE, CBN_SELCHANGE}));

    clear();
    test::key(VK_F4);
    test::pump();
    EXPECT_EQ(SendMessageW(box, CB_GETDROPPEDSTATE, 0, 0), TRUE);
    // In the open list the two Downs move the highlight from 0 to 2 without telling the parent;
    // Return then reports one change.
    test::key(VK_DOWN);
    test::key(VK_DOWN);
    test::key(VK_RETURN);
    test::pump();
    EXPECT_EQ(codes(), (std::vector<WORD>{CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
    EXPECT_EQ(SendMessageW(box, CB_GETCURSEL, 0, 0), 2);

    // Alt has to be held down while Down is pressed, which opens the list instead of moving the
    // selection.
    test::keyDown(VK_MENU);
    test::key(VK_DOWN);
    test::keyUp(VK_MENU);
    test::pump();
    EXPECT_EQ(SendMessageW(box, CB_GETDROPPEDSTATE, 0, 0), TRUE);
    SendMessageW(box, CB_SHOWDROPDOWN, FALSE, 0);
}

TEST_F(ComboBox, TheWheelScrollsTheOpenList)
{
    // Twenty items don't fit in a total height of 80, so the list has to scroll.
    HWND box = combo(CBS_DROPDOWNLIST, 80, 20);
    SendMessageW(box, CB_SETCURSEL, 0, 0);
    open(box);
    EXPECT_TRUE(GetWindowLongPtrW(list(), GWL_STYLE) & WS_VSCROLL);
    // Worked out once before scrolling: one notch moves the list three rows, so the same screen
    // point later hits item 3.
    const POINT first = itemPoint(box, 0);
    test::wheel(first, -1);
    test::pump();
    EXPECT_EQ(GetScrollPos(list(), SB_VERT), 3);
    clear();
    test::moveTo(first);
    test::click(first); // now the fourth item
    test::pump();
    EXPECT_EQ(SendMessageW(box, CB_GETCURSEL, 0, 0), 3);
}

TEST_F(ComboBox, TheListAsksTheParentForItsColours)
{
    answerColors(RGB(200, 220, 240));
    HWND box = combo();
    open(box);
    clear();
    InvalidateRect(list(), nullptr, TRUE);
    // Paints right away, so colorMessages is filled without a pump.
    UpdateWindow(list());
    ASSERT_FALSE(colorMessages.empty());
    EXPECT_EQ(colorMessages.back(), WM_CTLCOLORLISTBOX);
    // an item that is not highlighted shows the parent's brush
    EXPECT_EQ(pixelAt(list(), 195, 1 + 4 * itemHeight(box) + 2), RGB(200, 220, 240));
    SendMessageW(box, CB_SHOWDROPDOWN, FALSE, 0);
}

TEST_F(ComboBox, DropDownsHaveAnEditField)
{
    HWND box = combo(CBS_DROPDOWN);
    // The edit field is the box's child window, whereas the list is found separately by its class.
    HWND field = GetWindow(box, GW_CHILD);
    ASSERT_NE(field, nullptr);
    char16_t name[16] = {};
    GetClassNameW(field, name, 16);
    EXPECT_EQ(std::u16string(name), u"EDIT");
    SendMessageW(box, CB_SETCURSEL, 2, 0);
    char16_t text[16] = {};
    GetWindowTextW(box, text, 16);
    EXPECT_EQ(std::u16string(text), u"Item 2");
    // The box hands the focus on to its edit field, so typed text lands there.
    SetFocus(box);
    EXPECT_EQ(GetFocus(), field);
    clear();
    // Selecting the whole text makes the first typed character replace "Item 2".
    SendMessageW(field, EM_SETSEL, 0, -1);
    test::typeText(u"new");
    test::pump();
    GetWindowTextW(box, text, 16);
    EXPECT_EQ(std::u16string(text), u"new");
    size_t changes = 0;
    for (WORD c : codes())
        changes += c == CBN_EDITCHANGE;
    // One notification for each typed character. Replacing the selected text with "n" counts as a
    // single change.
    EXPECT_EQ(changes, 3u);
}
