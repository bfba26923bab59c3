/*
 * Exercises a tooltip attached to a child window, with a clock that moves only when a test says
 * so. rest places the pointer over the tool and advance moves the time on, so a delay can be
 * checked to the millisecond without waiting. The tool is registered with TTF_SUBCLASS, which has
 * the tooltip watch the tool's mouse messages itself; the two window procedures here are placed
 * before and after that hook to check that the chain stays whole.
 */
#include "ComctlTests.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace comctltest;

namespace {

// Two subclasses of the tool window, each counting the moves it passes on.
int g_innerMoves = 0;
// Window procedures are plain functions without access to the fixture, so their counters and next
// pointers are globals. SetUp resets the counters for each test.
int g_outerMoves = 0;
WNDPROC g_innerNext = nullptr;
WNDPROC g_outerNext = nullptr;

// Must pass every message on through g_innerNext, which therefore has to be set before the tool
// receives its next message.
LRESULT innerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_MOUSEMOVE)
        ++g_innerMoves;
    return CallWindowProcW(g_innerNext, window, message, wParam, lParam);
}

LRESULT outerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_MOUSEMOVE)
        ++g_outerMoves;
    return CallWindowProcW(g_outerNext, window, message, wParam, lParam);
}

class ToolTips : public ComctlTest {
protected:
    void SetUp() override
    {
        ComctlTest::SetUp();
        // The clock reads the member now on each call, so a change to now takes effect at once.
        test::setClock([this] { return now; });
        g_innerMoves = g_outerMoves = 0;
        tool = child(parent, RECT{20, 20, 220, 120}, WS_CHILD | WS_VISIBLE, 7);
        tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, u"", WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0,
                              0, 0, 0, parent, nullptr, nullptr, nullptr);
        m_windows.push_back(tip);
    }
    // The time has to change before clockMoved announces it; the pump then delivers the timers
    // that have come due.
    void advance(std::uint64_t ms)
    {
        now += ms;
        test::clockMoved();
        test::pump();
    }
    // With TTF_IDISHWND the id is the tool's window handle. The parent in hwnd is the owner that
    // gets the notifications, and the pair hwnd and uId identifies the tool again when its text is
    // updated or it is removed.
    TOOLINFOW info(const char16_t* text)
    {
        TOOLINFOW t{};
        t.cbSize = TTTOOLINFOW_V1_SIZE;
        t.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        t.hwnd = parent;
        t.uId = reinterpret_cast<UINT_PTR>(tool);
        t.lpszText = const_cast<LPWSTR>(text);
        return t;
    }
    std::u16string tipText()
    {
        char16_t text[256]{};
        GetWindowTextW(tip, text, 256);
        return text;
    }
    void rest(int x, int y)
    {
        test::moveTo(test::clientPoint(tool, x, y));
        test::pump();
    }

    std::uint64_t now = 1000;
    HWND tool = nullptr;
    HWND tip = nullptr;
};

} // namespace

TEST_F(ToolTips, SubclassingOnBothSidesKeepsWorkingAndTheTipShowsAfterRest)
{
    // SetWindowLongPtrW returns the procedure it replaces, which becomes the next link. The order
    // matters: inner first, then the tooltip's hook, then outer on top of both.
    g_innerNext = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(tool, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&innerProcedure)));
    TOOLINFOW t = info(u"Pan and zoom");
    EXPECT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&t)));
    g_outerNext = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(tool, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&outerProcedure)));
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);

    rest(50, 40);
    EXPECT_FALSE(IsWindowVisible(tip));
    // One millisecond short of the 500 delay nothing may show; the next one completes it.
    advance(499);
    EXPECT_FALSE(IsWindowVisible(tip));
    advance(1);
    EXPECT_TRUE(IsWindowVisible(tip));
    EXPECT_EQ(tipText(), u"Pan and zoom");
    EXPECT_GT(g_innerMoves, 0);
    // A move that reached only one of the two would mean that the tooltip's hook had broken the
    // chain.
    EXPECT_EQ(g_innerMoves, g_outerMoves);
    std::vector<UINT> seen = codes();
    EXPECT_NE(std::find(seen.begin(), seen.end(), TTN_SHOW), seen.end());
    // Below the pointer.
    const RECT r = windowRect(tip);
    EXPECT_GT(r.top, test::clientPoint(tool, 50, 40).y);

    t.lpszText = const_cast<LPWSTR>(u"Ken Burns motion");
    SendMessageW(tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&t));
    EXPECT_EQ(tipText(), u"Ken Burns motion");

    // A press hides it, and TTN_POP goes to the owner.
    clear();
    test::press(test::clientPoint(tool, 50, 40));
    test::release(test::clientPoint(tool, 50, 40));
    test::pump();
    EXPECT_FALSE(IsWindowVisible(tip));
    seen = codes();
    EXPECT_NE(std::find(seen.begin(), seen.end(), TTN_POP), seen.end());

    // Removing the tool leaves the procedure chain as it was.
    SendMessageW(tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&t));
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 0);
    // The outer procedure was installed after the tooltip's hook, so removal must not put an older
    // procedure back over it.
    EXPECT_EQ(GetWindowLongPtrW(tool, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&outerProcedure));
    const int before = g_innerMoves;
    // A different point from before, so that a real move is sent; it has to pass both procedures
    // exactly once.
    rest(60, 50);
    EXPECT_EQ(g_innerMoves, before + 1);
    EXPECT_EQ(g_outerMoves, g_innerMoves);
    advance(600);
    EXPECT_FALSE(IsWindowVisible(tip));
}

TEST_F(ToolTips, LeavingPopDelayAndADeadToolHideIt)
{
    TOOLINFOW t = info(u"Duration");
    t.cbSize = sizeof t; // the full record too
    SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&t));
    rest(50, 40);
    advance(500);
    ASSERT_TRUE(IsWindowVisible(tip));
    // The point lies outside the tool, which ends at (220, 120) in the parent.
    test::moveTo(test::clientPoint(parent, 400, 300));
    test::pump();
    advance(100);
    EXPECT_FALSE(IsWindowVisible(tip));

    rest(70, 40);
    advance(500);
    ASSERT_TRUE(IsWindowVisible(tip));
    // The tip goes away by itself after 5000 ms, though the pointer has not moved.
    advance(5000);
    EXPECT_FALSE(IsWindowVisible(tip));
    rest(81, 40); // not again before the pointer leaves the tool
    advance(500);
    EXPECT_FALSE(IsWindowVisible(tip));

    test::moveTo(test::clientPoint(parent, 400, 300));
    test::pump();
    // Gives the tooltip time to notice that the pointer has left; only then does a new rest show
    // the tip again.
    advance(100);
    rest(80, 40);
    advance(500);
    ASSERT_TRUE(IsWindowVisible(tip));
    // Destroying the tool also takes it off the tooltip's list, without a TTM_DELTOOLW.
    DestroyWindow(tool);
    test::pump();
    EXPECT_FALSE(IsWindowVisible(tip));
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 0);
}

TEST_F(ToolTips, MaxWidthWrapsAndAsksForCallbackTexts)
{
    // The previous width is returned, and -1 stands for no limit.
    EXPECT_EQ(SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 100), -1);
    EXPECT_EQ(SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 100), 100);
    TOOLINFOW t = info(u"A sixty character text that has to wrap onto several lines ok");
    SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&t));
    rest(50, 40);
    advance(500);
    ASSERT_TRUE(IsWindowVisible(tip));
    HDC dc = GetDC(tip);
    // A fresh device context starts with the system font, so the tip's font is selected before
    // measuring the line height.
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    ReleaseDC(tip, dc);
    const RECT r = windowRect(tip);
    // The limit applies to the text alone; the window may be up to 110 wide.
    EXPECT_LE(r.right - r.left, 100 + 2 * 4 + 2);
    EXPECT_GE(r.bottom - r.top, 3 * metrics.tmHeight);
    SendMessageW(tip, TTM_POP, 0, 0);
    EXPECT_FALSE(IsWindowVisible(tip));
    // The callback tool below uses the same owner and id, so the old entry is removed first.
    SendMessageW(tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&t));

    // A callback text comes from TTN_GETDISPINFOW, asked of the tool's owner.
    int asked = 0;
    onNotify = [&](NMHDR* header, LRESULT& result) {
        if (header->code != TTN_GETDISPINFOW)
            return false;
        ++asked;
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
        // The text is exactly 10 characters long, and copy adds no terminator: its end depends on
        // a zero already standing after it in szText.
        std::u16string(u"Asked\r\nfor").copy(info->szText, 10);
        result = 0;
        return true;
    };
    t = info(nullptr);
    t.lpszText = LPSTR_TEXTCALLBACKW;
    // Lifts the width limit, so that a second line can come only from the line break in the text.
    SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, -1);
    SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&t));
    rest(40, 40);
    // Two moves and one showing must lead to a single request: the text is not asked for on every
    // move.
    rest(41, 40);
    advance(500);
    ASSERT_TRUE(IsWindowVisible(tip));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(tipText(), u"Asked\r\nfor");
    const RECT two = windowRect(tip);
    EXPECT_GE(two.bottom - two.top, 2 * metrics.tmHeight); // "\r\n" breaks the line
}
