/*
 * Plays PCM through ALSA for a wave-out device. openAlsaBackend opens and configures a
 * non-blocking PCM and hands it to the backend object; write then feeds it, sleeping on m_changed
 * while the stream is paused or its buffer is full. pause, resume, reset and interrupt change the
 * shared state under m_mutex, and the last three wake a sleeping write so that it looks at that
 * state again. The position is the bytes ALSA accepted minus the delay it reports.
 */
#include "winmm/AudioBackend.h"

#include <alsa/asoundlib.h>

#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <mutex>

namespace winapi::detail {
namespace {

void quietAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

// The handler replaces alsa-lib's printing to stderr for the whole process, so it is installed
// once, before the first open.
void silenceAlsa()
{
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(quietAlsaErrors); });
}

// Owning the handle this way closes the device on an early return after a failed setup call.
struct PcmCloser {
    void operator()(snd_pcm_t* pcm) const { snd_pcm_close(pcm); }
};
using PcmHandle = std::unique_ptr<snd_pcm_t, PcmCloser>;

constexpr unsigned latencyUs = 100000; // ALSA buffer: 0.1 s ahead of the speaker

// All ALSA calls are non-blocking and made under m_mutex, so the playback
// thread and the callers never meet inside alsa-lib.
class AlsaAudioBackend : public AudioBackend {
public:
    AlsaAudioBackend(PcmHandle pcm, const PcmFormat& format, bool canPause)
        : m_pcm(std::move(pcm)), m_blockAlign(format.blockAlign()), m_canPause(canPause)
    {
    }

    // The division cuts off a trailing partial frame. If reset ran after the caller read its
    // generation, the numbers differ and nothing is written.
    void write(const BYTE* data, std::size_t size, std::uint64_t generation) override
    {
        std::unique_lock lock(m_mutex);
        snd_pcm_uframes_t left = size / m_blockAlign;
        while (left > 0 && generation == m_generation && !m_interrupted) {
            if (m_paused) {
                m_changed.wait(lock);
                continue;
            }
            snd_pcm_sframes_t n = snd_pcm_writei(m_pcm.get(), data, left);
            if (n == -EAGAIN) {
                // A timed wait, because ALSA does not signal m_changed when room appears. It also
                // releases m_mutex, so pause, reset and playedBytes can run between attempts.
                m_changed.wait_for(lock, std::chrono::milliseconds(5)); // the buffer is full
                continue;
            }
            if (n < 0) {
                // A successful recovery, for example after an underrun, offers the same frames
                // again, as data and left have not moved.
                if (snd_pcm_recover(m_pcm.get(), static_cast<int>(n), 1) < 0)
                    return; // the device failed: these frames are lost, the clock goes on
                continue;
            }
            // ALSA may take fewer frames than offered: with 4-byte frames, 300 taken of 882 move
            // data by 1200 bytes and leave 582.
            data += static_cast<std::size_t>(n) * m_blockAlign;
            left -= static_cast<snd_pcm_uframes_t>(n);
            m_written += static_cast<std::uint64_t>(n) * m_blockAlign;
        }
    }

    std::uint64_t playedBytes() override
    {
        std::lock_guard lock(m_mutex);
        // The delay is in frames: 17640 bytes written with 1000 frames of 4 bytes pending give
        // 13640. In an underrun nothing is pending, so the whole of m_written counts as played.
        snd_pcm_sframes_t delay = 0;
        std::uint64_t played = m_written;
        if (snd_pcm_state(m_pcm.get()) != SND_PCM_STATE_XRUN && snd_pcm_delay(m_pcm.get(), &delay) == 0 &&
            delay > 0)
            played -= std::min<std::uint64_t>(m_written, static_cast<std::uint64_t>(delay) * m_blockAlign);
        m_played = std::max(m_played, played); // never backwards
        return m_played;
    }

    void pause() override
    {
        std::lock_guard lock(m_mutex);
        if (m_paused)
            return;
        m_paused = true;
        // Without hardware pause the buffered 0.1 s still plays out.
        if (m_canPause && snd_pcm_state(m_pcm.get()) == SND_PCM_STATE_RUNNING)
            snd_pcm_pause(m_pcm.get(), 1);
    }

    void resume() override
    {
        std::lock_guard lock(m_mutex);
        if (!m_paused)
            return;
        m_paused = false;
        if (snd_pcm_state(m_pcm.get()) == SND_PCM_STATE_PAUSED)
            snd_pcm_pause(m_pcm.get(), 0);
        m_changed.notify_all();
    }

    void reset() override
    {
        std::lock_guard lock(m_mutex);
        // Dropping discards the buffered frames but also stops the stream; it takes no new frames
        // until it is prepared again.
        snd_pcm_drop(m_pcm.get());
        snd_pcm_prepare(m_pcm.get());
        m_written = 0;
        m_played = 0;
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
    PcmHandle m_pcm;
    const unsigned m_blockAlign;
    const bool m_canPause;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::uint64_t m_written = 0;
    std::uint64_t m_played = 0;
    bool m_paused = false;
    bool m_interrupted = false;
};

// SND_PCM_NONBLOCK makes the open fail at once when the device is busy, and makes a write to a
// full buffer return -EAGAIN.
PcmHandle openPcm(const std::string& name)
{
    silenceAlsa();
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, name.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
        return nullptr;
    return PcmHandle(pcm);
}

} // namespace

bool alsaAvailable(const std::string& pcmName)
{
    return openPcm(pcmName) != nullptr;
}

std::unique_ptr<AudioBackend> openAlsaBackend(const std::string& pcmName, const PcmFormat& format)
{
    PcmHandle pcm = openPcm(pcmName);
    if (!pcm)
        return nullptr;
    // 8-bit wave samples are unsigned, 16-bit ones signed little-endian. The 1 before the latency
    // below lets ALSA resample a rate the hardware lacks.
    const snd_pcm_format_t sampleFormat = format.bits == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
    if (snd_pcm_set_params(pcm.get(), sampleFormat, SND_PCM_ACCESS_RW_INTERLEAVED, format.channels,
                           format.rate, 1, latencyUs) < 0)
        return nullptr;

    // Start with the first frame, so that a short sound plays without filling the buffer.
    snd_pcm_sw_params_t* sw = nullptr;
    snd_pcm_sw_params_alloca(&sw);
    if (snd_pcm_sw_params_current(pcm.get(), sw) < 0 ||
        snd_pcm_sw_params_set_start_threshold(pcm.get(), sw, 1) < 0 || snd_pcm_sw_params(pcm.get(), sw) < 0)
        return nullptr;

    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    // If this query fails, pause still works by holding back further writes.
    const bool canPause =
        snd_pcm_hw_params_current(pcm.get(), hw) == 0 && snd_pcm_hw_params_can_pause(hw) == 1;
    return std::make_unique<AlsaAudioBackend>(std::move(pcm), format, canPause);
}

} // namespace winapi::detail
