/*
 * Renders a show's sound on a worker thread into a queue that the consumer empties block by block.
 * The worker sleeps while it is paused, finished or far enough ahead, and renders with the mutex
 * released so that callers are not held up. One mutex guards the queue, positions and flags, and
 * one condition variable wakes both sides. Seek and flush raise the generation, by which the
 * worker knows that a block begun earlier must be thrown away.
 */
#include "SoundStream.h"

#include <algorithm>

namespace vantel::plugin {

// The lead is at least one block's length: with 0 the worker would never start and `next` would
// wait forever. Rate and length are read before the show is moved, as members initialise in
// declaration order.
SoundStream::SoundStream(SoundShow show, std::int64_t blockFrames, std::int64_t aheadFrames)
    : m_rate(show.rate), m_length(show.length), m_blockFrames(std::max<std::int64_t>(1, blockFrames)),
      m_aheadFrames(std::max(aheadFrames, blockFrames)), m_mixer(std::move(show)), m_worker([this] { run(); })
{
}

SoundStream::~SoundStream()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_worker.join();
}

void SoundStream::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] {
            return m_stop || (!m_paused && m_produce < m_length && m_readyFrames < m_aheadFrames);
        });
        if (m_stop)
            return;
        const std::uint64_t generation = m_generation;
        const std::int64_t from = m_produce;
        const std::int64_t frames = std::min(m_blockFrames, m_length - from);
        lock.unlock();
        auto block = std::make_shared<SoundBlock>();
        block->start = from;
        block->samples.resize(std::size_t(frames) * 2);
        m_mixer.render(from, frames, block->samples.data());
        lock.lock();
        // m_produce is not advanced here, so the next pass starts at the position the seek or
        // flush set.
        if (generation != m_generation)
            continue; // a seek or flush came meanwhile: the block is stale
        m_ready.push_back(std::move(block));
        m_readyFrames += frames;
        m_produce = from + frames;
        m_changed.notify_all();
    }
}

std::shared_ptr<const SoundBlock> SoundStream::next()
{
    std::unique_lock lock(m_mutex);
    // A paused worker would leave the wait below without a block.
    if (m_paused) {
        m_paused = false;
        m_changed.notify_all();
    }
    m_changed.wait(lock, [this] { return m_stop || !m_ready.empty() || m_delivered >= m_length; });
    if (m_ready.empty())
        return nullptr;
    std::shared_ptr<const SoundBlock> block = std::move(m_ready.front());
    m_ready.pop_front();
    m_readyFrames -= block->frames();
    m_delivered = block->start + block->frames();
    m_changed.notify_all();
    return block;
}

void SoundStream::seek(std::int64_t frame)
{
    {
        std::lock_guard lock(m_mutex);
        ++m_generation;
        m_ready.clear();
        m_readyFrames = 0;
        m_produce = m_delivered = std::clamp<std::int64_t>(frame, 0, m_length);
    }
    m_changed.notify_all();
}

void SoundStream::flush()
{
    std::lock_guard lock(m_mutex);
    ++m_generation;
    m_ready.clear();
    m_readyFrames = 0;
    m_produce = m_delivered;
    m_changed.notify_all();
}

void SoundStream::setPaused(bool paused)
{
    std::lock_guard lock(m_mutex);
    m_paused = paused;
    m_changed.notify_all();
}

std::int64_t SoundStream::position() const
{
    std::lock_guard lock(m_mutex);
    return m_delivered;
}

bool SoundStream::atEnd() const
{
    std::lock_guard lock(m_mutex);
    return m_delivered >= m_length;
}

} // namespace vantel::plugin
