/*
 * Converts between tables and FFmpeg frames and supplies the shared stepping logic for nodes that
 * turn frames into frames. On the way out, videoFrameTable() and audioFrameTable() wrap an AVFrame
 * in a table that refers to its buffers. On the way back, pictureFromTable() and soundFromTable()
 * reference the carried frame if there is one, else they check the table's sizes and build an
 * AVFrame over its raw bytes. StreamNode::work() takes a table from the input queue, hands it to
 * process() and moves what was emitted through m_pending to the output queue. Unusable tables
 * raise NodeError, failed allocations std::bad_alloc.
 */
#include "Media.h"

#include <cmath>
#include <cstring>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

namespace jux {

FramePtr newFrame()
{
    AVFrame* f = av_frame_alloc();
    if (!f)
        throw std::bad_alloc();
    return FramePtr(f);
}

PacketPtr newPacket()
{
    AVPacket* p = av_packet_alloc();
    if (!p)
        throw std::bad_alloc();
    return PacketPtr(p);
}

std::string avError(int code)
{
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    // The result can be ignored: for a code it does not know, av_strerror still writes a generic
    // text.
    av_strerror(code, buf, sizeof buf);
    return buf;
}

namespace {

// Gives 0 to 15 for a hex digit of either case and -1 for other characters, which uriToPath() uses
// to tell a real escape from a lone '%'.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string uriToPath(const std::string& uri)
{
    // A plain path is returned undecoded, so a file name containing '%', '?' or '#' keeps it.
    if (!uri.empty() && uri[0] == '/')
        return uri;
    const std::string scheme = "file:";
    if (uri.size() < scheme.size() || strncasecmp(uri.c_str(), scheme.c_str(), scheme.size()) != 0)
        throw NodeError("only local files can be opened, not '" + uri + "'");
    std::string rest = uri.substr(scheme.size());
    if (rest.rfind("//", 0) == 0) {
        size_t slash = rest.find('/', 2);
        std::string host = rest.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
        if (!host.empty() && strcasecmp(host.c_str(), "localhost") != 0)
            throw NodeError("files on other hosts cannot be opened: '" + uri + "'");
        // With no slash after the host there is no path; the empty rest then fails the
        // absolute-path check below.
        rest = slash == std::string::npos ? std::string() : rest.substr(slash);
    }
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        // Both digits must lie inside the string. An incomplete or malformed escape such as "%4"
        // at the end or "%zz" is copied literally.
        if (rest[i] == '%' && i + 2 < rest.size() + 0 && hexValue(rest[i + 1]) >= 0 &&
            hexValue(rest[i + 2]) >= 0) {
            path += char(hexValue(rest[i + 1]) * 16 + hexValue(rest[i + 2]));
            i += 2;
        } else if (rest[i] == '?' || rest[i] == '#') {
            // An unescaped '?' or '#' ends the path. An escaped one ("%23") was decoded in the
            // branch above and stays part of the name.
            break;
        } else {
            path += rest[i];
        }
    }
    if (path.empty() || path[0] != '/')
        throw NodeError("not an absolute file URI: '" + uri + "'");
    // "%00" decodes to a NUL, which would cut the path short wherever it is used as a C string.
    if (path.find('\0') != std::string::npos)
        throw NodeError("invalid file URI: '" + uri + "'");
    return path;
}

Matrix defaultMatrix(int height)
{
    return height >= 720 ? Matrix::BT709 : Matrix::BT601;
}

// An empty or unknown name falls back on the height: 720 lines and more give BT709, 576 give
// BT601.
Matrix matrixFromName(const std::string& name, int height)
{
    if (name == "bt709")
        return Matrix::BT709;
    if (name == "bt601")
        return Matrix::BT601;
    return defaultMatrix(height);
}

const char* matrixName(Matrix m)
{
    return m == Matrix::BT709 ? "bt709" : "bt601";
}

AVPixelFormat pixelFormatFromDescription(const JUXTable& d)
{
    std::string format = d.getString("format");
    if (format == "rgb.interleaved") {
        // The defaults describe BGRA, so a table that says only "rgb.interleaved" gets that
        // format.
        int64_t bpp = d.getInt("bitsperpixel", 32);
        int64_t r = d.getInt("rgb.offset.r", 16), g = d.getInt("rgb.offset.g", 8),
                b = d.getInt("rgb.offset.b", 0);
        // Offsets are bit positions in a little-endian pixel word.
        if (bpp == 32 && r == 16 && g == 8 && b == 0)
            return AV_PIX_FMT_BGRA;
        // FFmpeg names these formats by byte order in memory. Red at bit 0 of a little-endian word
        // is the first byte, hence RGBA.
        if (bpp == 32 && r == 0 && g == 8 && b == 16)
            return AV_PIX_FMT_RGBA;
        // Blue starts at bit 8 here, so the unused low byte comes first in memory and is taken as
        // alpha.
        if (bpp == 32 && r == 24 && g == 16 && b == 8)
            return AV_PIX_FMT_ABGR;
        if (bpp == 32 && r == 8 && g == 16 && b == 24)
            return AV_PIX_FMT_ARGB;
        if (bpp == 24 && r == 16 && g == 8 && b == 0)
            return AV_PIX_FMT_BGR24;
        if (bpp == 24 && r == 0 && g == 8 && b == 16)
            return AV_PIX_FMT_RGB24;
        throw NodeError("unsupported RGB layout (" + std::to_string(bpp) + " bits, red at " +
                        std::to_string(r) + ")");
    }
    if (format == "yuv.planar") {
        // The layout is looked up as an FFmpeg pixel format name, so whatever name
        // describePixelFormat() wrote for a format outside its RGB list can be read back.
        AVPixelFormat f = av_get_pix_fmt(d.getString("yuv.layout", "yuv420p").c_str());
        if (f == AV_PIX_FMT_NONE)
            throw NodeError("unknown YUV layout '" + d.getString("yuv.layout") + "'");
        return f;
    }
    // A missing or different "format" is no error here; the caller chooses, as pictureFromTable()
    // does with BGRA.
    return AV_PIX_FMT_NONE;
}

// The reverse of pixelFormatFromDescription(). Each branch also removes the keys that belong only
// to the other one, so a reused table never mixes an RGB and a YUV description.
void describePixelFormat(JUXTable& d, AVPixelFormat fmt)
{
    struct Rgb {
        AVPixelFormat f;
        int bpp, r, g, b;
    };
    // These rows must agree with the offset tests in pixelFormatFromDescription(), or a format
    // written here would be read back as another one or rejected.
    static const Rgb rgb[] = {{AV_PIX_FMT_BGRA, 32, 16, 8, 0},  {AV_PIX_FMT_RGBA, 32, 0, 8, 16},
                              {AV_PIX_FMT_ABGR, 32, 24, 16, 8}, {AV_PIX_FMT_ARGB, 32, 8, 16, 24},
                              {AV_PIX_FMT_BGR24, 24, 16, 8, 0}, {AV_PIX_FMT_RGB24, 24, 0, 8, 16}};
    for (const auto& e : rgb)
        if (e.f == fmt) {
            d.set("format", std::string("rgb.interleaved"));
            d.set("bitsperpixel", int64_t(e.bpp));
            d.set("rgb.bits.r", int64_t(8));
            d.set("rgb.bits.g", int64_t(8));
            d.set("rgb.bits.b", int64_t(8));
            d.set("rgb.offset.r", int64_t(e.r));
            d.set("rgb.offset.g", int64_t(e.g));
            d.set("rgb.offset.b", int64_t(e.b));
            d.remove("yuv.layout");
            return;
        }
    d.set("format", std::string("yuv.planar"));
    const char* name = av_get_pix_fmt_name(fmt);
    // The name is null for an invalid format; "unknown" then makes pixelFormatFromDescription()
    // throw instead of picking a wrong layout.
    d.set("yuv.layout", std::string(name ? name : "unknown"));
    for (const char* k : {"bitsperpixel", "rgb.bits.r", "rgb.bits.g", "rgb.bits.b", "rgb.offset.r",
                          "rgb.offset.g", "rgb.offset.b"})
        d.remove(k);
}

// Unlike describePixelFormat(), this also drops the colour matrix and range.
void removePixelFormatKeys(JUXTable& d)
{
    for (const char* k : {"format", "bitsperpixel", "rgb.bits.r", "rgb.bits.g", "rgb.bits.b", "rgb.offset.r",
                          "rgb.offset.g", "rgb.offset.b", "yuv.layout", "colormatrix", "colorrange"})
        d.remove(k);
}

Ref<JUXTable> videoFrameTable(const AVFrame* frame, double time, Matrix matrix, bool fullRange)
{
    auto t = newTable();
    t->set("mediatype", std::string("video"));
    describePixelFormat(*t, AVPixelFormat(frame->format));
    t->set("width", int64_t(frame->width));
    t->set("height", int64_t(frame->height));
    t->set("presentationtime", time);
    // Zero because makeFrameData() starts the block at the first row of plane 0.
    t->set("firstlineoffset", int64_t(0));
    // Only the first plane's stride fits in the table; further planes are reached through the
    // frame held by the data block.
    t->set("linedelta", int64_t(frame->linesize[0]));
    DataRef data = makeFrameData(frame);
    if (!data)
        throw std::bad_alloc();
    t->set("data", data);
    // FFmpeg uses a zero numerator for an unknown aspect, which becomes square pixels here. A
    // ratio of 16:15 gives about 1.067.
    double par = frame->sample_aspect_ratio.num > 0 && frame->sample_aspect_ratio.den > 0
                     ? av_q2d(frame->sample_aspect_ratio)
                     : 1.0;
    t->set("pixelaspectratio", par);
    t->set("colormatrix", std::string(matrixName(matrix)));
    t->set("colorrange", std::string(fullRange ? "full" : "limited"));
    return t;
}

FramePtr pictureFromTable(const JUXTable& t)
{
    DataRef data = t.getData("data");
    if (!data)
        throw NodeError("a video frame without \"data\"");
    FramePtr f = newFrame();
    // A carried frame wins: the table's own size, format and stride keys are not looked at. The
    // new reference keeps the buffers alive independently of the table.
    if (data->frame) {
        if (av_frame_ref(f.get(), data->frame) < 0)
            throw std::bad_alloc();
        return f;
    }
    AVPixelFormat fmt = pixelFormatFromDescription(t);
    if (fmt == AV_PIX_FMT_NONE)
        fmt = AV_PIX_FMT_BGRA;
    int64_t w = t.getInt("width", 0), h = t.getInt("height", 0);
    int64_t offset = t.getInt("firstlineoffset", 0);
    int64_t delta = t.getInt("linedelta", 0);
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(fmt);
    // Planar formats are refused for raw bytes because the table describes one start offset and
    // one stride only.
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384 || !desc || (desc->flags & AV_PIX_FMT_FLAG_PLANAR))
        throw NodeError("a video frame with an invalid size or layout");
    int64_t rowBytes = av_image_get_linesize(fmt, int(w), 0);
    // No stride, or zero, means rows packed without padding.
    if (delta == 0)
        delta = rowBytes;
    // Every row must lie inside the data block.
    int64_t first = offset + (delta < 0 ? (h - 1) * delta : 0);
    // A negative stride stores the picture bottom-up, with the offset at the top row. For 4x3
    // BGRA, a stride of -16 and offset 32, first is 32 - 2 * 16 = 0 and last is 32 + 16 = 48, so
    // 48 bytes are enough.
    int64_t last = offset + (delta < 0 ? 0 : (h - 1) * delta) + rowBytes;
    // A stride shorter than a row would make neighbouring rows overlap.
    if (std::llabs(delta) < rowBytes || first < 0 || last > int64_t(data->size))
        throw NodeError("a video frame whose rows lie outside its data");
    f->format = fmt;
    f->width = int(w);
    f->height = int(h);
    f->data[0] = const_cast<uint8_t*>(data->data) + offset;
    f->linesize[0] = int(delta);
    // A reference to the table's bytes, so that FFmpeg shares them instead of
    // copying the picture (scaler, encoder).
    auto* keep = new DataRef(data);
    // The buffer spans the whole block, not just the part after the offset, since a negative
    // stride reaches back before data[0]. The read-only flag makes FFmpeg copy before it writes,
    // so the table's bytes stay unchanged.
    f->buf[0] = av_buffer_create(
        const_cast<uint8_t*>(data->data), data->size,
        [](void* opaque, uint8_t*) { delete static_cast<DataRef*>(opaque); }, keep, AV_BUFFER_FLAG_READONLY);
    if (!f->buf[0]) {
        // The free callback runs only for a buffer that was created, so the extra reference has to
        // be released by hand.
        delete keep;
        throw std::bad_alloc();
    }
    return f;
}

bool isEndOfStream(const JUXTable& t)
{
    return t.getInt("endofstream", 0) != 0;
}

Ref<JUXTable> endOfStreamTable(double time)
{
    auto t = newTable();
    t->set("endofstream", int64_t(1));
    t->set("presentationtime", time);
    return t;
}

AVSampleFormat sampleFormatFromName(const std::string& name)
{
    if (name.rfind("pcm.", 0) != 0)
        return AV_SAMPLE_FMT_NONE;
    // Skips the four characters of "pcm.", so "pcm.s16" looks up "s16"; an unknown name yields
    // AV_SAMPLE_FMT_NONE.
    return av_get_sample_fmt(name.c_str() + 4);
}

std::string sampleFormatName(AVSampleFormat fmt)
{
    const char* n = av_get_sample_fmt_name(fmt);
    return std::string("pcm.") + (n ? n : "none");
}

Ref<JUXTable> audioFrameTable(const AVFrame* frame, double time)
{
    auto t = newTable();
    t->set("mediatype", std::string("audio"));
    t->set("format", sampleFormatName(AVSampleFormat(frame->format)));
    t->set("samplerate", int64_t(frame->sample_rate));
    t->set("channels", int64_t(frame->ch_layout.nb_channels));
    t->set("samples", int64_t(frame->nb_samples));
    t->set("presentationtime", time);
    // For planar sound the block's data and size cover the first buffer only; the other channels
    // are reached through the frame it holds.
    DataRef data = makeFrameData(frame);
    if (!data)
        throw std::bad_alloc();
    t->set("data", data);
    return t;
}

FramePtr soundFromTable(const JUXTable& t)
{
    DataRef data = t.getData("data");
    if (!data)
        throw NodeError("an audio frame without \"data\"");
    FramePtr f = newFrame();
    if (data->frame) {
        if (av_frame_ref(f.get(), data->frame) < 0)
            throw std::bad_alloc();
        return f;
    }
    AVSampleFormat fmt = sampleFormatFromName(t.getString("format", "pcm.s16"));
    int64_t channels = t.getInt("channels", 2), rate = t.getInt("samplerate", 0);
    // Planar sound needs a pointer for each channel, but a raw block supplies only one.
    if (fmt == AV_SAMPLE_FMT_NONE || av_sample_fmt_is_planar(fmt))
        throw NodeError("an audio frame in an unsupported format '" + t.getString("format") + "'");
    if (channels <= 0 || channels > 16 || rate <= 0 || rate > 768000)
        throw NodeError("an audio frame with invalid channels or sample rate");
    int64_t bytesPerFrame = int64_t(av_get_bytes_per_sample(fmt)) * channels;
    // Without a count, the block is taken as full: 4096 bytes of 16-bit stereo at 2 * 2 = 4 bytes
    // per sample frame give 1024 samples.
    int64_t samples = t.getInt("samples", int64_t(data->size) / bytesPerFrame);
    if (samples < 0 || samples * bytesPerFrame > int64_t(data->size))
        throw NodeError("an audio frame whose samples lie outside its data");
    f->format = fmt;
    f->sample_rate = int(rate);
    av_channel_layout_default(&f->ch_layout, int(channels));
    f->nb_samples = int(samples);
    // Unlike in pictureFromTable(), no buffer reference is attached: the frame borrows these
    // bytes, so the table's data must outlive it.
    f->data[0] = const_cast<uint8_t*>(data->data);
    f->extended_data = f->data;
    f->linesize[0] = int(samples * bytesPerFrame);
    return f;
}

// The match is exact and case-sensitive. The result points into a static table, so callers must
// not free it; an unknown name gives null. Each codec name used here needs an entry in
// findCodec(), and each module name one in nodeTypes().
const FormatInfo* findFormat(const std::string& name)
{
    static const FormatInfo formats[] = {
        {"mux.avi", "mpeg4.video", "mp3.audio", "avi", "kvo_ffmpeg05"},
        {"mux.mpeg1", "mpeg1.video", "mp2.audio", "mpeg", "kvo_ffmpeg05"},
        {"mux.mpeg2", "mpeg2.video", "mp2.audio", "vob", "kvo_ffmpeg05"},
        {"mux.mpeg2.ac3", "mpeg2.video", "ac3.audio", "vob", "kvo_ffmpeg05"},
        {"mux.m2ts.mpeg2.lpcm", "mpeg2.video", "lpcm.audio", "mpegts", "kvo_m2tsmux"},
        {"mux.m2ts.h264.lpcm", "h264.video", "lpcm.audio", "mpegts", "kvo_m2tsmux"},
        {"mux.asf", "wmv2.video", "wma2.audio", "asf", "kvo_wmf"},
    };
    for (const auto& f : formats)
        if (name == f.name)
            return &f;
    return nullptr;
}

// Same lookup rules as findFormat(). Encoders such as libx264 and libmp3lame exist only if FFmpeg
// was built with them, so an entry here does not prove that one can be opened.
const CodecInfo* findCodec(const std::string& name)
{
    static const CodecInfo codecs[] = {
        {"mpeg1.video", "mpeg1video", true}, {"mpeg2.video", "mpeg2video", true},
        {"mpeg4.video", "mpeg4", true},      {"h264.video", "libx264", true},
        {"wmv2.video", "wmv2", true},        {"mp2.audio", "mp2", false},
        {"mp3.audio", "libmp3lame", false},  {"ac3.audio", "ac3", false},
        {"lpcm.audio", "pcm_bluray", false}, {"wma2.audio", "wmav2", false},
    };
    for (const auto& c : codecs)
        if (name == c.name)
            return &c;
    return nullptr;
}

StreamInfo::StreamInfo() : parameters(avcodec_parameters_alloc())
{
    if (!parameters)
        throw std::bad_alloc();
}

// Delegating first allocates the parameters that the assignment copies into.
StreamInfo::StreamInfo(const StreamInfo& other) : StreamInfo()
{
    *this = other;
}

StreamInfo& StreamInfo::operator=(const StreamInfo& other)
{
    if (this != &other) {
        // Copies the contents, extradata included, rather than the pointer. Doing this first
        // leaves the other fields untouched if it fails.
        if (avcodec_parameters_copy(parameters.get(), other.parameters.get()) < 0)
            throw std::bad_alloc();
        timeBase = other.timeBase;
        frameRate = other.frameRate;
        video = other.video;
    }
    return *this;
}

// Looks at the port's first connector only; null for a null or unconnected port.
JUXList* firstQueue(const JUXPort* port)
{
    return port && !port->connectors.empty() ? port->connectors.front()->queue.get() : nullptr;
}

Ref<JUXTable> takeTable(const JUXPort* port)
{
    JUXList* q = firstQueue(port);
    while (q && !q->items.empty()) {
        Ref<JUXValue> v = q->removeFirst();
        // The reference moves from v into the result, so the table stays alive without a second
        // count.
        if (v && v->kind == JuxKind::Table)
            return Ref<JUXTable>::adopt(static_cast<JUXTable*>(v.detach()));
    }
    return {};
}

StreamNode::StreamNode(JUXNode* n, const std::string& inName, const std::string& outName)
{
    node = n;
    m_in = n->addPort(JUX_PORT_IN, inName);
    m_out = n->addPort(JUX_PORT_OUT, outName);
}

// Moves pending tables out in order until the queue is full. What does not fit stays in m_pending
// and keeps work() from taking more input.
void StreamNode::drain()
{
    JUXList* q = firstQueue(m_out);
    if (!q) {
        m_pending.clear(); // nobody listens
        return;
    }
    while (!m_pending.empty() && !q->full()) {
        q->add(m_pending.front().get());
        m_pending.pop_front();
        ++m_framesOut;
    }
}

// Takes at most one table per call, and only when nothing is pending, so a slow consumer holds
// back the producer instead of letting m_pending grow.
bool StreamNode::work()
{
    drain();
    if (m_pending.empty()) {
        if (Ref<JUXTable> t = takeTable(m_in)) {
            if (isEndOfStream(*t)) {
                // Flushing before the marker is emitted puts the last held-back frames ahead of
                // it. A repeated marker is passed on without a second flush.
                if (!m_endOfStream)
                    flush();
                emit(std::move(t));
                m_endOfStream = true;
            } else {
                // restart() has to come before process(), so that the new frame does not meet
                // state left from before the end.
                if (m_endOfStream) { // the source was sent back (a seek after its end)
                    m_endOfStream = false;
                    restart();
                }
                ++m_framesIn;
                process(std::move(t));
            }
            drain();
        }
    }
    // Not finished until the end marker itself has left m_pending.
    node->finishedForNow = m_endOfStream && m_pending.empty();
    return true;
}

// Empties the output queue too but does not call restart(); the frame counters keep running.
void StreamNode::reset()
{
    m_pending.clear();
    m_endOfStream = false;
    if (JUXList* q = firstQueue(m_out))
        q->clear();
    node->finishedForNow = false;
}

// Leaves tables already in the output queue alone, unlike reset(), and lets the subclass drop its
// state through restart().
void StreamNode::upstreamReset()
{
    m_pending.clear();
    m_endOfStream = false;
    node->finishedForNow = false;
    restart();
}

void StreamNode::describeState(JUXTable& state) const
{
    state.set("frames.in", int64_t(m_framesIn));
    // Counts every table drained, end markers included, while "frames.in" leaves markers out.
    state.set("frames.out", int64_t(m_framesOut));
    state.set("pending", int64_t(m_pending.size()));
    state.set("endofstream", int64_t(m_endOfStream));
}

void passDescriptionUpstream(JUXPort* input, const JUXTable* downstream,
                             std::initializer_list<const char*> drop)
{
    // Works on a clone, so dropping keys does not alter the downstream port's description.
    Ref<JUXTable> d = downstream ? downstream->clone() : newTable();
    for (const char* k : drop)
        d->remove(k);
    input->description = Ref<JUXValue>(std::move(d));
}

} // namespace jux
