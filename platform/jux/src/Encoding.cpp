/*
 * Turns settings tables into configured libavcodec encoders and writes their packets through
 * libavformat to a file that takes its final name only when complete. Both encoders work alike:
 * open() has to succeed first, send() takes frames and collects finished packets in m_packets, and
 * a null frame flushes the codec. streamInfo() then describes the encoded stream for OutputFile,
 * whose streams must be added before its open() writes the header; write() rescales and muxes, and
 * finish() writes the trailer and renames. packetTable() wraps a packet and its stream description
 * as a table.
 */
#include "Encoding.h"

#include "posix/Retry.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/cpu.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
}

namespace jux {

namespace {

// An empty file counts as unreadable, so a caller that gets a result has at least one byte of
// statistics.
std::string readWholeFile(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw NodeError("the first-pass statistics '" + path + "' cannot be read");
    std::string out;
    char buf[65536];
    ssize_t n;
    while ((n = posix::retryOnSignal(-1, ::read, fd, buf, sizeof buf)) > 0)
        out.append(buf, size_t(n));
    ::close(fd);
    // At end of file n is 0 and on a read error it is negative, so a file that fails halfway is
    // reported instead of being returned as shorter statistics.
    if (n < 0 || out.empty())
        throw NodeError("the first-pass statistics '" + path + "' cannot be read");
    return out;
}

void writeWholeFile(const std::string& path, const std::string& text)
{
    // Mode 0600 only applies when the file is created. O_TRUNC drops the statistics of an earlier
    // run, and O_NOFOLLOW makes the open fail if the last path component is a symbolic link.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        throw NodeError("the first-pass statistics '" + path + "' cannot be written");
    const bool written = posix::writeAll(fd, text.data(), text.size());
    ::close(fd);
    if (!written)
        throw NodeError("the first-pass statistics '" + path + "' cannot be written");
}

// The video encoders' thread count: the codec's own choice (0), or the value
// of JUX_ENCODER_THREADS (1 to 64), which tests use to try other counts.
int encoderThreads()
{
    // The static is initialised once, on the first call, so later changes to the environment have
    // no effect.
    static const int threads = [] {
        const char* v = std::getenv("JUX_ENCODER_THREADS");
        char* end = nullptr;
        long n = v ? std::strtol(v, &end, 10) : 0;
        // The whole string must be a number in range: "8" gives 8, while "8x", an empty string,
        // "0" and "65" all give 0.
        return v && *v && end && !*end && n >= 1 && n <= 64 ? int(n) : 0;
    }();
    return threads;
}

// Selects the codecs for which VideoEncoder::open() writes a colour description into the context;
// the rest stay with BT.601.
bool labelsColour(const std::string& codec)
{
    return codec == "mpeg2.video" || codec == "h264.video";
}

// Hands each packet the codec of `ctx` has ready to `take`; `kind` names the
// encoder in errors.
template <class Take> void receivePackets(AVCodecContext* ctx, const char* kind, Take take)
{
    for (;;) {
        PacketPtr p = newPacket();
        int err = avcodec_receive_packet(ctx, p.get());
        // Neither code is a failure: EAGAIN means the codec wants more input before the next
        // packet, and EOF means it has been flushed and emptied.
        if (err == AVERROR(EAGAIN) || err == AVERROR_EOF)
            break;
        if (err < 0)
            throw NodeError(std::string(kind) + " encoding failed: " + avError(err));
        take(std::move(p));
    }
}

// The description of the stream that `ctx` encodes.
std::shared_ptr<StreamInfo> encodedStream(const AVCodecContext* ctx, bool video)
{
    auto info = std::make_shared<StreamInfo>();
    if (avcodec_parameters_from_context(info->parameters.get(), ctx) < 0)
        throw std::bad_alloc();
    // The encoder's packets carry time stamps counted in this time base, so it has to travel with
    // the parameters.
    info->timeBase = ctx->time_base;
    info->video = video;
    return info;
}

} // namespace

// Fills gaps with defaults but rejects nothing; the range checks are made in VideoEncoder::open().
VideoSettings videoSettingsFromTable(const JUXTable& t)
{
    VideoSettings s;
    s.codec = t.getString("format");
    s.width = int(t.getInt("width", 0));
    s.height = int(t.getInt("height", 0));
    Fract f;
    // The upper bounds keep the casts to int exact. A missing, zero or negative fraction leaves
    // the value that VideoSettings starts with.
    if (t.getFract("framerate", f) && f.num > 0 && f.den > 0 && f.num < INT32_MAX && f.den < INT32_MAX)
        s.frameRate = {int(f.num), int(f.den)};
    if (t.getFract("pixelaspectratio", f) && f.num > 0 && f.den > 0 && f.num < INT32_MAX && f.den < INT32_MAX)
        s.pixelAspect = {int(f.num), int(f.den)};
    s.bitrate = t.getInt("bitrate", 0);
    s.minRate = t.getInt("bitrate.min", 0);
    s.maxRate = t.getInt("bitrate.max", 0);
    s.vbvBufferSize = t.getInt("vbvbuffersize", 0);
    s.tolerance = t.getInt("bitrate.tolerance", 0);
    s.gopSize = int(t.getInt("gopsize", 12));
    if (t.getInt("usebframes", 0))
        s.bFrames = int(t.getInt("bframe.countpernonbframe", 0));
    s.pass = int(t.getInt("twopass.pass", 0));
    if (s.pass)
        s.statsPath = uriToPath(t.getString("twopass.loguri"));
    // -1 stands for no requested profile, since open() passes on values from 0 up.
    s.mpeg2Profile = int(t.getInt("mpeg2.profile", -1));
    return s;
}

VideoEncoder::~VideoEncoder()
{
    // The context goes first because its stats_in may still point to m_statsIn.
    m_ctx.reset();
    av_freep(&m_statsIn);
}

void VideoEncoder::open(const VideoSettings& s)
{
    const CodecInfo* info = findCodec(s.codec);
    if (!info || !info->video)
        throw NodeError("unknown video codec '" + s.codec + "'");
    const AVCodec* codec = avcodec_find_encoder_by_name(info->encoder);
    if (!codec)
        throw NodeError("the video codec '" + s.codec + "' is not available");
    // OR-ing the sizes brings out an odd lowest bit from either one: 720 and 577 give an odd
    // result and are refused, as 4:2:0 chroma needs both sides to halve evenly.
    if (s.width <= 0 || s.height <= 0 || s.width > 8192 || s.height > 8192 || (s.width | s.height) & 1)
        throw NodeError("invalid picture size " + std::to_string(s.width) + "x" + std::to_string(s.height) +
                        " for '" + s.codec + "'");
    if (s.bitrate <= 0)
        throw NodeError("invalid video bitrate " + std::to_string(s.bitrate));
    if (s.frameRate.num <= 0 || s.frameRate.den <= 0)
        throw NodeError("invalid frame rate");
    // Only H.264 must have a statistics path, because x264 reads and writes that file itself. The
    // other codecs can pass the text in memory, through m_stats and statsText.
    if (s.pass < 0 || s.pass > 2 || (s.pass && s.statsPath.empty() && s.codec == "h264.video"))
        throw NodeError("invalid two-pass settings");

    m_settings = s;
    m_ctx.reset(avcodec_alloc_context3(codec));
    if (!m_ctx)
        throw std::bad_alloc();
    AVCodecContext* c = m_ctx.get();
    c->width = s.width;
    c->height = s.height;
    // One tick lasts one picture, for example 1001/30000 s at 30000/1001 pictures a second. send()
    // and drain() count in whole pictures on that basis.
    c->time_base = av_inv_q(s.frameRate);
    c->framerate = s.frameRate;
    c->sample_aspect_ratio = s.pixelAspect;
    // The first format the encoder lists is taken; describeInput() announces it and send() refuses
    // any other.
    c->pix_fmt = codec->pix_fmts ? codec->pix_fmts[0] : AV_PIX_FMT_YUV420P;
    c->bit_rate = s.bitrate;
    // The peak is never below the average rate and the minimum never above it, whatever the table
    // asked for.
    int64_t maxRate = std::max(s.maxRate, s.bitrate);
    c->rc_max_rate = maxRate;
    c->rc_min_rate = std::min(s.minRate, s.bitrate);
    // Without a given size the buffer holds two seconds at the peak rate: 8000000 bits a second
    // give 16000000 bits. The field is an int, hence the limit.
    c->rc_buffer_size = int(s.vbvBufferSize > 0 ? std::min<int64_t>(s.vbvBufferSize, INT32_MAX)
                                                : std::min<int64_t>(2 * maxRate, INT32_MAX));
    if (s.tolerance > 0)
        c->bit_rate_tolerance = int(std::min<int64_t>(s.tolerance, INT32_MAX));
    c->gop_size = s.gopSize > 0 ? s.gopSize : 12;
    c->max_b_frames = s.codec == "wmv2.video" ? 0 : std::clamp(s.bFrames, 0, 4);
    // Each codec picks its own thread count (x264: 1.5 frame threads a core).
    c->thread_count = encoderThreads();
    routeCodecLog(c);
    if (s.mpeg2Profile >= 0 && s.codec == "mpeg2.video")
        c->profile = s.mpeg2Profile;

    // A codec without colour labels gets BT.601 at every height. describeInput() passes the choice
    // on, so the pictures handed to send() are expected to use this matrix already.
    m_matrix = labelsColour(s.codec) ? defaultMatrix(s.height) : Matrix::BT601;
    c->color_range = AVCOL_RANGE_MPEG;
    if (labelsColour(s.codec)) {
        if (m_matrix == Matrix::BT709) {
            c->colorspace = AVCOL_SPC_BT709;
            c->color_primaries = AVCOL_PRI_BT709;
            c->color_trc = AVCOL_TRC_BT709;
        } else {
            // 576 lines, and 288 as its half, take the PAL labels; other BT.601 heights such as
            // 480 take SMPTE 170M for all three fields. BT.709 can serve as PAL's transfer label
            // because its curve is the same function as SMPTE 170M's.
            bool pal = s.height == 576 || s.height == 288;
            c->colorspace = pal ? AVCOL_SPC_BT470BG : AVCOL_SPC_SMPTE170M;
            c->color_primaries = pal ? AVCOL_PRI_BT470BG : AVCOL_PRI_SMPTE170M;
            c->color_trc = pal ? AVCOL_TRC_BT709 : AVCOL_TRC_SMPTE170M;
        }
    }

    bool x264 = s.codec == "h264.video";
    if (s.pass == 1) {
        c->flags |= AV_CODEC_FLAG_PASS1;
    } else if (s.pass == 2) {
        c->flags |= AV_CODEC_FLAG_PASS2;
        if (!x264) {
            std::string stats = s.statsPath.empty() ? s.statsText : readWholeFile(s.statsPath);
            // The rate control must never see more pictures than the first pass did.
            m_statsEntries = std::count(stats.begin(), stats.end(), ';');
            if (m_statsEntries <= 0)
                throw NodeError("the first-pass statistics are empty");
            // The context stores just the pointer, so the copy has to live in a member for as long
            // as the context does.
            m_statsIn = av_strdup(stats.c_str());
            if (!m_statsIn)
                throw std::bad_alloc();
            c->stats_in = m_statsIn;
        } else {
            readWholeFile(s.statsPath); // fails clearly when the first pass left nothing
        }
    }
    AVDictionary* opts = nullptr;
    if (x264) {
        av_dict_set(&opts, "preset", "medium", 0);
        // Both passes must name the same file. With mbtree on, x264 would keep a second file
        // beside it, so switching it off leaves the statistics in one place.
        if (s.pass) {
            av_dict_set(&opts, "stats", s.statsPath.c_str(), 0);
            av_dict_set(&opts, "x264-params", "mbtree=0", 0);
        }
    }
    int err = avcodec_open2(c, codec, &opts);
    // Entries the codec did not recognise remain in the dictionary after the call, so it is freed
    // on success and failure alike.
    av_dict_free(&opts);
    if (err < 0) {
        // Without a context, a later finish() returns at once instead of flushing an encoder that
        // never opened.
        m_ctx.reset();
        throw NodeError("cannot open the video encoder '" + s.codec + "': " + avError(err));
    }
}

// Reads the opened context and not the settings, so it must follow a successful open().
void VideoEncoder::describeInput(JUXTable& d) const
{
    d.set("mediatype", std::string("video"));
    describePixelFormat(d, m_ctx->pix_fmt);
    d.set("width", int64_t(m_ctx->width));
    d.set("height", int64_t(m_ctx->height));
    d.set("framerate", Fract{0, m_ctx->framerate.num, m_ctx->framerate.den});
    d.set("colormatrix", std::string(matrixName(m_matrix)));
    d.set("colorrange", std::string("limited"));
}

void VideoEncoder::send(const AVFrame* picture, double time)
{
    if (m_finished)
        return;
    if (!picture) {
        finish();
        return;
    }
    AVCodecContext* c = m_ctx.get();
    // Nothing is scaled or converted here. The "?" in the message covers format numbers for which
    // libavutil has no name and returns null.
    if (picture->width != c->width || picture->height != c->height || picture->format != c->pix_fmt)
        throw NodeError("the encoder takes " + std::to_string(c->width) + "x" + std::to_string(c->height) +
                        " " + av_get_pix_fmt_name(c->pix_fmt) + " pictures, not " +
                        std::to_string(picture->width) + "x" + std::to_string(picture->height) + " " +
                        (av_get_pix_fmt_name(AVPixelFormat(picture->format)) ?: "?"));
    if (m_statsEntries >= 0 && m_frames >= m_statsEntries)
        throw NodeError("the second pass has more pictures than the first (" +
                        std::to_string(m_statsEntries) + ")");
    // The clone shares the picture's buffers but has its own fields, so the stamps and labels set
    // below do not reach the caller's frame.
    FramePtr f(av_frame_clone(picture));
    if (!f)
        throw std::bad_alloc();
    // Seconds become a picture number, and each must be greater than the last. At 25 pictures a
    // second, 0.04 gives 1 and 0.05 also rounds to 1, so the second one is moved to 2. INT64_MIN
    // marks that no picture has come yet.
    int64_t pts = std::llround(time * av_q2d(c->framerate));
    if (m_lastPts != INT64_MIN && pts <= m_lastPts)
        pts = m_lastPts + 1;
    m_lastPts = pts;
    f->pts = pts;
    // A type left over from decoding the source could be taken by the encoder as a request to
    // force that picture type.
    f->pict_type = AV_PICTURE_TYPE_NONE;
    // These labels replace whatever the source frame carried; the samples themselves are not
    // changed.
    f->colorspace = c->colorspace;
    f->color_range = c->color_range;
    f->color_primaries = c->color_primaries;
    f->color_trc = c->color_trc;
    f->sample_aspect_ratio = c->sample_aspect_ratio;
    int err = avcodec_send_frame(c, f.get());
    if (err < 0)
        throw NodeError("video encoding failed: " + avError(err));
    ++m_frames;
    // Emptying the codec after every picture keeps it ready to accept the next one, since it may
    // refuse input while output is waiting.
    drain();
}

void VideoEncoder::finish()
{
    if (m_finished || !m_ctx)
        return;
    // Set before flushing, so a second call does nothing even if this one throws.
    m_finished = true;
    int err = avcodec_send_frame(m_ctx.get(), nullptr);
    if (err < 0 && err != AVERROR_EOF)
        throw NodeError("video encoding failed: " + avError(err));
    // The flush releases the delayed pictures and their statistics, so the file can be written
    // only after this call.
    drain();
    if (m_settings.pass == 1 && m_settings.codec != "h264.video" && !m_settings.statsPath.empty())
        writeWholeFile(m_settings.statsPath, m_stats);
}

void VideoEncoder::drain()
{
    receivePackets(m_ctx.get(), "video", [this](PacketPtr p) {
        // stats_out describes the latest packet alone, so it must be appended before the next
        // packet is received.
        if (m_settings.pass == 1 && m_ctx->stats_out)
            m_stats += m_ctx->stats_out;
        if (p->duration <= 0)
            p->duration = 1; // one picture in the codec's time base
        m_packets.push_back(std::move(p));
    });
}

std::shared_ptr<StreamInfo> VideoEncoder::streamInfo() const
{
    auto info = encodedStream(m_ctx.get(), true);
    info->frameRate = m_ctx->framerate;
    return info;
}

AudioSettings audioSettingsFromTable(const JUXTable& t)
{
    AudioSettings s;
    s.codec = t.getString("format");
    // Zero leaves the choice of rate to AudioEncoder::open().
    s.bitrate = t.getInt("bitrate", 0);
    s.sampleRate = int(t.getInt("samplerate", 44100));
    s.channels = int(t.getInt("channels", 2));
    s.framesPerPacket = int(t.getInt("pcm.framesperpacket", 0));
    return s;
}

void AudioEncoder::open(const AudioSettings& s)
{
    const CodecInfo* info = findCodec(s.codec);
    if (!info || info->video)
        throw NodeError("unknown audio codec '" + s.codec + "'");
    const AVCodec* codec = avcodec_find_encoder_by_name(info->encoder);
    if (!codec)
        throw NodeError("the audio codec '" + s.codec + "' is not available");
    if (s.sampleRate <= 0 || s.sampleRate > 192000 || s.channels <= 0 || s.channels > 8 || s.bitrate < 0)
        throw NodeError("invalid audio settings for '" + s.codec + "'");
    m_ctx.reset(avcodec_alloc_context3(codec));
    if (!m_ctx)
        throw std::bad_alloc();
    AVCodecContext* c = m_ctx.get();
    c->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    int rate = s.sampleRate;
    if (codec->supported_samplerates) {
        // The nearest rate the codec can write; the converter upstream resamples.
        int best = codec->supported_samplerates[0];
        // The list ends with a zero. A request for 46000 out of 44100 and 48000 gives 44100, being
        // 1900 away against 2000; on a tie the earlier entry stays.
        for (const int* r = codec->supported_samplerates; *r; ++r)
            if (std::abs(*r - s.sampleRate) < std::abs(best - s.sampleRate))
                best = *r;
        rate = best;
    }
    c->sample_rate = rate;
    c->time_base = {1, rate};
    av_channel_layout_default(&c->ch_layout, s.channels);
    // Values below 10000 are read as kilobits: 192 becomes 192000, while 10000 is kept as it is.
    // Zero remains zero and gets the default below.
    int64_t bitrate = s.bitrate < 10000 ? s.bitrate * 1000 : s.bitrate;
    if (bitrate <= 0)
        bitrate = s.codec == "wma2.audio" ? 128000 : 192000;
    if (s.codec != "lpcm.audio")
        c->bit_rate = bitrate;
    routeCodecLog(c);
    int err = avcodec_open2(c, codec, nullptr);
    if (err < 0) {
        m_ctx.reset();
        throw NodeError("cannot open the audio encoder '" + s.codec + "': " + avError(err));
    }
    // PCM encoders report a frame size of 0 because they accept any length, so the packet size
    // then comes from the settings, or is 1024.
    m_frameSize = c->frame_size > 0 ? c->frame_size : (s.framesPerPacket > 0 ? s.framesPerPacket : 1024);
    // Four frames is just the starting capacity; the FIFO grows when a write needs more room.
    m_fifo.reset(av_audio_fifo_alloc(c->sample_fmt, c->ch_layout.nb_channels, m_frameSize * 4));
    if (!m_fifo)
        throw std::bad_alloc();
}

// The rate reported is the one open() settled on, which can differ from the requested one.
void AudioEncoder::describeInput(JUXTable& d) const
{
    d.set("mediatype", std::string("audio"));
    d.set("format", sampleFormatName(m_ctx->sample_fmt));
    d.set("samplerate", int64_t(m_ctx->sample_rate));
    d.set("channels", int64_t(m_ctx->ch_layout.nb_channels));
}

// Incoming sound may have any length: it is queued in m_fifo and cut into frames of m_frameSize. A
// null frame encodes the rest and flushes the codec, after which further calls do nothing.
void AudioEncoder::send(const AVFrame* sound, double time)
{
    if (m_finished)
        return;
    AVCodecContext* c = m_ctx.get();
    if (!sound) {
        m_finished = true;
        int left = av_audio_fifo_size(m_fifo.get());
        if (left > 0)
            encodeFrame(left);
        int err = avcodec_send_frame(c, nullptr);
        if (err < 0 && err != AVERROR_EOF)
            throw NodeError("audio encoding failed: " + avError(err));
        drain();
        return;
    }
    if (sound->format != c->sample_fmt || sound->sample_rate != c->sample_rate ||
        sound->ch_layout.nb_channels != c->ch_layout.nb_channels)
        throw NodeError("the audio encoder takes " + sampleFormatName(c->sample_fmt) + " at " +
                        std::to_string(c->sample_rate) + " Hz, " + std::to_string(c->ch_layout.nb_channels) +
                        " channels");
    // Only the first frame's time is used: 0.5 s at 48000 Hz starts at 24000. After that the
    // stamps count samples, so gaps or jitter in later times do not show in the output.
    if (m_nextPts == AV_NOPTS_VALUE)
        m_nextPts = std::llround(time * c->sample_rate);
    if (av_audio_fifo_write(m_fifo.get(), (void**)sound->extended_data, sound->nb_samples) <
        sound->nb_samples)
        throw std::bad_alloc();
    // With a frame size of 1152, 4000 queued samples make three frames and leave 544 for the next
    // call or the final flush.
    while (av_audio_fifo_size(m_fifo.get()) >= m_frameSize)
        encodeFrame(m_frameSize);
}

void AudioEncoder::encodeFrame(int samples)
{
    AVCodecContext* c = m_ctx.get();
    // Codecs with either capability accept a short final frame; the others must be given a full
    // one.
    bool variable =
        c->codec->capabilities & (AV_CODEC_CAP_VARIABLE_FRAME_SIZE | AV_CODEC_CAP_SMALL_LAST_FRAME);
    // With 500 samples left of 1152, a codec that takes short frames gets 500, and any other gets
    // 1152, the last 652 of them silent.
    int size = (samples < m_frameSize && !variable) ? m_frameSize : samples;
    FramePtr f = newFrame();
    f->format = c->sample_fmt;
    f->sample_rate = c->sample_rate;
    av_channel_layout_copy(&f->ch_layout, &c->ch_layout);
    f->nb_samples = size;
    // The format, channel layout and sample count must be set by now, because they determine the
    // size of the buffers.
    if (av_frame_get_buffer(f.get(), 0) < 0)
        throw std::bad_alloc();
    // The silence goes in before the read, which then overwrites just the first part and leaves
    // the padding quiet.
    av_samples_set_silence(f->extended_data, 0, size, c->ch_layout.nb_channels, c->sample_fmt);
    av_audio_fifo_read(m_fifo.get(), (void**)f->extended_data, samples);
    f->pts = m_nextPts;
    // Advances by the real samples, not by the padded size.
    m_nextPts += samples;
    int err = avcodec_send_frame(c, f.get());
    if (err < 0)
        throw NodeError("audio encoding failed: " + avError(err));
    drain();
}

void AudioEncoder::drain()
{
    receivePackets(m_ctx.get(), "audio", [this](PacketPtr p) { m_packets.push_back(std::move(p)); });
}

std::shared_ptr<StreamInfo> AudioEncoder::streamInfo() const
{
    return encodedStream(m_ctx.get(), false);
}

// Picks the muxer by container name alone; nothing is created on disk until open().
OutputFile::OutputFile(std::string path, const std::string& container)
    : m_path(std::move(path)), m_container(container)
{
    int err = avformat_alloc_output_context2(&m_oc, nullptr, container.c_str(), m_path.c_str());
    if (err < 0 || !m_oc)
        throw NodeError("cannot write '" + container + "' files: " + avError(err));
}

OutputFile::~OutputFile()
{
    if (m_oc) {
        if (m_oc->pb) {
            // The buffer is freed through the I/O context because libavformat may have replaced
            // the one that open() allocated, and avio_context_free() does not release it.
            av_freep(&m_oc->pb->buffer);
            avio_context_free(&m_oc->pb);
        }
        avformat_free_context(m_oc);
    }
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_tempPath.empty())
        ::unlink(m_tempPath.c_str()); // unfinished: the target stays as it was
}

// Must be called before open(), which writes the header for the streams known by then. The
// returned index is the one write() expects.
int OutputFile::addStream(const StreamInfo& info)
{
    AVStream* st = avformat_new_stream(m_oc, nullptr);
    if (!st)
        throw std::bad_alloc();
    if (avcodec_parameters_copy(st->codecpar, info.parameters.get()) < 0)
        throw std::bad_alloc();
    // A tag from another container may not be valid here; zero lets the muxer choose its own.
    st->codecpar->codec_tag = 0;
    st->time_base = info.timeBase;
    AVCodecID codec = st->codecpar->codec_id;
    bool programStream = m_container == "mpeg" || m_container == "vob";
    if (programStream && (codec == AV_CODEC_ID_MPEG1VIDEO || codec == AV_CODEC_ID_MPEG2VIDEO))
        m_startCodeStream = st->index;
    if (info.video) {
        st->avg_frame_rate = info.frameRate;
        st->r_frame_rate = info.frameRate;
    }
    return st->index;
}

void OutputFile::createTemporary()
{
    // "<target>.<8 hex digits>.part" in the target's folder, so the final
    // rename stays on one file system; O_EXCL never reuses or follows what is
    // already there.
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, ".%08x.part", unsigned(rd()));
        std::string candidate = m_path + suffix;
        // The umask still narrows mode 0666, so the finished file gets the usual permissions for a
        // new file.
        int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0) {
            m_fd = fd;
            m_tempPath = std::move(candidate);
            return;
        }
        // Only a name that is already taken is worth another attempt; a missing folder or a lack
        // of permission would fail each time.
        if (errno != EEXIST)
            throw NodeError("cannot create the file '" + m_path + "': " + std::strerror(errno));
    }
    throw NodeError("cannot create the file '" + m_path + "': no free temporary name");
}

int OutputFile::writePacket(void* opaque, uint8_t* data, int size)
{
    int fd = static_cast<OutputFile*>(opaque)->m_fd;
    if (size > 0 && !posix::writeAll(fd, data, size_t(size)))
        return AVERROR(errno);
    return size;
}

int64_t OutputFile::seek(void* opaque, int64_t offset, int whence)
{
    int fd = static_cast<OutputFile*>(opaque)->m_fd;
    // libavformat uses this flag to ask for the file size, which must leave the write position
    // alone.
    if (whence & AVSEEK_SIZE) {
        struct stat st;
        return ::fstat(fd, &st) == 0 ? int64_t(st.st_size) : AVERROR(errno);
    }
    // AVSEEK_FORCE is a libavformat flag that lseek() does not know, so it is masked out.
    off_t r = ::lseek(fd, off_t(offset), whence & ~AVSEEK_FORCE);
    return r < 0 ? AVERROR(errno) : int64_t(r);
}

void OutputFile::open()
{
    createTemporary();
    constexpr int kBufferSize = 1 << 16;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
    if (!buffer)
        throw std::bad_alloc();
    m_oc->pb = avio_alloc_context(buffer, kBufferSize, 1, this, nullptr, &OutputFile::writePacket,
                                  &OutputFile::seek);
    // On success the I/O context holds the buffer and the destructor frees both; on failure the
    // buffer still belongs to this function.
    if (!m_oc->pb) {
        av_free(buffer);
        throw std::bad_alloc();
    }
    // Tells libavformat that the I/O context is the caller's to close, which finish() and the
    // destructor do.
    m_oc->flags |= AVFMT_FLAG_CUSTOM_IO;
    AVDictionary* opts = nullptr;
    // M2TS mode puts a 4-byte time stamp before each 188-byte transport packet, making 192 bytes.
    if (m_container == "mpegts")
        av_dict_set(&opts, "mpegts_m2ts_mode", "1", 0);
    int err = avformat_write_header(m_oc, &opts);
    av_dict_free(&opts);
    if (err < 0)
        throw NodeError("cannot write the header of '" + m_path + "': " + avError(err));
    // Set only after the header is written, so write() and finish() refuse or skip a file whose
    // open() failed.
    m_open = true;
}

void OutputFile::write(int stream, AVPacket* packet, AVRational timeBase)
{
    if (!m_open || stream < 0 || stream >= int(m_oc->nb_streams))
        throw NodeError("internal: write to a file that is not open");
    // The muxer may have changed the stream's time base while writing the header, so it is read
    // from the stream here. Picture 3 at 1/25 becomes 10800 at 1/90000.
    av_packet_rescale_ts(packet, timeBase, m_oc->streams[stream]->time_base);
    packet->stream_index = stream;
    if (stream == m_startCodeStream)
        writePictureFromStartCode(stream, packet);
    else
        writeNow(stream, packet);
}

void OutputFile::writeNow(int stream, AVPacket* packet)
{
    packet->stream_index = stream;
    // The muxer takes over the packet's data and may hold it back to order the streams by decode
    // time, so the packet is blank afterwards.
    int err = av_interleaved_write_frame(m_oc, packet);
    if (err < 0)
        throw NodeError("cannot write to '" + m_path + "': " + avError(err));
}

// A PES packet's time stamps belong to the first picture whose picture start
// code begins in it, but the program-stream muxer counts a picture from the
// first byte it is handed. An intra picture's sequence and GOP headers come
// before its picture start code, so a PES boundary among them gave the next
// picture's stamps to that PES, and readers saw two pictures at one time.
// Each picture is therefore handed over from its picture start code on, the
// headers before it closing the previous picture: the bytes written are the same.
void OutputFile::writePictureFromStartCode(int stream, AVPacket* packet)
{
    static const uint8_t pictureStartCode[] = {0, 0, 1, 0};
    const uint8_t* begin = packet->data;
    const uint8_t* end = packet->data + packet->size;
    const uint8_t* picture =
        std::search(begin, end, std::begin(pictureStartCode), std::end(pictureStartCode));
    // Without a start code the search returns the end, and the packet passes on whole. The length
    // is taken before the move below, which clears the caller's packet but leaves the bytes where
    // they are.
    int lead = picture == end ? 0 : int(picture - begin);
    PacketPtr next = newPacket();
    av_packet_move_ref(next.get(), packet);
    if (!m_heldPicture) { // the first picture keeps the stream's headers
        m_heldPicture = std::move(next);
        return;
    }
    if (lead > 0) { // a new packet: the held one's data may be shared
        PacketPtr joined = newPacket();
        // The copied properties keep the held picture's time stamps and flags on the longer
        // packet. With 30 header bytes before the start code, the held picture grows by 30 and the
        // new one starts 30 bytes later.
        if (av_new_packet(joined.get(), m_heldPicture->size + lead) < 0 ||
            av_packet_copy_props(joined.get(), m_heldPicture.get()) < 0)
            throw std::bad_alloc();
        std::memcpy(joined->data, m_heldPicture->data, size_t(m_heldPicture->size));
        std::memcpy(joined->data + m_heldPicture->size, next->data, size_t(lead));
        m_heldPicture = std::move(joined);
        // Moving the data pointer is allowed because the packet's buffer reference, not this
        // pointer, frees the memory.
        next->data += lead;
        next->size -= lead;
    }
    // The new picture takes the held place and the earlier one goes out, so this stream always
    // runs one picture behind until finish().
    PacketPtr ready = std::exchange(m_heldPicture, std::move(next));
    writeNow(stream, ready.get());
}

void OutputFile::finish()
{
    if (!m_open || m_finished)
        return;
    // The last picture is still waiting here and must be written before the trailer.
    if (m_heldPicture) {
        PacketPtr last = std::move(m_heldPicture);
        writeNow(m_startCodeStream, last.get());
    }
    int err = av_write_trailer(m_oc);
    // Pushes the buffered bytes through writePacket(); a write error can show up in the I/O
    // context's error field alone, so that is checked too.
    avio_flush(m_oc->pb);
    if (err >= 0 && m_oc->pb->error < 0)
        err = m_oc->pb->error;
    if (err < 0)
        throw NodeError("cannot finish '" + m_path + "': " + avError(err));
    int closed = ::close(m_fd);
    // Cleared before the result is tested, so the destructor cannot close the same descriptor
    // again. close() itself may report a delayed write error.
    m_fd = -1;
    if (closed != 0)
        throw NodeError("cannot finish '" + m_path + "': " + std::strerror(errno));
    // The rename replaces an existing target in one step. If it fails, m_tempPath is still set and
    // the destructor deletes the temporary file.
    if (::rename(m_tempPath.c_str(), m_path.c_str()) != 0)
        throw NodeError("cannot finish '" + m_path + "': " + std::strerror(errno));
    m_tempPath.clear();
    m_finished = true;
}

// Times are given in seconds: a stamp of 50 at 1/25 becomes 2.0. A packet without a stamp reports
// 0.0, which the table does not distinguish from a real zero.
Ref<JUXTable> packetTable(const AVPacket* packet, const std::shared_ptr<StreamInfo>& info)
{
    auto t = newTable();
    t->set("mediatype", std::string(info->video ? "video" : "audio"));
    double tb = av_q2d(info->timeBase);
    t->set("presentationtime", packet->pts == AV_NOPTS_VALUE ? 0.0 : packet->pts * tb);
    t->set("decodetime", packet->dts == AV_NOPTS_VALUE ? 0.0 : packet->dts * tb);
    t->set("keyframe", int64_t((packet->flags & AV_PKT_FLAG_KEY) != 0));
    DataRef data = makePacketData(packet);
    if (!data)
        throw std::bad_alloc();
    t->set("data", data);
    t->set("stream", StreamInfoRef(info));
    return t;
}

} // namespace jux
