#include "winmm/AudioBackend.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace winapi::detail {
namespace {

// A device without hardware: a clock that plays `byteRate` bytes a second of
// what was written, frozen while paused and never ahead of the data. Like a
// device's own buffer, it takes the next piece while the last 100 ms of the
// ones before still play, so the clock never stops between pieces, even when
// a loaded machine wakes the feeding thread late.
class NullAudioBackend : public AudioBackend {
public:
    explicit NullAudioBackend(const PcmFormat& format)
        : m_byteRate(format.byteRate()),
          m_ahead(format.byteRate() / 10 / format.blockAlign() * format.blockAlign())
    {
    }

    void write(const BYTE*, std::size_t size, std::uint64_t generation) override
    {
        std::unique_lock lock(m_mutex);
        if (generation != m_generation || m_interrupted)
            return;
        const auto now = Clock::now();
        if (!m_paused && played(now) >= m_written) {
            // The device ran dry: the clock starts again with this data.
            m_base = m_written;
            m_anchor = now;
        }
        m_written += size;
        while (generation == m_generation && !m_interrupted) {
            if (m_paused) {
                m_changed.wait(lock);
                continue;
            }
            const std::uint64_t done = played(Clock::now());
            if (done + m_ahead >= m_written)
                break;
            const auto remaining =
                std::chrono::nanoseconds((m_written - m_ahead - done) * 1000000000ULL / m_byteRate + 1);
            m_changed.wait_for(lock, remaining);
        }
    }

    std::uint64_t playedBytes() override
    {
        std::lock_guard lock(m_mutex);
        return played(Clock::now());
    }

    void pause() override
    {
        std::lock_guard lock(m_mutex);
        if (!m_paused) {
            m_base = played(Clock::now());
            m_paused = true;
            m_changed.notify_all();
        }
    }

    void resume() override
    {
        std::lock_guard lock(m_mutex);
        if (m_paused) {
            m_anchor = Clock::now();
            m_paused = false;
            m_changed.notify_all();
        }
    }

    void reset() override
    {
        std::lock_guard lock(m_mutex);
        m_written = 0;
        m_base = 0;
        m_anchor = Clock::now();
        ++m_generation;
        m_changed.notify_all();
    }

    void interrupt() override
    {
        std::lock_guard lock(m_mutex);
        m_interrupted = true;
        m_changed.notify_all();
    }

private:
    using Clock = std::chrono::steady_clock;

    // Under m_mutex.
    std::uint64_t played(Clock::time_point now) const
    {
        if (m_paused)
            return m_base;
        const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(now - m_anchor).count();
        const std::uint64_t running =
            elapsed <= 0 ? 0
                         : static_cast<std::uint64_t>(static_cast<long double>(elapsed) * m_byteRate / 1e9L);
        return std::min(m_written, m_base + running);
    }

    const unsigned m_byteRate;
    const std::uint64_t m_ahead; // bytes a write may leave unplayed
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::uint64_t m_written = 0; // bytes handed over since the last reset
    std::uint64_t m_base = 0;    // bytes played at m_anchor
    Clock::time_point m_anchor = Clock::now();
    bool m_paused = false;
    bool m_interrupted = false;
};

} // namespace

std::unique_ptr<AudioBackend> openNullBackend(const PcmFormat& format)
{
    return std::make_unique<NullAudioBackend>(format);
}

void applyVolume(BYTE* data, std::size_t size, const PcmFormat& format, DWORD volume)
{
    if (volume == 0xFFFFFFFF)
        return;
    const std::int64_t levels[2] = {LOWORD(volume), format.channels > 1 ? HIWORD(volume) : LOWORD(volume)};
    if (format.bits == 16) {
        for (std::size_t i = 0; i + 1 < size; i += 2) {
            const std::int64_t level = levels[(i / 2) % format.channels];
            auto sample = static_cast<std::int16_t>(data[i] | data[i + 1] << 8);
            auto scaled = static_cast<std::int16_t>(sample * level / 0xFFFF);
            data[i] = static_cast<BYTE>(scaled & 0xFF);
            data[i + 1] = static_cast<BYTE>((scaled >> 8) & 0xFF);
        }
    } else {
        for (std::size_t i = 0; i < size; ++i) {
            const std::int64_t level = levels[i % format.channels];
            data[i] = static_cast<BYTE>(128 + (static_cast<std::int64_t>(data[i]) - 128) * level / 0xFFFF);
        }
    }
}

} // namespace winapi::detail
