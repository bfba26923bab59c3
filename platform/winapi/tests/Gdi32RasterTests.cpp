/*
 * Checks how GDI drawing, blitting, blending, clipping and object calls act on 32-bit pixels in
 * memory. Tests draw through the device context of a DibCanvas, then compare single pixels or the
 * set of coordinates that differ from a fill value. Selected objects, colours and origins stay in
 * the device context, so the steps within a test build on each other. Requested failures and
 * hidden exports are undone by the test that sets them, so that later calls run normally.
 */
#include "GdiTestSupport.h"

#include "base/FailureSwitches.h"
#include "threads/BuiltinModules.h"
#include "winapi/kernel32.h"
#include "winapi/msimg32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace winapi;
using gditest::DibCanvas;
using gditest::kFill;
using Pixels = std::set<std::pair<int, int>>;

// Each case gets a new canvas, so changed() reports that one line alone. The current position
// still moves to the end point, even when nothing is drawn, so a following LineTo starts on the
// pixel this one left out and joined lines draw it once.
TEST(Gdi32Raster, LinesLeaveOutTheirEndPixel)
{
    struct Case {
        POINT from;
        POINT to;
        Pixels expected;
    };
    // The upward line from (4, 2) to (4, 0) keeps row 2 and drops row 0: what is left out is the
    // end of travel, not the larger coordinate.
    const Case cases[] = {
        {{0, 0}, {5, 0}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
        {{0, 0}, {0, 0}, {}},
        {{0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}}},
        {{4, 2}, {4, 0}, {{4, 2}, {4, 1}}},
    };
    for (const Case& c : cases) {
        DibCanvas canvas(8, 8);
        MoveToEx(canvas.dc, c.from.x, c.from.y, nullptr);
        EXPECT_TRUE(LineTo(canvas.dc, c.to.x, c.to.y));
        EXPECT_EQ(canvas.changed(), c.expected)
            << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y;
        POINT position{};
        GetCurrentPositionEx(canvas.dc, &position);
        EXPECT_EQ(position.x, c.to.x);
        EXPECT_EQ(position.y, c.to.y);
    }
}

TEST(Gdi32Raster, RectanglesAndEllipsesStayInsideTheirExclusiveBox)
{
    {
        DibCanvas canvas(8, 8);
        SelectObject(canvas.dc, GetStockObject(BLACK_PEN));
        SelectObject(canvas.dc, GetStockObject(WHITE_BRUSH));
        // The box from 1 to 4 covers columns and rows 1 to 3. The outline takes eight of these
        // nine pixels and leaves only (2, 2) for the brush.
        EXPECT_TRUE(Rectangle(canvas.dc, 1, 1, 4, 4));
        Pixels expected;
        for (int y = 1; y < 4; ++y)
            for (int x = 1; x < 4; ++x)
                expected.insert({x, y});
        EXPECT_EQ(canvas.changed(), expected);
        EXPECT_EQ(canvas.at(2, 2), 0x00FFFFFFu) << "white fill, alpha 0";
        EXPECT_EQ(canvas.at(1, 1), 0x00000000u) << "black outline";
    }
    // The outline must be the same in both runs; only the inside depends on the brush, and
    // NULL_BRUSH leaves it at the fill value.
    for (bool nullBrush : {false, true}) {
        DibCanvas canvas(7, 7);
        SelectObject(canvas.dc, GetStockObject(BLACK_PEN));
        SelectObject(canvas.dc, GetStockObject(nullBrush ? NULL_BRUSH : WHITE_BRUSH));
        EXPECT_TRUE(Ellipse(canvas.dc, 0, 0, 5, 5));
        // Column and row 5 are the first ones outside a box that ends at 5.
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(canvas.at(5, i), kFill);
            EXPECT_EQ(canvas.at(i, 5), kFill);
        }
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x) {
                // The box spans 0 to 4, so 4 - x maps column 0 to 4 and column 2 to itself. An
                // outline that is off by one on a single side breaks this symmetry.
                EXPECT_EQ(canvas.at(x, y), canvas.at(4 - x, y)) << x << "," << y;
                EXPECT_EQ(canvas.at(x, y), canvas.at(x, 4 - y)) << x << "," << y;
            }
        EXPECT_EQ(canvas.at(0, 0), kFill) << "corner outside";
        EXPECT_EQ(canvas.at(0, 2), 0u) << "outline";
        EXPECT_EQ(canvas.at(2, 2), nullBrush ? kFill : 0x00FFFFFFu);
    }
}

TEST(Gdi32Raster, PrimitivesWriteAlphaZeroAndBitBltCopiesIt)
{
    DibCanvas canvas(32, 16);
    EXPECT_EQ(SetPixel(canvas.dc, 1, 1, RGB(10, 20, 30)), RGB(10, 20, 30));
    // A COLORREF keeps red in its lowest byte, while the pixel keeps it in bits 16 to 23. RGB(10,
    // 20, 30) is therefore stored as 0x0A, 0x14, 0x1E from the top down, under an alpha of 0.
    EXPECT_EQ(canvas.at(1, 1), 0x000A141Eu);
    EXPECT_EQ(SetPixel(canvas.dc, 40, 1, 0), CLR_INVALID) << "outside the clip";
    EXPECT_EQ(GetPixel(canvas.dc, 1, 1), RGB(10, 20, 30));
    EXPECT_EQ(GetPixel(canvas.dc, -1, 1), CLR_INVALID);
    MoveToEx(canvas.dc, 0, 3, nullptr);
    LineTo(canvas.dc, 10, 3);
    PatBlt(canvas.dc, 12, 0, 3, 3, BLACKNESS);
    Ellipse(canvas.dc, 16, 0, 24, 8);
    SetBkMode(canvas.dc, TRANSPARENT);
    TextOutW(canvas.dc, 0, 4, u"Hi", 2);
    const Pixels touched = canvas.changed();
    // Keeps the loop below from passing on a nearly empty canvas. SetPixel, the line and PatBlt
    // account for 1 + 10 + 9 = 20 pixels, so more than 30 needs the ellipse or the text as well.
    ASSERT_GT(touched.size(), 30u);
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x) {
            // Untouched pixels keep the alpha 0xFF of the canvas fill, which is how a drawn pixel
            // can be told from the rest by its top byte.
            const std::uint32_t alpha = canvas.at(x, y) >> 24;
            EXPECT_EQ(alpha, touched.count({x, y}) ? 0u : 0xFFu) << x << "," << y;
        }

    DibCanvas copy(32, 16);
    copy.fill(0);
    // Four different byte values, so that a lost or swapped byte shows in the copy.
    canvas.bits[0] = 0x80402010u;
    EXPECT_TRUE(BitBlt(copy.dc, 0, 0, 32, 16, canvas.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(std::memcmp(copy.bits, canvas.bits, 32 * 16 * 4), 0) << "all four bytes";
}

TEST(Gdi32Raster, BlitsClipToBothBitmapsAndMapMonochrome)
{
    DibCanvas source(4, 4);
    DibCanvas target(8, 8);
    target.fill(0);
    // Partly outside the source: only the part inside is copied.
    EXPECT_TRUE(BitBlt(target.dc, 0, 0, 8, 8, source.dc, 2, 2, SRCCOPY));
    // Starting at (2, 2) in a 4 x 4 source leaves 2 x 2 pixels of the 8 x 8 asked for. The target
    // was filled with 0, so changed(0u) lists just the copied ones.
    EXPECT_EQ(target.changed(0u), (Pixels{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));

    // A one-bit source: 0 bits take the text colour, 1 bits the background colour.
    const BYTE rows[] = {0x80, 0, 0x00, 0}; // 2 x 2: (0, 0) set
    // Rows are padded to 16 bits, hence two bytes for each row of two pixels. The top bit of 0x80
    // is the leftmost pixel.
    HBITMAP mono = CreateBitmap(2, 2, 1, 1, rows);
    HDC monoDc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(monoDc, mono);
    SetTextColor(target.dc, RGB(255, 0, 0));
    SetBkColor(target.dc, RGB(0, 0, 255));
    EXPECT_TRUE(BitBlt(target.dc, 4, 4, 2, 2, monoDc, 0, 0, SRCCOPY));
    // The mask leaves alpha out, so only the colour mapping is compared.
    EXPECT_EQ(target.at(4, 4) & 0xFFFFFF, 0x0000FFu) << "1 bit: background (blue)";
    EXPECT_EQ(target.at(5, 4) & 0xFFFFFF, 0xFF0000u) << "0 bit: text colour (red)";
    // The former bitmap goes back first, so that mono is no longer selected when it is deleted.
    SelectObject(monoDc, old);
    DeleteDC(monoDc);
    DeleteObject(mono);

    // Mirrored stretch, nearest pixel.
    DibCanvas strip(3, 1);
    strip.bits[0] = 1;
    strip.bits[1] = 2;
    strip.bits[2] = 3;
    DibCanvas wide(6, 1);
    // From x = 6 with width -6 the target runs from column 5 down to 0. Each source pixel covers
    // two columns, so the 1 at the left of the strip lands in columns 5 and 4.
    EXPECT_TRUE(StretchBlt(wide.dc, 6, 0, -6, 1, strip.dc, 0, 0, 3, 1, SRCCOPY));
    EXPECT_EQ(std::vector<std::uint32_t>(wide.bits, wide.bits + 6),
              (std::vector<std::uint32_t>{3, 3, 2, 2, 1, 1}));
}

TEST(Gdi32Raster, DibCallsCheckTheirBuffers)
{
    DibCanvas canvas(4, 4);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 4;
    info.bmiHeader.biHeight = -1; // one row
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    const std::uint32_t row[4] = {1, 2, 3, 4};
    // The negative height marks a top-down DIB. Its single row goes to y = 2, so the fourth value
    // ends up at (3, 2).
    EXPECT_EQ(SetDIBitsToDevice(canvas.dc, 0, 2, 4, 1, 0, 0, 0, 1, row, &info, DIB_RGB_COLORS), 1);
    EXPECT_EQ(canvas.at(3, 2), 4u);
    SetLastError(0);
    // The array holds one row of four pixels, so the refusal has to come before rows 1 to 3 are
    // read.
    EXPECT_EQ(SetDIBitsToDevice(canvas.dc, 0, 0, 4, 4, 0, 0, 0, 4, row, &info, DIB_RGB_COLORS), 0)
        << "more rows than the header";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    BITMAPINFO out{};
    out.bmiHeader = info.bmiHeader;
    out.bmiHeader.biHeight = -4;
    out.bmiHeader.biSizeImage = 8; // shorter than four rows
    // Two pixels are the 8 bytes that biSizeImage states, while four rows of four pixels need 64.
    std::vector<std::uint32_t> buffer(2);
    EXPECT_EQ(GetDIBits(canvas.dc, canvas.bitmap, 0, 4, buffer.data(), &out, DIB_RGB_COLORS), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    detail::setRequestedFailure("CreateDIBSection", {}, ERROR_NOT_ENOUGH_MEMORY);
    void* bits = nullptr;
    info.bmiHeader.biHeight = -4;
    // The 4 x 4 header is valid by itself, so the null result comes from the requested failure.
    EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    detail::clearRequestedFailures();
    // With the requested failure cleared, the size alone must be refused: 65536 x 32768 pixels at
    // four bytes are 2^33 bytes.
    info.bmiHeader.biWidth = 1 << 16;
    info.bmiHeader.biHeight = -(1 << 15);
    EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
}

TEST(Gdi32Raster, AlphaBlendMixesPremultipliedPixels)
{
    DibCanvas source(2, 2);
    source.fill(0x80800000u); // premultiplied (128, 0, 0, 128): red 128, alpha 128
    DibCanvas target(2, 2);
    target.fill(0xFF0000FFu); // opaque blue
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    EXPECT_TRUE(AlphaBlend(target.dc, 0, 0, 2, 2, source.dc, 0, 0, 2, 2, blend));
    const std::uint32_t p = target.at(1, 1);
    // Source over target: red is 128 + 0, blue is 255 * (255 - 128) / 255 = 127, and alpha is 128
    // + 127 = 255. The tolerance of 1 leaves room for rounding.
    EXPECT_NEAR(static_cast<int>(p >> 16 & 0xFF), 128, 1) << "red";
    EXPECT_EQ(p >> 8 & 0xFF, 0u);
    EXPECT_NEAR(static_cast<int>(p & 0xFF), 127, 1) << "blue";
    EXPECT_EQ(p >> 24, 255u);

    // Constant alpha 128 on top of the source's: src * k + dst * (255 - 128 * k) / 255.
    target.fill(0xFF0000FFu);
    blend.SourceConstantAlpha = 128;
    EXPECT_TRUE(AlphaBlend(target.dc, 0, 0, 2, 2, source.dc, 0, 0, 2, 2, blend));
    const std::uint32_t q = target.at(0, 0);
    // Here k is 128 / 255, about 0.5. Red becomes 128 * k = 64, the source alpha shrinks to 64
    // too, and blue keeps 255 - 64 = 191.
    EXPECT_NEAR(static_cast<int>(q >> 16 & 0xFF), 64, 1);
    EXPECT_NEAR(static_cast<int>(q & 0xFF), 191, 1);
    EXPECT_EQ(q >> 24, 255u);

    SetLastError(0);
    // Two columns from x = 1 would need column 2 of a source that ends at column 1. BitBlt clips
    // such a rectangle, whereas AlphaBlend refuses the whole call.
    EXPECT_FALSE(AlphaBlend(target.dc, 0, 0, 2, 2, source.dc, 1, 1, 2, 2, blend)) << "source outside";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(AlphaBlend(target.dc, 0, 0, -2, 2, source.dc, 0, 0, 2, 2, blend));

    HMODULE msimg = LoadLibraryW(u"msimg32.dll");
    ASSERT_NE(msimg, nullptr);
    // A lookup by name must give the same function as a direct call, since programs may reach
    // AlphaBlend either way.
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(msimg, "AlphaBlend")),
              reinterpret_cast<void*>(&AlphaBlend));
    // Hiding the export affects only the lookup by name. The reset puts it back for whatever runs
    // next.
    detail::setExportAvailable("msimg32.dll", "AlphaBlend", false);
    EXPECT_EQ(GetProcAddress(msimg, "AlphaBlend"), nullptr);
    detail::resetAvailability();
}

TEST(Gdi32Raster, ClipRegionsAreKeptInDeviceCoordinates)
{
    DibCanvas canvas(40, 40);
    HRGN probe = CreateRectRgn(0, 0, 0, 0);
    // GetClipRgn says 0 when no clip region is set, but GetMetaRgn answers 1 in the same state, so
    // only the box of the region tells that it is empty.
    EXPECT_EQ(GetClipRgn(canvas.dc, probe), 0);
    EXPECT_EQ(GetMetaRgn(canvas.dc, probe), 1);
    RECT box{};
    EXPECT_EQ(GetRgnBox(probe, &box), NULLREGION) << "no meta region: an empty one";

    HRGN clip = CreateRectRgn(5, 5, 20, 20);
    EXPECT_EQ(SelectClipRgn(canvas.dc, clip), SIMPLEREGION);
    // The clip is copied into probe, which stays a separate region, so the two are compared by
    // content and not by handle.
    EXPECT_EQ(GetClipRgn(canvas.dc, probe), 1);
    EXPECT_TRUE(EqualRgn(probe, clip));
    // A null region removes the clip, so the rectangle below is intersected with the whole canvas
    // and not with 5 to 20.
    EXPECT_EQ(SelectClipRgn(canvas.dc, nullptr), SIMPLEREGION);
    EXPECT_EQ(GetClipRgn(canvas.dc, probe), 0);

    // From here a logical point less 10 gives the device point. The clip rectangle 10 to 15 covers
    // device pixels 0 to 4, and GetClipBox turns it back into logical 10 to 15.
    OffsetWindowOrgEx(canvas.dc, 10, 10, nullptr);
    EXPECT_NE(IntersectClipRect(canvas.dc, 10, 10, 15, 15), ERROR);
    EXPECT_EQ(GetClipBox(canvas.dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 10);
    EXPECT_EQ(box.right, 15);
    // Logical 0 to 40 is device -10 to 30, which covers the clip on all sides, so the clip alone
    // decides which pixels turn black.
    PatBlt(canvas.dc, 0, 0, 40, 40, BLACKNESS);
    Pixels expected;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            expected.insert({x, y});
    EXPECT_EQ(canvas.changed(), expected) << "logical (10, 10) is device (0, 0)";
    DeleteObject(clip);
    DeleteObject(probe);
}

TEST(Gdi32Objects, StockObjectsAndSelectionsSurviveDeleteObject)
{
    HGDIOBJ brush = GetStockObject(NULL_BRUSH);
    ASSERT_NE(brush, nullptr);
    // Deleting a stock object reports success but leaves it in place: the same handle comes back
    // and still has its type.
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_EQ(GetStockObject(NULL_BRUSH), brush);
    EXPECT_EQ(GetObjectType(brush), OBJ_BRUSH);
    EXPECT_EQ(GetObjectType(GetStockObject(DEFAULT_GUI_FONT)), OBJ_FONT);
    EXPECT_EQ(GetStockObject(9), nullptr);
    // Windows keeps handle values within 32 bits, so that they survive being stored in a 32-bit
    // field.
    EXPECT_LT(reinterpret_cast<std::uintptr_t>(brush), std::uintptr_t{1} << 32);

    DibCanvas canvas(2, 2);
    HPEN pen = CreatePen(PS_SOLID, 3, RGB(1, 2, 3));
    HGDIOBJ oldPen = SelectObject(canvas.dc, pen);
    EXPECT_EQ(GetObjectType(oldPen), OBJ_PEN);
    EXPECT_EQ(GetCurrentObject(canvas.dc, OBJ_PEN), pen);
    EXPECT_FALSE(DeleteObject(pen)) << "still selected";
    // Selecting the old pen returns the current one and releases it, which is what lets the later
    // DeleteObject succeed.
    EXPECT_EQ(SelectObject(canvas.dc, oldPen), pen);
    LOGPEN logPen{};
    EXPECT_EQ(GetObjectW(pen, sizeof logPen, &logPen), static_cast<int>(sizeof logPen));
    EXPECT_EQ(logPen.lopnWidth.x, 3);
    EXPECT_TRUE(DeleteObject(pen));

    DIBSECTION section{};
    EXPECT_EQ(GetObjectW(canvas.bitmap, sizeof section, &section), static_cast<int>(sizeof section));
    EXPECT_EQ(section.dsBmih.biHeight, -2) << "the sign it was made with";
    EXPECT_EQ(section.dsBm.bmBits, canvas.bits);
    // Without a buffer the call returns the size needed. A LOGFONTW has five LONGs, eight single
    // bytes and 32 two-byte characters: 20 + 8 + 64 = 92.
    EXPECT_EQ(GetObjectW(GetStockObject(SYSTEM_FONT), 0, nullptr), 92);

    SetDCBrushColor(canvas.dc, RGB(0, 255, 0));
    // DC_BRUSH has no colour of its own and paints with the one set in the device context.
    SelectObject(canvas.dc, GetStockObject(DC_BRUSH));
    PatBlt(canvas.dc, 0, 0, 1, 1, PATCOPY);
    EXPECT_EQ(canvas.at(0, 0), 0x0000FF00u);
    // The refused mode returns 0 and must leave MM_TEXT in force.
    EXPECT_EQ(SetMapMode(canvas.dc, MM_LOMETRIC), 0);
    EXPECT_EQ(GetMapMode(canvas.dc), MM_TEXT);
    EXPECT_EQ(SaveDC(canvas.dc), 1);
    SetTextColor(canvas.dc, RGB(9, 9, 9));
    // -1 restores the latest saved state. The text colour was changed after SaveDC, so it falls
    // back to black.
    EXPECT_TRUE(RestoreDC(canvas.dc, -1));
    EXPECT_EQ(GetTextColor(canvas.dc), RGB(0, 0, 0));
    EXPECT_EQ(GetDeviceCaps(canvas.dc, BITSPIXEL), 32);
    EXPECT_EQ(GetDeviceCaps(canvas.dc, LOGPIXELSX), 96);

    detail::setRequestedFailure("CreateCompatibleDC", {}, ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(CreateCompatibleDC(nullptr), nullptr);
    detail::clearRequestedFailures();
}
