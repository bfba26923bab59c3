/*
 * Opens one video clip and hands out its pictures by time as opaque BGRA layers. The constructor
 * sets up input, decoder, frame and packet, and throws ShowError at the first step that fails.
 * pictureAt() then chooses between the picture it already holds, reading on, and seeking first.
 * Reading runs through decodeNext(), which feeds packets until the decoder yields a frame, and
 * convert(), which scales that frame. Both work on the single frame and packet kept in Impl, so
 * calls on one reader must not overlap.
 */
#include "ClipReader.h"

#include "ffmpeg/Checked.h"
#include "ffmpeg/LocalInput.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>

namespace vantel::engine {

struct ClipReader::Impl {
    ffmpeg::LocalInput input;
    AVFormatContext* format = nullptr; // input's
    // Borrowed from the caller, so the flag has to outlive the reader.
    const std::atomic<bool>* abort = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scaler = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    int stream = -1;
    // Seconds per timestamp tick, used both to turn timestamps into seconds and to turn a wanted
    // time into a seek target.
    double timeBase = 0;
    double streamStart = 0;
    int boxWidth = 0, boxHeight = 0;
    std::shared_ptr<const Layer> current;
    double currentTime = -1;
    double currentEnd = -1;
    bool ended = false;

    // Frees what the constructor and convert() allocated. `format` is not freed here because it
    // belongs to `input`, which is destroyed after this body.
    ~Impl()
    {
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
    }

    // FFmpeg polls this during blocking input; a 1 makes the operation give up.
    static int interrupted(void* opaque)
    {
        const Impl* impl = static_cast<const Impl*>(opaque);
        return impl->abort && impl->abort->load() ? 1 : 0;
    }

    // The next decoded picture, or false at the end.
    bool decodeNext(double& time)
    {
        // Frames are fetched before packets are fed. Only EAGAIN, the decoder's request for more
        // input, leads on to reading; any other error ends the clip just as the real end does.
        while (true) {
            const int received = avcodec_receive_frame(codec, frame);
            if (received == 0) {
                const std::int64_t pts = frame->best_effort_timestamp;
                // Times count from the stream's own start: with millisecond ticks and a start of
                // 0.5, timestamp 1500 becomes 1.0. A frame without a timestamp is put 0.04 seconds
                // after the current picture.
                time = pts == AV_NOPTS_VALUE ? currentTime + 0.04 : pts * timeBase - streamStart;
                return true;
            }
            if (received == AVERROR_EOF)
                return false;
            if (received != AVERROR(EAGAIN))
                return false;
            const int read = av_read_frame(format, packet);
            // Any failed read counts as the end of input, an aborted one included.
            if (read < 0) {
                // Drains the decoder; once drained it only says so again.
                (void)avcodec_send_packet(codec, nullptr);
                continue;
            }
            // A packet the decoder refuses is logged and left out.
            if (packet->stream_index == stream)
                (void)ffmpeg::checked(avcodec_send_packet(codec, packet), codec, "decoding a clip packet");
            // Needed for packets of other streams too, since each read hands over a new reference.
            av_packet_unref(packet);
        }
    }

    std::shared_ptr<const Layer> convert()
    {
        // The smaller ratio keeps the aspect, and the cap of 1.0 below means pictures are never
        // enlarged. A 1920 x 1080 frame in a 640 x 640 box gets 0.333 and becomes 640 x 360.
        const double fit = std::min(double(boxWidth) / frame->width, double(boxHeight) / frame->height);
        const int w = std::max(2, int(std::lround(frame->width * std::min(fit, 1.0) * 1)));
        const int h = std::max(2, int(std::lround(frame->height * std::min(fit, 1.0) * 1)));
        // Reuses the scaler while sizes and pixel format stay the same and replaces it when a clip
        // changes them midway.
        scaler = sws_getCachedContext(scaler, frame->width, frame->height, AVPixelFormat(frame->format), w, h,
                                      AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr, nullptr);
        if (!scaler)
            return nullptr;
        auto layer = std::make_shared<Layer>();
        layer->width = w;
        layer->height = h;
        layer->pixels.resize(std::size_t(w) * h * 4);
        std::uint8_t* planes[4] = {layer->pixels.data(), nullptr, nullptr, nullptr};
        int strides[4] = {w * 4, 0, 0, 0};
        if (ffmpeg::checked(
                sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides), scaler,
                "scaling a clip picture") <= 0)
            return nullptr;
        // Every picture is made opaque, whatever alpha the source had.
        for (std::size_t i = 3; i < layer->pixels.size(); i += 4)
            layer->pixels[i] = 255;
        return layer;
    }
};

ClipReader::ClipReader(const std::string& path, int boxWidth, int boxHeight, const std::atomic<bool>* abort)
    : m_impl(std::make_unique<Impl>())
{
    Impl& d = *m_impl;
    d.boxWidth = boxWidth;
    d.boxHeight = boxHeight;
    d.abort = abort;
    ffmpeg::LocalInputLimits limits;
    limits.probeSize = 5'000'000;
    bool fileFailed = false;
    std::string error;
    if (ffmpeg::openLocalInput(path, AVIOInterruptCB{&Impl::interrupted, &d}, limits, d.input, fileFailed,
                               error) < 0)
        throw ShowError("the clip does not open: " + error);
    d.format = d.input.format.get();
    if (avformat_find_stream_info(d.format, nullptr) < 0)
        throw ShowError("the clip has no stream information");
    const AVCodec* decoder = nullptr;
    d.stream = av_find_best_stream(d.format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (d.stream < 0 || !decoder)
        throw ShowError("the clip has no video");
    AVStream* stream = d.format->streams[d.stream];
    d.codec = avcodec_alloc_context3(decoder);
    if (!d.codec || avcodec_parameters_to_context(d.codec, stream->codecpar) < 0)
        throw ShowError("the clip's decoder cannot be set up");
    // Has to be set before avcodec_open2(), which fixes the threading.
    d.codec->thread_count = 1;
    if (avcodec_open2(d.codec, decoder, nullptr) < 0)
        throw ShowError("the clip's decoder does not open");
    d.timeBase = av_q2d(stream->time_base);
    d.streamStart = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time * d.timeBase;
    d.frame = av_frame_alloc();
    d.packet = av_packet_alloc();
    if (!d.frame || !d.packet)
        throw ShowError("out of memory");
}

ClipReader::~ClipReader() = default;

std::shared_ptr<const Layer> ClipReader::pictureAt(double seconds)
{
    Impl& d = *m_impl;
    // The held picture covers the time from currentTime up to, but not including, currentEnd.
    // After the end it covers everything later.
    if (d.current && seconds >= d.currentTime && (d.ended || seconds < d.currentEnd))
        return d.current;
    if (!d.current || seconds < d.currentTime || seconds > d.currentTime + 3) {
        // Back from clip time to the stream's ticks: 2 seconds with a start of 0.5 and millisecond
        // ticks is 2500. The backward flag aims at a key frame at or before that, and the loop
        // below decodes forward from there.
        const std::int64_t target = std::int64_t((std::max(0.0, seconds) + d.streamStart) / d.timeBase);
        // A clip that does not seek is read on from where it is, like one
        // that cannot seek at all.
        (void)ffmpeg::checked(av_seek_frame(d.format, d.stream, target, AVSEEK_FLAG_BACKWARD), d.format,
                              "seeking in the clip");
        // Drops frames buffered from the old position and lets a decoder that was drained at the
        // end accept packets again.
        avcodec_flush_buffers(d.codec);
        d.ended = false;
        d.current.reset();
        d.currentTime = -1;
    }
    double time = 0;
    while (!d.ended) {
        if (!d.decodeNext(time)) {
            d.ended = true;
            break;
        }
        // A frame of unknown length counts as 0.001 seconds long.
        const double duration = d.frame->pkt_duration > 0 ? d.frame->pkt_duration * d.timeBase : 0.001;
        // Frames that are passed over are converted as well, because the last one must be at hand
        // if the clip ends before `seconds`.
        d.current = d.convert();
        d.currentTime = time;
        d.currentEnd = time + duration;
        if (time + duration > seconds)
            break;
    }
    return d.current;
}

} // namespace vantel::engine
