/*
 * Drives a trackbar with simulated mouse and keyboard input and with direct messages, then checks
 * the scroll messages its parent receives, the position and some of the drawing. Input is queued
 * first and takes effect at test::pump(), after which the fixture's scrolls list holds what
 * arrived. The keyboard and message tests call clear() so that messages from an earlier step don't
 * count.
 */
#include "ComctlTests.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace comctltest;

namespace {

class Trackbar : public ComctlTest {
protected:
    // Sets the range to 0..100, which makes the default page step 20, and pumps so that creation
    // messages are done before a test acts.
    HWND make(DWORD style = TBS_AUTOTICKS)
    {
        HWND bar = control(TRACKBAR_CLASSW, style, RECT{20, 20, 236, 60});
        SendMessageW(bar, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
        test::pump();
        return bar;
    }
    RECT thumb(HWND bar)
    {
        RECT r{};
        SendMessageW(bar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&r));
        return r;
    }
};

} // namespace

TEST_F(Trackbar, ThumbDragSendsTrackPositionAndEnd)
{
    HWND bar = make();
    const RECT t = thumb(bar);
    // Gripping the thumb at its centre keeps the pointer and the position aligned, so letting go
    // at the middle of the client area gives 50.
    const POINT from = test::clientPoint(bar, (t.left + t.right) / 2, (t.top + t.bottom) / 2);
    const POINT to = test::clientPoint(bar, clientRect(bar).right / 2, (t.top + t.bottom) / 2);
    test::drag(from, to, 5);
    test::pump();
    // The indexes n - 2 and n - 1 below need this; an unsigned n under 2 would wrap.
    ASSERT_GE(scrolls.size(), 3u);
    for (const Scroll& s : scrolls) {
        EXPECT_EQ(s.message, static_cast<UINT>(WM_HSCROLL));
        EXPECT_EQ(s.from, bar);
    }
    const std::size_t n = scrolls.size();
    WORD last = 0;
    // Leaves out the last two messages: with n = 7 it checks 0 to 4. The drag goes right, so
    // positions may repeat but not fall.
    for (std::size_t i = 0; i + 2 < n; ++i) {
        EXPECT_EQ(scrolls[i].code, TB_THUMBTRACK);
        EXPECT_GE(scrolls[i].position, last);
        last = scrolls[i].position;
    }
    EXPECT_GT(last, 0);
    EXPECT_EQ(scrolls[n - 2].code, TB_THUMBPOSITION);
    EXPECT_EQ(scrolls[n - 2].position, 50);
    EXPECT_EQ(scrolls[n - 1].code, TB_ENDTRACK);
    EXPECT_EQ(SendMessageW(bar, TBM_GETPOS, 0, 0), 50);
}

TEST_F(Trackbar, KeysStepAndEndAtTheRelease)
{
    HWND bar = make();
    SetFocus(bar);
    SendMessageW(bar, TBM_SETPOS, TRUE, 50);
    struct Case {
        int key;
        WORD code;
        // The rows form a chain, each starting where the one before ended: 50, 51, 50, 49, 69, 49,
        // 100, 0, 1. Reordering them changes the expected positions.
        LRESULT position;
    } cases[] = {
        {VK_RIGHT, TB_LINEDOWN, 51}, {VK_LEFT, TB_LINEUP, 50},  {VK_UP, TB_LINEUP, 49},
        {VK_NEXT, TB_PAGEDOWN, 69},  {VK_PRIOR, TB_PAGEUP, 49}, {VK_END, TB_BOTTOM, 100},
        {VK_HOME, TB_TOP, 0},        {VK_DOWN, TB_LINEDOWN, 1},
    };
    for (const Case& c : cases) {
        clear();
        LRESULT arrived = -1;
        test::keyDown(c.key);
        test::pump();
        ASSERT_EQ(scrollCodes(), (std::vector<WORD>{c.code})) << c.key;
        arrived = SendMessageW(bar, TBM_GETPOS, 0, 0);
        EXPECT_EQ(arrived, c.position) << c.key;
        // No clear() comes before the release, so the next check sees the key's own code followed
        // by the end message.
        test::keyUp(c.key);
        test::pump();
        EXPECT_EQ(scrollCodes(), (std::vector<WORD>{c.code, TB_ENDTRACK})) << c.key;
    }
}

TEST_F(Trackbar, MessagesClampAndSendNothing)
{
    HWND bar = make();
    clear();
    SendMessageW(bar, TBM_SETPOS, TRUE, 50);
    EXPECT_TRUE(scrolls.empty());
    // Lowering the maximum below the position pulls it along, from 50 to 40.
    SendMessageW(bar, TBM_SETRANGEMAX, TRUE, 40);
    EXPECT_EQ(SendMessageW(bar, TBM_GETPOS, 0, 0), 40);
    SendMessageW(bar, TBM_SETPOS, TRUE, 0x7FFFFFFF);
    EXPECT_EQ(SendMessageW(bar, TBM_GETPOS, 0, 0), 40);
    SendMessageW(bar, TBM_SETRANGEMIN, TRUE, 60); // above the maximum: swapped
    EXPECT_EQ(SendMessageW(bar, TBM_GETRANGEMIN, 0, 0), 40);
    EXPECT_EQ(SendMessageW(bar, TBM_GETRANGEMAX, 0, 0), 60);
    EXPECT_EQ(SendMessageW(bar, TBM_GETPOS, 0, 0), 40);
    EXPECT_EQ(SendMessageW(bar, TBM_GETLINESIZE, 0, 0), 1);
    EXPECT_EQ(SendMessageW(bar, TBM_GETPAGESIZE, 0, 0), 4); // range / 5
    // Answers with the previous page size, (60 - 40) / 5 = 4, not the new 7.
    EXPECT_EQ(SendMessageW(bar, TBM_SETPAGESIZE, 0, 7), 4);
    EXPECT_TRUE(scrolls.empty());
    RECT channel{};
    SendMessageW(bar, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
    const RECT t = thumb(bar);
    const LONG centre = (t.left + t.right) / 2; // at the minimum: the channel's left end
    EXPECT_LE(channel.left, centre);
    EXPECT_GT(channel.right, centre);
    EXPECT_LT(channel.right, clientRect(bar).right);
    EXPECT_LE(t.top, channel.top);
    EXPECT_GE(t.bottom, channel.bottom);
}

TEST_F(Trackbar, ChannelPressPagesTowardsThePointer)
{
    std::uint64_t now = 1000; // the repeat waits for the test's clock
    test::setClock([&] { return now; });
    // The clock goes with `now`, before the fixture pumps in TearDown.
    const struct ClockReset {
        ~ClockReset() { test::setClock(nullptr); }
    } reset;
    HWND bar = make();
    const RECT t = thumb(bar);
    // The thumb rests at 0, so a point near the right edge lies beyond it and the press pages
    // upwards.
    const POINT at = test::clientPoint(bar, clientRect(bar).right - 10, (t.top + t.bottom) / 2);
    test::press(at);
    test::pump();
    EXPECT_EQ(scrollCodes(), (std::vector<WORD>{TB_PAGEDOWN}));
    EXPECT_EQ(SendMessageW(bar, TBM_GETPOS, 0, 0), 20);
    // One repeat becomes due, taking the position from 20 to 40 while the button is still held.
    now += 300;
    test::clockMoved();
    test::pump();
    EXPECT_EQ(scrollCodes(), (std::vector<WORD>{TB_PAGEDOWN, TB_PAGEDOWN}));
    EXPECT_EQ(SendMessageW(bar, TBM_GETPOS, 0, 0), 40);
    test::release(at);
    test::pump();
    EXPECT_EQ(scrollCodes(), (std::vector<WORD>{TB_PAGEDOWN, TB_PAGEDOWN, TB_ENDTRACK}));
}

TEST_F(Trackbar, VerticalSendsVScrollAndTicksFollowTheFrequency)
{
    HWND bar = control(TRACKBAR_CLASSW, TBS_VERT, RECT{20, 20, 60, 236});
    SetFocus(bar);
    test::key(VK_DOWN);
    test::pump();
    ASSERT_EQ(scrolls.size(), 2u);
    EXPECT_EQ(scrolls[0].message, static_cast<UINT>(WM_VSCROLL));

    // Ticks below the channel: every 10 with the frequency, none with 0.
    HWND ticked = make(TBS_AUTOTICKS);
    SendMessageW(ticked, TBM_SETTICFREQ, 10, 0);
    // Counts text-coloured pixels along one row just below the thumb. Ticks at 0, 10, up to 100
    // give 11 columns; painting is forced first so the new frequency shows.
    auto tickColumns = [&] {
        UpdateWindow(ticked);
        const RECT t = thumb(ticked);
        int columns = 0;
        for (int x = 0; x < clientRect(ticked).right; ++x)
            if (pixelAt(ticked, x, t.bottom + 2) == GetSysColor(COLOR_BTNTEXT))
                ++columns;
        return columns;
    };
    EXPECT_EQ(tickColumns(), 11);
    SendMessageW(ticked, TBM_SETTICFREQ, 0, 0);
    EXPECT_EQ(tickColumns(), 0);
}
