/*
 * Checks bitmaps made by CreateBitmap through the bytes GetBitmapBits gives back: byte order, row
 * padding, zeroed start and refused arguments. Each test creates its bitmaps, reads them into
 * plain byte buffers and deletes them again, so no device context takes part. The last error is
 * read right after the call that set it, because a later call may replace it.
 */
#include "winapi/gdi32.h"
#include "winapi/kernel32.h"

#include <gtest/gtest.h>

#include <vector>

using namespace winapi;

namespace {

// Asks for the size with a null buffer first, then fetches that many bytes. The second resize
// keeps only what was really copied, so a short read shows as a length mismatch in the caller.
std::vector<BYTE> bitsOf(HBITMAP bitmap)
{
    std::vector<BYTE> bytes(static_cast<std::size_t>(GetBitmapBits(bitmap, 0, nullptr)));
    if (!bytes.empty())
        bytes.resize(
            static_cast<std::size_t>(GetBitmapBits(bitmap, static_cast<LONG>(bytes.size()), bytes.data())));
    return bytes;
}

} // namespace

TEST(Gdi32Bitmap, ThirtyTwoBitPixelsComeBackInTheirBlueGreenRedOrder)
{
    // Two pixels: (10, 20, 30, 255) and (1, 2, 3, 0), blue first.
    const BYTE pixels[] = {10, 20, 30, 255, 1, 2, 3, 0};
    HBITMAP bitmap = CreateBitmap(2, 1, 1, 32, pixels);
    ASSERT_NE(bitmap, nullptr);
    BYTE out[8] = {};
    EXPECT_EQ(GetBitmapBits(bitmap, sizeof out, out), 8);
    EXPECT_EQ(std::vector<BYTE>(out, out + 8), std::vector<BYTE>(pixels, pixels + 8));
    std::vector<BYTE> rgb;
    // Blue comes first in each four-byte pixel, so i = 1 reads out[6], out[5], out[4], which is 3,
    // 2, 1.
    for (int i = 0; i < 2; ++i)
        rgb.insert(rgb.end(), {out[4 * i + 2], out[4 * i + 1], out[4 * i]});
    EXPECT_EQ(rgb, (std::vector<BYTE>{30, 20, 10, 3, 2, 1}));

    // A larger buffer gets what there is, a smaller one the first bytes.
    BYTE large[16] = {};
    EXPECT_EQ(GetBitmapBits(bitmap, sizeof large, large), 8);
    BYTE small[3] = {};
    // The cut falls on bytes, not on whole pixels: the first pixel arrives without its alpha.
    EXPECT_EQ(GetBitmapBits(bitmap, sizeof small, small), 3);
    EXPECT_EQ(small[2], 30);
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_EQ(GetBitmapBits(bitmap, sizeof out, out), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(DeleteObject(bitmap));
}

TEST(Gdi32Bitmap, RowsArePaddedToSixteenBitsAndStartAsZeros)
{
    struct Case {
        int width, height;
        UINT bitsPerPixel;
        std::size_t bytes;
    };
    // Bytes are the height times the row size rounded up to two: 3 pixels of 24 bits need 9 bytes
    // and take 10, and 17 pixels of 1 bit need 3 and take 4.
    const Case cases[] = {
        {3, 2, 24, 2 * 10}, {3, 2, 8, 2 * 4}, {9, 1, 1, 2},  {17, 1, 1, 4}, {1, 3, 4, 3 * 2},
        {5, 1, 16, 10},     {5, 4, 32, 80},   {0, 7, 32, 2}, // 0 in a size: a 1 x 1 monochrome bitmap
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "x" << c.bitsPerPixel);
        HBITMAP bitmap = CreateBitmap(c.width, c.height, 1, c.bitsPerPixel, nullptr);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitsOf(bitmap), std::vector<BYTE>(c.bytes, 0));
        EXPECT_TRUE(DeleteObject(bitmap));
    }
}

TEST(Gdi32Bitmap, BadArgumentsAndForeignHandlesAreRefused)
{
    struct Case {
        int width, height;
        UINT planes, bitsPerPixel;
        DWORD error;
    };
    // 65536 x 65536 at four bytes is 2^34 bytes and the last case comes close to 2^64, so a size
    // that wrapped around could look small enough to accept.
    const Case cases[] = {
        {-1, 1, 1, 32, ERROR_INVALID_PARAMETER},
        {1, -1, 1, 32, ERROR_INVALID_PARAMETER},
        {1, 1, 2, 32, ERROR_INVALID_PARAMETER},
        {1, 1, 1, 12, ERROR_INVALID_PARAMETER},
        {1, 1, 0, 32, ERROR_INVALID_PARAMETER},
        {65536, 65536, 1, 32, ERROR_NOT_ENOUGH_MEMORY},
        {0x7FFFFFFF, 0x7FFFFFFF, 1, 32, ERROR_NOT_ENOUGH_MEMORY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " planes " << c.planes);
        // Cleared so that the error of the case before cannot pass for this one's.
        SetLastError(0);
        EXPECT_EQ(CreateBitmap(c.width, c.height, c.planes, c.bitsPerPixel, nullptr), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }

    HBITMAP bitmap = CreateBitmap(1, 1, 1, 32, nullptr);
    BYTE out[4];
    EXPECT_EQ(GetBitmapBits(bitmap, 0, out), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(GetBitmapBits(bitmap, -4, out), 0);
    EXPECT_EQ(GetBitmapBits(nullptr, 4, out), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(DeleteObject(nullptr));
    EXPECT_TRUE(DeleteObject(bitmap));

    // Other objects of the handle table are no bitmaps and are left alone.
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(GetBitmapBits(reinterpret_cast<HBITMAP>(event), 4, out), 0);
    EXPECT_FALSE(DeleteObject(event));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // Closing succeeds only if the refused DeleteObject left the event open.
    EXPECT_TRUE(CloseHandle(event));
}
