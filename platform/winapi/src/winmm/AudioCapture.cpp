/*
 * Records what the wave-out devices play into one WAV file laid out along the steady clock.
 * AudioCapture::get creates the shared WavCapture; played converts a piece to 16 bits, fills the
 * gap before it with silence and appends it under m_mutex. m_frames is both the length of the
 * sound in the file and the position on the time line, so gaps are measured against it. After a
 * write error m_ok stays false and later pieces are dropped.
 */
#include "winmm/AudioCapture.h"

#include "posix/Retry.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace winapi::detail {
namespace {

constexpr std::uint32_t kHeaderSize = 44;
// Shorter gaps between two pieces are the playback thread's own jitter:
// padding them would put clicks into continuous sound.
constexpr std::chrono::milliseconds kLeastGap{10};

// Shifting makes the result independent of the machine's byte order: 44100 (0xAC44) in 4 bytes
// becomes 44 AC 00 00.
void putLittle(std::uint8_t* at, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

class WavCapture final : public AudioCapture {
public:
    WavCapture(int fd, const PcmFormat& format, Clock::time_point origin)
        : m_fd(fd), m_rate(format.rate), m_channels(format.channels), m_origin(origin)
    {
        std::uint8_t header[kHeaderSize];
        headerBytes(header, 0);
        m_ok = posix::writeAll(m_fd, header, sizeof header);
    }
    ~WavCapture() override { ::close(m_fd); }

    void played(const PcmFormat& format, const BYTE* data, std::size_t size, Clock::time_point start) override
    {
        // Rate and channels must match the header. The bit depth may differ, as 8-bit sound is
        // widened below.
        if (format.rate != m_rate || format.channels != m_channels || format.blockAlign() == 0)
            return;
        std::vector<std::int16_t> samples(size / (format.bits / 8));
        if (format.bits == 16) {
            std::memcpy(samples.data(), data, samples.size() * 2);
        } else {
            // 8-bit silence is 128: 128 becomes 0, 0 becomes -32768 and 255 becomes 32512.
            for (std::size_t i = 0; i < samples.size(); ++i)
                samples[i] = static_cast<std::int16_t>((int(data[i]) - 128) << 8);
        }
        std::lock_guard lock(m_mutex);
        // Padding and appending share one lock, so another device's piece cannot get between the
        // silence and its sound.
        padLocked(start);
        append(samples.data(), samples.size() / m_channels);
    }

    void padTo(Clock::time_point now) override
    {
        std::lock_guard lock(m_mutex);
        padLocked(now);
    }

private:
    // A time before the origin gives 0; 250000 microseconds at 44100 Hz give 11025 frames.
    std::uint64_t framesAt(Clock::time_point time) const
    {
        const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(time - m_origin).count();
        return elapsed <= 0 ? 0 : static_cast<std::uint64_t>(elapsed) * m_rate / 1000000;
    }

    // Under m_mutex.
    void padLocked(Clock::time_point time)
    {
        // The target counts from the origin, not from the last piece, so skipped short gaps add up
        // until they reach kLeastGap, 441 frames at 44100 Hz.
        const std::uint64_t due = framesAt(time);
        if (due <= m_frames || due - m_frames < m_rate * kLeastGap.count() / 1000)
            return;
        // The buffer holds at most one second and is written repeatedly; a gap of 2.5 s takes
        // three rounds.
        std::vector<std::int16_t> silence(std::size_t(std::min<std::uint64_t>(due - m_frames, m_rate)) *
                                          m_channels);
        // Once m_ok is false, append no longer advances m_frames, so without that test a failed
        // write would keep this loop running forever.
        while (m_frames < due && m_ok) {
            const std::uint64_t n = std::min<std::uint64_t>(due - m_frames, silence.size() / m_channels);
            append(silence.data(), n);
        }
    }

    // Under m_mutex.
    void append(const std::int16_t* samples, std::uint64_t frames)
    {
        if (!m_ok || frames == 0)
            return;
        m_ok = posix::writeAll(m_fd, samples, frames * m_channels * 2);
        m_frames += frames;
        // pwrite leaves the file offset alone, so the next samples still go to the end. This
        // relies on the file being opened without O_APPEND, with which Linux's pwrite ignores the
        // offset.
        std::uint8_t header[kHeaderSize];
        headerBytes(header, m_frames * m_channels * 2);
        // The sizes of the RIFF and the data chunk.
        m_ok = m_ok && writeAt(header + 4, 4, 4) && writeAt(header + 40, 4, 40);
        if (!m_ok && !m_told) {
            m_told = true;
            std::fprintf(stderr, "velmora: the audio capture stopped: %s\n", std::strerror(errno));
        }
    }

    bool writeAt(const std::uint8_t* bytes, std::size_t size, off_t offset)
    {
        while (size > 0) {
            const ssize_t n = posix::retryOnSignal(-1, ::pwrite, m_fd, bytes, size, offset);
            if (n <= 0)
                return false;
            bytes += n;
            size -= std::size_t(n);
            offset += n;
        }
        return true;
    }

    void headerBytes(std::uint8_t* header, std::uint64_t dataBytes) const
    {
        // The cap keeps 36 + data within 32 bits; past it the samples go on growing while the
        // sizes in the header stand still.
        const auto data = static_cast<std::uint32_t>(std::min<std::uint64_t>(dataBytes, 0xFFFFFFFFu - 36));
        std::memcpy(header, "RIFF", 4);
        putLittle(header + 4, 36 + data, 4);
        std::memcpy(header + 8, "WAVEfmt ", 8);
        putLittle(header + 16, 16, 4);
        putLittle(header + 20, 1, 2); // PCM
        putLittle(header + 22, m_channels, 2);
        putLittle(header + 24, m_rate, 4);
        // Bytes per second, then bytes per frame, of the 16-bit output: 176400 and 4 for 44100 Hz
        // stereo.
        putLittle(header + 28, m_rate * m_channels * 2, 4);
        putLittle(header + 32, m_channels * 2, 2);
        putLittle(header + 34, 16, 2);
        std::memcpy(header + 36, "data", 4);
        putLittle(header + 40, data, 4);
    }

    const int m_fd;
    const unsigned m_rate;
    const unsigned m_channels;
    const Clock::time_point m_origin;
    std::mutex m_mutex; // everything below
    std::uint64_t m_frames = 0;
    bool m_ok = true;
    bool m_told = false;
};

} // namespace

AudioCapture* AudioCapture::get(const PcmFormat& format)
{
    static std::mutex mutex;
    static AudioCapture* capture = nullptr; // kept to the end of the process
    static bool decided = false;
    std::lock_guard lock(mutex);
    if (decided)
        return capture;
    // Set before the checks, so an unset switch, an unusable first format or a failed open is
    // final for the process.
    decided = true;
    const char* path = std::getenv("VELMORA_AUDIO_CAPTURE");
    if (!path || !*path)
        return nullptr;
    if (format.channels < 1 || format.channels > 2 || format.rate == 0) {
        std::fprintf(stderr, "velmora: no audio capture for this format\n");
        return nullptr;
    }
    const int fd = posix::retryOnSignal(-1, ::open, path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::fprintf(stderr, "velmora: the audio capture %s cannot be written: %s\n", path,
                     std::strerror(errno));
        return nullptr;
    }
    capture = new WavCapture(fd, format, Clock::now());
    std::fprintf(stderr, "velmora: audio capture into %s\n", path);
    return capture;
}

} // namespace winapi::detail
