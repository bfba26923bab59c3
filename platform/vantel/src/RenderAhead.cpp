// Frames rendered ahead by worker threads into a bounded set of buffers,
// handed out in order; pictures decoded ahead by a loader thread.
#include "MFilter.h"
#include "RenderThreads.h"
#include "ShowEngine.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace vantel::engine {

namespace {
// Pictures are decoded this long before their first frame.
constexpr double kLoadAheadSeconds = 2.0;
// Idle workers: a frame is late once the consumer has waited this many
// times a frame's processor time for it, and at least kLateFloor.
constexpr double kLateFrames = 4.0;
constexpr std::chrono::microseconds kLateFloor{10000};
// After this many late frames within kLateWindow frames other programs are
// taken to hold the cores, and the workers go on at normal priority; a late
// frame now and then does not add up over a long show.
constexpr std::size_t kLateBeforeNormal = 8;
constexpr std::int64_t kLateWindow = 100;

// Workers at idle priority run only on cores no other thread wants.
void lowerToIdle()
{
    sched_param param{};
    param.sched_priority = 0;
    ::pthread_setschedparam(::pthread_self(), SCHED_IDLE, &param); // kept at normal if refused
}

double threadSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
} // namespace

struct RenderAhead::Impl {
    std::shared_ptr<const Show> show;
    std::shared_ptr<PictureCache> pictures;
    std::int32_t workerCount = 1;
    std::size_t limit = 4; // frames being rendered or rendered and not yet handed out
    std::size_t defaultLimit = 4;

    // Idle workers until kLateBeforeNormal late frames come close together;
    // the late ones the consumer renders itself with `rescuer`.
    bool idle = false;
    double frameSeconds = 0;       // a frame's processor time, smoothed
    std::deque<std::int64_t> late; // the numbers of the recent late frames
    std::int64_t rescued = 0;
    std::unique_ptr<FrameRenderer> rescuer;
    std::vector<std::int64_t> reclaim; // claimed by idle workers that left: taken first
    // Opened on the thread that starts the workers: an idle worker loading
    // one would hold the loader's lock while it waits for a core.
    std::vector<std::shared_ptr<MFilterLibrary>> libraries;

    std::mutex mutex;
    std::condition_variable changed;
    bool stopping = false;
    std::atomic<bool> aborting{false}; // `stopping` for the clips' reads, without the lock
    std::int64_t nextClaim = 0;
    std::int64_t nextOut = 0;
    std::size_t inFlight = 0;
    std::map<std::int64_t, std::shared_ptr<Frame>> done;
    std::vector<std::vector<std::uint8_t>> free;
    std::vector<std::thread> threads;

    // A pooled buffer, or an empty one the caller sizes outside the lock.
    std::vector<std::uint8_t> takeBuffer()
    {
        if (free.empty())
            return {};
        std::vector<std::uint8_t> b = std::move(free.back());
        free.pop_back();
        return b;
    }

    void keepBuffer(std::vector<std::uint8_t> buffer)
    {
        if (free.size() < std::max(limit, defaultLimit))
            free.push_back(std::move(buffer));
    }

    void renderInto(FrameRenderer& renderer, std::int64_t number, std::vector<std::uint8_t>& buffer)
    {
        if (buffer.empty())
            buffer.resize(std::size_t(show->settings.width) * show->settings.height * 4);
        try {
            renderer.render(number, buffer.data(), std::ptrdiff_t(show->settings.width) * 4);
        } catch (const std::exception& error) {
            logLine(std::string("a frame could not be rendered: ") + error.what());
            std::fill(buffer.begin(), buffer.end(), std::uint8_t(0));
        }
    }

    // A rendered frame goes to `done` unless another copy got there first,
    // it was handed out, or the workers stop; it is made before the lock is
    // taken. Whether it went there; called with the lock held.
    bool finish(std::shared_ptr<Frame> frame)
    {
        if (stopping || frame->number < nextOut || done.count(frame->number)) {
            keepBuffer(std::move(frame->pixels));
            return false;
        }
        const std::int64_t number = frame->number;
        done.emplace(number, std::move(frame));
        return true;
    }

    void spawnWorkers(bool idleWorkers)
    {
        for (std::int32_t i = 0; i < workerCount; ++i)
            threads.emplace_back([this, idleWorkers] { worker(idleWorkers); });
    }

    void worker(bool idleWorker)
    {
        if (idleWorker)
            lowerToIdle();
        FrameRenderer renderer(show, pictures, &aborting);
        auto frame = std::make_shared<Frame>();
        std::unique_lock<std::mutex> lock(mutex);
        while (true) {
            changed.wait(lock, [&] {
                return stopping || (idleWorker && !idle) || !reclaim.empty() ||
                       (nextClaim < show->frameCount && inFlight < limit);
            });
            if (stopping || (idleWorker && !idle))
                return;
            std::int64_t number = 0;
            if (!reclaim.empty()) {
                // Counted in inFlight by the worker that claimed it first.
                number = reclaim.back();
                reclaim.pop_back();
                if (number < nextOut || done.count(number))
                    continue;
            } else {
                number = nextClaim++;
                ++inFlight;
            }
            frame->number = number;
            frame->pixels = takeBuffer();
            // An idle worker holds the lock as briefly as it can, and wakes
            // others only without it: a thread woken on its core takes the
            // core from it at once.
            lock.unlock();
            changed.notify_all(); // the loader looks at the claims
            const double began = idleWorker ? threadSeconds() : 0;
            renderInto(renderer, number, frame->pixels);
            const double spent = idleWorker ? threadSeconds() - began : 0;
            lock.lock();
            if (idleWorker)
                frameSeconds = frameSeconds > 0 ? 0.9 * frameSeconds + 0.1 * spent : spent;
            finish(std::move(frame));
            lock.unlock();
            changed.notify_all();
            frame = std::make_shared<Frame>();
            lock.lock();
        }
    }

    void loader()
    {
        const double rate = double(show->settings.rateNumerator) / show->settings.rateDenominator;
        const std::int64_t ahead = std::int64_t(kLoadAheadSeconds * rate);
        std::vector<std::size_t> order(show->pictures.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return show->pictures[a].firstFrame < show->pictures[b].firstFrame;
        });
        std::size_t next = 0;
        std::unique_lock<std::mutex> lock(mutex);
        while (true) {
            // Skip pictures whose time has passed.
            while (next < order.size() && show->pictures[order[next]].lastFrame < nextOut)
                ++next;
            changed.wait(lock, [&] {
                return stopping ||
                       (next < order.size() && show->pictures[order[next]].firstFrame <= nextClaim + ahead);
            });
            if (stopping)
                return;
            const std::size_t id = order[next++];
            lock.unlock();
            pictures->get(std::int32_t(id));
            lock.lock();
        }
    }

    std::chrono::microseconds lateAfter() const
    {
        const auto cost = std::chrono::microseconds(std::int64_t(kLateFrames * frameSeconds * 1e6));
        return std::max(kLateFloor, cost);
    }

    // Idle workers that other programs keep off the cores would stall the
    // consumer: the frame it waits for it renders itself, and whichever copy
    // is done first goes out. Called on the consumer's thread, lock held.
    void rescue(std::unique_lock<std::mutex>& lock)
    {
        const std::int64_t number = nextOut;
        if (nextClaim == number) {
            ++nextClaim;
            ++inFlight;
        }
        auto frame = std::make_shared<Frame>();
        frame->number = number;
        frame->pixels = takeBuffer();
        lock.unlock();
        if (!rescuer)
            rescuer = std::make_unique<FrameRenderer>(show, pictures, &aborting);
        renderInto(*rescuer, number, frame->pixels);
        lock.lock();
        if (finish(std::move(frame)))
            ++rescued;
        late.push_back(number);
        while (late.front() <= number - kLateWindow)
            late.pop_front();
        if (late.size() >= kLateBeforeNormal && !stopping)
            leaveIdle();
    }

    // The idle workers leave after their frame; workers at the consumer's
    // priority take over, first the frames the idle ones still hold.
    void leaveIdle()
    {
        idle = false;
        for (std::int64_t n = nextClaim - 1; n >= nextOut; --n)
            if (!done.count(n))
                reclaim.push_back(n); // the lowest last: taken first
        spawnWorkers(false);
        changed.notify_all();
    }

    // Hands a frame out; its buffer comes back when the last holder lets go.
    std::shared_ptr<const Frame> handOut(std::shared_ptr<Frame> frame, const std::shared_ptr<Impl>& self)
    {
        ++nextOut;
        // Frames downstream keep their buffers but no longer hold up the
        // workers: what the graph keeps is the graph's to bound.
        --inFlight;
        pictures->dropBefore(nextOut);
        Frame* raw = frame.get();
        std::weak_ptr<Impl> weak = self;
        // The returned pointer shares ownership with `frame` through a holder
        // that gives the buffer back.
        return std::shared_ptr<const Frame>(raw, [frame, weak](const Frame*) mutable {
            if (auto impl = weak.lock()) {
                std::lock_guard<std::mutex> lock(impl->mutex);
                impl->keepBuffer(std::move(frame->pixels));
                impl->changed.notify_all();
            }
            frame.reset();
        });
    }
};

RenderAhead::RenderAhead(std::shared_ptr<const Show> show, std::int32_t threads, WorkerPriority priority)
    : m_impl(std::make_shared<Impl>())
{
    m_impl->show = show;
    m_impl->idle = priority == WorkerPriority::Idle;
    m_impl->pictures = std::make_shared<PictureCache>(show);
    // A quarter of the cores: a frame costs the renderer a small part of
    // what it costs the encoder, whose threads take the rest, and every
    // worker keeps a few frames of scratch layers.
    m_impl->workerCount = threads > 0 ? threads : std::max(2, (vantel::plugin::renderThreadCount() + 2) / 4);
    m_impl->limit = m_impl->defaultLimit = std::size_t(m_impl->workerCount + 2);
}

std::size_t RenderAhead::defaultDepth() const
{
    return m_impl->defaultLimit;
}

void RenderAhead::setDepth(std::size_t frames)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->limit = frames == 0 ? m_impl->defaultLimit : frames;
    m_impl->changed.notify_all();
}

RenderAhead::~RenderAhead()
{
    stop();
}

void RenderAhead::start(std::int64_t first)
{
    stop();
    Impl& d = *m_impl;
    if (d.idle && d.libraries.empty())
        d.libraries = openShowLibraries(*d.show);
    {
        std::lock_guard<std::mutex> lock(d.mutex);
        d.stopping = false;
        d.aborting = false;
        d.nextClaim = d.nextOut = std::clamp<std::int64_t>(first, 0, d.show->frameCount);
        d.late.clear();
        d.spawnWorkers(d.idle);
    }
    d.threads.emplace_back([impl = m_impl.get()] { impl->loader(); });
}

std::int64_t RenderAhead::rescuedFrames() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->rescued;
}

std::shared_ptr<const Frame> RenderAhead::next()
{
    Impl& d = *m_impl;
    std::unique_lock<std::mutex> lock(d.mutex);
    const auto ready = [&] {
        return d.stopping || d.threads.empty() || d.nextOut >= d.show->frameCount || d.done.count(d.nextOut);
    };
    if (d.idle && !d.changed.wait_for(lock, d.lateAfter(), ready))
        d.rescue(lock);
    d.changed.wait(lock, ready);
    auto it = d.done.find(d.nextOut);
    if (it == d.done.end())
        return nullptr;
    std::shared_ptr<Frame> frame = std::move(it->second);
    d.done.erase(it);
    d.changed.notify_all();
    return d.handOut(std::move(frame), m_impl);
}

std::shared_ptr<const Frame> RenderAhead::tryNext()
{
    Impl& d = *m_impl;
    std::unique_lock<std::mutex> lock(d.mutex);
    auto it = d.done.find(d.nextOut);
    if (it == d.done.end())
        return nullptr;
    std::shared_ptr<Frame> frame = std::move(it->second);
    d.done.erase(it);
    d.changed.notify_all();
    return d.handOut(std::move(frame), m_impl);
}

bool RenderAhead::atEnd() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->nextOut >= m_impl->show->frameCount;
}

void RenderAhead::stop()
{
    Impl& d = *m_impl;
    {
        std::lock_guard<std::mutex> lock(d.mutex);
        d.stopping = true;
        d.aborting = true;
        d.changed.notify_all();
    }
    for (std::thread& t : d.threads)
        t.join();
    d.threads.clear();
    std::lock_guard<std::mutex> lock(d.mutex);
    // Frames rendered but never handed out go back to the pool; with no
    // worker left, none is in flight.
    for (auto& [number, frame] : d.done)
        d.free.push_back(std::move(frame->pixels));
    d.done.clear();
    d.reclaim.clear();
    d.inFlight = 0;
}

} // namespace vantel::engine
