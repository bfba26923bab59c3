/*
 * Serves single pictures and time ranges by working a jux graph step by step on the calling
 * thread. A request sets the target time and range members and then loops over step(). Within a
 * step the framework calls the sink, whose work callback hands its queue to deliverFrames, and
 * that skips, converts or stores each picture according to those members. After each step the loop
 * looks at the same members to see whether it has its picture, the stream has ended or the range
 * has stopped. The members carry all of this state, so everything whose name ends in Locked, and
 * what it calls, needs m_lock held.
 */
#include "halv/JUXVideo.h"

#include "halv/Error.h"
#include "halv/JUXVideoManager.h"
#include "jux/jux.h"
#include "wxutil/WxUtil.h"

#include <wx/bitmap.h>
#include <wx/image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace halv {

namespace {

// Pictures beyond this size in either direction are refused as damaged.
constexpr std::int64_t kMaxPictureSide = 16384;
// A pixel aspect outside [1/8, 8] is taken as the nearest bound.
constexpr double kMaxPixelAspect = 8.0;

// Owns one reference of a jux object.
template <class T> class JuxRef {
public:
    // Takes over the reference the caller holds and adds none, so a pointer that is merely
    // borrowed must not be wrapped.
    explicit JuxRef(T* object = nullptr) : m_object(object) {}
    ~JuxRef() { jux_release(m_object); }
    JuxRef(const JuxRef&) = delete;
    JuxRef& operator=(const JuxRef&) = delete;
    T* get() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object;
};

// Rounds up to an even number: 67 gives 68, and 68 stays 68 because the last bit of 69 is cleared.
std::int32_t evenUp(std::int32_t value)
{
    return (value + 1) & ~1;
}

// Does not return, so callers need no return or cleanup after it; what they hold must be released
// by destructors.
[[noreturn]] void fail(const wxString& message)
{
    throw CError(CError::kPluginLibraryMissing, message);
}

// A new 32-bit bitmap filled from an RGB picture.
wxBitmap* bitmapFrom(const wxImage& image)
{
    return new wxBitmap(image, 32);
}

// Sides are raised to at least 1 because wxImage makes no valid image of a zero size; the last
// argument clears the pixels to black.
wxImage blackImage(std::int32_t width, std::int32_t height)
{
    return wxImage(std::max(width, 1), std::max(height, 1), true);
}

// Mid-grey with a dark cross from corner to corner.
wxImage placeholderImage()
{
    const int side = 100;
    wxImage image(side, side, false);
    unsigned char* p = image.GetData();
    std::fill(p, p + side * side * 3, static_cast<unsigned char>(128));
    // Each row gets three dark pixels per diagonal. In row 0 these are x = -1, 0, 1 and 98, 99,
    // 100, so the range check below drops -1 and 100.
    for (int i = 0; i < side; ++i) {
        for (int dx = -1; dx <= 1; ++dx) {
            for (int x : {i + dx, side - 1 - i + dx}) {
                if (x >= 0 && x < side)
                    image.SetRGB(x, i, 48, 48, 48);
            }
        }
    }
    return image;
}

} // namespace

// The sink's framework callbacks. Nothing may leave them as an exception:
// they run inside the framework's C frames.
struct JUXVideoSink {
    static int work(JUXPortConnector* connector)
    {
        auto* video = static_cast<CJUXVideo*>(jux_portConnectorGetUserData(connector));
        JuxRef<JUXList> queue(jux_portConnectorGetQueue(connector));
        if (!video || !queue)
            return 1;
        try {
            video->deliverFrames(queue.get());
        } catch (...) {
            // The first exception of a step is kept and later ones are dropped; step() raises it
            // once the framework has returned.
            if (!video->m_pendingError)
                video->m_pendingError = std::current_exception();
        }
        return 1;
    }

    static int connect(JUXPort* port, JUXPortConnector* connector)
    {
        // Runs when the sink port is connected. The reader's pointer travels from the node's user
        // data to the connector's, where work picks it up, so addSink has to set it on the node
        // before buildDecodeChain makes the connections.
        JuxRef<JUXList> queue(jux_portConnectorGetQueue(connector));
        jux_listSetMaxEntryCount(queue.get(), 1);
        jux_portConnectorSetWorkFunc(connector, work);
        JuxRef<JUXNode> node(jux_portGetNode(port));
        jux_portConnectorSetUserData(connector, node ? jux_nodeGetUserData(node.get()) : nullptr);
        return 1;
    }
};

// Without a valid bitmap the image stays invalid, and getBitmap then returns what was passed in.
CJUXVideo::CRangeFrame::CRangeFrame(double time, wxBitmap* bitmap) : m_time(time), m_bitmap(bitmap)
{
    if (m_bitmap && m_bitmap->IsOk())
        m_image = m_bitmap->ConvertToImage();
}

// wxImage counts references, so the pixels are shared with the caller's image and not copied.
CJUXVideo::CRangeFrame::CRangeFrame(double time, const wxImage& image) : m_time(time), m_image(image) {}

// Makes the bitmap once and returns the same pointer afterwards, or null when there is no valid
// image. The owns flag covers a bitmap made here too: after setOwnsBitmap(0) the caller has to
// delete it.
wxBitmap* CJUXVideo::CRangeFrame::getBitmap() const
{
    if (!m_bitmap && m_image.IsOk())
        m_bitmap = bitmapFrom(m_image);
    return m_bitmap;
}

CJUXVideo::CRangeFrame::~CRangeFrame()
{
    if (m_ownsBitmap)
        delete m_bitmap;
}

CJUXVideo::CJUXVideo(const wxFileName& file, std::int32_t sizeKind) : m_file(file), m_sizeKind(sizeKind)
{
    IJUXVideoServices* services = getJUXVideoServices();
    if (!services)
        throw CError(CError::kInternalError, "CJUXVideo: no video services are registered");
    // The graph gets the file's URI, which needs the full path.
    if (!m_file.IsAbsolute())
        m_file.MakeAbsolute();
    // The aspect tests below are written as negated comparisons so that a NaN fails them too.
    // Later code divides by the aspect without checking it again.
    m_display = services->queryDisplay();
    if (m_display.outputWidth <= 0 || m_display.outputWidth > kMaxPictureSide || !(m_display.aspect > 0.01) ||
        !(m_display.aspect < 100.0))
        fail("CJUXVideo: invalid display information");
    m_manager = services->getVideoManager();
    // A file without media information does not fail here; the result is remembered and openLocked
    // refuses it.
    m_hasMedia = services->readMediaInfo(wxutil::fileUriText(m_file.GetFullPath()), m_media);
    m_modules.Add("kvo_ffmpeg05.dll");
    if (m_hasMedia)
        m_modules.Add(m_media.decoderLibrary);
}

CJUXVideo::~CJUXVideo()
{
    // Neither lock is held here, so the manager's lock comes first.
    if (m_manager)
        m_manager->remove(this);
    // Needed although the members clean up after themselves: the graph and the context are raw
    // pointers that closeLocked releases.
    close();
    m_rangeResult.reset();
}

wxSize CJUXVideo::frameSizeForKind(std::int32_t sizeKind, std::int32_t displayWidth, double aspect)
{
    // Heights are cut to whole pixels first and then made even, except for kind 1. With an aspect
    // of 1.5, kind 1 gives 96 x 64, kind 2 gives 90 x 60, and kind 3 gives 50 x 34, since 33.3 is
    // cut to 33 and rounded up.
    switch (sizeKind) {
    case 1:
        return wxSize(96, static_cast<std::int32_t>(96.0 / aspect));
    case 2:
        return wxSize(90, evenUp(static_cast<std::int32_t>(90.0 / aspect)));
    case 3:
        return wxSize(50, evenUp(static_cast<std::int32_t>(50.0 / aspect)));
    default:
        return wxSize(displayWidth, evenUp(static_cast<std::int32_t>(displayWidth / aspect)));
    }
}

wxSize CJUXVideo::getFrameSize() const
{
    return frameSizeForKind(m_sizeKind, m_display.outputWidth, m_display.aspect);
}

// Waits while another thread's request is working the graph, as getStatistics and isOpen do.
double CJUXVideo::getStreamStart() const
{
    wxCriticalSectionLocker lock(m_lock);
    return m_streamStart;
}

CJUXVideo::Statistics CJUXVideo::getStatistics() const
{
    wxCriticalSectionLocker lock(m_lock);
    return m_statistics;
}

bool CJUXVideo::isOpen() const
{
    wxCriticalSectionLocker lock(m_lock);
    return m_open;
}

void CJUXVideo::open()
{
    // The manager takes its own lock in touch, so this comes before the reader's lock, here and in
    // each request. Swapping the two could deadlock with a cleanup pass that holds the manager's
    // lock and wants this reader's.
    if (m_manager)
        m_manager->touch(this);
    wxCriticalSectionLocker lock(m_lock);
    openLocked();
}

// Builds everything in a local Attempt and moves it to the members once the chain stands, so a
// failure on the way leaves the reader closed. Does nothing when the graph is already open.
void CJUXVideo::openLocked()
{
    if (m_open)
        return;
    const wxString path = m_file.GetFullPath();
    // Never a graph on an empty decoder name.
    if (!m_hasMedia || m_media.decoderName.empty())
        fail(wxString::Format("CJUXVideo: no media information for %s", path));

    // Whatever a failed attempt made is released before the error leaves.
    struct Attempt {
        JUXContext* context = nullptr;
        JUXGraph* graph = nullptr;
        // The graph belongs to the context, so it is released first; closeLocked keeps the same
        // order.
        ~Attempt()
        {
            jux_release(graph);
            if (context)
                jux_destroy(context);
        }
    } attempt;

    if (jux_create(&attempt.context) != 0) {
        attempt.context = nullptr;
        fail("CJUXVideo: cannot create JUXContext object");
    }
    // No result is looked at here. Whether the needed node types exist shows in buildDecodeChain,
    // which fails when it cannot create a node.
    for (const wxString& module : m_modules)
        jux_loadPluginModule(attempt.context, module.utf8_str().data());
    attempt.graph = jux_newGraph(attempt.context, JUX_GRAPH_READER);
    if (!attempt.graph)
        fail("CJUXVideo: cannot create JUXGraph object");
    {
        JuxRef<JUXTable> table(jux_newTable(attempt.context));
        if (!table)
            fail("CJUXVideo: cannot create JUXTable object");
        jux_tableSetString(table.get(), "uri", wxutil::fileUriText(path).utf8_str().data());
        jux_tableSetDouble(table.get(), "wantvideo", 1.0);
        jux_tableSetDouble(table.get(), "wantaudio", 0.0);
        // The sink and the command node must be in the graph before buildDecodeChain, which looks
        // both up by name.
        addSink(attempt.graph);
        if (!jux_graphAddNewStaticCommandNode(attempt.graph, "read", table.get(), "command:read", nullptr))
            fail("CJUXVideo: cannot add new command node for input parameters");
    }
    // The match is case-sensitive. For such decoders seek() rebuilds the graph every time.
    m_ffmpeg = m_media.decoderName.Contains("ffmpeg");
    if (!buildDecodeChain(attempt.graph, m_media.decoderName))
        fail(wxString::Format("CJUXVideo: could not build JUX Graph with decoder: %s", m_media.decoderName));

    m_context = attempt.context;
    m_graph = attempt.graph;
    // The reader owns both from here on; clearing them keeps the Attempt destructor from releasing
    // them.
    attempt.context = nullptr;
    attempt.graph = nullptr;
    // The new context has a log of its own, so the count of characters already printed starts
    // again.
    m_logShown = 0;
    m_open = true;
    ++m_statistics.graphsBuilt;
    // Primes while the start is still unknown. A reopened reader keeps its start, so relative
    // times mean the same after a cleanup or a rebuild in seek().
    if (m_streamStart == -1.0)
        workUntilFinished();
}

void CJUXVideo::addSink(JUXGraph* graph)
{
    JuxRef<JUXNode> node(jux_graphAddNewNode(graph, "dump"));
    if (!node)
        return; // the chain then finds no sink and fails
    // Has to be the plain CJUXVideo pointer, as work casts the void pointer straight back to that
    // type.
    jux_nodeSetUserData(node.get(), this);
    JuxRef<JUXPort> port(jux_nodeAddNewPort(node.get(), JUX_PORT_IN, "dump.videoin"));
    if (!port)
        return;
    const wxSize size = getFrameSize();
    JuxRef<JUXContext> context(jux_objectGetContext(graph));
    JuxRef<JUXTable> d(jux_newTable(context.get()));
    jux_tableSetString(d.get(), "portclass", "data");
    jux_tableSetString(d.get(), "mediatype", "video");
    jux_tableSetString(d.get(), "format", "rgb.interleaved");
    // 32 bits a pixel with red at bit 16, green at 8 and blue at 0. convertPicture relies on this
    // layout when it reads the bytes as B, G, R, A, so the two must change together.
    jux_tableSetInt(d.get(), "bitsperpixel", 32);
    jux_tableSetInt(d.get(), "rgb.bits.r", 8);
    jux_tableSetInt(d.get(), "rgb.bits.g", 8);
    jux_tableSetInt(d.get(), "rgb.bits.b", 8);
    jux_tableSetInt(d.get(), "rgb.offset.r", 16);
    jux_tableSetInt(d.get(), "rgb.offset.g", 8);
    jux_tableSetInt(d.get(), "rgb.offset.b", 0);
    jux_tableSetInt(d.get(), "width", size.GetWidth());
    jux_tableSetInt(d.get(), "height", size.GetHeight());
    jux_tableSetFract(d.get(), "framerate", 0, 25, 1);
    JuxRef<JUXValue> value(jux_asValue(d.get()));
    jux_portSetDescription(port.get(), value.get());
    jux_portSetMinConnections(port.get(), 0);
    jux_portSetMaxConnections(port.get(), -1);
    jux_portSetOnConnectFunc(port.get(), JUXVideoSink::connect);
}

// Returns false at the first node, port or connection that is missing and leaves the half-built
// chain in the graph, which the caller then releases. The node members are set at the very end, so
// they never refer to a failed chain.
bool CJUXVideo::buildDecodeChain(JUXGraph* graph, const wxString& decoder)
{
    const std::string name = decoder.utf8_str().data();
    const std::uint64_t decoderNode = jux_graphDirectCreateNodeInBox(graph, name.c_str(), nullptr);
    if (!decoderNode)
        return false;
    // Gives 0 for a missing node as well as for a missing port, so one test on the port covers
    // both.
    auto port = [&](std::uint64_t node, const std::string& portName) {
        return node ? jux_graphFindNodePort(graph, node, portName.c_str()) : 0;
    };
    const std::uint64_t commandNode = jux_graphFindNode(graph, "command:read");
    const std::uint64_t dumpNode = jux_graphFindNode(graph, "dump");
    const std::uint64_t sinkIn = port(dumpNode, "dump.videoin");
    // Port names are the decoder's type name plus a suffix: "kvo.avdecoder" gives
    // "kvo.avdecoder.commandin" here and "kvo.avdecoder.video.0" below.
    const std::uint64_t commandIn = port(decoderNode, name + ".commandin");
    const std::uint64_t commandOut = port(commandNode, "command:read");
    if (!commandIn || !commandOut || !sinkIn || !jux_graphCreateConnection(graph, commandIn, commandOut))
        return false;
    const std::uint64_t videoOut = port(decoderNode, name + ".video.0");
    if (!videoOut)
        return false;

    const std::uint64_t resizer = jux_graphDirectCreateNode(graph, "ffmpeg05.imageresizer", nullptr);
    const std::uint64_t frameRate = jux_graphDirectCreateNode(graph, "framerateconvert", nullptr);
    const std::uint64_t first = jux_graphDirectCreateNode(graph, "ffmpeg05.imageconverter", nullptr);
    const std::uint64_t second = jux_graphDirectCreateNode(graph, "ffmpeg05.imageconverter", nullptr);
    if (!resizer || !frameRate || !first || !second)
        return false;
    // Listed from the sink back to the decoder. Pictures run the other way: decoder, second,
    // frameRate, resizer, first, sink. So "first" is the converter next to the sink.
    const std::pair<std::uint64_t, std::uint64_t> connections[] = {
        {port(first, "ffmpeg05.imageconvert.out"), sinkIn},
        {port(resizer, "ffmpeg05.imageresize.out"), port(first, "ffmpeg05.imageconvert.in")},
        {port(frameRate, "framerateconvert.out"), port(resizer, "ffmpeg05.imageresize.in")},
        {port(second, "ffmpeg05.imageconvert.out"), port(frameRate, "framerateconvert.in")},
        {videoOut, port(second, "ffmpeg05.imageconvert.in")},
    };
    for (const auto& [out, in] : connections) {
        if (!out || !in || !jux_graphCreateConnection(graph, out, in))
            return false;
    }
    m_decoderNode = decoderNode;
    m_frameRateNode = frameRate;
    return true;
}

void CJUXVideo::close()
{
    wxCriticalSectionLocker lock(m_lock);
    closeLocked();
}

bool CJUXVideo::tryClose()
{
    // Does not wait: a blocking enter would hold up the caller for as long as a decode in progress
    // lasts.
    if (!m_lock.TryEnter())
        return false;
    // The caller of the last request may still be reading its frame (the
    // wall clock can jump past the idle time at once): only the graph goes.
    closeLocked(true);
    m_lock.Leave();
    return true;
}

// Returns at once when there is no graph. The stream start, the last picture time and the range
// result are left alone.
void CJUXVideo::closeLocked(bool keepFrame)
{
    if (!m_open)
        return;
    jux_release(m_graph);
    m_graph = nullptr;
    jux_destroy(m_context);
    m_context = nullptr;
    m_decoderNode = 0;
    m_frameRateNode = 0;
    // The held pictures belong to the position of the graph that was just released. A new graph
    // does not stand there, so the next range has to seek.
    m_resumable = false;
    m_lastInRange = {};
    m_pastEnd = {};
    if (!keepFrame) {
        m_currentFrame.reset();
        m_currentImage = wxImage();
    }
    m_open = false;
}

// Requests pass 0 before they work the graph and 1 once they have what they need. Uses m_graph
// unchecked, so the reader must be open.
void CJUXVideo::setAllFinished(int finished)
{
    const int count = jux_graphGetNodeCount(m_graph);
    for (int i = 0; i < count; ++i) {
        JuxRef<JUXNode> node(jux_graphGetNode(m_graph, i));
        if (node)
            jux_nodeSetFinishedForNow(node.get(), finished);
    }
}

// Works the graph once. A failed step is printed and not reported to the caller, whose loop goes
// on until its own limit; exceptions caught in the sink are raised here.
void CJUXVideo::step()
{
    if (!jux_graphWork(m_graph)) {
        // The framework's log grows; only what is new since the last
        // failure is printed.
        JuxRef<JUXError> error(jux_getLastError(m_context));
        JuxRef<JUXLog> log(jux_getLog(m_context));
        JuxRef<JUXString> text(jux_logGetText(log.get()));
        const std::string all = jux_stringGetValue(text.get());
        // With 500 characters shown and a log of 620, the last 120 are printed. A log shorter than
        // the shown part is printed from its beginning.
        if (all.size() < m_logShown)
            m_logShown = 0;
        std::fwrite(all.data() + m_logShown, 1, all.size() - m_logShown, stdout);
        std::fflush(stdout);
        m_logShown = all.size();
    }
    if (m_pendingError) {
        // Cleared before it is raised, so the next step does not raise it again.
        std::exception_ptr error = m_pendingError;
        m_pendingError = nullptr;
        std::rethrow_exception(error);
    }
}

// Steps until the stream start is known. While the priming flag is set, deliverFrames takes times
// from the pictures but hands none out.
void CJUXVideo::workUntilFinished()
{
    // Clears the flag also when a step throws; left set, it would make deliverFrames skip every
    // later picture.
    struct Priming {
        bool& flag;
        explicit Priming(bool& f) : flag(f) { flag = true; }
        ~Priming() { flag = false; }
    } priming(m_priming);
    ++m_statistics.primings;
    setAllFinished(0);
    for (int i = 0; !jux_graphGetFinishedForNow(m_graph); ++i) {
        // A decoder that never delivers must not hold the caller for ever.
        if (i >= kStepLimit) {
            // The start stays negative here, so the next open primes again unless a picture has
            // supplied it by then.
            setAllFinished(1);
            break;
        }
        step();
        if (m_endOfStream) {
            setAllFinished(1);
            m_streamStart = 0.0;
            break;
        }
        if (m_streamStart >= 0) {
            setAllFinished(1);
            break;
        }
    }
}

void CJUXVideo::seek(double time)
{
    m_endOfStream = false;
    m_resumable = false;
    // No touch here: the reader's lock is held, so the manager's lock must
    // not be taken.
    if (m_ffmpeg || (m_lastTime > 0 && time - 1.0 < m_lastTime)) {
        // Rebuilds for a target less than 1 s past the last picture received, which includes going
        // backwards. With the last picture at 5.0 s, a seek to 5.5 rebuilds (4.5 < 5.0) and one to
        // 7.0 keeps the graph.
        closeLocked();
        openLocked();
        // The caller cleared the finished flags on the old graph, so the new one needs it done
        // again.
        setAllFinished(0);
    }
    m_targetTime = time;
    // Lands 1 s ahead of the target, in source time and not below 0; deliverFrames drops the lead.
    // With a stream start of 0.54, a target of 3.0 skips to 2.54 and a target of 0.2 skips to 0.
    const double skipTo = std::max(0.0, time - 1.0 + m_streamStart);
    JuxRef<JUXTable> command(jux_newTable(m_context));
    jux_tableSetString(command.get(), "command", "skiptotime");
    jux_tableSetDouble(command.get(), "presentationtime", skipTo);
    jux_graphDoNodeCommand(m_graph, m_decoderNode, command.get());
    jux_graphDoNodeCommand(m_graph, m_frameRateNode, command.get());
    m_statistics.lastSkipTime = skipTo;
}

// Stores just the image, so that getFrameImageAt needs no bitmap; getFrameAt makes one afterwards.
void CJUXVideo::setCurrentFrame(const wxImage& image)
{
    m_currentImage = image;
}

// Empties the sink's queue from inside jux_graphWork. Entries that are no table or carry no data
// are passed over; the others are sorted by end of stream, target time, range end and kind of
// request.
void CJUXVideo::deliverFrames(JUXList* queue)
{
    for (;;) {
        JuxRef<JUXValue> value(jux_listRemoveFirst(queue));
        if (!value)
            break;
        JuxRef<JUXTable> table(jux_asTable(value.get()));
        if (!table)
            continue;
        if (jux_tableGetInt(table.get(), "endofstream", 0)) {
            setCurrentFrame(blackImage(m_display.outputWidth,
                                       static_cast<std::int32_t>(m_display.outputWidth / m_display.aspect)));
            m_endOfStream = true;
            continue;
        }
        const void* data = nullptr;
        std::size_t size = 0;
        if (!jux_tableGetData(table.get(), "data", &data, &size, 0, 0) || !data)
            continue;
        // Counted before anything is skipped, so a range still decoding its lead does not look
        // idle to getBitmapRange.
        ++m_pictures;
        const double presentation = jux_tableGetDouble(table.get(), "presentationtime", -1.0);
        if (m_streamStart < 0)
            m_streamStart = presentation;
        const double relative = presentation - m_streamStart;
        // Follows skipped pictures too, since seek() and canResumeAt need the position of the
        // graph and not that of the last picture handed out.
        m_lastTime = relative;
        // For a target of 3.0 the picture at 2.96 is dropped and one at 2.9999995 is taken.
        // Skipped pictures leave before the costly conversion below.
        if (m_priming || (m_targetTime >= 0 && relative < m_targetTime - kTimeTolerance))
            continue;
        const bool pastEnd = m_range && relative > m_rangeEnd + kTimeTolerance;
        if (pastEnd && m_rangeStop) {
            // The picture is already out of the queue and is not held, so going on from here would
            // miss it.
            m_heldComplete = false;
            continue;
        }
        wxImage image = convertPicture(
            static_cast<const unsigned char*>(data), size, jux_tableGetInt(table.get(), "width", 0),
            jux_tableGetInt(table.get(), "height", 0), jux_tableGetInt(table.get(), "linedelta", 0),
            jux_tableGetDouble(table.get(), "pixelaspectratio", 1.0));
        // A damaged picture is left out, and a frame request takes the next good one. Past the end
        // it still stops the range, but there is nothing to hold for a resume.
        if (!image.IsOk()) {
            if (pastEnd) {
                m_rangeStop = true;
                m_heldComplete = false;
            }
            continue;
        }
        if (!m_range) {
            setCurrentFrame(image);
            continue;
        }
        takeRangePicture(relative, std::move(image));
    }
}

// Serves both new pictures from deliverFrames and held ones that getBitmapRange plays back.
void CJUXVideo::takeRangePicture(double time, wxImage image)
{
    if (m_rangeStop)
        m_heldComplete = false;
    if (time > m_rangeEnd + kTimeTolerance) {
        if (!m_rangeStop)
            m_pastEnd = {time, std::move(image)};
        m_rangeStop = true;
        return;
    }
    // Set before the listener runs, so a picture at which the listener stops is held as well.
    // Until the range ends, its pixels are shared with the record.
    m_lastInRange = {time, image};
    auto record = std::make_unique<CRangeFrame>(time, image);
    bool keep = true;
    if (m_rangeListener) {
        bool stop = false;
        // Runs with the reader's lock held. For new pictures it also runs inside a graph step,
        // where an exception is parked by the sink's work callback and raised again by step().
        keep = m_rangeListener->onBitmap(*record, stop);
        if (stop)
            m_rangeStop = true;
    }
    if (keep)
        m_rangeResult->push_back(std::move(record));
}

bool CJUXVideo::canResumeAt(double from) const
{
    // When the last range had no picture inside it, its start is the earliest time that can be
    // served. After a range up to 4.00 that held 4.00 and 4.04, a start from 4.00 to 5.04 resumes
    // and 3.96 seeks.
    const double heldFrom = m_lastInRange.image.IsOk() ? m_lastInRange.time : m_targetTime;
    return m_open && m_resumable && from >= heldFrom - kTimeTolerance && from <= m_lastTime + kResumeSeconds;
}

wxImage CJUXVideo::convertPicture(const unsigned char* data, std::size_t size, std::int64_t width,
                                  std::int64_t height, std::int64_t lineDelta, double pixelAspect) const
{
    // A picture that does not fit its own description is dropped.
    if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide ||
        lineDelta < width * 4 || static_cast<std::uint64_t>((height - 1) * lineDelta + width * 4) > size)
        return wxImage();
    // The sink's pictures are B, G, R, A in memory; wxImage holds R, G, B.
    wxImage image(static_cast<int>(width), static_cast<int>(height), false);
    // wxImage rows follow each other without gaps, so out simply runs on, while in is set anew for
    // each row because source rows may be padded. The last row needs no padding: 100 x 2 pixels
    // with a line delta of 448 need 848 bytes.
    unsigned char* out = image.GetData();
    for (std::int64_t y = 0; y < height; ++y) {
        const unsigned char* in = data + y * lineDelta;
        for (std::int64_t x = 0; x < width; ++x, in += 4, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    }
    // A picture is not made wider than it came, nor wider than the display. The height follows
    // from the display aspect and not from the picture's own height.
    const std::int32_t w =
        std::max<std::int32_t>(1, std::min<std::int32_t>(image.GetWidth(), m_display.outputWidth));
    std::int32_t h = static_cast<std::int32_t>(w / m_display.aspect);
    // Kind 1 keeps the odd height; the sink asked for an even one otherwise.
    if (m_sizeKind != 1)
        h = evenUp(h);
    h = std::max(h, 1);
    // Zero, negative and NaN values count as square pixels.
    if (!(pixelAspect > 0))
        pixelAspect = 1.0;
    pixelAspect = std::clamp(pixelAspect, 1.0 / kMaxPixelAspect, kMaxPixelAspect);
    // With w = 96, a pixel aspect of 1.25 scales to 120 and cuts 12 from each side; 0.5 scales to
    // 48 and leaves bars of 24 on each side.
    const std::int32_t scaledWidth = std::max(1, static_cast<std::int32_t>(w * pixelAspect));
    image.Rescale(scaledWidth, h, wxIMAGE_QUALITY_NORMAL);
    // Crops the sides evenly; where the picture is narrower, black bars.
    image.Resize(wxSize(w, h), wxPoint(-((scaledWidth - w) / 2), 0), 0, 0, 0);
    return image;
}

wxBitmap* CJUXVideo::getFrameAt(double time)
{
    if (m_manager)
        m_manager->touch(this);
    wxCriticalSectionLocker lock(m_lock);
    frameAtLocked(time);
    // Without a picture m_currentFrame stays as frameAtLocked left it, which is empty, and the
    // caller gets null.
    if (m_currentImage.IsOk())
        m_currentFrame.reset(bitmapFrom(m_currentImage));
    m_currentImage = wxImage();
    return m_currentFrame.get();
}

wxImage CJUXVideo::getFrameImageAt(double time)
{
    if (m_manager)
        m_manager->touch(this);
    wxCriticalSectionLocker lock(m_lock);
    // Also deletes the bitmap of an earlier getFrameAt, so pointers to it end here.
    frameAtLocked(time);
    wxImage image = m_currentImage;
    // Drops the member's reference, which leaves the returned image as the sole holder of its
    // pixels.
    m_currentImage = wxImage();
    return image;
}

void CJUXVideo::frameAtLocked(double time)
{
    m_endOfStream = false;
    openLocked();
    m_currentFrame.reset();
    // Cleared after openLocked, because priming that meets the end of the stream leaves its black
    // picture here, and the loop below would take that for the answer.
    m_currentImage = wxImage();
    setAllFinished(0);
    m_range = false;
    seek(time);
    for (int i = 0; !jux_graphGetFinishedForNow(m_graph);) {
        if (m_endOfStream) {
            setAllFinished(1);
            break;
        }
        // Every step counts, including those that decode the lead before the target; a range
        // counts only steps without a new picture.
        if (i >= kStepLimit) {
            setCurrentFrame(placeholderImage());
            setAllFinished(1);
            break;
        }
        ++i;
        step();
        if (m_currentImage.IsOk()) {
            setAllFinished(1);
            break;
        }
    }
}

const CJUXVideo::RangeResult& CJUXVideo::getBitmapRange(double from, double to,
                                                        IBitmapRangeListener* listener)
{
    if (m_manager)
        m_manager->touch(this);
    wxCriticalSectionLocker lock(m_lock);
    m_endOfStream = false;
    // Comes before the resume test: a graph opened here is not resumable, so the request seeks.
    openLocked();
    m_rangeResult = std::make_unique<RangeResult>();
    setAllFinished(0);
    m_rangeEnd = to;
    m_range = true;
    m_rangeStop = false;
    // Clears the listener also when a step throws, since the pointer is good only for this call.
    struct ListenerScope {
        IBitmapRangeListener*& slot;
        ListenerScope(IBitmapRangeListener*& s, IBitmapRangeListener* l) : slot(s) { slot = l; }
        ~ListenerScope() { slot = nullptr; }
    } scope(m_rangeListener, listener);
    // Has to be asked before the held pictures are moved out and the flags reset, as it reads
    // both.
    const bool resume = canResumeAt(from);
    HeldPicture held[2] = {std::move(m_lastInRange), std::move(m_pastEnd)};
    m_lastInRange = {};
    m_pastEnd = {};
    m_heldComplete = true;
    // Stays false when a step or the listener throws, so the range after that seeks.
    m_resumable = false;
    if (resume) {
        // The held pictures first, then the graph goes on where it stopped.
        m_targetTime = from;
        ++m_statistics.resumes;
        // Goes in order of time. If 4.00 and 4.04 are held and 4.0 to 4.1 is asked for, both are
        // played back, the graph adds 4.08, and 4.12 ends the range and is held in turn.
        for (HeldPicture& picture : held) {
            if (picture.image.IsOk() && picture.time >= from - kTimeTolerance && !m_rangeStop)
                takeRangePicture(picture.time, std::move(picture.image));
        }
    } else {
        seek(from);
    }
    std::uint64_t seen = m_pictures;
    int idleSteps = 0;
    // Playback alone may have ended the range, and then no step is made.
    while (!m_rangeStop && !jux_graphGetFinishedForNow(m_graph)) {
        if (m_endOfStream) {
            setAllFinished(1);
            break;
        }
        step();
        if (m_rangeStop) {
            setAllFinished(1);
            break;
        }
        if (m_pictures != seen) {
            seen = m_pictures;
            idleSteps = 0;
        } else if (++idleSteps >= kStepLimit) {
            if (IJUXVideoServices* services = getJUXVideoServices())
                services->logError(wxString::Format(
                    "CJUXVideo: the range %g to %g of %s ended after %d steps without a picture", from, to,
                    m_file.GetFullPath(), kStepLimit));
            setAllFinished(1);
            break;
        }
    }
    if (m_rangeStop && !jux_graphGetFinishedForNow(m_graph))
        setAllFinished(1);
    // Needs a range that was stopped by its end or by the listener. One that ran into the end of
    // the stream, the idle limit or a finished graph makes the next range seek.
    m_resumable = m_open && m_rangeStop && m_heldComplete && !m_endOfStream;
    // The last picture is shared with the result: the held one is a copy of its own.
    m_lastInRange.image = m_resumable && m_lastInRange.image.IsOk() ? m_lastInRange.image.Copy() : wxImage();
    if (!m_resumable)
        m_pastEnd = {};
    return *m_rangeResult;
}

} // namespace halv
