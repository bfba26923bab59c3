// The default menu theme loaded with its skins, then the 16:9 main page
// built from it for one slideshow and drawn at 1050 x 576, 50 times, against
// drawing the theme page's clone alone (no builder) the same number of
// times in the same run. Prints "theme_load <ms>" and
// "build_render <ms per page> <ratio>" (aim: ratio <= 1.5). Needs a display.

#include "BenchToolkit.h"

#include "tovrin/data/ElementFactory.h"
#include "tovrin/data/Page.h"
#include "tovrin/data/Theme.h"

#include "graphics/DocumentFrames.h"
#include "graphics/skin/SkinButton.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPages = 50;

double millis(Clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

void draw(graphics::CGraphicContainer& document)
{
    wxBitmap bitmap(1050, 576, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
    }
    renderContainerScaled(bitmap, &document, 1050, 576, document.getContentBox());
}

} // namespace

int main(int, char** argv)
{
    if (!startBenchToolkit(argv[0])) {
        return 1;
    }
    wxInitAllImageHandlers();
    graphics::registerElementFactory(orvo::createObject<graphics::skin::CGraphicElementSkinFactory>().get());
    graphics::registerElementFactory(orvo::createObject<tovrin::data::CGraphicElementFactory>().get());

    const wxString folder = VELMORA_DATA_DIR "/themes/menu";
    Clock::time_point start = Clock::now();
    const auto skins = graphics::skin::CPackages::create();
    skins->addDirectory(folder, "*.grskn");
    const auto theme = orvo::createObject<tovrin::data::CTheme>();
    if (!theme->load(skins.get(), wxFileName(folder, "simplemenu.tovrintheme"), false)) {
        std::fprintf(stderr, "the theme does not load\n");
        return 1;
    }
    std::printf("theme_load %.1f\n", millis(start));

    const auto format = theme->findFormat(tovrin::data::kScreen169, tovrin::data::kUsageMainMenu);
    auto movie = tovrin::data::newSlideshow();
    movie->title = "Slideshow";
    movie->setThumbnailLarge(wxBitmap(wxImage(320, 180)));
    const tovrin::data::MovieList movies = {movie};

    // Warm both paths once (fonts, skin caches).
    draw(*format->getDocument()->clone());

    start = Clock::now();
    for (int i = 0; i < kPages; ++i) {
        draw(*format->getDocument()->clone());
    }
    const double peer = millis(start) / kPages;

    start = Clock::now();
    for (int i = 0; i < kPages; ++i) {
        auto page = tovrin::data::newPage("mainpage");
        page->getDocument()->setContentBox(tovrin::data::pageRect(tovrin::data::kScreen169, 160));
        std::int32_t movieStart = 0;
        page->buildFromTheme(theme.get(), format.get(), page->getDocument().get(), &movieStart, movies, {},
                             "Summer 2024", -1);
        draw(*page->getDocument());
    }
    const double built = millis(start) / kPages;
    std::printf("build_render %.2f %.2f\n", built, built / peer);
    wxEntryCleanup();
    return 0;
}
