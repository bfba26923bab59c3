// Frames a second that a movie animation delivers (next frame, the copy and
// the GUI thread's bitmap) for a 20 s slideshow at 320 x 180, against the
// plug-in's extractor driven directly over the same show in the same run.
// Prints "animation <fps> <extractor fps> <ratio>" (aim: ratio >= 0.9).

#include "BenchToolkit.h"

#include "tovrin/data/MovieAnimation.h"
#include "tovrin/data/MovieImage.h"
#include "tovrin/data/Volume.h"

#include "ShowFixtures.h"
#include "vantel/wx/VantelHandler.h"

#include <wx/filename.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Writes the ten PNG files into the folder as a side effect, so the folder must exist before the
// call. Picture i gets i * 2.0 and 2: picture 0 gets 0.0, picture 9 gets 18.0, and 18 + 2 meets
// the 20 handed to text().
std::string slideshowText(const std::filesystem::path& folder)
{
    vantel::test::InfileText text;
    for (int i = 0; i < 10; ++i) {
        const std::string path = (folder / ("picture" + std::to_string(i) + ".png")).string();
        // Runs from 40 to 220 over the ten pictures, so both shade and 255 - shade fit a byte and
        // no two pictures look the same.
        const int shade = 40 + i * 20;
        vantel::test::writePng(
            path, 640, 360, [shade](int x, int, std::uint8_t& b, std::uint8_t& g, std::uint8_t& r) {
                // The modulo makes the green ramp start again every 256 columns, two and a half
                // times over the 640.
                b = std::uint8_t(shade), g = std::uint8_t(x % 256), r = std::uint8_t(255 - shade);
            });
        text.picture(-100000 + i, i * 2.0, 2, vantel::test::uriOf(path), "#000000");
    }
    return text.text(20);
}

// Frames of the extractor driven directly, and the seconds they took.
int driveExtractor(const tovrin::data::SExtractorSettings& settings, double& elapsed)
{
    const auto& handler = vantel::wx::handler::getVantelHandler();
    const orvo::P<vantel::IContext> context = handler->createContext(2);
    const orvo::P<vantel::IAnimationExtractor> extractor =
        handler->getAnimationExtractor(&settings, context.get(), 1, 0, nullptr);
    // Leaves elapsed untouched on this path; the caller has set it to 0 and takes a round only
    // when both frames and elapsed are positive.
    if (!extractor) {
        return 0;
    }
    const orvo::P<vantel::IMessage> message = handler->createMessage(1);
    extractor->postMessage(message.get());
    // One tightly packed picture, allocated ahead of the clock and reused for every frame: 320 x
    // 180 x 4 is 230,400 bytes.
    std::vector<std::uint8_t> frame(std::size_t(settings.width) * settings.height * 4);
    // Taken before start(), so the time start() needs is part of the extractor's result.
    const Clock::time_point start = Clock::now();
    extractor->start();
    int frames = 0;
    while (extractor->nextFrame()) {
        const std::uint8_t* pixels = nullptr;
        std::int32_t stride = 0;
        if (extractor->lockFrame(pixels, stride)) {
            // Copied row by row because the stride belongs to the extractor and need not equal
            // width * 4. The pixels are read only between lockFrame and unlockFrame.
            for (int y = 0; y < settings.height; ++y) {
                std::memcpy(frame.data() + std::size_t(y) * settings.width * 4,
                            pixels + std::size_t(y) * stride, std::size_t(settings.width) * 4);
            }
            extractor->unlockFrame();
        }
        ++frames;
    }
    // Read before stop(), which keeps the shutdown out of the measurement.
    elapsed = seconds(start);
    extractor->stop();
    return frames;
}

// Counts the steps that also yield a current frame, so a step without a picture adds time but no
// frame. The time spent waiting for the animation to run is not part of elapsed.
int driveAnimation(tovrin::data::CGraphicMovieImage& image, double& elapsed)
{
    const orvo::P<graphics::animation::IAnimation> animation = image.ensureAnimation(320, 180);
    animation->start();
    const Clock::time_point wait = Clock::now();
    // Polls once a millisecond until the animation reports that it runs. The limit of 60 seconds
    // keeps a show that never starts from hanging the bench here.
    while (!animation->isRunning() && seconds(wait) < 60) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const Clock::time_point start = Clock::now();
    int frames = 0;
    while (animation->nextFrame()) {
        if (animation->getCurrentFrame()) {
            ++frames;
        }
    }
    elapsed = seconds(start);
    animation->stop();
    return frames;
}

} // namespace

int main(int, char** argv)
{
    if (!startBenchToolkit(argv[0])) {
        return 1;
    }
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "velmora_movie_animation_bench";
    std::filesystem::create_directories(folder);
    const orvo::P<tovrin::data::CPathManager>& paths = tovrin::data::getPathManager();
    paths->setFirstFolder(wxFileName::DirName(wxString::FromUTF8(vantel::test::filterFolder())));
    paths->setSecondFolder(wxFileName::DirName(wxString::FromUTF8(vantel::test::animationFolder())));
    paths->setThemeFolder(wxFileName::DirName(wxString::FromUTF8(vantel::test::themeFolder())));

    const orvo::P<tovrin::data::CSlideshow> show = tovrin::data::newSlideshow();
    // slideshowText also writes the pictures, so they are on disk before an extractor is asked for
    // them.
    show->vantelXml = wxString::FromUTF8("<vantel-xml>\n" + slideshowText(folder) + "\n</vantel-xml>\n");
    show->duration = 20;
    show->width = 1280;
    show->height = 720;
    const orvo::P<tovrin::data::CGraphicMovieImage> image = tovrin::data::newMovieImage(show.get());

    tovrin::data::SExtractorSettings settings;
    // The same 320 x 180 that driveAnimation asks for, so both sides produce frames of one size.
    show->getExtractorSettings(&settings, 0, 320, 180);
    // Two rounds, taking turns; the best of each counts (the machine may be
    // busy with other work in between).
    double extractorFps = 0;
    double animationFps = 0;
    for (int round = 0; round < 2; ++round) {
        double elapsed = 0;
        const int extractorFrames = driveExtractor(settings, elapsed);
        if (extractorFrames > 0 && elapsed > 0) {
            extractorFps = std::max(extractorFps, extractorFrames / elapsed);
        }
        const int animationFrames = driveAnimation(*image, elapsed);
        if (animationFrames > 0 && elapsed > 0) {
            animationFps = std::max(animationFps, animationFrames / elapsed);
        }
    }
    // Has to come before remove_all: a worker still busy with the show could otherwise lose its
    // pictures while reading them.
    tovrin::data::CWorkerThread::waitForAll(20000);
    std::filesystem::remove_all(folder);
    // Guards the division below, and is tested after the folder is gone so that a failed run
    // leaves no pictures behind either.
    if (extractorFps <= 0 || animationFps <= 0) {
        std::fprintf(stderr, "no frames\n");
        wxEntryCleanup();
        return 1;
    }
    // The ratio is animation over extractor, so higher is better: 90 against 100 frames a second
    // prints 0.90.
    std::printf("animation %.1f %.1f %.2f\n", animationFps, extractorFps, animationFps / extractorFps);
    wxEntryCleanup();
    return 0;
}
