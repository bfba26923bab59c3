// The preview's extractors on the reference show (20 pictures of 3000 x 2000,
// 5 s each with 1 s crossfades and a slow zoom, 81 s, music cut at 81 s),
// pinned to two cores: the picture extractor's sustained frames per second
// against the 25 the preview needs, and the sound extractor's speed against
// real time, as ratios. Then the audio analyzer, the picture source of a
// show of music alone: its steps (analysis and drawing) per second at
// 640 x 360 against the 25 the preview needs (it needs a display for the
// skin; without one the line says so).
//
//   preview_bench [--quick]   (--quick: 3 pictures, 13 s)
#include "BenchToolkit.h"
#include "PreviewReferenceShow.h"

#include "halv/PreviewServices.h"
#include "vantel/vantel.h"
#include "vantel/wx/preview/AudioAnalyzerAnimationExtractor.h"
#include "vantel/wx/preview/SkinManager.h"
#include "winapi/kernel32.h"

#include <wx/filename.h>
#include <wx/image.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace winapi;

namespace {

using Clock = std::chrono::steady_clock;

using previewbench::pinToTwoCores;
using previewbench::referenceShow;
using previewbench::Show;

template <class F> F function(HMODULE module, const char* name)
{
    return reinterpret_cast<F>(GetProcAddress(module, name));
}

// Sustained frames per second of the picture extractor at a size, from the
// first frame to the last.
double framesPerSecond(HMODULE module, const Show& show, int width, int height)
{
    const std::string filters = vantel::test::filterFolder(), animations = vantel::test::animationFolder();
    const VantelShowRecord record{
        height, width, show.video.c_str(), "C:\\", 25, 1, filters.c_str(), animations.c_str(), "", 0, 0};
    VantelAnimationExtractor* e = function<VantelGetAnimationExtractorFunction>(
        module, "Vantel_getAnimationExtractor")(0, nullptr, &record, 1, 0, nullptr);
    if (!e)
        return 0;
    auto* a = reinterpret_cast<VantelAnimation*>(e);
    a->functions->start(a);
    a->functions->nextFrame(a);
    const auto begin = Clock::now();
    int frames = 0;
    while (a->functions->nextFrame(a))
        ++frames;
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    a->functions->release(a);
    return frames / seconds;
}

// Seconds of sound the extractor gives per second of work.
double soundSpeed(HMODULE module, const Show& show)
{
    const VantelSoundRecord record{44100, 0, show.audio.c_str(), "C:\\", "", "", ""};
    VantelAudioExtractor* e = function<VantelGetAudioExtractorFunction>(module, "Vantel_getAudioExtractor")(
        0, nullptr, &record, 0, 0);
    if (!e)
        return 0;
    const auto begin = Clock::now();
    std::size_t bytes = 0;
    while (VantelAudioChunk* chunk = e->functions->nextChunk(e)) {
        bytes += chunk->functions->getSize(chunk);
        chunk->functions->release(chunk);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    e->functions->release(e);
    return double(bytes) / (44100 * 4) / seconds;
}

// A block of the player: 4096 samples of 16-bit stereo music.
class SoundBlock : public orvo::CObject, public vantel::IAudioChunk {
public:
    explicit SoundBlock(int index)
    {
        for (int i = 0; i < 2048; ++i) {
            const double t = (index * 2048 + i) / 44100.0;
            const double v = 6000 * std::sin(2 * M_PI * 220 * t) + 3000 * std::sin(2 * M_PI * 1250 * t) +
                             1500 * std::sin(2 * M_PI * (4000 + 300 * (index % 7)) * t);
            m_samples.push_back(static_cast<std::int16_t>(v));
            m_samples.push_back(static_cast<std::int16_t>(v * 0.7));
        }
    }
    const void* getData() const override { return m_samples.data(); }
    std::size_t getSize() const override { return m_samples.size() * 2; }
    std::int32_t getChannelCount() const override { return 2; }
    std::int32_t getBitsPerSample() const override { return 16; }
    const std::int16_t* getSamples() const override { return m_samples.data(); }
    std::int32_t getSampleCount() const override { return static_cast<std::int32_t>(m_samples.size()); }

private:
    std::vector<std::int16_t> m_samples;
};

// Analyzer steps per second at the size, as the player thread runs them:
// a block queued, the step, the frame locked.
double analyzerFramesPerSecond(int width, int height, int frames)
{
    vantel::wx::preview::CAudioAnalyzerAnimationExtractor analyzer(1e9, width, height);
    std::vector<orvo::P<SoundBlock>> blocks;
    for (int i = 0; i < 16; ++i)
        blocks.push_back(orvo::createObject<SoundBlock>(i));
    const auto begin = Clock::now();
    for (int i = 0; i < frames; ++i) {
        analyzer.enqueue(0.04 * (i + 1), blocks[i % blocks.size()].get());
        analyzer.nextFrame();
        const std::uint8_t* pixels = nullptr;
        std::int32_t stride = 0;
        analyzer.lockFrame(pixels, stride);
        analyzer.unlockFrame();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    return frames / seconds;
}

} // namespace

int main(int argc, char** argv)
{
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    pinToTwoCores();
    HMODULE module = LoadLibraryW(u"vantelplugin.dll");
    if (!module) {
        std::fprintf(stderr, "cannot load the plug-in\n");
        return 1;
    }
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("velmora-preview-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const Show show = referenceShow(folder, quick ? 3 : 20);
    std::printf("show %.0f s, 2 cores\n", show.seconds);
    for (const auto& [width, height] : {std::pair{320, 180}, std::pair{640, 360}}) {
        const double fps = framesPerSecond(module, show, width, height);
        std::printf("fps %dx%d %.1f %.2f\n", width, height, fps, fps / 25);
    }
    std::printf("audio %.1f\n", soundSpeed(module, show));
    std::filesystem::remove_all(folder);
    FreeLibrary(module);

    if (!startBenchToolkit(argv[0])) {
        std::printf("analyzer 640x360 skipped: no display\n");
        return 0;
    }
    wxInitAllImageHandlers();
    halv::previewSkinManager()->setSkinPath(wxFileName::DirName(VELMORA_DATA_DIR "/skins/wxpreview"));
    const double fps = analyzerFramesPerSecond(640, 360, quick ? 500 : 5000);
    std::printf("analyzer 640x360 %.0f %.1f\n", fps, fps / 25);
    wxEntryCleanup();
    return 0;
}
