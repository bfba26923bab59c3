/*
 * Exercises the standard scroll bars at the edge of a top-level window, through API calls and
 * through simulated mouse input. A test creates its window with scrolled(), sets up range and
 * page, then checks return values, styles, client size, pixels or recorded messages. The handler
 * passed to topLevel() appends scroll messages to scrolls and client widths to sizes. It leaves
 * the bar's position alone, so presses and drags report movement without changing what
 * GetScrollPos returns. Input is followed by test::pump() before the records are read, and some
 * tests clear them first to drop what the setup produced.
 */
#include "WindowsTests.h"

#include "winapi/user32/scroll.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace windowstest;

namespace {

struct ScrollRecord {
    // WM_VSCROLL or WM_HSCROLL, which tells the two bars apart.
    UINT message;
    WORD code;
    // The high word of wParam, so 16 bits wide, while trackPosition holds the full int.
    WORD position;
    int trackPosition; // SIF_TRACKPOS when it arrived
    // The fixture's now on arrival, which stays 0 unless a test advances it.
    std::uint64_t time;
};

class ScrollBars : public WindowsTest {
protected:
    HWND scrolled(DWORD style)
    {
        return topLevel(
            RECT{100, 100, 500, 400}, WS_OVERLAPPEDWINDOW | WS_VISIBLE | style,
            [this](HWND w, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
                // The width is noted without claiming the message: control falls through to the
                // false return below.
                if (message == WM_SIZE)
                    sizes.push_back(LOWORD(static_cast<DWORD_PTR>(lParam)));
                if (message != WM_VSCROLL && message != WM_HSCROLL)
                    return false;
                // A window's own bar sends a null lParam; a separate scroll bar control would send
                // its handle.
                EXPECT_EQ(lParam, 0);
                // Read while the message is being handled, because the track position describes
                // the drag in progress.
                SCROLLINFO info{sizeof info, SIF_TRACKPOS, 0, 0, 0, 0, 0};
                GetScrollInfo(w, message == WM_VSCROLL ? SB_VERT : SB_HORZ, &info);
                scrolls.push_back(ScrollRecord{message, LOWORD(wParam), HIWORD(wParam), info.nTrackPos, now});
                result = 0;
                return true;
            });
    }
    // A point of the vertical bar, `y` pixels below the client's top.
    POINT verticalBar(HWND window, int y)
    {
        // The client area ends where the bar begins, so right + 8 falls near the middle of the 17
        // pixel wide bar.
        return test::clientPoint(window, clientRect(window).right + 8, y);
    }
    std::vector<WORD> codes() const
    {
        std::vector<WORD> result;
        for (const ScrollRecord& r : scrolls)
            result.push_back(r.code);
        return result;
    }

    std::vector<ScrollRecord> scrolls;
    std::vector<int> sizes;
    std::uint64_t now = 0;
};

} // namespace

TEST_F(ScrollBars, PositionStaysWithinTheRangeLessThePage)
{
    HWND window = scrolled(WS_VSCROLL);
    // The highest position is maximum - page + 1, here 99 - 10 + 1 = 90, so the requested 95 comes
    // back as 90.
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 95, 0};
    EXPECT_EQ(SetScrollInfo(window, SB_VERT, &info, TRUE), 90);
    EXPECT_EQ(GetScrollPos(window, SB_VERT), 90);
    // Returns the previous position, 90, while -5 itself is raised to the minimum, 0.
    EXPECT_EQ(SetScrollPos(window, SB_VERT, -5, TRUE), 90);
    EXPECT_EQ(GetScrollPos(window, SB_VERT), 0);
    int low = -1;
    int high = -1;
    // The page limits the position but leaves the stored range as it was set.
    EXPECT_TRUE(GetScrollRange(window, SB_VERT, &low, &high));
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 99);
    SCROLLINFO back{sizeof back, SIF_ALL, 0, 0, 0, 0, 0};
    EXPECT_TRUE(GetScrollInfo(window, SB_VERT, &back));
    EXPECT_EQ(back.nPage, 10u);
    // A cbSize one byte short gets the call refused. Had it been accepted, the position would now
    // be 5.
    SCROLLINFO wrongSize{sizeof wrongSize - 1, SIF_POS, 0, 0, 0, 5, 0};
    EXPECT_EQ(SetScrollInfo(window, SB_VERT, &wrongSize, TRUE), 0);
    EXPECT_EQ(GetScrollPos(window, SB_VERT), 0);
}

TEST_F(ScrollBars, APageCoveringTheRangeHidesTheBarUnlessAskedToDisable)
{
    HWND window = scrolled(WS_VSCROLL);
    test::pump();
    const LONG narrow = clientRect(window).right;
    // Drops the widths from creation, so that the one left below comes from hiding the bar.
    sizes.clear();
    // The range 0 to 99 spans 100 units, so a page of 120 leaves nothing to scroll.
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE, 0, 99, 120, 0, 0};
    SetScrollInfo(window, SB_VERT, &info, TRUE);
    EXPECT_FALSE(GetWindowLongPtrW(window, GWL_STYLE) & WS_VSCROLL);
    EXPECT_EQ(clientRect(window).right, narrow + 17);
    // One WM_SIZE, delivered inside SetScrollInfo, as no pump runs in between.
    EXPECT_EQ(sizes, (std::vector<int>{narrow + 17}));

    info.fMask = SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL;
    SetScrollInfo(window, SB_VERT, &info, TRUE);
    EXPECT_TRUE(GetWindowLongPtrW(window, GWL_STYLE) & WS_VSCROLL);
    EXPECT_EQ(clientRect(window).right, narrow);
    test::pump();
    scrolls.clear();
    // Five pixels down is inside the up arrow, which is 17 pixels high.
    test::click(verticalBar(window, 5)); // disabled: nothing
    test::pump();
    EXPECT_TRUE(scrolls.empty());

    info.fMask = SIF_RANGE | SIF_PAGE;
    info.nPage = 10; // needs scrolling again: shown and enabled
    SetScrollInfo(window, SB_VERT, &info, TRUE);
    test::click(verticalBar(window, 5));
    test::pump();
    // The arrow reports a step up although the position is already at the minimum.
    EXPECT_EQ(codes(), (std::vector<WORD>{SB_LINEUP, SB_ENDSCROLL}));
}

TEST_F(ScrollBars, ShowScrollBarSetsTheStylesAndShrinksTheClient)
{
    HWND window = scrolled(0);
    const RECT before = clientRect(window);
    EXPECT_TRUE(ShowScrollBar(window, SB_BOTH, TRUE));
    const auto style = GetWindowLongPtrW(window, GWL_STYLE);
    EXPECT_TRUE(style & WS_VSCROLL);
    EXPECT_TRUE(style & WS_HSCROLL);
    // The vertical bar takes 17 pixels of width, the horizontal one 17 of height.
    EXPECT_EQ(clientRect(window), (RECT{0, 0, before.right - 17, before.bottom - 17}));
    EXPECT_TRUE(ShowScrollBar(window, SB_HORZ, FALSE));
    EXPECT_EQ(clientRect(window), (RECT{0, 0, before.right - 17, before.bottom}));
    // The valid bar values run from SB_HORZ, 0, to SB_BOTH, 3.
    EXPECT_FALSE(ShowScrollBar(window, 7, TRUE));
}

TEST_F(ScrollBars, TheCallLogSeesTheProgramsBarCallsOnly)
{
    HWND window = scrolled(WS_HSCROLL);
    // SetScrollPos and SetScrollRange are not listed here, so they must leave no entry, not even
    // as a SetScrollInfo call made on their behalf.
    test::CallLog log({"ShowScrollBar", "SetScrollInfo"});
    ShowScrollBar(window, SB_BOTH, FALSE);
    ShowScrollBar(window, SB_VERT, TRUE);
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE, 0, 500, 100, 0, 0};
    SetScrollInfo(window, SB_HORZ, &info, TRUE);
    SetScrollPos(window, SB_HORZ, 20, TRUE);
    SetScrollRange(window, SB_VERT, 0, 50, TRUE);
    const auto calls = log.take();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].function, "ShowScrollBar");
    // For ShowScrollBar the argument packs bar * 2 + show: hiding SB_BOTH gives 3 * 2 = 6, showing
    // SB_VERT gives 1 * 2 + 1 = 3.
    EXPECT_EQ(calls[0].argument, SB_BOTH * 2);
    EXPECT_EQ(calls[1].argument, SB_VERT * 2 + 1);
    EXPECT_EQ(calls[2].function, "SetScrollInfo");
    EXPECT_EQ(calls[2].argument, SB_HORZ);
}

TEST_F(ScrollBars, TrackPressesPageAndArrowsStep)
{
    HWND window = scrolled(WS_VSCROLL);
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0, 0};
    SetScrollInfo(window, SB_VERT, &info, TRUE);
    test::pump();
    const int height = clientRect(window).bottom;
    // The arrow fills the last 17 pixels, so 30 from the bottom is 13 pixels into the track, and
    // at position 0 the thumb is at the far end.
    test::click(verticalBar(window, height - 30)); // the track below the thumb
    test::pump();
    test::click(verticalBar(window, height - 5)); // the down arrow
    test::pump();
    EXPECT_EQ(codes(), (std::vector<WORD>{SB_PAGEDOWN, SB_ENDSCROLL, SB_LINEDOWN, SB_ENDSCROLL}));
    // The bar must not keep the mouse captured once the button is up.
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ScrollBars, ThumbDragTracksThenSetsThePosition)
{
    HWND window = scrolled(WS_VSCROLL);
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0, 0};
    SetScrollInfo(window, SB_VERT, &info, TRUE);
    test::pump();
    // The thumb starts right below the up arrow.
    test::drag(verticalBar(window, 20), verticalBar(window, 120), 4);
    test::pump();
    // Four thumb moves, one for each step of the drag, then the final position and the end of
    // scrolling.
    ASSERT_EQ(scrolls.size(), 6u);
    // Starting at -1 lets the first tracked position be 0.
    int last = -1;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(scrolls[i].code, SB_THUMBTRACK);
        EXPECT_EQ(scrolls[i].position, scrolls[i].trackPosition);
        EXPECT_GT(static_cast<int>(scrolls[i].position), last);
        last = scrolls[i].position;
    }
    EXPECT_EQ(scrolls[4].code, SB_THUMBPOSITION);
    // Releasing the button repeats the last tracked position.
    EXPECT_EQ(scrolls[4].position, scrolls[3].position);
    EXPECT_EQ(scrolls[5].code, SB_ENDSCROLL);
    EXPECT_GT(last, 0);
    // The same limit as for a set position: 99 - 10 + 1 = 90.
    EXPECT_LE(last, 90);
    // The window sets the position itself; the bar only tracked.
    EXPECT_EQ(GetScrollPos(window, SB_VERT), 0);
}

TEST_F(ScrollBars, AHeldArrowRepeatsAfter400MsEvery50Ms)
{
    HWND window = scrolled(WS_VSCROLL);
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE, 0, 99, 10, 0, 0};
    SetScrollInfo(window, SB_VERT, &info, TRUE);
    test::pump();
    // With now as the clock the repeat times are exact and do not depend on how fast the test
    // runs.
    test::setClock([this] { return now; });
    const POINT arrow = verticalBar(window, clientRect(window).bottom - 5);
    bool released = false;
    test::setIdleHook([&] {
        if (released)
            return;
        // Time advances before clockMoved() announces it, in steps of 10 ms that land exactly on
        // 400 and on the multiples of 50.
        now += 10;
        test::clockMoved();
        if (now >= 1000) {
            // Set before the release, so that later idle calls return at once and the clock stops
            // at 1000.
            released = true;
            test::release(arrow);
        }
    });
    test::press(arrow);
    test::pump();
    std::vector<std::uint64_t> times;
    for (const ScrollRecord& r : scrolls)
        if (r.code == SB_LINEDOWN)
            times.push_back(r.time);
    std::vector<std::uint64_t> expected{0, 400};
    // Ends at 950, as the button is released at 1000: 13 steps in all, counting those at 0 and
    // 400.
    for (std::uint64_t t = 450; t < 1000; t += 50)
        expected.push_back(t);
    EXPECT_EQ(times, expected);
    EXPECT_EQ(scrolls.back().code, SB_ENDSCROLL);
}

TEST_F(ScrollBars, TheBarIsDrawnWithAThumbInProportionToThePage)
{
    HWND window = scrolled(WS_VSCROLL);
    // A page of 50 in a range of 100 units makes the thumb half as long as the track.
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 50, 0, 0};
    SetScrollInfo(window, SB_VERT, &info, TRUE);
    test::pump();
    POINT top = verticalBar(window, 0);
    RECT frame = windowRect(window);
    // GetWindowDC has its origin at the window's corner, not the client's, hence the offsets from
    // the frame.
    const int x = top.x - frame.left;
    const int y0 = top.y - frame.top;
    const int height = clientRect(window).bottom;
    HDC dc = GetWindowDC(window);
    auto at = [&](int y) { return GetPixel(dc, x, y0 + y); };
    // What remains between the two 17 pixel arrows.
    const int track = height - 2 * 17;
    EXPECT_EQ(at(17 + track / 4), GetSysColor(COLOR_BTNFACE));       // the thumb: half the track
    EXPECT_EQ(at(17 + 3 * track / 4), GetSysColor(COLOR_SCROLLBAR)); // the rest of the track
    ReleaseDC(window, dc);
    // 50 is the highest position, 99 - 50 + 1, so the thumb moves to the lower half and the two
    // colours swap. No pump follows, so the bar must be redrawn before the call returns.
    SetScrollPos(window, SB_VERT, 50, TRUE);
    dc = GetWindowDC(window);
    EXPECT_EQ(at(17 + track / 4), GetSysColor(COLOR_SCROLLBAR));
    EXPECT_EQ(at(17 + 3 * track / 4), GetSysColor(COLOR_BTNFACE));
    ReleaseDC(window, dc);
}
