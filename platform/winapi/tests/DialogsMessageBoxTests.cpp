/*
 * Checks MessageBoxW from the outside: its answers to keys and clicks, its effect on the owner
 * window, its layout and its errors. Each test that shows a box hands a script to the fixture
 * first, because MessageBoxW blocks in its own loop and the idle hook plays the steps from there.
 * What a step sees is stored in locals of the test and checked after the box has returned. Several
 * tests also check that no dialog window is left behind and that the owner is enabled again.
 */
#include "DialogsTests.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace dialogstest;

namespace {

class MessageBoxTest : public DialogsTest {};

// One row of the table: the box's type flags, the steps to play and the button ID that MessageBoxW
// must return.
struct BoxCase {
    const char* name;
    UINT type;
    std::vector<Step> steps;
    int expected;
};

} // namespace

TEST_F(MessageBoxTest, ButtonsAndKeysGiveTheirAnswers)
{
    bool stayedAfterEscape = false;
    bool stayedAfterClose = false;
    const std::vector<BoxCase> cases = {
        {"yes/no Enter", MB_YESNO, {pressKey(VK_RETURN)}, IDYES},
        {"yes/no Alt+N", MB_YESNO, {[](HWND) { altKey('N'); }}, IDNO},
        {"yes/no Escape stays",
         MB_YESNO | MB_ICONQUESTION,
         {pressKey(VK_ESCAPE),
          [&](HWND) {
              // A step runs only while a dialog is shown, so getting here proves that Escape did
              // not close the box. A yes/no box has no Cancel to stand for Escape or the close
              // command; the next step proves the same for SC_CLOSE.
              stayedAfterEscape = true;
              PostMessageW(shownDialog(), WM_SYSCOMMAND, SC_CLOSE, 0);
          },
          [&](HWND) {
              stayedAfterClose = true;
              altKey('Y');
          }},
         IDYES},
        {"yes/no second default", MB_YESNO | MB_DEFBUTTON2, {pressKey(VK_RETURN)}, IDNO},
        {"ok/cancel Escape", MB_OKCANCEL, {pressKey(VK_ESCAPE)}, IDCANCEL},
        {"ok Escape", MB_OK | MB_ICONINFORMATION, {pressKey(VK_ESCAPE)}, IDOK},
        {"ok close box", MB_OK, {[](HWND d) { PostMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0); }}, IDOK},
        {"abort/retry/ignore click", MB_ABORTRETRYIGNORE | MB_ICONERROR, {clickOn(u"&Ignore")}, IDIGNORE},
        {"cancel/try/continue click",
         MB_CANCELTRYCONTINUE | MB_ICONWARNING,
         {clickOn(u"&Continue")},
         IDCONTINUE},
        {"yes/no/cancel Tab Enter", MB_YESNOCANCEL, {pressKey(VK_TAB), pressKey(VK_RETURN)}, IDNO},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Also rewinds the script, so each row starts from its own first step.
        script(c.steps);
        EXPECT_EQ(MessageBoxW(owner, u"Save the changes to the show?", u"Velmora", c.type), c.expected);
        // A box that closed too early would leave steps unplayed, even if its answer happened to
        // match.
        EXPECT_TRUE(scriptDone());
        EXPECT_EQ(shownDialog(), nullptr);
    }
    EXPECT_TRUE(stayedAfterEscape);
    EXPECT_TRUE(stayedAfterClose);
}

TEST_F(MessageBoxTest, OwnerIsDisabledDuringTheRunAndActiveAfter)
{
    bool ownerEnabledDuring = true;
    HWND dialogOwner = nullptr;
    std::u16string caption;
    script({[&](HWND dialog) {
        ownerEnabledDuring = IsWindowEnabled(owner) != FALSE;
        dialogOwner = GetWindow(dialog, GW_OWNER);
        // GetWindowTextW needs room to write, so the string grows to 64 first and then shrinks to
        // the returned length, which is 5 for "Error".
        caption.resize(64);
        caption.resize(static_cast<std::size_t>(GetWindowTextW(dialog, caption.data(), 64)));
        test::key(VK_RETURN);
    }});
    // The null caption is deliberate: the box then uses the default title "Error".
    EXPECT_EQ(MessageBoxW(owner, u"Done.", nullptr, MB_OK), IDOK);
    EXPECT_FALSE(ownerEnabledDuring);
    EXPECT_EQ(dialogOwner, owner);
    EXPECT_EQ(caption, u"Error");
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetActiveWindow(), owner);
}

// With no owner given, MB_TASKMODAL has to disable the thread's top-level windows itself, and the
// fixture's window stands in for them.
TEST_F(MessageBoxTest, TaskModalWithoutOwnerDisablesTheThreadsWindows)
{
    bool enabledDuring = true;
    script({[&](HWND) {
        enabledDuring = IsWindowEnabled(owner) != FALSE;
        test::key(VK_ESCAPE);
    }});
    EXPECT_EQ(MessageBoxW(nullptr, u"Stop?", u"Velmora", MB_OKCANCEL | MB_TASKMODAL), IDCANCEL);
    EXPECT_FALSE(enabledDuring);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(MessageBoxTest, HelpButtonSendsHelpToTheOwner)
{
    int helps = 0;
    handlers()[owner] = [&](HWND, UINT message, WPARAM, LPARAM lParam, LRESULT& result) {
        if (message != WM_HELP)
            return false;
        EXPECT_EQ(reinterpret_cast<HELPINFO*>(lParam)->iCtrlId, IDHELP);
        ++helps;
        result = TRUE;
        return true;
    };
    // Help sends WM_HELP and leaves the box open, so a second step is needed to end it. Escape on
    // a box with OK and no Cancel answers IDOK.
    script({clickOn(u"Help"), pressKey(VK_ESCAPE)});
    EXPECT_EQ(MessageBoxW(owner, u"Stuck?", u"Velmora", MB_OK | MB_HELP), IDOK);
    EXPECT_EQ(helps, 1);
}

TEST_F(MessageBoxTest, LongTextWrapsAtTwoThirdsOfTheWorkArea)
{
    RECT box{};
    RECT button{};
    script({[&](HWND dialog) {
        GetClientRect(dialog, &box);
        GetWindowRect(GetDlgItem(dialog, IDOK), &button);
        test::key(VK_RETURN);
    }});
    std::u16string text;
    for (int i = 0; i < 80; ++i)
        text += u"slideshow ";
    EXPECT_EQ(MessageBoxW(owner, text.c_str(), u"Velmora", MB_OK), IDOK);
    // The client width may reach 1024 * 2 / 3 = 682 for the text plus 12 on both sides, so 706.
    // The 800 characters built above are far wider than that on one line and must wrap.
    EXPECT_LE(box.right, 1024 * 2 / 3 + 2 * 12);
    EXPECT_GT(box.bottom, 100); // several lines
    EXPECT_EQ(button.right - button.left, 75);
    EXPECT_EQ(button.bottom - button.top, 23);
}

TEST_F(MessageBoxTest, BadArgumentsFailWithTheirErrors)
{
    HWND dead = topLevel();
    DestroyWindow(dead);
    // The last error is cleared before each call, so a code left by an earlier call cannot satisfy
    // the check.
    SetLastError(0);
    EXPECT_EQ(MessageBoxW(dead, u"x", u"y", MB_OK), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    SetLastError(0);
    // The button sets end at MB_CANCELTRYCONTINUE, which is 6, so 7 names none of them.
    EXPECT_EQ(MessageBoxW(owner, u"x", u"y", 7), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    SetLastError(0);
    // The icon bits hold 0x50, one step past MB_ICONINFORMATION at 0x40, so the icon is unknown
    // although the buttons are valid.
    EXPECT_EQ(MessageBoxW(owner, u"x", u"y", MB_OK | 0x50), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(MessageBoxTest, DestroyedOwnerEndsTheBox)
{
    // The timer callback is a plain function pointer and cannot capture, so the window reaches it
    // through a static.
    static HWND s_victim = nullptr;
    s_victim = owner;
    script({[](HWND) {
        SetTimer(nullptr, 0, 1, [](HWND, UINT, UINT_PTR id, DWORD) {
            // A timer repeats until it is killed, so it is stopped on its first tick, before the
            // owner is destroyed.
            KillTimer(nullptr, id);
            DestroyWindow(s_victim);
        });
    }});
    MessageBoxW(owner, u"Waiting", u"Velmora", MB_YESNO);
    EXPECT_FALSE(IsWindow(owner));
    EXPECT_EQ(shownDialog(), nullptr);
    EXPECT_TRUE(test::findWindows(byClass(u"#32770")).empty());
}

TEST_F(MessageBoxTest, AThrowingHandlerStillEnablesTheOwner)
{
    handlers()[owner] = [](HWND, UINT message, WPARAM, LPARAM, LRESULT&) -> bool {
        if (message == WM_TIMER)
            throw std::runtime_error("handler failed");
        return false;
    };
    // The timer message is dispatched by the box's own loop, so the exception passes out through
    // MessageBoxW.
    script({[this](HWND) { SetTimer(owner, 5, 1, nullptr); }});
    EXPECT_THROW(MessageBoxW(owner, u"Busy", u"Velmora", MB_OK), std::runtime_error);
    // The exception does not stop the timer. Without this call, later WM_TIMER messages would
    // reach the throwing handler again.
    KillTimer(owner, 5);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_TRUE(test::findWindows(byClass(u"#32770")).empty());
    EXPECT_EQ(GetCapture(), nullptr);
}
