/*
 * Checks image lists by drawing them into memory bitmaps and reading single pixels back. Canvas
 * supplies the bitmap, as a drawing target or as a source strip, and halfRedIcon builds an icon
 * whose two halves show whether transparency is kept. The first test follows icons through adding,
 * drawing and removing; the second cuts a strip into images with a mask.
 */
#include "ComctlTests.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace comctltest;

namespace {

// A 32-bit top-down DIB section in a memory context, filled with a colour.
struct Canvas {
    // Created by the member initializer, so it exists before the constructor body selects the
    // bitmap into it.
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = nullptr;
    std::uint32_t* bits = nullptr;
    Canvas(int width, int height, std::uint32_t fill)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        // A negative height puts row 0 at the top, so pixel (x, y) is bits[y * width + x].
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* pixels = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
        // The pixels belong to the DIB section and last until the bitmap is deleted.
        bits = static_cast<std::uint32_t*>(pixels);
        for (int i = 0; i < width * height; ++i)
            bits[i] = fill;
        SelectObject(dc, bitmap);
    }
    ~Canvas()
    {
        // The DC goes first, because a bitmap cannot be deleted while it is selected into one.
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
};

// 16 x 16: the left half opaque red, the right half transparent.
HICON halfRedIcon()
{
    // Filled with 0, so the pixels not painted below keep an alpha of 0.
    Canvas colour(16, 16, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            colour.bits[y * 16 + x] = 0xFFFF0000u;
    HBITMAP mask = CreateBitmap(16, 16, 1, 1, nullptr);
    ICONINFO info{TRUE, 0, 0, mask, colour.bitmap};
    HICON icon = CreateIconIndirect(&info);
    // The icon has its own copies of the bitmaps, so the mask can go now and the canvas on return.
    DeleteObject(mask);
    return icon;
}

} // namespace

TEST(ImageList, AddsCopiesAndDrawsWithTransparencyAndSelection)
{
    // A width of 0 and a height of 300 are both refused.
    EXPECT_EQ(ImageList_Create(0, 16, ILC_COLOR32, 1, 1), nullptr);
    EXPECT_EQ(ImageList_Create(16, 300, ILC_COLOR32, 1, 1), nullptr);
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 4, 4);
    ASSERT_NE(list, nullptr);
    int cx = 0;
    int cy = 0;
    EXPECT_TRUE(ImageList_GetIconSize(list, &cx, &cy));
    EXPECT_EQ(cx, 16);
    EXPECT_EQ(cy, 16);

    HICON icon = halfRedIcon();
    ASSERT_NE(icon, nullptr);
    // Index -1 appends and returns the new index. Index 5 names no image in a list of two and
    // fails.
    EXPECT_EQ(ImageList_ReplaceIcon(list, -1, icon), 0);
    EXPECT_EQ(ImageList_ReplaceIcon(list, -1, icon), 1);
    EXPECT_EQ(ImageList_ReplaceIcon(list, 5, icon), -1);
    EXPECT_EQ(ImageList_ReplaceIcon(list, -1, nullptr), -1);
    DestroyIcon(icon); // the list keeps its copies
    EXPECT_EQ(ImageList_GetImageCount(list), 2);

    Canvas canvas(40, 20, 0x00FFFFFFu);
    EXPECT_TRUE(ImageList_Draw(list, 1, canvas.dc, 2, 2, ILD_TRANSPARENT));
    // Drawn at x = 2, the image shows its column 2 (red) at pixel 4 and its column 12
    // (transparent) at pixel 14.
    EXPECT_EQ(GetPixel(canvas.dc, 4, 4), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(canvas.dc, 14, 4), RGB(255, 255, 255));
    EXPECT_TRUE(ImageList_Draw(list, 0, canvas.dc, 20, 2, ILD_SELECTED));
    const COLORREF h = GetSysColor(COLOR_HIGHLIGHT);
    // Selection averages the image with the highlight colour. The image is pure red, so green and
    // blue are half the highlight's. Transparent pixels are not tinted, as the next check shows.
    EXPECT_EQ(GetPixel(canvas.dc, 22, 4), RGB((255 + GetRValue(h)) / 2, GetGValue(h) / 2, GetBValue(h) / 2));
    EXPECT_EQ(GetPixel(canvas.dc, 32, 4), RGB(255, 255, 255));
    EXPECT_FALSE(ImageList_Draw(list, 2, canvas.dc, 0, 0, ILD_NORMAL));

    EXPECT_TRUE(ImageList_Remove(list, 0));
    EXPECT_EQ(ImageList_GetImageCount(list), 1);
    EXPECT_FALSE(ImageList_Remove(list, 3));
    // Index -1 removes the images that are left.
    EXPECT_TRUE(ImageList_Remove(list, -1));
    EXPECT_EQ(ImageList_GetImageCount(list), 0);
    EXPECT_TRUE(ImageList_Destroy(list));
}

TEST(ImageList, AddSplitsAStripAndHonoursTheMask)
{
    HIMAGELIST list = ImageList_Create(8, 8, ILC_COLOR16 | ILC_MASK, 2, 2);
    Canvas strip(24, 8, 0x000000FFu); // three blue images
    HBITMAP mask = CreateBitmap(24, 8, 1, 1, nullptr);
    {
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, mask);
        RECT all{0, 0, 24, 8};
        RECT corner{8, 0, 12, 4}; // the second image's corner is transparent
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        // In the mask, black keeps a pixel and white makes it transparent. The rectangle's right
        // and bottom edges are exclusive, so it covers x 8 to 11 and y 0 to 3.
        FillRect(dc, &corner, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        SelectObject(dc, old);
        DeleteDC(dc);
    }
    SelectObject(strip.dc, GetStockObject(DEFAULT_GUI_FONT)); // the bitmap must be free to select elsewhere
    HBITMAP image = strip.bitmap;
    HDC holder = strip.dc;
    HGDIOBJ detached = SelectObject(holder, CreateCompatibleBitmap(holder, 1, 1));
    // 24 pixels at 8 per image give three images; the result is the index of the first.
    EXPECT_EQ(ImageList_Add(list, image, mask), 0);
    EXPECT_EQ(ImageList_GetImageCount(list), 3);
    // Puts the strip back for the Canvas destructor and deletes the 1 x 1 bitmap that this
    // displaces.
    DeleteObject(SelectObject(holder, detached));

    Canvas canvas(8, 8, 0x00FFFFFFu);
    ImageList_Draw(list, 1, canvas.dc, 0, 0, ILD_NORMAL);
    // (1, 1) lies in the transparent corner of the second image, (6, 6) outside it.
    EXPECT_EQ(GetPixel(canvas.dc, 1, 1), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(canvas.dc, 6, 6), RGB(0, 0, 255));
    DeleteObject(mask);
    ImageList_Destroy(list);
}
