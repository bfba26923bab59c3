/*
 * Checks static controls mostly by what they paint: a test creates one in the fixture's parent
 * window, pumps so that it is drawn, then reads pixels back. inkColumns and inkLines reduce text
 * to its horizontal extent and its number of lines, which lets alignment, wrapping and prefixes be
 * tested without knowing the font's exact shapes. Clicks and colour requests are checked through
 * what the parent recorded in notes and colorMessages.
 */
#include "ControlsTests.h"

#include <gtest/gtest.h>

#include <vector>

using namespace controlstest;

namespace {

class Static : public ControlsTest {};

// The columns holding a pixel darker than the background, as [first, last].
std::pair<int, int> inkColumns(HWND window, int width, int height)
{
    // Both stay -1 when nothing is drawn, which callers must rule out before comparing columns.
    int first = -1;
    int last = -1;
    // A green value below 128 counts as ink, so this suits dark text on a light background.
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            if (GetGValue(pixelAt(window, x, y)) < 128) {
                // Columns run left to right, so first is set once while last moves on with each
                // inked column.
                if (first < 0)
                    first = x;
                last = x;
                // One dark pixel settles the column.
                break;
            }
    return {first, last};
}

// The number of bands of rows that hold ink.
int inkLines(HWND window, int width, int height)
{
    int lines = 0;
    // A line is counted on the step from a blank row to an inked one, so two lines of text need at
    // least one blank row between them.
    bool inLine = false;
    for (int y = 0; y < height; ++y) {
        bool ink = false;
        for (int x = 0; x < width && !ink; ++x)
            ink = GetGValue(pixelAt(window, x, y)) < 128;
        if (ink && !inLine)
            ++lines;
        inLine = ink;
    }
    return lines;
}

} // namespace

TEST_F(Static, AlignmentAndWrappingFollowTheStyle)
{
    struct Case {
        DWORD style;
        const char16_t* text;
        // Whether the ink starts within the first three columns.
        bool left;
        int right; // ink up to the right edge: 1, none: 0, either: -1
        int lines; // 0: several
    };
    const Case cases[] = {
        {SS_LEFT, u"Word", true, 0, 1},
        {SS_RIGHT, u"Word", false, 1, 1},
        {SS_CENTER, u"Word", false, 0, 1},
        {SS_LEFT, u"many words that wrap in a narrow field", true, -1, 0},
        {SS_LEFTNOWORDWRAP, u"many words that do not wrap at all", true, 1, 1},
        {SS_LEFTNOWORDWRAP, u"one\r\ntwo", true, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::u16string(c.text)) + " style " + std::to_string(c.style));
        // The rectangle is 120 by 70 pixels, the size given to the ink helpers below.
        HWND label = control(u"STATIC", c.text, c.style, RECT{10, 10, 130, 80});
        test::pump();
        const auto [first, last] = inkColumns(label, 120, 70);
        // Without this guard a blank label would pass as left-aligned, since -1 is below 3.
        ASSERT_GE(first, 0);
        EXPECT_EQ(first < 3, c.left);
        // Wrapped text ends wherever a word happens to break, so its right edge is left open with
        // -1.
        if (c.right >= 0) {
            // Columns run from 0 to 119, so reaching the edge means ink in one of the last three.
            EXPECT_EQ(last > 116, c.right == 1);
        }
        if (c.style == SS_CENTER) {
            // Centred ink leaves equal margins, so its ends add up to about the width: columns 40
            // to 79 give 119.
            EXPECT_NEAR(first + last, 120, 4);
        }
        if (c.lines) {
            EXPECT_EQ(inkLines(label, 120, 70), c.lines);
        } else {
            // The long text must break into at least three lines.
            EXPECT_GT(inkLines(label, 120, 70), 2);
        }
        // The next case uses the same rectangle, so the old label has to go first.
        DestroyWindow(label);
    }
}

TEST_F(Static, PrefixesUnderlineUnlessNoPrefix)
{
    // Both labels start at the left edge, so the last inked column is a measure of the text's
    // width.
    HWND prefixed = control(u"STATIC", u"&Name", SS_LEFT, RECT{10, 10, 130, 40}, 1);
    HWND plain = control(u"STATIC", u"&Name", SS_LEFT | SS_NOPREFIX, RECT{10, 50, 130, 80}, 2);
    test::pump();
    // "&" drawn as a glyph makes the text wider than the underlined "Name".
    EXPECT_GT(inkColumns(plain, 120, 30).second, inkColumns(prefixed, 120, 30).second);
}

TEST_F(Static, NotifyStyleDecidesHitTestingAndClicks)
{
    HWND quiet = control(u"STATIC", u"Quiet", SS_LEFT, RECT{10, 10, 110, 30}, 1);
    HWND telling = control(u"STATIC", u"Telling", SS_LEFT | SS_NOTIFY, RECT{10, 40, 110, 60}, 2);
    test::pump();
    const POINT quietPoint = test::clientPoint(quiet, 5, 5);
    // HTTRANSPARENT passes the hit on to the window beneath, which is why WindowFromPoint names
    // the parent next.
    EXPECT_EQ(SendMessageW(quiet, WM_NCHITTEST, 0, MAKELPARAM(quietPoint.x, quietPoint.y)), HTTRANSPARENT);
    EXPECT_EQ(WindowFromPoint(quietPoint), parent);
    // Forgets earlier records, so that an empty list proves the click caused no notification.
    clear();
    test::click(quietPoint);
    test::pump();
    EXPECT_TRUE(notes.empty());
    test::doubleClick(test::clientPoint(telling, 5, 5));
    test::pump();
    // The first press of the double click is reported as a plain click before STN_DBLCLK arrives.
    EXPECT_EQ(codes(), (std::vector<WORD>{STN_CLICKED, STN_DBLCLK}));
    EXPECT_EQ(SendMessageW(telling, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
}

TEST_F(Static, ColourMessageBrushFillsAndDisabledTextIsGrey)
{
    // The brush has to exist before the label first paints, as the parent otherwise leaves the
    // colour message unanswered.
    answerColors(RGB(10, 200, 90));
    HWND label = control(u"STATIC", u"MMMM", SS_LEFT, RECT{10, 10, 110, 40});
    test::pump();
    // Exactly one request, from the first paint; the list is not compared again after the label is
    // disabled.
    EXPECT_EQ(colorMessages, (std::vector<UINT>{WM_CTLCOLORSTATIC}));
    // A point to the right of and below the text, where the brush alone shows.
    EXPECT_EQ(pixelAt(label, 95, 25), RGB(10, 200, 90));
    EnableWindow(label, FALSE);
    test::pump();
    // One pixel of exactly the grey text colour is enough, so the search need not know where the
    // strokes lie.
    bool grey = false;
    for (int x = 0; x < 40 && !grey; ++x)
        for (int y = 0; y < 15 && !grey; ++y)
            grey = pixelAt(label, x, y) == GetSysColor(COLOR_GRAYTEXT);
    EXPECT_TRUE(grey);
}

TEST_F(Static, ImagesAreSetAndDrawn)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 8;
    // A negative height stores the rows from the top down.
    info.bmiHeader.biHeight = -8;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    auto* pixels = static_cast<DWORD*>(bits);
    // DIB pixels hold blue in the low byte, whereas a COLORREF holds it in the third, so this
    // equals RGB(0, 0, 255).
    for (int i = 0; i < 64; ++i)
        pixels[i] = 0x000000FF; // blue
    // In a 40 by 40 control the centred 8 by 8 bitmap covers pixels 16 to 23, which includes (20,
    // 20) but not (2, 2).
    HWND picture = control(u"STATIC", u"", SS_BITMAP | SS_CENTERIMAGE, RECT{10, 10, 50, 50});
    // Setting an image returns the previous one, and there is none yet.
    EXPECT_EQ(SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)), 0);
    EXPECT_EQ(SendMessageW(picture, STM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(bitmap));
    test::pump();
    EXPECT_EQ(pixelAt(picture, 20, 20), RGB(0, 0, 255));
    EXPECT_NE(pixelAt(picture, 2, 2), RGB(0, 0, 255));

    HICON icon = LoadIconW(nullptr, IDI_INFORMATION);
    HWND iconic = control(u"STATIC", u"", SS_ICON, RECT{60, 10, 100, 50});
    EXPECT_EQ(SendMessageW(iconic, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0), 0);
    EXPECT_EQ(SendMessageW(iconic, STM_GETICON, 0, 0), reinterpret_cast<LRESULT>(icon));
    // Clearing the icon hands back the one set before.
    EXPECT_EQ(SendMessageW(iconic, STM_SETICON, 0, 0), reinterpret_cast<LRESULT>(icon));
    // The control goes before the bitmap it still refers to. The icon is a shared system one and
    // is not destroyed.
    DestroyWindow(picture);
    DeleteObject(bitmap);
}

TEST_F(Static, SunkenGetsAStaticEdge)
{
    HWND sunken = control(u"STATIC", u"x", SS_SUNKEN, RECT{10, 10, 110, 40});
    // The SS_SUNKEN style is turned into an extended style when the control is created.
    EXPECT_TRUE(GetWindowLongPtrW(sunken, GWL_EXSTYLE) & WS_EX_STATICEDGE);
    RECT client{};
    GetClientRect(sunken, &client);
    // The static edge takes one pixel on either side: 100 - 2 = 98.
    EXPECT_EQ(client.right, 98);
}
