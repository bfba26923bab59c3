#pragma once
// Internal: where an open wave-out device sends its samples.

#include "winapi/winmm.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace winapi::detail {

struct PcmFormat {
    unsigned rate = 0;
    unsigned channels = 0;
    unsigned bits = 0;

    unsigned blockAlign() const { return channels * bits / 8; }
    unsigned byteRate() const { return blockAlign() * rate; }
};

// One output stream. write runs on the device's playback thread; the other
// calls come from any thread.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // Plays whole frames. Blocks until the backend took them (the null device:
    // until at most 100 ms of what it was given are left to play); returns
    // early, dropping the rest, when reset or interrupt is called or when
    // `generation` is no longer current.
    virtual void write(const BYTE* data, std::size_t size, std::uint64_t generation) = 0;
    // Bytes really played since the start or the last reset.
    virtual std::uint64_t playedBytes() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    // Drops what has not been played, sets the position to 0 and starts a new
    // generation.
    virtual void reset() = 0;
    std::uint64_t generation() const { return m_generation.load(); }
    // Ends a blocked write for good (the device is closing).
    virtual void interrupt() = 0;

protected:
    std::atomic<std::uint64_t> m_generation{0}; // changed by reset
};

// Consumes samples at the real rate of `format`; never fails.
std::unique_ptr<AudioBackend> openNullBackend(const PcmFormat& format);
// Plays through the ALSA PCM `pcmName`; null when it cannot be opened with
// this format.
std::unique_ptr<AudioBackend> openAlsaBackend(const std::string& pcmName, const PcmFormat& format);
// True when the ALSA PCM `pcmName` opens for playback. Silences ALSA's own
// error messages first.
bool alsaAvailable(const std::string& pcmName);

// Applies a wave-out volume (low word left, high word right) to PCM samples
// in place; mono uses the left level.
void applyVolume(BYTE* data, std::size_t size, const PcmFormat& format, DWORD volume);

} // namespace winapi::detail
