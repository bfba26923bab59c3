/*
 * Tests how a tab control selects, reports, stores texts and lays out its rows. Each test gets its
 * control from make, which also sets a probe that reads the current selection whenever a
 * notification arrives; that value is kept in the Note and shows whether a notification came
 * before or after the change. Clicks and keys are expected to notify the parent, while selection
 * messages are expected to stay silent.
 */
#include "ComctlTests.h"

#include <gtest/gtest.h>

#include <string>

using namespace comctltest;

namespace {

class TabControl : public ComctlTest {
protected:
    // Tab i carries the text "Page " plus one character counted up from '1', and the lParam 10 +
    // i. The character runs on past '9', so a tenth tab reads "Page :".
    HWND make(DWORD style = 0, int count = 3)
    {
        HWND tabs = control(WC_TABCONTROLW, style, RECT{10, 10, 410, 310});
        for (int i = 0; i < count; ++i) {
            std::u16string text = u"Page " + std::u16string(1, static_cast<char16_t>(u'1' + i));
            TCITEMW item{};
            item.mask = TCIF_TEXT | TCIF_PARAM;
            item.pszText = text.data();
            item.lParam = 10 + i;
            EXPECT_EQ(
                SendMessageW(tabs, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item)),
                i);
        }
        // Runs inside the parent's WM_NOTIFY handling, before the control gets its answer.
        probe = [](HWND from) { return SendMessageW(from, TCM_GETCURSEL, 0, 0); };
        test::pump();
        // Drops whatever creation and insertion sent, so that a test may expect notes to be empty.
        clear();
        return tabs;
    }
    // Asks the control for the tab's rectangle because its width depends on text and font; the
    // middle keeps clear of the edges.
    POINT tabPoint(HWND tabs, int index)
    {
        RECT r{};
        SendMessageW(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
        return test::clientPoint(tabs, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
};

} // namespace

TEST_F(TabControl, ClickSendsSelChangingThenSelChange)
{
    HWND tabs = make();
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 0); // the first tab inserted
    test::click(tabPoint(tabs, 2));
    test::pump();
    ASSERT_GE(notes.size(), 2u);
    // A click may bring other notifications as well, so the two selection codes are picked out
    // before their number and order are checked.
    std::vector<Note> changes;
    for (const Note& n : notes)
        if (n.code == TCN_SELCHANGING || n.code == TCN_SELCHANGE)
            changes.push_back(n);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].code, TCN_SELCHANGING);
    // The old selection still holds during TCN_SELCHANGING, which is what makes a veto possible;
    // by TCN_SELCHANGE the new one is in place.
    EXPECT_EQ(changes[0].probed, 0);
    EXPECT_EQ(changes[1].code, TCN_SELCHANGE);
    EXPECT_EQ(changes[1].probed, 2);
    EXPECT_EQ(changes[1].from, tabs);
    EXPECT_EQ(changes[1].id, 100u);
}

TEST_F(TabControl, ParentVetoKeepsTheSelection)
{
    HWND tabs = make();
    // record hands this back as the result of WM_NOTIFY, and a nonzero answer to TCN_SELCHANGING
    // forbids the change.
    answers[TCN_SELCHANGING] = TRUE;
    test::click(tabPoint(tabs, 1));
    test::pump();
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 0);
    for (const Note& n : notes)
        EXPECT_NE(n.code, TCN_SELCHANGE);
}

TEST_F(TabControl, MessagesSendNothing)
{
    HWND tabs = make();
    // TCM_SETCURSEL returns the previous selection, so each line also checks the one before it.
    EXPECT_EQ(SendMessageW(tabs, TCM_SETCURSEL, 2, 0), 0);
    EXPECT_EQ(SendMessageW(tabs, TCM_SETCURSEL, 1, 0), 2);
    // An index past the last tab returns -1 and leaves the selection at 1, whereas an index of -1
    // below clears it and returns the old one.
    EXPECT_EQ(SendMessageW(tabs, TCM_SETCURSEL, 9, 0), -1);
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(SendMessageW(tabs, TCM_SETCURSEL, static_cast<WPARAM>(-1), 0), 1);
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), -1);
    // Here -1 is no failure: it reports that nothing was selected before.
    EXPECT_EQ(SendMessageW(tabs, TCM_SETCURSEL, 1, 0), -1);
    EXPECT_EQ(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_TRUE(notes.empty());

    TCITEMW item{};
    char16_t buffer[32]{};
    item.mask = TCIF_TEXT | TCIF_PARAM;
    // For reading, the caller supplies the buffer and its size in characters, and the text is
    // copied into it.
    item.pszText = buffer;
    item.cchTextMax = 32;
    ASSERT_TRUE(SendMessageW(tabs, TCM_GETITEMW, 1, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(std::u16string(buffer), u"Page 2");
    // make gave the second tab 10 + 1.
    EXPECT_EQ(item.lParam, 11);

    EXPECT_TRUE(SendMessageW(tabs, TCM_DELETEITEM, 0, 0));
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 0); // the selection moved down with its tab
    EXPECT_TRUE(SendMessageW(tabs, TCM_DELETEALLITEMS, 0, 0));
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), -1);
    EXPECT_TRUE(notes.empty());
}

TEST_F(TabControl, InsertIntoEmptySelectsAndNarrowTextsAreLatin1)
{
    HWND tabs = make(0, 0);
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), -1);
    TCITEMA narrow{};
    char text[] = "M\xFCller";
    narrow.mask = TCIF_TEXT;
    narrow.pszText = text;
    // The first tab put into an empty control becomes the selected one without being asked for.
    EXPECT_EQ(SendMessageW(tabs, TCM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&narrow)), 0);
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 0);

    char16_t wide[16]{};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = wide;
    item.cchTextMax = 16;
    SendMessageW(tabs, TCM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(std::u16string(wide), u"M\u00FCller");

    // Greek omega has no Latin-1 character, so reading it back through the narrow message yields a
    // question mark.
    std::u16string omega = u"\u03A9 1";
    item.pszText = omega.data();
    SendMessageW(tabs, TCM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    char back[16]{};
    narrow.pszText = back;
    narrow.cchTextMax = 16;
    SendMessageW(tabs, TCM_GETITEMA, 0, reinterpret_cast<LPARAM>(&narrow));
    EXPECT_EQ(std::string(back), "? 1");
}

TEST_F(TabControl, AdjustRectRoundTripsAndHitTests)
{
    // Twelve tabs do not fit in 400 pixels: with TCS_MULTILINE they wrap onto further rows,
    // otherwise they stay in a single one.
    for (DWORD style : {DWORD{0}, TCS_MULTILINE}) {
        HWND tabs = make(style, 12);
        const RECT window{10, 10, 410, 310};
        RECT r = window;
        SendMessageW(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
        const LRESULT rows = SendMessageW(tabs, TCM_GETROWCOUNT, 0, 0);
        RECT first{};
        SendMessageW(tabs, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
        const LONG row = first.bottom - first.top;
        EXPECT_EQ(r.left, window.left + 4);
        EXPECT_EQ(r.right, window.right - 4);
        EXPECT_EQ(r.bottom, window.bottom - 4);
        // The display area starts below all the rows plus a margin of 4: two rows of 20 would put
        // it at 10 + 40 + 4 = 54.
        EXPECT_EQ(r.top, window.top + rows * row + 4);
        // TRUE asks for the reverse, from display area to window, and must give back exactly the
        // starting rectangle.
        SendMessageW(tabs, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&r));
        EXPECT_EQ(r, window);
        if (style & TCS_MULTILINE)
            EXPECT_GT(rows, 1);
        else
            EXPECT_EQ(rows, 1);

        TCHITTESTINFO hit{};
        hit.pt = POINT{(first.left + first.right) / 2, (first.top + first.bottom) / 2};
        EXPECT_EQ(SendMessageW(tabs, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 0);
        EXPECT_EQ(hit.flags, TCHT_ONITEMLABEL);
        // This point lies in the page area, well below the tabs.
        hit.pt = POINT{200, 250};
        EXPECT_EQ(SendMessageW(tabs, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), -1);
        EXPECT_EQ(hit.flags, TCHT_NOWHERE);
        // The next pass creates its control at the same place, so this one has to go first.
        DestroyWindow(tabs);
    }
}

TEST_F(TabControl, KeysMoveTheSelectionWhenFocused)
{
    HWND tabs = make();
    SetFocus(tabs);
    test::key(VK_RIGHT);
    test::pump();
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 1);
    // Starting from 1, Ctrl+Tab goes to 2 and then wraps to 0; with Shift added it wraps backwards
    // to 2. Together with the arrow key that makes four changes.
    test::keyDown(VK_CONTROL);
    test::key(VK_TAB);
    test::key(VK_TAB); // wraps to the first
    test::keyDown(VK_SHIFT);
    test::key(VK_TAB);
    test::keyUp(VK_SHIFT);
    test::keyUp(VK_CONTROL);
    test::pump();
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 2);
    int changes = 0;
    for (const Note& n : notes)
        changes += n.code == TCN_SELCHANGE;
    EXPECT_EQ(changes, 4);
}
