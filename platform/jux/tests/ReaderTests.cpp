// A reader graph built like the video reader's: decode a clip to 32-bit
// BGRA pictures and seek exactly, forwards and backwards.
#include "JuxTestSupport.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <future>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

using namespace juxtest;

namespace {

// Clips whose frame n has frameColour(n), made once each with the FFmpeg tool.
struct Clip {
    const char* label;
    const char* file;
    std::vector<std::string> codecArgs;
    double startTime;        // source time of the first picture
    const char* rate = "25"; // pictures a second
};

// Six seconds at 25 pictures a second; no key frames beyond the GOP's.
#define NO_SCENECUT "-sc_threshold", "1000000000"
const Clip clips[] = {
    // MPEG-4 with B-frames and a key frame every 10 pictures.
    {"mp4", "clip with space.mp4", {"-c:v", "mpeg4", "-q:v", "2", "-g", "10", "-bf", "2", NO_SCENECUT}, 0.0},
    // Time stamps that start at 5 s: frames come in source time.
    {"offset", "offset.mkv", {"-c:v", "mpeg4", "-q:v", "2", "-g", "12", "-output_ts_offset", "5"}, 5.0},
    // Containers without an index, where a seek lands anywhere in a GOP.
    {"mpegps_gop12",
     "gop12.mpg",
     {"-c:v", "mpeg2video", "-q:v", "2", "-g", "12", "-bf", "2", NO_SCENECUT, "-f", "vob"},
     0.54},
    {"mpegps_gop60",
     "gop60.mpg",
     {"-c:v", "mpeg2video", "-q:v", "2", "-g", "60", "-bf", "2", NO_SCENECUT, "-f", "vob"},
     0.54},
    {"m2ts_h264",
     "clip.m2ts",
     {"-c:v", "libx264", "-preset", "ultrafast", "-g", "25", "-bf", "2", "-sc_threshold", "0", "-f", "mpegts",
      "-mpegts_m2ts_mode", "1"},
     1.48},
    // Time stamps in decode order, one picture late.
    {"avi_bframes", "clip.avi", {"-c:v", "mpeg4", "-q:v", "2", "-g", "12", "-bf", "2", NO_SCENECUT}, 0.04},
    {"asf", "clip.asf", {"-c:v", "wmv2", "-q:v", "2", "-g", "12", NO_SCENECUT}, 0.0},
};
#undef NO_SCENECUT

const std::string& clipPath(const Clip& clip)
{
    static testsupport::TempDir dir;
    static std::map<std::string, std::string> made;
    auto it = made.find(clip.label);
    if (it != made.end())
        return it->second;
    std::string& path = made[clip.label];
    static const bool haveFfmpeg = haveTool("ffmpeg");
    if (haveFfmpeg) {
        std::string p = dir.file(clip.file);
        const ColourNumberArgs source = colourNumberArgs(160, 120, clip.rate, 6.0);
        std::vector<std::string> args = {"ffmpeg", "-v", "error", "-nostdin"};
        args.insert(args.end(), source.input.begin(), source.input.end());
        args.insert(args.end(), source.output.begin(), source.output.end());
        args.insert(args.end(), clip.codecArgs.begin(), clip.codecArgs.end());
        args.insert(args.end(), {"-pix_fmt", "yuv420p", p});
        if (runTool(args).rc == 0)
            path = p;
    }
    return path;
}

// The reader: command node, decoder, second converter, frame-rate converter,
// resizer, first converter, sink; connected sink-side first.
class Reader {
public:
    Reader(const std::string& uri, int width, int height) : m_graph(jux_newGraph(m_ctx, JUX_GRAPH_READER))
    {
        Held<JUXTable> t(jux_newTable(m_ctx));
        jux_tableSetString(t, "uri", uri.c_str());
        jux_tableSetDouble(t, "wantvideo", 1.0);
        jux_tableSetDouble(t, "wantaudio", 0.0);
        addSink(m_graph, m_sink, width, height);
        jux_graphAddNewStaticCommandNode(m_graph, "read", t, "command:read", nullptr);
        m_decoder = jux_graphDirectCreateNodeInBox(m_graph, "kvo.avdecoder", nullptr);
        uint64_t cmd = jux_graphFindNode(m_graph, "command:read");
        m_opened = jux_graphCreateConnection(m_graph, port(m_decoder, "kvo.avdecoder.commandin"),
                                             port(cmd, "command:read"));
        if (!m_opened)
            return;
        uint64_t resizer = jux_graphDirectCreateNode(m_graph, "ffmpeg05.imageresizer", nullptr);
        m_fps = jux_graphDirectCreateNode(m_graph, "framerateconvert", nullptr);
        uint64_t first = jux_graphDirectCreateNode(m_graph, "ffmpeg05.imageconverter", nullptr);
        uint64_t second = jux_graphDirectCreateNode(m_graph, "ffmpeg05.imageconverter", nullptr);
        m_built = jux_graphCreateConnection(m_graph, port(first, "ffmpeg05.imageconvert.out"), m_sink.port) &&
                  jux_graphCreateConnection(m_graph, port(resizer, "ffmpeg05.imageresize.out"),
                                            port(first, "ffmpeg05.imageconvert.in")) &&
                  jux_graphCreateConnection(m_graph, port(m_fps, "framerateconvert.out"),
                                            port(resizer, "ffmpeg05.imageresize.in")) &&
                  jux_graphCreateConnection(m_graph, port(second, "ffmpeg05.imageconvert.out"),
                                            port(m_fps, "framerateconvert.in")) &&
                  jux_graphCreateConnection(m_graph, port(m_decoder, "kvo.avdecoder.video.0"),
                                            port(second, "ffmpeg05.imageconvert.in"));
    }

    bool opened() const { return m_opened; }
    bool built() const { return m_built; }
    std::string lastError() const { return m_ctx.lastError(); }
    std::string log() const { return m_ctx.log(); }

    // The picture at or after t (seconds from the start of the stream).
    // An exact seek sends the time itself instead of one second before it.
    const CollectedFrame* frameAt(double t, bool exact = false)
    {
        if (m_streamStart < 0) { // priming: the first picture fixes the stream start
            setAllFinished(m_graph, 0);
            for (int i = 0; i < 1000 && m_sink.frames.empty(); ++i)
                jux_graphWork(m_graph);
            if (m_sink.frames.empty())
                return nullptr;
            m_streamStart = m_sink.frames.front().time;
        }
        m_sink.frames.clear();
        m_sink.endOfStream = false;
        setAllFinished(m_graph, 0);
        Held<JUXTable> cmd(jux_newTable(m_ctx));
        jux_tableSetString(cmd, "command", "skiptotime");
        jux_tableSetDouble(cmd, "presentationtime",
                           exact ? t + m_streamStart : std::max(0.0, t - 1.0 + m_streamStart));
        jux_graphDoNodeCommand(m_graph, m_decoder, cmd);
        jux_graphDoNodeCommand(m_graph, m_fps, cmd);
        for (int i = 0; i < 10000 && !m_sink.endOfStream; ++i) {
            jux_graphWork(m_graph);
            while (!m_sink.frames.empty() && m_sink.frames.front().time - m_streamStart < t - 1e-6)
                m_sink.frames.erase(m_sink.frames.begin());
            if (!m_sink.frames.empty())
                break;
        }
        setAllFinished(m_graph, 1);
        return m_sink.frames.empty() ? nullptr : &m_sink.frames.front();
    }

    double streamStart() const { return m_streamStart; }
    // As after a reopen: the first request is a seek, without priming.
    void knowStreamStart(double start) { m_streamStart = start; }

    // Every picture from the start to the end of the stream.
    std::vector<CollectedFrame> playThrough()
    {
        std::vector<CollectedFrame> all;
        if (!frameAt(0.0))
            return all;
        setAllFinished(m_graph, 0);
        for (int i = 0; i < 100000 && !m_sink.endOfStream; ++i) {
            jux_graphWork(m_graph);
            all.insert(all.end(), m_sink.frames.begin(), m_sink.frames.end());
            m_sink.frames.clear();
        }
        setAllFinished(m_graph, 1);
        return all;
    }

private:
    uint64_t port(uint64_t node, const char* name) { return jux_graphFindNodePort(m_graph, node, name); }

    Context m_ctx;
    Held<JUXGraph> m_graph;
    Sink m_sink;
    uint64_t m_decoder = 0;
    uint64_t m_fps = 0;
    bool m_opened = false;
    bool m_built = false;
    double m_streamStart = -1;
};

class ReaderTest : public ::testing::TestWithParam<Clip> {
protected:
    void SetUp() override
    {
        if (clipPath(GetParam()).empty())
            GTEST_SKIP() << "the ffmpeg tool is needed to make the clip";
    }
    std::string uri() const { return fileUri(clipPath(GetParam())); }
};

int frameNumber(const CollectedFrame& f)
{
    size_t centre = (size_t(f.height / 4) * f.width + f.width / 2) * 4;
    return frameFromColour(f.pixels[centre], f.pixels[centre + 1], f.pixels[centre + 2]);
}

TEST_P(ReaderTest, GivesBgraPicturesOfTheAskedSize)
{
    Reader reader(uri(), 80, 60);
    ASSERT_TRUE(reader.built()) << reader.lastError();
    const CollectedFrame* f = reader.frameAt(0.0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->width, 80);
    EXPECT_EQ(f->height, 60);
    size_t centre = (size_t(15) * 80 + 40) * 4;
    uint8_t b, g, r;
    frameColour(0, b, g, r);
    // 32 bits with red at offset 16: B, G, R, A in memory.
    EXPECT_NEAR(f->pixels[centre + 0], b, 3);
    EXPECT_NEAR(f->pixels[centre + 1], g, 3);
    EXPECT_NEAR(f->pixels[centre + 2], r, 3);
    EXPECT_EQ(f->pixels[centre + 3], 255);
}

// Forwards and backwards, on key frames (0.48, 0.96, 1.0, 2.0, 2.4, 4.0,
// 4.8 in one clip or another), just before them and in the last GOP.
TEST_P(ReaderTest, SeeksExactlyForwardsAndBackwards)
{
    const double times[] = {2.0,  0.52, 1.24, 3.2,  3.96, 4.76, 4.8,  5.52, 5.96, 1.0, 0.0,
                            0.04, 2.44, 2.4,  2.36, 4.0,  1.96, 0.48, 0.96, 5.0,  3.0};
    for (bool exact : {false, true}) {
        SCOPED_TRACE(exact ? "exact" : "one second before");
        Reader reader(uri(), 0, 0);
        ASSERT_TRUE(reader.built()) << reader.lastError();
        for (double t : times) {
            SCOPED_TRACE(t);
            const CollectedFrame* f = reader.frameAt(t, exact);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->width, 160);
            EXPECT_NEAR(f->time - reader.streamStart(), t, 1e-3);
            EXPECT_EQ(frameNumber(*f), int(std::lround(t * 25)) % 100);
        }
        EXPECT_NEAR(reader.streamStart(), GetParam().startTime, 1e-3);
    }
}

INSTANTIATE_TEST_SUITE_P(Clips, ReaderTest, ::testing::ValuesIn(clips),
                         [](const auto& info) { return std::string(info.param.label); });

// The frame-rate converter keeps its grid through a seek: a 30 fps clip read
// at 25 fps gives after a seek the picture of playing through, at the time of
// playing through, also in a graph that starts with the seek.
TEST(ReaderFrameRate, ASeekKeepsThePicturesOfPlayingThrough)
{
    const Clip clip{"mpegps_30fps",
                    "thirty.mpg",
                    {"-c:v", "mpeg2video", "-q:v", "2", "-g", "15", "-f", "vob"},
                    0.54,
                    "30"};
    if (clipPath(clip).empty())
        GTEST_SKIP() << "the ffmpeg tool is needed to make the clip";
    std::vector<CollectedFrame> through = Reader(fileUri(clipPath(clip)), 0, 0).playThrough();
    ASSERT_GT(through.size(), 140u);
    auto playedAt = [&](double time) -> const CollectedFrame* {
        for (const auto& f : through)
            if (std::fabs(f.time - time) < 1e-3)
                return &f;
        return nullptr;
    };
    const double start = through.front().time;
    for (size_t i = 1; i < through.size(); ++i)
        ASSERT_NEAR(through[i].time - through[i - 1].time, 0.04, 1e-6);

    Reader reader(fileUri(clipPath(clip)), 0, 0);
    ASSERT_TRUE(reader.built());
    for (double t : {1.24, 3.32, 0.52, 5.0, 2.0, 1.28}) {
        SCOPED_TRACE(t);
        Reader reopened(fileUri(clipPath(clip)), 0, 0);
        reopened.knowStreamStart(start);
        for (Reader* r : {&reader, &reopened}) {
            const CollectedFrame* f = r->frameAt(t);
            ASSERT_NE(f, nullptr);
            EXPECT_NEAR(r->streamStart(), start, 1e-6);
            const CollectedFrame* played = playedAt(f->time);
            ASSERT_NE(played, nullptr) << "off the grid: " << f->time - start;
            EXPECT_NEAR(f->time - start, t, 1e-3);
            EXPECT_EQ(frameNumber(*f), frameNumber(*played));
        }
    }
}

// Plays a clip at a rate through and seeks it to its targets: exact and one
// second before on one graph, and exact as the first request of a graph. The
// row of the table; what went wrong in failures.
std::string checkRateClip(const RateClip& rc, const std::string& path, std::vector<std::string>& failures)
{
    auto fail = [&](const std::string& what) { failures.push_back(std::string(rc.label) + ": " + what); };
    const std::string uri = fileUri(path);
    const std::vector<CollectedFrame> played = Reader(uri, 0, 0).playThrough();
    if (played.empty()) {
        fail("nothing played");
        return "";
    }
    const double start = played.front().time;
    // An output time k / 25 has a picture while the last one is on screen.
    const double end = rc.pictures() / rc.fps;
    size_t slots = 0;
    while (double(slots) / 25 < end - kOnScreenTolerance)
        ++slots;
    if (played.size() != slots)
        fail(std::to_string(played.size()) + " pictures played, " + std::to_string(slots) + " output times");
    int offRule = 0;
    for (size_t i = 0; i < played.size(); ++i) {
        const double t = played[i].time - start;
        const int want = pictureOnScreen(t, rc.fps) % 100;
        if (std::fabs(t - double(i) / 25) > 1e-9 || frameNumber(played[i]) != want) {
            ++offRule;
            fail("played at " + std::to_string(t) + ": picture " + std::to_string(frameNumber(played[i])) +
                 ", on screen " + std::to_string(want));
        }
    }
    auto playedAt = [&](double target) -> const CollectedFrame* {
        for (const auto& f : played)
            if (f.time - start >= target - kOnScreenTolerance)
                return &f;
        return nullptr;
    };
    auto describe = [&](const CollectedFrame* f) {
        return f ? std::to_string(f->time - start) + " picture " + std::to_string(frameNumber(*f))
                 : std::string("none");
    };

    Reader exact(uri, 0, 0), before(uri, 0, 0);
    int agree[3] = {0, 0, 0};
    const std::vector<double> targets = rateSeekTargets(rc);
    for (double t : targets) {
        const CollectedFrame* want = playedAt(t);
        Reader first(uri, 0, 0);
        first.knowStreamStart(start);
        Reader* readers[] = {&exact, &before, &first};
        const char* modes[] = {"exact", "one second before", "first request"};
        for (int m = 0; m < 3; ++m) {
            const CollectedFrame* got = readers[m]->frameAt(t, m != 1);
            const bool same = want ? got && std::fabs(got->time - want->time) < 1e-9 &&
                                         frameNumber(*got) == frameNumber(*want)
                                   : !got;
            if (same)
                ++agree[m];
            else
                fail(std::string(modes[m]) + " seek to " + std::to_string(t) + ": " + describe(got) +
                     ", played " + describe(want));
        }
    }
    char row[160];
    std::snprintf(row, sizeof row, "%-12s %6.3f %9d %7zu %9d %10d/%zu %8d/%zu %11d/%zu\n", rc.label, start,
                  rc.pictures(), played.size(), offRule, agree[0], targets.size(), agree[1], targets.size(),
                  agree[2], targets.size());
    return row;
}

// Clips at 24, 25, 29.97, 30, 50 and 60 pictures a second read at 25 (each on
// a thread of its own): played through, every output time shows the source
// picture on screen then; a seek gives the picture and time of playing
// through at the first output time at or after its target. Prints a table.
TEST(ReaderFrameRate, EveryOutputTimeShowsThePictureOnScreenInPlayAndAfterSeeks)
{
    if (!haveTool("ffmpeg"))
        GTEST_SKIP() << "the ffmpeg tool is needed to make the clips";
    testsupport::TempDir dir;
    const std::vector<std::string> paths = makeRateClips(dir.path().string(), 64, 48);
    std::vector<std::vector<std::string>> failures(paths.size());
    std::vector<std::future<std::string>> rows;
    for (size_t c = 0; c < paths.size(); ++c) {
        ASSERT_FALSE(paths[c].empty()) << rateClips()[c].label;
        rows.push_back(std::async(std::launch::async, checkRateClip, std::cref(rateClips()[c]),
                                  std::cref(paths[c]), std::ref(failures[c])));
    }
    std::ostringstream table;
    table << "frame rate to 25/s; an output time shows the source picture that starts at or before it\n"
          << "clip          start  pictures  played  off rule  seeks: exact  1 s before  first request\n";
    for (auto& row : rows)
        table << row.get();
    std::cout << table.str();
    for (const auto& clip : failures)
        for (const std::string& f : clip)
            ADD_FAILURE() << f;
}

// A source that gives tiny pictures at the times it is told, then the end.
struct TimedPictures {
    std::vector<double> times;
    size_t next = 0;
    JUXList* queue = nullptr;
};

int timedWork(JUXNode* node)
{
    auto* s = static_cast<TimedPictures*>(jux_nodeGetUserData(node));
    if (!s->queue || jux_listGetEntryCount(s->queue) > 0)
        return 1;
    Held<JUXTable> t(jux_newTable(nullptr));
    const bool end = s->next >= s->times.size();
    if (end) {
        jux_tableSetInt(t, "endofstream", 1);
    } else {
        const uint8_t pixels[2 * 2 * 4] = {};
        jux_tableSetDouble(t, "presentationtime", s->times[s->next]);
        jux_tableSetString(t, "mediatype", "video");
        jux_tableSetInt(t, "width", 2);
        jux_tableSetInt(t, "height", 2);
        jux_tableSetInt(t, "linedelta", 8);
        jux_tableSetFract(t, "framerate", 0, 25, 1);
        jux_tableSetData(t, "data", pixels, sizeof pixels);
    }
    Held<JUXValue> v(jux_asValue(t));
    jux_listAdd(s->queue, v);
    if (end)
        jux_nodeSetFinishedForNow(node, 1);
    ++s->next;
    return 1;
}

int timedConnect(JUXPort* port, JUXPortConnector* connector)
{
    Held<JUXNode> node(jux_portGetNode(port));
    auto* s = static_cast<TimedPictures*>(jux_nodeGetUserData(node));
    s->queue = jux_portConnectorGetQueue(connector);
    return 1;
}

// The output times a 25-a-second converter gives for pictures at these times.
std::vector<double> convertedTimes(const std::vector<double>& times)
{
    Context ctx;
    Held<JUXGraph> g(jux_newGraph(ctx, JUX_GRAPH_READER));
    TimedPictures source{times};
    Held<JUXNode> node(jux_graphAddNewNode(g, "timed"));
    jux_nodeSetUserData(node, &source);
    jux_nodeSetWorkFunc(node, timedWork);
    Held<JUXPort> out(jux_nodeAddNewPort(node, JUX_PORT_OUT, "timed.out"));
    jux_portSetOnConnectFunc(out, timedConnect);
    Sink sink;
    addSink(g, sink, 0, 0);
    uint64_t fps = jux_graphDirectCreateNode(g, "framerateconvert", nullptr);
    EXPECT_TRUE(
        jux_graphCreateConnection(g, jux_graphFindNodePort(g, fps, "framerateconvert.out"), sink.port));
    EXPECT_TRUE(jux_graphCreateConnection(g, jux_portGetID(out),
                                          jux_graphFindNodePort(g, fps, "framerateconvert.in")));
    for (int i = 0; i < 100000 && !sink.endOfStream; ++i)
        EXPECT_TRUE(jux_graphWork(g)) << ctx.lastError();
    jux_release(source.queue);
    std::vector<double> result;
    for (const auto& f : sink.frames)
        result.push_back(f.time);
    return result;
}

// A picture is repeated over a gap of minutes; after a broken time stamp
// hours ahead the picture before it keeps one frame's time and the gap gets
// no output times (bounded memory); a time that is no number is dropped.
TEST(ReaderFrameRate, LongGapsAreFilledAndBrokenTimeStampsBounded)
{
    const std::vector<double> still = convertedTimes({0.0, 0.04, 300.0, 300.04});
    ASSERT_EQ(still.size(), 7502u);
    EXPECT_NEAR(still[7500], 300.0, 1e-6);
    const std::vector<double> broken = convertedTimes({0.0, 0.04, 36000.0, std::nan(""), 36000.04});
    ASSERT_EQ(broken.size(), 4u);
    EXPECT_NEAR(broken[1], 0.04, 1e-9);
    EXPECT_NEAR(broken[2], 36000.0, 1e-6);
    EXPECT_NEAR(broken[3], 36000.04, 1e-6);
}

TEST_P(ReaderTest, PastTheEndGivesEndOfStream)
{
    Reader reader(uri(), 0, 0);
    ASSERT_TRUE(reader.built());
    EXPECT_EQ(reader.frameAt(10.0), nullptr);
    const CollectedFrame* f = reader.frameAt(1.2); // still usable afterwards
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(frameNumber(*f), 30);
}

struct SoundSink {
    int64_t samples = 0;
    bool endOfStream = false;
    std::string format;
    int64_t rate = 0;
};

int soundWork(JUXPortConnector* c)
{
    auto* s = static_cast<SoundSink*>(jux_portConnectorGetUserData(c));
    Held<JUXList> q(jux_portConnectorGetQueue(c));
    while (jux_listGetEntryCount(q)) {
        Held<JUXValue> v(jux_listRemoveFirst(q));
        Held<JUXTable> t(jux_asTable(v));
        if (jux_tableGetInt(t, "endofstream", 0)) {
            s->endOfStream = true;
            continue;
        }
        s->samples += jux_tableGetInt(t, "samples", 0);
        s->format = jux_tableGetString(t, "format");
        s->rate = jux_tableGetInt(t, "samplerate", 0);
    }
    return 1;
}

int soundConnect(JUXPort* port, JUXPortConnector* c)
{
    jux_portConnectorSetWorkFunc(c, soundWork);
    jux_portConnectorSetUserData(c, jux_portGetUserData(port));
    return 1;
}

TEST(ReaderSound, DecodesTheSoundOfAClipToTheAskedFormat)
{
    if (!haveTool("ffmpeg"))
        GTEST_SKIP() << "the ffmpeg tool is needed to make the clip";
    testsupport::TempDir dir;
    std::string clip = dir.file("tone.mkv");
    ASSERT_EQ(runTool({"ffmpeg", "-v", "error", "-nostdin", "-f", "lavfi", "-i", "sine=f=440:r=48000:d=1.5",
                       "-c:a", "flac", clip})
                  .rc,
              0);
    Context ctx;
    Held<JUXGraph> g(jux_newGraph(ctx, JUX_GRAPH_READER));
    Held<JUXTable> t(jux_newTable(ctx));
    jux_tableSetString(t, "uri", fileUri(clip).c_str());
    jux_tableSetDouble(t, "wantvideo", 0.0);
    jux_tableSetDouble(t, "wantaudio", 1.0);
    uint64_t cmd = 0;
    jux_graphAddNewStaticCommandNode(g, "read", t, "command:read", &cmd);
    uint64_t dec = jux_graphDirectCreateNodeInBox(g, "kvo.avdecoder", nullptr);
    ASSERT_TRUE(jux_graphCreateConnection(g, jux_graphFindNodePort(g, dec, "kvo.avdecoder.commandin"),
                                          jux_graphFindNodePort(g, cmd, "command:read")))
        << ctx.lastError();
    uint64_t conv = jux_graphDirectCreateNode(g, "ffmpeg05.audioconvert", nullptr);
    SoundSink sound;
    Held<JUXNode> sink(jux_graphAddNewNode(g, "sound"));
    Held<JUXPort> in(jux_nodeAddNewPort(sink, JUX_PORT_IN, "sound.in"));
    Held<JUXTable> d(jux_newTable(ctx));
    jux_tableSetString(d, "mediatype", "audio");
    jux_tableSetString(d, "format", "pcm.s16");
    jux_tableSetInt(d, "samplerate", 44100);
    jux_tableSetInt(d, "channels", 2);
    Held<JUXValue> dv(jux_asValue(d));
    jux_portSetDescription(in, dv);
    jux_portSetUserData(in, &sound);
    jux_portSetOnConnectFunc(in, soundConnect);
    ASSERT_TRUE(jux_graphCreateConnection(g, jux_graphFindNodePort(g, conv, "ffmpeg05.audioconvert.out"),
                                          jux_portGetID(in)));
    ASSERT_TRUE(jux_graphCreateConnection(g, jux_graphFindNodePort(g, dec, "kvo.avdecoder.audio.0"),
                                          jux_graphFindNodePort(g, conv, "ffmpeg05.audioconvert.in")));
    // The video output has nothing to give in a file without pictures.
    EXPECT_FALSE(jux_graphCreateConnection(g, jux_graphFindNodePort(g, dec, "kvo.avdecoder.video.0"),
                                           jux_portGetID(in)));
    for (int i = 0; i < 10000 && !sound.endOfStream; ++i)
        ASSERT_TRUE(jux_graphWork(g)) << ctx.lastError();
    EXPECT_TRUE(sound.endOfStream);
    EXPECT_EQ(sound.format, "pcm.s16");
    EXPECT_EQ(sound.rate, 44100);
    EXPECT_NEAR(double(sound.samples), 1.5 * 44100, 64);
}

// A damaged H.264 clip makes the decoder complain from its frame threads;
// those lines go into the context's log, not to standard error.
TEST(ReaderLog, TheDecodersThreadsWriteIntoTheContextLog)
{
    if (!haveTool("ffmpeg"))
        GTEST_SKIP() << "the ffmpeg tool is needed to make the clip";
    testsupport::TempDir dir;
    std::string clean = dir.file("clean.mp4");
    ASSERT_EQ(
        runTool({"ffmpeg", "-v", "error", "-nostdin", "-f", "lavfi", "-i", "testsrc2=s=320x240:r=25:d=3",
                 "-c:v", "libx264", "-preset", "ultrafast", "-g", "25", "-pix_fmt", "yuv420p", clean})
            .rc,
        0);
    std::ifstream in(clean, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t mdat = bytes.find("mdat");
    ASSERT_NE(mdat, std::string::npos);
    for (size_t at = mdat + 2000; at + 64 < bytes.size(); at += 3000)
        bytes.replace(at, 24, std::string(24, '\x55'));
    std::string damaged = dir.write("damaged.mp4", bytes);

    Reader reader(fileUri(damaged), 0, 0);
    ASSERT_TRUE(reader.built()) << reader.lastError();
    testing::internal::CaptureStderr();
    reader.playThrough();
    reader.frameAt(1.5);
    std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(printed.empty()) << printed.substr(0, 400);
    EXPECT_NE(reader.log().find("[h264 @"), std::string::npos) << reader.log();
}

TEST(ReaderFailures, BadFilesAndAddressesAreRefusedClearly)
{
    testsupport::TempDir dir;
    std::string junk = dir.write("junk.mp4", std::string(4096, 'x'));
    // A FIFO with no writer would block an open for ever; a concat list
    // would have the demuxer open the files it names.
    const std::string fifo = dir.file("pipe.mp4");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string list = dir.write("list.ffconcat", "ffconcat version 1.0\nfile '" + junk + "'\n");
    struct Case {
        const char* label;
        std::string uri;
        const char* error;
    };
    const Case cases[] = {
        {"missing", fileUri(dir.file("nothing here.mp4")), "cannot open"},
        {"not media", fileUri(junk), "cannot open"},
        {"fifo", fileUri(fifo), "not a regular file"},
        {"device", "file:///dev/zero", "not a regular file"},
        {"concat list", fileUri(list), "cannot open"},
        {"network", "http://example.invalid/clip.mp4", "only local files"},
        {"other host", "file://server/share/clip.mp4", "other hosts"},
        {"relative", "clip.mp4", "only local files"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Reader reader(c.uri, 0, 0);
        EXPECT_FALSE(reader.opened());
        EXPECT_NE(reader.lastError().find(c.error), std::string::npos) << reader.lastError();
    }
}

} // namespace
