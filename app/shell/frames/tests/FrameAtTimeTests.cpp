// The frame of the show over real track items and the application object of
// the built data tree (its plug-in gives the output format, its skin folder
// the gradient), in a child process with a private environment.

#include "graphics/DocumentFrames.h"
#include "graphics/GraphicContainer.h"
#include "graphics/GraphicFigures.h"
#include "halv/CreditsWizardResult.h"
#include "halv/Error.h"
#include "halv/HalvernApp.h"
#include "halv/ItemThumbnails.h"
#include "halv/JUXVideo.h"
#include "halv/ShowFrameRendering.h"
#include "halv/TrackListBoxCreditsItem.h"
#include "halv/TrackListBoxPictureItem.h"
#include "halv/TrackListBoxVideoClipItem.h"

#include "../../tests/AppTestSupport.h"
#include "VideoTestSupport.h"
#include "testsupport/AppEnvironment.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/CreditsPages.h"
#include "testsupport/TempDir.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/image.h>

#include <algorithm>
#include <cstdio>

namespace {

// PNG keeps the levels exactly, which lets the checks below compare colours without a tolerance. A
// failed save is recorded and the path is returned all the same.
wxString writePicture(const testsupport::TempDir& dir, const char* name, int width, int height,
                      unsigned char r, unsigned char g, unsigned char b)
{
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), r, g, b);
    const wxString path = wxString::FromUTF8((dir.path() / name).string());
    EXPECT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG));
    return path;
}

// Start and end are timeline seconds. The file need not exist for an item whose duration alone is
// used, as in the ItemDurations test.
orvo::P<halv::CDynamicRowListBoxRowItem> pictureItem(const wxString& path, double start, double end)
{
    return orvo::createObject<halv::CTrackListBoxPictureItem>(nullptr, nullptr, wxFileName(path), start, end);
}

// Runs in the child that runRole starts. Failed checks are collected there and reach the parent
// through the exit code, together with the word printed at the end.
TESTSUPPORT_CHILD_ROLE(frameAtTime)
{
    testsupport::TempDir dir;
    // The size belongs to the plug-in, so positions in the frame are worked out from W and H and
    // not written as fixed pixels.
    const halv::OutputFormat output = halv::queryOutputFormat();
    const int W = output.width;
    const int H = output.height;
    EXPECT_GT(W, 0);
    EXPECT_EQ(H, static_cast<int>(W / output.aspect));
    const wxColour grey(128, 128, 128);

    // No item at the time.
    EXPECT_EQ(halv::renderFrameAtTime({}, 1.0, nullptr, true, false, true, grey), nullptr);

    // A picture that failed to load is left out.
    const wxString red = writePicture(dir, "red.png", 320, 180, 200, 0, 0);
    const orvo::P<halv::CDynamicRowListBoxRowItem> failed = pictureItem(red, 0, 5);
    // The file itself is readable, so the flag alone can keep this picture out of the frame.
    static_cast<halv::CTrackListBoxPictureItem*>(failed.get())->setLoadFailed();
    EXPECT_EQ(halv::renderFrameAtTime({failed}, 1.0, nullptr, true, false, true, grey), nullptr);

    // One picture narrower than the output: bars of the tinted gradient.
    const wxString portrait = writePicture(dir, "portrait.png", 100, 200, 0, 200, 0);
    // The picture is half as wide as it is high, which leaves bars at the left and the right.
    const std::unique_ptr<wxBitmap> single =
        halv::renderFrameAtTime({pictureItem(portrait, 0, 5)}, 1.0, nullptr, true, false, true, grey);
    if (single) {
        const wxImage image = single->ConvertToImage();
        EXPECT_EQ(image.GetSize(), wxSize(W, H));
        EXPECT_EQ(image.GetGreen(W / 2, H / 2), 200);
        // Column 20 lies in the left bar, well away from the picture. A level above 0 shows that
        // the gradient was drawn and the bar is not just black.
        EXPECT_GT(image.GetRed(20, H / 2), 0) << "the gradient";
        EXPECT_EQ(image.GetRed(20, H / 2), image.GetBlue(20, H / 2)) << "tinted grey";
        EXPECT_TRUE(image.SaveFile(testsupport::testOutputFolder() + "/shell_frame_letterboxed.png",
                                   wxBITMAP_TYPE_PNG));
    } else {
        ADD_FAILURE() << "no frame";
    }

    // Two pictures during a transition: the diagonal split with the overlay
    // centred.
    const wxString blue = writePicture(dir, "blue.png", 320, 180, 0, 0, 250);
    wxImage overlayImage(100, 50);
    overlayImage.SetRGB(wxRect(0, 0, 100, 50), 250, 250, 0);
    const wxBitmap overlay(overlayImage);
    // At 4.5 s both items are present, the first until 5 and the second from 4. Their order in the
    // list makes red the first frame of the split.
    const std::unique_ptr<wxBitmap> split = halv::renderFrameAtTime(
        {pictureItem(red, 0, 5), pictureItem(blue, 4, 9)}, 4.5, &overlay, true, false, true, grey);
    if (split) {
        const wxImage image = split->ConvertToImage();
        EXPECT_EQ(image.GetSize(), wxSize(W, H));
        EXPECT_EQ(image.GetRed(50, H - 20), 200) << "first below the diagonal";
        EXPECT_EQ(image.GetBlue(W - 20, 50), 250) << "second above it";
        // The seam crosses row y at x0 = y / H * W; the overlay covers the
        // 100 x 50 around the centre.
        const int y = H / 2 - 40;
        // The row is 40 above the centre and the overlay reaches only 25 above it, so the seam is
        // bare here. With 720 x 576 the row is 248 and the seam crosses it at 310.
        const int x0 = static_cast<int>(static_cast<double>(y) / H * W);
        // Red and blue are both 0 only if neither picture covers this pixel.
        EXPECT_EQ(image.GetRed(x0, y) + image.GetBlue(x0, y), 0) << "the seam";
        EXPECT_EQ(image.GetRed(x0 - 20, y), 200);
        EXPECT_EQ(image.GetBlue(x0 + 20, y), 250);
        EXPECT_EQ(image.GetRed(W / 2, H / 2), 250) << "overlay over the seam";
        // Neither picture has any green, so green marks the overlay. Its top-left pixel and the
        // one to the left of it fix the centring to the pixel.
        EXPECT_EQ(image.GetGreen((W - 100) / 2, (H - 50) / 2), 250);
        EXPECT_EQ(image.GetGreen((W - 100) / 2 - 1, (H - 50) / 2), 0);
        EXPECT_TRUE(
            image.SaveFile(testsupport::testOutputFolder() + "/shell_frame_split.png", wxBITMAP_TYPE_PNG));
    } else {
        ADD_FAILURE() << "no split frame";
    }

    std::printf("rendered\n");
    return ::testing::Test::HasFailure() ? 1 : 0;
}

// The end follows from the duration of the credits, so the item covers exactly their running time.
orvo::P<halv::CDynamicRowListBoxRowItem> creditsItem(halv::CCreditsWizardResult* credits, double start)
{
    return orvo::createObject<halv::CTrackListBoxCreditsItem>(nullptr, credits, start,
                                                              start + credits->getDuration());
}

using testsupport::barsPage;
using testsupport::rowBrightness;

TESTSUPPORT_CHILD_ROLE(creditsFrames)
{
    testsupport::TempDir dir;
    const halv::OutputFormat output = halv::queryOutputFormat();
    const int W = output.width;
    const int H = output.height;
    const wxColour grey(128, 128, 128);
    const double aspect = halv::getApp()->getAspectRatioValue();
    // Height of one screen in document units, where the width counts as 100. At 16 / 9 it is
    // 56.25.
    const double screen = 100 / aspect;

    // Fading credits over a colour: two pages, 3 s each, without fades.
    const orvo::P<halv::CCreditsWizardResult> fading = testsupport::twoPageFadingCredits(screen);
    const auto fadingItem = creditsItem(fading.get(), 10);
    // The item starts at 10, so 11.5 is 1.5 s into the credits and on the first page, and 14.5 is
    // 4.5 s into them and on the second.
    const std::unique_ptr<wxBitmap> first =
        halv::renderFrameAtTime({fadingItem}, 11.5, nullptr, true, false, true, grey);
    const std::unique_ptr<wxBitmap> second =
        halv::renderFrameAtTime({fadingItem}, 14.5, nullptr, true, false, true, grey);
    if (first && second) {
        const wxImage a = first->ConvertToImage();
        const wxImage b = second->ConvertToImage();
        EXPECT_EQ(a.GetSize(), wxSize(W, H));
        EXPECT_FALSE(a.HasAlpha());
        // A pixel in the bottom left corner, away from the bars, shows the background alone.
        EXPECT_NEAR(a.GetBlue(2, H - 3), 160, 3) << "the background colour";
        EXPECT_NEAR(a.GetRed(2, H - 3), 20, 3);
        // Turns the document height 14 into a pixel row: with H = 450 and a screen of 56.25 it is
        // row 112. The two frames are compared with each other, so the background they share does
        // not matter.
        EXPECT_GT(rowBrightness(a, int(14 * H / screen)), rowBrightness(b, int(14 * H / screen)) + 40)
            << "page 1 shows its first bar";
        EXPECT_GT(rowBrightness(b, int(34 * H / screen)), rowBrightness(a, int(34 * H / screen)) + 40)
            << "page 2 its own";
        EXPECT_TRUE(a.SaveFile(testsupport::testOutputFolder() + "/shell_frame_credits_fading.png",
                               wxBITMAP_TYPE_PNG));
    } else {
        ADD_FAILURE() << "no fading frame";
    }

    // Over a picture: the whole picture fills the frame, its right half and
    // its lower rows as well as the top-left corner.
    wxImage halves(320, 180);
    halves.SetRGB(wxRect(0, 0, 160, 180), 200, 0, 0);
    halves.SetRGB(wxRect(160, 0, 160, 180), 0, 200, 0);
    const wxString halvesPath = wxString::FromUTF8((dir.path() / "halves.png").string());
    EXPECT_TRUE(halves.SaveFile(halvesPath, wxBITMAP_TYPE_PNG));
    // A clone, because the original must keep its colour background for the comparisons further
    // down.
    const orvo::P<halv::CCreditsWizardResult> onPicture = halv::CCreditsWizardResult::clone(*fading);
    onPicture->setBackgroundImage(wxFileName(halvesPath));
    const std::unique_ptr<wxBitmap> pictured =
        halv::renderFrameAtTime({creditsItem(onPicture.get(), 0)}, 1.5, nullptr, true, false, true, grey);
    if (pictured) {
        const wxImage image = pictured->ConvertToImage();
        EXPECT_EQ(image.GetSize(), wxSize(W, H));
        // The tolerance of 8 leaves room for the scaling, first to the 600 wide page and then to
        // the output.
        for (const wxPoint at : {wxPoint(W / 4, H - 4), wxPoint(3, 3)}) {
            EXPECT_NEAR(image.GetRed(at.x, at.y), 200, 8) << "left half at " << at.x << "," << at.y;
            EXPECT_NEAR(image.GetGreen(at.x, at.y), 0, 8);
        }
        for (const wxPoint at : {wxPoint(3 * W / 4, H - 4), wxPoint(W - 4, 3)}) {
            EXPECT_NEAR(image.GetGreen(at.x, at.y), 200, 8) << "right half at " << at.x << "," << at.y;
            EXPECT_NEAR(image.GetRed(at.x, at.y), 0, 8);
        }
        // The row close to the bottom has no bar and serves as the measure for the bare picture.
        EXPECT_GT(rowBrightness(image, int(14 * H / screen)), rowBrightness(image, H - 4) + 40)
            << "the page's bar over the picture";
    } else {
        ADD_FAILURE() << "no frame over a picture";
    }
    // The background is made once for the picture; a picture written anew
    // (a size of its own) is read again.
    wxImage blue(160, 90);
    blue.SetRGB(wxRect(0, 0, 160, 90), 0, 0, 200);
    EXPECT_TRUE(blue.SaveFile(halvesPath, wxBITMAP_TYPE_PNG));
    // The credits object, the path and the size are the ones of the frame before, so only the
    // file's stamp tells this request from the cached background.
    const std::unique_ptr<wxBitmap> repainted =
        halv::renderFrameAtTime({creditsItem(onPicture.get(), 0)}, 1.6, nullptr, true, false, true, grey);
    if (repainted)
        EXPECT_NEAR(repainted->ConvertToImage().GetBlue(3, H - 4), 200, 8) << "the new picture";
    else
        ADD_FAILURE() << "no frame over the new picture";

    // Scrolling credits over the pictures: a page one and a half screens
    // high with three bars, 8 s. They lie over the picture, at most 120.
    const wxString dark = writePicture(dir, "dark.png", 320, 180, 10, 10, 10);
    // Type and background stay as create() leaves them, and the checks below count on a scrolling
    // page that lies over the picture.
    const orvo::P<halv::CCreditsWizardResult> scrolling = halv::CCreditsWizardResult::create();
    scrolling->setDuration(8);
    // The middle bar starts at 0.75 of a screen, which is half of the page's height of 1.5
    // screens.
    scrolling->addDocument(barsPage(1.5 * screen, {0.5 * screen, 0.75 * screen, 1.0 * screen}));
    const auto scrollingItem = creditsItem(scrolling.get(), 0);
    const auto picture = pictureItem(dark, 0, 10);
    // The same picture without credits, as the reference for both frames with them.
    const std::unique_ptr<wxBitmap> plain =
        halv::renderFrameAtTime({picture}, 4, nullptr, false, false, false, grey);
    const std::unique_ptr<wxBitmap> over =
        halv::renderFrameAtTime({picture, scrollingItem}, 4, nullptr, false, false, false, grey);
    const std::unique_ptr<wxBitmap> start =
        halv::renderFrameAtTime({picture, scrollingItem}, 0, nullptr, false, false, false, grey);
    if (plain && over && start) {
        const wxImage without = plain->ConvertToImage();
        const wxImage with = over->ConvertToImage();
        EXPECT_EQ(with.GetSize(), wxSize(W, H));
        // At the middle of the time the view is the document's middle:
        // the middle bar lies in the frame's middle rows.
        const int middle = int((0.5 * screen + 4) * H / screen);
        // Half a screen down plus 4 units aims a little below the start of the bar: with H = 450
        // and a screen of 56.25 it is row 257. The clamp keeps the row inside the image.
        const int row = std::clamp(middle, 0, H - 1);
        EXPECT_GT(rowBrightness(with, row), rowBrightness(without, row) + 40);
        // Every seventh column is enough to find the brightest text and keeps the scan short.
        int brightest = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; x += 7)
                brightest = std::max(brightest, int(with.GetRed(x, y)));
        // White at alpha 120 over the level 10 gives 10 + 245 * 120 / 255 = 125, and 2 more are
        // allowed for rounding.
        EXPECT_LE(brightest, 10 + (255 - 10) * 120 / 255 + 2) << "the overlay's alpha stays at 120";
        const wxImage atStart = start->ConvertToImage();
        EXPECT_NEAR(rowBrightness(atStart, H / 2), rowBrightness(without, H / 2), 1) << "no text at 0 s";
        EXPECT_TRUE(with.SaveFile(testsupport::testOutputFolder() + "/shell_frame_credits_scrolling.png",
                                  wxBITMAP_TYPE_PNG));
    } else {
        ADD_FAILURE() << "no scrolling frame";
    }
    // Fading frames are drawn as graphics::renderSlideBitmap draws them
    // over the background bitmap, to a level: at the fade-in, a page's
    // middle, the second page; over the picture at the overlay's cap.
    [&] {
        // The block is a lambda without a result because the ASSERT macros leave through a plain
        // return, which the role with its int result does not allow. The colour is the background
        // of the fading credits, so both ways of drawing start from the same base.
        const wxImage colourImage = [&] {
            wxImage image(W, H);
            image.SetRGB(wxRect(0, 0, W, H), 20, 40, 160);
            return image;
        }();
        const wxBitmap colourBackground(colourImage, 24);
        const orvo::P<halv::CCreditsWizardResult> overPicture = halv::CCreditsWizardResult::clone(*fading);
        // The clone differs from the fading credits in its background alone, so the same pages are
        // tested as an overlay.
        overPicture->setBackgroundTransparent();
        const auto picture2 = pictureItem(dark, 0, 10);
        // The bare picture, on which the expected image of the transparent cases is built.
        const std::unique_ptr<wxBitmap> pictureAlone =
            halv::renderFrameAtTime({picture2}, 0, nullptr, false, false, false, grey);
        ASSERT_TRUE(pictureAlone) << "no picture frame";
        // Elapsed seconds within two pages of 3 s: 0.1, 0.15 and 1.5 fall on the first page, 4.5
        // and 5.9 on the second.
        const struct {
            const char* name;
            halv::CCreditsWizardResult* credits;
            double elapsed;
        } slides[] = {
            {"fade-in of page 1", fading.get(), 0.15},
            {"middle of page 1", fading.get(), 1.5},
            {"fade-out of page 2", fading.get(), 5.9},
            {"over the picture, fade-in", overPicture.get(), 0.1},
            {"over the picture, middle", overPicture.get(), 4.5},
        };
        for (const auto& c : slides) {
            SCOPED_TRACE(c.name);
            const bool transparent = c.credits->getBackgroundType() == halv::kBackgroundTransparent;
            graphics::SlideBitmapInfo info;
            for (std::int32_t i = 0; i < c.credits->getDocumentCount(); ++i)
                info.pages.emplace_back(c.credits->getDocument(i));
            // Without a background the slide keeps its transparency, which the expected overlay
            // needs.
            info.background = transparent ? nullptr : &colourBackground;
            info.backgroundType =
                halv::CCreditsWizardResult::backgroundTypeToString(c.credits->getBackgroundType());
            info.totalDuration = c.credits->getDuration();
            info.frameWidth = W;
            info.frameHeight = H;
            info.time = c.elapsed;
            info.maxAlpha = 120;
            const std::unique_ptr<wxBitmap> slide = graphics::renderSlideBitmap(info);
            ASSERT_TRUE(slide);
            wxImage expected;
            if (transparent) {
                expected = pictureAlone->ConvertToImage();
                // Repeats what renderFrameAtTime does with transparent credits: the alpha limited
                // to 120, then drawn over the picture at the origin.
                halv::drawImageOver(expected, halv::limitImageAlpha(slide->ConvertToImage(), 120), 0, 0);
            } else {
                expected = slide->ConvertToImage();
            }
            const auto item = creditsItem(c.credits, 0);
            // Transparent credits need the picture in the list as well, since they give no frame
            // of their own. The others are rendered alone.
            const std::unique_ptr<wxBitmap> made =
                transparent
                    ? halv::renderFrameAtTime({picture2, item}, c.elapsed, nullptr, false, false, false, grey)
                    : halv::renderFrameAtTime({item}, c.elapsed, nullptr, true, false, true, grey);
            ASSERT_TRUE(made);
            const wxImage frame = made->ConvertToImage();
            // Has to stop the case on a mismatch, because the loop below reads both buffers by the
            // same index.
            ASSERT_EQ(frame.GetSize(), expected.GetSize());
            int largest = 0;
            // Goes over each colour byte of the frame. A difference of one level is accepted, as
            // the two ways may round differently.
            for (std::size_t i = 0; i < std::size_t(W) * H * 3; ++i)
                largest = std::max(largest, std::abs(int(frame.GetData()[i]) - int(expected.GetData()[i])));
            EXPECT_LE(largest, 1);
        }
    }();
    std::printf("credits\n");
    return ::testing::Test::HasFailure() ? 1 : 0;
}

// Declared ahead so that the role can wrap the whole check in its try block.
int checkClipFrames();

// Clips whose frame n carries its number in its colour.
TESTSUPPORT_CHILD_ROLE(clipFrames)
{
    // An error raised by the application becomes a recorded failure with its text, and the result
    // 1 reaches the parent as the exit code.
    try {
        return checkClipFrames();
    } catch (const halv::CError& error) {
        ADD_FAILURE() << error.getString();
        return 1;
    }
}

int checkClipFrames()
{
    // The application object registers the video readers' services.
    halv::getApp();
    // Long enough to have frames on both sides of the limit 0.2 s before the end.
    videotest::ClipSpec longer;
    longer.name = "two_seconds.mp4";
    longer.seconds = 2.0;
    videotest::ClipSpec shorter;
    shorter.name = "three_frames.mp4";
    // Shorter than 0.2 s, so the limit would be negative and is raised to 0.
    shorter.seconds = 0.12;
    const std::string longPath = videotest::clip(longer);
    const std::string shortPath = videotest::clip(shorter);
    // Without the clips there is nothing to check. The role ends before it prints its word, so the
    // parent fails on the line as well as on the exit code.
    if (longPath.empty() || shortPath.empty())
        return 1;
    const wxColour grey(128, 128, 128);
    // Renders the clip alone at a timeline time and reads the number back from the colour. The
    // value -2 says that there was no frame at all.
    auto frameShown = [&](const orvo::P<halv::CDynamicRowListBoxRowItem>& clip, double time) {
        const std::unique_ptr<wxBitmap> frame =
            halv::renderFrameAtTime({clip}, time, nullptr, true, false, true, grey);
        return frame ? videotest::frameNumber(*frame) : -2;
    };

    const orvo::P<halv::CTrackListBoxVideoClipItem> longClip =
        orvo::createObject<halv::CTrackListBoxVideoClipItem>(
            nullptr, nullptr, wxFileName(wxString::FromUTF8(longPath)), 10, 12);
    // The list of items holds the base type, while the typed pointer is kept to reach the clip's
    // reader directly.
    const orvo::P<halv::CDynamicRowListBoxRowItem> longItem(longClip);
    // The length the reader reports may differ a little from 2.0, so the times near the end are
    // worked out from it.
    const double length = longClip->getSourceDuration();
    EXPECT_NEAR(length, 2.0, 0.05);
    // 0.4 s into the clip: about frame 10, as the reader gives it there.
    const int early = videotest::frameNumber(*longClip->getVideo()->getFrameAt(0.4));
    EXPECT_NEAR(early, 10, 1);
    EXPECT_EQ(frameShown(longItem, 10.4), early);
    // Within 0.2 s of the end: the frame 0.2 s before the end.
    const int lastShown = videotest::frameNumber(*longClip->getVideo()->getFrameAt(length - 0.2));
    EXPECT_NEAR(lastShown, 45, 1);
    const int nearEnd = videotest::frameNumber(*longClip->getVideo()->getFrameAt(length - 0.05));
    // Proves that the file does have later frames. Otherwise the next check would pass even if the
    // position were not held back.
    EXPECT_GT(nearEnd, lastShown);
    EXPECT_EQ(frameShown(longItem, 10 + length - 0.05), lastShown);
    // A time 3 s past the end of the file stays on the same frame instead of giving none.
    EXPECT_EQ(frameShown(longItem, 10 + length + 3), lastShown);

    // Shorter than 0.2 s: frame 0.
    const orvo::P<halv::CDynamicRowListBoxRowItem> shortItem(
        orvo::createObject<halv::CTrackListBoxVideoClipItem>(
            nullptr, nullptr, wxFileName(wxString::FromUTF8(shortPath)), 0, 1));
    // 0.1 s lies inside this file, yet the limit of 0 is lower and wins.
    EXPECT_EQ(frameShown(shortItem, 0.1), 0);

    std::printf("clips\n");
    return ::testing::Test::HasFailure() ? 1 : 0;
}

// Runs the role in a child with private folders; it prints its word.
void runRole(const char* role, const char* word)
{
    // Declared before the child is started, so the private folders are still there until the child
    // has ended.
    testsupport::ScopedUserFolders environment;
    testsupport::ChildOptions options;
    // The parent can only read the child's word through the pipe.
    options.pipeOutput = true;
    auto child = testsupport::ChildProcess::role(role, {}, options);
    // The word is printed after the last check of a role, so a child that breaks off early is
    // noticed here and not just by its exit code.
    EXPECT_EQ(child.readLine(), word);
    EXPECT_EQ(child.wait(), 0);
}

TEST(FrameAtTime, ClipFramesStayBeforeTheEndOfTheFile)
{
    runRole("clipFrames", "clips");
}

TEST(FrameAtTime, PicturesOfTheShowOverTheBuiltTree)
{
    runRole("frameAtTime", "rendered");
}

TEST(FrameAtTime, CreditsOverTheirBackgroundOrThePictures)
{
    runRole("creditsFrames", "credits");
}

TEST(ItemDurations, SubtractedUnlessNothingWouldRemain)
{
    // The lengths are 4 and 6, 2 and 1, together 13. Picture items can serve as transitions too,
    // because the function looks only at their durations and at the size of each list.
    const halv::TrackItemList pictures = {pictureItem("a.jpg", 0, 4), pictureItem("b.jpg", 4, 10)};
    const halv::TrackItemList transitions = {pictureItem("t", 3, 5)};
    const halv::TrackItemList others = {pictureItem("c.jpg", 10, 11)};
    int pictureCount = 10, transitionCount = 9;
    double total = 100;
    // The third list shortens the total but belongs to neither counter.
    halv::subtractItemDurations(pictures, transitions, others, pictureCount, transitionCount, total);
    EXPECT_EQ(pictureCount, 8);
    EXPECT_EQ(transitionCount, 8);
    EXPECT_DOUBLE_EQ(total, 100 - 4 - 6 - 2 - 1);

    // Ending at exactly 0, or below: all three restored.
    for (double start : {13.0, 5.0}) {
        // The values are set again for each start. From 13 the total would end at exactly 0 and
        // from 5 at -8, so both sides of the limit are covered.
        pictureCount = 3;
        transitionCount = 2;
        total = start;
        halv::subtractItemDurations(pictures, transitions, others, pictureCount, transitionCount, total);
        EXPECT_EQ(pictureCount, 3);
        EXPECT_EQ(transitionCount, 2);
        EXPECT_DOUBLE_EQ(total, start);
    }
}

} // namespace
