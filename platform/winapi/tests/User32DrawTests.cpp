#include "GdiTestSupport.h"

#include "winapi/user32.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

using namespace winapi;
using gditest::DibCanvas;
using gditest::kFill;
using Pixels = std::set<std::pair<int, int>>;

namespace {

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
    EXPECT_TRUE(FillRect(canvas.dc, &fill, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1)));
    EXPECT_EQ(canvas.changed(), box(2, 2, 5, 4));
    EXPECT_EQ(canvas.at(2, 2), 0x00FFFFFFu) << "the system colour, alpha 0";
    const RECT inverted{5, 4, 2, 2};
    FillRect(canvas.dc, &inverted, GetSysColorBrush(COLOR_BTNTEXT));
    EXPECT_EQ(canvas.changed(), box(2, 2, 5, 4)) << "inverted: nothing";

    DibCanvas framed(8, 8);
    const RECT frame{1, 1, 6, 5};
    EXPECT_TRUE(FrameRect(framed.dc, &frame, GetSysColorBrush(COLOR_BTNTEXT)));
    Pixels border = box(1, 1, 6, 5);
    for (const auto& p : box(2, 2, 5, 4))
        border.erase(p);
    EXPECT_EQ(framed.changed(), border);

    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(240, 240, 240));
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(0, 120, 215));
    EXPECT_EQ(GetSysColor(COLOR_3DDKSHADOW), RGB(105, 105, 105));
    EXPECT_EQ(GetSysColor(COLOR_INFOBK), RGB(255, 255, 225));
    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    EXPECT_TRUE(DeleteObject(face));
    EXPECT_EQ(GetObjectType(face), OBJ_BRUSH) << "system brushes are immortal";

    DibCanvas focus(6, 6);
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
    SetBkMode(canvas.dc, TRANSPARENT);
    TEXTMETRICW tm{};
    GetTextMetricsW(canvas.dc, &tm);

    // DT_VCENTER needs DT_SINGLELINE.
    RECT r{0, 0, 200, 120};
    EXPECT_EQ(DrawTextW(canvas.dc, u"Top", -1, &r, DT_VCENTER), tm.tmHeight);
    EXPECT_LT(*inkedRows(canvas, 0xFFFFFFFFu).rbegin(), tm.tmHeight);
    canvas.fill(0xFFFFFFFFu);
    DrawTextW(canvas.dc, u"Mid", -1, &r, DT_VCENTER | DT_SINGLELINE);
    const std::set<int> rows = inkedRows(canvas, 0xFFFFFFFFu);
    EXPECT_GE(*rows.begin(), (120 - tm.tmHeight) / 2);
    EXPECT_LT(*rows.rbegin(), (120 + tm.tmHeight) / 2 + 1);

    // Forty characters in a box ten average characters wide.
    const std::u16string sentence = u"The quick brown fox jumps over lazy dogs";
    ASSERT_EQ(sentence.size(), 40u);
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
    const int underline = tm.tmAscent + 1;
    EXPECT_EQ(prefixed.at(0, underline) & 0xFFFFFF, 0u);
    EXPECT_EQ(prefixed.at(fWidth - 1, underline) & 0xFFFFFF, 0u);
    int after = 0;
    for (int x = fWidth; x < 100; ++x)
        after += (prefixed.at(x, underline) & 0xFFFFFF) == 0 ? 1 : 0;
    EXPECT_LT(after, 3) << "only the F is underlined";
    RECT measured{0, 0, 100, 30};
    DrawTextW(prefixed.dc, u"&File", -1, &measured, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    SIZE withAmpersand{};
    GetTextExtentPoint32W(prefixed.dc, u"&File", 5, &withAmpersand);
    EXPECT_EQ(measured.right, withAmpersand.cx);

    // DT_END_ELLIPSIS stays within the width.
    DibCanvas cut(60, 20);
    cut.fill(0xFFFFFFFFu);
    SelectObject(cut.dc, GetStockObject(DEFAULT_GUI_FONT));
    RECT small{0, 0, 40, 20};
    DrawTextW(cut.dc, u"A rather long caption", -1, &small, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP);
    for (const auto& p : cut.changed(0xFFFFFFFFu))
        EXPECT_LT(p.first, 40);
    RECT calc{0, 0, 40, 20};
    DrawTextW(cut.dc, u"A rather long caption", -1, &calc, DT_SINGLELINE | DT_END_ELLIPSIS | DT_CALCRECT);
    EXPECT_LE(calc.right, 40);
}

TEST(User32Draw, EdgesUseThePalette)
{
    DibCanvas canvas(10, 10);
    RECT r{0, 0, 10, 10};
    EXPECT_TRUE(DrawEdge(canvas.dc, &r, EDGE_SUNKEN, BF_RECT | BF_MIDDLE | BF_ADJUST));
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.bottom, 8);
    EXPECT_EQ(canvas.at(0, 0) & 0xFFFFFF, 0xA0A0A0u) << "outer top-left: shadow";
    EXPECT_EQ(canvas.at(9, 9) & 0xFFFFFF, 0xFFFFFFu) << "outer bottom-right: highlight";
    EXPECT_EQ(canvas.at(1, 1) & 0xFFFFFF, 0x696969u) << "inner top-left: dark shadow";
    EXPECT_EQ(canvas.at(5, 5) & 0xFFFFFF, 0xF0F0F0u) << "middle: button face";
    EXPECT_NE(canvas.at(5, 5), kFill);
}

TEST(User32Draw, HandlesClosedOnAnotherThreadFailHere)
{
    // Drawing calls remember their last context and brush per thread; a
    // close anywhere must still reach them.
    DibCanvas canvas(4, 4);
    const RECT all{0, 0, 4, 4};
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    ASSERT_TRUE(FillRect(canvas.dc, &all, brush));
    EXPECT_EQ(canvas.at(3, 3), 0x00010203u);
    std::thread([&] { EXPECT_TRUE(DeleteObject(brush)); }).join();
    canvas.fill(kFill);
    SetLastError(0);
    EXPECT_FALSE(FillRect(canvas.dc, &all, brush));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_TRUE(canvas.changed().empty());

    DibCanvas other(4, 4);
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    ASSERT_TRUE(FillRect(other.dc, &all, black));
    HDC dc = other.dc;
    std::thread([&] {
        SelectObject(dc, other.previous);
        EXPECT_TRUE(DeleteDC(dc));
    }).join();
    other.dc = CreateCompatibleDC(nullptr);
    other.previous = SelectObject(other.dc, other.bitmap);
    other.fill(kFill);
    SetLastError(0);
    EXPECT_FALSE(FillRect(dc, &all, black)) << "the context is gone";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_TRUE(other.changed().empty());
}
