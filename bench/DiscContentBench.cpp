// The disc-menu description of the default theme's main page for one
// slideshow, produced 20 times for a 16:9 PAL DVD and for a 1080 Blu-ray,
// against one render of the whole page at the menu size in the same run.
// Prints "produce_sd <ms per run> <ratio>", "produce_hd <ms per run> <ratio>"
// (aim: ratio <= 4.0) and "pngs <count> <ms per picture>" for the button
// pictures alone. Needs a display.

#include "BenchToolkit.h"

#include "halv/MenuContentProducer.h"
#include "tovrin/data/DiscMenuContentProducer.h"
#include "tovrin/data/ElementFactory.h"
#include "tovrin/data/Volume.h"

#include "graphics/DocumentFrames.h"
#include "graphics/skin/SkinButton.h"
#include "vantel/infilexml/InfileXml.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/image.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

using Clock = std::chrono::steady_clock;
// The produce runs are averaged over this number, and the button pictures are drawn in as many
// passes over the page. Changing it alters how steady the means are, not their unit.
constexpr int kRuns = 20;

double millis(Clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

void draw(graphics::CGraphicContainer& document, int width, int height)
{
    wxBitmap bitmap(width, height, 32);
    {
        // The inner block ends the DC before the bitmap is drawn on again: a bitmap selected into
        // one memory DC must be released before another can take it.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
    }
    renderContainerScaled(bitmap, &document, width, height, document.getContentBox());
}

orvo::P<halv::CMenuContentProducer> producerFor(bool bluRay, const vantel::infilexml::CInfile& show,
                                                const wxFileName& folder)
{
    // The text writers are called through a non-const reference, so the const of the parameter is
    // cast away here. The show must therefore be an object that was not itself created const, as
    // in main.
    auto& mutableShow = const_cast<vantel::infilexml::CInfile&>(show);
    return orvo::createObject<halv::CMenuContentProducer>(
        true, bluRay, false, true, mutableShow.writeVideoText(), mutableShow.writeAudioText(), folder,
        "Summer 2024");
}

// Milliseconds per produce run against one render of the page.
double timeProduce(bool bluRay, const vantel::infilexml::CInfile& show, const std::filesystem::path& root,
                   double& peer)
{
    // Times the whole chain from producer to description. The folder is made first, and all runs
    // of one format share it. Returns the mean of the runs and hands the time of one page render
    // back through `peer`, both in milliseconds.
    std::filesystem::create_directories(root);
    const wxFileName folder = wxFileName::DirName(root.string());
    const auto producer = producerFor(bluRay, show, folder);
    const auto project = producer->buildProject();
    const auto size = project->getVideoSize();
    // An untimed first render, so that what is loaded or set up on first use does not count in the
    // peer's time.
    draw(*project->getPage(0)->getDocument(), int(size.width), int(size.height));
    Clock::time_point start = Clock::now();
    draw(*project->getPage(0)->getDocument(), int(size.width), int(size.height));
    peer = millis(start);

    start = Clock::now();
    for (int i = 0; i < kRuns; ++i) {
        // The project is built anew in each run, so the figure covers buildProject as well as
        // produce, and the release of both results at the end of the pass.
        const auto content =
            orvo::createObject<tovrin::data::CDiscMenuContentProducer>(producer->buildProject().get(), folder)
                ->produce();
    }
    return millis(start) / kRuns;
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
    tovrin::data::getPathManager()->setThemeFolder(wxFileName::DirName(VELMORA_DATA_DIR "/themes"));

    const std::filesystem::path root = std::filesystem::temp_directory_path() / "disc_content_bench";
    // Leftovers of a run that stopped early are removed, so each bench starts with an empty
    // folder.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);

    const auto show = vantel::infilexml::newInfile();
    const auto video = vantel::infilexml::newTrack(0, 0, 12);
    video->setItem(vantel::infilexml::newVideo(0, 12, "file:///pictures/beach.jpg").get());
    show->getVideoTracklist()->addTrack(video.get());
    const auto audio = vantel::infilexml::newTrack(0, 0, 12);
    audio->setItem(vantel::infilexml::newSilentAudio(12).get());
    show->getAudioTracklist()->addTrack(audio.get());

    double peer = 0;
    // Each call overwrites `peer`, so a ratio has to be printed before the next format is timed.
    const double sd = timeProduce(false, *show, root / "sd", peer);
    std::printf("produce_sd %.2f %.2f\n", sd, sd / peer);
    const double hd = timeProduce(true, *show, root / "hd", peer);
    std::printf("produce_hd %.2f %.2f\n", hd, hd / peer);

    // The button pictures alone.
    const wxFileName folder = wxFileName::DirName((root / "pngs").string());
    std::filesystem::create_directories(root / "pngs");
    const auto project = producerFor(false, *show, folder)->buildProject();
    const auto producer = orvo::createObject<tovrin::data::CDiscMenuContentProducer>(project.get(), folder);
    const auto document = project->getPage(0)->getDocument();
    const graphics::CDoubleRect box = document->getContentBox();
    // Page units to menu pixels, each axis with its own factor: a box 100 wide on a menu 720 wide
    // would give 7.2 across, whatever the factor down is.
    const graphics::CTransformMatrix matrix = graphics::CTransformMatrix::scaling(
        producer->getMenuWidth() / box.width, producer->getMenuHeight() / box.height);
    int count = 0;
    const Clock::time_point start = Clock::now();
    for (int run = 0; run < kRuns; ++run) {
        for (std::int32_t i = 0; i < document->getElementCount(); ++i) {
            // The cast gives null for elements that are not action buttons, and these are passed
            // over. Only the page's direct elements are looked at.
            auto* button = dynamic_cast<tovrin::data::CGraphicActionButton*>(document->getElement(i).get());
            if (button) {
                producer->renderButtonPicture(
                    button, wxFileName(folder.GetPath(), wxString::Format("b%d.png", count)), matrix);
                // The count runs on across the passes, so no picture overwrites an earlier one:
                // with three buttons the second pass begins at b3.png. It is also the divisor of
                // the mean below.
                ++count;
            }
        }
    }
    std::printf("pngs %d %.2f\n", count, count ? millis(start) / count : 0.0);
    std::filesystem::remove_all(root);
    wxEntryCleanup();
    return 0;
}
