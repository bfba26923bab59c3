// The preview skin as the controls use it: the skin manager's cache and
// folders, the shared helpers, and the generated skin pictures.

#include "vantel/wx/preview/PreviewError.h"
#include "vantel/wx/preview/PreviewHelpers.h"
#include "vantel/wx/preview/SkinManager.h"

#include "testsupport/ChildProcess.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/filename.h>
#include <wx/image.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace vantel::wx::preview;

// Gives a picture of one colour whose alpha channel is opaque throughout. InitAlpha is needed
// because a new wxImage has no alpha, and GetAlpha may only be called on an image that has some.
wxImage flat(int width, int height, const wxColour& colour)
{
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), colour.Red(), colour.Green(), colour.Blue());
    image.InitAlpha();
    return image;
}

// Returns void because ASSERT_TRUE needs that. A failed save ends only this helper: the failure is
// recorded, but the calling test runs on.
void writePicture(const std::string& path, const wxColour& colour)
{
    ASSERT_TRUE(flat(4, 4, colour).SaveFile(path, wxBITMAP_TYPE_PNG));
}

// Samples only the top left pixel, which is enough for the one-colour pictures of writePicture.
// The pointer must not be null and the bitmap must be valid.
wxColour colourOf(const wxBitmap* bitmap)
{
    const wxImage image = bitmap->ConvertToImage();
    return wxColour(image.GetRed(0, 0), image.GetGreen(0, 0), image.GetBlue(0, 0));
}

wxFileName folderOf(const std::filesystem::path& path)
{
    // DirName takes the whole string as a folder. The plain wxFileName constructor would read the
    // last part, such as "wxpreview", as a file name.
    return wxFileName::DirName(path.string());
}

// The error of the call, as (code, text).
template <class Call> std::pair<std::int32_t, std::string> errorOf(Call&& call)
{
    // Only CwxPreviewError is turned into a pair; any other exception passes through to the test
    // framework. A call that does not throw gives -1 and "no error", so a comparison with an
    // expected error fails and shows why.
    try {
        call();
    } catch (const CwxPreviewError& error) {
        return {error.getCode(), error.what()};
    }
    return {-1, "no error"};
}

// Each test gets its own fixture object, so folders and cached pictures do not carry over from one
// test to the next. SetUp creates both folders first, since saving a picture does not create them.
class Skin : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(skinDir.path() / "wxpreview");
        std::filesystem::create_directories(skinDir.path() / "default");
        manager->setSkinPath(folderOf(skin()));
        manager->setOverrideFolder(folderOf(override()));
    }
    std::filesystem::path skin() const { return skinDir.path() / "wxpreview"; }
    std::filesystem::path override() const { return skinDir.path() / "default"; }

    // Declared before the manager, so it is destroyed after the fixture has let go of the manager.
    testsupport::TempDir skinDir;
    orvo::P<CSkinManager> manager = orvo::createObject<CSkinManager>();
};

TEST_F(Skin, EachNameIsReadOnce)
{
    writePicture((skin() / "a.png").string(), *wxRED);
    wxBitmap* first = manager->getBitmap("a.png");
    ASSERT_TRUE(first && first->IsOk());
    // The same path now holds another colour. The pointer check alone would also pass if the
    // manager refilled the same object from the file; the colour check rules that out.
    writePicture((skin() / "a.png").string(), *wxBLUE);
    EXPECT_EQ(manager->getBitmap("a.png"), first) << "the same object";
    EXPECT_EQ(colourOf(manager->getBitmap("a.png")), *wxRED) << "the file is not read again";
}

TEST_F(Skin, TheOverrideFolderWinsButTheSkinFolderDecides)
{
    writePicture((skin() / "both.png").string(), *wxRED);
    writePicture((override() / "both.png").string(), *wxGREEN);
    EXPECT_EQ(colourOf(manager->getBitmap("both.png")), *wxGREEN);

    // The name exists only in the override folder, and the lookup must still fail. The expected
    // text names the path in the skin folder, not the one in the override folder.
    writePicture((override() / "only.png").string(), *wxGREEN);
    const std::string expected = "invalid filename: " + (skin() / "only.png").string();
    EXPECT_EQ(errorOf([&] { manager->getBitmap("only.png"); }),
              std::make_pair(std::int32_t(CwxPreviewError::kInvalidSkinFile), expected));

    // An override folder that does not exist is passed over.
    manager->setOverrideFolder(folderOf(skinDir.path() / "missing"));
    // A name not asked for before, so the answer cannot come from the cache.
    writePicture((skin() / "plain.png").string(), *wxRED);
    EXPECT_EQ(colourOf(manager->getBitmap("plain.png")), *wxRED);
}

TEST_F(Skin, AnUnreadableFileFailsAndIsNotKept)
{
    const std::string path = (skin() / "broken.png").string();
    skinDir.write("wxpreview/broken.png", "not a picture");
    EXPECT_EQ(errorOf([&] { manager->getBitmap("broken.png"); }),
              std::make_pair(std::int32_t(CwxPreviewError::kInvalidSkinFile), "invalid filename: " + path));
    // Replaces the bad file under the same name. Had the failure been remembered, the next call
    // could not return the blue picture.
    writePicture(path, *wxBLUE);
    const wxBitmap* bitmap = manager->getBitmap("broken.png");
    ASSERT_TRUE(bitmap && bitmap->IsOk()) << "nothing was cached by the failure";
    EXPECT_EQ(colourOf(bitmap), *wxBLUE);
}

TEST_F(Skin, AnalyzerColours)
{
    EXPECT_EQ(manager->getColour("audio_analyzer_top"), wxColour(26, 182, 255));
    EXPECT_EQ(manager->getColour("audio_analyzer_bottom"), wxColour(0, 51, 179));
    EXPECT_EQ(manager->getColour("audio_analyzer_peak"), wxColour(26, 182, 255));
    // An unknown name gives black rather than an error, unlike an unknown picture name.
    EXPECT_EQ(manager->getColour("no_such_colour"), *wxBLACK);
}

TEST(PreviewHelpers, TimeTexts)
{
    struct Case {
        double seconds;
        const char* hms;
        const char* ms;
    };
    // Fractions are cut, not rounded: 75.9 gives 01:15, and 3599.9 stays at 59:59. Without an
    // hours field the minutes run past 59, so 3725 seconds are 01:02:05 in one form and 62:05 in
    // the other.
    for (const Case& c : {Case{0, "00:00:00", "00:00"}, Case{75.9, "00:01:15", "01:15"},
                          Case{100, "00:01:40", "01:40"}, Case{3599.9, "00:59:59", "59:59"},
                          Case{3600, "01:00:00", "60:00"}, Case{3725, "01:02:05", "62:05"}}) {
        EXPECT_EQ(formatTimeHMS(c.seconds), c.hms) << c.seconds;
        EXPECT_EQ(formatTimeMS(c.seconds), c.ms) << c.seconds;
    }
}

TEST(PreviewHelpers, CapAlphaIsAMinimum)
{
    // 13 bytes: one block of 8, then 5 one by one; the 14th is outside.
    std::vector<std::uint8_t> plane = {0, 50, 99, 100, 101, 200, 255, 7, 255, 100, 150, 3, 180, 222};
    const std::vector<std::uint8_t> original = plane;
    // Values above 100 drop to 100 and lower ones stay, so 99 is kept and 101 becomes 100. The
    // last value, 222, lies past the count and must survive.
    capAlpha(plane.data(), 13, 100);
    EXPECT_EQ(plane,
              (std::vector<std::uint8_t>{0, 50, 99, 100, 100, 100, 100, 7, 100, 100, 100, 3, 100, 222}));

    plane = original;
    capAlpha(plane.data(), 13, 255);
    EXPECT_EQ(plane, original);
    // A count of zero or less must touch nothing. With a cap of 0, a nonzero byte that was reached
    // would turn to 0 and show up in the comparison.
    capAlpha(plane.data(), 0, 0);
    capAlpha(plane.data(), -4, 0);
    EXPECT_EQ(plane, original);
}

TEST(PreviewHelpers, CoverScalingCentresAndCuts)
{
    // Four quarters of distinct colours across the picture's long side.
    const auto quarters = [](int width, int height, bool across) {
        wxImage image(width, height);
        const unsigned char values[4] = {10, 80, 160, 240};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Integer division gives the quarter, 0 to 3. At a width of 200, x = 99 gives 396
                // / 200 = 1 and x = 100 gives 2.
                const int q = across ? x * 4 / width : y * 4 / height;
                image.SetRGB(x, y, values[q], 0, 0);
            }
        return image;
    };
    // 200 x 100 into 100 x 100: the factor 1.0, drawn at (-50, 0), so the
    // outer quarters are cut off.
    const wxBitmap wide = scaleBitmapToSize(wxBitmap(quarters(200, 100, true)), wxSize(100, 100));
    ASSERT_EQ(wide.GetSize(), wxSize(100, 100));
    EXPECT_EQ(wide.GetDepth(), 32);
    const wxImage w = wide.ConvertToImage();
    // Target column x shows source column x + 50. Columns 0 and 49 come from 50 and 99, in the
    // second quarter; 50 and 99 come from 100 and 149, in the third.
    EXPECT_EQ(w.GetRed(0, 50), 80);
    EXPECT_EQ(w.GetRed(49, 50), 80);
    EXPECT_EQ(w.GetRed(50, 50), 160);
    EXPECT_EQ(w.GetRed(99, 0), 160);
    // The source picture was built without alpha, so the channel comes from the scaling.
    ASSERT_TRUE(w.HasAlpha());
    EXPECT_EQ(w.GetAlpha(0, 0), 255);

    // 100 x 200 into 200 x 100: the factor 2 of the width, cut at the top
    // and the bottom.
    const wxImage tall = scaleImageToSize(quarters(100, 200, false), wxSize(200, 100));
    ASSERT_EQ(tall.GetSize(), wxSize(200, 100));
    // The scaled picture is 200 x 400 and starts at row -150. Row 0 shows scaled row 150, about
    // source row 75 in the second quarter; row 99 shows 249, about source row 124 in the third.
    EXPECT_EQ(tall.GetRed(100, 0), 80);
    EXPECT_EQ(tall.GetRed(100, 99), 160);

    // Smaller pictures grow to cover.
    const wxImage grown = scaleImageToSize(flat(16, 9, *wxRED), wxSize(64, 64));
    // Covering 64 x 64 from 16 x 9 takes the factor of the height, 64 / 9. The width's factor of 4
    // would fill only 36 rows. The opposite corners show that no edge is left bare.
    EXPECT_EQ(grown.GetRed(0, 0), 255);
    EXPECT_EQ(grown.GetAlpha(63, 63), 255);

    // An empty target size gives an invalid image, not an exception.
    EXPECT_FALSE(scaleImageToSize(flat(4, 4, *wxRED), wxSize(0, 10)).IsOk());
}

// --- the generated skin ------------------------------------------------------

const char* const kSkinFiles[] = {
    "background.png",
    "borderbackground.png",
    "bottom_strip.png",
    "bg_playerpanel.png",
    "big_play_button.png",
    "big_play_button_hover.png",
    "small_play_button.png",
    "small_play_button_hover.png",
    "small_pause_button.png",
    "small_pause_button_hover.png",
    "small_stop_button.png",
    "small_stop_button_hover.png",
    "slider_middle.png",
    "slider_right.png",
    "slider_left.png",
    "slider_thumb.png",
    "slider_thumb_highlight.png",
    "slider_fill_left.png",
    "slider_fill_middle.png",
    "volume_middle.png",
    "volume_right.png",
    "volume_left.png",
    "volume_thumb.png",
    "volume_thumb_hover.png",
    "volume_fill_left.png",
    "volume_fill_middle.png",
};

TEST(GeneratedSkin, EveryPictureLoadsWithAlpha)
{
    ASSERT_EQ(std::size(kSkinFiles), 26u);
    const std::filesystem::path folder = VELMORA_PREVIEW_SKIN_DIR;
    // Counts the PNG files directly in the folder, each comparison adding 0 or 1. Together with
    // the loop over the names below, an extra picture as well as a missing one is noticed.
    std::size_t pictures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        pictures += entry.path().extension() == ".png";
    EXPECT_EQ(pictures, 26u) << "no picture the player does not name";
    for (const char* name : kSkinFiles) {
        wxImage image;
        ASSERT_TRUE(image.LoadFile((folder / name).string(), wxBITMAP_TYPE_PNG)) << name;
        // wx leaves out an alpha channel that is opaque everywhere, so the
        // file says it: colour type 6, RGBA, in its header.
        const std::string bytes = testsupport::readFile(folder / name);
        // The colour type is at offset 25: 8 bytes of signature, 8 of chunk length and type, 8 of
        // width and height, 1 of bit depth. The size check keeps the index inside the string.
        ASSERT_GT(bytes.size(), 25u) << name;
        EXPECT_EQ(bytes[25], 6) << name << " has no alpha channel";
    }
    // The sizes the player's layout depends on.
    const auto size = [&](const char* name) {
        wxImage image((folder / name).string(), wxBITMAP_TYPE_PNG);
        return image.GetSize();
    };
    EXPECT_EQ(size("bottom_strip.png").y, 36);
    EXPECT_EQ(size("bg_playerpanel.png").y, size("small_play_button.png").y)
        << "the small buttons sit at the panel's top";
    // End pieces of at most 31 pixels together leave at least 34 of the 65 for the track.
    EXPECT_LT(size("volume_left.png").x + size("volume_right.png").x, 32)
        << "the 65-pixel volume bar has a track";
    EXPECT_EQ(size("slider_fill_left.png").x, size("slider_thumb.png").x);
}

TEST(GeneratedSkin, TheToolDrawsItAgainByteForByte)
{
    testsupport::TempDir out;
    testsupport::ChildProcess tool(VELMORA_PYTHON, {VELMORA_PREVIEW_SKIN_TOOL, out.path().string()});
    // Waits for the tool to end before its pictures are read; a nonzero exit code stops the test
    // here.
    ASSERT_EQ(tool.wait(), 0);
    const std::filesystem::path committed = VELMORA_PREVIEW_SKIN_DIR;
    for (const char* name : kSkinFiles) {
        const std::string drawn = testsupport::readFile(out.path() / "skins" / "wxpreview" / name);
        // Two empty strings would compare equal, so an empty result has to fail before the
        // comparison.
        ASSERT_FALSE(drawn.empty()) << name;
        // EXPECT_TRUE on the comparison keeps the raw picture bytes out of the failure message,
        // which EXPECT_EQ would print. The loop goes on, so every differing picture is named.
        EXPECT_TRUE(drawn == testsupport::readFile(committed / name))
            << name << " differs from the committed one";
    }
}

} // namespace
