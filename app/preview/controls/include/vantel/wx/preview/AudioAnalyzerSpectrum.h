#pragma once

// The sound analysis of the preview's spectrum display: the band levels of
// a stretch of 16-bit sound, the held and falling levels of the bars and
// their peak marks, and the colour of a loud bar. Any thread; the analyzer
// guards its caches with its queue lock.

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <cstdint>
#include <vector>

namespace vantel::wx::preview {

// The band levels of one analysis.
class CAudioAnalyzerResult : public orvo::CObject {
public:
    explicit CAudioAnalyzerResult(std::vector<float> values) : m_values(std::move(values)) {}

    const float* getValues() const { return m_values.data(); }
    std::int32_t getCount() const { return static_cast<std::int32_t>(m_values.size()); }

private:
    std::vector<float> m_values;
};

// Per band a level that rises at once and, once it has been held for
// `holdMs` milliseconds of the tick count, falls by `decay` at every step.
class CAudioAnalyzerCache : public orvo::CObject {
public:
    // Every level 0, every stamp now.
    CAudioAnalyzerCache(std::int32_t bands, std::int32_t holdMs, std::int32_t decay);

    // Raises the bands below both counts to the levels (truncated) that are
    // higher, stamping them now.
    void update(const float* levels, std::int32_t count);
    // Lowers the bands whose hold is over by decay, not below 0.
    void fall();
    // Every level 0, every stamp now.
    void reset();

    std::int32_t value(std::int32_t band) const { return m_values[band]; }
    std::int32_t size() const { return static_cast<std::int32_t>(m_values.size()); }

private:
    std::vector<std::int32_t> m_values;
    std::vector<std::uint32_t> m_stamps;
    std::int32_t m_holdMs;
    std::int32_t m_decay;
};

// Interleaved signed 16-bit samples; `count` is the samples of all
// channels together.
struct SSampleBlock {
    const std::int16_t* samples = nullptr;
    std::int32_t count = 0;
};

// The band levels of the blocks' sound frames (count / channels frames of
// each block, in order): N, the largest power of two strictly below the
// frames, values of first sample + 0.5 x the next one (left + 0.5 x right
// for stereo), a real FFT scaled by 1/N and, for the bins 0 to N/2 - 1,
// (log10 |bin| - 2) x 40 where that is above 0, else 0. Two frames or fewer,
// or channels below 1, give no bands.
orvo::P<CAudioAnalyzerResult> computeSpectrum(const std::vector<SSampleBlock>& blocks, std::int32_t channels);

struct SRgb {
    std::uint8_t red = 0, green = 0, blue = 0;
    friend bool operator==(const SRgb&, const SRgb&) = default;
};

// A bar's top colour moved toward red by `level` (0 to 255): (26, 182, 255)
// at 255 gives (200, 1, 1).
SRgb spectrumBarColour(const SRgb& colour, int level);

} // namespace vantel::wx::preview
