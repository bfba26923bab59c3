#include "Resample.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>

#ifdef __SSE2__
#include <immintrin.h>
#endif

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

// The kernel of 2, 3 and 5 lobes sampled finely, read with linear
// interpolation: within 1e-7 of the sines, far below the 14-bit weights, and
// a frame's taps cost no sines.
class KernelTable {
public:
    explicit KernelTable(int lobes) : m_lobes(lobes), m_values(std::size_t(lobes) * kSteps + 2)
    {
        for (std::size_t i = 0; i < m_values.size(); ++i)
            m_values[i] = lanczos(double(i) / kSteps, lobes);
    }

    double operator()(double x) const
    {
        x = std::fabs(x) * kSteps;
        if (x >= double(m_lobes) * kSteps)
            return 0;
        const std::size_t i = std::size_t(x);
        const double f = x - double(i);
        return m_values[i] + (m_values[i + 1] - m_values[i]) * f;
    }

private:
    static constexpr int kSteps = 8192;
    int m_lobes;
    std::vector<double> m_values;
};

// The table of 2, 3 or 5 lobes, else none.
const KernelTable* kernelTable(int lobes)
{
    static const KernelTable two(2), three(3), five(5);
    return lobes == 2 ? &two : lobes == 3 ? &three : lobes == 5 ? &five : nullptr;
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
    const KernelTable* table = kernelTable(lobes);
    for (int i = 0; i < taps.count; ++i) {
        const double centre = offset + (i + 0.5) * scale;
        const int first = int(std::floor(centre - support));
        double sum = 0;
        for (int k = 0; k < taps.taps; ++k) {
            const int s = first + k;
            const double x = (s + 0.5 - centre) / stretch;
            const double w = table ? (*table)(x) : lanczos(x, lobes);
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

#ifndef __SSE2__
void useBaselineResample(bool) {}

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

#else
namespace {

// Weights in 14 fractional bits, paired for pmaddwd: pair p of a pixel holds
// (w[2p], w[2p + 1]) four times; an odd last tap is paired with a zero.
// Each pixel's weights sum to exactly 1 << 14, so flat areas stay exact.
struct FixedTaps {
    std::vector<Span> spans;                         // in pairs
    std::vector<std::int32_t> index;                 // two per pair
    std::vector<std::array<std::int16_t, 8>> weight; // one per pair
    int pairs = 0;                                   // per pixel, the largest
};

FixedTaps fixedTaps(const AxisTaps& t)
{
    FixedTaps f;
    const std::vector<Span> spans = trimmed(t);
    for (const Span& s : spans)
        f.pairs = std::max(f.pairs, (s.count + 1) / 2);
    f.spans.resize(spans.size());
    f.index.assign(std::size_t(t.count) * f.pairs * 2, 0);
    f.weight.assign(std::size_t(t.count) * f.pairs, {});
    std::vector<int> w;
    for (int i = 0; i < t.count; ++i) {
        const Span s = spans[std::size_t(i)];
        w.resize(std::size_t(s.count));
        int sum = 0, largest = 0;
        for (int k = 0; k < s.count; ++k) {
            w[std::size_t(k)] = int(std::lround(t.weight[std::size_t(i) * t.taps + s.first + k] * 16384.0f));
            sum += w[std::size_t(k)];
            if (std::abs(w[std::size_t(k)]) > std::abs(w[std::size_t(largest)]))
                largest = k;
        }
        if (s.count > 0)
            w[std::size_t(largest)] += 16384 - sum;
        const int pairs = (s.count + 1) / 2;
        f.spans[std::size_t(i)] = {0, pairs};
        for (int p = 0; p < pairs; ++p) {
            const int k0 = 2 * p, k1 = std::min(2 * p + 1, s.count - 1);
            const std::int16_t w0 = std::int16_t(w[std::size_t(k0)]),
                               w1 = k1 == k0 ? std::int16_t(0) : std::int16_t(w[std::size_t(k1)]);
            const std::size_t at = std::size_t(i) * f.pairs + p;
            f.index[at * 2] = t.index[std::size_t(i) * t.taps + s.first + k0];
            f.index[at * 2 + 1] = t.index[std::size_t(i) * t.taps + s.first + k1];
            f.weight[at] = {w0, w1, w0, w1, w0, w1, w0, w1};
        }
    }
    return f;
}

inline __m128i pixelPair(const std::uint8_t* row, std::int32_t a, std::int32_t b)
{
    std::int32_t pa, pb;
    std::memcpy(&pa, row + std::size_t(a) * 4, 4);
    std::memcpy(&pb, row + std::size_t(b) * 4, 4);
    // b0 b1 g0 g1 r0 r1 a0 a1 as 16-bit lanes
    return _mm_unpacklo_epi8(_mm_unpacklo_epi8(_mm_cvtsi32_si128(pa), _mm_cvtsi32_si128(pb)),
                             _mm_setzero_si128());
}

// The source rows a band of output rows reads.
std::pair<int, int> bandRows(const FixedTaps& v, int band, int bandEnd, int sourceHeight)
{
    int rowLow = sourceHeight, rowHigh = -1;
    for (int j = band; j < bandEnd; ++j)
        for (int p = 0; p < v.spans[std::size_t(j)].count; ++p)
            for (int e = 0; e < 2; ++e) {
                const int r = v.index[(std::size_t(j) * v.pairs + p) * 2 + e];
                rowLow = std::min(rowLow, r);
                rowHigh = std::max(rowHigh, r);
            }
    if (rowHigh < rowLow)
        return {0, 0};
    return {rowLow, rowHigh};
}

// The horizontal pass's rows of a band in the float scratch: 16-bit values,
// 32-byte aligned.
std::int16_t* bandLines(std::vector<float>& scratch, int rows, std::size_t rowValues)
{
    scratch.resize((std::size_t(rows) * rowValues * 2 + 32) / 4 + 8);
    return reinterpret_cast<std::int16_t*>((reinterpret_cast<std::uintptr_t>(scratch.data()) + 31) &
                                           ~std::uintptr_t(31));
}

// One output pixel of the horizontal pass, with 6 fractional bits.
inline __m128i horizontalPixel(const std::uint8_t* row, const FixedTaps& h, int i)
{
    const std::size_t at = std::size_t(i) * h.pairs;
    __m128i sum = _mm_setzero_si128();
    for (int p = 0; p < h.spans[std::size_t(i)].count; ++p) {
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h.weight[at + p].data()));
        sum = _mm_add_epi32(
            sum, _mm_madd_epi16(pixelPair(row, h.index[(at + p) * 2], h.index[(at + p) * 2 + 1]), w));
    }
    return _mm_srai_epi32(_mm_add_epi32(sum, _mm_set1_epi32(128)), 8);
}

// Output pixels [first, end) of the horizontal pass, in pairs (an odd last
// one beside zeros).
inline void horizontalPixels(const std::uint8_t* row, const FixedTaps& h, std::int16_t* out, int first,
                             int end)
{
    int i = first;
    for (; i + 1 < end; i += 2)
        _mm_store_si128(reinterpret_cast<__m128i*>(out + std::size_t(i) * 4),
                        _mm_packs_epi32(horizontalPixel(row, h, i), horizontalPixel(row, h, i + 1)));
    if (i < end)
        _mm_store_si128(reinterpret_cast<__m128i*>(out + std::size_t(i) * 4),
                        _mm_packs_epi32(horizontalPixel(row, h, i), _mm_setzero_si128()));
}

// Two output pixels of the vertical pass (one when x is the last), as bytes.
inline void verticalPair(const std::int16_t* const* r0, const std::int16_t* const* r1,
                         const std::array<std::int16_t, 8>* w, int pairs, int x, int width, std::uint8_t* out)
{
    __m128i lo = _mm_setzero_si128(), hi = _mm_setzero_si128();
    for (int p = 0; p < pairs; ++p) {
        const __m128i a = _mm_load_si128(reinterpret_cast<const __m128i*>(r0[p] + std::size_t(x) * 4));
        const __m128i b = _mm_load_si128(reinterpret_cast<const __m128i*>(r1[p] + std::size_t(x) * 4));
        const __m128i wp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w[p].data()));
        lo = _mm_add_epi32(lo, _mm_madd_epi16(_mm_unpacklo_epi16(a, b), wp));
        hi = _mm_add_epi32(hi, _mm_madd_epi16(_mm_unpackhi_epi16(a, b), wp));
    }
    const __m128i round20 = _mm_set1_epi32(1 << 19);
    lo = _mm_srai_epi32(_mm_add_epi32(lo, round20), 20);
    hi = _mm_srai_epi32(_mm_add_epi32(hi, round20), 20);
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(lo, hi), _mm_setzero_si128());
    const std::int64_t both = _mm_cvtsi128_si64(bytes);
    std::memcpy(out + std::size_t(x) * 4, &both, x + 1 < width ? 8 : 4);
}

// The row pointers and weights of output row j's vertical taps.
struct VerticalRow {
    std::vector<const std::int16_t*> r0, r1;
    std::vector<std::array<std::int16_t, 8>> w;
    int pairs = 0;

    void set(const FixedTaps& v, int j, const std::int16_t* lines, int rowLow, std::size_t rowValues)
    {
        const std::size_t at = std::size_t(j) * v.pairs;
        pairs = v.spans[std::size_t(j)].count;
        r0.resize(std::size_t(pairs));
        r1.resize(std::size_t(pairs));
        w.resize(std::size_t(pairs));
        for (int p = 0; p < pairs; ++p) {
            r0[std::size_t(p)] = lines + std::size_t(v.index[(at + p) * 2] - rowLow) * rowValues;
            r1[std::size_t(p)] = lines + std::size_t(v.index[(at + p) * 2 + 1] - rowLow) * rowValues;
            w[std::size_t(p)] = v.weight[at + p];
        }
    }
};

// Source rows the horizontal pass takes at once (their taps are the same).
constexpr int kRowsAtOnce = 8;

// The band loop of both instruction sets: `horizontal(row, stride, count,
// out, outValues)` makes the 16-bit rows of up to kRowsAtOnce source rows a
// band of output rows reads, then `vertical(taps, out)` each output row of
// the band.
template <class Horizontal, class Vertical>
void resampleBands(const std::uint8_t* source, int sourceHeight, std::ptrdiff_t sourceStride,
                   const FixedTaps& v, int width, int height, std::uint8_t* target,
                   std::ptrdiff_t targetStride, std::vector<float>& scratch, Horizontal horizontal,
                   Vertical vertical)
{
    // A row of the horizontal pass: four 16-bit values a pixel, padded to
    // whole pairs of pixels.
    const std::size_t rowValues = std::size_t(width + 1) / 2 * 8;
    constexpr int kBand = 64;
    // The scratch holds the largest band, so it stays in place while the
    // rows two bands share move to the front instead of being made again.
    int most = 1;
    for (int band = 0; band < height; band += kBand) {
        const auto [rowLow, rowHigh] = bandRows(v, band, std::min(height, band + kBand), sourceHeight);
        most = std::max(most, rowHigh - rowLow + 1);
    }
    std::int16_t* lines = bandLines(scratch, most, rowValues);
    int madeLow = 0, madeHigh = -1; // the source rows now at the front
    VerticalRow taps;
    for (int band = 0; band < height; band += kBand) {
        const int bandEnd = std::min(height, band + kBand);
        const auto [rowLow, rowHigh] = bandRows(v, band, bandEnd, sourceHeight);
        const int rows = rowHigh - rowLow + 1;
        int kept = 0;
        if (rowLow >= madeLow && rowLow <= madeHigh) {
            kept = std::min(madeHigh, rowHigh) - rowLow + 1;
            std::memmove(lines, lines + std::size_t(rowLow - madeLow) * rowValues,
                         std::size_t(kept) * rowValues * sizeof(std::int16_t));
        }
        for (int r = kept; r < rows; r += kRowsAtOnce)
            horizontal(source + std::ptrdiff_t(rowLow + r) * sourceStride, sourceStride,
                       std::min(kRowsAtOnce, rows - r), lines + std::size_t(r) * rowValues, rowValues);
        madeLow = rowLow;
        madeHigh = rowHigh;
        for (int j = band; j < bandEnd; ++j) {
            taps.set(v, j, lines, rowLow, rowValues);
            vertical(taps, target + std::ptrdiff_t(j) * targetStride);
        }
    }
}

// Fixed point on SSE2 (every x86-64): 14-bit weights, the horizontal pass
// kept with 6 fractional bits in 16-bit lanes, two taps per pmaddwd.
void resampleBaseline(const std::uint8_t* source, int sourceHeight, std::ptrdiff_t sourceStride,
                      const FixedTaps& h, const FixedTaps& v, int width, int height, std::uint8_t* target,
                      std::ptrdiff_t targetStride, std::vector<float>& scratch)
{
    resampleBands(
        source, sourceHeight, sourceStride, v, width, height, target, targetStride, scratch,
        [&](const std::uint8_t* row, std::ptrdiff_t stride, int count, std::int16_t* out,
            std::size_t values) {
            for (int r = 0; r < count; ++r)
                horizontalPixels(row + r * stride, h, out + r * values, 0, width);
        },
        [&](const VerticalRow& taps, std::uint8_t* out) {
            for (int x = 0; x < width; x += 2)
                verticalPair(taps.r0.data(), taps.r1.data(), taps.w.data(), taps.pairs, x, width, out);
        });
}

// Four output pixels of the vertical pass from their sums, as bytes.
__attribute__((target("avx2"))) inline void storeFour(__m256i lo, __m256i hi, std::uint8_t* out)
{
    const __m256i round20 = _mm256_set1_epi32(1 << 19);
    lo = _mm256_srai_epi32(_mm256_add_epi32(lo, round20), 20);
    hi = _mm256_srai_epi32(_mm256_add_epi32(hi, round20), 20);
    // (x, x + 1 | x + 2, x + 3) in the low half of each lane.
    const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(lo, hi), _mm256_setzero_si256());
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm256_castsi256_si128(_mm256_permute4x64_epi64(bytes, 0x08)));
}

// An output row of the vertical pass on AVX2, four pixels at a time.
__attribute__((target("avx2"))) void verticalRowAvx2(const VerticalRow& taps, int width, std::uint8_t* out)
{
    const __m256i zero = _mm256_setzero_si256();
    int x = 0;
    for (; x + 3 < width; x += 4) {
        __m256i lo = zero, hi = zero;
        for (int p = 0; p < taps.pairs; ++p) {
            const __m256i w = _mm256_broadcastsi128_si256(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(taps.w[std::size_t(p)].data())));
            const __m256i a =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(taps.r0[std::size_t(p)] + x * 4));
            const __m256i b =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(taps.r1[std::size_t(p)] + x * 4));
            lo = _mm256_add_epi32(lo, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), w));
            hi = _mm256_add_epi32(hi, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), w));
        }
        storeFour(lo, hi, out + std::size_t(x) * 4);
    }
    for (; x < width; x += 2)
        verticalPair(taps.r0.data(), taps.r1.data(), taps.w.data(), taps.pairs, x, width, out);
}

// Source pixels e and e + 1 side by side as 16-bit values, for e in
// [first, last]: b(e) b(e + 1) g(e) g(e + 1) r(e) r(e + 1) a(e) a(e + 1), the
// order pmaddwd pairs them in, so the horizontal pass reads its taps without
// shuffles. `last` + 1 lies inside the row.
__attribute__((target("avx2"))) void interleavePairs(const std::uint8_t* row, int first, int last,
                                                     std::int16_t* pairs)
{
    int e = first;
    for (; e + 4 <= last; e += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + std::size_t(e) * 4));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + std::size_t(e) * 4 + 4));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pairs + std::size_t(e) * 8),
                            _mm256_cvtepu8_epi16(_mm_unpacklo_epi8(a, b)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pairs + std::size_t(e) * 8 + 16),
                            _mm256_cvtepu8_epi16(_mm_unpackhi_epi8(a, b)));
    }
    for (; e <= last; ++e)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pairs + std::size_t(e) * 8), pixelPair(row, e, e + 1));
}

// Pixels i and i + 1 of the horizontal pass (both of them runs) from the
// interleaved row, one a lane: P pairs of taps (0: `count` of them).
template <int P>
__attribute__((target("avx2"))) inline __m256i
twoFromPairs(const std::int16_t* pairs, const std::int32_t* start, const std::array<std::int16_t, 16>* w,
             int i, int count)
{
    const int n = P > 0 ? P : count;
    const std::int16_t* a = pairs + std::size_t(start[i]) * 8;
    const std::int16_t* b = pairs + std::size_t(start[i + 1]) * 8;
    __m256i sum = _mm256_setzero_si256();
    for (int p = 0; p < n; ++p) {
        const __m256i x = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 16 * p))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 16 * p)), 1);
        sum = _mm256_add_epi32(
            sum, _mm256_madd_epi16(x, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w[p].data()))));
    }
    return _mm256_srai_epi32(_mm256_add_epi32(sum, _mm256_set1_epi32(128)), 8);
}

// A row of the horizontal pass on AVX2 from its interleaved pairs, four
// output pixels at a time where all four have runs of taps, the rest as on
// the baseline: the same sums as the baseline.
template <int P>
__attribute__((target("avx2"))) void horizontalFromPairs(const std::uint8_t* row, const std::int16_t* pairs,
                                                         const FixedTaps& h, const std::int32_t* start,
                                                         const std::array<std::int16_t, 16>* wide, int slots,
                                                         int width, std::int16_t* out)
{
    int i = 0;
    for (; i + 3 < width; i += 4) {
        if (start[i] >= 0 && start[i + 1] >= 0 && start[i + 2] >= 0 && start[i + 3] >= 0) {
            const std::array<std::int16_t, 16>* w = wide + std::size_t(i / 2) * slots;
            // packs works lane by lane: (i, i + 2 | i + 1, i + 3).
            const __m256i packed =
                _mm256_packs_epi32(twoFromPairs<P>(pairs, start, w, i, h.pairs),
                                   twoFromPairs<P>(pairs, start, w + slots, i + 2, h.pairs));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + std::size_t(i) * 4),
                                _mm256_permute4x64_epi64(packed, 0xd8));
        } else {
            horizontalPixels(row, h, out, i, i + 4);
        }
    }
    horizontalPixels(row, h, out, i, width);
}

// Up to kRowsAtOnce rows of the horizontal pass from their interleaved
// pairs with P pairs of taps fixed at compile time: the weights of four
// output pixels are loaded once for all the rows.
template <int P>
__attribute__((target("avx2"))) void
horizontalRowsFromPairs(const std::uint8_t* row, std::ptrdiff_t stride, int count, const std::int16_t* pairs,
                        std::size_t pairValues, const FixedTaps& h, const std::int32_t* start,
                        const std::array<std::int16_t, 16>* wide, int width, std::int16_t* out,
                        std::size_t values)
{
    const __m256i round = _mm256_set1_epi32(128);
    int i = 0;
    for (; i + 3 < width; i += 4) {
        if (start[i] < 0 || start[i + 1] < 0 || start[i + 2] < 0 || start[i + 3] < 0) {
            for (int r = 0; r < count; ++r)
                horizontalPixels(row + r * stride, h, out + r * values, i, i + 4);
            continue;
        }
        __m256i w[2][P];
#pragma GCC unroll 2
        for (int q = 0; q < 2; ++q)
#pragma GCC unroll 4
            for (int p = 0; p < P; ++p)
                w[q][p] = _mm256_loadu_si256(
                    reinterpret_cast<const __m256i*>(wide[std::size_t(i / 2 + q) * P + p].data()));
        std::size_t at[4];
        for (int k = 0; k < 4; ++k)
            at[k] = std::size_t(start[i + k]) * 8;
        for (int r = 0; r < count; ++r) {
            const std::int16_t* in = pairs + r * pairValues;
            __m256i sum[2];
#pragma GCC unroll 2
            for (int q = 0; q < 2; ++q) {
                const std::int16_t* a = in + at[2 * q];
                const std::int16_t* b = in + at[2 * q + 1];
                __m256i total = _mm256_setzero_si256();
#pragma GCC unroll 4
                for (int p = 0; p < P; ++p) {
                    const __m256i x = _mm256_inserti128_si256(
                        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 16 * p))),
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 16 * p)), 1);
                    total = _mm256_add_epi32(total, _mm256_madd_epi16(x, w[q][p]));
                }
                sum[q] = _mm256_srai_epi32(_mm256_add_epi32(total, round), 8);
            }
            // packs works lane by lane: (i, i + 2 | i + 1, i + 3).
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + r * values + std::size_t(i) * 4),
                                _mm256_permute4x64_epi64(_mm256_packs_epi32(sum[0], sum[1]), 0xd8));
        }
    }
    for (int r = 0; r < count; ++r)
        horizontalPixels(row + r * stride, h, out + r * values, i, width);
}

using PairsRows = void (*)(const std::uint8_t*, std::ptrdiff_t, int, const std::int16_t*, std::size_t,
                           const FixedTaps&, const std::int32_t*, const std::array<std::int16_t, 16>*, int,
                           std::int16_t*, std::size_t);

// The rows function for a pixel's largest count of tap pairs: small counts
// unrolled, none for larger ones.
PairsRows pairsRowsFor(int pairs)
{
    static constexpr PairsRows kUnrolled[] = {horizontalRowsFromPairs<1>, horizontalRowsFromPairs<2>,
                                              horizontalRowsFromPairs<3>, horizontalRowsFromPairs<4>};
    return pairs >= 1 && pairs <= 4 ? kUnrolled[pairs - 1] : nullptr;
}

// An output row of the vertical pass on AVX2 with P pairs of taps fixed at
// compile time: the weights in registers, eight pixels at a time.
template <int P>
__attribute__((target("avx2"))) void verticalRowsAvx2(const VerticalRow& taps, int width, std::uint8_t* out)
{
    const __m256i zero = _mm256_setzero_si256();
    __m256i w[P];
    const std::int16_t* r0[P];
    const std::int16_t* r1[P];
    for (int p = 0; p < P; ++p) {
        w[p] = _mm256_broadcastsi128_si256(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(taps.w[std::size_t(p)].data())));
        r0[p] = taps.r0[std::size_t(p)];
        r1[p] = taps.r1[std::size_t(p)];
    }
    int x = 0;
    for (; x + 7 < width; x += 8) {
        __m256i lo0 = zero, hi0 = zero, lo1 = zero, hi1 = zero;
        for (int p = 0; p < P; ++p) {
            const __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r0[p] + x * 4));
            const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r1[p] + x * 4));
            const __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r0[p] + x * 4 + 16));
            const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r1[p] + x * 4 + 16));
            lo0 = _mm256_add_epi32(lo0, _mm256_madd_epi16(_mm256_unpacklo_epi16(a0, b0), w[p]));
            hi0 = _mm256_add_epi32(hi0, _mm256_madd_epi16(_mm256_unpackhi_epi16(a0, b0), w[p]));
            lo1 = _mm256_add_epi32(lo1, _mm256_madd_epi16(_mm256_unpacklo_epi16(a1, b1), w[p]));
            hi1 = _mm256_add_epi32(hi1, _mm256_madd_epi16(_mm256_unpackhi_epi16(a1, b1), w[p]));
        }
        storeFour(lo0, hi0, out + std::size_t(x) * 4);
        storeFour(lo1, hi1, out + std::size_t(x) * 4 + 16);
    }
    for (; x + 3 < width; x += 4) {
        __m256i lo = zero, hi = zero;
        for (int p = 0; p < P; ++p) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r0[p] + x * 4));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r1[p] + x * 4));
            lo = _mm256_add_epi32(lo, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), w[p]));
            hi = _mm256_add_epi32(hi, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), w[p]));
        }
        storeFour(lo, hi, out + std::size_t(x) * 4);
    }
    for (; x < width; x += 2)
        verticalPair(taps.r0.data(), taps.r1.data(), taps.w.data(), taps.pairs, x, width, out);
}

// The vertical pass on AVX2: fixed tap counts unrolled, any other through
// the general row.
void verticalAvx2(const VerticalRow& taps, int width, std::uint8_t* out)
{
    using Row = void (*)(const VerticalRow&, int, std::uint8_t*);
    static constexpr Row kUnrolled[] = {verticalRowsAvx2<1>, verticalRowsAvx2<2>, verticalRowsAvx2<3>,
                                        verticalRowsAvx2<4>, verticalRowsAvx2<5>, verticalRowsAvx2<6>};
    if (taps.pairs >= 1 && taps.pairs <= 6)
        kUnrolled[taps.pairs - 1](taps, width, out);
    else
        verticalRowAvx2(taps, width, out);
}

// The same sums on AVX2. A pixel whose taps are whole source pixels in a
// row (all but a few at the edges) reads them two at a time from the row's
// interleaved pairs; the results are those of the baseline to the bit.
void resampleAvx2(const std::uint8_t* source, int sourceWidth, int sourceHeight, std::ptrdiff_t sourceStride,
                  const AxisTaps& horizontal, const FixedTaps& h, const FixedTaps& v, int width, int height,
                  std::uint8_t* target, std::ptrdiff_t targetStride, std::vector<float>& scratch)
{
    const std::vector<Span> spans = trimmed(horizontal);
    // Where each pixel's taps start, or -1 when they are not one run inside
    // the row; and the weights of pixel pairs (i, i + 1) side by side.
    std::vector<std::int32_t> start(std::size_t(width), -1);
    int first = sourceWidth, last = -1; // the interleaved pairs the runs read
    for (int i = 0; i < width; ++i) {
        const Span s = spans[std::size_t(i)];
        const std::int32_t* index = horizontal.index.data() + std::size_t(i) * horizontal.taps + s.first;
        bool run = s.count > 0 && index[0] >= 0 && index[0] + 2 * h.pairs <= sourceWidth;
        for (int k = 1; run && k < s.count; ++k)
            run = index[k] == index[0] + k;
        if (run) {
            start[std::size_t(i)] = index[0];
            first = std::min(first, index[0]);
            last = std::max(last, index[0] + 2 * h.pairs - 2);
        }
    }
    const int slots = std::max(1, h.pairs);
    std::vector<std::array<std::int16_t, 16>> wide(std::size_t((width + 1) / 2) * slots);
    for (int i = 0; i < width; ++i)
        for (int p = 0; p < h.pairs; ++p) {
            std::array<std::int16_t, 16>& w = wide[std::size_t(i / 2) * slots + p];
            std::copy_n(h.weight[std::size_t(i) * h.pairs + p].data(), 8, w.data() + (i & 1) * 8);
        }
    const std::size_t pairValues = std::size_t(std::max(0, last + 1)) * 8;
    const PairsRows rows = pairsRowsFor(h.pairs);
    // Only the entries a row writes are read: no need to clear them.
    const auto pairs = std::make_unique_for_overwrite<std::int16_t[]>(pairValues * (rows ? kRowsAtOnce : 1));
    resampleBands(
        source, sourceHeight, sourceStride, v, width, height, target, targetStride, scratch,
        [&](const std::uint8_t* in, std::ptrdiff_t stride, int count, std::int16_t* out, std::size_t values) {
            if (rows) {
                for (int r = 0; r < count && last >= first; ++r)
                    interleavePairs(in + r * stride, first, last, pairs.get() + r * pairValues);
                rows(in, stride, count, pairs.get(), pairValues, h, start.data(), wide.data(), width, out,
                     values);
                return;
            }
            for (int r = 0; r < count; ++r) {
                if (last >= first)
                    interleavePairs(in + r * stride, first, last, pairs.get());
                horizontalFromPairs<0>(in + r * stride, pairs.get(), h, start.data(), wide.data(), slots,
                                       width, out + r * values);
            }
        },
        [&](const VerticalRow& taps, std::uint8_t* out) { verticalAvx2(taps, width, out); });
}

bool g_baselineOnly = false;

} // namespace

void useBaselineResample(bool on)
{
    g_baselineOnly = on;
}

void resampleSeparable(const std::uint8_t* source, int sourceWidth, int sourceHeight,
                       std::ptrdiff_t sourceStride, const AxisTaps& horizontal, const AxisTaps& vertical,
                       std::uint8_t* target, std::ptrdiff_t targetStride, std::vector<float>& scratch)
{
    if (horizontal.count <= 0 || vertical.count <= 0 || sourceWidth <= 0 || sourceHeight <= 0)
        return;
    const FixedTaps h = fixedTaps(horizontal), v = fixedTaps(vertical);
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2 && !g_baselineOnly)
        resampleAvx2(source, sourceWidth, sourceHeight, sourceStride, horizontal, h, v, horizontal.count,
                     vertical.count, target, targetStride, scratch);
    else
        resampleBaseline(source, sourceHeight, sourceStride, h, v, horizontal.count, vertical.count, target,
                         targetStride, scratch);
}
#endif

std::vector<std::uint8_t> resizePicture(const std::uint8_t* source, int sourceWidth, int sourceHeight,
                                        std::ptrdiff_t sourceStride, int width, int height)
{
    std::vector<std::uint8_t> result(std::size_t(width) * height * 4);
    const AxisTaps h = makeAxisTaps(width, double(sourceWidth) / width, 0, sourceWidth, 5);
    const AxisTaps v = makeAxisTaps(height, double(sourceHeight) / height, 0, sourceHeight, 5);
    std::vector<float> scratch;
    resampleSeparable(source, sourceWidth, sourceHeight, sourceStride, h, v, result.data(),
                      std::ptrdiff_t(width) * 4, scratch);
    return result;
}

} // namespace vantel::engine
