/*
 * Checks how the skin manager finds and caches pictures, and how dialog bitmaps get their alpha.
 * The manager tests write small PNG files into a temporary folder and compare the returned
 * pointers, since the same pointer means the same cached bitmap. The dialog tests turn raw RGBA
 * pixels into bitmaps and convert them back to images to read colour and alpha.
 */
#include "common/dialog/wx/BuiltinPictures.h"
#include "common/dialog/wx/SkinManager.h"

#include "AppTestSupport.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/image.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <tuple>

namespace {

namespace fs = std::filesystem;
using common::dialog::wx::CSkinManager;

// Writes a square, single-colour PNG and makes its parent folders first. A failed ASSERT here
// leaves only this helper; the calling test carries on with its failure recorded.
void writePng(const fs::path& path, int size)
{
    fs::create_directories(path.parent_path());
    wxImage image(size, size);
    image.SetRGB(wxRect(0, 0, size, size), 200, 10, 10);
    ASSERT_TRUE(image.SaveFile(apptest::toWx(path), wxBITMAP_TYPE_PNG));
}

TEST(CommonSkinManager, CachesLoadedPicturesAndLooksAgainAfterAMiss)
{
    testsupport::TempDir dir;
    CSkinManager manager;
    manager.setFolder(wxFileName::DirName(apptest::toWx(dir.path())));
    writePng(dir.path() / "a.png", 4);

    wxBitmap* first = manager.getBitmap("a.png");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsOk());
    EXPECT_EQ(manager.getBitmap("a.png"), first);

    // Asked for before the file exists. The miss must not be cached, or the second request below
    // would still return null once the file is there.
    EXPECT_EQ(manager.getBitmap("sub/later.png"), nullptr);
    writePng(dir.path() / "sub/later.png", 6);
    wxBitmap* later = manager.getBitmap("sub/later.png");
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->GetWidth(), 6);

    // A file that does not decode still gives a (not valid) bitmap.
    std::ofstream(dir.path() / "broken.png") << "no picture";
    wxBitmap* broken = manager.getBitmap("broken.png");
    // Null means that there is no file, while a bitmap that is not Ok means that the file could
    // not be decoded; callers have to tell the two apart.
    ASSERT_NE(broken, nullptr);
    EXPECT_FALSE(broken->IsOk());

    // A new folder keeps what is cached.
    manager.setFolder(wxFileName::DirName(apptest::toWx(dir.path() / "elsewhere")));
    // There is no "a.png" under the new folder, so only the cache can supply this pointer.
    EXPECT_EQ(manager.getBitmap("a.png"), first);
}

TEST(CommonSkinManager, FlagsFallBackToTheUnknownFlag)
{
    testsupport::TempDir dir;
    CSkinManager manager;
    manager.setFolder(wxFileName::DirName(apptest::toWx(dir.path())));
    writePng(dir.path() / "flags/de-de.png", 16);
    // Neither the code's own flag nor "flags/unknown.png" exists yet, so there is nothing to fall
    // back to.
    EXPECT_EQ(manager.getFlagBitmap("xx-yy"), nullptr);

    writePng(dir.path() / "flags/unknown.png", 16);
    wxBitmap* unknown = manager.getBitmap("flags/unknown.png");
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(manager.getFlagBitmap("xx-yy"), unknown);
    EXPECT_EQ(manager.getFlagBitmap("de-de"), manager.getBitmap("flags/de-de.png"));
    EXPECT_NE(manager.getFlagBitmap("de-de"), unknown);
    // A code that would leave the folder names no file.
    writePng(dir.path() / "outside.png", 16);
    // "flags/../outside.png" would lead to the file just written, so getting the unknown flag
    // shows that the code was refused and not merely not found.
    EXPECT_EQ(manager.getFlagBitmap("../outside"), unknown);
}

TEST(DialogBitmap, TransparencyCapsTheAlpha)
{
    // Three RGBA pixels whose alpha is opaque, partial and zero.
    const unsigned char pixels[] = {10, 20, 30, 255, 40, 50, 60, 100, 70, 80, 90, 0};
    struct Case {
        int transparency;
        unsigned char alpha[3];
    };
    // The cap is 255 - transparency, and each pixel keeps the smaller of its own alpha and the
    // cap. For 80 the cap is 175: 255 drops to 175, while 100 and 0 stay.
    for (const Case& c : {Case{0, {255, 100, 0}}, Case{80, {175, 100, 0}}, Case{255, {0, 0, 0}}}) {
        SCOPED_TRACE(c.transparency);
        std::unique_ptr<wxBitmap> bitmap(common::dialog::wx::loadDialogBitmap(3, 1, c.transparency, pixels));
        ASSERT_TRUE(bitmap && bitmap->IsOk());
        const wxImage image = bitmap->ConvertToImage();
        ASSERT_TRUE(image.HasAlpha());
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(image.GetAlpha(x, 0), c.alpha[x]) << x;
            // Colours come through unchanged, even under alpha 0; pixel x starts at byte 4 * x.
            EXPECT_EQ(image.GetRed(x, 0), pixels[4 * x]);
            EXPECT_EQ(image.GetBlue(x, 0), pixels[4 * x + 2]);
        }
    }
}

TEST(DialogBitmap, BuiltInPicturesHaveTheirSizes)
{
    using common::dialog::wx::BuiltinPictureId;
    for (const auto& [id, width, height] : {std::tuple{BuiltinPictureId::kGreeting0102, 150, 73},
                                            {BuiltinPictureId::kGreeting0216, 150, 73},
                                            {BuiltinPictureId::kGreeting0309, 150, 73},
                                            {BuiltinPictureId::kGreeting0828, 150, 73},
                                            {BuiltinPictureId::kPreReleaseBadge, 194, 60}}) {
        const auto picture = common::dialog::wx::builtinPicture(id);
        EXPECT_EQ(picture.width, width);
        EXPECT_EQ(picture.height, height);
        std::unique_ptr<wxBitmap> bitmap(
            common::dialog::wx::loadDialogBitmap(picture.width, picture.height, 80, picture.pixels));
        ASSERT_TRUE(bitmap->IsOk());
        EXPECT_EQ(bitmap->GetWidth(), width);
        const wxImage image = bitmap->ConvertToImage();
        int maxAlpha = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                maxAlpha = std::max<int>(maxAlpha, image.GetAlpha(x, y));
        // Transparency 80 allows at most 255 - 80 = 175, whatever alpha the picture carries.
        EXPECT_LE(maxAlpha, 175);
    }
}

} // namespace
