// The recent pictures: thumbnails placed and framed, the bounds, and the
// list's rows newest first.

#include "graphics/SkinManager.h"
#include "graphics/components/RecentImagesList.h"
#include "graphics/components/RecentImagesManager.h"

#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/imaglist.h>

#include <cstring>

using namespace graphics::components;

namespace {

wxBitmap filled(int width, int height, const wxColour& colour)
{
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), colour.Red(), colour.Green(), colour.Blue());
    return wxBitmap(image);
}

wxColour pixelAt(const wxBitmap& bitmap, int x, int y)
{
    const wxImage image = bitmap.ConvertToImage();
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

class RecentImages : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The manager draws each thumbnail on frame art from this folder, so it has to be set
        // before a picture is added.
        graphics::CSkinManager::getInstance()->setArtFolder(
            wxFileName::DirName(VELMORA_DATA_DIR "/skins/graphics"));
    }
};

TEST_F(RecentImages, ThumbnailsAreFittedAndCentredOnTheFrame)
{
    struct Case {
        wxSize picture;
        wxRect expected;
    };
    // Two pixels stay free on each side, which leaves 124 x 92 of the 128 x 96. 248 x 124 is
    // halved to 124 x 62 and starts at y = (96 - 62) / 2 = 17; 184 x 368 is quartered to 46 x 92
    // and starts at x = 41. For 3000 x 10 the height of 0.41 is cut to 0.
    const Case cases[] = {
        {{248, 124}, {2, 17, 124, 62}},
        {{184, 368}, {41, 2, 46, 92}},
        {{124, 92}, {2, 2, 124, 92}},
        {{3000, 10}, {2, 48, 124, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CRecentImagesManager::thumbnailRect(wxSize(128, 96), c.picture), c.expected)
            << c.picture.x << " x " << c.picture.y;
    }
}

// The thumbnail's scale reads the bitmap's pixels as wxImage's normal
// quality would: nearest samples, whole factors shrunk by averages, and
// pictures with alpha.
TEST_F(RecentImages, ThumbnailScaleMatchesTheImageScale)
{
    // 248 x 124 and 184 x 368 shrink by the whole factors 2 and 4 and are averaged. 3000 / 124 and
    // 1201 / 124 are not whole, so those pictures are sampled, the second down to a single row.
    const struct {
        wxSize picture, thumbnail;
        bool alpha;
    } cases[] = {{{3000, 2000}, {124, 82}, false},
                 {{248, 124}, {124, 62}, false},
                 {{184, 368}, {46, 92}, false},
                 {{1201, 7}, {124, 1}, false},
                 {{500, 300}, {124, 74}, true}};
    for (const auto& c : cases) {
        wxImage picture(c.picture.x, c.picture.y, false);
        unsigned char* data = picture.GetData();
        for (long long i = 0; i < 3LL * c.picture.x * c.picture.y; ++i) {
            // The added i / 7 keeps the values from repeating in a simple rhythm, so a sample
            // taken one pixel off gives a different byte.
            data[i] = static_cast<unsigned char>(i * 13 + i / 7);
        }
        if (c.alpha) {
            picture.InitAlpha();
            // One pixel that is not opaque makes the alpha channel matter, so the bitmap is stored
            // in the form with alpha. Only the colours are compared below.
            picture.SetAlpha(0, 0, 10);
        }
        const wxBitmap bitmap(picture);
        const wxImage ours = CRecentImagesManager::scaleForThumbnail(bitmap, c.thumbnail.x, c.thumbnail.y);
        const wxImage wx =
            bitmap.ConvertToImage().Rescale(c.thumbnail.x, c.thumbnail.y, wxIMAGE_QUALITY_NORMAL);
        ASSERT_EQ(ours.GetSize(), c.thumbnail);
        EXPECT_EQ(std::memcmp(ours.GetData(), wx.GetData(), 3u * c.thumbnail.x * c.thumbnail.y), 0)
            << c.picture.x << " x " << c.picture.y;
    }
}

// Pixel for pixel: the frame art, the scaled picture inside the fitted
// rectangle, the art's alpha everywhere; for pictures shrunk, shrunk by whole
// factors and enlarged (the last column sampled again and again).
TEST_F(RecentImages, ThumbnailIsTheArtWithTheScaledPictureInside)
{
    const wxBitmap* art =
        graphics::CSkinManager::getInstance()->getArtBitmap("template_background.png", false);
    ASSERT_TRUE(art && art->IsOk());
    const wxImage frame = art->ConvertToImage();
    ASSERT_TRUE(frame.HasAlpha());
    auto manager = orvo::createObject<CRecentImagesManager>();
    int index = 0;
    for (const wxSize size : {wxSize(300, 170), wxSize(248, 124), wxSize(7, 5), wxSize(1, 3)}) {
        wxImage picture(size.x, size.y, false);
        for (int i = 0; i < size.x * size.y * 3; ++i) {
            picture.GetData()[i] = static_cast<unsigned char>(i * 31 + i / 300);
        }
        // The expected picture is built by wxImage alone: a copy of the art with the scaled
        // picture pasted in. The manager's own drawing has to agree with it byte for byte.
        wxImage expected = frame.Copy();
        const wxRect place = CRecentImagesManager::thumbnailRect(expected.GetSize(), picture.GetSize());
        expected.Paste(picture.Scale(place.width, place.height, wxIMAGE_QUALITY_NORMAL), place.x, place.y);
        manager->addImage(wxBitmap(picture));
        manager->addImage(wxBitmap(picture)); // the art converted once serves again
        // Each size is added twice, so its entries are at index and index + 1: 0 and 1 for the
        // first size, 2 and 3 for the second. Both are checked, since the second uses art that was
        // already converted.
        for (const int added : {index, index + 1}) {
            const wxImage thumbnail = manager->getImageList()->GetBitmap(added).ConvertToImage();
            ASSERT_EQ(thumbnail.GetSize(), expected.GetSize());
            ASSERT_TRUE(thumbnail.HasAlpha());
            const int pixels = expected.GetWidth() * expected.GetHeight();
            EXPECT_EQ(std::memcmp(thumbnail.GetData(), expected.GetData(), 3u * pixels), 0)
                << size.x << " x " << size.y;
            EXPECT_EQ(std::memcmp(thumbnail.GetAlpha(), expected.GetAlpha(), pixels), 0)
                << size.x << " x " << size.y;
        }
        index += 2;
    }
}

TEST_F(RecentImages, AddKeepsACopyAndAFramedThumbnail)
{
    auto manager = orvo::createObject<CRecentImagesManager>();
    wxBitmap picture = filled(248, 124, *wxRED);
    manager->addImage(picture);
    manager->addImage(picture);
    ASSERT_EQ(manager->getCount(), 2); // the same picture twice is kept twice
    EXPECT_EQ(manager->getImageList()->GetImageCount(), 2);
    EXPECT_EQ(manager->getImage(0).GetSize(), wxSize(248, 124));
    EXPECT_EQ(pixelAt(manager->getImage(1), 10, 10), *wxRED);
    {
        // The block ends the drawing context before the pixels are read, because a bitmap should
        // not be used elsewhere while a context has it selected.
        wxMemoryDC dc(picture); // drawing on the caller's picture leaves the copy
        dc.SetBackground(*wxBLUE_BRUSH);
        dc.Clear();
    }
    EXPECT_EQ(pixelAt(picture, 10, 10), *wxBLUE);
    EXPECT_EQ(pixelAt(manager->getImage(1), 10, 10), *wxRED);

    const wxBitmap thumbnail = manager->getImageList()->GetBitmap(0);
    ASSERT_EQ(thumbnail.GetSize(), wxSize(128, 96));
    const wxImage image = thumbnail.ConvertToImage();
    EXPECT_EQ(pixelAt(thumbnail, 64, 48), *wxRED);
    // Around the drawn picture the frame shows; its transparent corner stays.
    EXPECT_NE(pixelAt(thumbnail, 64, 10), *wxRED);
    ASSERT_TRUE(image.HasAlpha());
    EXPECT_LT(image.GetAlpha(127, 0), 128);
    EXPECT_EQ(image.GetAlpha(64, 48), 255);
}

TEST_F(RecentImages, TheOldestGoFirstBeyondTheBounds)
{
    auto manager = orvo::createObject<CRecentImagesManager>();
    // Runs one time more than the bound allows. Picture i has the red value i, so after picture 0
    // is dropped, index 0 must show red 1 in both the pictures and the thumbnails.
    for (int i = 0; i <= CRecentImagesManager::kMaxImages; ++i) {
        manager->addImage(filled(8, 8, wxColour(i, 0, 0)));
    }
    EXPECT_EQ(manager->getCount(), CRecentImagesManager::kMaxImages);
    EXPECT_EQ(manager->getImageList()->GetImageCount(), CRecentImagesManager::kMaxImages);
    EXPECT_EQ(pixelAt(manager->getImage(0), 0, 0), wxColour(1, 0, 0));
    EXPECT_EQ(pixelAt(manager->getImageList()->GetBitmap(0), 64, 48), wxColour(1, 0, 0));

    // Pixels: two 100 x 100 pictures fit in 100 000 bytes, a third does not.
    auto small = orvo::createObject<CRecentImagesManager>(100000);
    for (int i = 0; i < 3; ++i) {
        small->addImage(filled(100, 100, wxColour(0, i, 0)));
    }
    EXPECT_EQ(small->getCount(), 2);
    EXPECT_EQ(pixelAt(small->getImage(0), 0, 0), wxColour(0, 1, 0));
    // One picture above the bound alone is still kept.
    small->addImage(filled(300, 300, *wxBLUE));
    EXPECT_EQ(small->getCount(), 1);
}

// Dropped thumbnails are drawn on again: each shows its own picture, also
// after it was drawn (and its drawing cached), and one that a caller still
// holds keeps what it showed.
TEST_F(RecentImages, DroppedThumbnailsServeAgainWithTheirNewPicture)
{
    auto manager = orvo::createObject<CRecentImagesManager>();
    wxBitmap target(128, 96);
    wxBitmap held;
    const auto colourOf = [](int i) { return wxColour(i, 255 - i, 7); };
    // Five pictures more than the bound, so the first five are dropped and their thumbnails can be
    // used again.
    for (int i = 0; i < CRecentImagesManager::kMaxImages + 5; ++i) {
        manager->addImage(filled(120, 90, colourOf(i)));
        {
            wxMemoryDC dc(target);
            // Drawing the newest entry each time fills whatever the image list caches for it. A
            // stale cache would show the colour of the dropped picture when its bitmap serves
            // again.
            manager->getImageList()->Draw(manager->getCount() - 1, dc, 0, 0, wxIMAGELIST_DRAW_TRANSPARENT);
        }
        EXPECT_EQ(pixelAt(target, 64, 48), colourOf(i)) << i;
        if (i == 2) {
            // Nothing has been dropped yet, so index 0 is still picture 0. Holding its bitmap past
            // the drop tests that the manager does not draw over one that is still in use.
            held = manager->getImageList()->GetBitmap(0);
        }
    }
    ASSERT_EQ(manager->getImageList()->GetImageCount(), CRecentImagesManager::kMaxImages);
    for (int index = 0; index < CRecentImagesManager::kMaxImages; ++index) {
        const wxBitmap thumbnail = manager->getImageList()->GetBitmap(index);
        // With the first five gone, the entry at index shows picture index + 5.
        EXPECT_EQ(pixelAt(thumbnail, 64, 48), colourOf(index + 5)) << index;
        EXPECT_LT(thumbnail.ConvertToImage().GetAlpha(127, 0), 128) << index;
    }
    EXPECT_EQ(pixelAt(held, 64, 48), colourOf(0));
}

TEST_F(RecentImages, TheListShowsTheNewestFirst)
{
    const auto& manager = CRecentImagesManager::getInstance();
    // The shared manager may hold pictures from elsewhere in the process, so rows and names are
    // worked out from this count.
    const int before = manager->getCount();
    const wxColour colours[] = {*wxRED, *wxGREEN, *wxBLUE}; // A, B, C
    for (const wxColour& colour : colours) {
        manager->addImage(filled(120, 90, colour));
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "recent", wxDefaultPosition, wxSize(240, 500));
    auto* list = new CRecentImagesList(frame, CRecentImagesList::kId, wxDefaultPosition, wxSize(198, -1));
    frame->Show();
    testsupport::letToolkitWork();
    ASSERT_EQ(list->GetItemCount(), before + 3);
    EXPECT_EQ(list->GetItemText(0), wxString::Format("Image %d", before + 3));
    EXPECT_EQ(list->GetItemText(2), wxString::Format("Image %d", before + 1));
    // The list uses the manager's own image list and not a copy, so the image numbers in its rows
    // are the manager's indexes.
    EXPECT_EQ(list->GetImageList(wxIMAGE_LIST_NORMAL), manager->getImageList());
    for (int row = 0; row < 3; ++row) {
        wxListItem item;
        item.SetId(row);
        // GetItem fills in only what the mask asks for; without it the image number would not be
        // fetched.
        item.SetMask(wxLIST_MASK_IMAGE);
        ASSERT_TRUE(list->GetItem(item));
        // Rows run against the order of adding. The three new pictures have the indexes before to
        // before + 2, so row 0 shows before + 2, the blue one, and row 2 shows before, the red
        // one.
        EXPECT_EQ(item.GetImage(), before + 2 - row);
        EXPECT_EQ(pixelAt(manager->getImage(list->imageIndexOfRow(row)), 5, 5), colours[2 - row]);
    }
    // Pictures added later appear in the next list only.
    manager->addImage(filled(10, 10, *wxBLACK));
    EXPECT_EQ(list->GetItemCount(), before + 3);
    testsupport::saveWindowGrab(frame, "recent_images_list.png");
    frame->Destroy();
    testsupport::letToolkitWork(2);
}

} // namespace
