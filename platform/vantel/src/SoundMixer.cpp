// The mixer: every piece keeps its own decoder, positioned where the piece
// was last heard, so that playing on costs no seek; the sum is taken in 32
// bits and saturated once.
#include "SoundMixer.h"

#include "LocalPath.h"
#include "ShowEngine.h"
#include "SoundDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace vantel::plugin {

// Playback state of one piece. A failed voice stays in its slot, so the source is not opened again
// on each render.
struct SoundMixer::Voice {
    std::unique_ptr<SoundDecoder> decoder;
    bool failed = false;
    std::int64_t next = -1; // frame of the piece the decoder gives next; -1 unknown
};

SoundMixer::SoundMixer(SoundShow show) : m_show(std::move(show))
{
    // Slots run parallel to the pieces and start out null; voice() fills them by the same index.
    m_voices.resize(m_show.pieces.size());
}

SoundMixer::~SoundMixer() = default;

// Opens the decoder on first use. A refused path and a failed open end in the same handler, so the
// caller has only `failed` to check.
SoundMixer::Voice& SoundMixer::voice(std::size_t piece)
{
    std::unique_ptr<Voice>& v = m_voices[piece];
    if (!v) {
        v = std::make_unique<Voice>();
        const SoundPiece& p = m_show.pieces[piece];
        std::string reason;
        const std::string path = localPathOf(p.source, reason);
        try {
            if (path.empty())
                throw SoundDecodeError("refused sound source " + p.source + ": " + reason);
            v->decoder = std::make_unique<SoundDecoder>(path, m_show.rate);
        } catch (const std::exception& e) {
            v->failed = true;
            engine::logLine(std::string(e.what()) + "; the item is silent");
        }
    }
    return *v;
}

// Sums the part of each piece that overlaps the span into `m_sum`, then writes the clamped result.
// `out` must hold two samples per frame.
void SoundMixer::render(std::int64_t from, std::int64_t frames, std::int16_t* out)
{
    if (frames <= 0)
        return;
    // Starts from zeros, so whatever no piece covers comes out as silence.
    m_sum.assign(std::size_t(frames) * 2, 0);
    const std::int64_t to = from + frames;
    const std::int64_t end = std::min(to, m_show.length);
    for (std::size_t i = 0; i < m_show.pieces.size(); ++i) {
        const SoundPiece& piece = m_show.pieces[i];
        // Ends the loop instead of skipping, which relies on the pieces being sorted by start.
        if (piece.start >= end)
            break;
        const std::int64_t pieceEnd = piece.start + piece.length;
        if (pieceEnd <= from) {
            // Rendering an earlier span again opens the source anew through voice().
            m_voices[i].reset(); // heard to its end: its decoder goes
            continue;
        }
        // For a span from 900 of 200 frames and a piece at 1000 of length 500, this gives 1000 to
        // 1100: `at` is 0, `count` is 100, and the sum is written from frame 100 of the span.
        const std::int64_t spanFrom = std::max({from, piece.start, std::int64_t(0)});
        const std::int64_t spanTo = std::min(end, pieceEnd);
        if (spanTo <= spanFrom)
            continue;
        Voice& v = voice(i);
        if (v.failed)
            continue;
        const std::int64_t at = spanFrom - piece.start;
        const std::int64_t count = spanTo - spanFrom;
        try {
            // Spans that follow on from each other skip the seek; a jump, or a new voice with its
            // -1, needs one.
            if (v.next != at) {
                v.decoder->seek(piece.sourceStart + double(at) / m_show.rate);
                v.next = at;
            }
            m_buffer.resize(std::size_t(count) * 2);
            const std::int64_t got = v.decoder->read(m_buffer.data(), count);
            // Advances by the frames asked for, not those received, so a source that ends before
            // its piece stays silent without a seek on each render.
            v.next += count;
            std::int32_t* sum = m_sum.data() + (spanFrom - from) * 2;
            // True when the span touches neither fade. With a length of 48000 and a fade-out of
            // 4800, a span ending at 43200 is still plain, one ending at 44000 is not.
            const bool plain = at >= piece.fadeIn && at + count <= piece.length - piece.fadeOut;
            for (std::int64_t k = 0; k < got; ++k) {
                if (plain) {
                    sum[2 * k] += m_buffer[std::size_t(2 * k)];
                    sum[2 * k + 1] += m_buffer[std::size_t(2 * k + 1)];
                } else {
                    const double gain = fadeGain(piece, at + k);
                    sum[2 * k] += std::int32_t(std::lrint(m_buffer[std::size_t(2 * k)] * gain));
                    sum[2 * k + 1] += std::int32_t(std::lrint(m_buffer[std::size_t(2 * k + 1)] * gain));
                }
            }
        } catch (const std::exception& e) {
            // Seek and read come before the summing, so when they throw, nothing of this piece has
            // entered the sum for this span.
            v.failed = true;
            v.decoder.reset();
            engine::logLine(std::string("sound source ") + piece.source + ": " + e.what() +
                            "; the item is silent");
        }
    }
    constexpr std::int32_t low = std::numeric_limits<std::int16_t>::min();
    constexpr std::int32_t high = std::numeric_limits<std::int16_t>::max();
    // Clamping only the finished sum lets pieces cancel out: 30000 + 10000 - 20000 gives 20000,
    // while 40000 alone becomes 32767.
    for (std::size_t k = 0; k < m_sum.size(); ++k)
        out[k] = std::int16_t(std::clamp(m_sum[k], low, high));
}

} // namespace vantel::plugin
