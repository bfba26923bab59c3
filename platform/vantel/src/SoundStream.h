#pragma once
// Internal: a show's sound rendered ahead on a worker thread into a bounded
// queue of blocks; the consumer takes them in order.

#include "SoundMixer.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vantel::plugin {

struct SoundBlock {
    std::int64_t start = 0;            // first frame on the show's timeline
    std::vector<std::int16_t> samples; // interleaved stereo
    std::int64_t frames() const { return std::int64_t(samples.size() / 2); }
};

class SoundStream {
public:
    // Blocks of `blockFrames`; the worker keeps up to `aheadFrames` ready.
    SoundStream(SoundShow show, std::int64_t blockFrames, std::int64_t aheadFrames);
    // Stops and joins the worker.
    ~SoundStream();
    SoundStream(const SoundStream&) = delete;
    SoundStream& operator=(const SoundStream&) = delete;

    std::int32_t rate() const { return m_rate; }
    std::int64_t length() const { return m_length; }

    // The next block, waiting until it is rendered; null after the last.
    std::shared_ptr<const SoundBlock> next();
    // The next block begins at `frame` (clamped to the show); returns at once.
    void seek(std::int64_t frame);
    // Drops the prepared blocks and the one being rendered; the next block
    // begins where the last one taken ended. Returns at once.
    void flush();
    // Pauses or resumes rendering ahead; `next` resumes it.
    void setPaused(bool paused);
    // The frame after the last block taken.
    std::int64_t position() const;
    bool atEnd() const;

private:
    void run();

    const std::int32_t m_rate;
    const std::int64_t m_length;
    const std::int64_t m_blockFrames;
    const std::int64_t m_aheadFrames;
    SoundMixer m_mixer; // the worker's alone

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::shared_ptr<const SoundBlock>> m_ready;
    std::int64_t m_readyFrames = 0;
    std::int64_t m_produce = 0;   // next frame the worker renders
    std::int64_t m_delivered = 0; // frame after the last block taken
    std::uint64_t m_generation = 0;
    bool m_paused = false;
    bool m_stop = false;
    std::thread m_worker; // last: starts after everything above
};

} // namespace vantel::plugin
