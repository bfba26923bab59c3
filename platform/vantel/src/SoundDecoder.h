#pragma once
// Internal: one local sound source decoded with FFmpeg and resampled with
// libswresample to 16-bit stereo at the output rate.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace vantel::plugin {

struct SoundDecodeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class SoundDecoder {
public:
    // Opens `path` (a local path) over FFmpeg's "file" protocol only; nested
    // opens (playlists, references) are refused. Throws SoundDecodeError.
    SoundDecoder(const std::string& path, std::int32_t rate);
    ~SoundDecoder();
    SoundDecoder(const SoundDecoder&) = delete;
    SoundDecoder& operator=(const SoundDecoder&) = delete;

    // The next read begins at `seconds` of the source (time 0 is the
    // stream's first sample), to the output frame.
    void seek(double seconds);
    // Up to `frames` interleaved stereo frames into `out`; fewer only at the
    // end of the source.
    std::int64_t read(std::int16_t* out, std::int64_t frames);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace vantel::plugin
