// B, G, R, A rows to wx bitmaps and back: red stays red.

#include "RenderTestSupport.h"

#include "graphics/BGRAPixels.h"
#include "graphics/EffectDC.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace graphics;
using rendertest::near;
using rendertest::pixel;

TEST(BGRAPixels, RedStaysRedBothWays)
{
    REQUIRE_DISPLAY();
    // Two rows of three pixels: red, green, blue; then half-transparent red,
    // white and black. Rows are 16 bytes apart (padding).
    std::vector<std::uint8_t> rows(32, 0xEE);
    const std::array<std::uint8_t, 12> top = {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255};
    const std::array<std::uint8_t, 12> bottom = {0, 0, 255, 128, 255, 255, 255, 255, 0, 0, 0, 255};
    std::copy(top.begin(), top.end(), rows.begin());
    std::copy(bottom.begin(), bottom.end(), rows.begin() + 16);

    const wxBitmap bitmap = bitmapFromBGRA(rows.data(), 3, 2, 16);
    ASSERT_TRUE(bitmap.IsOk());
    const wxImage image = bitmap.ConvertToImage();
    EXPECT_TRUE(near(pixel(image, 0, 0), wxColour(255, 0, 0, 255)));
    EXPECT_TRUE(near(pixel(image, 1, 0), wxColour(0, 255, 0, 255)));
    EXPECT_TRUE(near(pixel(image, 2, 0), wxColour(0, 0, 255, 255)));
    EXPECT_TRUE(near(pixel(image, 0, 1), wxColour(255, 0, 0, 128), 1));
    EXPECT_TRUE(near(pixel(image, 1, 1), wxColour(255, 255, 255, 255)));

    // Drawn onto a DC, the red pixel is red there too.
    wxBitmap target(3, 2, 24);
    {
        TEffectDC<wxMemoryDC, wxBitmap&> dc(target);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        dc.DrawBitmap(bitmap, 0, 0, true);
    }
    EXPECT_TRUE(near(pixel(target.ConvertToImage(), 0, 0), wxColour(255, 0, 0)));

    std::vector<std::uint8_t> back(32, 0x11);
    ASSERT_TRUE(copyBitmapToBGRA(bitmap, back.data(), 3, 2, 16));
    EXPECT_TRUE(std::equal(top.begin(), top.end(), back.begin()));
    EXPECT_EQ(back[0], 0);
    EXPECT_EQ(back[2], 255);
    EXPECT_EQ(back[16 + 2], 255);
    EXPECT_NEAR(back[16 + 3], 128, 1);
    EXPECT_EQ(back[12], 0x11) << "padding untouched";

    // Bottom-up rows through a negative stride.
    const wxBitmap flipped = bitmapFromBGRA(rows.data() + 16, 3, 2, -16);
    EXPECT_TRUE(near(pixel(flipped.ConvertToImage(), 1, 1), wxColour(0, 255, 0, 255)));
}

TEST(BGRAPixels, BadSizesGiveNothing)
{
    REQUIRE_DISPLAY();
    std::uint8_t pixelBytes[4] = {1, 2, 3, 4};
    EXPECT_FALSE(bitmapFromBGRA(pixelBytes, 0, 1, 4).IsOk());
    EXPECT_FALSE(bitmapFromBGRA(pixelBytes, 1, -1, 4).IsOk());
    EXPECT_FALSE(bitmapFromBGRA(nullptr, 1, 1, 4).IsOk());
    const wxBitmap one = bitmapFromBGRA(pixelBytes, 1, 1, 4);
    std::uint8_t out[8] = {};
    EXPECT_FALSE(copyBitmapToBGRA(one, out, 2, 1, 8));
    EXPECT_EQ(out[0], 0);
    // A bitmap without alpha reads as opaque.
    wxImage opaque(1, 1);
    opaque.SetRGB(0, 0, 255, 0, 0);
    ASSERT_TRUE(copyBitmapToBGRA(wxBitmap(opaque, 24), out, 1, 1, 4));
    EXPECT_EQ(out[2], 255);
    EXPECT_EQ(out[3], 255);
}

TEST(BGRAPixels, OpaqueRowsAreDrawnWhereTheContextPutsThem)
{
    REQUIRE_DISPLAY();
    // 4 x 2 pixels: red, green, blue, white over black, white, blue, red;
    // the alpha bytes (0) are not read. Tightly packed rows go straight
    // through cairo, padded ones through a bitmap: both land alike.
    const std::array<std::uint8_t, 32> packed = {0,   0,   255, 0,   0, 255, 0, 0, 255, 0,   0,
                                                 0,   255, 255, 255, 0, 0,   0, 0, 0,   255, 255,
                                                 255, 0,   255, 0,   0, 0,   0, 0, 255, 0};
    std::vector<std::uint8_t> padded(48, 0x77);
    std::copy(packed.begin(), packed.begin() + 16, padded.begin());
    std::copy(packed.begin() + 16, packed.end(), padded.begin() + 24);
    for (const auto& [rows, stride] :
         {std::pair<const std::uint8_t*, int>{packed.data(), 16}, {padded.data(), 24}}) {
        SCOPED_TRACE(stride);
        wxBitmap target(10, 6, 24);
        {
            wxMemoryDC dc(target);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            dc.SetDeviceOrigin(2, 1);
            drawOpaqueBGRA(dc, rows, 4, 2, stride, 3, 2);
        }
        const wxImage image = target.ConvertToImage();
        EXPECT_TRUE(near(pixel(image, 5, 3), wxColour(255, 0, 0)));
        EXPECT_TRUE(near(pixel(image, 7, 3), wxColour(0, 0, 255)));
        EXPECT_TRUE(near(pixel(image, 5, 4), wxColour(0, 0, 0)));
        EXPECT_TRUE(near(pixel(image, 8, 4), wxColour(255, 0, 0)));
        EXPECT_TRUE(near(pixel(image, 4, 3), wxColour(255, 255, 255))) << "nothing outside";
        EXPECT_TRUE(near(pixel(image, 5, 5), wxColour(255, 255, 255)));
    }
}
