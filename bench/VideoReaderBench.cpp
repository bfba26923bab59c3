// The video reader against the ffmpeg command on the same clip (H.264,
// 1920 x 1080, 25 a second, made once by the tool):
//   - the cut detector's workload: the whole clip read as a range at size
//     kind 3 (50 x 28), against ffmpeg decoding and scaling it to 50 x 28 BGRA;
//   - random frames: getFrameAt at size kind 0 (1024 x 576) at random times,
//     against one ffmpeg command per time (exact seek, one picture, scaled).
//
//   media_video_bench [--seconds S] [--frames N] [--runs R]
//
// Prints the minimum time of each side over R runs (sides take turns) and
// the ratio reader / ffmpeg.
#include "JuxTestSupport.h"
#include "VideoTestSupport.h"

#include "testsupport/TempDir.h"

#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool run(const std::vector<std::string>& args)
{
    const juxtest::ToolResult r = juxtest::runTool(args);
    if (r.rc != 0)
        std::fprintf(stderr, "%s failed: %s\n", args[0].c_str(), r.err.c_str());
    return r.rc == 0;
}

void report(const char* what, double reader, double ffmpeg)
{
    std::printf("%-34s reader %8.3f s   ffmpeg %8.3f s   ratio %.2f\n", what, reader, ffmpeg,
                reader / ffmpeg);
}

} // namespace

int main(int argc, char** argv)
{
    int seconds = 60, frames = 100, runs = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--seconds"))
            seconds = std::max(2, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--frames"))
            frames = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--runs"))
            runs = std::max(1, std::atoi(argv[i + 1]));
    }
    if (!juxtest::haveTool("ffmpeg")) {
        std::fprintf(stderr, "the ffmpeg tool is needed\n");
        return 1;
    }
    wxInitializer wx;
    if (!wx.IsOk())
        return 1;

    testsupport::TempDir dir;
    const std::string clip = dir.file("bench.mp4");
    std::printf("making a %d s 1920x1080 H.264 clip...\n", seconds);
    if (!run({"ffmpeg",   "-v",      "error",
              "-nostdin", "-y",      "-f",
              "lavfi",    "-i",      "testsrc2=s=1920x1080:r=25:d=" + std::to_string(seconds),
              "-c:v",     "libx264", "-preset",
              "veryfast", "-g",      "50",
              "-bf",      "2",       "-pix_fmt",
              "yuv420p",  clip}))
        return 1;

    videotest::FakeServices services;
    services.display = {1024, 16.0 / 9.0};

    std::mt19937 random(2024);
    std::uniform_real_distribution<double> when(0.0, seconds - 0.2);
    std::vector<double> times(frames);
    for (double& t : times)
        t = when(random);

    double rangeReader = 1e300, rangeFfmpeg = 1e300, framesReader = 1e300, framesFfmpeg = 1e300;
    std::size_t rangeCount = 0;
    for (int r = 0; r < runs; ++r) {
        for (int side = 0; side < 2; ++side) {
            const bool readerSide = (side == 0) == (r % 2 == 0);
            if (readerSide) {
                auto start = Clock::now();
                {
                    auto video = orvo::createObject<halv::CJUXVideo>(wxFileName(clip), 3);
                    rangeCount = video->getBitmapRange(0.0, seconds, nullptr).size();
                }
                rangeReader = std::min(rangeReader, since(start));
                start = Clock::now();
                {
                    auto video = orvo::createObject<halv::CJUXVideo>(wxFileName(clip), 0);
                    for (double t : times)
                        if (!video->getFrameAt(t))
                            std::fprintf(stderr, "no frame at %g\n", t);
                }
                framesReader = std::min(framesReader, since(start));
            } else {
                auto start = Clock::now();
                run({"ffmpeg", "-v", "error", "-nostdin", "-y", "-i", clip, "-vf", "fps=25,scale=50:28", "-f",
                     "rawvideo", "-pix_fmt", "bgra", "/dev/null"});
                rangeFfmpeg = std::min(rangeFfmpeg, since(start));
                start = Clock::now();
                for (double t : times) {
                    char at[32];
                    std::snprintf(at, sizeof at, "%.3f", t);
                    run({"ffmpeg", "-v", "error", "-nostdin", "-y", "-ss", at, "-i", clip, "-frames:v", "1",
                         "-vf", "scale=1024:576", "-f", "rawvideo", "-pix_fmt", "bgra", "/dev/null"});
                }
                framesFfmpeg = std::min(framesFfmpeg, since(start));
            }
        }
    }
    std::printf("range at size kind 3: %zu pictures\n", rangeCount);
    report("cut detector range (kind 3)", rangeReader, rangeFfmpeg);
    char label[64];
    std::snprintf(label, sizeof label, "%d random frames (kind 0)", frames);
    report(label, framesReader, framesFfmpeg);
    return 0;
}
