// Encoding speed of a jux graph against the ffmpeg command encoding the same
// raw pictures with the same codec settings.
//
//   jux_encode_bench [--frames N] [--keep DIR]
//
// Prints, per codec, both times and their ratio (jux / ffmpeg).
#include "EncodeRecipes.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Codec {
    const char* label;
    const char* format; // for the jux graph
    std::vector<std::string> ffmpegArgs;
    const char* extension;
};

constexpr int width = 1280;
constexpr int height = 720;
constexpr int64_t bitrate = 8000 * 1024;

// Feeds the generated pictures to the ffmpeg command through a pipe.
double runFfmpeg(const Codec& codec, int frames, const std::string& output)
{
    std::vector<std::string> args = {
        "ffmpeg",   "-v",       "error", "-y", "-f",
        "rawvideo", "-pix_fmt", "bgra",  "-s", std::to_string(width) + "x" + std::to_string(height),
        "-r",       "25",       "-i",    "-"};
    args.insert(args.end(), codec.ffmpegArgs.begin(), codec.ffmpegArgs.end());
    args.push_back(output);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int in[2];
    if (pipe(in) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    auto start = Clock::now();
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "ffmpeg", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    if (rc != 0) {
        close(in[1]);
        return -1;
    }
    juxtest::VideoSourceSpec spec;
    spec.width = width;
    spec.height = height;
    std::vector<uint8_t> picture;
    bool ok = true;
    for (int n = 0; n < frames && ok; ++n) {
        juxtest::makePicture(spec, n, picture);
        size_t done = 0;
        while (done < picture.size()) {
            ssize_t w = write(in[1], picture.data() + done, picture.size() - done);
            if (w <= 0) {
                ok = false;
                break;
            }
            done += size_t(w);
        }
    }
    close(in[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return ok && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

double runJux(const Codec& codec, int frames, const std::string& output, const std::string& temp)
{
    juxtest::Context ctx;
    juxtest::EncodeJob job;
    job.format = codec.format;
    job.width = width;
    job.height = height;
    job.source.width = width;
    job.source.height = height;
    job.source.frames = frames;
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

} // namespace

int main(int argc, char** argv)
{
    signal(SIGPIPE, SIG_IGN);
    int frames = 2250;
    std::string keep;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) {
            frames = std::atoi(argv[++i]);
        } else if (!std::strcmp(argv[i], "--keep") && i + 1 < argc) {
            keep = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--frames N] [--keep DIR]\n", argv[0]);
            return 2;
        }
    }
    if (frames <= 0) {
        std::fprintf(stderr, "the frame count must be positive\n");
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
    const std::string rate = std::to_string(bitrate), maxRate = std::to_string(2 * bitrate);
    // The settings the jux graph uses: the media engine's stream table for
    // MPEG-2, the WMV encoder node's for WMV2.
    const Codec codecs[] = {
        {"mpeg2",
         "mux.mpeg2",
         {"-c:v", "mpeg2video", "-b:v", rate, "-minrate", "0", "-maxrate", maxRate, "-bufsize", "1835008",
          "-g", "12", "-bf", "1", "-pix_fmt", "yuv420p", "-f", "vob"},
         "mpg"},
        {"wmv2",
         "wmf",
         {"-c:v", "wmv2", "-b:v", rate, "-maxrate", maxRate, "-bufsize", std::to_string(4 * bitrate), "-g",
          "50", "-pix_fmt", "yuv420p", "-f", "asf"},
         "wmv"},
    };
    std::printf("%d frames of %dx%d\n", frames, width, height);
    int rc = 0;
    for (const auto& c : codecs) {
        double jux = runJux(c, frames, dir + "/jux." + c.extension, dir);
        double ff = runFfmpeg(c, frames, dir + "/ffmpeg." + c.extension);
        if (jux < 0 || ff < 0) {
            std::printf("%-6s failed (jux %.2f s, ffmpeg %.2f s)\n", c.label, jux, ff);
            rc = 1;
            continue;
        }
        std::printf("%-6s jux %7.2f s   ffmpeg %7.2f s   ratio %.3f\n", c.label, jux, ff, jux / ff);
    }
    if (keep.empty())
        std::filesystem::remove_all(dir);
    return rc;
}
