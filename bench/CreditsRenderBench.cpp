// Credits, timed against their peers in the same run:
// - the engine's per-frame composition at 1280 x 720 of fading credits (two
//   pages over a colour) and of scrolling credits (a page of five screens
//   over a picture) against a plain title of one page over the same
//   picture and frames (aim: 1.3 or less each);
// - the editor panel's frame of a fading credits item (renderFrameAtTime)
//   against rendering the same page alone with graphics::renderToBitmap at
//   600 x 338, and at the output size at which the frame draws it (aim: 2.0
//   or less; the frame draws its background and page).
// The layers are drawn once beforehand, as the engine does. Needs a display
// (Xvfb will do).
//
//   credits_render_bench
#include "BenchToolkit.h"
#include "BestOfFive.h"
#include "ShowEngine.h"
#include "ShowFixtures.h"
#include "graphics/GraphicContainer.h"
#include "graphics/GraphicDocumentMask.h"
#include "graphics/GraphicFigures.h"
#include "halv/CreditsWizardResult.h"
#include "halv/HalvernApp.h"
#include "halv/PluginManager.h"
#include "halv/ShowFrameRendering.h"
#include "halv/SkinManager.h"
#include "halv/TrackListBoxCreditsItem.h"

#include <wx/brush.h>
#include <wx/pen.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

namespace engine = vantel::engine;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kScreens = 5;

// Pages: white bars on every eighth band of rows, left four fifths.
void drawBars(int width, int height, int firstRow, std::uint8_t* pixels, std::int32_t stride)
{
    for (int y = 0; y < height; ++y)
        if (((firstRow + y) / 24) % 8 == 3)
            for (int x = width / 10; x < width * 9 / 10; ++x)
                std::memset(pixels + std::ptrdiff_t(y) * stride + x * 4, 255, 4);
}

std::int32_t drawTitle(void*, const char*, std::size_t, const char*, std::int32_t width, std::int32_t height,
                       std::uint8_t* pixels, std::int32_t stride)
{
    drawBars(width, height, 0, pixels, stride);
    return 1;
}

// "fade": two pages over a colour; "scroll": a transparent page of
// kScreens screens.
std::int32_t drawCredits(void*, const char* base64, std::size_t length, const char*, std::int32_t width,
                         std::int32_t height, std::int32_t layer, VantelCreditsLayout* layout,
                         std::uint8_t* pixels, std::int32_t stride)
{
    const bool fading = std::string(base64, length) == "fade";
    layout->fading = fading;
    layout->transparent = !fading;
    layout->duration = 10;
    layout->layerCount = fading ? 2 : kScreens + 2;
    layout->travel = fading ? 0 : (kScreens + 1.0) * height;
    if (layer < 0)
        return 1;
    if (layer == 0) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                std::uint8_t* p = pixels + std::ptrdiff_t(y) * stride + x * 4;
                p[0] = 160, p[1] = 40, p[2] = 20, p[3] = 255;
            }
        return 1;
    }
    drawBars(width, height, fading ? layer * 24 : (layer - 2) * height, pixels, stride);
    return 1;
}

// The best time of rendering every fifth frame of the show's 10 s.
double composeSeconds(const std::string& text)
{
    engine::ShowSettings settings;
    settings.width = kWidth;
    settings.height = kHeight;
    settings.folders = {vantel::test::filterFolder(), vantel::test::animationFolder(), ""};
    const auto show = engine::parseShow(text, settings);
    engine::drawTitles(*show);
    const auto pictures = std::make_shared<engine::PictureCache>(show);
    engine::FrameRenderer renderer(show, pictures);
    std::vector<std::uint8_t> frame(std::size_t(kWidth) * kHeight * 4);
    renderer.render(0, frame.data(), kWidth * 4); // the picture decoded
    return bench::bestSeconds([&] {
        for (std::int64_t n = 0; n < show->frameCount; n += 5)
            renderer.render(n, frame.data(), kWidth * 4);
    });
}

void engineRatios(const std::filesystem::path& home)
{
    const std::string picture = (home / "picture.png").string();
    vantel::test::writePng(picture, kWidth, kHeight,
                           [](int x, int y, std::uint8_t& b, std::uint8_t& g, std::uint8_t& r) {
                               b = std::uint8_t(x), g = std::uint8_t(y), r = 90;
                           });
    const std::string uri = "file://" + picture;
    engine::installTitleDrawer({&drawTitle, nullptr});
    engine::installCreditsDrawer({&drawCredits, nullptr});
    auto over = [&](auto add) {
        vantel::test::InfileText text;
        text.picture(-100000, 0, 10, uri, "#000000");
        add(text);
        return text.text(10);
    };
    const double title = composeSeconds(over([](auto& t) { t.title(10000000, 0, 10, "AAAA"); }));
    const double fading = composeSeconds(over([](auto& t) { t.credits(10000000, 0, 10, "fade"); }));
    const double scrolling = composeSeconds(over([](auto& t) { t.credits(10000000, 0, 10, "scroll"); }));
    engine::installTitleDrawer({});
    engine::installCreditsDrawer({});
    bench::report("fading credits (2 pages) against a title, 50 frames", fading, title, 1.3);
    bench::report("scrolling credits (5 screens) against a title, 50 frames", scrolling, title, 1.3);
}

void panelRatio()
{
    const double aspect = halv::getApp()->getAspectRatioValue();
    const orvo::P<graphics::CGraphicDocument> page = graphics::CGraphicDocument::create();
    for (int i = 0; i < 6; ++i)
        page->addElement(graphics::CGraphicRectangle::create(graphics::CDoubleRect(10, 5 + 8 * i, 80, 4),
                                                             *wxWHITE_PEN, *wxWHITE_BRUSH));
    page->setContentBox(graphics::CDoubleRect(0, 0, 100, 100 / aspect));
    const orvo::P<halv::CCreditsWizardResult> credits = halv::CCreditsWizardResult::create();
    credits->setType(halv::CCreditsWizardResult::kFading);
    credits->setBackgroundColour(wxColour(20, 40, 160));
    credits->setDuration(10);
    credits->addDocument(page);
    const orvo::P<halv::CDynamicRowListBoxRowItem> item(
        orvo::createObject<halv::CTrackListBoxCreditsItem>(nullptr, credits.get(), 0, 10));
    const double frame = bench::bestSeconds([&] {
        for (int i = 0; i < 10; ++i)
            halv::renderFrameAtTime({item}, 2 + 0.5 * i, nullptr, true, false, true, *wxBLACK);
    });
    auto pageAlone = [&](int width, int height) {
        return bench::bestSeconds([&] {
            for (int i = 0; i < 10; ++i)
                graphics::renderToBitmap(width, height, page.get(), nullptr, false,
                                         graphics::CDoublePoint(0, 0),
                                         graphics::CPaintContext::kUnitModeCredits);
        });
    };
    const halv::OutputFormat output = halv::queryOutputFormat();
    char name[96];
    std::snprintf(name, sizeof name, "panel frame of credits (%d x %d) against the page 600 x 338",
                  output.width, output.height);
    bench::report(name, frame, pageAlone(600, 338), 2.0);
    // The frame is drawn at the output size: the same page at that size.
    std::snprintf(name, sizeof name, "the same against the page at %d x %d", output.width, output.height);
    bench::report(name, frame, pageAlone(output.width, output.height), 2.0);
}

} // namespace

int main(int, char** argv)
{
    if (!startBenchToolkit(argv[0]))
        return 1;
    const std::filesystem::path home = std::filesystem::temp_directory_path() / "credits_render_bench";
    std::filesystem::create_directories(home);
    setenv("TMPDIR", home.c_str(), 1);
    setenv("VELMORA_REGISTRY_DB", (home / "registry.db").c_str(), 1);
    engineRatios(home);
    halv::setProgramFolderOverride(wxFileName::DirName(VELMORA_DATA_DIR));
    halv::getSkinManager()->setSkinFolder(halv::getApp()->getSkinFolder());
    if (!halv::getApp()->getPluginManager()->loadPlugins()) {
        std::fprintf(stderr, "the plug-ins did not load\n");
        return 1;
    }
    panelRatio();
    std::filesystem::remove_all(home);
    return 0;
}
