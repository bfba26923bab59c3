// Frames rendered ahead by worker threads into a bounded set of buffers,
// handed out in order; pictures decoded ahead by a loader thread.
#include "RenderThreads.h"
#include "ShowEngine.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace vantel::engine {

namespace {
// Pictures are decoded this long before their first frame.
constexpr double kLoadAheadSeconds = 2.0;
} // namespace

struct RenderAhead::Impl {
    std::shared_ptr<const Show> show;
    std::shared_ptr<PictureCache> pictures;
    std::int32_t workerCount = 1;
    std::size_t limit = 4; // frames being rendered or rendered and not yet handed out
    std::size_t defaultLimit = 4;

    std::mutex mutex;
    std::condition_variable changed;
    bool stopping = false;
    std::atomic<bool> aborting{false}; // `stopping` for the clips' reads, without the lock
    std::uint64_t generation = 0;      // a restart drops what older work makes
    std::int64_t nextClaim = 0;
    std::int64_t nextOut = 0;
    std::size_t inFlight = 0;
    std::map<std::int64_t, std::shared_ptr<Frame>> done;
    std::vector<std::vector<std::uint8_t>> free;
    std::vector<std::thread> threads;

    std::vector<std::uint8_t> takeBuffer()
    {
        if (!free.empty()) {
            std::vector<std::uint8_t> b = std::move(free.back());
            free.pop_back();
            return b;
        }
        return std::vector<std::uint8_t>(std::size_t(show->settings.width) * show->settings.height * 4);
    }

    void worker()
    {
        FrameRenderer renderer(show, pictures, &aborting);
        std::unique_lock<std::mutex> lock(mutex);
        while (true) {
            changed.wait(lock,
                         [&] { return stopping || (nextClaim < show->frameCount && inFlight < limit); });
            if (stopping)
                return;
            const std::int64_t number = nextClaim++;
            const std::uint64_t mine = generation;
            ++inFlight;
            std::vector<std::uint8_t> buffer = takeBuffer();
            changed.notify_all(); // the loader looks at the claims
            lock.unlock();
            try {
                renderer.render(number, buffer.data(), std::ptrdiff_t(show->settings.width) * 4);
            } catch (const std::exception& error) {
                logLine(std::string("a frame could not be rendered: ") + error.what());
                std::fill(buffer.begin(), buffer.end(), std::uint8_t(0));
            }
            lock.lock();
            if (mine != generation || stopping) {
                --inFlight;
                free.push_back(std::move(buffer));
                changed.notify_all();
                continue;
            }
            auto frame = std::make_shared<Frame>();
            frame->number = number;
            frame->pixels = std::move(buffer);
            done[number] = std::move(frame);
            changed.notify_all();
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
                if (impl->free.size() < std::max(impl->limit, impl->defaultLimit))
                    impl->free.push_back(std::move(frame->pixels));
                impl->changed.notify_all();
            }
            frame.reset();
        });
    }
};

RenderAhead::RenderAhead(std::shared_ptr<const Show> show, std::int32_t threads)
    : m_impl(std::make_shared<Impl>())
{
    m_impl->show = show;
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
    {
        std::lock_guard<std::mutex> lock(d.mutex);
        d.stopping = false;
        d.aborting = false;
        ++d.generation;
        d.nextClaim = d.nextOut = std::clamp<std::int64_t>(first, 0, d.show->frameCount);
        d.done.clear();
    }
    for (std::int32_t i = 0; i < d.workerCount; ++i)
        d.threads.emplace_back([impl = m_impl.get()] { impl->worker(); });
    d.threads.emplace_back([impl = m_impl.get()] { impl->loader(); });
}

std::shared_ptr<const Frame> RenderAhead::next()
{
    Impl& d = *m_impl;
    std::unique_lock<std::mutex> lock(d.mutex);
    d.changed.wait(lock, [&] {
        return d.stopping || d.threads.empty() || d.nextOut >= d.show->frameCount || d.done.count(d.nextOut);
    });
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
    // Frames rendered but never handed out go back to the pool.
    for (auto& [number, frame] : d.done) {
        --d.inFlight;
        d.free.push_back(std::move(frame->pixels));
    }
    d.done.clear();
}

} // namespace vantel::engine
