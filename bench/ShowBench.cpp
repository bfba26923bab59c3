// The show renderer in production against the ffmpeg command that only
// encodes the same frames: a reference show the bench makes itself (detailed
// 3000 x 2000 JPEGs, 5 s each with 1 s crossfades, a slow centred zoom of a
// 16:9 cover crop from 1.0 to 1.2), encoded in one pass at 8 Mbit/s through
// the program's builders with the plug-in's picture node (MPEG-2, WMV2, H.264
// in M2TS). The ffmpeg side reads the same frames, rendered and converted to
// YUV 4:2:0 beforehand, and encodes them with the builders' settings.
// Quality: the renderer's own frames against an independent render in double
// precision (Lanczos-3 from the full-size decode), and the decoded files.
//
//   show_bench [--quick] [--render-only] [--keep DIR] [--codecs mpeg2,wmv2,h264]
//              [--picture WxH] [--size WxH] [--repeat N]
//   show_bench [--picture WxH] [--size WxH] [--repeat N] --stage-only
//                                                (the render stage alone, N
//                                                 times: min, median, max)
//   show_bench [--size WxH] --program <codec> DIR (the program path alone, over
//                                                 the show a --keep DIR left)
//   show_bench [--quick] --large [--keep DIR]    (the show with 9999 x 9999
//                                                 pictures, JPEG and PNG: the
//                                                 render stage's peak memory)
//
// --picture and --size set the pictures' and the output's size (3000x2000,
// 1280x720); --repeat N runs program and encode-only N times, paired.
// One line per measure: "stage render ..." (the render alone: processor time
// a frame, decoding included and printed apart), "scale pictures ..." and
// "scale output ..." (a 4-picture show with pictures twice as large, and at
// 1.5 times the output size each way: the render cost a frame without
// decoding and its ratio; decoding, the prefilter included, printed apart),
// "time <codec> <program s> <encode-only s> <ratio>" (medians),
// "repeat <codec> ..." (min, median, max),
// "cpu <codec> <program s> <encode-only s> <ratio>" (processor seconds of
// both whole processes, medians: what the program costs beyond the
// encoder, in the wall time only where the encoder leaves no core idle),
// "rss_mb <codec> <MB>" (the program path's peak, in a fresh process),
// "wait <codec> <s>" (how long the encoder waited for frames after the
// first, in total), "floor <codec> <s> <s> <ratio>" (the encode-only command
// with the render stage beside it at the command's pace and the node's
// priority, against it alone: what the renderer's share of the machine
// costs the encoder by itself),
// "start <codec> ..." (from the process's start to the first frame out,
// against the encode-only command encoding one frame),
// "psnr <frame> <dB>", "psnr_decoded <codec> <frame> <dB>",
// "colour <codec> <space> <range>", "audio <codec> <sound s> <video s> <rms>"
// (the encoded file's sound, decoded: as long as its pictures, not silent).
// With --large: "rss_mb large-<jpeg|png> <MB> bound <MB> ratio <MB / bound>",
// every frame rendered in a fresh process of its own.
#include "JuxTestSupport.h"
#include "ShowEngine.h"
#include "ShowFixtures.h"
#include "SoundFiles.h"

#include "orvo/URI.h"
#include "wem/GraphBuilder.h"
#include "wem/GraphBuilderFactory.h"

#include <FreeImage.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

struct Setup {
    int pictures = 20;
    int pictureWidth = 3000, pictureHeight = 2000;
    int width = 1280, height = 720;
    double onScreen = 5, crossfade = 1;
    double duration() const { return (pictures - 1) * (onScreen - crossfade) + onScreen; }
    int frames() const { return int(std::lround(duration() * 25)); }
    double musicSeconds = 90;
    std::string sound; // the sound's infile text: the music, cut at the show's end
};

// 90 s of music (a chord that swells and fades every few seconds) as MP3,
// or WAV without the ffmpeg tool; the writer's layout: one track of the
// show's length with 1 s fades.
std::string makeSound(const Setup& s, const std::string& dir)
{
    vantel::test::Pcm music = vantel::test::tone(44100, 2, s.musicSeconds, 220, 3000);
    for (std::int64_t i = 0; i < music.frames(); ++i) {
        const double t = double(i) / 44100;
        const double v = 3000 * std::sin(2 * M_PI * 277.2 * t) +
                         2500 * std::sin(2 * M_PI * 329.6 * t) * (0.6 + 0.4 * std::sin(2 * M_PI * t / 4));
        for (int c = 0; c < 2; ++c)
            music.samples[std::size_t(i * 2 + c)] = std::int16_t(music.samples[std::size_t(i * 2 + c)] + v);
    }
    std::string file = vantel::test::writeWav(dir + "/music.wav", music);
    const std::string mp3 = dir + "/music.mp3";
    if (juxtest::runTool({"ffmpeg", "-v", "error", "-nostdin", "-y", "-i", file, "-b:a", "192k", mp3}).rc ==
        0) {
        std::filesystem::remove(file);
        file = mp3;
    }
    return vantel::test::audioInfile(s.duration(), {{0, s.duration(), vantel::test::uriOf(file), 0, 1, 1}});
}

// The first sound stream of a file: its length (s) and RMS, decoded.
std::pair<double, double> soundOf(const std::string& path)
{
    const juxtest::ToolResult r = juxtest::runTool({"ffmpeg", "-v", "error", "-nostdin", "-i", path, "-map",
                                                    "0:a:0", "-f", "s16le", "-ac", "2", "-ar", "44100", "-"});
    vantel::test::Pcm pcm;
    pcm.samples.resize(r.out.size() / 2);
    std::memcpy(pcm.samples.data(), r.out.data(), pcm.samples.size() * 2);
    return {pcm.seconds(), vantel::test::rms(pcm, 0, pcm.seconds())};
}

struct Codec {
    std::string label;
    std::string extension;
    std::string matrix; // the converter's matrix for the codec
    std::vector<std::string> encodeArgs;
};

// Detailed content: fine waves of several directions and a little texture.
void detailed(int index, int x, int y, std::uint8_t& b, std::uint8_t& g, std::uint8_t& r)
{
    const double u = x * (1 + 0.05 * index), v = y;
    const double a = std::sin(u / 9.0 + std::sin(v / 41.0) * 3) * std::cos(v / 13.0);
    const double c =
        std::sin((u + v) / 6.5 + index) * 0.5 + std::sin(std::hypot(u - 1500, v - 1000) / 17.0) * 0.5;
    const unsigned h = unsigned(x * 73856093u ^ y * 19349663u ^ unsigned(index) * 83492791u);
    const double noise = double((h >> 8) & 15) - 7.5;
    b = std::uint8_t(std::clamp(128 + 80 * a + noise, 0.0, 255.0));
    g = std::uint8_t(std::clamp(128 + 70 * c + noise, 0.0, 255.0));
    r = std::uint8_t(std::clamp(128 + 60 * (a * c) + 40 * std::sin(u / 150.0) + noise, 0.0, 255.0));
}

// Ken Burns values of the zoom: a 16:9 window as wide as the fitted picture
// (zoom 1.0) to one 1.2 times closer, centred.
void zoomValues(const Setup& s, double values[6])
{
    const double fitted = double(s.pictureWidth) * s.height / s.pictureHeight; // the picture fills the height
    const double z0 = (s.width - fitted) / s.width * 0.55;
    const double z1 = (s.width - fitted / 1.2) / s.width * 0.55;
    const double v[6] = {0, 0, z0, 0, 0, z1};
    std::copy(v, v + 6, values);
}

std::string makeShow(const Setup& s, const std::vector<std::string>& files)
{
    double motion[6];
    zoomValues(s, motion);
    vantel::test::InfileText text;
    const double step = s.onScreen - s.crossfade;
    for (int i = 0; i < s.pictures; ++i)
        text.picture(-100000 + i, i * step, s.onScreen, vantel::test::uriOf(files[std::size_t(i)]), "#000000",
                     false, 0, motion);
    for (int i = 0; i + 1 < s.pictures; ++i)
        text.filter(0, (i + 1) * step, s.crossfade, "crossfade/crossfade.render");
    return text.text(s.duration());
}

double programPath(const Setup& s, const Codec& c, const std::string& infile, const std::string& output)
{
    juxtest::Context context;
    orvo::P<wem::IGraphBuilderFactory> factory = wem::createGraphBuilderFactory(context, 0);
    const std::string text = juxtest::fileUri(output);
    orvo::P<orvo::IURI> out =
        orvo::createObject<orvo::CURI>(orvo::String::fromUTF8(text.data(), int(text.size())));
    const std::string tempText = juxtest::fileUri(std::filesystem::path(output).parent_path().string()) + "/";
    orvo::P<orvo::IURI> temp =
        orvo::createObject<orvo::CURI>(orvo::String::fromUTF8(tempText.data(), int(tempText.size())));
    const auto start = Clock::now();
    orvo::P<wem::IGraphBuilder> builder;
    if (c.label == "wmv2")
        factory->createWmfGraphBuilder(builder, false, out.get(), false);
    else if (c.label == "h264")
        factory->createBlurayM2TSH264GraphBuilder(builder, false, out.get(), temp.get(), false);
    else
        factory->createFfmpegGraphBuilder(builder, false, out.get(), "mux.mpeg2", temp.get(), false);
    wem::VideoEncoderInfo video;
    video.width = s.width;
    video.height = s.height;
    video.bitrate = 8000 * 1024;
    video.minBitrate = int(video.bitrate * 0.7);
    video.maxBitrate = video.bitrate * 2;
    video.frameRateNum = 25;
    video.frameRateDen = 1;
    video.infile = infile.c_str();
    video.baseUri = "file:///C:/";
    const std::string filters = juxtest::fileUri(vantel::test::filterFolder());
    const std::string animations = juxtest::fileUri(vantel::test::animationFolder());
    video.filterBaseUri = filters.c_str();
    video.animationBaseUri = animations.c_str();
    wem::AudioEncoderInfo audio;
    audio.bitrate = 192;
    audio.sampleRate = 44100;
    audio.channelCount = 2;
    audio.pcmFramesPerPacket = 240;
    audio.infile = s.sound.c_str();
    audio.baseUri = "file:///C:/";
    orvo::P<wem::IEncoder> encoder;
    builder->build(encoder, {video}, {audio}, 0);
    const bool ok = encoder->run(nullptr);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return ok ? seconds : -1;
}

std::string readText(const std::string& path)
{
    FILE* in = std::fopen(path.c_str(), "rb");
    std::string text;
    if (!in)
        return text;
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        text.append(buffer, got);
    std::fclose(in);
    return text;
}

bool writeText(const std::string& path, const std::string& text)
{
    FILE* out = std::fopen(path.c_str(), "wb");
    const bool ok = out && std::fwrite(text.data(), 1, text.size(), out) == text.size();
    return out && std::fclose(out) == 0 && ok;
}

// This process's peak resident memory in MB (its own: a forked and exec'd
// child's ru_maxrss also counts what the parent held when it forked).
double peakMegabytes()
{
    const std::string status = readText("/proc/self/status");
    const std::size_t at = status.find("VmHWM:");
    long kilobytes = 0;
    if (at == std::string::npos || std::sscanf(status.c_str() + at, "VmHWM: %ld", &kilobytes) != 1)
        return 0;
    return double(kilobytes) / 1024.0;
}

// "--program <codec> <dir>": the program path alone, in a process of its own
// (the show's texts come from <dir>). It prints "program <codec> <s> <peak MB>".
int runProgramOnly(Setup& s, const std::string& label, const std::string& dir)
{
    Codec c;
    c.label = label;
    c.extension = label == "wmv2" ? "wmv" : label == "h264" ? "m2ts" : "mpg";
    const std::string infile = readText(dir + "/show.infile");
    s.sound = readText(dir + "/sound.infile");
    if (infile.empty() || s.sound.empty()) {
        std::fprintf(stderr, "no show in %s\n", dir.c_str());
        return 1;
    }
    double seconds = -1;
    try {
        seconds = programPath(s, c, infile, dir + "/show-" + c.label + "." + c.extension);
    } catch (...) {
        seconds = -1;
    }
    std::printf("program %s %.3f %.1f\n", label.c_str(), seconds, peakMegabytes());
    return seconds > 0 ? 0 : 1;
}

// Processor seconds of a usage.
double processorSeconds(const rusage& usage)
{
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Processor seconds of the process, of the calling thread alone, or of the
// children waited for.
double processorSeconds(int who = RUSAGE_SELF)
{
    rusage usage{};
    ::getrusage(who, &usage);
    return processorSeconds(usage);
}

// One run of the program path in a fresh process (this program again).
struct ProgramRun {
    double seconds = -1;  // the program path's own time
    double megabytes = 0; // the process's peak memory, as it reads its own
    double start = -1;    // from the process's start to the first frame handed to the encoder
    double waited = -1;   // how long the encoder waited for frames after the first
    double processor = 0; // the process's processor seconds, all its threads
};

bool measureProgram(const std::string& self, const Setup& s, const std::string& label, const std::string& dir,
                    ProgramRun& run)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return false;
    const std::string size = std::to_string(s.width) + "x" + std::to_string(s.height);
    std::vector<std::string> args = {self, "--size", size, "--program", label, dir};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string log = dir + "/program-" + label + ".log";
    std::fflush(stdout);
    const auto started = Clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeFds[1], 1);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        const int err = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (err >= 0)
            ::dup2(err, 2);
        ::setenv("VELMORA_RENDER_TIMES", "1", 1);
        ::execv(self.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    std::string out;
    char buffer[256];
    ssize_t got = 0;
    while ((got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, std::size_t(got));
    ::close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child)
        return false;
    run = ProgramRun{};
    run.processor = processorSeconds(usage);
    char name[32] = {};
    if (std::sscanf(out.c_str(), "program %31s %lf %lf", name, &run.seconds, &run.megabytes) != 3)
        run.seconds = -1;
    // The plug-in's line: "render times: first frame out at <steady s>,
    // waited <s> after it".
    const std::string text = readText(log);
    const std::size_t at = text.find("render times: ");
    double first = 0, waited = 0;
    if (at != std::string::npos &&
        std::sscanf(text.c_str() + at, "render times: first frame out at %lf s, waited %lf", &first,
                    &waited) == 2) {
        run.start = first - std::chrono::duration<double>(started.time_since_epoch()).count();
        run.waited = waited;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && run.seconds > 0;
}

std::vector<std::string> encodeOnlyCommand(const Setup& s, const Codec& c, const std::string& yuv,
                                           const std::string& output)
{
    std::vector<std::string> args = {"ffmpeg",
                                     "-v",
                                     "error",
                                     "-nostdin",
                                     "-y",
                                     "-f",
                                     "rawvideo",
                                     "-pix_fmt",
                                     "yuv420p",
                                     "-s",
                                     std::to_string(s.width) + "x" + std::to_string(s.height),
                                     "-r",
                                     "25",
                                     "-i",
                                     yuv};
    args.insert(args.end(), c.encodeArgs.begin(), c.encodeArgs.end());
    args.push_back(output);
    return args;
}

// The encode-only command's time (and, given `processor`, its processor
// seconds); with `firstFrame` it encodes the first frame only (its start:
// the process and the encoder set up, one frame out).
double encodeOnly(const Setup& s, const Codec& c, const std::string& yuv, const std::string& output,
                  bool firstFrame = false, double* processor = nullptr)
{
    std::vector<std::string> args = encodeOnlyCommand(s, c, yuv, output);
    if (firstFrame)
        args.insert(args.end() - 1, {"-frames:v", "1"});
    const double childrenBefore = processorSeconds(RUSAGE_CHILDREN);
    const auto start = Clock::now();
    const juxtest::ToolResult r = juxtest::runTool(args);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (processor)
        *processor = processorSeconds(RUSAGE_CHILDREN) - childrenBefore;
    if (r.rc != 0) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", r.err.c_str());
        return -1;
    }
    return seconds;
}

// The encode-only command while the render stage renders the show beside
// it, a frame taken every `pace` seconds (the command's own pace), nothing
// encoded, its workers at the picture node's idle priority: what sharing the
// machine with the renderer costs the encoder.
double encodeBeside(const Setup& s, const Codec& c, const std::string& yuv, const std::string& output,
                    const std::shared_ptr<const vantel::engine::Show>& show, double pace)
{
    std::atomic<bool> done{false};
    std::thread renderer([&] {
        vantel::engine::RenderAhead ahead(show, 0, vantel::engine::WorkerPriority::Idle);
        ahead.start(0);
        const auto start = Clock::now();
        for (int i = 0; !done; ++i) {
            std::this_thread::sleep_until(
                start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(i * pace)));
            if (!ahead.next())
                break;
        }
    });
    const double seconds = encodeOnly(s, c, yuv, output);
    done = true;
    renderer.join();
    return seconds;
}

// ---- the independent reference render ------------------------------------

struct Picture {
    int width = 0, height = 0;
    std::vector<double> pixels; // B, G, R per pixel
};

Picture loadFull(const std::string& path)
{
    Picture p;
    std::unique_ptr<FIBITMAP, decltype(&FreeImage_Unload)> loaded(
        FreeImage_Load(FIF_JPEG, path.c_str(), JPEG_ACCURATE), &FreeImage_Unload);
    std::unique_ptr<FIBITMAP, decltype(&FreeImage_Unload)> bits(FreeImage_ConvertTo24Bits(loaded.get()),
                                                                &FreeImage_Unload);
    p.width = int(FreeImage_GetWidth(bits.get()));
    p.height = int(FreeImage_GetHeight(bits.get()));
    p.pixels.resize(std::size_t(p.width) * p.height * 3);
    for (int y = 0; y < p.height; ++y) {
        const BYTE* row = FreeImage_GetScanLine(bits.get(), p.height - 1 - y);
        for (int x = 0; x < p.width * 3; ++x)
            p.pixels[std::size_t(y) * p.width * 3 + x] = row[x];
    }
    return p;
}

double lanczos3(double x)
{
    x = std::fabs(x);
    if (x < 1e-12)
        return 1;
    if (x >= 3)
        return 0;
    return 3 * std::sin(M_PI * x) * std::sin(M_PI * x / 3) / (M_PI * M_PI * x * x);
}

// Output pixel i samples source position offset + (i + 0.5) * scale.
std::vector<std::vector<std::pair<int, double>>> weights(int count, double scale, double offset, int source)
{
    std::vector<std::vector<std::pair<int, double>>> all(static_cast<std::size_t>(count));
    const double stretch = std::max(1.0, scale);
    for (int i = 0; i < count; ++i) {
        const double centre = offset + (i + 0.5) * scale;
        double sum = 0;
        for (int k = int(std::floor(centre - 3 * stretch)); k <= int(std::ceil(centre + 3 * stretch)); ++k) {
            const double w = lanczos3((k + 0.5 - centre) / stretch);
            if (w == 0)
                continue;
            all[std::size_t(i)].push_back({std::clamp(k, 0, source - 1), w});
            sum += w;
        }
        for (auto& e : all[std::size_t(i)])
            e.second /= sum;
    }
    return all;
}

// The frame of picture `p` at Ken Burns progress q, in double.
std::vector<double> exactPicture(const Setup& s, const Picture& p, double q)
{
    double v[6];
    zoomValues(s, v);
    const double W = s.width, H = s.height;
    const double z = v[2] + (v[5] - v[2]) * q;
    const double kw = W - 2 * z * W / 1.1, kh = kw * H / W;
    const double kx = W / 2 - kw / 2, ky = H / 2 - kh / 2;
    const double fit = std::min(W / p.width, H / p.height);
    const double px = (W - p.width * fit) / 2, py = (H - p.height * fit) / 2;
    // Output to source: s = ((k + o * kw / W) - p) / fit.
    const double scaleX = kw / W / fit, scaleY = kh / H / fit;
    const auto wx = weights(s.width, scaleX, (kx - px) / fit, p.width);
    const auto wy = weights(s.height, scaleY, (ky - py) / fit, p.height);
    std::vector<double> rows(std::size_t(p.height) * s.width * 3, 0.0);
    int low = p.height, high = 0;
    for (const auto& taps : wy)
        for (const auto& [k, w] : taps)
            low = std::min(low, k), high = std::max(high, k);
    for (int y = low; y <= high; ++y)
        for (int x = 0; x < s.width; ++x)
            for (const auto& [k, w] : wx[std::size_t(x)])
                for (int c = 0; c < 3; ++c)
                    rows[(std::size_t(y) * s.width + x) * 3 + c] +=
                        w * p.pixels[(std::size_t(y) * p.width + k) * 3 + c];
    std::vector<double> out(std::size_t(s.width) * s.height * 3, 0.0);
    for (int y = 0; y < s.height; ++y)
        for (const auto& [k, w] : wy[std::size_t(y)])
            for (int x = 0; x < s.width * 3; ++x)
                out[std::size_t(y) * s.width * 3 + x] += w * rows[std::size_t(k) * s.width * 3 + x];
    return out;
}

std::vector<std::uint8_t> exactFrameOnce(const Setup& s, const std::vector<std::string>& files, int frame)
{
    const double step = s.onScreen - s.crossfade;
    const int span = int(std::lround(s.onScreen * 25));
    std::vector<double> mix(std::size_t(s.width) * s.height * 3, 0.0);
    double total = 0;
    std::vector<std::pair<int, double>> layers; // picture, weight
    for (int i = 0; i < s.pictures; ++i) {
        const int first = int(std::lround(i * step * 25));
        if (frame < first || frame >= first + span)
            continue;
        layers.push_back({i, 1});
    }
    if (layers.size() == 2) {
        const int first = int(std::lround((layers[1].first) * step * 25));
        const double p = (frame - first + 0.5) / (s.crossfade * 25);
        layers[0].second = 1 - p;
        layers[1].second = p;
    }
    for (const auto& [i, weight] : layers) {
        const int first = int(std::lround(i * step * 25));
        const double q = double(frame - first) / (span - 1);
        const Picture p = loadFull(files[std::size_t(i)]);
        const auto pixels = exactPicture(s, p, q);
        for (std::size_t k = 0; k < mix.size(); ++k)
            mix[k] += weight * pixels[k];
        total += weight;
    }
    std::vector<std::uint8_t> out(std::size_t(s.width) * s.height * 4, 255);
    for (std::size_t k = 0; k < std::size_t(s.width) * s.height; ++k)
        for (int c = 0; c < 3; ++c)
            out[k * 4 + std::size_t(c)] =
                std::uint8_t(std::clamp(std::lround(mix[k * 3 + std::size_t(c)]), 0L, 255L));
    (void)total;
    return out;
}

// Frame `frame` of a file as B,G,R,A (the players' way back from 4:2:0:
// swscale's defaults; `smooth` interpolates the chroma in full instead), or
// with `lumaOnly` its Y plane as stored.
// The exact render of a frame, made once.
const std::vector<std::uint8_t>& exactFrame(const Setup& s, const std::vector<std::string>& files, int frame)
{
    static std::map<int, std::vector<std::uint8_t>> made;
    auto known = made.find(frame);
    if (known == made.end())
        known = made.emplace(frame, exactFrameOnce(s, files, frame)).first;
    return known->second;
}

std::vector<std::uint8_t> decodedFrame(const std::string& path, const Setup& s, int frame,
                                       bool smooth = false, bool lumaOnly = false)
{
    std::string filter = "select=eq(n\\," + std::to_string(frame) + ")";
    if (smooth)
        filter += ",scale=flags=bicubic+full_chroma_int+full_chroma_inp+accurate_rnd";
    const juxtest::ToolResult r = juxtest::runTool({"ffmpeg", "-v", "error", "-nostdin", "-i", path, "-vf",
                                                    filter, "-vsync", "0", "-frames:v", "1", "-f", "rawvideo",
                                                    "-pix_fmt", lumaOnly ? "yuv420p" : "bgra", "-"});
    const std::size_t bytes = std::size_t(s.width) * s.height * (lumaOnly ? 1 : 4);
    if (r.out.size() < bytes)
        return {};
    return std::vector<std::uint8_t>(r.out.begin(), r.out.begin() + std::ptrdiff_t(bytes));
}

// The renderer's frame through the converter's 4:2:0 of `matrix` (swscale,
// bicubic, limited range) with no codec between: as B,G,R,A again (the
// players' way back, or `smooth`), or with `lumaOnly` the Y plane.
std::vector<std::uint8_t> through420(const std::vector<std::uint8_t>& frame, const Setup& s,
                                     const std::string& matrix, const std::string& dir, bool smooth,
                                     bool lumaOnly = false)
{
    const std::string file = dir + "/frame.bgra";
    if (FILE* out = std::fopen(file.c_str(), "wb")) {
        const bool written = std::fwrite(frame.data(), 1, frame.size(), out) == frame.size();
        std::fclose(out);
        if (!written)
            return {};
    }
    std::string filter = "scale=flags=bicubic:out_color_matrix=" + matrix + ":out_range=tv,format=yuv420p";
    if (!lumaOnly)
        filter += ",scale=in_color_matrix=" + matrix + ":in_range=tv:flags=bicubic" +
                  (smooth ? "+full_chroma_int+full_chroma_inp+accurate_rnd" : "") + ",format=bgra";
    const juxtest::ToolResult r =
        juxtest::runTool({"ffmpeg", "-v", "error", "-nostdin", "-f", "rawvideo", "-pix_fmt", "bgra", "-s",
                          std::to_string(s.width) + "x" + std::to_string(s.height), "-i", file, "-vf", filter,
                          "-f", "rawvideo", "-pix_fmt", lumaOnly ? "yuv420p" : "bgra", "-"});
    std::filesystem::remove(file);
    const std::size_t bytes = std::size_t(s.width) * s.height * (lumaOnly ? 1 : 4);
    if (r.out.size() < bytes)
        return {};
    return std::vector<std::uint8_t>(r.out.begin(), r.out.begin() + std::ptrdiff_t(bytes));
}

double psnrBytes(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    double sum = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        sum += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
    const double mse = sum / double(std::max<std::size_t>(1, std::min(a.size(), b.size())));
    return mse <= 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

std::string probeColour(const std::string& path)
{
    const juxtest::ToolResult r = juxtest::runTool({"ffprobe", "-v", "error", "-select_streams", "v:0",
                                                    "-show_entries", "stream=color_space,color_range", "-of",
                                                    "default=noprint_wrappers=1:nokey=1", path});
    std::string text = r.out;
    std::replace(text.begin(), text.end(), '\n', ' ');
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// The peak memory the --large show may take in the render stage.
constexpr double kLargeBoundMegabytes = 600;

// Cheap detail for the large pictures: blocks, a gradient and noise.
void largeDetail(int index, int x, int y, std::uint8_t& b, std::uint8_t& g, std::uint8_t& r)
{
    const unsigned h = unsigned(x * 73856093u ^ y * 19349663u ^ unsigned(index) * 83492791u);
    const int block = ((x >> 6) + (y >> 6) + index) & 1;
    b = std::uint8_t((x >> 5) + (h & 7));
    g = std::uint8_t((y >> 5) + ((h >> 3) & 7));
    r = std::uint8_t(block ? 200 : 60);
}

// "--render-child DIR": every frame of DIR/show.infile through the
// render-ahead workers; prints "rendered <frames>".
int renderChild(const Setup& s, const std::string& dir)
{
    const std::string infile = readText(dir + "/show.infile");
    vantel::engine::ShowSettings settings;
    settings.width = s.width;
    settings.height = s.height;
    settings.folders = {vantel::test::filterFolder(), vantel::test::animationFolder(), ""};
    vantel::engine::RenderAhead ahead(vantel::engine::parseShow(infile, settings));
    ahead.start(0);
    int count = 0;
    while (ahead.next())
        ++count;
    std::printf("rendered %d\n", count);
    return count > 0 && writeText(dir + "/peak-mb", std::to_string(peakMegabytes())) ? 0 : 1;
}

// The show with 9999 x 9999 pictures, as JPEGs and then as PNGs, rendered
// in a fresh process each: its peak memory against the bound.
int runLarge(Setup& s, bool quick, const std::string& dir)
{
    s.pictureWidth = s.pictureHeight = 9999;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    int rc = 0;
    for (const std::string kind : {"jpeg", "png"}) {
        std::vector<std::string> files;
        const auto written = Clock::now();
        for (int i = 0; i < s.pictures; ++i) {
            files.push_back(dir + "/large-" + std::to_string(i) + (kind == "jpeg" ? ".jpg" : ".png"));
            const auto pixel = [i](int x, int y, std::uint8_t& b, std::uint8_t& g, std::uint8_t& r) {
                largeDetail(i, x, y, b, g, r);
            };
            const bool ok = kind == "jpeg" ? vantel::test::writeJpeg(files.back(), 9999, 9999, pixel)
                                           : vantel::test::writePng(files.back(), 9999, 9999, pixel);
            if (!ok) {
                std::fprintf(stderr, "cannot write the pictures\n");
                return 1;
            }
        }
        if (!writeText(dir + "/show.infile", makeShow(s, files)))
            return 1;
        std::printf("large %s: %d pictures of 9999x9999 written in %.0f s (%.1f MB on disk each)\n",
                    kind.c_str(), s.pictures, std::chrono::duration<double>(Clock::now() - written).count(),
                    double(std::filesystem::file_size(files[0])) / 1e6);
        std::fflush(stdout);
        std::vector<std::string> args = {self};
        if (quick)
            args.push_back("--quick");
        args.insert(args.end(), {"--render-child", dir});
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const auto start = Clock::now();
        const pid_t child = ::fork();
        if (child == 0) {
            ::execv(self.c_str(), argv.data());
            ::_exit(127);
        }
        int status = 0;
        if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "the render of the large %s show failed\n", kind.c_str());
            rc = 1;
            continue;
        }
        const double megabytes = std::atof(readText(dir + "/peak-mb").c_str());
        std::printf("rss_mb large-%s %.0f bound %.0f ratio %.2f (%.1f s)\n", kind.c_str(), megabytes,
                    kLargeBoundMegabytes, megabytes / kLargeBoundMegabytes,
                    std::chrono::duration<double>(Clock::now() - start).count());
        std::fflush(stdout);
        for (const std::string& file : files)
            std::filesystem::remove(file);
    }
    return rc;
}

// Min, median and max of some values.
struct Spread {
    double min = 0, median = 0, max = 0;
};
Spread spreadOf(std::vector<double> values)
{
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return {values.front(), n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2, values.back()};
}

struct StageCost {
    int frames = 0;
    double seconds = 0;
    double renderMs = 0; // processor time a frame, decoding included
    double decodeMs = 0; // of which decoding and prefiltering the pictures
};

// Every frame of a show through the render-ahead workers, nothing encoded;
// and the pictures decoded once more alone on this thread, for the part
// decoding takes.
StageCost renderStage(const Setup& s, const std::string& infile)
{
    vantel::engine::ShowSettings settings;
    settings.width = s.width;
    settings.height = s.height;
    settings.folders = {vantel::test::filterFolder(), vantel::test::animationFolder(), ""};
    const auto show = vantel::engine::parseShow(infile, settings);
    StageCost cost;
    const double cpuStart = processorSeconds();
    const auto start = Clock::now();
    {
        vantel::engine::RenderAhead ahead(show);
        ahead.start(0);
        while (ahead.next())
            ++cost.frames;
    }
    cost.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = processorSeconds() - cpuStart;
    {
        vantel::engine::PictureCache cache(show);
        const double decodeStart = processorSeconds(RUSAGE_THREAD);
        for (std::int32_t i = 0; i < std::int32_t(show->pictures.size()); ++i) {
            cache.get(i);
            cache.dropBefore(show->pictures[std::size_t(i)].lastFrame + 1);
        }
        cost.decodeMs = (processorSeconds(RUSAGE_THREAD) - decodeStart) * 1000 / std::max(1, cost.frames);
    }
    cost.renderMs = cpu * 1000 / std::max(1, cost.frames);
    return cost;
}

// The pictures of a show, written as detailed JPEGs.
bool writePictures(const Setup& s, const std::string& dir, const std::string& prefix,
                   std::vector<std::string>& files)
{
    files.clear();
    for (int i = 0; i < s.pictures; ++i) {
        files.push_back(dir + "/" + prefix + std::to_string(i) + ".jpg");
        if (!vantel::test::writeJpeg(files.back(), s.pictureWidth, s.pictureHeight,
                                     [i](int x, int y, std::uint8_t& b, std::uint8_t& g, std::uint8_t& r) {
                                         detailed(i, x, y, b, g, r);
                                     }))
            return false;
    }
    return true;
}

// How the render cost grows: a shorter show (4 pictures) rendered as set,
// with pictures twice as large each way, and at 1.5 times the output size
// each way; the costs a frame without decoding, and their ratios.
bool printScaling(const Setup& base, const std::string& dir)
{
    Setup shortShow = base;
    shortShow.pictures = std::min(base.pictures, 4);
    Setup larger = shortShow;
    larger.pictureWidth *= 2;
    larger.pictureHeight *= 2;
    Setup wider = shortShow;
    wider.width = base.width * 3 / 2;
    wider.height = base.height * 3 / 2;
    std::vector<std::string> files, largeFiles;
    if (!writePictures(shortShow, dir, "scale-", files) ||
        !writePictures(larger, dir, "scale-large-", largeFiles))
        return false;
    // Three rounds of the three, the ratios taken round by round, so that
    // the machine's load changes them less.
    const auto without = [](const StageCost& c) { return std::max(1e-6, c.renderMs - c.decodeMs); };
    std::vector<double> plainMs, bigMs, wideMs, bigRatio, wideRatio, plainDecode, bigDecode, wideDecode;
    for (int round = 0; round < 3; ++round) {
        const StageCost plain = renderStage(shortShow, makeShow(shortShow, files));
        const StageCost big = renderStage(larger, makeShow(larger, largeFiles));
        const StageCost wide = renderStage(wider, makeShow(wider, files));
        plainMs.push_back(without(plain));
        bigMs.push_back(without(big));
        wideMs.push_back(without(wide));
        bigRatio.push_back(without(big) / without(plain));
        wideRatio.push_back(without(wide) / without(plain));
        plainDecode.push_back(plain.decodeMs);
        bigDecode.push_back(big.decodeMs);
        wideDecode.push_back(wide.decodeMs);
    }
    std::printf("scale pictures %dx%d vs %dx%d: %.2f vs %.2f ms a frame without decoding, ratio %.2f "
                "(%.2f-%.2f; decoding %.2f vs %.2f ms a frame)\n",
                larger.pictureWidth, larger.pictureHeight, shortShow.pictureWidth, shortShow.pictureHeight,
                spreadOf(bigMs).median, spreadOf(plainMs).median, spreadOf(bigRatio).median,
                spreadOf(bigRatio).min, spreadOf(bigRatio).max, spreadOf(bigDecode).median,
                spreadOf(plainDecode).median);
    std::printf("scale output %dx%d vs %dx%d: %.2f vs %.2f ms a frame without decoding, ratio %.2f "
                "(%.2f-%.2f; pixels %.2f; decoding %.2f vs %.2f ms a frame)\n",
                wider.width, wider.height, shortShow.width, shortShow.height, spreadOf(wideMs).median,
                spreadOf(plainMs).median, spreadOf(wideRatio).median, spreadOf(wideRatio).min,
                spreadOf(wideRatio).max,
                double(wider.width) * wider.height / (double(base.width) * base.height),
                spreadOf(wideDecode).median, spreadOf(plainDecode).median);
    std::fflush(stdout);
    for (const auto* list : {&files, &largeFiles})
        for (const std::string& file : *list)
            std::filesystem::remove(file);
    return true;
}

bool parseSize(const char* text, int& width, int& height)
{
    return std::sscanf(text, "%dx%d", &width, &height) == 2 && width >= 16 && height >= 16 &&
           width <= 16384 && height <= 16384;
}

} // namespace

int main(int argc, char** argv)
{
    Setup s;
    std::string keep;
    bool renderOnly = false, stageOnly = false;
    bool quick = false;
    std::string programCodec, programDir, renderDir;
    bool large = false;
    int repeat = 1;
    std::vector<std::string> wanted = {"mpeg2", "wmv2", "h264"};
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--quick")) {
            quick = true;
            s.pictures = 3;
            s.width = 640;
            s.height = 360;
            s.onScreen = 4;
        } else if (!std::strcmp(argv[i], "--program") && i + 2 < argc) {
            programCodec = argv[++i];
            programDir = argv[++i];
        } else if (!std::strcmp(argv[i], "--large")) {
            large = true;
        } else if (!std::strcmp(argv[i], "--render-child") && i + 1 < argc) {
            renderDir = argv[++i];
        } else if (!std::strcmp(argv[i], "--render-only")) {
            renderOnly = true;
        } else if (!std::strcmp(argv[i], "--stage-only")) {
            stageOnly = true;
        } else if (!std::strcmp(argv[i], "--picture") && i + 1 < argc) {
            if (!parseSize(argv[++i], s.pictureWidth, s.pictureHeight))
                return 2;
        } else if (!std::strcmp(argv[i], "--size") && i + 1 < argc) {
            if (!parseSize(argv[++i], s.width, s.height))
                return 2;
        } else if (!std::strcmp(argv[i], "--repeat") && i + 1 < argc) {
            repeat = std::clamp(std::atoi(argv[++i]), 1, 50);
        } else if (!std::strcmp(argv[i], "--keep") && i + 1 < argc) {
            keep = argv[++i];
        } else if (!std::strcmp(argv[i], "--codecs") && i + 1 < argc) {
            wanted.clear();
            std::string list = argv[++i];
            for (std::size_t at = 0; at <= list.size();) {
                const std::size_t end = std::min(list.find(',', at), list.size());
                wanted.push_back(list.substr(at, end - at));
                at = end + 1;
            }
        } else {
            std::fprintf(stderr,
                         "usage: %s [--quick] [--render-only] [--keep DIR] [--codecs mpeg2,wmv2,h264] "
                         "[--picture WxH] [--size WxH] [--repeat N] [--stage-only] | [--size WxH] --program "
                         "CODEC DIR | "
                         "[--quick] --large [--keep DIR]\n",
                         argv[0]);
            return 2;
        }
    }
    if (!programCodec.empty())
        return runProgramOnly(s, programCodec, programDir);
    if (!renderDir.empty())
        return renderChild(s, renderDir);
    std::string dir = keep;
    if (dir.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-show-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            std::fprintf(stderr, "cannot create a temporary folder\n");
            return 1;
        }
        dir = pattern;
    } else {
        std::filesystem::create_directories(dir);
    }
    if (large) {
        const int rc = runLarge(s, quick, dir);
        if (keep.empty())
            std::filesystem::remove_all(dir);
        return rc;
    }

    // The pictures.
    std::vector<std::string> files;
    if (!writePictures(s, dir, "picture-", files)) {
        std::fprintf(stderr, "cannot write the pictures\n");
        return 1;
    }
    const std::string infile = makeShow(s, files);
    std::printf("show: %d pictures of %dx%d, %.0f s, %d frames at %dx%d, 25 fps\n", s.pictures,
                s.pictureWidth, s.pictureHeight, s.duration(), s.frames(), s.width, s.height);
    s.sound = makeSound(s, dir);
    if (!writeText(dir + "/show.infile", infile) || !writeText(dir + "/sound.infile", s.sound)) {
        std::fprintf(stderr, "cannot write the show's texts\n");
        return 1;
    }
    std::printf("audio: %.0f s of music, cut at %.0f s\n", s.musicSeconds, s.duration());

    // The render stage alone: every frame through the render-ahead workers,
    // nothing encoded.
    {
        const StageCost cost = renderStage(s, infile);
        std::printf("stage render %.2f s, %d frames, %.1f frames/s, %.2f ms of processor time a frame "
                    "(decoding %.2f of them)\n",
                    cost.seconds, cost.frames, cost.frames / cost.seconds, cost.renderMs, cost.decodeMs);
        std::fflush(stdout);
        if (stageOnly) {
            std::vector<double> ms{cost.renderMs}, decode{cost.decodeMs};
            for (int i = 1; i < repeat; ++i) {
                const StageCost again = renderStage(s, infile);
                ms.push_back(again.renderMs);
                decode.push_back(again.decodeMs);
            }
            std::printf("stage repeat %d: %.2f %.2f %.2f ms of processor time a frame (min median max; "
                        "decoding median %.2f)\n",
                        repeat, spreadOf(ms).min, spreadOf(ms).median, spreadOf(ms).max,
                        spreadOf(decode).median);
            if (keep.empty())
                std::filesystem::remove_all(dir);
            return 0;
        }
        if (!printScaling(s, dir)) {
            std::fprintf(stderr, "cannot write the pictures\n");
            return 1;
        }
    }

    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();

    // The renderer's own frames, and their quality against the exact render.
    vantel::engine::ShowSettings settings;
    settings.width = s.width;
    settings.height = s.height;
    settings.folders = {vantel::test::filterFolder(), vantel::test::animationFolder(), ""};
    const auto show = vantel::engine::parseShow(infile, settings);
    const int step = int(std::lround((s.onScreen - s.crossfade) * 25));
    const std::vector<std::pair<std::string, int>> chosen = {
        {"zoom", step / 2},
        {"mid-crossfade", step + int(s.crossfade * 25) / 2},
        {"middle", s.frames() / 2},
        {"end", s.frames() - 1}};
    std::map<int, std::vector<std::uint8_t>> rendered; // the renderer's chosen frames
    {
        vantel::engine::FrameRenderer renderer(show, std::make_shared<vantel::engine::PictureCache>(show));
        for (const auto& [name, number] : chosen) {
            std::vector<std::uint8_t>& frame = rendered[number];
            frame.resize(std::size_t(s.width) * s.height * 4);
            renderer.render(number, frame.data(), s.width * 4);
            const auto& exact = exactFrame(s, files, number);
            std::printf("psnr %s(%d) %.2f\n", name.c_str(), number,
                        vantel::test::psnr(frame.data(), exact.data(), std::size_t(s.width) * s.height));
        }
        // What 4:2:0 alone leaves of them (no codec): the players' way back
        // and a full chroma interpolation.
        const std::string matrix = s.height >= 720 ? "bt709" : "bt601";
        for (const auto& [name, number] : chosen) {
            const auto& frame = rendered[number];
            const auto plain = through420(frame, s, matrix, dir, false);
            const auto smooth = through420(frame, s, matrix, dir, true);
            std::printf("psnr_420 %s(%d) %.2f %.2f\n", name.c_str(), number,
                        vantel::test::psnr(plain.data(), frame.data(), std::size_t(s.width) * s.height),
                        vantel::test::psnr(smooth.data(), frame.data(), std::size_t(s.width) * s.height));
        }
        std::fflush(stdout);
    }
    if (renderOnly) {
        if (keep.empty())
            std::filesystem::remove_all(dir);
        return 0;
    }

    const std::string rate = std::to_string(8000 * 1024), maxRate = std::to_string(2 * 8000 * 1024);
    // The converter's matrix: BT.709 from 720 lines on, else BT.601 (WMV2
    // always BT.601).
    const std::string hd = s.height >= 720 ? "bt709" : "bt601";
    const std::string tagged = s.height >= 720 ? "bt709" : "smpte170m";
    const std::vector<std::string> tags = {"-colorspace",      tagged,
                                           "-color_primaries", tagged == "bt709" ? "bt709" : "smpte170m",
                                           "-color_trc",       tagged == "bt709" ? "bt709" : "smpte170m",
                                           "-color_range",     "tv"};
    auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<Codec> codecs = {
        {"mpeg2", "mpg", hd,
         with({"-c:v", "mpeg2video", "-b:v", rate, "-minrate", "0", "-maxrate", maxRate, "-bufsize",
               "1835008", "-g", "12", "-bf", "1"},
              with(tags, {"-f", "vob"}))},
        {"wmv2",
         "wmv",
         "bt601",
         {"-c:v", "wmv2", "-b:v", rate, "-minrate", "0", "-maxrate", maxRate, "-bufsize",
          std::to_string(4 * 8000 * 1024), "-g", "50", "-f", "asf"}},
        {"h264", "m2ts", hd,
         with({"-c:v", "libx264", "-preset", "medium", "-b:v", rate, "-minrate", "0", "-maxrate", maxRate,
               "-bufsize", "1835008", "-g", "12", "-bf", "0"},
              with(tags, {"-f", "mpegts", "-mpegts_m2ts_mode", "1"}))},
    };

    int rc = 0;
    std::map<std::string, std::string> yuvFiles;
    for (const Codec& c : codecs) {
        if (std::find(wanted.begin(), wanted.end(), c.label) == wanted.end())
            continue;
        // The frames in advance, as YUV 4:2:0 of the codec's matrix.
        std::string& yuv = yuvFiles[c.matrix];
        if (yuv.empty()) {
            yuv = dir + "/frames-" + c.matrix + ".yuv";
            const std::string rgb = dir + "/frames.bgra.fifo";
            std::filesystem::remove(rgb);
            if (::mkfifo(rgb.c_str(), 0600) != 0) {
                std::fprintf(stderr, "cannot make the pipe\n");
                return 1;
            }
            std::thread feeder([&] {
                FILE* out = std::fopen(rgb.c_str(), "wb");
                vantel::engine::RenderAhead ahead(show);
                ahead.start(0);
                while (auto frame = ahead.next())
                    if (out && std::fwrite(frame->pixels.data(), 1, frame->pixels.size(), out) !=
                                   frame->pixels.size())
                        break;
                if (out)
                    std::fclose(out);
            });
            const juxtest::ToolResult made = juxtest::runTool(
                {"ffmpeg",
                 "-v",
                 "error",
                 "-nostdin",
                 "-y",
                 "-f",
                 "rawvideo",
                 "-pix_fmt",
                 "bgra",
                 "-s",
                 std::to_string(s.width) + "x" + std::to_string(s.height),
                 "-r",
                 "25",
                 "-i",
                 rgb,
                 "-vf",
                 "scale=flags=bicubic:out_color_matrix=" + c.matrix + ":out_range=tv,format=yuv420p",
                 "-f",
                 "rawvideo",
                 yuv});
            feeder.join();
            std::filesystem::remove(rgb);
            if (made.rc != 0) {
                std::fprintf(stderr, "cannot prepare the frames: %s\n", made.err.c_str());
                return 1;
            }
        }
        const std::string programOut = dir + "/show-" + c.label + "." + c.extension;
        const std::string ffOut = dir + "/encode-only-" + c.label + "." + c.extension;
        // Runs paired program / encode-only, each program run in a fresh
        // process; then the first frame alone of the encode-only command.
        std::vector<double> programs, references, ratios, memory, starts, waits, referenceStarts, besides,
            floors, programCpu, referenceCpu, cpuRatios;
        for (int r = 0; r < repeat; ++r) {
            ProgramRun run;
            const bool ran = measureProgram(self, s, c.label, dir, run);
            double referenceProcessor = 0;
            const double reference = encodeOnly(s, c, yuv, ffOut, false, &referenceProcessor);
            if (!ran || reference <= 0)
                continue;
            programs.push_back(run.seconds);
            references.push_back(reference);
            ratios.push_back(run.seconds / reference);
            if (run.processor > 0 && referenceProcessor > 0) {
                programCpu.push_back(run.processor);
                referenceCpu.push_back(referenceProcessor);
                cpuRatios.push_back(run.processor / referenceProcessor);
            }
            memory.push_back(run.megabytes);
            if (run.start >= 0) {
                starts.push_back(run.start);
                waits.push_back(run.waited);
            }
            const double beside = encodeBeside(s, c, yuv, ffOut, show, reference / s.frames());
            if (beside > 0) {
                besides.push_back(beside);
                floors.push_back(beside / reference);
            }
            const auto started = Clock::now();
            if (encodeOnly(s, c, yuv, ffOut, true) > 0)
                referenceStarts.push_back(std::chrono::duration<double>(Clock::now() - started).count());
        }
        if (!keep.empty()) {
            std::string command;
            for (const std::string& a : encodeOnlyCommand(s, c, yuv, ffOut))
                command += (command.empty() ? "" : " ") + a;
            std::printf("rerun %s: %s --size %dx%d --program %s %s | %s\n", c.label.c_str(), self.c_str(),
                        s.width, s.height, c.label.c_str(), dir.c_str(), command.c_str());
        }
        if (programs.empty()) {
            std::printf("time %s failed\n", c.label.c_str());
            rc = 1;
            continue;
        }
        const Spread program = spreadOf(programs), reference = spreadOf(references), ratio = spreadOf(ratios),
                     megabytes = spreadOf(memory), start = spreadOf(starts), wait = spreadOf(waits),
                     referenceStart = spreadOf(referenceStarts);
        std::printf("time %s %.2f %.2f %.3f\n", c.label.c_str(), program.median, reference.median,
                    ratio.median);
        if (repeat > 1)
            std::printf(
                "repeat %s %zu runs: program %.2f %.2f %.2f s, encode-only %.2f %.2f %.2f s, ratio %.3f "
                "%.3f %.3f (min median max)\n",
                c.label.c_str(), programs.size(), program.min, program.median, program.max, reference.min,
                reference.median, reference.max, ratio.min, ratio.median, ratio.max);
        if (!cpuRatios.empty()) {
            const Spread cpu = spreadOf(cpuRatios);
            std::printf("cpu %s %.2f %.2f %.3f (min %.3f, max %.3f): processor seconds of the whole "
                        "processes, program against encode-only, ratio\n",
                        c.label.c_str(), spreadOf(programCpu).median, spreadOf(referenceCpu).median,
                        cpu.median, cpu.min, cpu.max);
        }
        if (!floors.empty())
            std::printf("floor %s %.2f %.2f %.3f (min %.3f, max %.3f): encode-only with the render stage "
                        "beside it at its pace, alone, ratio\n",
                        c.label.c_str(), spreadOf(besides).median, reference.median, spreadOf(floors).median,
                        spreadOf(floors).min, spreadOf(floors).max);
        std::printf("rss_mb %s %.0f\n", c.label.c_str(), megabytes.median);
        if (!starts.empty())
            std::printf("wait %s %.3f s in total after the first frame (min %.3f, max %.3f)\n",
                        c.label.c_str(), wait.median, wait.min, wait.max);
        if (!starts.empty() && !referenceStarts.empty())
            std::printf(
                "start %s %.3f s to the first frame out, encode-only %.3f s to its first frame encoded, "
                "beyond it %.3f s\n",
                c.label.c_str(), start.median, referenceStart.median, start.median - referenceStart.median);
        const std::string colour = probeColour(programOut);
        if (c.label == "wmv2")
            std::printf("colour %s bt601 tv (no tag: the matrix players assume; file: %s)\n", c.label.c_str(),
                        colour.c_str());
        else
            std::printf("colour %s %s\n", c.label.c_str(), colour.c_str());
        const auto [soundSeconds, soundRms] = soundOf(programOut);
        const juxtest::Probe probed = juxtest::probe(programOut);
        std::printf("audio %s %.2f %.2f %.0f\n", c.label.c_str(), soundSeconds,
                    probed.video() ? probed.video()->duration : 0.0, soundRms);
        // The decoded file against the exact render (the players' way back
        // and a full chroma interpolation), and its Y plane against the
        // converter's: the codec's own loss.
        for (const auto& [name, number] : chosen) {
            const auto decoded = decodedFrame(programOut, s, number);
            const auto smooth = decodedFrame(programOut, s, number, true);
            const auto luma = decodedFrame(programOut, s, number, false, true);
            if (decoded.empty() || smooth.empty() || luma.empty())
                continue;
            const auto& exact = exactFrame(s, files, number);
            const auto sourceLuma = through420(rendered[number], s, c.matrix, dir, false, true);
            std::printf("psnr_decoded %s %s(%d) %.2f %.2f luma %.2f\n", c.label.c_str(), name.c_str(), number,
                        vantel::test::psnr(decoded.data(), exact.data(), std::size_t(s.width) * s.height),
                        vantel::test::psnr(smooth.data(), exact.data(), std::size_t(s.width) * s.height),
                        psnrBytes(luma, sourceLuma));
        }
        std::fflush(stdout);
        if (keep.empty()) {
            std::filesystem::remove(programOut);
            std::filesystem::remove(ffOut);
        } else {
            std::filesystem::remove(ffOut);
        }
    }
    // With --keep the folder keeps what reruns of either side need.
    if (keep.empty())
        std::filesystem::remove_all(dir);
    return rc;
}
