// Encoding speed of a jux graph against the ffmpeg command doing the same
// work: both read the same prepared raw BGRA pictures (detailed content made
// once by the tool's "mandelbrot" source) from one file, convert them with the
// same matrix and range, tag them alike and encode with the same settings.
// The sides take turns in starting; each runs several times.
//
//   jux_encode_bench [--frames N] [--runs R] [--only CODEC] [--keep DIR]
//
// Prints, per codec, the minimum and median time of each side, their ratios
// (jux / ffmpeg) and the bitrate each side delivered, at the cores the
// process may use (run it under taskset to give it fewer).
#include "EncodeRecipes.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sched.h>
#include <signal.h>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int width = 1280;
constexpr int height = 720;
constexpr int64_t bitrate = 8000 * 1024;

struct Codec {
    const char* label;
    const char* format;                  // for the jux graph
    std::vector<std::string> ffmpegArgs; // after the input, before the output
    const char* extension;
};

std::vector<std::string> rawInput(const std::string& file)
{
    return {"-f", "rawvideo", "-pix_fmt", "bgra", "-s", std::to_string(width) + "x" + std::to_string(height),
            "-r", "25",       "-i",       file};
}

// What the jux converter does before the encoder: full-range RGB to
// limited-range 4:2:0 with the encoder's matrix, bicubic.
std::string conversion(const char* matrix)
{
    return std::string("scale=flags=bicubic:out_color_matrix=") + matrix + ":out_range=tv,format=yuv420p";
}

double runFfmpeg(const Codec& codec, const std::string& raw, const std::string& output)
{
    std::vector<std::string> args = {"ffmpeg", "-v", "error", "-nostdin", "-y"};
    for (auto& a : rawInput(raw))
        args.push_back(a);
    args.insert(args.end(), codec.ffmpegArgs.begin(), codec.ffmpegArgs.end());
    args.push_back(output);
    auto start = Clock::now();
    juxtest::ToolResult r = juxtest::runTool(args);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (r.rc != 0) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", r.err.c_str());
        return -1;
    }
    return seconds;
}

double runJux(const Codec& codec, const std::string& raw, int frames, const std::string& output,
              const std::string& temp)
{
    juxtest::Context ctx;
    juxtest::EncodeJob job;
    job.format = codec.format;
    job.width = width;
    job.height = height;
    job.source.width = width;
    job.source.height = height;
    job.source.frames = frames;
    job.source.rawFile = raw;
    job.audio = false;
    job.bitrate = bitrate;
    job.output = output;
    job.tempDir = temp;
    auto start = Clock::now();
    juxtest::EncodeResult r = juxtest::runEncode(ctx, job);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!r.ok) {
        std::fprintf(stderr, "jux encode failed: %s\n", r.error.c_str());
        return -1;
    }
    return seconds;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Delivered video bitrate in Mbit/s, from the file size.
double megabits(const std::string& path, int frames)
{
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    return ec ? 0.0 : double(size) * 8 / (frames / 25.0) / 1e6;
}

int usableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

} // namespace

int main(int argc, char** argv)
{
    signal(SIGPIPE, SIG_IGN);
    int frames = 375;
    int runs = 3;
    std::string keep, only;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) {
            frames = std::atoi(argv[++i]);
        } else if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) {
            runs = std::atoi(argv[++i]);
        } else if (!std::strcmp(argv[i], "--only") && i + 1 < argc) {
            only = argv[++i];
        } else if (!std::strcmp(argv[i], "--keep") && i + 1 < argc) {
            keep = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--frames N] [--runs R] [--only mpeg2|wmv2|h264] [--keep DIR]\n",
                         argv[0]);
            return 2;
        }
    }
    if (frames <= 0 || runs <= 0) {
        std::fprintf(stderr, "the frame and run counts must be positive\n");
        return 2;
    }
    std::string dir = keep;
    if (dir.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::fprintf(stderr, "cannot create a temporary folder\n");
            return 1;
        }
        dir = pattern;
    }
    const std::string raw = dir + "/pictures.bgra";
    juxtest::ToolResult made =
        juxtest::runTool({"ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                          "mandelbrot=s=" + std::to_string(width) + "x" + std::to_string(height) + ":rate=25",
                          "-frames:v", std::to_string(frames), "-pix_fmt", "bgra", "-f", "rawvideo", raw});
    if (made.rc != 0) {
        std::fprintf(stderr, "cannot prepare the pictures: %s\n", made.err.c_str());
        return 1;
    }

    const std::string rate = std::to_string(bitrate), maxRate = std::to_string(2 * bitrate);
    const std::vector<std::string> bt709 = {"-colorspace", "bt709", "-color_primaries", "bt709",
                                            "-color_trc",  "bt709", "-color_range",     "tv"};
    auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // The settings of the jux graphs: the media engine's stream tables for
    // MPEG-2 and H.264 (labelled BT.709 at 720 lines), the WMV encoder node's
    // for WMV2 (unlabelled BT.601).
    const Codec codecs[] = {
        {"mpeg2", "mux.mpeg2",
         with({"-vf", conversion("bt709"), "-c:v", "mpeg2video", "-b:v", rate, "-minrate", "0", "-maxrate",
               maxRate, "-bufsize", "1835008", "-g", "12", "-bf", "1"},
              with(bt709, {"-f", "vob"})),
         "mpg"},
        {"wmv2",
         "wmf",
         {"-vf", conversion("bt601"), "-c:v", "wmv2", "-b:v", rate, "-minrate", "0", "-maxrate", maxRate,
          "-bufsize", std::to_string(4 * bitrate), "-g", "50", "-f", "asf"},
         "wmv"},
        {"h264", "mux.m2ts.h264.lpcm",
         with({"-vf", conversion("bt709"), "-c:v", "libx264", "-preset", "medium", "-b:v", rate, "-minrate",
               "0", "-maxrate", maxRate, "-bufsize", "1835008", "-g", "12", "-bf", "0"},
              with(bt709, {"-f", "mpegts", "-mpegts_m2ts_mode", "1"})),
         "m2ts"},
    };
    std::printf("%d frames of %dx%d (mandelbrot), %d runs, %d cores, %.2f Mbit/s asked\n", frames, width,
                height, runs, usableCores(), double(bitrate) / 1e6);
    std::printf("%-6s %9s %9s %9s %9s %7s %7s %7s %7s\n", "codec", "jux min", "jux med", "ff min", "ff med",
                "ratio", "r(med)", "jux Mb", "ff Mb");
    int rc = 0;
    for (const auto& c : codecs) {
        if (!only.empty() && only != c.label)
            continue;
        std::vector<double> jux, ff;
        const std::string juxOut = dir + "/jux." + c.extension, ffOut = dir + "/ffmpeg." + c.extension;
        bool ok = true;
        for (int r = 0; r < runs && ok; ++r) {
            for (int side = 0; side < 2; ++side) {
                bool juxTurn = (side == 0) == (r % 2 == 0);
                double t = juxTurn ? runJux(c, raw, frames, juxOut, dir) : runFfmpeg(c, raw, ffOut);
                ok = ok && t > 0;
                (juxTurn ? jux : ff).push_back(t);
            }
        }
        if (!ok) {
            std::printf("%-6s failed\n", c.label);
            rc = 1;
            continue;
        }
        double jm = *std::min_element(jux.begin(), jux.end()), fm = *std::min_element(ff.begin(), ff.end());
        std::printf("%-6s %8.2fs %8.2fs %8.2fs %8.2fs %7.3f %7.3f %7.2f %7.2f\n", c.label, jm, median(jux),
                    fm, median(ff), jm / fm, median(jux) / median(ff), megabits(juxOut, frames),
                    megabits(ffOut, frames));
        std::fflush(stdout);
    }
    if (keep.empty())
        std::filesystem::remove_all(dir);
    return rc;
}
