#pragma once
// Internal: renders a show's sound, any span of frames in any order.

#include "SoundShow.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vantel::plugin {

class SoundDecoder;

class SoundMixer {
public:
    explicit SoundMixer(SoundShow show);
    ~SoundMixer();
    SoundMixer(const SoundMixer&) = delete;
    SoundMixer& operator=(const SoundMixer&) = delete;

    std::int32_t rate() const { return m_show.rate; }
    std::int64_t length() const { return m_show.length; }

    // Frames [from, from + frames) as interleaved stereo, the pieces summed
    // with their fades and limited to the 16-bit range. Frames outside the
    // show are silence. A piece whose source is missing, not local or
    // unreadable stays silent; its reason is logged once.
    void render(std::int64_t from, std::int64_t frames, std::int16_t* out);

private:
    struct Voice;
    Voice& voice(std::size_t piece);

    SoundShow m_show;
    std::vector<std::unique_ptr<Voice>> m_voices; // one per piece, made when first heard
    std::vector<std::int32_t> m_sum;
    std::vector<std::int16_t> m_buffer;
};

} // namespace vantel::plugin
