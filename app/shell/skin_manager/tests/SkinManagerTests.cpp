// The application skin manager: colours, the bitmap cache with its keys,
// mirroring, sizes, tints, the icon, animations and the shipped skin files.

#include "SkinTestSupport.h"

#include "graphics/animation/Animation.h"
#include "halv/Error.h"
#include "halv/SkinManager.h"
#include "testsupport/TempDir.h"

#include <wx/filename.h>
#include <wx/settings.h>

#include <string>

using halv::CSkinManager;
using testsupport::TempDir;

namespace {

// Gives each test a temporary skin folder and a manager of its own, so no cached bitmap or
// animation passes from one test to the next.
class SkinManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes first because the manager's constructor asks wx for a system colour, which needs
        // the GUI.
        REQUIRE_DISPLAY();
        manager = orvo::createObject<CSkinManager>(wxFileName::DirName(dir.path().string()));
    }

    void writePicture(const std::string& name, const wxImage& image)
    {
        skintest::writeFile(dir.file(name), skintest::encodeImage(image, wxBITMAP_TYPE_PNG));
    }

    // Declared before the manager so that it is destroyed after it: the folder outlasts the object
    // that reads from it.
    TempDir dir;
    orvo::P<CSkinManager> manager;
};

// 4 x 2: the top-left pixel red, the rest black.
wxImage cornerImage()
{
    // One red pixel in a corner tells the four mirrorings apart: it ends at (0, 0), (3, 0), (0, 1)
    // or (3, 1).
    wxImage image = skintest::solidImage(4, 2, 0, 0, 0);
    image.SetRGB(0, 0, 255, 0, 0);
    return image;
}

bool isRed(const wxImage& image, int x, int y)
{
    // An exact comparison will do, since PNG keeps the pixels without loss.
    return image.GetRed(x, y) == 255 && image.GetGreen(x, y) == 0 && image.GetBlue(x, y) == 0;
}

} // namespace

TEST_F(SkinManagerTest, ColourTableHoldsTheFixedColoursAndTheSystemFace)
{
    const struct {
        int index;
        wxColour colour;
    } cases[] = {
        {0, wxColour(155, 155, 155)},
        {6, wxColour(114, 190, 84)},
        {11, wxColour(0, 0, 0)},
        {16, *wxWHITE},
        {18, *wxBLACK},
        {20, wxColour(92, 195, 240)},
        {26, wxColour(233, 233, 233)},
        {27, wxColour(233, 233, 233)},
        {28, wxColour(233, 233, 233)},
        {31, wxColour(140, 140, 140)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(manager->getColour(c.index), c.colour) << "colour " << c.index;
    }
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_3DFACE);
    // Compared without alpha, because the manager forces the face colour opaque whatever the
    // system reports; the next line checks that part.
    EXPECT_EQ(manager->getColour(halv::kSkinMainFrame).GetRGB(), face.GetRGB());
    EXPECT_EQ(manager->getColour(halv::kSkinMainFrame).Alpha(), wxALPHA_OPAQUE);
    // The nearest indices on either side of the valid range 0..31.
    for (int index : {-1, 32}) {
        try {
            manager->getColour(index);
            // ADD_FAILURE lets the loop go on, so the second index is still tried when the first
            // gives no error.
            ADD_FAILURE() << "no error for colour " << index;
        } catch (const halv::CError& error) {
            EXPECT_EQ(error.getCode(), halv::CError::kInternalError);
        }
    }
}

TEST_F(SkinManagerTest, MirrorFlagsMakeSeparateCacheEntries)
{
    writePicture("button.png", cornerImage());
    auto plain = manager->getBitmap("button.png", false, false, wxSize(-1, -1));
    auto mirrored = manager->getBitmap("button.png", false, true, wxSize(-1, -1));
    EXPECT_TRUE(manager->hasCachedBitmap("button.png,0,0"));
    EXPECT_TRUE(manager->hasCachedBitmap("button.png,0,1"));
    // Has to stand before the vertically mirrored picture is asked for further down, which would
    // add this very entry.
    EXPECT_FALSE(manager->hasCachedBitmap("button.png,1,0"));
    EXPECT_FALSE(plain->isOwned());
    EXPECT_NE(plain->getBitmap(), mirrored->getBitmap());
    // The same key gives the same cached bitmap again.
    EXPECT_EQ(manager->getBitmap("button.png", false, false, wxSize(-1, -1))->getBitmap(),
              plain->getBitmap());
    // The short overload passes false for both mirrors and so ends at the same key,
    // "button.png,0,0".
    EXPECT_EQ(manager->getBitmap("button.png")->getBitmap(), plain->getBitmap());

    EXPECT_TRUE(isRed(plain->getBitmap()->ConvertToImage(), 0, 0));
    // The picture is 4 wide, so swapping left and right takes x 0 to 3; it is 2 high, so the
    // vertical mirror below takes y 0 to 1.
    EXPECT_TRUE(isRed(mirrored->getBitmap()->ConvertToImage(), 3, 0));
    EXPECT_TRUE(isRed(
        manager->getBitmap("button.png", true, false, wxSize(-1, -1))->getBitmap()->ConvertToImage(), 0, 1));
    EXPECT_TRUE(isRed(
        manager->getBitmap("button.png", true, true, wxSize(-1, -1))->getBitmap()->ConvertToImage(), 3, 1));
}

TEST_F(SkinManagerTest, SizesScaleCopiesAndLeaveTheCacheAlone)
{
    writePicture("wide.png", skintest::solidImage(200, 50, 10, 20, 30));
    // Covers both scaling branches of getBitmap and the two ways to ask for no scaling: an extent
    // of 0 counts as missing, just like -1.
    const struct {
        wxSize asked;
        wxSize expected;
        bool owned;
    } cases[] = {
        {wxSize(100, -1), wxSize(100, 50), true}, // one extent: exact, aspect not kept
        {wxSize(-1, 80), wxSize(200, 80), true},
        {wxSize(100, 100), wxSize(100, 25), true}, // both: fitted, aspect kept
        {wxSize(-1, -1), wxSize(200, 50), false},  // the cached bitmap itself
        {wxSize(0, 0), wxSize(200, 50), false},
    };
    for (const auto& c : cases) {
        auto result = manager->getBitmap("wide.png", false, false, c.asked);
        EXPECT_EQ(result->getBitmap()->GetSize(), c.expected) << c.asked.x << "x" << c.asked.y;
        EXPECT_EQ(result->isOwned(), c.owned) << c.asked.x << "x" << c.asked.y;
    }
    // Asked again after the scaled copies were made: the cached picture must still have its stored
    // size.
    EXPECT_EQ(manager->getBitmap("wide.png")->getBitmap()->GetSize(), wxSize(200, 50));
}

// The fit halves 240 x 180 to 120 x 90. The second file has the same pixels under another name and
// keeps its size, so it is the name that decides.
TEST_F(SkinManagerTest, MonitorIsCachedFittedInto120)
{
    writePicture("monitor.png", skintest::solidImage(240, 180, 50, 50, 50));
    writePicture("other.png", skintest::solidImage(240, 180, 50, 50, 50));
    EXPECT_EQ(manager->getBitmap("monitor.png")->getBitmap()->GetSize(), wxSize(120, 90));
    EXPECT_EQ(manager->getBitmap("other.png")->getBitmap()->GetSize(), wxSize(240, 180));
}

TEST_F(SkinManagerTest, MissingFileThrowsMissingResourceAndCachesNothing)
{
    try {
        manager->getBitmap("x.png");
        FAIL() << "no error";
    } catch (const halv::CError& error) {
        EXPECT_EQ(error.getCode(), 4);
        EXPECT_STREQ(error.getWhat(), "MissingResource");
        EXPECT_STREQ(error.getString(), "Could not load needed resourcefile \"x.png\"");
    }
    // The error leaves cachedBitmap before the entry is made, so the failed name must not show up
    // in the cache.
    EXPECT_FALSE(manager->hasCachedBitmap("x.png,0,0"));
    // Tinting fetches its skin picture through getBitmap, so the same error passes through to the
    // caller.
    EXPECT_THROW(manager->getTintedBitmap("x.png", *wxRED), halv::CError);
}

TEST_F(SkinManagerTest, UndecodableFileGivesAnInvalidCachedBitmap)
{
    skintest::writeFile(dir.file("broken.png"), "not a picture");
    // A size is asked for on purpose: an invalid bitmap must skip the scaling and come back as the
    // cached one.
    auto result = manager->getBitmap("broken.png", false, false, wxSize(50, 50));
    EXPECT_FALSE(result->getBitmap()->IsOk());
    EXPECT_TRUE(manager->hasCachedBitmap("broken.png,0,0"));
}

// The products are cut to whole numbers: 255 x 255 / 256 gives 254, 128 x 255 / 256 gives 127 and
// 128 x 128 / 256 gives 64. The second pixel's green 30 and blue 40 must have no influence.
TEST_F(SkinManagerTest, TintsScaleTheColourByTheRedLevel)
{
    wxImage image = skintest::solidImage(2, 1, 255, 0, 0);
    image.SetRGB(1, 0, 128, 30, 40);
    // SetAlpha needs an alpha channel, and a new wxImage has none until this call.
    image.InitAlpha();
    image.SetAlpha(0, 0, 200);
    image.SetAlpha(1, 0, 7);
    writePicture("tint.png", image);

    // Fetched and converted in one expression, since the tinted bitmap is owned by the temporary
    // wrapper and dies with it at the semicolon.
    const wxImage tinted =
        manager->getTintedBitmap("tint.png", wxColour(255, 0, 0))->getBitmap()->ConvertToImage();
    EXPECT_FALSE(tinted.HasAlpha());
    EXPECT_EQ(tinted.GetRed(0, 0), 254);
    EXPECT_EQ(tinted.GetRed(1, 0), 127);
    EXPECT_EQ(tinted.GetGreen(1, 0), 0);
    EXPECT_EQ(tinted.GetBlue(1, 0), 0);

    const wxImage alpha =
        manager->getTintedAlphaBitmap("tint.png", wxColour(0, 255, 128))->getBitmap()->ConvertToImage();
    ASSERT_TRUE(alpha.HasAlpha());
    // The alpha values come from the skin picture unchanged; the tint scales the colour channels
    // alone.
    EXPECT_EQ(alpha.GetAlpha(0, 0), 200);
    EXPECT_EQ(alpha.GetAlpha(1, 0), 7);
    EXPECT_EQ(alpha.GetGreen(0, 0), 254);
    EXPECT_EQ(alpha.GetBlue(1, 0), 64);
}

// Takes one manager through the three outcomes: no file, a file whose entry has to be scaled, and
// a file that is no icon. This works because getApplicationIcon keeps nothing and reads the file
// at each call.
TEST_F(SkinManagerTest, ApplicationIconIsTheSixteenPixelEntry)
{
    EXPECT_EQ(manager->getApplicationIcon(), nullptr);
    wxImage large = skintest::solidImage(32, 32, 0, 0, 255);
    // The file holds a single 32 x 32 entry, so the search for 16 x 16 finds nothing and the first
    // entry is scaled.
    large.SaveFile(dir.file("ostrevan.ico"), wxBITMAP_TYPE_ICO);
    auto scaled = manager->getApplicationIcon();
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(scaled->GetWidth(), 16);
    EXPECT_EQ(scaled->GetHeight(), 16);
    skintest::writeFile(dir.file("ostrevan.ico"), "no icon");
    EXPECT_EQ(manager->getApplicationIcon(), nullptr);
}

TEST_F(SkinManagerTest, AnimationsAreSharedLoopedAndSized)
{
    const std::string frame =
        skintest::encodeImage(skintest::solidImage(60, 30, 0, 200, 0), wxBITMAP_TYPE_PNG);
    // The three files have the same content, so differences in size and looping can come from the
    // file name alone.
    const std::string archive = skintest::makeZip({{"1.png", frame}, {"2.png", frame}});
    for (const char* name : {"insert_disc.anm", "fileopenanimation.anm", "burn.anm"}) {
        skintest::writeFile(dir.file(name), archive);
    }
    auto disc = manager->getAnimation("insert_disc.anm", 100);
    EXPECT_TRUE(disc->isLoop());
    EXPECT_EQ(disc->getWidth(), 120);
    EXPECT_EQ(disc->getDelay(), 100);
    // The other delay does not make a second animation: the cache goes by name.
    EXPECT_EQ(manager->getAnimation("insert_disc.anm", 50).get(), disc.get());

    auto open = manager->getAnimation("fileopenanimation.anm", -1);
    EXPECT_FALSE(open->isLoop());
    // The frame's own 60 x 30 shows that this name is loaded unscaled, while "burn.anm" below is
    // brought to 120 x 120.
    EXPECT_EQ(open->getWidth(), 60);
    EXPECT_EQ(open->getHeight(), 30);
    EXPECT_EQ(manager->getAnimation("burn.anm", -1)->getHeight(), 120);

    // A missing animation does not throw as a missing bitmap does; it comes back empty and is
    // shared from the cache like the others.
    auto missing = manager->getAnimation("nothing.anm", -1);
    EXPECT_TRUE(missing->isEmpty());
    EXPECT_EQ(manager->getAnimation("nothing.anm", -1).get(), missing.get());
}

TEST(SkinManagerSingleton, SameManagerEveryTime)
{
    REQUIRE_DISPLAY();
    // No skin folder is set here, which is enough because the test compares the pointers and loads
    // no file.
    const orvo::P<CSkinManager>& first = halv::getSkinManager();
    ASSERT_TRUE(first);
    EXPECT_EQ(halv::getSkinManager().get(), first.get());
}

// Every skin file that the program names exists in the data tree and loads.
TEST(ShippedSkin, EveryNamedFileLoads)
{
    REQUIRE_DISPLAY();
    auto manager = orvo::createObject<CSkinManager>(wxFileName::DirName(VELMORA_DATA_DIR "/skins/default"));
    std::vector<std::string> bitmaps = {
        "32x32_select_target_format.png",
        "32x32_select_filesize.png",
        "32x32_choose_output_filename.png",
        "32x32_slideshow_settings.png",
        "32x32_format_wmv.png",
        "48x48_format_wmv.png",
        "monitor.png",
    };
    // Five buttons in three states add 15 names to the seven above.
    for (const char* button : {"72x72_finishedEncoding_play", "72x72_openfolder", "72x72_openweb",
                               "72x72_newProject", "72x72_openProject"}) {
        for (const char* state : {"", "_hover", "_pressed"}) {
            bitmaps.push_back(std::string(button) + state + ".png");
        }
    }
    for (const std::string& name : bitmaps) {
        // A missing file throws here and ends the test at that name, while one that does not
        // decode fails the check below and lets the loop go on.
        auto bitmap = manager->getBitmap(name);
        EXPECT_TRUE(bitmap->getBitmap()->IsOk()) << name;
    }
    EXPECT_EQ(manager->getBitmap("32x32_select_filesize.png")->getBitmap()->GetSize(), wxSize(32, 32));
    EXPECT_EQ(manager->getBitmap("72x72_openweb_hover.png")->getBitmap()->GetSize(), wxSize(72, 72));
    EXPECT_EQ(manager->getBitmap("48x48_format_wmv.png")->getBitmap()->GetSize(), wxSize(48, 48));

    // The monitor's screen lies at x 30, y 13, 62 x 76 of the fitted picture:
    // dark inside, the frame around it.
    const wxImage monitor = manager->getBitmap("monitor.png")->getBitmap()->ConvertToImage();
    EXPECT_LE(monitor.GetWidth(), 120);
    EXPECT_LE(monitor.GetHeight(), 120);
    // The sum of the three channels, 0 to 765, so the limits below are written as three times a
    // mean level.
    const auto brightness = [&](int x, int y) {
        return monitor.GetRed(x, y) + monitor.GetGreen(x, y) + monitor.GetBlue(x, y);
    };
    // The four corner pixels of the screen and one inside: the last column is 30 + 62 - 1 = 91,
    // the last row 13 + 76 - 1 = 88.
    for (auto [x, y] : {std::pair{30, 13}, {91, 13}, {30, 88}, {91, 88}, {60, 50}}) {
        EXPECT_LT(brightness(x, y), 3 * 90) << x << "," << y;
        EXPECT_EQ(monitor.GetAlpha(x, y), 255) << x << "," << y;
    }
    // One pixel beyond each edge of the screen, on the left, right, top and bottom, where the
    // bright frame must begin.
    for (auto [x, y] : {std::pair{29, 50}, {92, 50}, {60, 12}, {60, 89}}) {
        EXPECT_GT(brightness(x, y), 3 * 150) << x << "," << y;
    }

    auto icon = manager->getApplicationIcon();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetWidth(), 16);

    for (const char* name :
         {"fileopenanimation.anm", "fileuploadanimation.anm", "insert_disc.anm", "burn.anm", "burndone.anm",
          "burnfailed.anm", "preparing.anm", "inactive.anm", "erase_disc.anm"}) {
        auto animation = manager->getAnimation(name, -1);
        EXPECT_FALSE(animation->isEmpty()) << name;
        // A single frame would load as well but show no movement, hence at least two.
        EXPECT_GE(animation->getFrameCount(), 2u) << name;
    }
    EXPECT_TRUE(manager->getAnimation("insert_disc.anm", -1)->isLoop());
    EXPECT_EQ(manager->getAnimation("erase_disc.anm", -1)->getWidth(), 120);

    // Lies outside the manager's skin folder, so it is loaded directly; wx can read it because the
    // manager's constructor has seen to the PNG handler.
    const wxString art = VELMORA_DATA_DIR "/skins/graphics/22x22_ClickImage.png";
    wxImage click(art);
    ASSERT_TRUE(click.IsOk());
    EXPECT_EQ(click.GetSize(), wxSize(22, 22));
}
