#include "Resample.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

namespace {

// Four channels of one pixel in float lanes (SSE on every x86-64, NEON on
// ARM): each tap is one load, one convert and one multiply-add.
typedef float V4 __attribute__((vector_size(16)));
typedef std::int32_t I4 __attribute__((vector_size(16)));

inline V4 load(const std::uint8_t* p)
{
    std::uint32_t bits;
    std::memcpy(&bits, p, 4);
    const I4 v = {std::int32_t(bits & 255), std::int32_t((bits >> 8) & 255), std::int32_t((bits >> 16) & 255),
                  std::int32_t(bits >> 24)};
    return __builtin_convertvector(v, V4);
}

inline void store(std::uint8_t* p, V4 v)
{
    const V4 zero = {0, 0, 0, 0}, top = {255, 255, 255, 255}, half = {0.5f, 0.5f, 0.5f, 0.5f};
    v += half;
    v = v < zero ? zero : v;
    v = v > top ? top : v;
    const I4 i = __builtin_convertvector(v, I4);
    const std::uint32_t bits = std::uint32_t(i[0]) | std::uint32_t(i[1]) << 8 | std::uint32_t(i[2]) << 16 |
                               std::uint32_t(i[3]) << 24;
    std::memcpy(p, &bits, 4);
}

// The taps of one output pixel without its zero weights at either end.
struct Span {
    int first = 0, count = 0;
};

std::vector<Span> trimmed(const AxisTaps& t)
{
    std::vector<Span> spans(std::size_t(t.count));
    for (int i = 0; i < t.count; ++i) {
        const float* w = t.weight.data() + std::size_t(i) * t.taps;
        int a = 0, b = t.taps;
        while (a < b && w[a] == 0)
            ++a;
        while (b > a && w[b - 1] == 0)
            --b;
        spans[std::size_t(i)] = {a, b - a};
    }
    return spans;
}

} // namespace

void resampleSeparable(const std::uint8_t* source, int sourceWidth, int sourceHeight,
                       std::ptrdiff_t sourceStride, const AxisTaps& horizontal, const AxisTaps& vertical,
                       std::uint8_t* target, std::ptrdiff_t targetStride, std::vector<float>& scratch)
{
    if (horizontal.count <= 0 || vertical.count <= 0 || sourceWidth <= 0 || sourceHeight <= 0)
        return;
    const int width = horizontal.count;
    const int ht = horizontal.taps;
    const int vt = vertical.taps;
    const std::vector<Span> hs = trimmed(horizontal), vs = trimmed(vertical);
    // Bands of output rows keep the horizontal pass's rows small; each
    // source row of a band is filtered once.
    constexpr int kBand = 64;
    std::vector<const V4*> in(std::size_t(std::max(vt, 1)));
    std::vector<float> w(in.size());
    for (int band = 0; band < vertical.count; band += kBand) {
        const int bandEnd = std::min(vertical.count, band + kBand);
        int rowLow = sourceHeight, rowHigh = -1;
        for (int j = band; j < bandEnd; ++j)
            for (int k = vs[std::size_t(j)].first; k < vs[std::size_t(j)].first + vs[std::size_t(j)].count;
                 ++k) {
                rowLow = std::min(rowLow, int(vertical.index[std::size_t(j) * vt + k]));
                rowHigh = std::max(rowHigh, int(vertical.index[std::size_t(j) * vt + k]));
            }
        if (rowHigh < rowLow) {
            rowLow = 0;
            rowHigh = 0;
        }
        const int rows = rowHigh - rowLow + 1;
        // Four floats per pixel, 16-byte aligned (a float vector's own).
        scratch.resize(std::size_t(rows) * width * 4 + 4);
        V4* lines = reinterpret_cast<V4*>((reinterpret_cast<std::uintptr_t>(scratch.data()) + 15) &
                                          ~std::uintptr_t(15));
        for (int r = 0; r < rows; ++r) {
            const std::uint8_t* row = source + std::ptrdiff_t(rowLow + r) * sourceStride;
            V4* out = lines + std::size_t(r) * width;
            for (int i = 0; i < width; ++i) {
                const Span span = hs[std::size_t(i)];
                const std::int32_t* index = horizontal.index.data() + std::size_t(i) * ht + span.first;
                const float* weight = horizontal.weight.data() + std::size_t(i) * ht + span.first;
                V4 sum = {0, 0, 0, 0};
                for (int k = 0; k < span.count; ++k)
                    sum += weight[k] * load(row + std::size_t(index[k]) * 4);
                out[i] = sum;
            }
        }
        for (int j = band; j < bandEnd; ++j) {
            const Span span = vs[std::size_t(j)];
            const std::int32_t* index = vertical.index.data() + std::size_t(j) * vt + span.first;
            const float* weight = vertical.weight.data() + std::size_t(j) * vt + span.first;
            const int n = span.count;
            for (int k = 0; k < n; ++k) {
                in[k] = lines + std::size_t(index[k] - rowLow) * width;
                w[k] = weight[k];
            }
            std::uint8_t* out = target + std::ptrdiff_t(j) * targetStride;
            for (int i = 0; i < width; ++i) {
                V4 sum = {0, 0, 0, 0};
                for (int k = 0; k < n; ++k)
                    sum += w[k] * in[k][i];
                store(out + std::size_t(i) * 4, sum);
            }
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
