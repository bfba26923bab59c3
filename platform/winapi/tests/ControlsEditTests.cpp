/*
 * Exercises the EDIT control through messages, injected keys and mouse input, and the clipboard it
 * shares with the rest of the session. Each test makes its field with the fixture's helper, acts
 * on it, then compares the text, the selection and the notification codes recorded by the parent.
 * Character positions are zero-based UTF-16 indexes, and a line end counts as two of them. The
 * record of notifications accumulates, so a test calls clear() just before the action it wants to
 * count. The clipboard outlives a window, which is why the fixture empties it after each test.
 */
#include "ControlsTests.h"

#include "winapi/kernel32/memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace controlstest;

namespace {

class Edit : public ControlsTest {
protected:
    void TearDown() override
    {
        // Emptied before the base class tears down, so that text left by one test cannot be pasted
        // in the next.
        setClipboard(nullptr);
        ControlsTest::TearDown();
    }

    HWND edit(DWORD style = 0, const char16_t* text = u"", RECT rect = RECT{10, 10, 210, 34})
    {
        HWND made = control(u"EDIT", text, WS_BORDER | WS_TABSTOP | style, rect);
        // Handles the messages that creation left in the queue, so they do not mix with what the
        // test does next.
        test::pump();
        return made;
    }

    static std::u16string text(HWND window)
    {
        // One unit more than the length leaves room for the NUL that GetWindowTextW writes; the
        // resize to the returned count then drops it. An empty field goes from size 1 to 0.
        std::u16string buffer(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, u'\0');
        buffer.resize(
            static_cast<std::size_t>(GetWindowTextW(window, buffer.data(), static_cast<int>(buffer.size()))));
        return buffer;
    }

    static std::pair<DWORD, DWORD> selection(HWND window)
    {
        DWORD start = 0;
        DWORD end = 0;
        // The pointers receive full 32-bit positions, whereas the packed return value has 16 bits
        // for each end.
        SendMessageW(window, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return {start, end};
    }

    // Null empties the clipboard.
    static void setClipboard(const char16_t* text)
    {
        // ASSERT_TRUE returns from the enclosing function without a value, so this helper has to
        // return void. A failure here leaves the helper but not the calling test.
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        if (text) {
            // The NUL is part of the data: "x\r\ny" takes (4 + 1) * 2 = 10 bytes.
            const std::size_t bytes = (std::char_traits<char16_t>::length(text) + 1) * sizeof(char16_t);
            HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
            std::memcpy(GlobalLock(block), text, bytes);
            GlobalUnlock(block);
            // On success the system owns the block, so it is not freed here. It has to be unlocked
            // before it is handed over.
            SetClipboardData(CF_UNICODETEXT, block);
        }
        CloseClipboard();
    }

    // Gives an empty string both when the clipboard cannot be opened and when it holds no Unicode
    // text, so a caller cannot tell these apart.
    static std::u16string clipboard()
    {
        std::u16string result;
        if (!OpenClipboard(nullptr))
            return result;
        if (HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
            // Copied while the clipboard is still open, because the block belongs to the clipboard
            // and may go once it is closed. For the same reason it is unlocked but not freed.
            result = static_cast<const char16_t*>(GlobalLock(block));
            GlobalUnlock(block);
        }
        CloseClipboard();
        return result;
    }

    // Counts one notification code among those recorded since the last clear().
    std::size_t count(WORD code) const
    {
        const auto all = codes();
        return static_cast<std::size_t>(std::count(all.begin(), all.end(), code));
    }

    // Control goes down before the key and up after it, and the pump follows, so the shortcut has
    // taken effect on return.
    void ctrl(int key)
    {
        test::keyDown(VK_CONTROL);
        test::key(key);
        test::keyUp(VK_CONTROL);
        test::pump();
    }
};

} // namespace

TEST_F(Edit, TextChangesNotifyTheParent)
{
    HWND field = edit();
    clear();
    SetWindowTextW(field, u"hello");
    EXPECT_EQ(count(EN_CHANGE), 1u);
    EXPECT_EQ(text(field), u"hello");
    // Setting the text from the program reports a change but leaves the modified flag off; typing
    // further down turns it on.
    EXPECT_EQ(SendMessageW(field, EM_GETMODIFY, 0, 0), FALSE);

    // 0 and -1 select the whole text, so the first typed letter replaces "hello" and the next two
    // are inserted after it. That makes three changes, one per letter.
    SendMessageW(field, EM_SETSEL, 0, -1);
    SetFocus(field);
    clear();
    test::typeText(u"abc");
    test::pump();
    EXPECT_EQ(count(EN_CHANGE), 3u);
    EXPECT_EQ(count(EN_UPDATE), 3u);
    EXPECT_EQ(text(field), u"abc"); // the selection was replaced
    EXPECT_EQ(SendMessageW(field, EM_GETMODIFY, 0, 0), TRUE);
    EXPECT_EQ(selection(field), (std::pair<DWORD, DWORD>{3, 3}));
}

TEST_F(Edit, ReadOnlyRefusesTypingAndColoursAsStatic)
{
    HWND field = edit(0, u"fixed");
    EXPECT_EQ(SendMessageW(field, EM_SETREADONLY, TRUE, 0), TRUE);
    // The message is reflected in the window style, which is where other code would look for it.
    EXPECT_TRUE(GetWindowLongPtrW(field, GWL_STYLE) & ES_READONLY);
    SetFocus(field);
    test::pump();
    clear();
    test::typeText(u"xy");
    test::key(VK_BACK);
    // Forces a repaint, since the control asks its parent for colours when it paints.
    InvalidateRect(field, nullptr, TRUE);
    UpdateWindow(field);
    test::pump();
    EXPECT_EQ(text(field), u"fixed");
    EXPECT_EQ(count(EN_CHANGE), 0u);
    // An assertion and not an expectation, because back() on an empty vector is undefined.
    ASSERT_FALSE(colorMessages.empty());
    EXPECT_EQ(colorMessages.back(), WM_CTLCOLORSTATIC);

    SendMessageW(field, EM_SETREADONLY, FALSE, 0);
    EXPECT_FALSE(GetWindowLongPtrW(field, GWL_STYLE) & ES_READONLY);
    clear();
    InvalidateRect(field, nullptr, TRUE);
    UpdateWindow(field);
    ASSERT_FALSE(colorMessages.empty());
    EXPECT_EQ(colorMessages.back(), WM_CTLCOLOREDIT);
}

TEST_F(Edit, TheLimitKeepsWhatFitsAndTellsTheParent)
{
    HWND field = edit();
    // The default limit differs by kind: 32767 for a single line, and 65535 for the multi-line
    // field below.
    EXPECT_EQ(SendMessageW(field, EM_GETLIMITTEXT, 0, 0), 32767);
    SendMessageW(field, EM_SETLIMITTEXT, 5, 0);
    EXPECT_EQ(SendMessageW(field, EM_GETLIMITTEXT, 0, 0), 5);
    SetFocus(field);
    clear();
    // The first five characters fit and each sends EN_CHANGE. The sixth is dropped and sends
    // EN_MAXTEXT instead, so the counts are 5 and 1.
    test::typeText(u"123456");
    test::pump();
    EXPECT_EQ(text(field), u"12345");
    EXPECT_EQ(count(EN_CHANGE), 5u);
    EXPECT_EQ(count(EN_MAXTEXT), 1u);

    HWND multi = edit(ES_MULTILINE, u"", RECT{10, 50, 210, 150});
    EXPECT_EQ(SendMessageW(multi, EM_GETLIMITTEXT, 0, 0), 65535);
}

TEST_F(Edit, MultiLineTextKeepsItsLineEnds)
{
    HWND field = edit(ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, u"a\r\nbb\r\nccc", RECT{10, 10, 210, 110});
    EXPECT_EQ(text(field), u"a\r\nbb\r\nccc");
    EXPECT_EQ(SendMessageW(field, EM_GETLINECOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageW(field, EM_LINEINDEX, 2, 0), 7);
    EXPECT_EQ(SendMessageW(field, EM_LINEINDEX, 3, 0), -1);
    // The argument is a character position, not a line number: position 4 lies in "bb", whose
    // length is 2.
    EXPECT_EQ(SendMessageW(field, EM_LINELENGTH, 4, 0), 2);
    EXPECT_EQ(SendMessageW(field, EM_LINEFROMCHAR, 8, 0), 2);

    // EM_GETLINE copies at most the size in the buffer's first unit
    char16_t buffer[8] = {2, 0, 0, 0, 0, 0, 0, u'#'};
    EXPECT_EQ(SendMessageW(field, EM_GETLINE, 2, reinterpret_cast<LPARAM>(buffer)), 2);
    // No NUL is added by the copy. The third unit is 0 because the array began that way, and the
    // mark in the last unit shows that nothing was written beyond the count.
    EXPECT_EQ(std::u16string(buffer, 3), (std::u16string{u'c', u'c', 0}));
    EXPECT_EQ(buffer[7], u'#');

    // Enter makes a line end; the caret keeps to lines on Up and Down
    SetFocus(field);
    // The caret sits behind "a", so Enter puts a second line end there and leaves the caret at 3,
    // on the new empty line.
    SendMessageW(field, EM_SETSEL, 1, 1);
    test::key(VK_RETURN);
    test::pump();
    EXPECT_EQ(text(field), u"a\r\n\r\nbb\r\nccc");
    // Down goes from 3 to the start of "bb" at 5, and End goes to 7, just before its line end.
    test::key(VK_DOWN);
    test::key(VK_END);
    test::pump();
    EXPECT_EQ(selection(field), (std::pair<DWORD, DWORD>{7, 7}));
    test::key(VK_BACK);
    test::pump();
    EXPECT_EQ(text(field), u"a\r\n\r\nb\r\nccc");
    // After the deletion the caret is at 6. Home takes it to 5, where Backspace removes positions
    // 3 and 4 together, so no lone CR or LF remains.
    test::key(VK_HOME);
    test::key(VK_BACK); // a line end goes as one
    test::pump();
    EXPECT_EQ(text(field), u"a\r\nb\r\nccc");
}

TEST_F(Edit, LongLinesWrapAtTheClientWidthUnlessScrollingSideways)
{
    const char16_t* words = u"one two three four five six seven eight nine ten eleven twelve";
    HWND wrapped = edit(ES_MULTILINE, words, RECT{10, 10, 110, 200});
    // Same text and same width; ES_AUTOHSCROLL alone keeps it on one line.
    HWND scrolled = edit(ES_MULTILINE | ES_AUTOHSCROLL, words, RECT{120, 10, 220, 200});
    // The exact number of lines depends on the font, so the test asks for more than three.
    EXPECT_GT(SendMessageW(wrapped, EM_GETLINECOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageW(scrolled, EM_GETLINECOUNT, 0, 0), 1);
    EXPECT_EQ(text(wrapped), words); // soft breaks are not in the text
    // each soft line starts at a word
    const LRESULT second = SendMessageW(wrapped, EM_LINEINDEX, 1, 0);
    // Has to stop the test on failure, because second - 1 is used as an index below.
    ASSERT_GT(second, 0);
    EXPECT_EQ(words[second - 1], u' ');
}

TEST_F(Edit, PastingIntoOneLineStopsAtTheLineBreakAndUndoRestores)
{
    HWND field = edit(0, u"ab");
    SendMessageW(field, EM_SETSEL, 1, 1);
    // The caret is between a and b. A single-line field takes the text up to the CR, so "x" goes
    // in and "y" is left out.
    setClipboard(u"x\r\ny");
    clear();
    SendMessageW(field, WM_PASTE, 0, 0);
    EXPECT_EQ(text(field), u"axb");
    EXPECT_EQ(count(EN_CHANGE), 1u);
    EXPECT_EQ(SendMessageW(field, EM_CANUNDO, 0, 0), TRUE);
    EXPECT_EQ(SendMessageW(field, WM_UNDO, 0, 0), TRUE);
    EXPECT_EQ(text(field), u"ab");
    // There is one level of undo and it swaps: the first call gives "ab", the next one gives "axb"
    // again.
    EXPECT_EQ(SendMessageW(field, EM_UNDO, 0, 0), TRUE); // undoing the undo
    EXPECT_EQ(text(field), u"axb");

    HWND multi = edit(ES_MULTILINE, u"", RECT{10, 50, 210, 150});
    // The clipboard still holds the text, as pasting does not use it up, and a multi-line field
    // takes it with its line end.
    SendMessageW(multi, WM_PASTE, 0, 0);
    EXPECT_EQ(text(multi), u"x\r\ny");
}

TEST_F(Edit, ClipboardKeysCopyCutAndPaste)
{
    HWND field = edit(0, u"copy this");
    SetFocus(field);
    // -1 as the end means the end of the text, so positions 5 to 9 are selected, the word "this".
    SendMessageW(field, EM_SETSEL, 5, -1);
    ctrl('C');
    EXPECT_EQ(clipboard(), u"this");
    ctrl('A');
    EXPECT_EQ(selection(field), (std::pair<DWORD, DWORD>{0, 9}));
    ctrl('X');
    EXPECT_EQ(text(field), u"");
    EXPECT_EQ(clipboard(), u"copy this");
    ctrl('V');
    ctrl('V');
    EXPECT_EQ(text(field), u"copy thiscopy this");
    // Takes back the second paste alone, since each paste replaces the undo record of the one
    // before.
    ctrl('Z');
    EXPECT_EQ(text(field), u"copy this");
    SendMessageW(field, EM_SETSEL, 0, 5);
    // WM_CLEAR deletes the selected "copy " without putting it on the clipboard.
    SendMessageW(field, WM_CLEAR, 0, 0);
    EXPECT_EQ(text(field), u"this");
}

TEST_F(Edit, PasswordFieldsShowBulletsAndKeepTheClipboard)
{
    HWND field = edit(ES_PASSWORD, u"secret", RECT{10, 10, 210, 40});
    EXPECT_EQ(SendMessageW(field, EM_GETPASSWORDCHAR, 0, 0), 0x25CF);
    setClipboard(u"before");
    SendMessageW(field, EM_SETSEL, 0, -1);
    SendMessageW(field, WM_COPY, 0, 0);
    // Cut is refused as a whole: neither the clipboard nor the text changes.
    SendMessageW(field, WM_CUT, 0, 0);
    EXPECT_EQ(clipboard(), u"before");
    EXPECT_EQ(text(field), u"secret");

    // bullets: six dark runs of one width across the middle row
    auto darkRuns = [&](HWND window) {
        test::pump();
        // Painting has to be finished before pixels are read, or the scan would see the former
        // content.
        UpdateWindow(window);
        RECT client = clientRect(window);
        const int y = (client.bottom - client.top) / 2;
        std::vector<int> runs;
        bool inDark = false;
        for (int x = 0; x < client.right; ++x) {
            const COLORREF c = pixelAt(window, x, y);
            const bool dark = GetRValue(c) < 128 && GetGValue(c) < 128 && GetBValue(c) < 128;
            // A step from light to dark starts a new run at 0; the test after it counts this same
            // pixel.
            if (dark && !inDark)
                runs.push_back(0);
            if (dark)
                ++runs.back();
            inDark = dark;
        }
        return runs;
    };
    const std::vector<int> bullets = darkRuns(field);
    ASSERT_EQ(bullets.size(), 6u);
    EXPECT_GE(bullets[0], 3);
    // Equal widths show that one glyph is repeated, whereas letters would differ.
    EXPECT_EQ(std::count(bullets.begin(), bullets.end(), bullets[0]), 6);
    // Character 0 ends the masking and also takes ES_PASSWORD out of the style.
    SendMessageW(field, EM_SETPASSWORDCHAR, 0, 0);
    EXPECT_FALSE(GetWindowLongPtrW(field, GWL_STYLE) & ES_PASSWORD);
    EXPECT_NE(darkRuns(field), bullets); // the letters of "secret" show
}

TEST_F(Edit, KeysMoveAndSelectByCharactersAndWords)
{
    HWND field = edit(0, u"one two  three");
    SetFocus(field);
    SendMessageW(field, EM_SETSEL, 0, 0);
    // Keys are held down in the order given and released in reverse, so modifiers come first and
    // the key that acts comes last. Each step starts from the selection the previous one left.
    struct Step {
        std::vector<int> keys;
        std::pair<DWORD, DWORD> selection;
    };
    // The words start at 0, 4 and 9 and the text ends at 14. Ctrl+Right from 4 crosses both blanks
    // to 9. A plain Left with 5 to 14 selected drops the selection and lands on its start, 5,
    // without moving one further.
    const Step steps[] = {
        {{VK_CONTROL, VK_RIGHT}, {4, 4}},
        {{VK_CONTROL, VK_RIGHT}, {9, 9}},
        {{VK_CONTROL, VK_LEFT}, {4, 4}},
        {{VK_RIGHT}, {5, 5}},
        {{VK_SHIFT, VK_END}, {5, 14}},
        {{VK_LEFT}, {5, 5}},
        {{VK_SHIFT, VK_HOME}, {0, 5}},
        {{VK_CONTROL, VK_END}, {14, 14}},
        {{VK_CONTROL, VK_SHIFT, VK_LEFT}, {9, 14}},
        {{VK_HOME}, {0, 0}},
    };
    for (const Step& s : steps) {
        for (int k : s.keys)
            test::keyDown(k);
        for (auto it = s.keys.rbegin(); it != s.keys.rend(); ++it)
            test::keyUp(*it);
        test::pump();
        // The last key's code is printed to tell which step failed.
        EXPECT_EQ(selection(field), s.selection) << s.keys.back();
    }
}

TEST_F(Edit, TheMouseSelectsByDragAndWordsByDoubleClick)
{
    HWND field = edit(0, u"alpha beta gamma", RECT{10, 10, 300, 34});
    const auto at = [&](int index) {
        // The result packs client x and y into 16 bits each. The casts to SHORT keep the sign,
        // since a scrolled field can give negative values. The offsets of 1 and 4 pixels put the
        // point inside the character.
        const LRESULT pos = SendMessageW(field, EM_POSFROMCHAR, static_cast<WPARAM>(index), 0);
        return test::clientPoint(field, static_cast<SHORT>(LOWORD(pos)) + 1,
                                 static_cast<SHORT>(HIWORD(pos)) + 4);
    };
    // "beta" covers 6 to 9, so dragging to the start of character 10 selects 6 up to but not
    // including 10.
    test::drag(at(6), at(10));
    test::pump();
    EXPECT_EQ(GetFocus(), field);
    EXPECT_EQ(selection(field), (std::pair<DWORD, DWORD>{6, 10}));
    // The control captures the mouse while dragging and has to let it go at the end.
    EXPECT_EQ(GetCapture(), nullptr);
    // Character 12 is inside "gamma", which spans 11 to 16.
    test::doubleClick(at(12));
    test::pump();
    EXPECT_EQ(selection(field), (std::pair<DWORD, DWORD>{11, 16}));
}

TEST_F(Edit, NumberFieldsRefuseOtherCharacters)
{
    HWND field = edit(ES_NUMBER);
    SetFocus(field);
    test::typeText(u"1a2-3");
    test::pump();
    EXPECT_EQ(text(field), u"123");
}

TEST_F(Edit, SelectionMessagesAndReplacement)
{
    HWND field = edit(0, u"abcdef");
    SendMessageW(field, EM_SETSEL, 0, -1);
    EXPECT_EQ(SendMessageW(field, EM_GETSEL, 0, 0), MAKELONG(0, 6));
    // A start of -1 drops the selection. Where the caret ends up is left open, so both ends are
    // just compared with each other.
    SendMessageW(field, EM_SETSEL, static_cast<WPARAM>(-1), 0);
    EXPECT_EQ(selection(field).first, selection(field).second);
    SendMessageW(field, EM_SETSEL, 4, 2); // the caret at the end given last
    EXPECT_EQ(selection(field), (std::pair<DWORD, DWORD>{2, 4}));
    clear();
    // TRUE makes the replacement undoable, which the EM_UNDO below relies on.
    SendMessageW(field, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(u"XY"));
    EXPECT_EQ(text(field), u"abXYef");
    EXPECT_EQ(count(EN_CHANGE), 1u);
    EXPECT_EQ(SendMessageW(field, EM_UNDO, 0, 0), TRUE);
    EXPECT_EQ(text(field), u"abcdef");

    SendMessageW(field, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(4, 6));
    EXPECT_EQ(SendMessageW(field, EM_GETMARGINS, 0, 0), MAKELONG(4, 6));
    EXPECT_EQ(SendMessageW(field, 4444, 0, 0), 0); // unknown messages go to the default
}

TEST_F(Edit, DialogCodesLeaveEnterEscapeAndTabToTheDialog)
{
    HWND single = edit();
    HWND multi = edit(ES_MULTILINE, u"", RECT{10, 50, 210, 150});
    HWND wanting = edit(ES_MULTILINE | ES_WANTRETURN, u"", RECT{10, 160, 210, 260});
    const LRESULT base = DLGC_HASSETSEL | DLGC_WANTCHARS | DLGC_WANTARROWS;
    // Asks as the dialog manager does, with the pending key in wParam and the message itself in
    // lParam, so the control can answer differently for each key.
    auto code = [](HWND window, int key) {
        MSG msg{window, WM_KEYDOWN, static_cast<WPARAM>(key), 0, 0, {}};
        return SendMessageW(window, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&msg));
    };
    EXPECT_EQ(SendMessageW(single, WM_GETDLGCODE, 0, 0), base);
    // A multi-line field claims ordinary keys, but Enter, Tab and Escape get the base answer so
    // that the dialog can act on them.
    EXPECT_EQ(code(multi, 'A'), base | DLGC_WANTALLKEYS);
    EXPECT_EQ(code(multi, VK_RETURN), base);
    EXPECT_EQ(code(multi, VK_TAB), base);
    EXPECT_EQ(code(multi, VK_ESCAPE), base);
    // ES_WANTRETURN adds Enter to the claimed keys, so it makes a new line and does not press the
    // default button.
    EXPECT_EQ(code(wanting, VK_RETURN), base | DLGC_WANTALLKEYS);
}

TEST_F(Edit, TheFocusShowsTheCaretAtTheSelection)
{
    HWND field = edit(0, u"abc");
    clear();
    SendMessageW(field, EM_SETSEL, 3, 3);
    SetFocus(field);
    POINT caret{};
    ASSERT_TRUE(GetCaretPos(&caret));
    // Position 3 is one past the last character, where the caret stands after the whole text.
    const LRESULT pos = SendMessageW(field, EM_POSFROMCHAR, 3, 0);
    EXPECT_EQ(caret.x, static_cast<SHORT>(LOWORD(pos)));
    EXPECT_EQ(GetCaretBlinkTime(), 530u);
    // Hiding is counted, so the call to ShowCaret has to balance this one.
    EXPECT_EQ(HideCaret(field), TRUE);
    EXPECT_EQ(ShowCaret(field), TRUE);
    SetFocus(nullptr);
    EXPECT_EQ(HideCaret(field), FALSE); // the caret went with the focus
    // Moving the selection sent no notification, so just the two focus codes are recorded.
    EXPECT_EQ(codes(), (std::vector<WORD>{EN_SETFOCUS, EN_KILLFOCUS}));
}

TEST_F(Edit, TheContextMenusSelectAllSelectsEverything)
{
    HWND field = edit(0, u"all of it");
    SendMessageW(field, EM_SETSEL, 2, 2);
    bool shown = false;
    test::setHangDeadline(std::chrono::milliseconds(10000));
    // The menu runs its own message loop, so the key has to come from a hook that is called while
    // that loop waits.
    test::setIdleHook([&] {
        HWND menu = test::findWindow(test::WindowQuery{u"#32768", std::nullopt, std::nullopt, 0});
        // The flag makes the key go out once, even if the hook is called again before the menu
        // closes.
        if (menu && !shown) {
            shown = true;
            test::typeText(u"a"); // Select &All
        }
    });
    test::click(test::clientPoint(field, 20, 10), test::Button::Right);
    test::pump();
    // The hook refers to locals of this test and must be gone before they are.
    test::setIdleHook(nullptr);
    test::setHangDeadline(std::chrono::milliseconds(0));
    EXPECT_TRUE(shown);
    EXPECT_EQ(selection(field), (std::pair<DWORD, DWORD>{0, 9}));
    EXPECT_EQ(GetFocus(), field);
}

TEST_F(Edit, TheClipboardHasOneOpenerAndOwnsItsData)
{
    HWND field = edit();
    ASSERT_TRUE(OpenClipboard(field));
    EXPECT_FALSE(OpenClipboard(parent)); // another window has it open
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(OpenClipboard(field)); // the same opener may open it again
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_EQ(GetClipboardOwner(), field);
    // A null handle returns null as well, so the return value cannot be told from a failure.
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, nullptr), nullptr);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_FALSE(CloseClipboard());
    HGLOBAL refused = GlobalAlloc(GMEM_MOVEABLE, 4);
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, refused), nullptr); // not open
    EXPECT_EQ(GetLastError(), ERROR_CLIPBOARD_NOT_OPEN);
    // A block that SetClipboardData refused still belongs to the caller and has to be freed here.
    GlobalFree(refused);
    // Neither the null handle nor the refused block left any text behind.
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));

    // text without its NUL stops at the end of its block
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 3 * sizeof(char16_t));
    std::memcpy(GlobalLock(block), u"abc", 3 * sizeof(char16_t));
    GlobalUnlock(block);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_UNICODETEXT, block);
    CloseClipboard();
    // The block holds three units and no terminator, so the paste has to bound its reading by the
    // block's size.
    SendMessageW(field, WM_PASTE, 0, 0);
    EXPECT_EQ(text(field), u"abc");
}
