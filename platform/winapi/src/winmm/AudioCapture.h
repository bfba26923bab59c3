#pragma once
// Internal: the capture switch. With VELMORA_AUDIO_CAPTURE=<file.wav> every
// wave-out device also writes what it plays, after the volume, into that one
// 16-bit WAV file, on the wall clock: the file starts at the process's first
// waveOutOpen, and the time in which nothing played (pauses, starved or
// closed devices) is silence. The first open fixes the format (its rate and
// channels); sound of another format is left out. The header is brought up
// to date after every piece, so the file can be read while it grows.

#include "winmm/AudioBackend.h"

#include <chrono>
#include <cstddef>

namespace winapi::detail {

class AudioCapture {
public:
    using Clock = std::chrono::steady_clock;

    virtual ~AudioCapture() = default;

    // The process's capture, made at the first call that has a format; null
    // when the switch is not set or the file cannot be made (said on stderr
    // once).
    static AudioCapture* get(const PcmFormat& format);

    // `size` bytes of `format` whose playing began at `start`. Any thread.
    virtual void played(const PcmFormat& format, const BYTE* data, std::size_t size,
                        Clock::time_point start) = 0;
    // Silence up to `now`, when nothing played since. Any thread.
    virtual void padTo(Clock::time_point now) = 0;
};

} // namespace winapi::detail
