#include "Resample.h"

#include <algorithm>
#include <cmath>

namespace vantel::engine {

namespace {

double lanczos(double x, int lobes)
{
    x = std::fabs(x);
    if (x < 1e-9)
        return 1;
    if (x >= lobes)
        return 0;
    const double px = M_PI * x;
    return lobes * std::sin(px) * std::sin(px / lobes) / (px * px);
}

std::uint8_t toByte(float value)
{
    const float v = value + 0.5f;
    return v <= 0 ? 0 : v >= 255 ? 255 : std::uint8_t(v);
}

} // namespace

AxisTaps makeAxisTaps(int outputCount, double scale, double offset, int sourceCount, int lobes)
{
    AxisTaps taps;
    taps.count = std::max(0, outputCount);
    const double stretch = std::max(1.0, scale);
    const double support = lobes * stretch;
    taps.taps = std::max(1, int(std::ceil(support * 2)) + 1);
    taps.index.resize(std::size_t(taps.count) * taps.taps);
    taps.weight.resize(taps.index.size());
    taps.lowest = sourceCount;
    taps.highest = -1;
    for (int i = 0; i < taps.count; ++i) {
        const double centre = offset + (i + 0.5) * scale;
        const int first = int(std::floor(centre - support));
        double sum = 0;
        for (int k = 0; k < taps.taps; ++k) {
            const int s = first + k;
            const double w = lanczos((s + 0.5 - centre) / stretch, lobes);
            const int clamped = std::clamp(s, 0, std::max(0, sourceCount - 1));
            taps.index[std::size_t(i) * taps.taps + k] = clamped;
            taps.weight[std::size_t(i) * taps.taps + k] = float(w);
            sum += w;
            if (w != 0) {
                taps.lowest = std::min(taps.lowest, clamped);
                taps.highest = std::max(taps.highest, clamped);
            }
        }
        if (sum != 0)
            for (int k = 0; k < taps.taps; ++k)
                taps.weight[std::size_t(i) * taps.taps + k] =
                    float(taps.weight[std::size_t(i) * taps.taps + k] / sum);
    }
    if (taps.highest < taps.lowest) {
        taps.lowest = 0;
        taps.highest = 0;
    }
    return taps;
}

void resampleSeparable(const std::uint8_t* source, int sourceWidth, int sourceHeight,
                       std::ptrdiff_t sourceStride, const AxisTaps& horizontal, const AxisTaps& vertical,
                       std::uint8_t* target, std::ptrdiff_t targetStride, std::vector<float>& scratch)
{
    if (horizontal.count <= 0 || vertical.count <= 0 || sourceWidth <= 0 || sourceHeight <= 0)
        return;
    const int width = horizontal.count;
    const int ht = horizontal.taps;
    const int vt = vertical.taps;
    // Bands of output rows keep the horizontal pass's rows small.
    constexpr int kBand = 32;
    std::vector<float> line(std::size_t(width) * 4);
    for (int band = 0; band < vertical.count; band += kBand) {
        const int bandEnd = std::min(vertical.count, band + kBand);
        int rowLow = sourceHeight, rowHigh = -1;
        for (int j = band; j < bandEnd; ++j)
            for (int k = 0; k < vt; ++k) {
                if (vertical.weight[std::size_t(j) * vt + k] == 0)
                    continue;
                rowLow = std::min(rowLow, int(vertical.index[std::size_t(j) * vt + k]));
                rowHigh = std::max(rowHigh, int(vertical.index[std::size_t(j) * vt + k]));
            }
        if (rowHigh < rowLow) {
            rowLow = 0;
            rowHigh = 0;
        }
        const int rows = rowHigh - rowLow + 1;
        scratch.resize(std::size_t(rows) * width * 4);
        for (int r = 0; r < rows; ++r) {
            const std::uint8_t* row = source + std::ptrdiff_t(rowLow + r) * sourceStride;
            float* out = scratch.data() + std::size_t(r) * width * 4;
            for (int i = 0; i < width; ++i) {
                const std::int32_t* index = horizontal.index.data() + std::size_t(i) * ht;
                const float* weight = horizontal.weight.data() + std::size_t(i) * ht;
                float b = 0, g = 0, red = 0, a = 0;
                for (int k = 0; k < ht; ++k) {
                    const std::uint8_t* p = row + std::size_t(index[k]) * 4;
                    const float w = weight[k];
                    b += w * p[0];
                    g += w * p[1];
                    red += w * p[2];
                    a += w * p[3];
                }
                out[i * 4 + 0] = b;
                out[i * 4 + 1] = g;
                out[i * 4 + 2] = red;
                out[i * 4 + 3] = a;
            }
        }
        for (int j = band; j < bandEnd; ++j) {
            const std::int32_t* index = vertical.index.data() + std::size_t(j) * vt;
            const float* weight = vertical.weight.data() + std::size_t(j) * vt;
            std::fill(line.begin(), line.end(), 0.0f);
            for (int k = 0; k < vt; ++k) {
                const float w = weight[k];
                if (w == 0)
                    continue;
                const float* in = scratch.data() + std::size_t(index[k] - rowLow) * width * 4;
                for (int i = 0; i < width * 4; ++i)
                    line[i] += w * in[i];
            }
            std::uint8_t* out = target + std::ptrdiff_t(j) * targetStride;
            for (int i = 0; i < width * 4; ++i)
                out[i] = toByte(line[i]);
        }
    }
}

std::vector<std::uint8_t> resizePicture(const std::uint8_t* source, int sourceWidth, int sourceHeight,
                                        std::ptrdiff_t sourceStride, int width, int height)
{
    std::vector<std::uint8_t> result(std::size_t(width) * height * 4);
    const AxisTaps h = makeAxisTaps(width, double(sourceWidth) / width, 0, sourceWidth, 3);
    const AxisTaps v = makeAxisTaps(height, double(sourceHeight) / height, 0, sourceHeight, 3);
    std::vector<float> scratch;
    resampleSeparable(source, sourceWidth, sourceHeight, sourceStride, h, v, result.data(),
                      std::ptrdiff_t(width) * 4, scratch);
    return result;
}

} // namespace vantel::engine
