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

// The source columns [low, high] the horizontal taps read, and the vertical
// pass makes: the pixels' own taps and the runs [start, start + 2 pairs) of
// the wide path.
struct Columns {
    int low = 0, high = -1;
};

Columns usedColumns(const FixedTaps& h, int sourceWidth)
{
    Columns c{sourceWidth, -1};
    for (std::size_t i = 0; i < h.spans.size(); ++i)
        for (int k = 0; k < h.spans[i].count * 2; ++k) {
            const int s = h.index[i * std::size_t(h.pairs) * 2 + std::size_t(k)];
            c.low = std::min(c.low, s);
            c.high = std::max(c.high, s);
        }
    return c;
}

// The 16-bit row of the vertical pass (four values a pixel, 6 fractional
// bits, indexed by source column) and what else a row needs, in the scratch:
// 32-byte aligned.
std::int16_t* scratchValues(std::vector<float>& scratch, std::size_t values)
{
    scratch.resize((values * 2 + 32) / 4 + 8);
    return reinterpret_cast<std::int16_t*>((reinterpret_cast<std::uintptr_t>(scratch.data()) + 31) &
                                           ~std::uintptr_t(31));
}

// The vertical taps of output row j: source row pointers, two a pair.
struct VerticalTaps {
    std::vector<const std::uint8_t*> r0, r1;
    const std::array<std::int16_t, 8>* w = nullptr;
    int pairs = 0;

    void set(const FixedTaps& v, int j, const std::uint8_t* source, std::ptrdiff_t stride)
    {
        const std::size_t at = std::size_t(j) * v.pairs;
        pairs = v.spans[std::size_t(j)].count;
        r0.resize(std::size_t(pairs));
        r1.resize(std::size_t(pairs));
        w = v.weight.data() + at;
        for (int p = 0; p < pairs; ++p) {
            r0[std::size_t(p)] = source + v.index[(at + p) * 2] * stride;
            r1[std::size_t(p)] = source + v.index[(at + p) * 2 + 1] * stride;
        }
    }
};

inline __m128i load4(const std::uint8_t* p)
{
    std::int32_t v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
}

// Vertical pass, baseline: source pixels [x, x + n) (n 1 or 2) of a row
// into the 16-bit row, with 6 fractional bits.
inline void verticalPixels(const VerticalTaps& t, int x, int n, std::int16_t* mid)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i lo = zero, hi = zero;
    for (int p = 0; p < t.pairs; ++p) {
        const std::uint8_t* a = t.r0[std::size_t(p)] + std::size_t(x) * 4;
        const std::uint8_t* b = t.r1[std::size_t(p)] + std::size_t(x) * 4;
        const __m128i va = n == 2 ? _mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)) : load4(a);
        const __m128i vb = n == 2 ? _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b)) : load4(b);
        // a and b of each channel side by side, as 16-bit lanes.
        const __m128i ab = _mm_unpacklo_epi8(va, vb);
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.w[p].data()));
        lo = _mm_add_epi32(lo, _mm_madd_epi16(_mm_unpacklo_epi8(ab, zero), w));
        hi = _mm_add_epi32(hi, _mm_madd_epi16(_mm_unpackhi_epi8(ab, zero), w));
    }
    const __m128i round = _mm_set1_epi32(128);
    const __m128i values = _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(lo, round), 8),
                                           _mm_srai_epi32(_mm_add_epi32(hi, round), 8));
    if (n == 2)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(mid + std::size_t(x) * 4), values);
    else
        _mm_storel_epi64(reinterpret_cast<__m128i*>(mid + std::size_t(x) * 4), values);
}

// Columns [low, high] of the vertical pass, two at a time.
inline void verticalColumns(const VerticalTaps& t, int low, int high, std::int16_t* mid)
{
    int x = low;
    for (; x + 1 <= high; x += 2)
        verticalPixels(t, x, 2, mid);
    if (x == high)
        verticalPixels(t, x, 1, mid);
}

// Pixels a and b of the 16-bit row, each channel's two values side by side.
inline __m128i midPair(const std::int16_t* mid, std::int32_t a, std::int32_t b)
{
    return _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(mid + std::size_t(a) * 4)),
                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(mid + std::size_t(b) * 4)));
}

// One output pixel of the horizontal pass, 20 fractional bits dropped.
inline __m128i horizontalPixel(const std::int16_t* mid, const FixedTaps& h, int i)
{
    const std::size_t at = std::size_t(i) * h.pairs;
    __m128i sum = _mm_setzero_si128();
    for (int p = 0; p < h.spans[std::size_t(i)].count; ++p) {
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h.weight[at + p].data()));
        sum = _mm_add_epi32(
            sum, _mm_madd_epi16(midPair(mid, h.index[(at + p) * 2], h.index[(at + p) * 2 + 1]), w));
    }
    return _mm_srai_epi32(_mm_add_epi32(sum, _mm_set1_epi32(1 << 19)), 20);
}

// Output pixels [first, end) of the horizontal pass as bytes, in pairs.
inline void horizontalPixels(const std::int16_t* mid, const FixedTaps& h, std::uint8_t* out, int first,
                             int end)
{
    int i = first;
    for (; i + 1 < end; i += 2) {
        const __m128i v = _mm_packs_epi32(horizontalPixel(mid, h, i), horizontalPixel(mid, h, i + 1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + std::size_t(i) * 4),
                         _mm_packus_epi16(v, _mm_setzero_si128()));
    }
    if (i < end) {
        const __m128i v = _mm_packs_epi32(horizontalPixel(mid, h, i), _mm_setzero_si128());
        const std::int32_t bytes = _mm_cvtsi128_si32(_mm_packus_epi16(v, _mm_setzero_si128()));
        std::memcpy(out + std::size_t(i) * 4, &bytes, 4);
    }
}

// Fixed point on SSE2 (every x86-64): 14-bit weights, the vertical pass
// first, each output row's source rows into one 16-bit row with 6
// fractional bits, two taps per pmaddwd; then that row across.
void resampleBaseline(const std::uint8_t* source, int sourceWidth, std::ptrdiff_t sourceStride,
                      const FixedTaps& h, const FixedTaps& v, int width, int height, std::uint8_t* target,
                      std::ptrdiff_t targetStride, std::vector<float>& scratch)
{
    const Columns c = usedColumns(h, sourceWidth);
    std::int16_t* mid = scratchValues(scratch, std::size_t(sourceWidth) * 4);
    VerticalTaps taps;
    for (int j = 0; j < height; ++j) {
        taps.set(v, j, source, sourceStride);
        verticalColumns(taps, c.low, c.high, mid);
        horizontalPixels(mid, h, target + std::ptrdiff_t(j) * targetStride, 0, width);
    }
}

// Vertical sums with 6 of their 14 fractional bits kept.
__attribute__((target("avx2"))) inline __m256i scaled(__m256i v)
{
    return _mm256_srai_epi32(_mm256_add_epi32(v, _mm256_set1_epi32(128)), 8);
}

// The vertical pass on AVX2 with P pairs of taps fixed at compile time (0:
// any count): eight source pixels at a time, the same sums as the baseline.
template <int P>
__attribute__((target("avx2"))) void verticalAvx2(const VerticalTaps& t, int low, int high, std::int16_t* mid)
{
    const int n = P > 0 ? P : t.pairs;
    constexpr int kHeld = P > 0 ? P : 1;
    __m256i held[kHeld];
    if (P > 0)
        for (int p = 0; p < P; ++p)
            held[p] =
                _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t.w[p].data())));
    const __m256i zero = _mm256_setzero_si256();
    int x = low;
    for (; x + 7 <= high; x += 8) {
        // Pixels (x + k | x + k + 4) of each sum.
        __m256i s0 = zero, s1 = zero, s2 = zero, s3 = zero;
        for (int p = 0; p < n; ++p) {
            const __m256i w = P > 0 ? held[P > 0 ? p : 0]
                                    : _mm256_broadcastsi128_si256(
                                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.w[p].data())));
            const __m256i a =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t.r0[std::size_t(p)] + x * 4));
            const __m256i b =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t.r1[std::size_t(p)] + x * 4));
            // a and b of each channel side by side: (x, x + 1 | x + 4, x + 5) and (x + 2, x + 3 | x + 6, x +
            // 7).
            const __m256i lo = _mm256_unpacklo_epi8(a, b), hi = _mm256_unpackhi_epi8(a, b);
            s0 = _mm256_add_epi32(s0, _mm256_madd_epi16(_mm256_unpacklo_epi8(lo, zero), w));
            s1 = _mm256_add_epi32(s1, _mm256_madd_epi16(_mm256_unpackhi_epi8(lo, zero), w));
            s2 = _mm256_add_epi32(s2, _mm256_madd_epi16(_mm256_unpacklo_epi8(hi, zero), w));
            s3 = _mm256_add_epi32(s3, _mm256_madd_epi16(_mm256_unpackhi_epi8(hi, zero), w));
        }
        // (x, x + 1 | x + 4, x + 5) and (x + 2, x + 3 | x + 6, x + 7) as 16-bit values.
        const __m256i first = _mm256_packs_epi32(scaled(s0), scaled(s1));
        const __m256i second = _mm256_packs_epi32(scaled(s2), scaled(s3));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(mid + std::size_t(x) * 4),
                            _mm256_permute2x128_si256(first, second, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(mid + std::size_t(x) * 4 + 16),
                            _mm256_permute2x128_si256(first, second, 0x31));
    }
    verticalColumns(t, x, high, mid);
}

// Source pixels e and e + 1 of the 16-bit row side by side, for e in
// [first, last]: b(e) b(e + 1) g(e) g(e + 1) r(e) r(e + 1) a(e) a(e + 1), the
// order pmaddwd pairs them in, so the horizontal pass reads its taps without
// shuffles. `last` + 1 is a column of the row.
__attribute__((target("avx2"))) void interleavePairs(const std::int16_t* mid, int first, int last,
                                                     std::int16_t* pairs)
{
    int e = first;
    for (; e + 4 <= last; e += 4) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mid + std::size_t(e) * 4));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mid + std::size_t(e) * 4 + 4));
        // lo: (e | e + 2), hi: (e + 1 | e + 3).
        const __m256i lo = _mm256_unpacklo_epi16(a, b), hi = _mm256_unpackhi_epi16(a, b);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pairs + std::size_t(e) * 8),
                            _mm256_permute2x128_si256(lo, hi, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pairs + std::size_t(e) * 8 + 16),
                            _mm256_permute2x128_si256(lo, hi, 0x31));
    }
    for (; e <= last; ++e)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pairs + std::size_t(e) * 8), midPair(mid, e, e + 1));
}

// The horizontal pass on AVX2 of R rows with P pairs of taps fixed at
// compile time (0: `h.pairs` of them), four output pixels at a time where all
// four have runs of taps in the interleaved rows (their weights loaded once
// for the R rows), the rest as on the baseline.
template <int P, int R>
__attribute__((target("avx2"))) void
horizontalAvx2(const std::int16_t* const* mid, const std::int16_t* const* pairs, const FixedTaps& h,
               const std::int32_t* start, const std::array<std::int16_t, 16>* wide, int width,
               std::uint8_t* const* out)
{
    const int n = P > 0 ? P : h.pairs;
    const int slots = std::max(1, h.pairs);
    const __m256i round = _mm256_set1_epi32(1 << 19);
    // Pixels (i, i + 2, i + 1, i + 3) as dwords after the packs, in order.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    int i = 0;
    for (; i + 3 < width; i += 4) {
        if (start[i] < 0 || start[i + 1] < 0 || start[i + 2] < 0 || start[i + 3] < 0) {
            for (int r = 0; r < R; ++r)
                horizontalPixels(mid[r], h, out[r], i, i + 4);
            continue;
        }
        __m256i sum[R][2];
#pragma GCC unroll 2
        for (int q = 0; q < 2; ++q) {
            const std::array<std::int16_t, 16>* w = wide + std::size_t(i / 2 + q) * slots;
            const std::size_t a = std::size_t(start[i + 2 * q]) * 8,
                              b = std::size_t(start[i + 2 * q + 1]) * 8;
            __m256i total[R];
            for (int r = 0; r < R; ++r)
                total[r] = _mm256_setzero_si256();
#pragma GCC unroll 4
            for (int p = 0; p < n; ++p) {
                const __m256i wp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w[p].data()));
                for (int r = 0; r < R; ++r) {
                    const __m256i x = _mm256_inserti128_si256(
                        _mm256_castsi128_si256(
                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs[r] + a + 16 * p))),
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs[r] + b + 16 * p)), 1);
                    total[r] = _mm256_add_epi32(total[r], _mm256_madd_epi16(x, wp));
                }
            }
            for (int r = 0; r < R; ++r)
                sum[r][q] = _mm256_srai_epi32(_mm256_add_epi32(total[r], round), 20);
        }
        // packs and packus work lane by lane: (i, i + 2 | i + 1, i + 3).
        for (int r = 0; r < R; ++r) {
            const __m256i bytes =
                _mm256_packus_epi16(_mm256_packs_epi32(sum[r][0], sum[r][1]), _mm256_setzero_si256());
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out[r] + std::size_t(i) * 4),
                             _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(bytes, order)));
        }
    }
    for (int r = 0; r < R; ++r)
        horizontalPixels(mid[r], h, out[r], i, width);
}

using VerticalRow = void (*)(const VerticalTaps&, int, int, std::int16_t*);
using HorizontalRows = void (*)(const std::int16_t* const*, const std::int16_t* const*, const FixedTaps&,
                                const std::int32_t*, const std::array<std::int16_t, 16>*, int,
                                std::uint8_t* const*);

// Output rows the horizontal pass takes at once (their taps are the same).
constexpr int kRowsAtOnce = 2;

// The same sums on AVX2. A pixel whose taps are whole source pixels in a
// row (all but a few at the edges) reads them two at a time from the row's
// interleaved pairs; the results are those of the baseline to the bit.
void resampleAvx2(const std::uint8_t* source, int sourceWidth, std::ptrdiff_t sourceStride,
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
    // The vertical pass makes the columns the pixels' taps and the runs
    // read.
    Columns c = usedColumns(h, sourceWidth);
    if (last >= first) {
        c.low = std::min(c.low, first);
        c.high = std::max(c.high, last + 1);
    }
    const std::size_t midValues = (std::size_t(sourceWidth) * 4 + 15) / 16 * 16;
    const std::size_t pairValues = (std::size_t(std::max(0, last + 1)) * 8 + 15) / 16 * 16;
    std::int16_t* values = scratchValues(scratch, (midValues + pairValues) * kRowsAtOnce);
    const std::int16_t* mid[kRowsAtOnce];
    const std::int16_t* pairs[kRowsAtOnce];
    for (int r = 0; r < kRowsAtOnce; ++r) {
        mid[r] = values + std::size_t(r) * (midValues + pairValues);
        pairs[r] = mid[r] + midValues;
    }
    static constexpr VerticalRow kVertical[] = {verticalAvx2<0>, verticalAvx2<1>, verticalAvx2<2>,
                                                verticalAvx2<3>, verticalAvx2<4>, verticalAvx2<5>,
                                                verticalAvx2<6>};
    static constexpr HorizontalRows kOne[] = {horizontalAvx2<0, 1>, horizontalAvx2<1, 1>,
                                              horizontalAvx2<2, 1>, horizontalAvx2<3, 1>,
                                              horizontalAvx2<4, 1>};
    static constexpr HorizontalRows kTwo[] = {horizontalAvx2<0, 2>, horizontalAvx2<1, 2>,
                                              horizontalAvx2<2, 2>, horizontalAvx2<3, 2>,
                                              horizontalAvx2<4, 2>};
    const int unrolled = h.pairs >= 1 && h.pairs <= 4 ? h.pairs : 0;
    VerticalTaps taps;
    for (int j = 0; j < height; j += kRowsAtOnce) {
        const int rows = std::min(kRowsAtOnce, height - j);
        std::uint8_t* out[kRowsAtOnce];
        for (int r = 0; r < rows; ++r) {
            taps.set(v, j + r, source, sourceStride);
            std::int16_t* m = values + std::size_t(r) * (midValues + pairValues);
            kVertical[taps.pairs >= 1 && taps.pairs <= 6 ? taps.pairs : 0](taps, c.low, c.high, m);
            if (last >= first)
                interleavePairs(m, first, last, m + midValues);
            out[r] = target + std::ptrdiff_t(j + r) * targetStride;
        }
        (rows == 2 ? kTwo : kOne)[unrolled](mid, pairs, h, start.data(), wide.data(), width, out);
    }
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
        resampleAvx2(source, sourceWidth, sourceStride, horizontal, h, v, horizontal.count, vertical.count,
                     target, targetStride, scratch);
    else
        resampleBaseline(source, sourceWidth, sourceStride, h, v, horizontal.count, vertical.count, target,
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
