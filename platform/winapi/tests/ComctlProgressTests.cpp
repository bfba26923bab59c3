/*
 * Checks a progress bar both by the values its messages return and by the pixels it paints. The
 * bars are made two pixels larger than a round inner size, so a position converts directly into a
 * number of filled pixels. The steps within a test build on each other, since most setters return
 * the value they replace.
 */
#include "ComctlTests.h"

#include <gtest/gtest.h>

using namespace comctltest;

namespace {

class Progress : public ComctlTest {};

// The filled columns of the bar's middle row.
int filledWidth(HWND bar)
{
    // Forces a pending repaint, as the pixels would otherwise still show the previous position.
    // The loop leaves out the outermost column on each side.
    UpdateWindow(bar);
    const RECT c = clientRect(bar);
    const COLORREF fill = GetSysColor(COLOR_HIGHLIGHT);
    int filled = 0;
    for (int x = 1; x < c.right - 1; ++x)
        if (pixelAt(bar, x, c.bottom / 2) == fill)
            ++filled;
    return filled;
}

} // namespace

TEST_F(Progress, RangeAndPositionAnswerAndClamp)
{
    HWND bar = control(PROGRESS_CLASSW, 0, RECT{10, 10, 212, 30});
    ASSERT_NE(bar, nullptr);
    PBRANGE range{};
    EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range)), 0);
    EXPECT_EQ(range.iHigh, 100);
    // The return value is the range being replaced, the default 0 to 100, packed into two words.
    EXPECT_EQ(SendMessageW(bar, PBM_SETRANGE, 0, MAKELPARAM(0, 65535)), MAKELONG(0, 100));
    EXPECT_EQ(SendMessageW(bar, PBM_SETPOS, 32768, 0), 0);
    // 32768 of 65535 over 200 pixels comes to just over 100, hence the tolerance of one.
    EXPECT_NEAR(filledWidth(bar), 100, 1); // half the inner 200 pixels
    EXPECT_EQ(SendMessageW(bar, PBM_SETPOS, 70000, 0), 32768);
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 65535);
    EXPECT_EQ(filledWidth(bar), 200);
    EXPECT_EQ(SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(-5), 0), 65535);
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 0);
    EXPECT_EQ(filledWidth(bar), 0);

    // A range given backwards is swapped; steps past the end start again.
    SendMessageW(bar, PBM_SETRANGE32, 50, 10);
    EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, TRUE, 0), 10);
    EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, FALSE, 0), 50);
    // The position was 0, below the new lower limit of 10, so setting the range pulled it up.
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 10);
    EXPECT_EQ(SendMessageW(bar, PBM_SETSTEP, 15, 0), 10);
    SendMessageW(bar, PBM_STEPIT, 0, 0);
    SendMessageW(bar, PBM_STEPIT, 0, 0);
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 40);
    // Two steps of 15 led from 10 to 40. The third would reach 55, which is 5 past the end, and
    // lands at 10 + 5 = 15.
    SendMessageW(bar, PBM_STEPIT, 0, 0);
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 15);
    // Unlike a step, a delta stops at the limit: 15 + 100 becomes 50.
    EXPECT_EQ(SendMessageW(bar, PBM_DELTAPOS, 100, 0), 15);
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 50);
}

TEST_F(Progress, ColoursAndVerticalFill)
{
    HWND bar = control(PROGRESS_CLASSW, PBS_VERTICAL | PBS_SMOOTH, RECT{10, 10, 30, 112});
    SendMessageW(bar, PBM_SETBARCOLOR, 0, RGB(0, 200, 0));
    EXPECT_EQ(SendMessageW(bar, PBM_SETBKCOLOR, 0, RGB(250, 250, 0)), CLR_DEFAULT);
    SendMessageW(bar, PBM_SETPOS, 25, 0);
    UpdateWindow(bar);
    EXPECT_EQ(pixelAt(bar, 10, 100 - 1), RGB(0, 200, 0)); // the bottom quarter
    // The bar is 102 high, so its inner rows are 1 to 100. A position of 25 fills rows 76 to 100,
    // which makes 76 the last filled row going up and 75 the first in the background colour.
    EXPECT_EQ(pixelAt(bar, 10, 101 - 25), RGB(0, 200, 0));
    EXPECT_EQ(pixelAt(bar, 10, 101 - 26), RGB(250, 250, 0));
    EXPECT_EQ(pixelAt(bar, 10, 5), RGB(250, 250, 0));
}
