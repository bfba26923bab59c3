/*
 * Checks the pictures drawn for list items: duration badges, tiled thumbnails, diagonal splits and
 * capped alpha. Most tests feed in plain coloured images, so the expected pixel values can be
 * worked out by hand, and read them back with rgbAt. sameImage compares whole images where two
 * ways of making a picture must agree, such as image against bitmap or worker thread against GUI
 * thread. The last test shows the results in a real window and saves a grab of it.
 */
#include "halv/ItemThumbnails.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>

#include <algorithm>
#include <array>
#include <thread>
#include <vector>

namespace {

wxImage filled(int width, int height, unsigned char r, unsigned char g, unsigned char b)
{
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), r, g, b);
    return image;
}

std::array<int, 3> rgbAt(const wxImage& image, int x, int y)
{
    // Widened to int so that a failed comparison prints numbers and not characters.
    return {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
}

bool sameImage(const wxImage& a, const wxImage& b)
{
    // Checked first because the comparisons below assume buffers of equal length and an alpha
    // plane in both images or in neither.
    if (a.GetSize() != b.GetSize() || a.HasAlpha() != b.HasAlpha())
        return false;
    const long pixels = static_cast<long>(a.GetWidth()) * a.GetHeight();
    // wxImage keeps colour as 3 bytes a pixel and alpha in a separate plane of 1 byte a pixel.
    return std::equal(a.GetData(), a.GetData() + 3 * pixels, b.GetData()) &&
           (!a.HasAlpha() || std::equal(a.GetAlpha(), a.GetAlpha() + pixels, b.GetAlpha()));
}

// The brightest red level inside the rectangle.
int brightest(const wxImage& image, const wxRect& area)
{
    int level = 0;
    // GetBottom and GetRight are the last row and column inside the rectangle, hence <=. An empty
    // rectangle runs no loop and gives 0.
    for (int y = area.GetTop(); y <= area.GetBottom(); ++y)
        for (int x = area.GetLeft(); x <= area.GetRight(); ++x)
            level = std::max(level, static_cast<int>(image.GetRed(x, y)));
    return level;
}

TEST(DurationBadge, TextCarriesTheDurationAndAsMuchTitleAsFits)
{
    // 3.25 is exact in binary and lies halfway between two tenths; the tie goes to the even digit,
    // so the text is 3.2 and not 3.3.
    EXPECT_EQ(halv::durationBadgeText(3.25, "", 10), "3.2s");
    EXPECT_EQ(halv::durationBadgeText(12.0, "Beach", 400), "12.0s - Beach");
    const wxString cut = halv::durationBadgeText(5.0, "A long walk along the old harbour wall at dawn", 160);
    EXPECT_TRUE(cut.StartsWith("5.0s - A ")) << cut;
    EXPECT_TRUE(cut.EndsWith("...")) << cut;
    // The separator the title was broken at is dropped.
    EXPECT_FALSE(cut.EndsWith(" ...")) << cut;
    // Not even the first word fits: the duration alone.
    EXPECT_EQ(halv::durationBadgeText(5.0, "Unbreakablelongword", 20), "5.0s");

    const wxImage badge = halv::createDurationBadgeImage(12.0, 200, "Beach", 400);
    ASSERT_TRUE(badge.IsOk() && badge.HasAlpha());
    EXPECT_GT(badge.GetWidth(), halv::createDurationBadgeImage(12.0, 200, "", 400).GetWidth());
    int white = 0, dark = 0;
    for (int y = 0; y < badge.GetHeight(); ++y) {
        for (int x = 0; x < badge.GetWidth(); ++x) {
            // Skips the see-through pixels, so that only nearly solid ones count as text or
            // background.
            if (badge.GetAlpha(x, y) < 150)
                continue;
            white += badge.GetRed(x, y) > 200;
            dark += badge.GetRed(x, y) < 60;
        }
    }
    EXPECT_GT(white, 0);
    EXPECT_GT(dark, 0);
    EXPECT_TRUE(sameImage(halv::createDurationBadgeBitmap(12.0, 200, "Beach", 400).ConvertToImage(), badge));
}

TEST(ItemThumbnail, TilesWithSeparatorsFrameAndRoundedCorners)
{
    // A 16:9 picture in a 160 x 45 canvas fits as 80 x 45: two tiles of 81 x 46.
    const wxImage picture = filled(32, 18, 200, 0, 0);
    // The pitch is 81 because each 80 pixel tile is followed by a separator column.
    const wxImage thumbnail = halv::composeItemThumbnailImage(&picture, 160, 45, 3.0, 16.0 / 9.0);
    ASSERT_EQ(thumbnail.GetSize(), wxSize(160, 45));
    ASSERT_TRUE(thumbnail.HasAlpha());
    EXPECT_EQ(rgbAt(thumbnail, 40, 30), (std::array<int, 3>{200, 0, 0}));
    EXPECT_EQ(rgbAt(thumbnail, 120, 30), (std::array<int, 3>{200, 0, 0}));
    // Black then white at alpha 90 before the second tile.
    EXPECT_EQ(rgbAt(thumbnail, 80, 30), (std::array<int, 3>{129, 0, 0}));
    // At alpha 90, black takes 200 down to 200 * 165 / 255 = 129, and white lifts it to 200 + 55 *
    // 90 / 255 = 219, with the zero channels going to 90.
    EXPECT_EQ(rgbAt(thumbnail, 81, 30), (std::array<int, 3>{219, 90, 90}));
    // Frame: white at alpha 60 on the edge, black inset, nothing inside.
    EXPECT_GT(thumbnail.GetRed(120, 0), 200);
    EXPECT_EQ(thumbnail.GetRed(120, 1), 200);
    // Rounded corners.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{159, 0}, std::pair{0, 44}, std::pair{159, 44}})
        EXPECT_EQ(thumbnail.GetAlpha(x, y), 0) << x << "," << y;
    EXPECT_EQ(thumbnail.GetAlpha(80, 22), 255);
}

TEST(ItemThumbnail, BadgeOnlyWhenTheCanvasIsWideEnough)
{
    const wxImage badge = halv::createDurationBadgeImage(7.5, 200, "", 0);
    // Wide enough a picture for a single tile: no separator.
    const wxImage picture = filled(16, 9, 100, 100, 100);
    const int height = badge.GetHeight() + 20;
    // Brackets the limit: a canvas 8 pixels wider than the badge shows it, and one pixel less
    // leaves it out.
    for (int extra : {8, 7}) {
        const int width = badge.GetWidth() + extra;
        const wxImage thumbnail = halv::composeItemThumbnailImage(&picture, width, height, 7.5, 16.0 / 9.0);
        const wxRect badgeArea(4, 4, badge.GetWidth(), badge.GetHeight());
        // The badge is expected 4 pixels in from the corner. The outer 3 pixels are cut away so
        // that the white frame cannot pass for badge text; what is left is grey 100 unless a badge
        // covers it.
        const int level = brightest(thumbnail, badgeArea.Intersect(wxRect(3, 3, width - 6, height - 6)));
        if (extra == 8)
            EXPECT_GT(level, 180) << "the white badge text";
        else
            EXPECT_LT(level, 140) << "no badge";
    }
}

TEST(ItemThumbnail, DegenerateSizesDrawOneTileOrNothing)
{
    EXPECT_FALSE(halv::composeItemThumbnailImage(nullptr, 0, 40, 1.0, 16.0 / 9.0).IsOk());
    EXPECT_FALSE(halv::composeItemThumbnailImage(nullptr, 40, 0, 1.0, 16.0 / 9.0).IsOk());
    // A sliver whose fitted width rounds to 0: one tile over the canvas.
    const wxImage sliver = filled(1, 400, 0, 0, 250);
    // Fitting 1 x 400 into a height of 20 gives a width of 20 / 400 = 0.05, which rounds to 0. A
    // tile width of 0 could never fill the canvas, so a single tile is stretched over it.
    const wxImage one = halv::composeItemThumbnailImage(&sliver, 20, 20, 1.0, 16.0 / 9.0);
    ASSERT_TRUE(one.IsOk());
    EXPECT_EQ(rgbAt(one, 10, 15), (std::array<int, 3>{0, 0, 250}));
    // No picture: black under the frame.
    const wxImage none = halv::composeItemThumbnailImage(nullptr, 60, 40, 1.0, 16.0 / 9.0);
    EXPECT_EQ(rgbAt(none, 30, 30), (std::array<int, 3>{0, 0, 0}));
}

TEST(DiagonalSplit, FirstBelowSecondAboveWithADarkSeam)
{
    const wxImage first = filled(120, 90, 200, 0, 0);
    const wxImage second = filled(120, 90, 0, 0, 255);
    const wxImage split = halv::composeDiagonalSplitImage(first, second);
    ASSERT_EQ(split.GetSize(), wxSize(120, 90));
    EXPECT_FALSE(split.HasAlpha());
    // Row 45: x0 = 60.
    const std::vector<std::pair<int, std::array<int, 3>>> row = {
        {10, {200, 0, 0}}, {53, {200, 0, 0}}, {54, {141, 0, 0}}, {55, {71, 0, 0}},
        {56, {71, 0, 0}},  {57, {0, 0, 0}},   {62, {0, 0, 0}},   {63, {0, 0, 90}},
        {64, {0, 0, 90}},  {65, {0, 0, 180}}, {66, {0, 0, 255}}, {110, {0, 0, 255}},
    };
    // The seam is black near x0 and fades on both sides in steps of 90 and 180 out of 255. On the
    // left 200 becomes 71 and then 141; on the right 255 becomes 90 and then 180.
    for (const auto& [x, rgb] : row)
        EXPECT_EQ(rgbAt(split, x, 45), rgb) << "x " << x;
    // Row 0: x0 = 0, the seam cut at the edge.
    EXPECT_EQ(rgbAt(split, 0, 0), (std::array<int, 3>{0, 0, 0}));
    // Three pixels right of x0 = 0, the same step as x = 63 in row 45.
    EXPECT_EQ(rgbAt(split, 3, 0), (std::array<int, 3>{0, 0, 90}));
    EXPECT_EQ(rgbAt(split, 119, 0), (std::array<int, 3>{0, 0, 255}));
    // In the last row x0 is 120 * 89 / 90, about 118, so the left edge lies far inside the first
    // picture.
    EXPECT_EQ(rgbAt(split, 0, 89), (std::array<int, 3>{200, 0, 0}));
    const wxImage fromBitmaps =
        halv::composeDiagonalSplit(wxBitmap(first), wxBitmap(second)).ConvertToImage();
    EXPECT_TRUE(sameImage(fromBitmaps, split));
}

TEST(ImageAlpha, LimitCapsOpaqueAndKeepsLowerAlpha)
{
    // The source has no alpha channel, so the limit has to add one before it can cap it.
    const wxImage opaque = halv::limitImageAlpha(filled(4, 4, 1, 2, 3), 120);
    ASSERT_TRUE(opaque.HasAlpha());
    EXPECT_EQ(opaque.GetAlpha(2, 2), 120);
    EXPECT_EQ(rgbAt(opaque, 2, 2), (std::array<int, 3>{1, 2, 3}));
    wxImage faint = filled(4, 4, 9, 9, 9);
    // InitAlpha makes every pixel opaque, so all but the one set next start at 255.
    faint.InitAlpha();
    faint.SetAlpha(1, 1, 50);
    const wxImage limited = halv::limitImageAlpha(faint, 120);
    EXPECT_EQ(limited.GetAlpha(1, 1), 50);
    EXPECT_EQ(limited.GetAlpha(0, 0), 120);
    // Copies of a wxImage share their pixels, so the function must detach its copy before it
    // changes the alpha.
    EXPECT_EQ(faint.GetAlpha(0, 0), 255) << "the source is left alone";
}

// The track list makes thumbnails on worker threads: the same pictures come
// out as on the GUI thread.
TEST(ItemThumbnail, WorkerThreadsMakeTheSameThumbnails)
{
    const wxImage picture = filled(40, 30, 30, 160, 90);
    const wxImage expected = halv::composeItemThumbnailImage(&picture, 200, 50, 4.5, 4.0 / 3.0);
    const wxImage expectedBadge = halv::createDurationBadgeImage(4.5, 200, "Harbour at dawn", 150);
    // Sized before the threads start, so the vector never reallocates under them. Thread t writes
    // only elements 2 * t and 2 * t + 1, so no lock is needed.
    std::vector<wxImage> made(8);
    {
        std::vector<std::thread> workers;
        for (int t = 0; t < 4; ++t) {
            // t is captured by value because the loop changes it while the threads run.
            workers.emplace_back([&made, &picture, t] {
                // Copy duplicates the pixels. A plain copy would share them through a reference
                // count that is not made for use from several threads.
                const wxImage copy = picture.Copy();
                made[2 * t] = halv::composeItemThumbnailImage(&copy, 200, 50, 4.5, 4.0 / 3.0);
                made[2 * t + 1] = halv::createDurationBadgeImage(4.5, 200, "Harbour at dawn", 150);
            });
        }
        // Joined before the results are read; destroying a thread that is still joinable would end
        // the program.
        for (std::thread& worker : workers)
            worker.join();
    }
    for (int t = 0; t < 4; ++t) {
        EXPECT_TRUE(sameImage(made[2 * t], expected)) << "thread " << t;
        EXPECT_TRUE(sameImage(made[2 * t + 1], expectedBadge)) << "thread " << t;
    }
}

TEST(ItemThumbnail, ShownInAWindow)
{
    // The largest values set below are 4 * 63 = 252 and 7 * 35 = 245, so both ramps fit in a byte.
    wxImage gradient(64, 36);
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 64; ++x)
            gradient.SetRGB(x, y, 4 * x, 7 * y, 120);
    const wxImage portrait = filled(30, 60, 220, 180, 40);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Thumbnails", wxDefaultPosition, wxSize(1000, 130));
    frame->SetBackgroundColour(wxColour(70, 70, 90));
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    const std::vector<wxImage> shown = {
        halv::composeItemThumbnailImage(&gradient, 160, 90, 5.0, 16.0 / 9.0),
        halv::composeItemThumbnailImage(&portrait, 200, 90, 12.5, 16.0 / 9.0),
        halv::composeItemThumbnailImage(nullptr, 90, 90, 0.5, 16.0 / 9.0),
        halv::composeDiagonalSplitImage(filled(160, 90, 200, 40, 40), gradient.Scale(160, 90)),
        halv::createDurationBadgeImage(3.0, 255, "Harbour at dawn with the fishing boats", 200),
    };
    // Depth 32 keeps the alpha, so the frame's background shows through the rounded corners.
    for (const wxImage& image : shown)
        sizer->Add(new wxStaticBitmap(frame, wxID_ANY, wxBitmap(image, 32)), 0, wxALL, 6);
    frame->SetSizer(sizer);
    frame->Show();
    EXPECT_FALSE(testsupport::saveWindowGrab(frame, "shell_item_thumbnails.png").empty());
    // Destroy only schedules a top-level window for deletion, so the toolkit is given time
    // afterwards to carry it out.
    frame->Destroy();
    testsupport::letToolkitWork(2);
}

} // namespace
