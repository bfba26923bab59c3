// Helpers for the jux tests and the benchmark: generated picture and tone
// sources, a collecting sink, graph running, and the FFmpeg command-line tools.
#pragma once

#include "jux/jux.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace juxtest {

// Owns one reference of a jux object.
template <class T> class Held {
public:
    Held() = default;
    explicit Held(T* p) : m_p(p) {}
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    Held(Held&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
    Held& operator=(Held&& o) noexcept
    {
        std::swap(m_p, o.m_p);
        return *this;
    }
    ~Held() { jux_release(m_p); }
    T* get() const { return m_p; }
    operator T*() const { return m_p; }

private:
    T* m_p = nullptr;
};

// A context that is destroyed with the object.
class Context {
public:
    Context();
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    JUXContext* get() const { return m_ctx; }
    operator JUXContext*() const { return m_ctx; }
    std::string lastError() const;
    std::string log() const;

private:
    JUXContext* m_ctx = nullptr;
};

// The colour of frame n of the generated pictures (B, G, R bytes): frame
// numbers stay recognisable after lossy coding.
void frameColour(int n, uint8_t& b, uint8_t& g, uint8_t& r);
// The frame number whose colour is nearest, -1 when none is near.
int frameFromColour(uint8_t b, uint8_t g, uint8_t r);
// The FFmpeg tool's arguments for a clip whose frame n has frameColour(n), at
// a rate ("25", "30000/1001") for so many seconds: the input, then the
// output options to put before the codec's (the filter, with extraFilter
// after it, and one thread: for pictures this small threads cost more than
// they give).
struct ColourNumberArgs {
    std::vector<std::string> input;
    std::vector<std::string> output;
};
ColourNumberArgs colourNumberArgs(int width, int height, const std::string& rate, double seconds,
                                  const std::string& extraFilter = "");

struct VideoSourceSpec {
    int width = 320;
    int height = 240;
    int frames = 50;
    int rateNum = 25;
    int rateDen = 1;
    bool bars = true; // a moving bar over the frame colour
    // When set: the pictures are read from this file of raw BGRA pictures of
    // width x height, one after the other, instead of being made.
    std::string rawFile;
};

// Picture n of the generated source, BGRA rows of width * 4 bytes.
void makePicture(const VideoSourceSpec& spec, int n, std::vector<uint8_t>& out);

// A node made by the program that gives 32-bit BGRA pictures ("testvideo.out").
// Returns the id of its output port.
uint64_t addVideoSource(JUXGraph* graph, const VideoSourceSpec& spec, const char* name = "testvideo");

struct ToneSourceSpec {
    int sampleRate = 44100;
    int channels = 2;
    double seconds = 2.0;
    double frequency = 440.0;
};
// A node that gives interleaved 16-bit sound ("testtone.out").
uint64_t addToneSource(JUXGraph* graph, const ToneSourceSpec& spec, const char* name = "testtone");

struct CollectedFrame {
    double time = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // width * 4 bytes per row, rows packed
};

// A sink node with one input port ("<name>.in") that takes RGB pictures of a
// size (0: any) through a connector work function, like the video reader's.
struct Sink {
    std::vector<CollectedFrame> frames;
    bool endOfStream = false;
    uint64_t port = 0;
    JUXNode* node = nullptr; // borrowed from the graph
};
void addSink(JUXGraph* graph, Sink& sink, int width, int height, const char* name = "dump");

// What the status nodes saw: (node index, presentation time) per picture.
struct StatusLog {
    std::vector<std::pair<int, double>> positions;
    int failAfter = -1; // fail the slice after that many pictures (an abort)
};
// A pass-through node made through a plug-in "juxstatus.<index>" the way the
// media engine's status node is; ports "juxstatus.<index>.in" and ".out".
// The plug-in stays registered until removeStatusPlugins.
uint64_t addStatusNode(JUXContext* context, JUXGraph* graph, int index, StatusLog* log);
void removeStatusPlugins(JUXContext* context, int count);

void setAllFinished(JUXGraph* graph, int finished);
// Works the graph until it is finished for now; false when a slice failed or
// the guard count was reached.
bool runToEnd(JUXGraph* graph, int guardSlices = 200000);

// ---- FFmpeg tools ----

// The output of a program run with a fixed argument list (no shell); rc < 0
// when it could not run.
struct ToolResult {
    int rc = -1;
    std::string out;
    std::string err;
};
ToolResult runTool(const std::vector<std::string>& args);
bool haveTool(const std::string& name);

struct ProbedStream {
    std::string codec;
    int width = 0;
    int height = 0;
    std::string frameRate; // "25/1"
    int frames = 0;        // decoded
    double duration = 0;   // from the frames or the stream
    int sampleRate = 0;
    int channels = 0;
    std::string colorSpace;
};
struct Probe {
    bool ok = false;
    std::string formatName;
    double duration = 0;
    std::vector<ProbedStream> streams;
    const ProbedStream* video() const;
    const ProbedStream* audio() const;
};
Probe probe(const std::string& path);
// Decodes the whole file; the errors the decoder printed (empty: clean).
std::string decodeErrors(const std::string& path);

// What is wrong with the video stream's time stamps (empty: nothing): packets
// without a decode time or whose decode time does not rise, decoded pictures
// whose time does not rise, or a picture count other than `pictures`.
std::string videoTimestampFaults(const std::string& path, int pictures);
// In an MPEG program stream: the intra pictures whose headers before the
// picture start code are split over two video PES packets.
int picturesWithHeadersAcrossPackets(const std::string& path);

// ---- frame-rate conversion ----

// The frame-rate converter's rule: an output time shows the source picture on
// screen then, the last one that starts at or before it; a picture that
// starts within this many seconds after the time counts as started at it.
constexpr double kOnScreenTolerance = 1e-6;
// The number of the source picture on screen at a time (seconds from the
// first picture) of a clip of fps pictures a second that starts with picture 0.
int pictureOnScreen(double time, double fps);

// Clips at the common rates, short and small, with a key frame every 12
// pictures and B-frames, in MP4 and in MPEG program streams (no index, a
// start time above 0).
struct RateClip {
    const char* label; // also the file name
    const char* rate;  // as the source takes it
    double fps;
    std::vector<std::string> codecArgs;
    double seconds = 4.4;
    int gop = 12;
    int pictures() const { return int(std::ceil(seconds * fps - 1e-9)); }
};
const std::vector<RateClip>& rateClips();
// Makes the rate clips of width x height in a folder, all at once; their
// paths in the order of rateClips(), empty for one the tool failed to make.
std::vector<std::string> makeRateClips(const std::string& folder, int width, int height);
// Twenty seek targets (seconds from the first picture) in the order to ask
// them: forwards and backwards, on key frames and just before them, in the
// last group, on a source picture that starts on an output time, on output
// times that lie a rounding error below their sum with a start time of
// 0.54 s, and after the last output time.
std::vector<double> rateSeekTargets(const RateClip& clip);

// "file://" + path with the characters a URI must escape escaped.
std::string fileUri(const std::string& path);

} // namespace juxtest
