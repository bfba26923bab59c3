// Encoding speed of the engine's builders against the ffmpeg command doing
// the same work: 1280 x 720 pictures of the jux test source (frame-numbered
// colours with a moving bar), built by the Windows Media builder and the
// MPEG-2 builder (one pass, no sound) and run by their encoders; the ffmpeg
// side reads the same pictures, made by the same code while it reads them,
// from a pipe, and converts and encodes them with the builders' settings.
// The sides take turns in starting; each runs several times.
//
//   wem_encode_bench [--frames N] [--runs R]
//
// Prints minimum and median per side and their ratios (engine / ffmpeg).
#include "JuxTestSupport.h"

#include "wem/Engine.h"
#include "wem/GraphBuilderFactory.h"
#include "wem/PluginNodes.h"

#include "orvo/URI.h"
#include "posix/Retry.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// Both sides multiply this by 1024, not 1000, so the target is 8,192,000 bits a second.
constexpr int kBitrateKbit = 8000;

// Set by main while it reads the options and constant from then on, which is why the feeder thread
// can read it without a lock. The default of 2250 is 90 s at 25 pictures a second.
int frameCount = 2250;

// The single description of the input: the engine's source and the feeder both take it from here,
// so the two encoders get the same pictures in the same number.
juxtest::VideoSourceSpec pictures()
{
    juxtest::VideoSourceSpec spec;
    spec.width = kWidth;
    spec.height = kHeight;
    spec.frames = frameCount;
    return spec;
}

// The engine's plug-in nodes: the generated pictures.
class CNode : public orvo::CObject, public virtual wem::IPluginNode {
public:
    // Carries the port number that addVideoSource returned, through which the builder reaches the
    // generated pictures.
    explicit CNode(std::uint64_t port) : m_port(port) {}
    std::uint64_t getOutputPort() const override { return m_port; }

private:
    std::uint64_t m_port;
};

// Installed by main in place of the regular plug-in source. When a builder asks for the show's
// node, it gets the test source, added to the graph the builder passed in.
class CSource : public orvo::CObject, public virtual wem::IPluginNodeSource {
public:
    orvo::P<wem::IPluginNode> getAnimationJUXNode(const wem::PluginGraphRecord& graph,
                                                  const wem::PluginShowRecord&) override
    {
        return orvo::createObject<CNode>(juxtest::addVideoSource(graph.graph, pictures()));
    }
    orvo::P<wem::IPluginNode> getAudioJUXNode(const wem::PluginGraphRecord&,
                                              const wem::PluginSoundRecord&) override
    {
        // There is no sound to offer: runEngine passes build an empty list for it.
        return nullptr;
    }
    void setFocusWindow(std::uintptr_t) override {}
};

// Encodes the pictures once with the Windows Media builder or the MPEG-2 builder and returns the
// seconds, or -1 on failure. Building the graph is timed along with the run, much as the ffmpeg
// side includes the start of its process.
double runEngine(bool wmv, const std::string& output)
{
    // Declared before the factory, builder and encoder, so it is destroyed after them.
    juxtest::Context context;
    orvo::P<wem::IGraphBuilderFactory> factory = wem::createGraphBuilderFactory(context.get(), 0);
    std::string text = juxtest::fileUri(output);
    orvo::P<orvo::IURI> out =
        orvo::createObject<orvo::CURI>(orvo::String::fromUTF8(text.data(), int(text.size())));
    orvo::P<wem::IGraphBuilder> builder;
    auto start = Clock::now();
    if (wmv) {
        factory->createWmfGraphBuilder(builder, false, out.get(), false);
    } else {
        factory->createFfmpegGraphBuilder(builder, false, out.get(), "mux.mpeg2", nullptr, false);
    }
    wem::VideoEncoderInfo video;
    video.width = kWidth;
    video.height = kHeight;
    // The target is 8,192,000 bits a second and the maximum 16,384,000, the same two figures that
    // runFfmpeg passes as -b:v and -maxrate.
    video.bitrate = kBitrateKbit * 1024;
    video.minBitrate = int(video.bitrate * 0.7);
    video.maxBitrate = video.bitrate * 2;
    video.frameRateNum = 25;
    video.frameRateDen = 1;
    orvo::P<wem::IEncoder> encoder;
    builder->build(encoder, {video}, {}, 0);
    bool ok = encoder->run(nullptr);
    // Taken before the temporary files are deleted, so the clean-up is not counted.
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    builder->deleteTemporaryFiles();
    return ok ? seconds : -1;
}

// The pictures into the pipe, as the engine's source makes them.
void feed(const std::string& fifo)
{
    // Opening a pipe for writing blocks until a reader opens the other end, so this function needs
    // a thread of its own.
    int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    juxtest::VideoSourceSpec spec = pictures();
    std::vector<std::uint8_t> picture;
    // Pictures are made one at a time while ffmpeg reads, so the cost of making them falls into
    // its time as it does into the engine's. One picture is 1280 * 720 * 4 = 3,686,400 bytes, and
    // the buffer is reused.
    for (int n = 0; n < spec.frames; ++n) {
        juxtest::makePicture(spec, n, picture);
        // Fails when ffmpeg has gone away early. Returning then lets the join in runFfmpeg finish.
        if (!posix::writeAll(fd, picture.data(), picture.size())) {
            ::close(fd);
            return;
        }
    }
    ::close(fd);
}

double runFfmpeg(bool wmv, const std::string& fifo, const std::string& output)
{
    const std::string rate = std::to_string(kBitrateKbit * 1024);
    const std::string maxRate = std::to_string(2 * kBitrateKbit * 1024);
    // Raw video has no header, so pixel format, size and rate must be stated, and they must stand
    // before -i to apply to the input. They have to match what makePicture writes; a wrong size
    // would shift the picture boundaries.
    std::vector<std::string> args = {"ffmpeg",
                                     "-v",
                                     "error",
                                     "-nostdin",
                                     "-y",
                                     "-f",
                                     "rawvideo",
                                     "-pix_fmt",
                                     "bgra",
                                     "-s",
                                     std::to_string(kWidth) + "x" + std::to_string(kHeight),
                                     "-r",
                                     "25",
                                     "-i",
                                     fifo};
    // The jux converter: full-range RGB to limited-range 4:2:0, bicubic, with
    // the matrix the players of the codec assume.
    std::string scale = std::string("scale=flags=bicubic:out_color_matrix=") + (wmv ? "bt601" : "bt709") +
                        ":out_range=tv,format=yuv420p";
    // The buffer is four seconds of the target rate, 32,768,000 bits, and a key picture comes at
    // least every 50 pictures, or 2 s.
    if (wmv) {
        args.insert(args.end(),
                    {"-vf", scale, "-c:v", "wmv2", "-b:v", rate, "-minrate", "0", "-maxrate", maxRate,
                     "-bufsize", std::to_string(4 * kBitrateKbit * 1024), "-g", "50", "-f", "asf"});
    } else {
        // The -color options just label the stream as bt709. The conversion happens in the scale
        // filter, so the matrix named there and these labels must agree.
        args.insert(args.end(), {"-vf",
                                 scale,
                                 "-c:v",
                                 "mpeg2video",
                                 "-b:v",
                                 rate,
                                 "-minrate",
                                 "0",
                                 "-maxrate",
                                 maxRate,
                                 "-bufsize",
                                 "1835008",
                                 "-g",
                                 "12",
                                 "-bf",
                                 "1",
                                 "-colorspace",
                                 "bt709",
                                 "-color_primaries",
                                 "bt709",
                                 "-color_trc",
                                 "bt709",
                                 "-color_range",
                                 "tv",
                                 "-f",
                                 "vob"});
    }
    // The output comes last because ffmpeg applies options to the file that follows them.
    args.push_back(output);
    auto start = Clock::now();
    // Started before ffmpeg, as runTool returns when the command has ended and the pictures must
    // flow meanwhile. The join makes sure that this run's writer has let go of the pipe before the
    // next run opens it.
    std::thread feeder(feed, fifo);
    juxtest::ToolResult r = juxtest::runTool(args);
    feeder.join();
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (r.rc != 0) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", r.err.c_str());
        return -1;
    }
    return seconds;
}

// Takes a copy, since sorting would reorder the caller's times. An even count averages the middle
// two: 1, 2, 3, 4 gives 2.5. The list must not be empty.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Counts the cores this process may run on, which can be fewer than the machine has, for instance
// when started under taskset. 0 means the mask could not be read.
int usableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Without this, writing to the pipe after ffmpeg has quit would end the whole program.
    // Ignored, the write reports an error and feed stops.
    signal(SIGPIPE, SIG_IGN);
    int runs = 3;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) {
            frameCount = std::atoi(argv[++i]);
        } else if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) {
            runs = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: %s [--frames N] [--runs R]\n", argv[0]);
            return 2;
        }
    }
    // Also catches text that is no number, for which atoi gives 0. At least one run is needed for
    // the minimum and median below.
    if (frameCount <= 0 || runs <= 0) {
        std::fprintf(stderr, "the frame and run counts must be positive\n");
        return 2;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-bench-XXXXXX").string();
    // mkdtemp replaces the six X in place, so it needs the writable buffer, and the name is valid
    // after the call.
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "cannot create a temporary folder\n");
        return 1;
    }
    const std::string dir = pattern;
    const std::string fifo = dir + "/pictures.bgra";
    if (mkfifo(fifo.c_str(), 0600) != 0) {
        std::fprintf(stderr, "cannot create the pipe\n");
        return 1;
    }
    // Must be in place before the first builder runs. The previous source is kept and put back at
    // the end.
    orvo::P<wem::IPluginNodeSource> previous = wem::setPluginNodeSource(orvo::createObject<CSource>().get());

    std::printf("%d frames of %dx%d, %d runs, %d cores, %d kbit/s\n", frameCount, kWidth, kHeight, runs,
                usableCores(), kBitrateKbit);
    std::printf("%-6s %9s %9s %9s %9s %7s %7s\n", "codec", "wem min", "wem med", "ff min", "ff med", "ratio",
                "r(med)");
    int rc = 0;
    for (bool wmv : {true, false}) {
        const char* label = wmv ? "wmv2" : "mpeg2";
        std::vector<double> engine, ff;
        bool ok = true;
        // A failure ends the rounds for this codec, though the other side of the same round still
        // runs.
        for (int r = 0; r < runs && ok; ++r) {
            for (int side = 0; side < 2; ++side) {
                // The engine starts in rounds 0, 2 and so on, ffmpeg in the odd ones, so neither
                // side gains from a fixed place in the order.
                bool engineTurn = (side == 0) == (r % 2 == 0);
                std::string output = dir + (engineTurn ? "/wem." : "/ffmpeg.") + (wmv ? "wmv" : "mpg");
                double t = engineTurn ? runEngine(wmv, output) : runFfmpeg(wmv, fifo, output);
                // The -1 of a failed run is stored too, but does no harm: with ok false the
                // statistics are skipped.
                ok = ok && t > 0;
                (engineTurn ? engine : ff).push_back(t);
            }
        }
        // The other codec is still measured, and the exit status remembers the failure.
        if (!ok) {
            std::printf("%-6s failed\n", label);
            rc = 1;
            continue;
        }
        double em = *std::min_element(engine.begin(), engine.end());
        double fm = *std::min_element(ff.begin(), ff.end());
        // Above 1 the engine is slower: 6.0 s against 5.0 s prints 1.200. The first ratio compares
        // the minimums, the second the medians.
        std::printf("%-6s %8.2fs %8.2fs %8.2fs %8.2fs %7.3f %7.3f\n", label, em, median(engine), fm,
                    median(ff), em / fm, median(engine) / median(ff));
        // Shows the finished line before the next codec's long runs, even when the output goes to
        // a file or pipe.
        std::fflush(stdout);
    }
    wem::setPluginNodeSource(previous.get());
    std::filesystem::remove_all(dir);
    return rc;
}
