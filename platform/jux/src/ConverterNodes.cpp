// Image converter, image resizer, frame-rate converter and audio converter.
// Each takes its target from the description of the downstream port it is
// connected to, and passes the rest of that description upstream.
#include "NodeFactories.h"
#include "RgbToYuv.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

namespace jux {

namespace {

const int* swsCoefficients(Matrix m)
{
    return sws_getCoefficients(m == Matrix::BT709 ? SWS_CS_ITU709 : SWS_CS_ITU601);
}

bool isRgb(AVPixelFormat f)
{
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(f);
    return d && (d->flags & AV_PIX_FMT_FLAG_RGB);
}

SwsContext* newSwsContext(int srcW, int srcH, AVPixelFormat srcFmt, int dstW, int dstH, AVPixelFormat dstFmt)
{
    SwsPtr c(sws_alloc_context());
    if (!c)
        return nullptr;
    bool threaded = int64_t(srcW) * srcH >= threadedPixels || int64_t(dstW) * dstH >= threadedPixels;
    if (av_opt_set_int(c.get(), "srcw", srcW, 0) < 0 || av_opt_set_int(c.get(), "srch", srcH, 0) < 0 ||
        av_opt_set_int(c.get(), "src_format", srcFmt, 0) < 0 ||
        av_opt_set_int(c.get(), "dstw", dstW, 0) < 0 || av_opt_set_int(c.get(), "dsth", dstH, 0) < 0 ||
        av_opt_set_int(c.get(), "dst_format", dstFmt, 0) < 0 ||
        av_opt_set_int(c.get(), "sws_flags", SWS_BICUBIC, 0) < 0 ||
        av_opt_set_int(c.get(), "threads", threaded ? 0 : 1, 0) < 0 ||
        sws_init_context(c.get(), nullptr, nullptr) < 0)
        return nullptr;
    return c.release();
}

// One swscale context, rebuilt when the picture geometry or formats change
// (none for the conversions of our own).
class Scaler {
public:
    FramePtr run(const AVFrame* src, int dstW, int dstH, AVPixelFormat dstFmt, Matrix srcM, bool srcFull,
                 Matrix dstM, bool dstFull)
    {
        Key key{src->width, src->height, AVPixelFormat(src->format), dstW, dstH, dstFmt, srcM, srcFull,
                dstM,       dstFull};
        // Full-range 32-bit RGB to 4:2:0 at the same size, the case before
        // every encoder, has a conversion of its own.
        const bool own = srcFull && dstW == src->width && dstH == src->height &&
                         convertsRgb32ToYuv420(AVPixelFormat(src->format), dstFmt);
        if (!m_pool || !(key == m_key)) {
            m_ctx.reset();
            if (!own) {
                m_ctx.reset(
                    newSwsContext(src->width, src->height, AVPixelFormat(src->format), dstW, dstH, dstFmt));
                if (!m_ctx)
                    throw NodeError("cannot convert pictures from " +
                                    std::string(av_get_pix_fmt_name(AVPixelFormat(src->format))) + " to " +
                                    av_get_pix_fmt_name(dstFmt));
                sws_setColorspaceDetails(m_ctx.get(), swsCoefficients(srcM), srcFull ? 1 : 0,
                                         swsCoefficients(dstM), dstFull ? 1 : 0, 0, 1 << 16, 1 << 16);
            }
            m_key = key;
            int size = av_image_get_buffer_size(dstFmt, dstW, dstH, bufferAlign);
            m_pool.reset(size > 0 ? av_buffer_pool_init(size_t(size), av_buffer_alloc) : nullptr);
            if (!m_pool)
                throw std::bad_alloc();
        }
        // Pictures come from a pool: a new block per picture would be
        // mapped and faulted in afresh each time.
        FramePtr dst = newFrame();
        dst->format = dstFmt;
        dst->width = dstW;
        dst->height = dstH;
        dst->buf[0] = av_buffer_pool_get(m_pool.get());
        if (!dst->buf[0] || av_image_fill_arrays(dst->data, dst->linesize, dst->buf[0]->data, dstFmt, dstW,
                                                 dstH, bufferAlign) < 0)
            throw std::bad_alloc();
        if (own) {
            if (!convertRgb32ToYuv420(src, dst.get(), dstM, dstFull))
                throw NodeError("cannot convert a picture");
        } else {
            int err = sws_scale_frame(m_ctx.get(), dst.get(), src);
            if (err < 0)
                throw NodeError("cannot convert a picture: " + avError(err));
        }
        if (dstFmt == AV_PIX_FMT_BGRA || dstFmt == AV_PIX_FMT_RGBA || dstFmt == AV_PIX_FMT_ARGB ||
            dstFmt == AV_PIX_FMT_ABGR) {
            if (!isRgb(AVPixelFormat(src->format)) ||
                !(av_pix_fmt_desc_get(AVPixelFormat(src->format))->flags & AV_PIX_FMT_FLAG_ALPHA))
                setOpaque(dst.get());
        }
        dst->sample_aspect_ratio = src->sample_aspect_ratio;
        return dst;
    }

private:
    static void setOpaque(AVFrame* f)
    {
        int alpha = f->format == AV_PIX_FMT_BGRA || f->format == AV_PIX_FMT_RGBA ? 3 : 0;
        for (int y = 0; y < f->height; ++y) {
            uint8_t* row = f->data[0] + ptrdiff_t(y) * f->linesize[0];
            for (int x = 0; x < f->width; ++x)
                row[x * 4 + alpha] = 255;
        }
    }
    struct Key {
        int sw, sh;
        AVPixelFormat sf;
        int dw, dh;
        AVPixelFormat df;
        Matrix sm;
        bool sfull;
        Matrix dm;
        bool dfull;
        bool operator==(const Key&) const = default;
    };
    struct PoolDeleter {
        void operator()(AVBufferPool* p) const { av_buffer_pool_uninit(&p); }
    };
    static constexpr int bufferAlign = 64;
    SwsPtr m_ctx;
    std::unique_ptr<AVBufferPool, PoolDeleter> m_pool; // lives on while its pictures do
    Key m_key{};
};

// One job at a time on a thread of its own, started on first use.
class AheadWorker {
public:
    AheadWorker() = default;
    AheadWorker(const AheadWorker&) = delete;
    AheadWorker& operator=(const AheadWorker&) = delete;

    ~AheadWorker()
    {
        if (!m_thread.joinable())
            return;
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    void start(std::function<void()> job)
    {
        if (!m_thread.joinable())
            m_thread = std::thread([this] { loop(); });
        std::lock_guard lock(m_mutex);
        m_job = std::move(job);
        m_error = nullptr;
        m_wake.notify_all();
    }

    // Waits for the job; throws what it threw.
    void finish()
    {
        std::unique_lock lock(m_mutex);
        m_finished.wait(lock, [&] { return !m_job; });
        if (std::exception_ptr error = std::exchange(m_error, nullptr))
            std::rethrow_exception(error);
    }

private:
    void loop()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return m_stop || m_job; });
            if (!m_job)
                return;
            lock.unlock();
            std::exception_ptr error;
            try {
                m_job();
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            m_job = nullptr;
            m_error = error;
            m_finished.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake, m_finished;
    std::function<void()> m_job;
    std::exception_ptr m_error;
    bool m_stop = false;
    std::thread m_thread;
};

class ImageConverter : public StreamNode {
public:
    explicit ImageConverter(JUXNode* n)
        : StreamNode(n, "ffmpeg05.imageconvert.in", "ffmpeg05.imageconvert.out")
    {
    }

    bool onConnect(JUXPort* port, JUXPortConnector* c) override
    {
        if (port != m_out)
            return true;
        const JUXTable* d = c->peer->descriptionTable();
        m_target = d ? pixelFormatFromDescription(*d) : AV_PIX_FMT_NONE;
        m_hasMatrix = d && d->has("colormatrix");
        m_matrix =
            d ? matrixFromName(d->getString("colormatrix"), int(d->getInt("height", 0))) : Matrix::BT601;
        m_full = d && d->getString("colorrange") == "full";
        passDescriptionUpstream(m_in, d,
                                {"format", "bitsperpixel", "rgb.bits.r", "rgb.bits.g", "rgb.bits.b",
                                 "rgb.offset.r", "rgb.offset.g", "rgb.offset.b", "yuv.layout", "colormatrix",
                                 "colorrange"});
        return true;
    }

    // A picture converted ahead that no later input asks out: it goes now.
    bool work() override
    {
        if (m_ahead.table) {
            const JUXList* q = firstQueue(m_in);
            if (!q || q->items.empty())
                emitAhead();
        }
        return StreamNode::work();
    }

    bool waiting() const override { return bool(m_ahead.table); }

    void process(Ref<JUXTable> t) override
    {
        emitAhead();
        if (m_target == AV_PIX_FMT_NONE) {
            emit(std::move(t));
            return;
        }
        FramePtr src = pictureFromTable(*t);
        AVPixelFormat srcFmt = AVPixelFormat(src->format);
        bool srcRgb = isRgb(srcFmt), dstRgb = isRgb(m_target);
        Matrix srcM = matrixFromName(t->getString("colormatrix"), src->height);
        bool srcFull = srcRgb || t->getString("colorrange") == "full";
        Matrix dstM = m_hasMatrix ? m_matrix : (srcRgb ? defaultMatrix(src->height) : srcM);
        bool dstFull = dstRgb || m_full;
        if (srcFmt == m_target && (srcRgb || (srcM == dstM && srcFull == dstFull))) {
            emit(std::move(t));
            return;
        }
        // RGB to 4:2:0, the conversion before every encoder, runs a picture
        // ahead on a thread of its own while the nodes below take the one
        // before it.
        if (srcFull && convertsRgb32ToYuv420(srcFmt, m_target)) {
            m_ahead = {t, std::move(src), nullptr, dstM, dstFull};
            m_worker.start([this, srcM, srcFull] {
                const AVFrame* in = m_ahead.src.get();
                m_ahead.dst = m_scaler.run(in, in->width, in->height, m_target, srcM, srcFull, m_ahead.matrix,
                                           m_ahead.full);
            });
            return;
        }
        FramePtr dst =
            m_scaler.run(src.get(), src->width, src->height, m_target, srcM, srcFull, dstM, dstFull);
        emit(converted(*t, dst.get(), dstM, dstFull));
    }

    void flush() override { emitAhead(); }

    // Frames come again from another time: the one converted ahead is void.
    void restart() override
    {
        if (!m_ahead.table)
            return;
        try {
            takeAhead();
        } catch (...) {
        }
    }

private:
    struct Ahead {
        Ref<JUXTable> table; // the input, which holds the data `src` reads
        FramePtr src, dst;
        Matrix matrix = Matrix::BT601;
        bool full = false;
    };

    Ref<JUXTable> converted(const JUXTable& t, const AVFrame* dst, Matrix dstM, bool dstFull) const
    {
        Ref<JUXTable> out = t.clone();
        describePixelFormat(*out, m_target);
        out->set("linedelta", int64_t(dst->linesize[0]));
        out->set("firstlineoffset", int64_t(0));
        out->set("data", makeFrameData(dst));
        out->set("colormatrix", std::string(matrixName(dstM)));
        out->set("colorrange", std::string(dstFull ? "full" : "limited"));
        return out;
    }

    // The picture converted ahead, once its conversion is done; none is
    // left behind, also when the conversion failed.
    Ahead takeAhead()
    {
        try {
            m_worker.finish();
        } catch (...) {
            m_ahead = {};
            throw;
        }
        return std::exchange(m_ahead, {});
    }

    void emitAhead()
    {
        if (!m_ahead.table)
            return;
        const Ahead ahead = takeAhead();
        emit(converted(*ahead.table, ahead.dst.get(), ahead.matrix, ahead.full));
    }

    AVPixelFormat m_target = AV_PIX_FMT_NONE;
    bool m_hasMatrix = false;
    Matrix m_matrix = Matrix::BT601;
    bool m_full = false;
    Scaler m_scaler;
    Ahead m_ahead;
    AheadWorker m_worker; // last: stops before what its job uses goes
};

class ImageResizer : public StreamNode {
public:
    explicit ImageResizer(JUXNode* n) : StreamNode(n, "ffmpeg05.imageresize.in", "ffmpeg05.imageresize.out")
    {
    }

    bool onConnect(JUXPort* port, JUXPortConnector* c) override
    {
        if (port != m_out)
            return true;
        const JUXTable* d = c->peer->descriptionTable();
        m_width = d ? int(d->getInt("width", 0)) : 0;
        m_height = d ? int(d->getInt("height", 0)) : 0;
        if (m_width < 0 || m_height < 0 || m_width > 16384 || m_height > 16384)
            fail("invalid picture size " + std::to_string(m_width) + "x" + std::to_string(m_height));
        passDescriptionUpstream(m_in, d, {"width", "height"});
        return true;
    }

    void process(Ref<JUXTable> t) override
    {
        int w = int(t->getInt("width", 0)), h = int(t->getInt("height", 0));
        if (m_width <= 0 || m_height <= 0 || (w == m_width && h == m_height)) {
            emit(std::move(t));
            return;
        }
        FramePtr src = pictureFromTable(*t);
        Matrix m = matrixFromName(t->getString("colormatrix"), src->height);
        bool full = isRgb(AVPixelFormat(src->format)) || t->getString("colorrange") == "full";
        FramePtr dst =
            m_scaler.run(src.get(), m_width, m_height, AVPixelFormat(src->format), m, full, m, full);
        Ref<JUXTable> out = t->clone();
        out->set("width", int64_t(m_width));
        out->set("height", int64_t(m_height));
        out->set("linedelta", int64_t(dst->linesize[0]));
        out->set("firstlineoffset", int64_t(0));
        out->set("data", makeFrameData(dst.get()));
        emit(std::move(out));
    }

private:
    int m_width = 0;
    int m_height = 0;
    Scaler m_scaler;
};

// A source picture that starts this little after an output time counts as
// started at it (times carry the rounding of their sums and products). The
// decoder's exact seek uses the same.
constexpr double onScreenTolerance = 1e-6;

// Puts frames on the grid of the target rate, repeating or dropping pictures.
// Output times are the stream's first picture time + k / rate, and each
// shows the source picture on screen then: the last one that starts at or
// before it. A seek keeps the grid, so pictures after it are those of playing
// through: after "skiptotime" T come the output times from T on, the first
// showing the picture on screen at T (the decoder's exact seek gives it; an
// earlier one is held back until T). The first picture time comes with the
// pictures ("streamstart"), else it is the first input time seen. Without a
// rate (the downstream port names none) pictures pass as they come.
class FrameRateConverter : public StreamNode {
public:
    explicit FrameRateConverter(JUXNode* n) : StreamNode(n, "framerateconvert.in", "framerateconvert.out") {}

    bool onConnect(JUXPort* port, JUXPortConnector* c) override
    {
        if (port != m_out)
            return true;
        const JUXTable* d = c->peer->descriptionTable();
        Fract f;
        m_rate = {0, 1};
        if (d && d->getFract("framerate", f) && f.num > 0 && f.den > 0 && f.num <= INT_MAX &&
            f.den <= INT_MAX)
            m_rate = {int(f.num), int(f.den)};
        passDescriptionUpstream(m_in, d, {"framerate"});
        return true;
    }

    bool command(const JUXTable& t) override
    {
        if (t.getString("command") != "skiptotime")
            return false;
        reset();
        m_skipTo = t.getDouble("presentationtime", 0.0);
        if (!std::isfinite(m_skipTo))
            m_skipTo = noSkip;
        restart();
        return true;
    }

    // A seek upstream: its target comes next, if at all.
    void upstreamReset() override
    {
        StreamNode::upstreamReset();
        m_skipTo = noSkip;
    }

    void restart() override
    {
        m_last.reset();
        m_k = -1;
    }

    void process(Ref<JUXTable> t) override
    {
        double time = t->getDouble("presentationtime", 0.0);
        if (!std::isfinite(time))
            return;
        if (m_rate.num <= 0) {
            emit(std::move(t));
            return;
        }
        Fract f;
        if (t->getFract("framerate", f) && f.num > 0 && f.den > 0)
            m_inputPeriod = double(f.den) / double(f.num);
        if (m_anchor < 0) {
            double start = t->getDouble("streamstart", -1.0);
            m_anchor = start >= 0 && start <= time + 0.5 / av_q2d(m_rate) ? start : time;
        }
        // The first output time after a (re)start: none before this picture,
        // whose predecessor is unknown, nor before the seek's target.
        const int64_t next = firstSlotFrom(time);
        if (m_k < 0)
            m_k = std::max(next, firstSlotFrom(m_skipTo));
        // The held picture stays on screen until this one starts.
        if (m_last)
            emitSlotsBefore(next);
        m_last = std::move(t);
    }

    void flush() override
    {
        if (!m_last || m_rate.num <= 0)
            return;
        emitSlotsBefore(firstSlotFrom(m_last->getDouble("presentationtime", 0.0) + period()));
        m_last.reset();
    }

    void describeState(JUXTable& s) const override
    {
        StreamNode::describeState(s);
        s.set("framerate", Fract{0, m_rate.num, m_rate.den});
    }

private:
    static constexpr double noSkip = -1e300;
    // Beyond any stream (a time stamp of thousands of years).
    static constexpr int64_t maxSlot = int64_t(1e12);

    double slot(int64_t k) const { return m_anchor + double(k) * m_rate.den / m_rate.num; }
    // The first output time at or after a time.
    int64_t firstSlotFrom(double time) const
    {
        const double from = time - onScreenTolerance;
        if (from <= m_anchor)
            return 0;
        const double estimate = std::ceil((from - m_anchor) * av_q2d(m_rate));
        if (!(estimate < double(maxSlot)))
            return maxSlot;
        // The product may round across an output time; the sum decides.
        auto k = int64_t(estimate);
        while (k > 0 && slot(k - 1) >= from)
            --k;
        while (slot(k) < from)
            ++k;
        return k;
    }
    // Shows the held picture up to an output time. A gap of more than ten
    // minutes between two pictures is damage (a broken time stamp): the held
    // picture keeps the time of one frame and the rest of the gap gets no
    // output times, so memory stays bounded.
    void emitSlotsBefore(int64_t end)
    {
        const int64_t most = int64_t(600 * av_q2d(m_rate)) + 1;
        if (end - m_k <= most) {
            while (m_k < end)
                emitSlot();
            return;
        }
        const int64_t own = firstSlotFrom(m_last->getDouble("presentationtime", 0.0) + period());
        const int64_t stop = std::min({own, end, m_k + most});
        while (m_k < stop)
            emitSlot();
        m_k = end;
    }
    // The time a source picture stays on screen when no other follows.
    double period() const { return m_inputPeriod > 0 ? m_inputPeriod : 1.0 / av_q2d(m_rate); }
    void emitSlot()
    {
        Ref<JUXTable> out = m_last->clone();
        out->set("presentationtime", slot(m_k));
        out->set("framerate", Fract{0, m_rate.num, m_rate.den});
        emit(std::move(out));
        ++m_k;
    }

    AVRational m_rate{0, 1};
    double m_inputPeriod = 0;
    double m_anchor = -1.0;
    double m_skipTo = noSkip;
    int64_t m_k = -1; // the next output time; -1: fixed by the next picture
    Ref<JUXTable> m_last;
};

class AudioConverter : public StreamNode {
public:
    explicit AudioConverter(JUXNode* n)
        : StreamNode(n, "ffmpeg05.audioconvert.in", "ffmpeg05.audioconvert.out")
    {
    }

    bool onConnect(JUXPort* port, JUXPortConnector* c) override
    {
        if (port != m_out)
            return true;
        const JUXTable* d = c->peer->descriptionTable();
        if (d) {
            m_format = sampleFormatFromName(d->getString("format"));
            m_rate = int(d->getInt("samplerate", 0));
            m_channels = int(d->getInt("channels", 0));
        }
        if (m_rate < 0 || m_rate > 768000 || m_channels < 0 || m_channels > 16)
            fail("invalid audio target");
        passDescriptionUpstream(m_in, d, {"format", "samplerate", "channels"});
        return true;
    }

    void process(Ref<JUXTable> t) override
    {
        FramePtr src = soundFromTable(*t);
        AVSampleFormat fmt = m_format == AV_SAMPLE_FMT_NONE ? AVSampleFormat(src->format) : m_format;
        int rate = m_rate > 0 ? m_rate : src->sample_rate;
        int channels = m_channels > 0 ? m_channels : src->ch_layout.nb_channels;
        if (fmt == src->format && rate == src->sample_rate && channels == src->ch_layout.nb_channels &&
            !m_swr) {
            emit(std::move(t));
            return;
        }
        if (!m_swr) {
            m_start = t->getDouble("presentationtime", 0.0);
            AVChannelLayout outLayout;
            av_channel_layout_default(&outLayout, channels);
            SwrContext* s = nullptr;
            int err = swr_alloc_set_opts2(&s, &outLayout, fmt, rate, &src->ch_layout,
                                          AVSampleFormat(src->format), src->sample_rate, 0, nullptr);
            m_swr.reset(s);
            if (err < 0 || swr_init(m_swr.get()) < 0)
                fail("cannot convert sound to " + sampleFormatName(fmt) + " at " + std::to_string(rate) +
                     " Hz");
            m_outFormat = fmt;
            m_outRate = rate;
            m_outChannels = channels;
        }
        convert(src.get());
    }

    void flush() override
    {
        if (m_swr)
            convert(nullptr);
    }

    void restart() override
    {
        m_swr.reset(); // the next frame sets the time line again
        m_written = 0;
    }

private:
    void convert(const AVFrame* src)
    {
        int inSamples = src ? src->nb_samples : 0;
        int outMax = int(swr_get_out_samples(m_swr.get(), inSamples));
        if (outMax <= 0)
            return;
        FramePtr out = newFrame();
        out->format = m_outFormat;
        out->sample_rate = m_outRate;
        av_channel_layout_default(&out->ch_layout, m_outChannels);
        out->nb_samples = outMax;
        if (av_frame_get_buffer(out.get(), 0) < 0)
            throw std::bad_alloc();
        int got = swr_convert(m_swr.get(), out->data, outMax,
                              src ? (const uint8_t**)src->extended_data : nullptr, inSamples);
        if (got < 0)
            fail("sound conversion failed: " + avError(got));
        if (got == 0)
            return;
        out->nb_samples = got;
        double time = m_start + double(m_written) / m_outRate;
        m_written += got;
        emit(audioFrameTable(out.get(), time));
    }

    AVSampleFormat m_format = AV_SAMPLE_FMT_NONE;
    int m_rate = 0;
    int m_channels = 0;
    SwrPtr m_swr;
    AVSampleFormat m_outFormat = AV_SAMPLE_FMT_NONE;
    int m_outRate = 0;
    int m_outChannels = 0;
    double m_start = 0;
    int64_t m_written = 0;
};

} // namespace

std::unique_ptr<NodeBehaviour> makeImageConverter(JUXNode* n)
{
    return std::make_unique<ImageConverter>(n);
}

std::unique_ptr<NodeBehaviour> makeImageResizer(JUXNode* n)
{
    return std::make_unique<ImageResizer>(n);
}

std::unique_ptr<NodeBehaviour> makeFrameRateConverter(JUXNode* n)
{
    return std::make_unique<FrameRateConverter>(n);
}

std::unique_ptr<NodeBehaviour> makeAudioConverter(JUXNode* n)
{
    return std::make_unique<AudioConverter>(n);
}

} // namespace jux
