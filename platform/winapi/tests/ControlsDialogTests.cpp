/*
 * Checks how keyboard input travels through IsDialogMessageW to the child controls of a
 * dialog-like parent window. The fixture injects a key, drains the queue with the dialog manager
 * asked first, and the tests then read the focus, the check states or the WM_COMMAND notes that
 * the shared fixture collected from the parent. Creation order matters throughout, because the
 * dialog manager walks the children in that order for tab stops, groups and mnemonics. The last
 * test covers the helpers that address a child by its id.
 */
#include "ControlsTests.h"

#include <gtest/gtest.h>

#include <vector>

using namespace controlstest;

namespace {

class Dialog : public ControlsTest {
protected:
    // A message loop that gives IsDialogMessageW its turn.
    void pumpDialog()
    {
        MSG message{};
        // The cap of 10000 messages ends the loop even if a window keeps posting to itself.
        for (int n = 0; n < 10000 && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++n)
            if (!IsDialogMessageW(parent, &message)) {
                // A message the dialog manager consumed must not be dispatched as well, or the
                // control would handle the same key twice.
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
    }
    // Pumps straight after the key, so the focus and the notes are up to date when this returns. A
    // modifier held by the caller stays down meanwhile.
    void press(int virtualKey)
    {
        test::key(virtualKey);
        pumpDialog();
    }
    std::vector<WORD> commandIds() const
    {
        std::vector<WORD> ids;
        for (const Notification& n : notes)
            ids.push_back(n.id);
        return ids;
    }
};

} // namespace

TEST_F(Dialog, TabAndShiftTabVisitTheTabStops)
{
    HWND a = control(u"BUTTON", u"A", BS_PUSHBUTTON | WS_TABSTOP, RECT{10, 10, 90, 30}, 11);
    // Without WS_TABSTOP the label is passed over, so Tab goes from A straight to B.
    control(u"STATIC", u"label", SS_LEFT, RECT{10, 40, 90, 60}, 12);
    HWND b = control(u"BUTTON", u"B", BS_AUTOCHECKBOX | WS_TABSTOP, RECT{10, 70, 90, 90}, 13);
    HWND c = control(u"BUTTON", u"C", BS_PUSHBUTTON | WS_TABSTOP, RECT{10, 100, 90, 120}, 14);
    HWND hidden = control(u"BUTTON", u"H", BS_PUSHBUTTON | WS_TABSTOP, RECT{10, 130, 90, 150}, 15);
    // The hidden button keeps its WS_TABSTOP style, which shows that visibility counts too: Tab
    // goes from C to D.
    ShowWindow(hidden, SW_HIDE);
    HWND d = control(u"BUTTON", u"D", BS_PUSHBUTTON | WS_TABSTOP, RECT{10, 160, 90, 180}, 16);
    SetFocus(a);
    std::vector<HWND> visited;
    for (int i = 0; i < 4; ++i) {
        press(VK_TAB);
        visited.push_back(GetFocus());
    }
    EXPECT_EQ(visited, (std::vector<HWND>{b, c, d, a}));
    visited.clear();
    // Shift stays down over the four presses and turns each Tab into a backward step: a, d, c, b,
    // a.
    test::keyDown(VK_SHIFT);
    for (int i = 0; i < 4; ++i) {
        press(VK_TAB);
        visited.push_back(GetFocus());
    }
    test::keyUp(VK_SHIFT);
    pumpDialog();
    EXPECT_EQ(visited, (std::vector<HWND>{d, c, b, a}));
    // With no starting control the search gives the first tab stop going forward and the last one
    // going backward.
    EXPECT_EQ(GetNextDlgTabItem(parent, nullptr, FALSE), a);
    EXPECT_EQ(GetNextDlgTabItem(parent, nullptr, TRUE), d);
}

TEST_F(Dialog, ArrowsMoveInsideARadioGroupAndCheck)
{
    HWND one =
        control(u"BUTTON", u"One", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, RECT{10, 10, 90, 30}, 1);
    HWND two = control(u"BUTTON", u"Two", BS_AUTORADIOBUTTON, RECT{10, 40, 90, 60}, 2);
    HWND three = control(u"BUTTON", u"Three", BS_AUTORADIOBUTTON, RECT{10, 70, 90, 90}, 3);
    // WS_GROUP on this button ends the radio group before it, so the arrows stay among ids 1 to 3.
    HWND after =
        control(u"BUTTON", u"After", BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP, RECT{10, 100, 90, 120}, 4);
    SendMessageW(one, BM_SETCHECK, BST_CHECKED, 0);
    SetFocus(one);
    // An arrow moves the focus and also checks the button it reaches, which unchecks its
    // neighbour.
    press(VK_DOWN);
    EXPECT_EQ(GetFocus(), two);
    EXPECT_EQ(IsDlgButtonChecked(parent, 2), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(parent, 1), BST_UNCHECKED);
    press(VK_DOWN);
    press(VK_DOWN); // wraps inside the group
    EXPECT_EQ(GetFocus(), one);
    press(VK_UP);
    EXPECT_EQ(GetFocus(), three);
    // A group with one member yields that member again.
    EXPECT_EQ(GetNextDlgGroupItem(parent, after, FALSE), after);

    // Arguments are the first id, the last id and the one to check; the others in 1 to 3 are
    // unchecked.
    CheckRadioButton(parent, 1, 3, 2);
    EXPECT_EQ(IsDlgButtonChecked(parent, 1), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(parent, 2), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(parent, 3), BST_UNCHECKED);
}

TEST_F(Dialog, EnterAndEscapeCommandTheDialog)
{
    // A check box does not take Enter, so the key goes to the default button, IDOK.
    HWND box = control(u"BUTTON", u"Box", BS_AUTOCHECKBOX | WS_TABSTOP, RECT{10, 10, 90, 30}, 5);
    HWND other = control(u"BUTTON", u"Other", BS_PUSHBUTTON | WS_TABSTOP, RECT{10, 40, 90, 60}, 6);
    control(u"BUTTON", u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, RECT{10, 70, 90, 90}, IDOK);
    SetFocus(box);
    clear();
    press(VK_RETURN);
    // Escape sends IDCANCEL although no child has that id.
    press(VK_ESCAPE);
    SetFocus(other);
    press(VK_RETURN); // the focused push button
    EXPECT_EQ(commandIds(), (std::vector<WORD>{IDOK, IDCANCEL, 6}));
    EXPECT_EQ(codes(), (std::vector<WORD>{BN_CLICKED, BN_CLICKED, BN_CLICKED}));
}

TEST_F(Dialog, MnemonicsReachTheirControl)
{
    control(u"BUTTON", u"&Yes", BS_PUSHBUTTON | WS_TABSTOP, RECT{10, 10, 90, 30}, 7);
    control(u"BUTTON", u"&No", BS_PUSHBUTTON | WS_TABSTOP, RECT{10, 40, 90, 60}, 8);
    // The ampersand makes A the mnemonic here, so Alt+N still has one match, the button with id 8.
    control(u"STATIC", u"N&ame:", SS_LEFT, RECT{10, 70, 90, 90}, 9);
    HWND named = control(u"BUTTON", u"check", BS_AUTOCHECKBOX | WS_TABSTOP, RECT{10, 100, 90, 120}, 10);
    SetFocus(named);
    clear();
    test::keyDown(VK_MENU);
    test::key('N');
    test::keyUp(VK_MENU);
    pumpDialog();
    EXPECT_EQ(commandIds(), (std::vector<WORD>{8}));
    // A label's mnemonic focuses the control after it.
    SetFocus(GetDlgItem(parent, 7));
    // Focus starts on id 7, so finding it on the check box afterwards proves that the label passed
    // it on.
    test::keyDown(VK_MENU);
    test::key('A');
    test::keyUp(VK_MENU);
    pumpDialog();
    EXPECT_EQ(GetFocus(), named);
}

TEST_F(Dialog, ItemHelpers)
{
    control(u"STATIC", u"before", SS_LEFT, RECT{10, 10, 90, 30}, 20);
    EXPECT_TRUE(SetDlgItemTextW(parent, 20, u"after"));
    char16_t text[16]{};
    EXPECT_EQ(GetDlgItemTextW(parent, 20, text, 16), 5u);
    EXPECT_EQ(std::u16string(text), u"after");
    // An id that does not exist gives length 0 and also empties the buffer, which still held
    // "after".
    EXPECT_EQ(GetDlgItemTextW(parent, 99, text, 16), 0u);
    EXPECT_EQ(text[0], 0);
    EXPECT_EQ(SendDlgItemMessageW(parent, 20, WM_GETTEXTLENGTH, 0, 0), 5);
    EXPECT_FALSE(SetDlgItemTextW(parent, 99, u"x"));
}
