// The reference show of preview_bench played in a real player panel under a
// display, with the null sound device, pinned to two cores: once rendered
// at 1280 x 720 into a 1280 x 720 picture (full), once at the main window's
// 320 x 180 into a 320 x 180 picture with the controls shown (panel). The
// panel counts every frame the renderer delivered as painted within 40 ms of
// its due time on the sound clock, late, or dropped; the wall time of the
// run against the show time it played is the ratio (1 is real time).
//
//   preview_player_bench [--quick]   (30 s of show a run; --quick: 10 s)
#include "BenchToolkit.h"
#include "PreviewReferenceShow.h"

#include "halv/MediaSystem.h"
#include "halv/PreviewServices.h"
#include "orvo/media/IAudioOutDevice.h"
#include "orvo/media/ISystem.h"
#include "orvo/wxglue/GuiThreadGlue.h"
#include "vantel/wx/preview/SkinManager.h"
#include "vantel/wx/preview/VideoPlayerPreviewPanel.h"
#include "wxutil/WxString.h"

#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
using vantel::wx::preview::CVideoPlayerPreviewPanel;

struct Run {
    const char* name;
    wxSize size;
    std::int32_t flags;
};

void play(const Run& run, const previewbench::Show& show, double seconds)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "preview_player_bench");
    frame->SetClientSize(run.size);
    auto* panel = new CVideoPlayerPreviewPanel(frame, wxID_ANY, run.flags);
    panel->close(true);
    panel->setBorderWidth(0);
    panel->setFrameDropEnabled(false);
    frame->Show();

    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    const auto pump = [&loop](int milliseconds) {
        const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
        while (Clock::now() < end) {
            while (loop.Pending())
                loop.Dispatch();
            // The player's repaint requests are queued calls, handled as
            // the main loop handles them when idle.
            wxTheApp->ProcessPendingEvents();
            loop.DispatchTimeout(2);
        }
    };
    pump(300);
    panel->loadFromInfileXml(wxString(show.video.c_str(), wxConvISO8859_1),
                             wxString(show.audio.c_str(), wxConvISO8859_1), run.size,
                             wxString::FromUTF8(vantel::test::filterFolder()),
                             wxString::FromUTF8(vantel::test::animationFolder()), wxString(), 0);
    // From the first sound on: the start of the sound and the first
    // frames are the renderer's latency, not the player's pace.
    while (panel->isPlaying() && panel->getPosition() <= 0)
        pump(1);
    const Clock::time_point begin = Clock::now();
    const double first = panel->getPosition();
    while (panel->isPlaying() && panel->getPosition() < seconds)
        pump(5);
    const double wall = std::chrono::duration<double>(Clock::now() - begin).count();
    const double played = panel->getPosition() - first;
    const CVideoPlayerPreviewPanel::FrameCounts counts = panel->getFrameCounts();
    panel->close(false);
    frame->Destroy();
    pump(100);
    std::printf(
        "play %s %dx%d frames %lld on_time %lld late %lld dropped %lld show_s %.2f wall_s %.2f ratio %.3f\n",
        run.name, run.size.x, run.size.y, static_cast<long long>(counts.frames),
        static_cast<long long>(counts.onTime), static_cast<long long>(counts.late),
        static_cast<long long>(counts.dropped), played, wall, played > 0 ? wall / played : 0.0);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    const double seconds = quick ? 10 : 30;
    previewbench::pinToTwoCores();
    ::setenv("VELMORA_AUDIO_DEVICE", "null", 0);
    if (!startBenchToolkit(argv[0]))
        return 1;
    wxInitAllImageHandlers();
    orvo::wxglue::installGuiThreadGlue();
    halv::previewSkinManager()->setSkinPath(wxFileName::DirName(VELMORA_DATA_DIR "/skins/wxpreview"));

    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("velmora-preview-player-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // Pictures enough for the run, 4 s apart.
    const previewbench::Show show = previewbench::referenceShow(folder, int(seconds / 4) + 2);
    std::printf("show %.0f s, 2 cores\n", show.seconds);
    for (const Run& run : {Run{"full", wxSize(1280, 720), 0}, Run{"panel", wxSize(320, 180), -10}})
        play(run, show, seconds);
    const orvo::P<orvo::media::IAudioOutDevice> device = halv::mediaSystem()->getDefaultDevice();
    std::printf("audio %s\n", device ? wxutil::toWxString(device->getName()).utf8_str().data() : "none");
    std::filesystem::remove_all(folder);
    orvo::wxglue::removeGuiThreadGlue();
    wxEntryCleanup();
    return 0;
}
