// The decoder node: opens a local media file when its command port is
// connected, gives pictures and sound in source time, seeks exactly.
#include "Media.h"
#include "NodeFactories.h"

#include "ffmpeg/Checked.h"
#include "ffmpeg/LocalInput.h"

#include <chrono>

#include <cmath>

extern "C" {
#include <libavutil/opt.h>
}

namespace jux {

namespace {

constexpr double timeEpsilon = 1e-4;
// The longest an open may take, the stream information included.
constexpr std::chrono::seconds kOpenTime{60};
// A picture that starts this little after the target of a seek counts as
// started at it; the frame-rate converter uses the same.
constexpr double onScreenTolerance = 1e-6;

class DecoderNode : public NodeBehaviour {
public:
    explicit DecoderNode(JUXNode* n)
    {
        node = n;
        m_command = n->addPort(JUX_PORT_IN, n->type + ".commandin");
        m_videoOut = n->addPort(JUX_PORT_OUT, n->type + ".video.0");
        m_audioOut = n->addPort(JUX_PORT_OUT, n->type + ".audio.0");
        m_videoOut->maxConnections = 1;
        m_audioOut->maxConnections = 1;
    }

    bool onConnect(JUXPort* port, JUXPortConnector* c) override
    {
        if (port == m_command)
            open(c->peer->descriptionTable());
        else if (port == m_videoOut && !m_video.codec)
            fail("the file has no video stream to give");
        else if (port == m_audioOut && !m_audio.codec)
            fail("the file has no audio stream to give");
        return true;
    }

    bool command(const JUXTable& t) override
    {
        if (t.getString("command") != "skiptotime" || !m_input)
            return false;
        m_skipBefore = std::max(0.0, t.getDouble("presentationtime", 0.0));
        // In streams without an index (MPEG program and transport streams) the
        // demuxer guesses the time of a picture that has no time stamp of its
        // own from where the seek landed, until the next one that has (at
        // most 0.7 s apart there): such a seek lands a second early, so the
        // pictures from the target on have their true times.
        m_seekBack = (m_input->iformat->flags & AVFMT_TS_DISCONT) ? 1.0 : 0.0;
        seek();
        node->finishedForNow = false;
        return true;
    }

    bool work() override
    {
        if (!m_input)
            fail("no file is open (connect the command port)");
        drain();
        // Decode until the outputs that are listened to have something to take.
        for (int packets = 0; packets < 32 && !m_endOfFile && needsInput(); ++packets)
            readPacket();
        drain();
        bool done = m_endOfFile;
        for (Track* tr : {&m_video, &m_audio})
            done = done && tr->pending.empty();
        node->finishedForNow = done;
        return true;
    }

    uint64_t progress() const override { return m_packetsRead; }

    void describeState(JUXTable& state) const override
    {
        state.set("file", m_path);
        state.set("frames.video", int64_t(m_video.frames));
        state.set("frames.audio", int64_t(m_audio.frames));
        state.set("endoffile", int64_t(m_endOfFile));
    }

private:
    struct Track {
        int index = -1;
        CodecPtr codec;
        JUXPort* port = nullptr;
        std::deque<Ref<JUXTable>> pending;
        double lastTime = -1.0;
        uint64_t frames = 0;
        bool listened() const { return codec && port && !port->connectors.empty(); }
    };

    static int interrupted(void* opaque)
    {
        return std::chrono::steady_clock::now() > static_cast<const DecoderNode*>(opaque)->m_openDeadline ? 1
                                                                                                          : 0;
    }

    void open(const JUXTable* d)
    {
        if (m_input)
            fail("a file is already open");
        if (!d)
            fail("no parameters to open a file");
        m_path = uriToPath(d->getString("uri"));
        bool wantVideo = d->getDouble("wantvideo", 1.0) != 0.0;
        bool wantAudio = d->getDouble("wantaudio", 0.0) != 0.0;
        // One regular local file and nothing else; opening it and reading
        // its stream information end at the deadline.
        m_openDeadline = std::chrono::steady_clock::now() + kOpenTime;
        ffmpeg::LocalInput input;
        bool fileFailed = false;
        std::string reason;
        int err = ffmpeg::openLocalInput(m_path, AVIOInterruptCB{&DecoderNode::interrupted, this}, {}, input,
                                         fileFailed, reason);
        if (err < 0)
            fail("cannot open '" + m_path + "': " + reason);
        AVFormatContext* fc = input.format.get();
        err = avformat_find_stream_info(fc, nullptr);
        if (err < 0)
            fail("cannot read '" + m_path + "': " + avError(err));
        if (wantVideo)
            openTrack(fc, AVMEDIA_TYPE_VIDEO, m_video);
        if (wantAudio)
            openTrack(fc, AVMEDIA_TYPE_AUDIO, m_audio);
        if (!m_video.codec && !m_audio.codec)
            fail("'" + m_path + "' has no " + std::string(wantVideo ? "video" : "audio") +
                 " stream to decode");
        m_video.port = m_videoOut;
        m_audio.port = m_audioOut;
        for (unsigned i = 0; i < fc->nb_streams; ++i)
            if (int(i) != m_video.index && int(i) != m_audio.index)
                fc->streams[i]->discard = AVDISCARD_ALL;
        m_file = std::move(input);
        m_input = m_file.format.get();
        if (m_video.codec)
            findFirstPictureTime();
        m_openDeadline = std::chrono::steady_clock::time_point::max();
        if (m_video.codec) {
            AVStream* st = fc->streams[m_video.index];
            auto desc = newTable();
            desc->set("mediatype", std::string("video"));
            desc->set("width", int64_t(m_video.codec->width));
            desc->set("height", int64_t(m_video.codec->height));
            AVRational r = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
            if (r.num > 0 && r.den > 0)
                desc->set("framerate", Fract{0, r.num, r.den});
            m_videoOut->description = Ref<JUXValue>(std::move(desc));
        }
    }

    // Decodes up to the first picture to learn its time: the frame-rate
    // converter keeps its grid on it, also in a graph that starts with a seek.
    // The packets read are given again by readPacket.
    void findFirstPictureTime()
    {
        AVCodecContext* c = m_video.codec.get();
        AVStream* st = m_input->streams[m_video.index];
        FramePtr f = newFrame();
        bool atEnd = false;
        for (int n = 0; n < 2000 && m_firstPictureTime < 0; ++n) {
            PacketPtr p = newPacket();
            if (!atEnd && av_read_frame(m_input, p.get()) >= 0) {
                bool video = p->stream_index == m_video.index;
                // A packet refused here comes again through readPacket,
                // which acts on it; EAGAIN only defers it.
                if (video) {
                    const int sent = avcodec_send_packet(c, p.get());
                    if (sent != AVERROR(EAGAIN))
                        (void)ffmpeg::checked(sent, c, "decoding a packet before the first picture");
                }
                m_replay.push_back(std::move(p));
                if (!video)
                    continue;
            } else if (!atEnd) {
                atEnd = true;
                // Drains the decoder; a failure shows as no frame.
                (void)avcodec_send_packet(c, nullptr);
            }
            int err = avcodec_receive_frame(c, f.get());
            if (err >= 0)
                m_firstPictureTime = f->best_effort_timestamp != AV_NOPTS_VALUE
                                         ? std::max(0.0, f->best_effort_timestamp * av_q2d(st->time_base))
                                         : 0.0;
            else if (atEnd)
                break;
        }
        avcodec_flush_buffers(c);
    }

    void openTrack(AVFormatContext* fc, AVMediaType type, Track& tr)
    {
        const AVCodec* dec = nullptr;
        int index = av_find_best_stream(fc, type, -1, -1, &dec, 0);
        if (index < 0 || !dec)
            return;
        CodecPtr c(avcodec_alloc_context3(dec));
        if (!c)
            throw std::bad_alloc();
        if (avcodec_parameters_to_context(c.get(), fc->streams[index]->codecpar) < 0)
            fail("cannot read the stream parameters of '" + m_path + "'");
        c->pkt_timebase = fc->streams[index]->time_base;
        c->thread_count = 2;
        routeCodecLog(c.get());
        int err = avcodec_open2(c.get(), dec, nullptr);
        if (err < 0)
            fail("cannot open the decoder of '" + m_path + "': " + avError(err));
        tr.index = index;
        tr.codec = std::move(c);
    }

    // A seek lands on a key frame at or before the target in files with an
    // index (MP4, ASF, AVI, Matroska), but anywhere in files without one
    // (MPEG program and transport streams): decoding there starts at the next
    // key frame, which may lie after the target, or finds none in the last
    // group of pictures. So pictures are taken only from the first decoded key
    // frame on, and when that is later than the target (or none comes), the
    // seek goes back further: one second, then twice as far each time, at
    // last to the start of the file.
    void seek()
    {
        Track& seekTrack = m_video.codec ? m_video : m_audio;
        AVStream* st = m_input->streams[seekTrack.index];
        double tb = av_q2d(st->time_base);
        double from = m_skipBefore - m_seekBack;
        double first = st->start_time != AV_NOPTS_VALUE ? st->start_time * tb : 0.0;
        int err = -1;
        m_fromStart = m_seekBack > 0 && from <= first;
        if (!m_fromStart) {
            int64_t ts = int64_t(std::floor(from / tb));
            err = avformat_seek_file(m_input, seekTrack.index, INT64_MIN, ts, ts, 0);
            m_fromStart = err < 0; // before the first key frame
        }
        if (m_fromStart)
            err = seekToStart(seekTrack.index);
        if (err < 0)
            fail("cannot seek to " + std::to_string(m_skipBefore) + " s: " + avError(err));
        m_findingKey = m_video.listened();
        m_beforeTarget = true;
        m_onScreen.reset();
        m_replay.clear();
        ++m_seeks;
        for (Track* tr : {&m_video, &m_audio}) {
            if (tr->codec)
                avcodec_flush_buffers(tr->codec.get());
            tr->pending.clear();
            tr->lastTime = -1.0;
            if (JUXList* q = firstQueue(tr->port))
                q->clear();
        }
        m_endOfFile = false;
    }

    int seekToStart(int index)
    {
        AVFormatContext* fc = m_input;
        if (fc->iformat->flags & AVFMT_TS_DISCONT) { // program and transport streams: by position
            int err = avformat_seek_file(fc, -1, 0, 0, 0, AVSEEK_FLAG_BYTE);
            if (err >= 0)
                return err;
        }
        AVStream* st = fc->streams[index];
        int64_t start = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
        int err = avformat_seek_file(fc, index, INT64_MIN, start, start, 0);
        return err >= 0 ? err : avformat_seek_file(fc, index, INT64_MIN, INT64_MIN, INT64_MAX, 0);
    }

    // Seeks back further after a key frame later than the target, or none.
    bool seekFurther()
    {
        if (m_fromStart)
            return false;
        m_seekBack = m_seekBack > 0 ? m_seekBack * 2 : 1.0;
        seek();
        return true;
    }

    bool needsInput() const
    {
        bool any = false;
        for (const Track* tr : {&m_video, &m_audio})
            if (tr->listened()) {
                any = true;
                if (!tr->pending.empty())
                    return false;
            }
        return any;
    }

    void readPacket()
    {
        PacketPtr p;
        ++m_packetsRead;
        int err = 0;
        if (!m_replay.empty()) {
            p = std::move(m_replay.front());
            m_replay.pop_front();
        } else {
            p = newPacket();
            err = av_read_frame(m_input, p.get());
        }
        if (err == AVERROR_EOF || (err < 0 && avio_feof(m_input->pb))) {
            const uint64_t seeks = m_seeks;
            for (Track* tr : {&m_video, &m_audio})
                if (tr->codec) {
                    // Drains the decoder; a failure shows as no frame.
                    (void)avcodec_send_packet(tr->codec.get(), nullptr);
                    receive(*tr);
                    if (m_seeks != seeks)
                        return; // the last key frame was too late: decoding goes on from further back
                }
            if (m_findingKey && seekFurther()) // no key frame after where the seek landed
                return;
            if (m_beforeTarget && m_video.codec) // the target is in the last picture or after it
                giveOnScreen(m_video.lastTime + frameDuration(m_input->streams[m_video.index]));
            m_beforeTarget = false;
            for (Track* tr : {&m_video, &m_audio})
                if (tr->codec && tr->listened())
                    tr->pending.push_back(endOfStreamTable(std::max(0.0, tr->lastTime)));
            m_endOfFile = true;
            return;
        }
        if (err < 0)
            fail("cannot read '" + m_path + "': " + avError(err));
        Track* tr = p->stream_index == m_video.index   ? &m_video
                    : p->stream_index == m_audio.index ? &m_audio
                                                       : nullptr;
        if (!tr || !tr->listened())
            return;
        err = avcodec_send_packet(tr->codec.get(), p.get());
        if (err < 0 && err != AVERROR(EAGAIN) && err != AVERROR_INVALIDDATA)
            fail("cannot decode '" + m_path + "': " + avError(err));
        receive(*tr);
    }

    void receive(Track& tr)
    {
        FramePtr f = newFrame();
        for (;;) {
            int err = avcodec_receive_frame(tr.codec.get(), f.get());
            if (err == AVERROR(EAGAIN) || err == AVERROR_EOF)
                return;
            if (err < 0)
                fail("cannot decode '" + m_path + "': " + avError(err));
            AVStream* st = m_input->streams[tr.index];
            double time;
            if (f->best_effort_timestamp != AV_NOPTS_VALUE)
                time = f->best_effort_timestamp * av_q2d(st->time_base);
            else if (tr.lastTime >= 0)
                time = tr.lastTime + (&tr == &m_video ? frameDuration(st)
                                                      : double(f->nb_samples) / std::max(1, f->sample_rate));
            else
                time = 0;
            tr.lastTime = time;
            if (&tr == &m_video) {
                if (m_findingKey) {
                    if (!f->key_frame && f->pict_type != AV_PICTURE_TYPE_I) {
                        av_frame_unref(f.get());
                        continue; // not decodable from where the seek landed
                    }
                    // The picture on screen at the target is this one or later.
                    if (time > m_skipBefore + onScreenTolerance && seekFurther())
                        return;
                    m_findingKey = false;
                }
                if (tr.listened())
                    givePicture(f.get(), st, time);
            } else if (time >= m_skipBefore - timeEpsilon && tr.listened()) {
                tr.pending.push_back(audioFrameTable(f.get(), time));
                ++tr.frames;
            }
            av_frame_unref(f.get());
        }
    }

    // After a seek the first picture given is the one on screen at the
    // target: the last that starts at or before it. It is known when the
    // next one starts after the target, so until then it is held.
    void givePicture(AVFrame* f, const AVStream* st, double time)
    {
        if (m_beforeTarget) {
            if (time <= m_skipBefore + onScreenTolerance) {
                m_onScreen = pictureTable(f, st, time);
                return;
            }
            m_beforeTarget = false;
            giveOnScreen();
        }
        m_video.pending.push_back(pictureTable(f, st, time));
        ++m_video.frames;
    }

    // The held picture, at the end of the stream while it is still on screen
    // at the target.
    void giveOnScreen(double end = INFINITY)
    {
        if (m_onScreen && m_skipBefore < end - onScreenTolerance) {
            m_video.pending.push_back(std::move(m_onScreen));
            ++m_video.frames;
        }
        m_onScreen.reset();
    }

    static double frameDuration(const AVStream* st)
    {
        AVRational r = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
        return r.num > 0 && r.den > 0 ? av_q2d(av_inv_q(r)) : 0.04;
    }

    Ref<JUXTable> pictureTable(AVFrame* f, const AVStream* st, double time)
    {
        Matrix m = f->colorspace == AVCOL_SPC_BT709 ? Matrix::BT709
                   : (f->colorspace == AVCOL_SPC_BT470BG || f->colorspace == AVCOL_SPC_SMPTE170M ||
                      f->colorspace == AVCOL_SPC_BT2020_NCL)
                       ? Matrix::BT601
                       : defaultMatrix(f->height);
        if (f->sample_aspect_ratio.num <= 0)
            f->sample_aspect_ratio =
                st->sample_aspect_ratio.num > 0 ? st->sample_aspect_ratio : AVRational{1, 1};
        Ref<JUXTable> t = videoFrameTable(f, time, m, f->color_range == AVCOL_RANGE_JPEG);
        if (m_firstPictureTime >= 0)
            t->set("streamstart", m_firstPictureTime);
        AVRational r = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
        if (r.num > 0 && r.den > 0)
            t->set("framerate", Fract{0, r.num, r.den});
        return t;
    }

    void drain()
    {
        for (Track* tr : {&m_video, &m_audio}) {
            JUXList* q = firstQueue(tr->port);
            if (!q) {
                tr->pending.clear();
                continue;
            }
            while (!tr->pending.empty() && !q->full()) {
                q->add(tr->pending.front().get());
                tr->pending.pop_front();
            }
        }
    }

    JUXPort* m_command;
    JUXPort* m_videoOut;
    JUXPort* m_audioOut;
    std::string m_path;
    ffmpeg::LocalInput m_file;
    AVFormatContext* m_input = nullptr; // m_file's
    std::chrono::steady_clock::time_point m_openDeadline = std::chrono::steady_clock::time_point::max();
    Track m_video;
    Track m_audio;
    bool m_endOfFile = false;
    double m_skipBefore = -1e300;
    double m_seekBack = 0;     // how far before the target the last seek went
    bool m_fromStart = false;  // the last seek went to the start of the file
    bool m_findingKey = false; // after a seek, until the first key frame
    // After a seek, until a picture starts after the target; the picture on
    // screen at the target meanwhile.
    bool m_beforeTarget = false;
    Ref<JUXTable> m_onScreen;
    double m_firstPictureTime = -1.0;
    std::deque<PacketPtr> m_replay; // read while finding the first picture
    uint64_t m_packetsRead = 0;
    uint64_t m_seeks = 0;
};

} // namespace

std::unique_ptr<NodeBehaviour> makeDecoder(JUXNode* n)
{
    return std::make_unique<DecoderNode>(n);
}

} // namespace jux
