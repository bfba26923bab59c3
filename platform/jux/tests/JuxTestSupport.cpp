/*
 * Supplies test clips, graph nodes and file checks for media tests. A picture's number modulo 100
 * is carried by its colour: frameColour paints it into generated pictures, colourNumberArgs has
 * ffmpeg paint the same scale, and frameFromColour reads it back from decoded pixels. In a graph,
 * source nodes fill their output queue, status nodes log and pass on what goes by, and sinks copy
 * pictures out. These callbacks find their state through user data on the node, port, connector or
 * plugin; destroy callbacks free it, while each Sink and StatusLog stays the caller's and must
 * outlive its use by the graph. The checks on finished files mostly go through runTool, which
 * captures a child's output for parsing.
 */
#include "JuxTestSupport.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace juxtest {

Context::Context()
{
    if (jux_create(&m_ctx) != 0)
        m_ctx = nullptr;
    for (const char* m : {"kvo_ffmpeg05.dll", "kvo_wmf.dll", "kvo_m2tsmux.dll", "kvo_avdecoder.dll"})
        jux_loadPluginModule(m_ctx, m);
}

Context::~Context()
{
    jux_destroy(m_ctx);
}

std::string Context::lastError() const
{
    Held<JUXError> e(jux_getLastError(m_ctx));
    // The message is copied into the returned string before the held error goes out of scope.
    return e ? jux_errorGetMessage(e) : "";
}

std::string Context::log() const
{
    Held<JUXLog> l(jux_getLog(m_ctx));
    Held<JUXString> s(jux_logGetText(l));
    return jux_stringGetValue(s);
}

// Splits n modulo 100 into twenty red levels 9 apart and five green levels 45 apart, with blue
// fixed at 128. Picture 47 gives r = 20 + 9 * 7 = 83 and g = 20 + 45 * 2 = 110; picture 147 looks
// the same. The expressions in colourNumberArgs and the inverse in frameFromColour must change
// together with this one.
void frameColour(int n, uint8_t& b, uint8_t& g, uint8_t& r)
{
    n %= 100;
    r = uint8_t(20 + 9 * (n % 20));
    g = uint8_t(20 + 45 * (n / 20));
    b = 128;
}

// Inverts frameColour by rounding red and green to the nearest level, so slight coding losses do
// no harm. Red 86 and green 112 give levels 7 and 2, hence picture 47. Returns -1 for a colour
// that belongs to no number, and otherwise 0 to 99, so callers compare modulo 100.
int frameFromColour(uint8_t b, uint8_t g, uint8_t r)
{
    double rr = (double(r) - 20) / 9, gg = (double(g) - 20) / 45;
    long ri = std::lround(rr), gi = std::lround(gg);
    // The distances are scaled back to colour units before the test. Green levels lie 45 apart, so
    // a value 16 to 22 away from its nearest level is refused rather than guessed, and blue must
    // lie within 12 of 128.
    if (ri < 0 || ri >= 20 || gi < 0 || gi >= 5 || std::fabs(rr - ri) * 9 > 4 ||
        std::fabs(gg - gi) * 45 > 15 || std::abs(int(b) - 128) > 12)
        return -1;
    return int(gi * 20 + ri);
}

// Returns the options in two groups because ffmpeg applies options to the file that follows them:
// the input group has to come before anything about the output file. The commas inside the
// expressions are escaped, as a comma otherwise separates filters. Scaling by nearest neighbour
// adds no in-between colours.
ColourNumberArgs colourNumberArgs(int width, int height, const std::string& rate, double seconds,
                                  const std::string& extraFilter)
{
    char duration[32];
    std::snprintf(duration, sizeof duration, "%g", seconds);
    // The colour is worked out on a tiny picture and scaled up.
    std::string filter = "format=rgb24,geq=r='20+9*mod(N\\,20)':g='20+45*mod(floor(N/20)\\,5)':b=128,scale=" +
                         std::to_string(width) + ":" + std::to_string(height) + ":flags=neighbor";
    // Appended after the scaling, so an extra filter works on the full-size picture.
    if (!extraFilter.empty())
        filter += "," + extraFilter;
    return {{"-filter_threads", "1", "-f", "lavfi", "-i", "color=c=black:s=8x8:r=" + rate + ":d=" + duration},
            {"-vf", filter, "-threads", "1"}};
}

// The tolerance is added before rounding down, so a time that floating-point error has left just
// short of a picture's start still counts as that picture. At 25 pictures a second, a time a hair
// below 0.04 thus gives 1 and not 0.
int pictureOnScreen(double time, double fps)
{
    return int(std::floor((time + kOnScreenTolerance) * fps));
}

// The list is built on the first call and shared from then on, so references to its clips stay
// valid. In both codec sets -g gives the key picture distance and the huge -sc_threshold keeps
// scene changes from adding key pictures. rateSeekTargets reckons with clip.gop, so that field
// must agree with -g.
const std::vector<RateClip>& rateClips()
{
    auto mp4 = [] {
        return std::vector<std::string>{"-c:v", "mpeg4", "-q:v",          "2",         "-g", "12",
                                        "-bf",  "2",     "-sc_threshold", "1000000000"};
    };
    auto ps = [] {
        return std::vector<std::string>{"-c:v", "mpeg2video", "-q:v",          "2",          "-g", "12",
                                        "-bf",  "2",          "-sc_threshold", "1000000000", "-f", "vob"};
    };
    static const std::vector<RateClip> clips = {
        {"24fps.mp4", "24", 24.0, mp4()},
        {"25fps.mpg", "25", 25.0, ps()},
        {"2997fps.mpg", "30000/1001", 30000.0 / 1001.0, ps()},
        {"30fps.mp4", "30", 30.0, mp4()},
        {"50fps.mp4", "50", 50.0, mp4()},
        {"60fps.mpg", "60", 60.0, ps()},
    };
    return clips;
}

// Encodes the clips in parallel, one ffmpeg process each, and returns their paths in the order of
// rateClips. A clip that failed leaves an empty string in its place, so positions still match.
std::vector<std::string> makeRateClips(const std::string& folder, int width, int height)
{
    std::vector<std::future<std::string>> making;
    for (const RateClip& clip : rateClips()) {
        const std::string path = folder + "/" + clip.label;
        const ColourNumberArgs source = colourNumberArgs(width, height, clip.rate, clip.seconds);
        std::vector<std::string> args = {"ffmpeg", "-v", "error", "-nostdin", "-y"};
        args.insert(args.end(), source.input.begin(), source.input.end());
        args.insert(args.end(), source.output.begin(), source.output.end());
        args.insert(args.end(), clip.codecArgs.begin(), clip.codecArgs.end());
        args.insert(args.end(), {"-pix_fmt", "yuv420p", path});
        // The lambda copies args and path because both belong to this turn of the loop and are
        // gone while the encoder still runs.
        making.push_back(std::async(std::launch::async,
                                    [args, path] { return runTool(args).rc == 0 ? path : std::string(); }));
    }
    std::vector<std::string> paths;
    for (auto& m : making)
        paths.push_back(m.get());
    return paths;
}

// Yields times in seconds around the spots where seeking tends to go wrong: exactly on a key
// picture, one picture before it, and just before the end. The list is not sorted, so working
// through it in order jumps both forward and back.
std::vector<double> rateSeekTargets(const RateClip& clip)
{
    const double picture = 1.0 / clip.fps;
    const double group = clip.gop * picture;
    const double end = clip.pictures() * picture;
    // Integer division finds the last group that holds a picture. With 100 pictures in groups of
    // 12, 99 / 12 = 8, so the last key picture is number 96; with exactly 96 pictures it is 84,
    // since 96 would lie past the end.
    const double lastKey = double((clip.pictures() - 1) / clip.gop) * group;
    return {2.0,
            0.04,
            0.5,
            1.24,
            3.333,
            4.04,
            3 * group,
            3 * group - picture,
            group,
            group - 0.001,
            0.0,
            lastKey,
            lastKey - picture,
            end - 0.05,
            1.0,
            0.08,
            2.96,
            0.2,
            end - 0.001,
            3.0};
}

namespace {

// Returns a new table that the caller must release. Size and frame rate are set only when
// positive, so a description made with zeros does not mention them. The bit offsets 16, 8 and 0
// match the byte order blue, green, red that makePicture writes.
JUXTable* rgbDescription(int width, int height, int rateNum, int rateDen)
{
    JUXTable* t = jux_newTable(nullptr);
    jux_tableSetString(t, "portclass", "data");
    jux_tableSetString(t, "mediatype", "video");
    jux_tableSetString(t, "format", "rgb.interleaved");
    jux_tableSetInt(t, "bitsperpixel", 32);
    jux_tableSetInt(t, "rgb.bits.r", 8);
    jux_tableSetInt(t, "rgb.bits.g", 8);
    jux_tableSetInt(t, "rgb.bits.b", 8);
    jux_tableSetInt(t, "rgb.offset.r", 16);
    jux_tableSetInt(t, "rgb.offset.g", 8);
    jux_tableSetInt(t, "rgb.offset.b", 0);
    if (width > 0 && height > 0) {
        jux_tableSetInt(t, "width", width);
        jux_tableSetInt(t, "height", height);
    }
    if (rateNum > 0)
        jux_tableSetFract(t, "framerate", 0, rateNum, rateDen);
    return t;
}

// State of one video or tone source. The node holds it as user data and sourceDestroy deletes it,
// so it must come from new and must not be shared between nodes.
struct SourceState {
    VideoSourceSpec video;
    ToneSourceSpec tone;
    bool isVideo = true;
    int64_t next = 0; // frame or sample index
    // A reference this state owns: replaced in sourceConnect, released for good in sourceDestroy.
    JUXList* queue = nullptr;
    std::vector<uint8_t> buffer;
    // Opened by the first readRawPicture call and kept open, so the file position marks the next
    // picture; -1 means not open.
    int rawFd = -1;
};

// Drops the queue of an earlier connection before taking the new one, so connecting again does not
// leak a reference. Without a queue it returns 0.
int sourceConnect(JUXPort* port, JUXPortConnector* connector)
{
    Held<JUXNode> node(jux_portGetNode(port));
    auto* s = static_cast<SourceState*>(jux_nodeGetUserData(node));
    jux_release(s->queue);
    s->queue = jux_portConnectorGetQueue(connector);
    return s->queue ? 1 : 0;
}

void sourceDestroy(JUXNode* node)
{
    auto* s = static_cast<SourceState*>(jux_nodeGetUserData(node));
    jux_release(s->queue);
    if (s->rawFd >= 0)
        close(s->rawFd);
    delete s;
}

// A raw picture with its own memory, apart from SourceState::buffer, so it can be handed to a
// table and live on while the next one is read.
struct RawPicture {
    std::unique_ptr<uint8_t[]> bytes; // not cleared: read over at once
    size_t size = 0;
};

// Release function given to jux_tableSetSharedData together with the RawPicture itself as the
// opaque pointer, so this frees both the struct and its bytes.
void freeRawPicture(void* opaque)
{
    delete static_cast<RawPicture*>(opaque);
}

// The next picture of the raw file into a buffer of its own, null at its end.
RawPicture* readRawPicture(SourceState& s)
{
    if (s.rawFd < 0)
        s.rawFd = open(s.video.rawFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (s.rawFd < 0)
        return nullptr;
    auto picture = std::make_unique<RawPicture>();
    picture->size = size_t(s.video.width) * s.video.height * 4;
    picture->bytes.reset(new uint8_t[picture->size]);
    size_t done = 0;
    // read may return less than asked for, so it is repeated until the picture is full. End of
    // file or an error part way yields null, which means an incomplete last picture is dropped;
    // the unique_ptr frees it.
    while (done < picture->size) {
        ssize_t r = read(s.rawFd, picture->bytes.get() + done, picture->size - done);
        if (r <= 0)
            return nullptr;
        done += size_t(r);
    }
    return picture.release();
}

void fillPicture(SourceState& s, int n)
{
    makePicture(s.video, n, s.buffer);
}

} // namespace

// Draws picture n as packed 32-bit pixels without line padding. The optional white bar is 16
// pixels wide, moves 8 pixels per picture and covers only the lower half, so the upper half keeps
// the plain number colour for frameFromColour.
void makePicture(const VideoSourceSpec& v, int n, std::vector<uint8_t>& buffer)
{
    buffer.resize(size_t(v.width) * v.height * 4);
    uint8_t b, g, r;
    frameColour(n, b, g, r);
    // Wraps the bar back to the left: at width 320, picture 41 starts it at 328 % 320 = 8. Near
    // the right edge the bar is cut off, not continued on the left. The lower bound of 1 avoids
    // dividing by zero.
    int barX = (n * 8) % std::max(1, v.width);
    for (int y = 0; y < v.height; ++y) {
        uint8_t* row = buffer.data() + size_t(y) * v.width * 4;
        bool barRow = v.bars && y >= v.height / 2;
        for (int x = 0; x < v.width; ++x) {
            bool bar = barRow && x >= barX && x < barX + 16;
            row[x * 4 + 0] = bar ? 255 : b;
            row[x * 4 + 1] = bar ? 255 : g;
            row[x * 4 + 2] = bar ? 255 : r;
            row[x * 4 + 3] = 255;
        }
    }
}

namespace {

// Adds at most one entry per call, and only when the queue is empty, so the source never runs
// ahead of its reader. Having nothing to do counts as success; 0 is returned only when the entry
// cannot be added.
int sourceWork(JUXNode* node)
{
    auto* s = static_cast<SourceState*>(jux_nodeGetUserData(node));
    if (!s->queue || jux_listGetEntryCount(s->queue) > 0)
        return 1;
    Held<JUXTable> t(jux_newTable(nullptr));
    bool end;
    int64_t advance = 1;
    if (s->isVideo) {
        const auto& v = s->video;
        // Computed from the index each time rather than summed up, so rounding errors do not build
        // up. Frame 30 at 30000/1001 gives 30 * 1001 / 30000 = 1.001 seconds.
        double time = double(s->next) * v.rateDen / v.rateNum;
        end = s->next >= v.frames;
        RawPicture* raw = nullptr;
        if (!end && !v.rawFile.empty()) {
            raw = readRawPicture(*s);
            // With a raw file the stream ends at v.frames or at the end of the file, whichever
            // comes first.
            end = !raw;
        }
        jux_tableSetDouble(t, "presentationtime", time);
        if (end) {
            jux_tableSetInt(t, "endofstream", 1);
        } else {
            if (!raw)
                fillPicture(*s, int(s->next));
            jux_tableSetString(t, "mediatype", "video");
            jux_tableSetString(t, "format", "rgb.interleaved");
            jux_tableSetInt(t, "bitsperpixel", 32);
            jux_tableSetInt(t, "rgb.offset.r", 16);
            jux_tableSetInt(t, "rgb.offset.g", 8);
            jux_tableSetInt(t, "rgb.offset.b", 0);
            jux_tableSetInt(t, "width", v.width);
            jux_tableSetInt(t, "height", v.height);
            jux_tableSetInt(t, "linedelta", int64_t(v.width) * 4);
            jux_tableSetInt(t, "firstlineoffset", 0);
            jux_tableSetFract(t, "framerate", 0, v.rateNum, v.rateDen);
            // The table gets the raw bytes along with the function that frees them, so raw must
            // not be deleted here.
            if (raw)
                jux_tableSetSharedData(t, "data", raw->bytes.get(), raw->size, freeRawPicture, raw);
            else
                jux_tableSetData(t, "data", s->buffer.data(), s->buffer.size());
        }
    } else {
        const auto& a = s->tone;
        int64_t total = int64_t(a.seconds * a.sampleRate);
        end = s->next >= total;
        jux_tableSetDouble(t, "presentationtime", double(s->next) / a.sampleRate);
        if (end) {
            jux_tableSetInt(t, "endofstream", 1);
        } else {
            // The last block may be shorter: 1.5 seconds at 48000 Hz are 72000 samples, which make
            // 70 blocks of 1024 and one of 320.
            int64_t count = std::min<int64_t>(1024, total - s->next);
            std::vector<int16_t> pcm(size_t(count * a.channels));
            for (int64_t i = 0; i < count; ++i) {
                // The phase follows from the absolute sample index, so the sine runs on without a
                // step between blocks. The amplitude of 8000 stays well inside 16 bits.
                double v = std::sin(2 * M_PI * a.frequency * double(s->next + i) / a.sampleRate) * 8000;
                for (int c = 0; c < a.channels; ++c)
                    pcm[size_t(i * a.channels + c)] = int16_t(v);
            }
            jux_tableSetString(t, "mediatype", "audio");
            jux_tableSetString(t, "format", "pcm.s16");
            jux_tableSetInt(t, "samplerate", a.sampleRate);
            jux_tableSetInt(t, "channels", a.channels);
            jux_tableSetInt(t, "samples", count);
            jux_tableSetData(t, "data", pcm.data(), pcm.size() * sizeof(int16_t));
            advance = count;
        }
    }
    Held<JUXValue> v(jux_asValue(t));
    if (!jux_listAdd(s->queue, v))
        return 0;
    // The node is marked finished only after the end entry is in the queue. The index stays put at
    // the end, so if the node is worked again with an empty queue, it sends another end entry.
    if (end)
        jux_nodeSetFinishedForNow(node, 1);
    else
        s->next += advance;
    return 1;
}

// Takes over both state and description: the node's destroy function deletes the state, and the
// description reference is released here. Callers must use neither afterwards. Returns the ID of
// the output port, not of the node.
uint64_t addSource(JUXGraph* graph, SourceState* state, const std::string& name, JUXTable* description)
{
    Held<JUXNode> node(jux_graphAddNewNode(graph, name.c_str()));
    jux_nodeSetUserData(node, state);
    jux_nodeSetWorkFunc(node, sourceWork);
    jux_nodeSetDestroyFunc(node, sourceDestroy);
    Held<JUXPort> port(jux_nodeAddNewPort(node, JUX_PORT_OUT, (name + ".out").c_str()));
    Held<JUXValue> d(jux_asValue(description));
    jux_portSetDescription(port, d);
    jux_portSetOnConnectFunc(port, sourceConnect);
    jux_release(description);
    return jux_portGetID(port);
}

// Empties the queue completely on each call. An end entry only sets the flag, and entries that are
// no table or carry no data are skipped without an error.
int sinkWork(JUXPortConnector* connector)
{
    auto* sink = static_cast<Sink*>(jux_portConnectorGetUserData(connector));
    Held<JUXList> q(jux_portConnectorGetQueue(connector));
    while (jux_listGetEntryCount(q) > 0) {
        Held<JUXValue> v(jux_listRemoveFirst(q));
        Held<JUXTable> t(jux_asTable(v));
        if (!t)
            continue;
        if (jux_tableGetInt(t, "endofstream", 0)) {
            sink->endOfStream = true;
            continue;
        }
        const void* data = nullptr;
        size_t size = 0;
        if (!jux_tableGetData(t, "data", &data, &size, 0, 0))
            continue;
        CollectedFrame f;
        f.time = jux_tableGetDouble(t, "presentationtime", -1);
        f.width = int(jux_tableGetInt(t, "width", 0));
        f.height = int(jux_tableGetInt(t, "height", 0));
        int64_t delta = jux_tableGetInt(t, "linedelta", 0);
        int64_t offset = jux_tableGetInt(t, "firstlineoffset", 0);
        f.pixels.resize(size_t(f.width) * f.height * 4);
        // Copies line by line because the source lines may be padded or stored bottom up, while
        // the collected pixels are always packed top down. For 320 by 240 stored bottom up, offset
        // is 239 * 1280 = 305920 and delta is -1280, so the last line is read at 0.
        for (int y = 0; y < f.height; ++y)
            std::memcpy(f.pixels.data() + size_t(y) * f.width * 4,
                        static_cast<const uint8_t*>(data) + offset + y * delta, size_t(f.width) * 4);
        sink->frames.push_back(std::move(f));
    }
    return 1;
}

int sinkConnect(JUXPort* port, JUXPortConnector* connector)
{
    Held<JUXList> q(jux_portConnectorGetQueue(connector));
    jux_listSetMaxEntryCount(q, 1);
    jux_portConnectorSetWorkFunc(connector, sinkWork);
    // Hands the Sink that addSink put on the port on to the connector, which is where sinkWork
    // looks for it.
    jux_portConnectorSetUserData(connector, jux_portGetUserData(port));
    return 1;
}

// Belongs to one plugin and is deleted with it by statusDestroyPlugin. Nodes point back to it
// through StatusRecord::owner, so it has to outlive them; the log is only borrowed.
struct StatusPlugin {
    int index;
    StatusLog* log;
    std::string name;
};

// State of one status node, shared as user data by the node and both of its ports. It owns a
// reference to each queue, which statusDestroyNode releases.
struct StatusRecord {
    StatusPlugin* owner;
    JUXList* in = nullptr;
    JUXList* out = nullptr;
    bool endOfStream = false;
};

int statusConnect(JUXPort* port, JUXPortConnector* connector, bool input)
{
    auto* rec = static_cast<StatusRecord*>(jux_portGetUserData(port));
    // A reference to the pointer in the record, so that the release and the new value both act on
    // the right field.
    JUXList*& q = input ? rec->in : rec->out;
    jux_release(q);
    q = jux_portConnectorGetQueue(connector);
    if (!q)
        return 0;
    jux_listSetMaxEntryCount(q, 1);
    return 1;
}

int statusInConnect(JUXPort* port, JUXPortConnector* c)
{
    return statusConnect(port, c, true);
}

int statusOutConnect(JUXPort* port, JUXPortConnector* c)
{
    return statusConnect(port, c, false);
}

// Moves one entry from input to output and logs its time with the plugin's index. The end entry is
// passed on too but not logged, and after it nothing more is taken.
int statusWork(JUXNode* node)
{
    auto* rec = static_cast<StatusRecord*>(jux_nodeGetUserData(node));
    StatusLog* log = rec->owner->log;
    // Makes the node fail on purpose. With failAfter at 3, the first call that finds three logged
    // positions returns 0. Nodes that share a log are counted together, and a negative value turns
    // this off.
    if (log->failAfter >= 0 && int(log->positions.size()) >= log->failAfter)
        return 0;
    // The output must be empty before anything is taken from the input, since an entry once
    // removed needs a free place to go.
    if (!rec->endOfStream && rec->in && rec->out && jux_listGetEntryCount(rec->out) == 0) {
        Held<JUXValue> v(jux_listRemoveFirst(rec->in));
        Held<JUXTable> t(jux_asTable(v));
        if (t) {
            rec->endOfStream = jux_tableGetInt(t, "endofstream", 0) != 0;
            if (!rec->endOfStream)
                log->positions.emplace_back(rec->owner->index, jux_tableGetDouble(t, "presentationtime", 0));
            Held<JUXValue> tv(jux_asValue(t));
            if (!jux_listAdd(rec->out, tv))
                return 0;
        }
    }
    // Written on every call that gets this far, also as 0, so it overrides what setAllFinished set
    // until the end entry has passed.
    jux_nodeSetFinishedForNow(node, rec->endOfStream);
    return 1;
}

void statusDestroyNode(JUXNode* node)
{
    auto* rec = static_cast<StatusRecord*>(jux_nodeGetUserData(node));
    jux_release(rec->in);
    jux_release(rec->out);
    delete rec;
}

uint64_t statusCreateNode(JUXPlugin* plugin, JUXGraph* graph, void*)
{
    auto* owner = static_cast<StatusPlugin*>(jux_pluginGetUserData(plugin));
    Held<JUXNode> node(jux_graphAddNewNode(graph, owner->name.c_str()));
    if (!node)
        return 0;
    auto* rec = new StatusRecord{owner};
    jux_nodeSetUserData(node, rec);
    jux_nodeSetWorkFunc(node, statusWork);
    jux_nodeSetDestroyFunc(node, statusDestroyNode);
    Held<JUXList> description(jux_newList(nullptr));
    Held<JUXTable> rgb(rgbDescription(0, 0, 0, 1));
    Held<JUXValue> rv(jux_asValue(rgb));
    jux_listAdd(description, rv);
    Held<JUXValue> dv(jux_asValue(description));
    for (int dir : {JUX_PORT_OUT, JUX_PORT_IN}) {
        // dir serves as a truth value here and below, which relies on JUX_PORT_IN being zero and
        // JUX_PORT_OUT not.
        Held<JUXPort> port(jux_nodeAddNewPort(node, dir, (owner->name + (dir ? ".out" : ".in")).c_str()));
        jux_portSetDescription(port, dv);
        jux_portSetUserData(port, rec);
        jux_portSetMinConnections(port, 1);
        jux_portSetMaxConnections(port, 1);
        jux_portSetOnConnectFunc(port, dir ? statusOutConnect : statusInConnect);
    }
    return jux_nodeGetID(node);
}

void statusDestroyPlugin(JUXPlugin* plugin)
{
    delete static_cast<StatusPlugin*>(jux_pluginGetUserData(plugin));
}

} // namespace

// Registers a plugin of its own for each index, then creates the node through the plugin's name,
// which leads to statusCreateNode. Returns the node's ID, or 0 if the plugin cannot be made. The
// log must outlive the node, and removeStatusPlugins relies on the same name pattern.
uint64_t addStatusNode(JUXContext* context, JUXGraph* graph, int index, StatusLog* log)
{
    std::string name = "juxstatus." + std::to_string(index);
    Held<JUXPlugin> plugin(jux_newPlugin(context, name.c_str()));
    if (!plugin)
        return 0;
    jux_pluginSetUserData(plugin, new StatusPlugin{index, log, name});
    jux_pluginSetDestroyFunc(plugin, statusDestroyPlugin);
    jux_pluginSetDirectCreateNodeFunc(plugin, statusCreateNode);
    return jux_graphDirectCreateNode(graph, name.c_str(), nullptr);
}

// Removes indexes 0 to count - 1 and passes over those not found, so count may exceed the number
// of plugins added.
void removeStatusPlugins(JUXContext* context, int count)
{
    for (int i = 0; i < count; ++i) {
        Held<JUXPlugin> p(jux_findPluginWithName(context, ("juxstatus." + std::to_string(i)).c_str()));
        if (p)
            jux_removePlugin(context, p);
    }
}

// The port's description leaves out size and rate; they travel with each picture instead. The spec
// is copied, so the caller's may go away.
uint64_t addVideoSource(JUXGraph* graph, const VideoSourceSpec& spec, const char* name)
{
    auto* s = new SourceState();
    s->video = spec;
    return addSource(graph, s, name, rgbDescription(0, 0, 0, 1));
}

uint64_t addToneSource(JUXGraph* graph, const ToneSourceSpec& spec, const char* name)
{
    auto* s = new SourceState();
    s->isVideo = false;
    s->tone = spec;
    JUXTable* d = jux_newTable(nullptr);
    jux_tableSetString(d, "portclass", "data");
    jux_tableSetString(d, "mediatype", "audio");
    jux_tableSetString(d, "format", "pcm.s16");
    jux_tableSetInt(d, "samplerate", spec.sampleRate);
    jux_tableSetInt(d, "channels", spec.channels);
    return addSource(graph, s, name, d);
}

// The graph keeps the address of sink, so the Sink must neither move nor die while the graph can
// still work.
void addSink(JUXGraph* graph, Sink& sink, int width, int height, const char* name)
{
    Held<JUXNode> node(jux_graphAddNewNode(graph, name));
    Held<JUXPort> port(jux_nodeAddNewPort(node, JUX_PORT_IN, (std::string(name) + ".videoin").c_str()));
    Held<JUXTable> d(rgbDescription(width, height, 25, 1));
    Held<JUXValue> dv(jux_asValue(d));
    jux_portSetDescription(port, dv);
    jux_portSetUserData(port, &sink);
    jux_portSetMinConnections(port, 0);
    jux_portSetMaxConnections(port, -1);
    jux_portSetOnConnectFunc(port, sinkConnect);
    sink.port = jux_portGetID(port);
    sink.node = node;
}

void setAllFinished(JUXGraph* graph, int finished)
{
    for (int i = 0; i < jux_graphGetNodeCount(graph); ++i) {
        Held<JUXNode> n(jux_graphGetNode(graph, i));
        jux_nodeSetFinishedForNow(n, finished);
    }
}

// Returns true only if the graph reports itself finished. A failed work call ends the loop at
// once, and guardSlices bounds it so that a stuck graph gives false instead of hanging the test.
bool runToEnd(JUXGraph* graph, int guardSlices)
{
    for (int i = 0; i < guardSlices && !jux_graphGetFinishedForNow(graph); ++i)
        if (!jux_graphWork(graph))
            return false;
    return jux_graphGetFinishedForNow(graph) != 0;
}

// Runs a program and collects its output and error text separately. args must hold at least the
// program's name. If the pipes or the process cannot be made, the result comes back as it was
// constructed.
ToolResult runTool(const std::vector<std::string>& args)
{
    ToolResult result;
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0)
        return result;
    if (pipe(errPipe) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child writes into the pipes as its outputs and reads from /dev/null, so a tool that asks
    // a question gets end of file instead of waiting for the terminal.
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    posix_spawn_file_actions_addclose(&actions, outPipe[0]);
    posix_spawn_file_actions_addclose(&actions, errPipe[0]);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its copies of the write ends, or the reads below would never see end
    // of file after the child exits.
    close(outPipe[1]);
    close(errPipe[1]);
    if (rc != 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        return result;
    }
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    int open = 2;
    char buf[4096];
    // Both pipes are read as data arrives. Reading one to its end first could deadlock once the
    // child fills the other and blocks.
    while (open > 0) {
        if (poll(fds, 2, -1) < 0)
            break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n <= 0) {
                close(fds[i].fd);
                // poll ignores entries with a negative descriptor, so the closed pipe drops out
                // while the other goes on.
                fds[i].fd = -1;
                --open;
            } else {
                (i == 0 ? result.out : result.err).append(buf, size_t(n));
            }
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit code and is reported as 128.
    result.rc = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    return result;
}

bool haveTool(const std::string& name)
{
    return runTool({name, "-version"}).rc == 0;
}

// The first stream with a width. The pointer leads into streams, so it is valid only while this
// Probe lives and its list is unchanged.
const ProbedStream* Probe::video() const
{
    for (const auto& s : streams)
        if (s.width > 0)
            return &s;
    return nullptr;
}

const ProbedStream* Probe::audio() const
{
    for (const auto& s : streams)
        if (s.sampleRate > 0)
            return &s;
    return nullptr;
}

// Has ffprobe decode the whole file to count its frames, then parses lines such as
// streams.stream.1.width=320. ok is set only when ffprobe succeeded, so check it before the other
// fields.
Probe probe(const std::string& path)
{
    Probe p;
    ToolResult r =
        runTool({"ffprobe", "-v", "error", "-count_frames", "-show_entries",
                 "format=format_name,duration:stream=codec_name,width,height,avg_frame_rate,r_frame_rate,"
                 "nb_read_frames,duration,sample_rate,channels,color_space",
                 "-of", "flat", path});
    if (r.rc != 0)
        return p;
    std::map<int, std::map<std::string, std::string>> streams;
    size_t pos = 0;
    while (pos < r.out.size()) {
        size_t end = r.out.find('\n', pos);
        std::string line = r.out.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? r.out.size() : end + 1;
        size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (value.size() >= 2 && value.front() == '"')
            value = value.substr(1, value.size() - 2);
        if (key == "format.format_name")
            p.formatName = value;
        else if (key == "format.duration")
            p.duration = std::atof(value.c_str());
        else if (key.rfind("streams.stream.", 0) == 0) {
            // 15 is the length of the prefix, so the stream index starts there and atoi stops at
            // the next dot. In the line streams.stream.1.width=320 that gives index 1 and key
            // width.
            size_t dot = key.find('.', 15);
            streams[std::atoi(key.c_str() + 15)][key.substr(dot + 1)] = value;
        }
    }
    // The map puts the streams in index order. A field that was not reported reads as an empty
    // string and so as 0, which is how video() and audio() tell the kinds apart.
    for (auto& [index, kv] : streams) {
        ProbedStream s;
        s.codec = kv["codec_name"];
        s.width = std::atoi(kv["width"].c_str());
        s.height = std::atoi(kv["height"].c_str());
        // ffprobe gives 0/0 when it knows no average rate, so the base rate stands in.
        s.frameRate = kv["avg_frame_rate"] == "0/0" ? kv["r_frame_rate"] : kv["avg_frame_rate"];
        s.frames = std::atoi(kv["nb_read_frames"].c_str());
        s.duration = std::atof(kv["duration"].c_str());
        s.sampleRate = std::atoi(kv["sample_rate"].c_str());
        s.channels = std::atoi(kv["channels"].c_str());
        s.colorSpace = kv["color_space"];
        p.streams.push_back(s);
    }
    p.ok = true;
    return p;
}

// An empty result means the file decoded without a message. The error text is returned even on
// exit code 0, because ffmpeg can report damaged data and still finish successfully.
std::string decodeErrors(const std::string& path)
{
    ToolResult r = runTool({"ffmpeg", "-v", "error", "-nostdin", "-i", path, "-f", "null", "-"});
    return r.rc == 0 ? r.err : "ffmpeg failed (" + std::to_string(r.rc) + "): " + r.err;
}

// Checks that decode times of packets and display times of pictures each rise strictly, and that
// the picture count is right. Returns one line per fault, or an empty string. Numbers count from
// 0: times 0, 3003, 3003 give "picture 2 at 3003 after 3003".
std::string videoTimestampFaults(const std::string& path, int pictures)
{
    ToolResult r = runTool({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                            "packet=dts:frame=best_effort_timestamp", "-of", "csv", path});
    if (r.rc != 0)
        return "ffprobe failed: " + r.err;
    std::string faults;
    long long lastDts = LLONG_MIN, lastTime = LLONG_MIN;
    int packets = 0, frames = 0;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        bool packet = line.rfind("packet,", 0) == 0;
        if (!packet && line.rfind("frame,", 0) != 0)
            continue;
        std::string value = line.substr(line.find(',') + 1);
        value = value.substr(0, value.find(','));
        long long& last = packet ? lastDts : lastTime;
        int& count = packet ? packets : frames;
        if (value == "N/A" || value.empty()) {
            // A picture may have none (the last one of a program stream,
            // which comes out of the decoder with no packet).
            if (packet)
                faults += "packet " + std::to_string(count) + " has no decode time\n";
        } else {
            long long t = std::atoll(value.c_str());
            if (t <= last)
                faults += (packet ? "packet " : "picture ") + std::to_string(count) + " at " + value +
                          " after " + std::to_string(last) + "\n";
            // Updated even after a fault, so one jump back is reported once and not again for each
            // later entry.
            last = t;
        }
        ++count;
    }
    if (frames != pictures)
        faults += std::to_string(frames) + " pictures decoded, not " + std::to_string(pictures) + "\n";
    return faults;
}

// Works in two passes: it first joins the video payloads of a program stream and notes where each
// began, then counts the pictures whose run of headers, from the sequence header to the picture
// start code, has such a beginning inside it.
int picturesWithHeadersAcrossPackets(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Reads past the end give 0, so the header parsing below needs no bounds checks of its own on
    // a cut-off file.
    auto byte = [&](size_t i) { return i < file.size() ? uint8_t(file[i]) : uint8_t(0); };
    std::string video;          // the video elementary stream
    std::vector<size_t> starts; // where each video PES payload begins in it
    size_t i = 0;
    while (i + 6 <= file.size()) {
        if (byte(i) != 0 || byte(i + 1) != 0 || byte(i + 2) != 1) {
            ++i;
            continue;
        }
        uint8_t id = byte(i + 3);
        if (id == 0xBA) { // pack header: MPEG-2 or MPEG-1 layout
            i += (byte(i + 4) >> 6) == 1 ? 14 + (byte(i + 13) & 7) : 12;
            continue;
        }
        // These codes have no length field to skip by, so the search moves on byte by byte.
        if (id < 0xBB) {
            ++i;
            continue;
        }
        // The 16-bit length counts the bytes after itself: 07 EC is 2028, so the packet ends 2034
        // bytes after its start code began.
        size_t end = i + 6 + (size_t(byte(i + 4)) << 8 | byte(i + 5));
        if (id == 0xE0) {
            size_t h = i + 6;
            if ((byte(h) & 0xC0) == 0x80) { // MPEG-2 PES header
                // Three fixed bytes, the last of which gives the length of the optional fields:
                // with 10 there, the payload starts 13 bytes into the header.
                h += 3 + byte(h + 2);
            } else { // MPEG-1: stuffing, buffer size, time stamps
                while (byte(h) == 0xFF)
                    ++h;
                if ((byte(h) & 0xC0) == 0x40)
                    h += 2;
                h += (byte(h) & 0xF0) == 0x20 ? 5 : (byte(h) & 0xF0) == 0x30 ? 10 : 1;
            }
            starts.push_back(video.size());
            if (h < end && end <= file.size())
                video.append(file, h, end - h);
        }
        i = end;
    }
    int split = 0;
    size_t headers = std::string::npos; // where the current picture's headers began
    // The length is given because the pattern starts with zero bytes, which would otherwise end
    // the string. Searching the joined stream also finds start codes that are split between two
    // packets.
    for (size_t at = video.find(std::string("\0\0\1", 3)); at != std::string::npos && at + 3 < video.size();
         at = video.find(std::string("\0\0\1", 3), at + 3)) {
        uint8_t code = uint8_t(video[at + 3]);
        if (code == 0xB3 && headers == std::string::npos) {
            headers = at;
        } else if (code == 0x00) {
            // With the sequence header at 5000 and the picture code at 5040, a payload beginning
            // at 5020 counts. One beginning at 5000 does not, as the headers then merely open
            // their packet.
            if (headers != std::string::npos &&
                std::any_of(starts.begin(), starts.end(), [&](size_t s) { return s > headers && s <= at; }))
                ++split;
            headers = std::string::npos;
        }
    }
    return split;
}

std::string fileUri(const std::string& path)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file://";
    // unsigned char matters: a negative value would be invalid for isalnum and would index hex out
    // of range.
    for (unsigned char c : path) {
        if (std::isalnum(c) || std::strchr("/-._~", c)) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

} // namespace juxtest
