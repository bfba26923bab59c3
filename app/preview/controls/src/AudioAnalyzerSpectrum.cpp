/*
 * Turns 16-bit samples into one level per frequency band and smooths those levels over time.
 * computeSpectrum mixes the blocks to one channel, runs CRealFft and scales the magnitudes
 * logarithmically; the cache's update raises its values to such levels, and fall lets them sink
 * again after a hold. The cache takes no lock, so its callers must serialise the calls.
 */
#include "vantel/wx/preview/AudioAnalyzerSpectrum.h"

#include "vantel/wx/preview/RealFft.h"
#include "vantel/wx/preview/TickCount.h"

#include <algorithm>
#include <cmath>

namespace vantel::wx::preview {

CAudioAnalyzerCache::CAudioAnalyzerCache(std::int32_t bands, std::int32_t holdMs, std::int32_t decay)
    : m_values(std::size_t(std::max(0, bands)), 0), m_stamps(m_values.size(), getTickCount()),
      m_holdMs(holdMs), m_decay(decay)
{
}

// Values can only rise here. An equal level does not renew the stamp, so the hold counts from the
// last rise.
void CAudioAnalyzerCache::update(const float* levels, std::int32_t count)
{
    const std::uint32_t now = getTickCount();
    const std::int32_t n = std::min(count, size());
    for (std::int32_t i = 0; i < n; ++i) {
        const auto v = static_cast<std::int32_t>(levels[i]);
        if (m_values[i] < v) {
            m_values[i] = v;
            m_stamps[i] = now;
        }
    }
}

void CAudioAnalyzerCache::fall()
{
    const std::uint32_t now = getTickCount();
    // The unsigned difference survives the counter's wrap: now 5 and stamp 0xFFFFFFFB give 10 ms.
    // The decay is per call, not per millisecond.
    for (std::size_t i = 0; i < m_values.size(); ++i)
        if (static_cast<std::int64_t>(now - m_stamps[i]) > m_holdMs)
            m_values[i] = std::max(0, m_values[i] - m_decay);
}

void CAudioAnalyzerCache::reset()
{
    std::fill(m_values.begin(), m_values.end(), 0);
    std::fill(m_stamps.begin(), m_stamps.end(), getTickCount());
}

orvo::P<CAudioAnalyzerResult> computeSpectrum(const std::vector<SSampleBlock>& blocks, std::int32_t channels)
{
    if (channels < 1)
        return orvo::createObject<CAudioAnalyzerResult>(std::vector<float>());
    std::int64_t frames = 0;
    for (const SSampleBlock& block : blocks)
        if (block.samples && block.count > 0)
            frames += block.count / channels;
    if (frames <= 2)
        return orvo::createObject<CAudioAnalyzerResult>(std::vector<float>());
    // The largest power of two below the frame count, as CRealFft demands a power of two: 1152
    // frames give 1024, but 1024 give 512.
    std::int32_t n = 1;
    while (std::int64_t(n) * 2 < frames)
        n *= 2;

    // A frame's first sample and the one after it, which for mono is the
    // next frame's (in the next block at a block's end, 0 after the last).
    std::vector<float> mono;
    mono.reserve(std::size_t(n));
    for (std::size_t b = 0; b < blocks.size() && std::int32_t(mono.size()) < n; ++b) {
        const SSampleBlock& block = blocks[b];
        if (!block.samples || block.count <= 0)
            continue;
        const std::int32_t blockFrames = block.count / channels;
        for (std::int32_t k = 0; k < blockFrames && std::int32_t(mono.size()) < n; ++k) {
            const std::int32_t at = k * channels;
            float following = 0.0f;
            if (at + 1 < block.count) {
                following = block.samples[at + 1];
            } else {
                for (std::size_t c = b + 1; c < blocks.size(); ++c)
                    if (blocks[c].samples && blocks[c].count > 0) {
                        following = blocks[c].samples[0];
                        break;
                    }
            }
            mono.push_back(float(block.samples[at]) + 0.5f * following);
        }
    }

    CRealFft fft(n);
    std::vector<float> spectrum(std::size_t(n), 0.0f);
    fft.forward(spectrum.data(), mono.data());
    fft.rescale(spectrum.data());
    std::vector<float> bands(std::size_t(n / 2), 0.0f);
    for (std::int32_t i = 0; i < n / 2; ++i) {
        const float re = spectrum[i];
        // Slot n / 2 holds the real coefficient of the highest frequency, not an imaginary part
        // for band 0.
        const float im = i > 0 ? spectrum[n / 2 + i] : 0.0f;
        // Magnitude 1000 gives (3 - 2) * 40 = 40; 100 and less give 0, and so does silence, whose
        // logarithm is minus infinity.
        const double level = std::log10(std::sqrt(double(re) * re + double(im) * im));
        bands[i] = level > 2 ? static_cast<float>((level - 2) * 40) : 0.0f;
    }
    return orvo::createObject<CAudioAnalyzerResult>(std::move(bands));
}

// Moves red towards 200 and green and blue towards 0 as level goes from 0 to 255: green 180 at 255
// becomes 180 - 179 = 1.
SRgb spectrumBarColour(const SRgb& colour, int level)
{
    const auto channel = [](int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); };
    const int r = colour.red, g = colour.green, b = colour.blue;
    return SRgb{channel(r - (((r - 200) * level) >> 8)), channel(g - ((g * level) >> 8)),
                channel(b - ((b * level) >> 8))};
}

} // namespace vantel::wx::preview
