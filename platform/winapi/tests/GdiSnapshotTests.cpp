/*
 * Draws one 320 x 200 scene of lines, shapes, text, a blended gradient and icons, and compares it
 * with a stored picture. All drawing ends up in a single device context in a fixed order, with
 * later parts placed by running positions. The result is written as a PNG first and then compared
 * under the same name, so a change to the scene can call for a new golden picture.
 */
#include "GdiTestSupport.h"
#include "GoldenSupport.h"

#include "winapi/msimg32.h"
#include "winapi/test/Harness.h"
#include "winapi/user32.h"

#include <gtest/gtest.h>

using namespace winapi;
using gditest::DibCanvas;

namespace {

// The zeroed structure ends the copied face name, which must therefore be shorter than
// LF_FACESIZE.
HFONT font(LONG height, LONG weight, const char16_t* face)
{
    LOGFONTW f{};
    f.lfHeight = height;
    f.lfWeight = weight;
    std::u16string name(face);
    std::copy(name.begin(), name.end(), f.lfFaceName);
    return CreateFontIndirectW(&f);
}

} // namespace

TEST(GdiSnapshot, PrimitivesTextBlendingAndIcons)
{
    DibCanvas canvas(320, 200);
    canvas.fill(0xFFFFFFFFu);
    HDC dc = canvas.dc;

    // Lines and outlines in several pens.
    HPEN thick = CreatePen(PS_SOLID, 3, RGB(200, 0, 0));
    HPEN dotted = CreatePen(PS_DOT, 1, RGB(0, 0, 160));
    HGDIOBJ oldPen = SelectObject(dc, thick);
    MoveToEx(dc, 10, 10, nullptr);
    LineTo(dc, 110, 40);
    SelectObject(dc, dotted);
    MoveToEx(dc, 10, 40, nullptr);
    LineTo(dc, 110, 10);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    HBRUSH green = CreateSolidBrush(RGB(0, 160, 0));
    HGDIOBJ oldBrush = SelectObject(dc, green);
    Rectangle(dc, 10, 50, 60, 90);
    Ellipse(dc, 70, 50, 120, 90);
    // With the null brush the rounded rectangle is an outline only; the star needs the green one
    // selected again.
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    RoundRect(dc, 130, 50, 180, 90, 12, 12);
    // Polygon joins the fifth point to the first by itself. The edges cross, so the look of the
    // middle depends on the fill mode, which is left at its default.
    const POINT star[] = {{210, 50}, {220, 90}, {190, 65}, {230, 65}, {200, 90}};
    SelectObject(dc, green);
    Polygon(dc, star, 5);

    // Text in three fonts.
    SetBkMode(dc, TRANSPARENT);
    HFONT fonts[] = {font(-11, FW_NORMAL, u"MS Shell Dlg 2"), font(-14, FW_BOLD, u"Arial"),
                     font(16, FW_NORMAL, u"Times New Roman")};
    LONG y = 100;
    for (HFONT f : fonts) {
        HGDIOBJ old = SelectObject(dc, f);
        TextOutW(dc, 10, y, u"Velmora 0123", 12);
        TEXTMETRICW tm{};
        GetTextMetricsW(dc, &tm);
        // Each line starts below the cell of the one before, so a change in one font's height
        // moves the lines after it.
        y += tm.tmHeight + 2;
        SelectObject(dc, old);
    }

    // A premultiplied gradient blended over stripes.
    for (int x = 0; x < 80; x += 10) {
        // Stripes 5 wide with gaps of 5 lie exactly under the gradient, so the blend shows over
        // both colours.
        RECT stripe{200 + x, 100, 205 + x, 150};
        FillRect(dc, &stripe, GetSysColorBrush(COLOR_HIGHLIGHT));
    }
    DibCanvas gradient(80, 50);
    for (int yy = 0; yy < 50; ++yy)
        for (int x = 0; x < 80; ++x) {
            // Alpha runs from 0 at x = 0 to 255 at x = 79. The colours are scaled by it, as
            // AC_SRC_ALPHA expects, so red reaches 220 and green 120 at the right edge.
            const std::uint32_t a = static_cast<std::uint32_t>(x * 255 / 79);
            gradient.bits[yy * 80 + x] = (a << 24) | ((a * 220 / 255) << 16) | ((a * 120 / 255) << 8);
        }
    AlphaBlend(dc, 200, 100, 80, 50, gradient.dc, 0, 0, 80, 50,
               BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA});

    // Icons and a cursor.
    LONG x = 10;
    for (LPCWSTR id : {IDI_APPLICATION, IDI_ERROR, IDI_WARNING, IDI_INFORMATION, IDI_QUESTION, IDI_SHIELD}) {
        DrawIcon(dc, x, 160, LoadIconW(nullptr, id));
        x += 36;
    }
    // Zero width and height without DI_DEFAULTSIZE draw the cursor at its own size. It follows the
    // six icons, at x = 226.
    DrawIconEx(dc, x, 160, LoadCursorW(nullptr, IDC_ARROW), 0, 0, 0, nullptr, DI_NORMAL);

    // The first pen and brush go back so that the test's own are no longer selected when they are
    // deleted.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(thick);
    DeleteObject(dotted);
    DeleteObject(green);
    for (HFONT f : fonts)
        DeleteObject(f);

    // Without a written picture there is nothing to compare, so a failure here ends the test.
    ASSERT_TRUE(test::snapshotBitmap(canvas.bitmap, goldentest::outputPath("gdi_primitives.png")));
    goldentest::expectMatchesGolden("gdi_primitives.png");
}
