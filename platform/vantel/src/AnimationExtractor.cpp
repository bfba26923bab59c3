// The picture extractor of the preview and of the disc menus: the show
// engine's frames, taken from its render-ahead queue by a prefetch thread
// into a small queue whose level the buffered-extractor listener hears.
// Every command (seek, rewind, stop, flush) only records what is wanted and
// wakes the prefetch thread, so it returns at once.
#include "LastError.h"
#include "Objects.h"
#include "ReferencedInfiles.h"
#include "RenderThreads.h"
#include "ShowEngine.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

namespace vantel::plugin {
namespace {

constexpr const char* kOperation = "Vantel_getAnimationExtractor";
// Frames queued ahead of the consumer. The engine renders only while fewer
// than 2 x workers + 2 of its frames are held, so the queue, the current
// frame and the locked one must stay below that: at least four workers.
constexpr std::int32_t kCapacity = 6;
constexpr std::int32_t kMinWorkers = 4;

class AnimationExtractor final : public RefCounted<AnimationExtractor, VantelAnimationExtractor> {
public:
    AnimationExtractor(std::shared_ptr<const engine::Show> show, VantelBufferedExtractorListener* listener)
        : RefCounted(&table), m_show(std::move(show)),
          m_ahead(m_show, std::max(kMinWorkers, renderThreadCount())), m_listener(listener)
    {
        if (m_listener)
            m_listener->functions->addRef(m_listener);
        m_prefetch = std::thread([this] { prefetch(); });
    }

    ~AnimationExtractor()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        // A prefetch thread waiting for a frame gets it from the running
        // workers; the engine's own destructor then joins them.
        m_prefetch.join();
        if (m_listener)
            m_listener->functions->release(m_listener);
    }

private:
    using Lock = std::unique_lock<std::mutex>;

    // A VantelAnimation* is the extractor itself: its table begins with the
    // animation's.
    static AnimationExtractor& self(VantelAnimation* a)
    {
        return *static_cast<AnimationExtractor*>(reinterpret_cast<VantelAnimationExtractor*>(a));
    }
    static const AnimationExtractor& self(const VantelAnimation* a)
    {
        return *static_cast<const AnimationExtractor*>(reinterpret_cast<const VantelAnimationExtractor*>(a));
    }
    static AnimationExtractor& self(VantelAnimationExtractor* e)
    {
        return *static_cast<AnimationExtractor*>(e);
    }
    static const AnimationExtractor& self(const VantelAnimationExtractor* e)
    {
        return *static_cast<const AnimationExtractor*>(e);
    }

    double rate() const
    {
        return double(m_show->settings.rateNumerator) / double(m_show->settings.rateDenominator);
    }

    // Called with the lock held: drop what was prepared and have the
    // prefetch thread restart the engine at `frame`.
    void restartAt(std::int64_t frame)
    {
        ++m_generation;
        m_ready.clear();
        m_ended = false;
        m_next = std::clamp<std::int64_t>(frame, 0, m_show->frameCount);
        m_restart = true;
        m_running = true;
        m_changed.notify_all();
    }

    void report(std::int32_t filled)
    {
        if (m_listener)
            m_listener->functions->report(m_listener, 0, filled, kCapacity);
    }

    // The level the listener hears: once the show's last frame is queued
    // nothing is missing, so the buffer counts as full (the preview would
    // otherwise wait for frames that never come).
    std::int32_t levelLocked() const { return m_ended ? kCapacity : std::int32_t(m_ready.size()); }

    void prefetch()
    {
        Lock lock(m_mutex);
        std::int32_t reported = -1;
        for (;;) {
            if (m_stop)
                return;
            if (m_restart) {
                m_restart = false;
                const std::uint64_t generation = m_generation;
                const std::int64_t first = m_next;
                lock.unlock();
                m_ahead.start(first); // drops what the workers had rendered
                report(0);
                lock.lock();
                reported = 0;
                (void)generation;
                continue;
            }
            const std::int32_t level = levelLocked();
            if (level != reported) {
                lock.unlock();
                report(level);
                lock.lock();
                reported = level;
                continue;
            }
            if (!m_running || m_ended || std::int32_t(m_ready.size()) >= kCapacity) {
                m_changed.wait(lock);
                continue;
            }
            const std::uint64_t generation = m_generation;
            lock.unlock();
            std::shared_ptr<const engine::Frame> frame = m_ahead.next();
            lock.lock();
            if (generation != m_generation || m_restart)
                continue; // a seek or flush came meanwhile
            if (!frame)
                m_ended = true;
            else
                m_ready.push_back(std::move(frame));
            m_changed.notify_all();
        }
    }

    // ---- animation operations ----
    static void start(VantelAnimation* a)
    {
        AnimationExtractor& e = self(a);
        std::lock_guard lock(e.m_mutex);
        if (!e.m_running)
            e.restartAt(e.m_next);
    }
    static void stop(VantelAnimation* a)
    {
        AnimationExtractor& e = self(a);
        std::lock_guard lock(e.m_mutex);
        ++e.m_generation;
        e.m_ready.clear();
        e.m_running = false;
        e.m_changed.notify_all();
    }
    static void rewind(VantelAnimation* a) { seek(a, 0, 1); }
    static void seek(VantelAnimation* a, double time, std::int32_t flag)
    {
        AnimationExtractor& e = self(a);
        const double position = std::max(0.0, time) * e.rate();
        // Exactly: the frame at or after the time; else the nearest before.
        const auto frame = std::int64_t(flag ? std::ceil(position - 1e-6) : std::floor(position + 1e-6));
        std::lock_guard lock(e.m_mutex);
        e.m_current.reset();
        e.restartAt(frame);
    }
    static std::int32_t nextFrame(VantelAnimation* a)
    {
        AnimationExtractor& e = self(a);
        Lock lock(e.m_mutex);
        if (!e.m_running)
            e.restartAt(e.m_next);
        e.m_changed.wait(lock, [&] { return e.m_stop || !e.m_ready.empty() || (e.m_ended && !e.m_restart); });
        if (e.m_ready.empty())
            return 0;
        e.m_current = std::move(e.m_ready.front());
        e.m_ready.pop_front();
        e.m_next = e.m_current->number + 1;
        e.m_changed.notify_all();
        return 1;
    }
    static double getFrameTime(const VantelAnimation* a)
    {
        const AnimationExtractor& e = self(a);
        std::lock_guard lock(e.m_mutex);
        return e.m_current ? e.m_show->frameTime(e.m_current->number) : 0.0;
    }
    static double getFrameDuration(const VantelAnimation* a) { return 1.0 / self(a).rate(); }
    static double getDuration(const VantelAnimation* a) { return self(a).m_show->duration; }
    // A flush token: prepared frames and renders in flight are dropped; the
    // next frame is the one after the current.
    static void postMessage(VantelAnimation* a, VantelMessage*)
    {
        AnimationExtractor& e = self(a);
        std::lock_guard lock(e.m_mutex);
        if (e.m_running)
            e.restartAt(e.m_next);
    }

    // ---- extractor operations ----
    static std::int32_t getWidth(const VantelAnimationExtractor* e) { return self(e).m_show->settings.width; }
    static std::int32_t getHeight(const VantelAnimationExtractor* e)
    {
        return self(e).m_show->settings.height;
    }
    static std::int32_t one(const VantelAnimationExtractor*) { return 1; }
    static double getFrameRate(const VantelAnimationExtractor* e) { return self(e).rate(); }
    static std::int32_t lockFrame(VantelAnimationExtractor* x, const std::uint8_t** pixels,
                                  std::int32_t* stride)
    {
        AnimationExtractor& e = self(x);
        std::lock_guard lock(e.m_mutex);
        e.m_locked = e.m_current;
        if (pixels)
            *pixels = e.m_locked ? e.m_locked->pixels.data() : nullptr;
        if (stride)
            *stride = e.m_locked ? e.m_show->settings.width * 4 : 0;
        return e.m_locked ? 1 : 0;
    }
    static void unlockFrame(VantelAnimationExtractor* x)
    {
        AnimationExtractor& e = self(x);
        std::lock_guard lock(e.m_mutex);
        e.m_locked.reset();
    }
    static double getTimeOffset(const VantelAnimationExtractor*) { return 0.0; }
    static std::int32_t getDroppedFrameCount(const VantelAnimationExtractor*) { return 0; }
    static void setPrefetchTime(VantelAnimationExtractor*, double) {}
    static std::int32_t copyFrame(VantelAnimationExtractor* x, std::uint8_t* pixels, std::int32_t stride,
                                  std::int32_t height)
    {
        AnimationExtractor& e = self(x);
        std::lock_guard lock(e.m_mutex);
        const std::int32_t width = e.m_show->settings.width;
        if (!e.m_current || !pixels || height < e.m_show->settings.height || stride < width * 4)
            return 0;
        for (std::int32_t y = 0; y < e.m_show->settings.height; ++y)
            std::memcpy(pixels + std::ptrdiff_t(y) * stride,
                        e.m_current->pixels.data() + std::size_t(y) * std::size_t(width) * 4,
                        std::size_t(width) * 4);
        return 1;
    }
    // Frames are never dropped: the preview's owners never allow it.
    static void setFrameDrop(VantelAnimationExtractor*, double) {}
    static std::int32_t setQuality(VantelAnimationExtractor* x, std::int32_t quality)
    {
        AnimationExtractor& e = self(x);
        std::lock_guard lock(e.m_mutex);
        return std::exchange(e.m_quality, quality);
    }

    static std::uint32_t addRefAnimation(VantelAnimation* a)
    {
        return addRef(reinterpret_cast<VantelAnimationExtractor*>(a));
    }
    static std::uint32_t releaseAnimation(VantelAnimation* a)
    {
        return release(reinterpret_cast<VantelAnimationExtractor*>(a));
    }

    static constexpr VantelAnimationExtractorFunctions table = {
        {&addRefAnimation, &releaseAnimation, &start, &stop, &rewind, &seek, &nextFrame, &getFrameTime,
         &getFrameDuration, &getDuration, &postMessage},
        &getWidth,
        &getHeight,
        &one,
        &one,
        &one,
        &getFrameRate,
        &lockFrame,
        &unlockFrame,
        &getTimeOffset,
        &getDroppedFrameCount,
        &setPrefetchTime,
        &copyFrame,
        &setFrameDrop,
        &setQuality};

    const std::shared_ptr<const engine::Show> m_show;
    engine::RenderAhead m_ahead; // used by the prefetch thread only
    VantelBufferedExtractorListener* const m_listener;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::shared_ptr<const engine::Frame>> m_ready;
    std::shared_ptr<const engine::Frame> m_current; // the frame nextFrame moved to
    std::shared_ptr<const engine::Frame> m_locked;  // held between lockFrame and unlockFrame
    std::int64_t m_next = 0;                        // number of the frame nextFrame gives next
    std::uint64_t m_generation = 0;
    std::int32_t m_quality = 0;
    bool m_running = false; // started and not stopped
    bool m_restart = false; // the engine must restart at m_next
    bool m_ended = false;   // the engine gave its last frame
    bool m_stop = false;
    std::thread m_prefetch;
};

} // namespace
} // namespace vantel::plugin

using namespace vantel::plugin;
namespace engine = vantel::engine;

extern "C" VANTEL_API VantelAnimationExtractor*
Vantel_getAnimationExtractor(int32_t /*reserved*/, VantelContext* context, const VantelShowRecord* show,
                             int32_t /*flag1*/, int32_t /*flag2*/, VantelBufferedExtractorListener* listener)
{
    if (!show || !show->infile) {
        setLastError(VANTEL_ERROR_INVALID_ARGUMENT, "no show record or infile text", kOperation);
        return nullptr;
    }
    try {
        const engine::ShowSettings settings = engine::settingsFromRecord(*show);
        // The context goes right after this call: what it names is copied in.
        const std::string infile = resolveReferencedInfiles(show->infile, context);
        std::shared_ptr<engine::Show> parsed = engine::parseShow(infile, settings);
        engine::drawTitles(*parsed);
        return new AnimationExtractor(std::move(parsed), listener);
    } catch (const engine::ShowError& e) {
        setLastError(VANTEL_ERROR_INVALID_ARGUMENT, e.what(), kOperation);
    } catch (const std::bad_alloc&) {
        setLastError(VANTEL_ERROR_OUT_OF_MEMORY, "out of memory", kOperation);
    } catch (const std::exception& e) {
        setLastError(VANTEL_ERROR_INTERNAL, e.what(), kOperation);
    }
    return nullptr;
}
