/*
 * Runs small, mostly single-coloured images through the letterboxing, background and frame
 * composition functions and reads single pixels back, so the expected values follow from simple
 * arithmetic. Clip positions and output heights are checked as plain numbers. Picture files are
 * either written to a temporary folder first or taken from the default skin. The last test chains
 * the steps: a tinted skin gradient becomes the letterbox background, the letterboxed pictures are
 * composed into a split frame, and the results are shown in a window and saved.
 */
#include "halv/Error.h"
#include "halv/ItemThumbnails.h"
#include "halv/ShowFrameRendering.h"

#include "halv/SkinManager.h"
#include "testsupport/TempDir.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>

#include <vector>

namespace {

// The fill covers the whole image and adds no alpha channel. Tests that need transparency add it
// themselves.
wxImage filled(int width, int height, unsigned char r, unsigned char g, unsigned char b)
{
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), r, g, b);
    return image;
}

// The band's alpha at each pixel, read off a white background.
int shadeAt(const wxImage& image, int x, int y)
{
    // Black with alpha a over white leaves a red value of 255 - a, so a red of 237 means a shade
    // of 18. This holds only where the background is white.
    return 255 - image.GetRed(x, y);
}

TEST(Letterbox, PictureOfTheOutputAspectFillsItWithoutBands)
{
    // The background is a tenth of the output's width and height, so the white expected out in the
    // bars also depends on it being enlarged to the output.
    const wxImage white = filled(16, 9, 255, 255, 255);
    const wxImage picture = filled(160, 90, 200, 10, 10);
    const wxImage framed = halv::letterboxPictureImage(picture, wxSize(160, 90), &white, true);
    ASSERT_EQ(framed.GetSize(), wxSize(160, 90));
    // The steps of 89 and 159 visit just the four corners, where a bar on any side would show.
    for (int y = 0; y < 90; y += 89)
        for (int x = 0; x < 160; x += 159)
            EXPECT_EQ(framed.GetRed(x, y), 200) << x << "," << y;
}

TEST(Letterbox, BandsFadeTowardsThePicture)
{
    const wxImage white = filled(16, 9, 255, 255, 255);
    // Narrower: bars left and right, the picture at x 30..129.
    const wxImage narrow =
        halv::letterboxPictureImage(filled(100, 90, 0, 0, 200), wxSize(160, 90), &white, true);
    // The side bands rise by 4.5 per pixel, rounded down: at i = 3, 13.5 becomes 13, and the pixel
    // touching the picture reaches 40. The left band covers x 20..29 and the right one mirrors it
    // from 139 down to 130.
    const std::vector<int> across = {0, 4, 9, 13, 18, 22, 27, 31, 36, 40};
    for (int i = 0; i < 10; ++i) {
        // Top, middle and bottom rows must agree, since a side band runs the full height without
        // changing.
        for (int y : {0, 45, 89}) {
            EXPECT_EQ(shadeAt(narrow, 20 + i, y), across[i]) << "left " << i;
            EXPECT_EQ(shadeAt(narrow, 139 - i, y), across[i]) << "right " << i;
        }
    }
    // Columns 19 and 140 are the first ones outside the 10 pixel bands, where the background must
    // be unshaded.
    EXPECT_EQ(shadeAt(narrow, 19, 45), 0);
    EXPECT_EQ(shadeAt(narrow, 140, 45), 0);
    EXPECT_EQ(narrow.GetBlue(30, 45), 200);

    // Wider: bars above and below, the picture at y 20..69.
    const wxImage wide =
        halv::letterboxPictureImage(filled(160, 50, 0, 0, 200), wxSize(160, 90), &white, true);
    // The bands above and below rise by 18 per row, four times as steeply as those at the sides.
    // Row 19, next to the picture, has shade 162, which is a red of 93.
    for (int i = 0; i < 10; ++i) {
        for (int x : {0, 80, 159}) {
            EXPECT_EQ(shadeAt(wide, x, 10 + i), 18 * i) << "above " << i;
            EXPECT_EQ(shadeAt(wide, x, 79 - i), 18 * i) << "below " << i;
        }
    }
    EXPECT_EQ(shadeAt(wide, 80, 9), 0);
    EXPECT_EQ(shadeAt(wide, 80, 80), 0);

    // Without shading the bars are the background; without one, black.
    const wxImage plain =
        halv::letterboxPictureImage(filled(100, 90, 0, 0, 200), wxSize(160, 90), &white, false);
    // Column 29 is where the shaded version reaches 40, so a band drawn by mistake would show
    // here.
    EXPECT_EQ(shadeAt(plain, 29, 45), 0);
    const wxImage bare =
        halv::letterboxPictureImage(filled(100, 90, 0, 0, 200), wxSize(160, 90), nullptr, true);
    EXPECT_EQ(bare.GetRed(29, 45), 0);
    EXPECT_EQ(bare.GetRed(0, 0), 0);
}

TEST(Letterbox, UnreadablePictureLeavesTheOutputUndrawn)
{
    const wxImage white = filled(16, 9, 255, 255, 255);
    // A default wxImage is invalid. The result still has the output's size but is black, although
    // a white background is passed.
    const wxImage framed = halv::letterboxPictureImage(wxImage(), wxSize(64, 36), &white, true);
    ASSERT_EQ(framed.GetSize(), wxSize(64, 36));
    EXPECT_EQ(framed.GetRed(32, 18), 0);
}

TEST(Letterbox, PictureFileFittedIntoTheOutput)
{
    testsupport::TempDir dir;
    const wxString path = wxString::FromUTF8((dir.path() / "square.png").string());
    // PNG is lossless, so the exact colour values survive the trip through the file.
    ASSERT_TRUE(filled(100, 100, 250, 250, 0).SaveFile(path, wxBITMAP_TYPE_PNG));
    const halv::OutputFormat output = halv::makeOutputFormat(160, 16.0 / 9.0);
    // Red is passed as the colour, yet the bars must have a red value of 0: with both flags off it
    // is not used.
    const wxImage framed = halv::letterboxPictureFileImage(path, 0, output, false, false, *wxRED);
    ASSERT_EQ(framed.GetSize(), wxSize(160, 90));
    // 90 x 90 from x = 35.
    EXPECT_EQ(framed.GetRed(34, 45), 0);
    EXPECT_EQ(framed.GetRed(35, 45), 250);
    EXPECT_EQ(framed.GetRed(124, 45), 250);
    EXPECT_EQ(framed.GetRed(125, 45), 0);
    // This file was never written. The caller still gets an image of the full output size, black
    // in the middle, instead of an invalid one.
    const wxImage missing = halv::letterboxPictureFileImage(path + ".gone", 0, output, false, true, *wxRED);
    ASSERT_EQ(missing.GetSize(), wxSize(160, 90));
    EXPECT_EQ(missing.GetRed(80, 45), 0);
}

TEST(OutputFormat, HeightIsTruncatedAndAZeroAspectIsAnError)
{
    // Because the fraction is dropped, a quotient just under 576 would come out as 575, so exact
    // ratios need checking too. For 854 the quotient is 480.375, giving 480.
    EXPECT_EQ(halv::makeOutputFormat(1024, 16.0 / 9.0).height, 576);
    EXPECT_EQ(halv::makeOutputFormat(854, 16.0 / 9.0).height, 480);
    EXPECT_EQ(halv::makeOutputFormat(768, 4.0 / 3.0).height, 576);
    EXPECT_THROW(halv::makeOutputFormat(1024, 0.0), halv::CError);
    EXPECT_THROW(halv::makeOutputFormat(1024, -1.0), halv::CError);
}

TEST(BackgroundImage, PictureIsWidenedTo600AndCentred)
{
    testsupport::TempDir dir;
    const wxString path = wxString::FromUTF8((dir.path() / "page.png").string());
    ASSERT_TRUE(filled(60, 20, 30, 200, 60).SaveFile(path, wxBITMAP_TYPE_PNG));
    // The height is 600 / (16 / 9) = 337.5, cut to 337. The 60 x 20 picture grows tenfold to 600 x
    // 200, and (337 - 200) / 2 = 68.5 puts its top at row 68 and its last row at 267.
    const wxImage page = halv::createBackgroundImage(halv::kBackgroundPicture, 16.0 / 9.0, path, *wxRED);
    ASSERT_EQ(page.GetSize(), wxSize(600, 337));
    // 600 x 200 from y = 68.
    EXPECT_EQ(page.GetGreen(300, 67), 0);
    EXPECT_EQ(page.GetGreen(300, 68), 200);
    EXPECT_EQ(page.GetGreen(599, 267), 200);
    EXPECT_EQ(page.GetGreen(300, 268), 0);
}

TEST(BackgroundImage, ColourAndTransparentTypes)
{
    const wxImage colour =
        halv::createBackgroundImage(halv::kBackgroundColour, 16.0 / 9.0, "", wxColour(10, 20, 30));
    // A plain colour needs only a small image: the width is 100 and the height 100 / (16 / 9) =
    // 56.25, cut to 56. At 4:3 it is 75.
    ASSERT_EQ(colour.GetSize(), wxSize(100, 56));
    EXPECT_EQ(colour.GetGreen(99, 55), 20);
    EXPECT_EQ(halv::createBackgroundImage(halv::kBackgroundColour, 4.0 / 3.0, "", *wxRED).GetHeight(), 75);
    // The transparent type, an unknown type and an unreadable picture all give an invalid image,
    // so a caller has to test IsOk before using the result.
    EXPECT_FALSE(halv::createBackgroundImage(halv::kBackgroundTransparent, 16.0 / 9.0, "", *wxRED).IsOk());
    EXPECT_FALSE(halv::createBackgroundImage(7, 16.0 / 9.0, "", *wxRED).IsOk());
    EXPECT_FALSE(
        halv::createBackgroundImage(halv::kBackgroundPicture, 16.0 / 9.0, "/nonexistent/p.jpg", *wxRED)
            .IsOk());
}

TEST(ShowFrame, ClipPositionStaysAFifthOfASecondBeforeTheEnd)
{
    struct Case {
        double time, offset, duration, expected;
    };
    // The position is time plus offset, held to at most duration - 0.2 and never below 0. For the
    // 0.1 s file the upper limit would be -0.1, so the lower limit must win.
    const std::vector<Case> cases = {
        {1.0, 0.5, 10.0, 1.5},  // inside
        {9.7, 0.0, 10.0, 9.7},  // just before the last frame shown
        {9.9, 0.0, 10.0, 9.8},  // within 0.2 s of the end
        {50.0, 0.0, 10.0, 9.8}, // past the end
        {0.05, 0.0, 0.1, 0.0},  // a file shorter than 0.2 s
    };
    for (const Case& c : cases)
        EXPECT_NEAR(halv::clipFramePosition(c.time, c.offset, {}, c.duration), c.expected, 1e-9) << c.time;
    // After the cuts: 4 s on the timeline past the cut (2, 3) is 5 s in the file.
    EXPECT_NEAR(halv::clipFramePosition(4.0, 0.0, {{2.0, 3.0}}, 10.0), 5.0, 1e-9);
    // The one second cut is added before the end limit is applied: 8 + 1 = 9, then held to 9 - 0.2
    // = 8.8. The duration is therefore that of the uncut file.
    EXPECT_NEAR(halv::clipFramePosition(8.0, 0.0, {{2.0, 3.0}}, 9.0), 8.8, 1e-9);
}

TEST(ShowFrame, NoneOneOrTheSplitWithTheOverlayCentred)
{
    EXPECT_FALSE(halv::composeShowFrame({}, nullptr, nullptr).IsOk());
    const wxImage red = filled(120, 90, 200, 0, 0);
    const wxImage blue = filled(120, 90, 0, 0, 255);
    const wxImage one = halv::composeShowFrame({red}, nullptr, nullptr);
    EXPECT_EQ(one.GetRed(60, 45), 200);

    wxImage overlay = filled(20, 10, 0, 250, 0);
    // InitAlpha makes the new channel fully opaque, so the overlay's green must come through
    // unmixed as 250.
    overlay.InitAlpha();
    // Three pictures go in, but the pixels checked below must come from the first two or the seam.
    const wxImage split = halv::composeShowFrame({red, blue, filled(120, 90, 9, 9, 9)}, &overlay, nullptr);
    ASSERT_EQ(split.GetSize(), wxSize(120, 90));
    // The diagonal runs from the top left to the bottom right corner. At x = 10 it is near y = 7,
    // so y = 80 is well below it; at x = 110 it is near y = 82, so y = 10 is well above.
    EXPECT_EQ(split.GetRed(10, 80), 200) << "first below the diagonal";
    EXPECT_EQ(split.GetBlue(110, 10), 255) << "second above it";
    EXPECT_EQ(split.GetRed(0, 0) + split.GetBlue(0, 0), 0) << "the seam";
    // The overlay covers (50, 40) .. (69, 49), the seam's middle included.
    EXPECT_EQ(split.GetGreen(50, 40), 250);
    EXPECT_EQ(split.GetGreen(69, 49), 250);
    EXPECT_EQ(split.GetGreen(49, 45), 0);

    // A credits overlay at the origin, with its alpha.
    const wxImage credits = halv::limitImageAlpha(filled(30, 30, 255, 255, 255), 120);
    const wxImage withCredits = halv::composeShowFrame({red}, nullptr, &credits);
    // White at alpha 120 over red 200 at the remaining 135; adding 127 before dividing by 255
    // rounds to nearest. That is 57727 / 255, or 226.
    EXPECT_EQ(withCredits.GetRed(5, 5), (255 * 120 + 200 * 135 + 127) / 255);
    // Pixel (40, 40) lies outside the 30 x 30 credits and must keep the picture's value.
    EXPECT_EQ(withCredits.GetRed(40, 40), 200);
}

wxImage skinPicture(const char* name)
{
    wxImage image;
    // EXPECT is used because ASSERT cannot return from a function with a result. After a failed
    // load the test goes on with an invalid image, so check IsOk before reading pixels.
    EXPECT_TRUE(image.LoadFile(wxString(VELMORA_DATA_DIR "/skins/default/") + name, wxBITMAP_TYPE_PNG))
        << name;
    return image;
}

TEST(ShowFrame, SkinGradientIsAGreyMaskAndTheButtonIconsExist)
{
    const wxImage gradient = skinPicture("gradient.png");
    ASSERT_TRUE(gradient.IsOk());
    // Every seventh pixel in both directions is sampled. Equal channels matter because the tint
    // scales each colour component by the mask's level.
    for (int y = 0; y < gradient.GetHeight(); y += 7)
        for (int x = 0; x < gradient.GetWidth(); x += 7)
            ASSERT_TRUE(gradient.GetRed(x, y) == gradient.GetGreen(x, y) &&
                        gradient.GetRed(x, y) == gradient.GetBlue(x, y));
    const wxImage tinted = halv::CSkinManager::tintImage(gradient, wxColour(200, 100, 0), false);
    const int level = gradient.GetRed(gradient.GetWidth() / 2, gradient.GetHeight() / 2);
    // The shift divides by 256, not 255, so even a full level of 255 turns 200 into 199.
    EXPECT_EQ(tinted.GetRed(gradient.GetWidth() / 2, gradient.GetHeight() / 2), (200 * level) >> 8);
    EXPECT_EQ(tinted.GetBlue(gradient.GetWidth() / 2, gradient.GetHeight() / 2), 0);
    for (const char* icon : {"TextButton.png", "Imagebutton.png", "Shapebutton.png"}) {
        const wxImage image = skinPicture(icon);
        EXPECT_TRUE(image.IsOk() && image.HasAlpha()) << icon;
    }
}

TEST(ShowFrame, ShownInAWindow)
{
    const wxImage gradient =
        halv::CSkinManager::tintImage(skinPicture("gradient.png"), wxColour(60, 110, 200), false);
    wxImage picture(90, 120);
    // The formulas stay within a byte: red runs from 40 to 218, green from 200 down to 81, and
    // blue is below 200.
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 90; ++x)
            picture.SetRGB(x, y, 2 * x + 40, 200 - y, (x * y) % 200);
    // The portrait picture leaves bars at the sides, while the 256 x 100 one below leaves 22 rows
    // above and below, so both band directions can be seen.
    const wxImage narrow = halv::letterboxPictureImage(picture, wxSize(256, 144), &gradient, true);
    const wxImage wide =
        halv::letterboxPictureImage(picture.Scale(256, 100), wxSize(256, 144), &gradient, true);
    wxImage overlay = halv::limitImageAlpha(filled(80, 40, 255, 255, 255), 120);
    const wxImage split = halv::composeShowFrame({narrow, wide}, &overlay, nullptr);

    auto* frame = new wxFrame(nullptr, wxID_ANY, "Show frames", wxDefaultPosition, wxSize(860, 200));
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    // Three images of 256 with a border of 6 on each side take 804 pixels, which fits the frame
    // width of 860.
    for (const wxImage& image : {narrow, wide, split})
        sizer->Add(new wxStaticBitmap(frame, wxID_ANY, wxBitmap(image, 24)), 0, wxALL, 6);
    frame->SetSizer(sizer);
    frame->Show();
    // Only the saving is checked here; the picture itself is there to be looked at.
    EXPECT_FALSE(testsupport::saveWindowGrab(frame, "shell_show_frames.png").empty());
    // The bitmaps and the sizer belong to the frame and go with it. Its deletion is deferred, so
    // the toolkit gets time afterwards to carry it out.
    frame->Destroy();
    testsupport::letToolkitWork(2);
}

} // namespace
