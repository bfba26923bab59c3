#pragma once
// Internal: separable resampling of B,G,R,A pictures with a Lanczos kernel.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vantel::engine {

// The taps of one axis: output pixel i takes source pixels index[i * taps + k]
// (clamped to the source) with weight[i * taps + k]; the weights of a pixel
// sum to 1.
struct AxisTaps {
    int count = 0; // output pixels
    int taps = 0;
    std::vector<std::int32_t> index;
    std::vector<float> weight;
};

// Output pixel i (its centre at i + 0.5) samples the source at
// offset + (i + 0.5) * scale (source pixel k's centre at k + 0.5), with
// Lanczos-`lobes`, widened by the scale when it shrinks.
AxisTaps makeAxisTaps(int outputCount, double scale, double offset, int sourceCount, int lobes);

// Resamples source (width x height, rows `sourceStride` bytes apart) into
// the `horizontal.count` x `vertical.count` pixels at `target` (rows
// `targetStride` apart). Source pixels are B,G,R,A, or B,G,R (alpha 255)
// when `pixelBytes` is 3; `opaque` says every alpha is 255 (no alpha is
// then filtered, and the output's is 255). `scratch` is reused between
// calls.
void resampleSeparable(const std::uint8_t* source, int sourceWidth, int sourceHeight,
                       std::ptrdiff_t sourceStride, const AxisTaps& horizontal, const AxisTaps& vertical,
                       std::uint8_t* target, std::ptrdiff_t targetStride, std::vector<float>& scratch,
                       int pixelBytes = 4, bool opaque = false);

// Tests: `on` keeps to the baseline instruction set even where a wider one
// is there, or to AVX2 where AVX-512 is there too (all give the same bytes).
void useBaselineResample(bool on);
void useAvx2Resample(bool on);

// A whole picture resized to width x height with Lanczos-5: sharp enough
// that a frame's own filter after it loses little of what it keeps.
std::vector<std::uint8_t> resizePicture(const std::uint8_t* source, int sourceWidth, int sourceHeight,
                                        std::ptrdiff_t sourceStride, int width, int height,
                                        int pixelBytes = 4);

} // namespace vantel::engine
