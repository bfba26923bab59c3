/*
 * Checks text bitmaps and rounded corners by turning them into images and reading single pixels.
 * It compares alpha values, sizes and rough brightness instead of stored pictures, so the exact
 * glyph shapes do not matter.
 */
#include "wxutil/WxUtil.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/font.h>
#include <wx/image.h>

#include <set>

namespace {

// Collects the distinct alpha values. Without an alpha channel the check fails and the set stays
// empty, because there would be no alpha data to read.
std::set<int> alphaValues(const wxBitmap& bitmap)
{
    const wxImage image = bitmap.ConvertToImage();
    EXPECT_TRUE(image.HasAlpha());
    std::set<int> values;
    if (!image.HasAlpha())
        return values;
    const unsigned char* alpha = image.GetAlpha();
    for (long i = 0; i < static_cast<long>(image.GetWidth()) * image.GetHeight(); ++i)
        values.insert(alpha[i]);
    return values;
}

TEST(TextBitmapTest, MaskIsAllOrNothingUnderTheCap)
{
    const wxFont font(wxFontInfo(16).Family(wxFONTFAMILY_SWISS));
    for (int cap : {255, 128}) {
        const wxBitmap outlined = wxutil::createTextBitmap(font, cap, "Velmora\n\nTitle");
        // Exactly two values means no half-transparent edge pixels: with a cap of 128 a pixel has
        // alpha 0 or 128 and nothing between.
        EXPECT_EQ(alphaValues(outlined), (std::set<int>{0, cap}));
        const wxBitmap plain = wxutil::createMultilineTextBitmap(font, *wxBLUE, cap, "Two\nlines");
        EXPECT_EQ(alphaValues(plain), (std::set<int>{0, cap}));
    }
    // The outline adds a pixel on each side.
    const wxBitmap outlined = wxutil::createTextBitmap(font, 255, "Wide text");
    const wxBitmap plain = wxutil::createMultilineTextBitmap(font, *wxBLACK, 255, "Wide text");
    EXPECT_EQ(outlined.GetWidth(), plain.GetWidth() + 2);
    EXPECT_EQ(outlined.GetHeight(), plain.GetHeight() + 2);
}

TEST(TextBitmapTest, OutlineAroundBlackText)
{
    const wxFont font(wxFontInfo(24).Family(wxFONTFAMILY_SWISS).Bold());
    const wxImage image = wxutil::createTextBitmap(font, 255, "H").ConvertToImage();
    int black = 0, grey = 0;
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = 0; x < image.GetWidth(); ++x) {
            if (image.GetAlpha(x, y) == 0)
                continue;
            const int r = image.GetRed(x, y);
            // Dark pixels belong to the letter and bright ones to its outline; values from 60 to
            // 150 count as neither.
            black += r < 60;
            grey += r > 150;
        }
    }
    EXPECT_GT(black, 0);
    EXPECT_GT(grey, 0);
}

TEST(TextBitmapTest, RoundedCornersAreTransparent)
{
    wxImage picture(40, 30);
    picture.SetRGB(wxRect(0, 0, 40, 30), 10, 200, 30);
    const wxImage rounded = wxutil::roundBitmapCorners(wxBitmap(picture), 8.0).ConvertToImage();
    ASSERT_TRUE(rounded.HasAlpha());
    // The last column of a 40 by 30 picture is 39 and the last row 29.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{39, 0}, std::pair{0, 29}, std::pair{39, 29}})
        EXPECT_EQ(rounded.GetAlpha(x, y), 0) << x << "," << y;
    EXPECT_EQ(rounded.GetAlpha(20, 15), 255);
    // A radius of 8 touches only columns 0 to 7 and 32 to 39 of the top row, so its middle stays
    // opaque.
    EXPECT_EQ(rounded.GetAlpha(20, 0), 255);
    EXPECT_EQ(rounded.GetGreen(20, 15), 200);
}

} // namespace
