// FFmpeg glue shared by the node types: owners of FFmpeg handles, frame and
// packet tables, pixel and sample formats, codec and container names.
#pragma once

#include "Graph.h"

#include <deque>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/pixdesc.h>
#include <libavutil/pixfmt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace jux {

struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct CodecDeleter {
    void operator()(AVCodecContext* c) const
    {
        const void* token = c;
        avcodec_free_context(&c);
        unrouteCodecLog(token);
    }
};
struct SwsDeleter {
    void operator()(SwsContext* c) const { sws_freeContext(c); }
};
struct SwrDeleter {
    void operator()(SwrContext* c) const { swr_free(&c); }
};
struct FifoDeleter {
    void operator()(AVAudioFifo* f) const { av_audio_fifo_free(f); }
};
struct InputDeleter {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecDeleter>;
using SwsPtr = std::unique_ptr<SwsContext, SwsDeleter>;
using SwrPtr = std::unique_ptr<SwrContext, SwrDeleter>;
using FifoPtr = std::unique_ptr<AVAudioFifo, FifoDeleter>;
using InputPtr = std::unique_ptr<AVFormatContext, InputDeleter>;

FramePtr newFrame();
PacketPtr newPacket();
std::string avError(int code);

// A local path from a "file:" URI (percent-decoded) or an absolute path.
// Throws NodeError for anything else (other schemes, remote hosts).
std::string uriToPath(const std::string& uri);

// ---- pictures ----

enum class Matrix { BT601, BT709 };
Matrix matrixFromName(const std::string& name, int height);
const char* matrixName(Matrix m);
// The matrix players assume for a picture of that height.
Matrix defaultMatrix(int height);

// The pixel format a description asks for, AV_PIX_FMT_NONE when it asks none.
AVPixelFormat pixelFormatFromDescription(const JUXTable& d);
// Writes "format" and its companion keys for a pixel format.
void describePixelFormat(JUXTable& d, AVPixelFormat fmt);
void removePixelFormatKeys(JUXTable& d);

// A video frame table around a picture (shared, not copied).
Ref<JUXTable> videoFrameTable(const AVFrame* frame, double time, Matrix matrix, bool fullRange);
// The picture of a video frame table: the frame it carries, or a frame that
// points into its "data" (valid while the table lives). Throws NodeError.
FramePtr pictureFromTable(const JUXTable& t);
bool isEndOfStream(const JUXTable& t);
Ref<JUXTable> endOfStreamTable(double time);

// ---- sound ----

AVSampleFormat sampleFormatFromName(const std::string& name); // "pcm.s16" ...
std::string sampleFormatName(AVSampleFormat fmt);
Ref<JUXTable> audioFrameTable(const AVFrame* frame, double time);
FramePtr soundFromTable(const JUXTable& t);

// ---- codecs and containers ----

struct FormatInfo {
    const char* name;       // "mux.mpeg2"
    const char* videoCodec; // "mpeg2.video"
    const char* audioCodec; // "mp2.audio"
    const char* container;  // FFmpeg muxer name
    const char* module;     // the module whose muxer node writes it
};
const FormatInfo* findFormat(const std::string& name);

struct CodecInfo {
    const char* name;    // "mpeg2.video"
    const char* encoder; // FFmpeg encoder name
    bool video;
};
const CodecInfo* findCodec(const std::string& name);

struct CodecParametersDeleter {
    void operator()(AVCodecParameters* p) const { avcodec_parameters_free(&p); }
};
using CodecParametersPtr = std::unique_ptr<AVCodecParameters, CodecParametersDeleter>;

// What an encoder hands to the muxer with each packet. A copy has parameters
// of its own.
struct StreamInfo {
    StreamInfo();
    StreamInfo(const StreamInfo& other);
    StreamInfo& operator=(const StreamInfo& other);
    CodecParametersPtr parameters;
    AVRational timeBase{1, 25};
    AVRational frameRate{0, 1};
    bool video = true;
};

// ---- queues ----

JUXList* firstQueue(const JUXPort* port);
// Takes the first table of a port's queue; empty when there is none (a value
// that is no table is dropped).
Ref<JUXTable> takeTable(const JUXPort* port);

// A node with one input and one output that turns frames into frames.
class StreamNode : public NodeBehaviour {
public:
    StreamNode(JUXNode* n, const std::string& inName, const std::string& outName);
    bool work() override;
    void describeState(JUXTable& state) const override;
    void upstreamReset() override;

protected:
    virtual void process(Ref<JUXTable> frame) = 0;
    virtual void flush() {}
    // Frames come again after the end of the stream.
    virtual void restart() {}
    void emit(Ref<JUXTable> t) { m_pending.push_back(std::move(t)); }
    void reset();

    JUXPort* m_in;
    JUXPort* m_out;
    uint64_t m_framesIn = 0;
    uint64_t m_framesOut = 0;

private:
    void drain();
    std::deque<Ref<JUXTable>> m_pending;
    bool m_endOfStream = false;
};

// Input description of a converter: what the downstream port asks for,
// without the keys the converter itself takes care of.
void passDescriptionUpstream(JUXPort* input, const JUXTable* downstream,
                             std::initializer_list<const char*> drop);

} // namespace jux
