// Sound sources: the best audio stream of a local file, decoded and
// converted to the output's rate and stereo layout; seeks are exact to the
// output frame (decoded from the key point before, the surplus dropped).
#include "SoundDecoder.h"

#include "LocalMedia.h"

#include "ffmpeg/Checked.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

namespace vantel::plugin {
namespace {

// Bounds the whole of State::open, the probing of the streams included, through the deadline that
// the interrupt callback checks.
constexpr std::chrono::seconds kOpenTime{30};
// Packets read in a row without a decoded sample before the source counts as
// ended (a file whose audio stream carries nothing).
constexpr int kBarrenPackets = 20'000;

// swr_free wants the address of a pointer and nulls it; here that is the local copy, which is
// enough because the unique_ptr gives up its own.
struct ResamplerFree {
    void operator()(SwrContext* swr) const { swr_free(&swr); }
};

} // namespace

// Everything behind one open source. Packets go from the demuxer through the codec and the
// resampler into `fifo`, from which read() takes them. It must stay at one address, because the
// interrupt callback keeps a raw pointer to it.
struct SoundDecoder::State {
    std::int32_t rate = 0;
    std::string path;
    std::chrono::steady_clock::time_point deadline;
    // Members are destroyed in reverse order, so the format context goes before the I/O context
    // and that before the file. Keep this order of declaration.
    std::unique_ptr<ffmpeg::LocalFile, ffmpeg::LocalFileCloser> file;
    std::unique_ptr<AVIOContext, IoCloser> io;
    std::unique_ptr<AVFormatContext, FormatCloser> format;
    std::unique_ptr<AVCodecContext, CodecCloser> codec;
    std::unique_ptr<SwrContext, ResamplerFree> swr;
    std::unique_ptr<AVPacket, PacketFree> packet{av_packet_alloc()};
    std::unique_ptr<AVFrame, FrameFree> frame{av_frame_alloc()};
    // Layout, sample format and rate that `swr` was built for, kept to notice a change in the
    // middle of the stream.
    AVChannelLayout swrInput{};
    int swrInputFormat = -1;
    int swrInputRate = 0;
    int stream = -1;
    std::int64_t startTime = 0; // stream time base

    // Converted frames waiting to be read, from `fifoAt` on.
    std::vector<std::int16_t> fifo;
    // Counted in samples, not frames, so it is even: two samples make one stereo frame.
    std::size_t fifoAt = 0;
    std::vector<std::int16_t> converted;
    double target = 0;      // source seconds of the next frame after a seek
    bool needAnchor = true; // the next decoded frame places the target
    std::int64_t skip = 0;  // converted frames still to drop
    bool packetsEnded = false;
    bool ended = false;

    // FFmpeg polls this during blocking I/O and gives the operation up when it returns nonzero.
    static int interrupt(void* opaque)
    {
        const State* state = static_cast<const State*>(opaque);
        return std::chrono::steady_clock::now() > state->deadline ? 1 : 0;
    }

    ~State() { av_channel_layout_uninit(&swrInput); }

    void open()
    {
        if (!packet || !frame)
            throw std::bad_alloc();
        deadline = std::chrono::steady_clock::now() + kOpenTime;
        const AVIOInterruptCB callback = {&State::interrupt, this};
        LocalInput input;
        bool ioFailed = false;
        std::string error;
        int result = openLocalInput(path, callback, input, ioFailed, error);
        if (result < 0 && ioFailed)
            throw SoundDecodeError("cannot open " + path + ": " + error);
        if (result < 0)
            throw SoundDecodeError("unreadable sound file " + path + ": " + error);
        // Ownership moves here before anything else can throw, so a later failure frees it all
        // with the State.
        file = std::move(input.file);
        io = std::move(input.io);
        format = std::move(input.format);
        result = avformat_find_stream_info(format.get(), nullptr);
        if (result < 0)
            throw SoundDecodeError("unreadable sound file " + path + ": " + ffmpegErrorText(result));
        const AVCodec* decoder = nullptr;
        stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
        if (stream < 0 || !decoder)
            throw SoundDecodeError("no sound in " + path);
        // Packets of the other streams are dropped by the demuxer where it can; fill() still
        // checks the index of each packet.
        for (unsigned i = 0; i < format->nb_streams; ++i)
            format->streams[i]->discard = int(i) == stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
        const AVStream* s = format->streams[stream];
        // Subtracted from timestamps and added to seek targets, so that second 0 is the stream's
        // start even where its first timestamp is not zero.
        startTime = s->start_time != AV_NOPTS_VALUE ? s->start_time : 0;
        codec.reset(avcodec_alloc_context3(decoder));
        if (!codec)
            throw std::bad_alloc();
        if (avcodec_parameters_to_context(codec.get(), s->codecpar) < 0)
            throw SoundDecodeError("unusable sound stream in " + path);
        // The decoder needs the unit of the packet timestamps to give its frames correct times,
        // and anchor() relies on those.
        codec->pkt_timebase = s->time_base;
        codec->thread_count = 1;
        result = avcodec_open2(codec.get(), decoder, nullptr);
        if (result < 0)
            throw SoundDecodeError("no decoder for the sound of " + path + ": " + ffmpegErrorText(result));
        // Reading after the open is not bounded by the open's deadline.
        deadline = std::chrono::steady_clock::time_point::max();
    }

    // Builds the resampler on the first frame, after a seek, and whenever the decoded format
    // changes; otherwise the current one is kept along with the samples it holds between calls.
    void configureResampler(const AVFrame& input)
    {
        if (swr && swrInputFormat == input.format && swrInputRate == input.sample_rate &&
            av_channel_layout_compare(&swrInput, &input.ch_layout) == 0)
            return;
        // A layout without speaker positions gives no rule for mixing to stereo, so the default
        // for its channel count is used: two unspecified channels count as left and right, none at
        // all as mono.
        AVChannelLayout inputLayout{};
        if (input.ch_layout.nb_channels > 0 && input.ch_layout.order != AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_copy(&inputLayout, &input.ch_layout);
        else
            av_channel_layout_default(&inputLayout, std::max(1, input.ch_layout.nb_channels));
        const int inputChannels = inputLayout.nb_channels;
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        SwrContext* raw = nullptr;
        int result = swr_alloc_set_opts2(&raw, &stereo, AV_SAMPLE_FMT_S16, rate, &inputLayout,
                                         AVSampleFormat(input.format), input.sample_rate, 0, nullptr);
        av_channel_layout_uninit(&inputLayout);
        // Owned before the result is looked at, so the throw below frees a half-made context.
        std::unique_ptr<SwrContext, ResamplerFree> fresh(raw);
        // Mono plays at full strength on both sides, not 3 dB down.
        if (result >= 0 && inputChannels == 1) {
            // One gain per output for the single input, with a stride of 1. The matrix has to be
            // set before swr_init, which would otherwise work out its own.
            const double both[2] = {1.0, 1.0};
            result = swr_set_matrix(fresh.get(), both, 1);
        }
        if (result < 0 || (result = swr_init(fresh.get())) < 0)
            throw SoundDecodeError("cannot convert the sound of " + path + ": " + ffmpegErrorText(result));
        swr = std::move(fresh);
        av_channel_layout_uninit(&swrInput);
        // Keeps the frame's own layout, not the default put in its place, since the next frame is
        // compared with this one.
        av_channel_layout_copy(&swrInput, &input.ch_layout);
        swrInputFormat = input.format;
        swrInputRate = input.sample_rate;
    }

    std::size_t buffered() const { return (fifo.size() - fifoAt) / 2; }

    // Appends converted frames, dropping what lies before the target.
    void append(const std::int16_t* samples, std::int64_t frames)
    {
        // With `skip` at 1500, a first block of 1024 frames is dropped whole and leaves 476; the
        // next block of 1024 loses those and adds 548.
        const std::int64_t dropped = std::min(skip, frames);
        skip -= dropped;
        frames -= dropped;
        samples += dropped * 2;
        if (frames > 0)
            fifo.insert(fifo.end(), samples, samples + frames * 2);
    }

    // A null input flushes the tail the resampler still holds, which is done once the source has
    // ended.
    void convert(const AVFrame* input)
    {
        const int inputFrames = input ? input->nb_samples : 0;
        // An upper bound that counts the samples held inside the resampler too, so swr_convert has
        // room for all it can give.
        const int room = swr_get_out_samples(swr.get(), inputFrames);
        if (room <= 0)
            return;
        converted.resize(std::size_t(room) * 2);
        std::uint8_t* out = reinterpret_cast<std::uint8_t*>(converted.data());
        const int made = swr_convert(swr.get(), &out, room,
                                     input ? const_cast<const std::uint8_t**>(input->extended_data) : nullptr,
                                     inputFrames);
        if (made > 0)
            append(converted.data(), made);
    }

    // Turns the time of the first frame after an open or a seek into a number of output frames to
    // drop or to pad. At 48000 Hz, a target of 2.0 s and a frame at 1.98 s give a skip of 960.
    void anchor(const AVFrame& decoded)
    {
        needAnchor = false;
        const std::int64_t pts = decoded.best_effort_timestamp;
        // A frame without a time is taken to lie at the target.
        if (pts == AV_NOPTS_VALUE) {
            skip = 0;
            return;
        }
        const double at = double(pts - startTime) * av_q2d(format->streams[stream]->time_base);
        skip = std::llround((target - at) * rate);
        if (skip < 0) {
            // The source begins after the target: silence up to its first sample.
            fifo.insert(fifo.end(), std::size_t(-skip) * 2, std::int16_t(0));
            skip = 0;
        }
    }

    void receiveFrames()
    {
        while (avcodec_receive_frame(codec.get(), frame.get()) == 0) {
            // Must come before convert(): append() uses the skip set here, and any silence has to
            // enter the fifo ahead of the samples.
            if (needAnchor)
                anchor(*frame);
            configureResampler(*frame);
            convert(frame.get());
            av_frame_unref(frame.get());
        }
    }

    // Decodes until at least `frames` are buffered or the source ends.
    void fill(std::size_t frames)
    {
        int barren = 0;
        while (buffered() < frames && !ended) {
            if (packetsEnded) {
                // Drains the decoder; a failure shows as no frame.
                (void)avcodec_send_packet(codec.get(), nullptr);
                receiveFrames();
                // There is no resampler if no frame was decoded since the open or the last seek.
                if (swr)
                    convert(nullptr);
                // From here on reads get only what is left in the fifo, until a seek clears the
                // flag.
                ended = true;
                break;
            }
            const int result = av_read_frame(format.get(), packet.get());
            // Any read error counts as the end, so what the decoder and the resampler still hold
            // is played out.
            if (result < 0) {
                packetsEnded = true;
                continue;
            }
            const std::size_t before = buffered();
            // A packet the decoder rejects is passed over and decoding goes on with the next.
            // receiveFrames() empties the decoder each time, so it can take another packet.
            if (packet->stream_index == stream && avcodec_send_packet(codec.get(), packet.get()) >= 0)
                receiveFrames();
            av_packet_unref(packet.get());
            barren = buffered() > before ? 0 : barren + 1;
            if (barren > kBarrenPackets)
                packetsEnded = true;
        }
    }

    // Erases the consumed front only once it is at least half of the fifo, so no more samples are
    // moved than are removed. With 6000 of 10000 consumed, 4000 move down; with 4000 consumed,
    // nothing happens yet.
    void compact()
    {
        if (fifoAt > 0 && fifoAt * 2 >= fifo.size()) {
            fifo.erase(fifo.begin(), fifo.begin() + std::ptrdiff_t(fifoAt));
            fifoAt = 0;
        }
    }
};

SoundDecoder::SoundDecoder(const std::string& path, std::int32_t rate) : m_state(std::make_unique<State>())
{
    m_state->rate = rate;
    m_state->path = path;
    m_state->open();
}

// Defined here because the unique_ptr needs the complete State to delete it.
SoundDecoder::~SoundDecoder() = default;

// Moves the demuxer to a point at or before the target and resets all that depends on the
// position; the next decoded frame is then anchored to `target`.
void SoundDecoder::seek(double seconds)
{
    State& s = *m_state;
    seconds = std::max(0.0, seconds);
    const AVStream* stream = s.format->streams[s.stream];
    // Goes through microseconds: 1.5 s is 1500000, which in a time base of 1/44100 is 66150,
    // counted from the stream's start.
    const std::int64_t ts =
        s.startTime + av_rescale_q(std::int64_t(seconds * AV_TIME_BASE), AV_TIME_BASE_Q, stream->time_base);
    if (ffmpeg::checked(av_seek_frame(s.format.get(), s.stream, ts, AVSEEK_FLAG_BACKWARD), s.format.get(),
                        "seeking in the sound") < 0) {
        // Where even the start cannot be sought the sound is read on from
        // where it is: the anchor below places it by its times.
        (void)ffmpeg::checked(av_seek_frame(s.format.get(), s.stream, s.startTime, AVSEEK_FLAG_BACKWARD),
                              s.format.get(), "seeking to the sound's start");
    }
    // Drops frames from the old position and lets a decoder that was already drained take packets
    // again.
    avcodec_flush_buffers(s.codec.get());
    // The resampler still holds samples from before the seek; without it, configureResampler()
    // builds a new one for the next frame.
    s.swr.reset();
    s.fifo.clear();
    s.fifoAt = 0;
    s.target = seconds;
    s.needAnchor = true;
    s.skip = 0;
    s.packetsEnded = false;
    s.ended = false;
}

// `out` must have room for two samples per frame, and `frames` must not be negative, as it is cast
// to an unsigned size.
std::int64_t SoundDecoder::read(std::int16_t* out, std::int64_t frames)
{
    State& s = *m_state;
    s.fill(std::size_t(frames));
    const std::int64_t count = std::min<std::int64_t>(frames, std::int64_t(s.buffered()));
    std::memcpy(out, s.fifo.data() + s.fifoAt, std::size_t(count) * 2 * sizeof(std::int16_t));
    s.fifoAt += std::size_t(count) * 2;
    s.compact();
    return count;
}

} // namespace vantel::plugin
