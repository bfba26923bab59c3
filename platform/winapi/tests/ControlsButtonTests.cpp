/*
 * Checks push, check, radio and owner-drawn buttons through what their parent gets to see:
 * notifications, draw requests and colour requests. Tests make controls on the fixture's parent
 * window, act on them with simulated input or direct messages, and read the recorded notes, draws
 * and colorMessages. Queued input and ordinary repaints need test::pump() before the records are
 * read, while sent messages and SetFocus work at once. clear() separates the step under test from
 * the creation and the steps before it.
 */
#include "ControlsTests.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace controlstest;

namespace {

class Button : public ControlsTest {};

// ReleaseOutside presses on the button and lets go beyond its edge; ClickDisabled disables it
// before the click.
enum class Action { Click, ReleaseOutside, Space, ClickDisabled };

struct Case {
    const char* name;
    DWORD style;
    Action action;
    std::vector<WORD> codes;
    // The check state as the parent sees it while the notification arrives. It shows that an
    // automatic button changes before it notifies, not after.
    LRESULT checkOnArrival;
    LRESULT checkAfter;
};

} // namespace

TEST_F(Button, StyleAndActionGiveTheParentsNotifications)
{
    // The automatic types go to 1 by themselves, whereas BS_CHECKBOX and BS_RADIOBUTTON notify and
    // stay at 0 until somebody sets them. An empty code list means the action must send nothing.
    const Case cases[] = {
        {"push click", BS_PUSHBUTTON, Action::Click, {BN_CLICKED}, 0, 0},
        {"push release outside", BS_PUSHBUTTON, Action::ReleaseOutside, {}, 0, 0},
        {"push space", BS_PUSHBUTTON, Action::Space, {BN_CLICKED}, 0, 0},
        {"push disabled", BS_PUSHBUTTON, Action::ClickDisabled, {}, 0, 0},
        {"default push click", BS_DEFPUSHBUTTON, Action::Click, {BN_CLICKED}, 0, 0},
        {"auto check box click", BS_AUTOCHECKBOX, Action::Click, {BN_CLICKED}, 1, 1},
        {"auto check box space", BS_AUTOCHECKBOX, Action::Space, {BN_CLICKED}, 1, 1},
        {"auto check box outside", BS_AUTOCHECKBOX, Action::ReleaseOutside, {}, 0, 0},
        {"check box click", BS_CHECKBOX, Action::Click, {BN_CLICKED}, 0, 0},
        {"auto three states click", BS_AUTO3STATE, Action::Click, {BN_CLICKED}, 1, 1},
        {"radio button click", BS_RADIOBUTTON, Action::Click, {BN_CLICKED}, 0, 0},
        {"auto radio button click", BS_AUTORADIOBUTTON, Action::Click, {BN_CLICKED}, 1, 1},
        {"owner draw click", BS_OWNERDRAW, Action::Click, {BN_CLICKED}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new button for each row keeps check state, focus and the disabled flag from carrying
        // over to the next.
        HWND button = control(u"BUTTON", u"Go", WS_TABSTOP | c.style, RECT{10, 10, 110, 40});
        ASSERT_NE(button, nullptr);
        test::pump();
        clear();
        const POINT inside = test::clientPoint(button, 50, 15);
        switch (c.action) {
        case Action::Click:
            test::click(inside);
            break;
        case Action::ReleaseOutside:
            test::press(inside);
            // The press has to be handled before BM_GETSTATE can show the button as pushed.
            test::pump();
            EXPECT_TRUE(SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED);
            // The button is 100 wide, so x = 200 is outside it. Letting go there cancels the click
            // and leaves the check state alone.
            test::moveTo(test::clientPoint(button, 200, 15));
            test::release(test::clientPoint(button, 200, 15));
            break;
        case Action::Space:
            SetFocus(button);
            test::key(VK_SPACE);
            break;
        case Action::ClickDisabled:
            EnableWindow(button, FALSE);
            test::click(inside);
            break;
        }
        test::pump();
        EXPECT_EQ(codes(), c.codes);
        // Rows that expect no notification have no first note to look at. The id 100 is what
        // control() gives when none is passed.
        if (!notes.empty()) {
            EXPECT_EQ(notes[0].id, 100);
            EXPECT_EQ(notes[0].control, button);
            EXPECT_EQ(notes[0].checkOnArrival, c.checkOnArrival);
        }
        EXPECT_EQ(SendMessageW(button, BM_GETCHECK, 0, 0), c.checkAfter);
        // Whatever the action, the button must end up raised and the mouse capture released.
        EXPECT_FALSE(SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED);
        EXPECT_EQ(GetCapture(), nullptr);
        DestroyWindow(button);
    }
}

TEST_F(Button, AutoRadioButtonsOfAGroupKeepOneChecked)
{
    // WS_GROUP starts a group that runs up to the next control with that style, so creation order
    // puts the first three together and "Other" in its own.
    HWND first = control(u"BUTTON", u"One", BS_AUTORADIOBUTTON | WS_GROUP, RECT{10, 10, 110, 30}, 1);
    HWND second = control(u"BUTTON", u"Two", BS_AUTORADIOBUTTON, RECT{10, 40, 110, 60}, 2);
    HWND third = control(u"BUTTON", u"Three", BS_AUTORADIOBUTTON, RECT{10, 70, 110, 90}, 3);
    HWND other = control(u"BUTTON", u"Other", BS_AUTORADIOBUTTON | WS_GROUP, RECT{10, 100, 110, 120}, 4);
    SendMessageW(other, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageW(first, BM_SETCHECK, BST_CHECKED, 0);
    test::pump();
    clear();
    test::click(test::clientPoint(third, 5, 10));
    test::pump();
    // Unchecking the first button is silent; the parent hears just of the one clicked.
    EXPECT_EQ(codes(), (std::vector<WORD>{BN_CLICKED}));
    EXPECT_EQ(SendMessageW(first, BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(SendMessageW(second, BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(SendMessageW(third, BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(SendMessageW(other, BM_GETCHECK, 0, 0), 1); // another group
    test::click(test::clientPoint(second, 5, 10));
    test::pump();
    EXPECT_EQ(SendMessageW(second, BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(SendMessageW(third, BM_GETCHECK, 0, 0), 0);
}

TEST_F(Button, DoubleClicksNotifyOnlyRadioAndOwnerDrawButtons)
{
    struct DoubleCase {
        DWORD style;
        std::vector<WORD> codes;
    };
    // The second press becomes BN_DOUBLECLICKED for radio and owner-drawn buttons, with no further
    // BN_CLICKED at its release. The other two types treat it as a second ordinary click.
    const DoubleCase cases[] = {
        {BS_RADIOBUTTON, {BN_CLICKED, BN_DOUBLECLICKED}},
        {BS_OWNERDRAW, {BN_CLICKED, BN_DOUBLECLICKED}},
        {BS_PUSHBUTTON, {BN_CLICKED, BN_CLICKED}},
        {BS_AUTOCHECKBOX, {BN_CLICKED, BN_CLICKED}},
    };
    for (const DoubleCase& c : cases) {
        SCOPED_TRACE(c.style);
        HWND button = control(u"BUTTON", u"Twice", c.style, RECT{10, 10, 110, 40});
        test::pump();
        clear();
        test::doubleClick(test::clientPoint(button, 20, 15));
        test::pump();
        EXPECT_EQ(codes(), c.codes);
        DestroyWindow(button);
    }
}

TEST_F(Button, MessagesSetStateWithoutNotifying)
{
    HWND box = control(u"BUTTON", u"Box", BS_AUTOCHECKBOX, RECT{10, 10, 110, 30});
    HWND three = control(u"BUTTON", u"Three", BS_3STATE, RECT{10, 40, 110, 60});
    test::pump();
    clear();
    SendMessageW(box, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_CHECKED);
    SendMessageW(box, BM_SETCHECK, BST_INDETERMINATE, 0); // two states only
    EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_CHECKED);
    SendMessageW(three, BM_SETCHECK, BST_INDETERMINATE, 0);
    EXPECT_EQ(SendMessageW(three, BM_GETCHECK, 0, 0), BST_INDETERMINATE);
    // BM_SETSTATE changes just the pushed look; the check mark stays, so both bits show together.
    SendMessageW(box, BM_SETSTATE, TRUE, 0);
    EXPECT_EQ(SendMessageW(box, BM_GETSTATE, 0, 0), BST_CHECKED | BST_PUSHED);
    SendMessageW(box, BM_SETSTATE, FALSE, 0);
    // Gives a notification that was queued instead of sent the chance to turn up before the check
    // for none.
    test::pump();
    EXPECT_TRUE(notes.empty());

    // Unlike the setters above, BM_CLICK acts as a user's click: it notifies and toggles the box
    // from checked to unchecked.
    SendMessageW(box, BM_CLICK, 0, 0);
    EXPECT_EQ(codes(), (std::vector<WORD>{BN_CLICKED}));
    EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_UNCHECKED);

    // Changes the type of an existing button, and the dialog code must follow the new type
    // straight away.
    SendMessageW(box, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    EXPECT_EQ(GetWindowLongPtrW(box, GWL_STYLE) & BS_TYPEMASK, static_cast<LONG_PTR>(BS_PUSHBUTTON));
    EXPECT_EQ(SendMessageW(box, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
}

TEST_F(Button, DialogCodesFollowTheType)
{
    // A dialog uses these codes to handle its default button and arrow keys. A group box answers
    // as static text because it takes no input.
    const std::pair<DWORD, LRESULT> cases[] = {
        {BS_PUSHBUTTON, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},
        {BS_DEFPUSHBUTTON, DLGC_BUTTON | DLGC_DEFPUSHBUTTON},
        {BS_AUTOCHECKBOX, DLGC_BUTTON},
        {BS_RADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
        {BS_AUTORADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
        {BS_GROUPBOX, DLGC_STATIC},
    };
    for (const auto& [style, code] : cases) {
        HWND button = control(u"BUTTON", u"", style, RECT{0, 0, 50, 20});
        EXPECT_EQ(SendMessageW(button, WM_GETDLGCODE, 0, 0), code) << style;
        DestroyWindow(button);
    }
}

TEST_F(Button, NotifyStyleReportsFocus)
{
    HWND plain = control(u"BUTTON", u"Plain", BS_PUSHBUTTON, RECT{10, 10, 110, 40}, 1);
    HWND notifying = control(u"BUTTON", u"Tell", BS_PUSHBUTTON | BS_NOTIFY, RECT{10, 50, 110, 80}, 2);
    test::pump();
    clear();
    SetFocus(plain);
    SetFocus(notifying);
    SetFocus(plain);
    // The first SetFocus goes to the plain button and is silent. The other two make the notifying
    // button gain the focus and then lose it.
    EXPECT_EQ(codes(), (std::vector<WORD>{BN_SETFOCUS, BN_KILLFOCUS}));
    // Without BS_NOTIFY the focus is still tracked in the state, just not reported.
    EXPECT_EQ(SendMessageW(plain, BM_GETSTATE, 0, 0), BST_FOCUS);
}

TEST_F(Button, OwnerDrawAsksTheParentForEveryState)
{
    HWND button = control(u"BUTTON", u"Drawn", BS_OWNERDRAW, RECT{10, 10, 110, 40}, 7);
    test::pump();
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws.back().CtlType, ODT_BUTTON);
    EXPECT_EQ(draws.back().CtlID, 7u);
    EXPECT_EQ(draws.back().itemAction, ODA_DRAWENTIRE);
    EXPECT_EQ(draws.back().hwndItem, button);
    EXPECT_NE(draws.back().hDC, nullptr);
    // The rectangle is in the button's own client coordinates: 110 - 10 by 40 - 10.
    EXPECT_EQ(draws.back().rcItem, (RECT{0, 0, 100, 30}));

    // Picks out the selection draws and masks off the other state bits, so focus or other flags
    // can't upset the comparison. One press and release gives ODS_SELECTED, then 0.
    auto selects = [this] {
        std::vector<UINT> states;
        for (const DRAWITEMSTRUCT& d : draws)
            if (d.itemAction == ODA_SELECT)
                states.push_back(d.itemState & ODS_SELECTED);
        return states;
    };
    clear();
    test::press(test::clientPoint(button, 10, 10));
    test::pump();
    test::release(test::clientPoint(button, 10, 10));
    test::pump();
    EXPECT_EQ(selects(), (std::vector<UINT>{ODS_SELECTED, 0}));
    EXPECT_EQ(codes(), (std::vector<WORD>{BN_CLICKED}));

    // The press left the focus on the button. Taking it away first makes the next SetFocus a real
    // change, and clearing afterwards drops the draw for the loss.
    SetFocus(nullptr);
    clear();
    SetFocus(button);
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws.back().itemAction, ODA_FOCUS);
    EXPECT_TRUE(draws.back().itemState & ODS_FOCUS);

    clear();
    EnableWindow(button, FALSE);
    // Disabling repaints through the queue, unlike the focus change above, which draws at once.
    test::pump();
    ASSERT_FALSE(draws.empty());
    EXPECT_TRUE(draws.back().itemState & ODS_DISABLED);
}

TEST_F(Button, ColourMessagesComeBeforePaintingAndTheirBrushFills)
{
    // Set before the button exists so that its first paint already uses the parent's brush.
    answerColors(RGB(200, 30, 40));
    HWND push = control(u"BUTTON", u"Push", BS_PUSHBUTTON, RECT{10, 10, 110, 40}, 1);
    test::pump();
    EXPECT_EQ(colorMessages, (std::vector<UINT>{WM_CTLCOLORBTN}));
    clear();
    InvalidateRect(push, nullptr, TRUE);
    test::pump();
    EXPECT_EQ(colorMessages, (std::vector<UINT>{WM_CTLCOLORBTN}));

    clear();
    HWND box = control(u"BUTTON", u"Box", BS_AUTOCHECKBOX, RECT{10, 50, 110, 70}, 2);
    test::pump();
    // A check box asks with the message for static controls, because its background belongs to the
    // parent's surface; a push button asks with WM_CTLCOLORBTN.
    EXPECT_EQ(colorMessages, (std::vector<UINT>{WM_CTLCOLORSTATIC}));
    // A point at the top right, away from both the box and its label, shows the bare background.
    EXPECT_EQ(pixelAt(box, 95, 2), RGB(200, 30, 40));
    // The box itself is the window colour.
    EXPECT_EQ(pixelAt(box, 6, 10), GetSysColor(COLOR_WINDOW));
}

TEST_F(Button, DisabledTextIsGrey)
{
    HWND push = control(u"BUTTON", u"MMMM", BS_PUSHBUTTON, RECT{10, 10, 110, 40});
    test::pump();
    // Smoothed glyph edges blend into the face, so the darkest pixel in the middle of the button
    // stands for the true text colour. The wide strokes of "MMMM" make sure some pixels are fully
    // covered.
    auto darkest = [&] {
        COLORREF found = RGB(255, 255, 255);
        int best = 3 * 255;
        for (int y = 8; y < 22; ++y)
            for (int x = 30; x < 70; ++x) {
                const COLORREF c = pixelAt(push, x, y);
                const int sum = GetRValue(c) + GetGValue(c) + GetBValue(c);
                if (sum < best) {
                    best = sum;
                    found = c;
                }
            }
        return found;
    };
    EXPECT_EQ(darkest(), GetSysColor(COLOR_BTNTEXT));
    EnableWindow(push, FALSE);
    test::pump();
    EXPECT_EQ(darkest(), GetSysColor(COLOR_GRAYTEXT));
}

TEST_F(Button, FontAndTextMessages)
{
    HWND button = control(u"BUTTON", u"Old", BS_PUSHBUTTON, RECT{10, 10, 110, 40});
    // A button that was given no font answers 0.
    EXPECT_EQ(SendMessageW(button, WM_GETFONT, 0, 0), 0);
    HFONT font = CreateFontW(-14, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, u"DejaVu Sans");
    SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    EXPECT_EQ(SendMessageW(button, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(font));
    RECT update{};
    EXPECT_TRUE(GetUpdateRect(button, &update, FALSE));
    // Painting empties the update region, so the next GetUpdateRect proves that the text change
    // itself asked for a repaint.
    test::pump();
    SetWindowTextW(button, u"New text");
    EXPECT_TRUE(GetUpdateRect(button, &update, FALSE));
    EXPECT_EQ(GetWindowTextLengthW(button), 8);
    char16_t text[16]{};
    GetWindowTextW(button, text, 16);
    EXPECT_EQ(std::u16string(text), u"New text");
    // The button goes first, since it still holds the font.
    DestroyWindow(button);
    DeleteObject(font);
}
