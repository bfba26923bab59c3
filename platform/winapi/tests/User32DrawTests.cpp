/*
 * Draws with the user32 calls into small in-memory canvases and judges the result by the pixels
 * that changed. Expected areas are sets of coordinates, text is judged by its inked rows and
 * columns, and control glyphs by the shape of all pixels of one colour. Frame controls run through
 * a table in which each case pairs a type and state with its own check. The last test covers
 * handles that another thread has closed after this thread used them.
 */
#include "GdiTestSupport.h"

#include "winapi/user32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>

using namespace winapi;
using gditest::DibCanvas;
using gditest::kFill;
using Pixels = std::set<std::pair<int, int>>;

namespace {

// Right and bottom are exclusive, as in a RECT: box(2, 2, 5, 4) holds columns 2 to 4 of rows 2 and
// 3, six pixels. An inverted box is empty.
Pixels box(int left, int top, int right, int bottom)
{
    Pixels out;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            out.insert({x, y});
    return out;
}

// The rows that hold any changed pixel.
std::set<int> inkedRows(const DibCanvas& canvas, std::uint32_t untouched)
{
    // The set is ordered, so callers read the first and last inked row from its ends. It is empty
    // for a blank canvas, and those ends may be dereferenced only after something was drawn.
    std::set<int> rows;
    for (const auto& p : canvas.changed(untouched))
        rows.insert(p.second);
    return rows;
}

} // namespace

TEST(User32Draw, RectanglesFillAndFrameInsideTheirEdges)
{
    DibCanvas canvas(8, 8);
    const RECT fill{2, 2, 5, 4};
    // A system colour index plus one may stand in for a brush handle; the added one keeps index 0
    // apart from a null handle.
    EXPECT_TRUE(FillRect(canvas.dc, &fill, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1)));
    EXPECT_EQ(canvas.changed(), box(2, 2, 5, 4));
    EXPECT_EQ(canvas.at(2, 2), 0x00FFFFFFu) << "the system colour, alpha 0";
    const RECT inverted{5, 4, 2, 2};
    FillRect(canvas.dc, &inverted, GetSysColorBrush(COLOR_BTNTEXT));
    EXPECT_EQ(canvas.changed(), box(2, 2, 5, 4)) << "inverted: nothing";

    DibCanvas framed(8, 8);
    const RECT frame{1, 1, 6, 5};
    EXPECT_TRUE(FrameRect(framed.dc, &frame, GetSysColorBrush(COLOR_BTNTEXT)));
    // The frame is one pixel thick: the 5 x 4 box less its 3 x 2 inside leaves 14 pixels.
    Pixels border = box(1, 1, 6, 5);
    for (const auto& p : box(2, 2, 5, 4))
        border.erase(p);
    EXPECT_EQ(framed.changed(), border);

    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(240, 240, 240));
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(0, 120, 215));
    EXPECT_EQ(GetSysColor(COLOR_3DDKSHADOW), RGB(105, 105, 105));
    EXPECT_EQ(GetSysColor(COLOR_INFOBK), RGB(255, 255, 225));
    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    // The deletion reports success, yet the handle must still name a brush afterwards.
    EXPECT_TRUE(DeleteObject(face));
    EXPECT_EQ(GetObjectType(face), OBJ_BRUSH) << "system brushes are immortal";

    DibCanvas focus(6, 6);
    // XOR brings back the colour but not an opaque alpha, so the background starts with the alpha
    // that drawing leaves; otherwise the second call could not restore it exactly.
    focus.fill(0x00112233u); // alpha 0, as GDI leaves it
    const RECT r{0, 0, 6, 6};
    DrawFocusRect(focus.dc, &r);
    EXPECT_FALSE(focus.changed(0x00112233u).empty());
    DrawFocusRect(focus.dc, &r);
    EXPECT_TRUE(focus.changed(0x00112233u).empty()) << "XOR: twice removes it";
}

TEST(User32Draw, DrawTextPlacesWrapsAndMarksPrefixes)
{
    DibCanvas canvas(200, 120);
    canvas.fill(0xFFFFFFFFu);
    SelectObject(canvas.dc, GetStockObject(DEFAULT_GUI_FONT));
    // Keeps the background behind the characters unpainted, so that only the strokes count as ink.
    SetBkMode(canvas.dc, TRANSPARENT);
    TEXTMETRICW tm{};
    GetTextMetricsW(canvas.dc, &tm);

    // DT_VCENTER needs DT_SINGLELINE.
    RECT r{0, 0, 200, 120};
    // Without DT_SINGLELINE the centring flag has no effect: the text stays in the first line's
    // rows, and the return value is the height of one line.
    EXPECT_EQ(DrawTextW(canvas.dc, u"Top", -1, &r, DT_VCENTER), tm.tmHeight);
    EXPECT_LT(*inkedRows(canvas, 0xFFFFFFFFu).rbegin(), tm.tmHeight);
    // Wipes the first text; its rows would otherwise be taken for those of the centred one.
    canvas.fill(0xFFFFFFFFu);
    DrawTextW(canvas.dc, u"Mid", -1, &r, DT_VCENTER | DT_SINGLELINE);
    const std::set<int> rows = inkedRows(canvas, 0xFFFFFFFFu);
    // The line must sit in the middle band. With a height of 16 that is rows 52 to 67, and the
    // upper check allows one row more for rounding.
    EXPECT_GE(*rows.begin(), (120 - tm.tmHeight) / 2);
    EXPECT_LT(*rows.rbegin(), (120 + tm.tmHeight) / 2 + 1);

    // Forty characters in a box ten average characters wide.
    const std::u16string sentence = u"The quick brown fox jumps over lazy dogs";
    // The line counts below rest on this length: 40 characters at about ten to a line need four
    // lines, and breaking only between words may need up to six.
    ASSERT_EQ(sentence.size(), 40u);
    // The bottom starts at 0 because DT_CALCRECT draws nothing and writes the measured height
    // there.
    RECT narrow{0, 0, tm.tmAveCharWidth * 10, 0};
    const int height = DrawTextW(canvas.dc, sentence.c_str(), -1, &narrow, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(height % tm.tmHeight, 0);
    const int lines = height / tm.tmHeight;
    EXPECT_GE(lines, 4);
    EXPECT_LE(lines, 6);
    EXPECT_EQ(narrow.bottom, height);
    EXPECT_LE(narrow.right, tm.tmAveCharWidth * 10);

    // "&File": F underlined; with DT_NOPREFIX the "&" shows.
    DibCanvas prefixed(100, 30);
    prefixed.fill(0xFFFFFFFFu);
    SelectObject(prefixed.dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(prefixed.dc, TRANSPARENT);
    RECT line{0, 0, 100, 30};
    DrawTextW(prefixed.dc, u"&File", -1, &line, DT_SINGLELINE);
    INT fWidth = 0;
    GetCharWidth32W(prefixed.dc, 'F', 'F', &fWidth);
    // The baseline lies tmAscent rows below the top of the line, and the underline is expected one
    // row beneath it.
    const int underline = tm.tmAscent + 1;
    // The mask drops the alpha byte, so black matches whatever alpha the text drawing leaves.
    EXPECT_EQ(prefixed.at(0, underline) & 0xFFFFFF, 0u);
    EXPECT_EQ(prefixed.at(fWidth - 1, underline) & 0xFFFFFF, 0u);
    // Counts black pixels on the underline's row to the right of the F. Up to two are tolerated; a
    // line running on under the other letters would give more.
    int after = 0;
    for (int x = fWidth; x < 100; ++x)
        after += (prefixed.at(x, underline) & 0xFFFFFF) == 0 ? 1 : 0;
    EXPECT_LT(after, 3) << "only the F is underlined";
    RECT measured{0, 0, 100, 30};
    DrawTextW(prefixed.dc, u"&File", -1, &measured, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    SIZE withAmpersand{};
    // Measured over all five characters. The DT_NOPREFIX width must equal it, which shows that the
    // ampersand was counted as text.
    GetTextExtentPoint32W(prefixed.dc, u"&File", 5, &withAmpersand);
    EXPECT_EQ(measured.right, withAmpersand.cx);

    // DT_END_ELLIPSIS stays within the width.
    DibCanvas cut(60, 20);
    cut.fill(0xFFFFFFFFu);
    SelectObject(cut.dc, GetStockObject(DEFAULT_GUI_FONT));
    RECT small{0, 0, 40, 20};
    // DT_NOCLIP lifts the clipping to the rectangle, so the shortening alone has to keep the text
    // within 40 columns. The canvas is 60 wide, which leaves 20 columns where an overrun would
    // show.
    DrawTextW(cut.dc, u"A rather long caption", -1, &small, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP);
    for (const auto& p : cut.changed(0xFFFFFFFFu))
        EXPECT_LT(p.first, 40);
    // A fresh rectangle, because the measuring call writes its result into the one it is given.
    RECT calc{0, 0, 40, 20};
    DrawTextW(cut.dc, u"A rather long caption", -1, &calc, DT_SINGLELINE | DT_END_ELLIPSIS | DT_CALCRECT);
    EXPECT_LE(calc.right, 40);
}

TEST(User32Draw, EdgesUseThePalette)
{
    DibCanvas canvas(10, 10);
    RECT r{0, 0, 10, 10};
    // A sunken edge is two pixels thick, an outer and an inner line. BF_ADJUST therefore moves
    // each side in by two, from 0..10 to 2..8.
    EXPECT_TRUE(DrawEdge(canvas.dc, &r, EDGE_SUNKEN, BF_RECT | BF_MIDDLE | BF_ADJUST));
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.bottom, 8);
    EXPECT_EQ(canvas.at(0, 0) & 0xFFFFFF, 0xA0A0A0u) << "outer top-left: shadow";
    EXPECT_EQ(canvas.at(9, 9) & 0xFFFFFF, 0xFFFFFFu) << "outer bottom-right: highlight";
    EXPECT_EQ(canvas.at(1, 1) & 0xFFFFFF, 0x696969u) << "inner top-left: dark shadow";
    EXPECT_EQ(canvas.at(5, 5) & 0xFFFFFF, 0xF0F0F0u) << "middle: button face";
    EXPECT_NE(canvas.at(5, 5), kFill);
}

namespace {

// A system colour as the pixel GDI writes (alpha 0).
std::uint32_t sys(int index)
{
    // A COLORREF keeps red in its low byte, while a canvas pixel keeps blue there, so the channels
    // swap ends: RGB(0, 120, 215) becomes 0x000078D7.
    const COLORREF c = GetSysColor(index);
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

// The pixels of one colour, and their shape.
struct Glyph {
    Pixels pixels;
    // The start values lie beyond either end of the small canvases used here, so the first
    // matching pixel replaces all four. With no match they stay inverted, so check that pixels is
    // not empty before relying on them.
    int left = 99, top = 99, right = -1, bottom = -1; // inclusive bounds

    // Compares the whole pixel, alpha included, so the colour must be given as it is stored, which
    // is the form sys() returns.
    Glyph(const DibCanvas& canvas, std::uint32_t color)
    {
        for (int y = 0; y < canvas.height; ++y)
            for (int x = 0; x < canvas.width; ++x)
                if (canvas.at(x, y) == color) {
                    pixels.insert({x, y});
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
    }
    // Counts pixels and not the span between the outermost ones: a row of a hollow box gives 2.
    int rowWidth(int y) const
    {
        int n = 0;
        for (const auto& p : pixels)
            n += p.second == y;
        return n;
    }
    int columnHeight(int x) const
    {
        int n = 0;
        for (const auto& p : pixels)
            n += p.first == x;
        return n;
    }
    // Mirrored left to right (acrossX) or top to bottom about its own bounds.
    bool mirrors(bool acrossX) const
    {
        // Each pixel's mirror image must be present too. With bounds 4 and 10, column 5 pairs with
        // 4 + 10 - 5 = 9. An empty glyph passes, so callers need another check that something was
        // drawn.
        for (const auto& p : pixels) {
            const std::pair<int, int> mirror = acrossX ? std::pair{left + right - p.first, p.second}
                                                       : std::pair{p.first, top + bottom - p.second};
            if (!pixels.count(mirror))
                return false;
        }
        return true;
    }
};

} // namespace

TEST(User32Draw, FrameControlsDrawEveryKindAndState)
{
    const std::uint32_t black = sys(COLOR_BTNTEXT);
    const std::uint32_t grey = sys(COLOR_GRAYTEXT);
    // Raised and sunken frames of a 17 x 17 control: the outer corners and
    // the inner top-left.
    auto raised = [&](const DibCanvas& c) {
        EXPECT_EQ(c.at(0, 0), sys(COLOR_3DLIGHT));
        EXPECT_EQ(c.at(16, 16), sys(COLOR_3DDKSHADOW));
        EXPECT_EQ(c.at(1, 1), sys(COLOR_BTNHIGHLIGHT));
        EXPECT_EQ(c.at(15, 15), sys(COLOR_BTNSHADOW));
    };
    auto sunken = [&](const DibCanvas& c) {
        EXPECT_EQ(c.at(0, 0), sys(COLOR_BTNSHADOW));
        EXPECT_EQ(c.at(16, 16), sys(COLOR_BTNHIGHLIGHT));
        EXPECT_EQ(c.at(1, 1), sys(COLOR_3DDKSHADOW));
    };
    // A filled triangle pointing one way: widest at its base, narrowing to
    // a point, mirrored across its axis, inside the face.
    auto arrow = [&](const DibCanvas& c, int direction, std::uint32_t ink) {
        // The directions are 0 up, 1 down, 2 left and 3 right. An ASSERT in here leaves only this
        // lambda; the test itself goes on.
        const Glyph g(c, ink);
        ASSERT_GE(g.pixels.size(), 6u);
        // Looks for the ink that was not asked for: grey when the arrow should be black, black
        // otherwise.
        EXPECT_TRUE(Glyph(c, black == ink ? grey : black).pixels.empty()) << "one ink";
        // The frame takes up columns and rows 0, 1, 15 and 16; the arrow must stay within 3 to 13.
        EXPECT_GT(g.left, 2);
        EXPECT_LT(g.right, 14);
        EXPECT_GT(g.top, 2);
        EXPECT_LT(g.bottom, 14);
        switch (direction) {
        case 0: // up
        case 1: // down
            EXPECT_TRUE(g.mirrors(true));
            // An arrow pointing up has its single-pixel tip in the top row and its full width in
            // the bottom row; one pointing down has them the other way round.
            EXPECT_EQ(g.rowWidth(direction == 0 ? g.top : g.bottom), 1);
            EXPECT_EQ(g.rowWidth(direction == 0 ? g.bottom : g.top), g.right - g.left + 1);
            break;
        default: // left, right
            EXPECT_TRUE(g.mirrors(false));
            EXPECT_EQ(g.columnHeight(direction == 2 ? g.left : g.right), 1);
            EXPECT_EQ(g.columnHeight(direction == 2 ? g.right : g.left), g.bottom - g.top + 1);
            break;
        }
    };
    // A push button: its frame and the face in its middle.
    auto button = [&](bool down, std::uint32_t face) {
        // The two parameters are copied, because the returned check runs after button() has ended
        // and references to them would dangle. The frame helpers are locals of the test and
        // outlive the table.
        return [&, down, face](const DibCanvas& c) {
            if (down)
                sunken(c);
            else
                raised(c);
            EXPECT_EQ(c.at(8, 8), face);
        };
    };
    // Gives twice the centre, which avoids halves: bounds 0 to 12 give 12, for a centre at 6.
    auto centreOf = [](const Glyph& g) { return std::pair<int, int>{g.left + g.right, g.top + g.bottom}; };

    struct Case {
        const char* name;
        UINT type;
        UINT state;
        // Run on the canvas right after the control has been drawn on it.
        std::function<void(const DibCanvas&)> check;
    };
    const Case cases[] = {
        {"push", DFC_BUTTON, DFCS_BUTTONPUSH, button(false, sys(COLOR_BTNFACE))},
        {"push pushed", DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED, button(true, sys(COLOR_BTNFACE))},
        {"push hot", DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_HOT, button(false, sys(COLOR_3DLIGHT))},
        {"push transparent", DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_TRANSPARENT, button(false, kFill)},
        {"check", DFC_BUTTON, DFCS_BUTTONCHECK,
         [&](const DibCanvas& c) {
             // A 13 x 13 box at the left, centred vertically: rows 2-14.
             EXPECT_EQ(c.at(0, 2), sys(COLOR_BTNSHADOW));
             // The last pixel of the box, in column 12 and row 14; the first row is (17 - 13) / 2
             // = 2.
             EXPECT_EQ(c.at(12, 14), sys(COLOR_BTNHIGHLIGHT));
             EXPECT_EQ(c.at(6, 8), sys(COLOR_WINDOW));
             // One row above the box and, next, one column to its right: both must keep the fill
             // of an untouched canvas.
             EXPECT_EQ(c.at(0, 1), kFill);
             EXPECT_EQ(c.at(13, 8), kFill);
             EXPECT_TRUE(Glyph(c, black).pixels.empty());
         }},
        {"check checked", DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED,
         [&](const DibCanvas& c) {
             const Glyph mark(c, black);
             EXPECT_EQ(mark.pixels.size(), 21u) << "seven columns, three thick";
             EXPECT_GE(mark.left, 2);
             EXPECT_LE(mark.right, 10);
             // A spot inside the box but off the mark, so it shows the box's own background. The
             // inactive case reads the same spot and expects the button face.
             EXPECT_EQ(c.at(6, 4), sys(COLOR_WINDOW));
         }},
        {"check checked inactive", DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED | DFCS_INACTIVE,
         [&](const DibCanvas& c) {
             EXPECT_EQ(Glyph(c, grey).pixels.size(), 21u);
             EXPECT_TRUE(Glyph(c, black).pixels.empty());
             EXPECT_EQ(c.at(6, 4), sys(COLOR_BTNFACE));
         }},
        {"radio", DFC_BUTTON, DFCS_BUTTONRADIO,
         [&](const DibCanvas& c) {
             const Glyph ring(c, sys(COLOR_BTNSHADOW));
             EXPECT_TRUE(ring.mirrors(true) && ring.mirrors(false));
             // The bounds are inclusive, so a difference of 12 means 13 columns, as wide as the
             // check box.
             EXPECT_EQ(ring.right - ring.left, 12);
             EXPECT_EQ(c.at(6, 8), sys(COLOR_WINDOW));
             EXPECT_EQ(c.at(0, 2), kFill) << "the corners stay outside the circle";
             EXPECT_TRUE(Glyph(c, black).pixels.empty());
         }},
        {"radio checked", DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED,
         [&](const DibCanvas& c) {
             const Glyph dot(c, black);
             ASSERT_FALSE(dot.pixels.empty());
             EXPECT_TRUE(dot.mirrors(true) && dot.mirrors(false));
             // Twice the centre (6, 8), the pixel that the unchecked case reads as the middle of
             // the circle.
             EXPECT_EQ(centreOf(dot), (std::pair<int, int>{12, 16})) << "centred on the circle";
         }},
        {"radio pushed", DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_PUSHED,
         [&](const DibCanvas& c) { EXPECT_EQ(c.at(6, 8), sys(COLOR_BTNFACE)); }},
        {"scroll up", DFC_SCROLL, DFCS_SCROLLUP,
         [&](const DibCanvas& c) {
             raised(c);
             arrow(c, 0, black);
         }},
        {"scroll down", DFC_SCROLL, DFCS_SCROLLDOWN, [&](const DibCanvas& c) { arrow(c, 1, black); }},
        {"scroll left", DFC_SCROLL, DFCS_SCROLLLEFT, [&](const DibCanvas& c) { arrow(c, 2, black); }},
        {"scroll right", DFC_SCROLL, DFCS_SCROLLRIGHT, [&](const DibCanvas& c) { arrow(c, 3, black); }},
        {"combo box", DFC_SCROLL, DFCS_SCROLLCOMBOBOX, [&](const DibCanvas& c) { arrow(c, 1, black); }},
        {"scroll inactive", DFC_SCROLL, DFCS_SCROLLUP | DFCS_INACTIVE,
         [&](const DibCanvas& c) { arrow(c, 0, grey); }},
        {"scroll pushed", DFC_SCROLL, DFCS_SCROLLDOWN | DFCS_PUSHED,
         [&](const DibCanvas& c) {
             sunken(c);
             arrow(c, 1, black);
         }},
        {"close", DFC_CAPTION, DFCS_CAPTIONCLOSE,
         [&](const DibCanvas& c) {
             raised(c);
             const Glyph x(c, black);
             EXPECT_TRUE(x.mirrors(true) && x.mirrors(false));
             EXPECT_EQ(x.right - x.left, x.bottom - x.top);
             EXPECT_TRUE(x.pixels.count({x.left, x.top}) && x.pixels.count({x.right, x.top}) &&
                         x.pixels.count({(x.left + x.right) / 2, (x.top + x.bottom) / 2}))
                 << "two diagonals";
         }},
        {"minimise", DFC_CAPTION, DFCS_CAPTIONMIN,
         [&](const DibCanvas& c) {
             const Glyph bar(c, black);
             ASSERT_FALSE(bar.pixels.empty());
             EXPECT_EQ(bar.top, bar.bottom) << "one bar";
             // Row 8 is the middle of the 17 rows.
             EXPECT_GT(bar.top, 8) << "low in the button";
             EXPECT_TRUE(bar.mirrors(true));
         }},
        {"maximise", DFC_CAPTION, DFCS_CAPTIONMAX,
         [&](const DibCanvas& c) {
             // This local hides the function box() for the rest of the lambda.
             const Glyph box(c, black);
             ASSERT_FALSE(box.pixels.empty());
             EXPECT_EQ(box.right - box.left, box.bottom - box.top);
             EXPECT_EQ(box.rowWidth(box.top), box.right - box.left + 1);
             // Halfway down only the left and right sides are drawn, one pixel each.
             EXPECT_EQ(box.rowWidth((box.top + box.bottom) / 2), 2) << "hollow";
         }},
        {"restore", DFC_CAPTION, DFCS_CAPTIONRESTORE,
         [&](const DibCanvas& c) {
             const Glyph boxes(c, black);
             ASSERT_FALSE(boxes.pixels.empty());
             EXPECT_FALSE(boxes.mirrors(true)) << "two offset windows";
             // The bounds enclose both windows together. The front one sits lower left and the
             // back one upper right, which leaves the top-left corner of the bounds empty.
             EXPECT_FALSE(boxes.pixels.count({boxes.left, boxes.top})) << "back window up and right";
             EXPECT_TRUE(boxes.pixels.count({boxes.right, boxes.top}));
             EXPECT_TRUE(boxes.pixels.count({boxes.left, boxes.bottom}));
         }},
        {"caption inactive", DFC_CAPTION, DFCS_CAPTIONCLOSE | DFCS_INACTIVE,
         [&](const DibCanvas& c) {
             EXPECT_FALSE(Glyph(c, grey).pixels.empty());
             EXPECT_TRUE(Glyph(c, black).pixels.empty());
         }},
        {"menu check", DFC_MENU, DFCS_MENUCHECK,
         [&](const DibCanvas& c) {
             // Menu glyphs are masks: black on white.
             EXPECT_EQ(Glyph(c, 0).pixels.size(), 21u);
             // The 21 black pixels and the white ones must add up to all 289, so no third colour
             // and no untouched pixel remains.
             EXPECT_EQ(Glyph(c, 0xFFFFFF).pixels.size() + 21u, 17u * 17u);
         }},
        {"menu bullet", DFC_MENU, DFCS_MENUBULLET,
         [&](const DibCanvas& c) {
             const Glyph dot(c, 0);
             ASSERT_FALSE(dot.pixels.empty());
             EXPECT_TRUE(dot.mirrors(true) && dot.mirrors(false));
             EXPECT_EQ(centreOf(dot), (std::pair<int, int>{16, 16}));
         }},
        {"menu arrow", DFC_MENU, DFCS_MENUARROW, [&](const DibCanvas& c) { arrow(c, 3, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own canvas, so that no pixel of an earlier control reaches its check.
        DibCanvas canvas(17, 17);
        RECT r{0, 0, 17, 17};
        ASSERT_TRUE(DrawFrameControl(canvas.dc, &r, c.type, c.state));
        c.check(canvas);
    }

    DibCanvas canvas(17, 17);
    RECT r{0, 0, 17, 17};
    // An unknown control type must fail and leave the canvas as it was.
    EXPECT_FALSE(DrawFrameControl(canvas.dc, &r, 99, 0));
    EXPECT_TRUE(canvas.changed().empty());
    for (UINT pushed : {0u, DFCS_PUSHED}) {
        // Reset on each pass, since DFCS_ADJUSTRECT shrinks the rectangle it is given: 0..17
        // becomes 2..15.
        r = RECT{0, 0, 17, 17};
        EXPECT_TRUE(DrawFrameControl(canvas.dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT | pushed));
        EXPECT_EQ(r.left, 2);
        EXPECT_EQ(r.bottom, 15) << "inside the edge, pushed or not";
    }
}

TEST(User32Draw, HandlesClosedOnAnotherThreadFailHere)
{
    // Drawing calls remember their last context and brush per thread; a
    // close anywhere must still reach them.
    DibCanvas canvas(4, 4);
    const RECT all{0, 0, 4, 4};
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    // This fill has to succeed first, so that the thread has used the brush and may remember it
    // when the handle is closed elsewhere.
    ASSERT_TRUE(FillRect(canvas.dc, &all, brush));
    EXPECT_EQ(canvas.at(3, 3), 0x00010203u);
    // Joining at once makes sure the deletion is over before the next fill.
    std::thread([&] { EXPECT_TRUE(DeleteObject(brush)); }).join();
    // Back to the untouched state, so that an empty changed() proves the failed call drew nothing.
    canvas.fill(kFill);
    SetLastError(0);
    EXPECT_FALSE(FillRect(canvas.dc, &all, brush));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_TRUE(canvas.changed().empty());

    DibCanvas other(4, 4);
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    ASSERT_TRUE(FillRect(other.dc, &all, black));
    // Keeps the old handle value, because other.dc is replaced below while the final call must use
    // the closed one.
    HDC dc = other.dc;
    std::thread([&] {
        // Takes the canvas's bitmap out of the context first. A bitmap can be selected into only
        // one context at a time, and it is needed again in the new one.
        SelectObject(dc, other.previous);
        EXPECT_TRUE(DeleteDC(dc));
    }).join();
    // Gives the canvas a live context with its own bitmap selected, so that it can be filled and
    // examined after the old one is gone.
    other.dc = CreateCompatibleDC(nullptr);
    other.previous = SelectObject(other.dc, other.bitmap);
    other.fill(kFill);
    SetLastError(0);
    EXPECT_FALSE(FillRect(dc, &all, black)) << "the context is gone";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_TRUE(other.changed().empty());
}
