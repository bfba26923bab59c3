// Credits in the produced movie: the slideshow writer's text with scrolling
// credits over the pictures and fading credits after them, encoded through
// the plug-in's show renderer and the program's credits drawer, decoded,
// and compared with the editor panel's frames of the same times.

#include "JuxTestSupport.h"
#include "ShowRenderSupport.h"
#include "WriterTestSupport.h"

#include "graphics/GraphicContainer.h"
#include "halv/CreditsWizardResult.h"
#include "halv/HalvernApp.h"
#include "halv/KenBurnsParams.h"
#include "halv/ShowFrameRendering.h"
#include "halv/SkinManager.h"
#include "halv/TrackListBoxCreditsItem.h"
#include "halv/TrackListBoxPictureItem.h"
#include "halv/TracklistSlideshowXmlWriter.h"
#include "testsupport/CreditsPages.h"
#include "testsupport/TempDir.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/image.h>

#include <cmath>
#include <cstdlib>

namespace {

constexpr double kFrameRate = 25;

using rendertest::imageOf;
using testsupport::barsPage;
using testsupport::rowBrightness;

// Mean absolute difference per channel value at 160 x 90.
double smallDifference(const wxImage& a, const wxImage& b)
{
    const wxImage x = a.Scale(160, 90, wxIMAGE_QUALITY_HIGH);
    const wxImage y = b.Scale(160, 90, wxIMAGE_QUALITY_HIGH);
    double sum = 0;
    for (int i = 0; i < 160 * 90 * 3; ++i)
        sum += std::abs(int(x.GetData()[i]) - int(y.GetData()[i]));
    return sum / (160 * 90 * 3);
}

TEST(CreditsRender, TheMovieCarriesTheCreditsAsTheEditorShowsThem)
{
    if (!juxtest::haveTool("ffmpeg") || !juxtest::haveTool("ffprobe"))
        GTEST_SKIP() << "needs ffmpeg and ffprobe";
    testsupport::TempDir dir;
    // The skin's gradient, for the movie and the editor alike.
    halv::getSkinManager()->setSkinFolder(halv::getApp()->getSkinFolder());
    const halv::OutputFormat output = halv::queryOutputFormat();
    const int W = output.width, H = output.height;
    const double screen = 100 / halv::getApp()->getAspectRatioValue();

    // Two pictures over 10 s; scrolling credits over the first 8 s; fading
    // credits of two pages after the pictures, 6 s without fades.
    const wxFileName red = rendertest::writePicture(dir.path(), "red.png", 200, 30, 30);
    const wxFileName green = rendertest::writePicture(dir.path(), "green.png", 30, 200, 30);
    const orvo::P<halv::CCreditsWizardResult> scrolling = halv::CCreditsWizardResult::create();
    scrolling->setDuration(8);
    scrolling->addDocument(barsPage(1.5 * screen, {0.5 * screen, 0.75 * screen, 1.0 * screen}));
    const orvo::P<halv::CCreditsWizardResult> fading = testsupport::twoPageFadingCredits(screen);
    // And 2 s over the skin's gradient tinted blue-green.
    const orvo::P<halv::CCreditsWizardResult> gradient = halv::CCreditsWizardResult::clone(*fading);
    gradient->setBackgroundGradient(wxColour(40, 200, 180), wxFileName());
    gradient->setDuration(2);

    const auto writer = orvo::createObject<halv::CTracklistSlideshowXmlWriter>(false, *wxBLACK, false);
    const orvo::P<halv::CKenBurnsParams> still = halv::CKenBurnsParams::create(0);
    writer->addPicture(red, 6, 0, 6, 0, *wxBLACK, true, false, false, still.get());
    writer->addPicture(green, 4, 6, 4, 0, *wxBLACK, true, false, false, still.get());
    writer->addCredits(scrolling.get(), 0, 8);
    writer->addCredits(fading.get(), 10, 6);
    writer->addCredits(gradient.get(), 16, 2);
    writer->resetAudioTracklist(true);
    const std::string movie = (dir.path() / "credits.wmv").string();
    ASSERT_TRUE(rendertest::encode(writertest::bytes(writer->getInfileText()), movie, W, H));

    const juxtest::Probe probe = juxtest::probe(movie);
    ASSERT_TRUE(probe.ok) << "ffprobe reads the movie";
    ASSERT_TRUE(probe.video());
    EXPECT_NEAR(probe.video()->duration, 18, 1 / kFrameRate + 1e-6) << "the pictures' 10 s and the 8 s after";

    // 4 s into the scrolling credits, the middles of the two pages, and the
    // gradient's first page.
    const std::vector<double> times = {4.0, 11.48, 14.48, 16.48};
    std::vector<int> numbers;
    for (double t : times)
        numbers.push_back(int(std::lround(t * kFrameRate)));
    const rendertest::Frames frames = rendertest::decode(movie, W, H, numbers);
    ASSERT_EQ(frames.pictures.size(), times.size());
    const wxImage scrolled = imageOf(frames.pictures[0], W, H);
    const wxImage page1 = imageOf(frames.pictures[1], W, H);
    const wxImage page2 = imageOf(frames.pictures[2], W, H);
    const wxImage tinted = imageOf(frames.pictures[3], W, H);

    // Halfway the view lies a quarter screen into the page: its first bar
    // is a quarter screen down, brighter than the gap below it.
    const int bar = int((0.25 * screen + 4) * W / 100);
    const int gap = int((0.25 * screen + 11) * W / 100);
    EXPECT_GT(rowBrightness(scrolled, bar), rowBrightness(scrolled, gap) + 20);

    // The pages: the colour with the white bar, each its own.
    for (const wxImage* page : {&page1, &page2}) {
        EXPECT_NEAR(page->GetRed(W / 2, H - 4), 20, 12);
        EXPECT_NEAR(page->GetGreen(W / 2, H - 4), 40, 12);
        EXPECT_NEAR(page->GetBlue(W / 2, H - 4), 160, 12);
    }
    EXPECT_GT(page1.GetRed(W / 2, int(14 * W / 100)), 200) << "page 1's bar";
    EXPECT_GT(page2.GetRed(W / 2, int(34 * W / 100)), 200) << "page 2's bar";
    EXPECT_GT(smallDifference(page1, page2), 5) << "the two pages differ";

    // The editor panel's frames of the same times.
    using Item = orvo::P<halv::CDynamicRowListBoxRowItem>;
    const halv::TrackItemList items = {
        Item(orvo::createObject<halv::CTrackListBoxPictureItem>(nullptr, nullptr, red, 0, 6)),
        Item(orvo::createObject<halv::CTrackListBoxPictureItem>(nullptr, nullptr, green, 6, 10)),
        Item(orvo::createObject<halv::CTrackListBoxCreditsItem>(nullptr, scrolling.get(), 0, 8)),
        Item(orvo::createObject<halv::CTrackListBoxCreditsItem>(nullptr, fading.get(), 10, 16)),
        Item(orvo::createObject<halv::CTrackListBoxCreditsItem>(nullptr, gradient.get(), 16, 18))};
    const wxImage* produced[] = {&scrolled, &page1, &page2, &tinted};
    for (std::size_t i = 0; i < times.size(); ++i) {
        const double t = numbers[i] / kFrameRate;
        // The items that lie at the time, as the track list answers them.
        halv::TrackItemList at;
        for (const Item& item : items)
            if (item->getStart() <= t && t < item->getEnd())
                at.push_back(item);
        const std::unique_ptr<wxBitmap> panel =
            halv::renderFrameAtTime(at, t, nullptr, false, false, false, *wxBLACK);
        ASSERT_TRUE(panel) << t;
        const wxImage shown = panel->ConvertToImage();
        EXPECT_LE(smallDifference(*produced[i], shown), 12) << "at " << t << " s";
        shown.SaveFile(testsupport::testOutputFolder() + "/credits_panel_" + std::to_string(i) + ".png",
                       wxBITMAP_TYPE_PNG);
        produced[i]->SaveFile(testsupport::testOutputFolder() + "/credits_movie_" + std::to_string(i) +
                                  ".png",
                              wxBITMAP_TYPE_PNG);
    }
}

} // namespace
