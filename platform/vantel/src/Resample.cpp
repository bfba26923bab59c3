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
// interpolation: within 2e-7 of the sines, far below the 14-bit weights; a
// frame's taps cost no sines, and the table of 2 lobes (16 KB) stays in the
// first-level cache.
class KernelTable {
public:
    explicit KernelTable(int lobes) : m_lobes(lobes), m_values(std::size_t(lobes) * kSteps + 2)
    {
        for (std::size_t i = 0; i < m_values.size(); ++i)
            m_values[i] = float(lanczos(double(i) / kSteps, lobes));
    }

    // The kernel at x from the values and limit below (held by the caller).
    static double at(const float* values, double limit, double x)
    {
        // Past the lobes the last two values, both zero: no branch.
        x = std::min(std::fabs(x) * kSteps, limit);
        const int i = int(x);
        const double f = x - double(i);
        return values[i] + (values[i + 1] - values[i]) * f;
    }
    const float* values() const { return m_values.data(); }
    double limit() const { return double(m_lobes) * kSteps; }

private:
    static constexpr int kSteps = 2048;
    int m_lobes;
    std::vector<float> m_values;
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
    const KernelTable* table = kernelTable(lobes);
    const double narrow = 1 / stretch;
    // Locals, not members: the stores into the vectors could alias them.
    const int n = taps.taps, last = std::max(0, sourceCount - 1);
    std::int32_t* index = taps.index.data();
    float* weight = taps.weight.data();
    const float* values = table ? table->values() : nullptr;
    const double limit = table ? table->limit() : 0;
    for (int i = 0; i < taps.count; ++i, index += n, weight += n) {
        const double centre = offset + (i + 0.5) * scale;
        const int first = int(std::floor(centre - support));
        double sum = 0;
        for (int k = 0; k < n; ++k) {
            const int s = first + k;
            const double x = (s + 0.5 - centre) * narrow;
            const double w = values ? KernelTable::at(values, limit, x) : lanczos(x, lobes);
            const int clamped = std::clamp(s, 0, last);
            index[k] = clamped;
            weight[k] = float(w);
            sum += w;
        }
        if (sum != 0) {
            const double inverse = 1 / sum;
            for (int k = 0; k < n; ++k)
                weight[k] = float(weight[k] * inverse);
        }
    }
    return taps;
}

namespace {

// Four channels of one pixel in float lanes (SSE on every x86-64, NEON on
// ARM): each tap is one load, one convert and one multiply-add.
typedef float V4 __attribute__((vector_size(16)));
typedef std::int32_t I4 __attribute__((vector_size(16)));

// A pixel of four bytes, or of three (B, G, R) with alpha 255.
inline V4 load(const std::uint8_t* p, int pixelBytes)
{
    std::uint32_t bits = 0xff000000u;
    std::memcpy(&bits, p, std::size_t(pixelBytes));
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

#ifndef __SSE2__
// The spans of every output pixel (the fixed-point runs trim as they go).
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
#endif

} // namespace

#ifndef __SSE2__
void useBaselineResample(bool) {}
void useAvx2Resample(bool) {}

void resampleSeparable(const std::uint8_t* source, int sourceWidth, int sourceHeight,
                       std::ptrdiff_t sourceStride, const AxisTaps& horizontal, const AxisTaps& vertical,
                       std::uint8_t* target, std::ptrdiff_t targetStride, std::vector<float>& scratch,
                       int pixelBytes, bool)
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
                    sum += weight[k] * load(row + std::size_t(index[k]) * pixelBytes, pixelBytes);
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

// Fixed point: weights in 14 fractional bits, each pixel's (and each row's)
// summing to exactly 1 << 14, so flat areas stay exact. Every tap is one
// 16-bit multiply with rounding (pmulhrsw, (a * b + (1 << 14)) >> 15): the
// horizontal pass multiplies the source bytes times 128 and keeps 6
// fractional bits, the vertical pass keeps 5 and rounds them away. The
// 16-bit sums wrap, so their order does not matter and every instruction
// set gives the same bytes.

// The taps of each output pixel as one run of source indices: the
// duplicates clamping makes at the edges merged, zero weights at either
// end dropped.
struct FixedRuns {
    int most = 1; // the weights' stride
    std::vector<std::int32_t> first, count;
    std::vector<std::int16_t> weight; // count[i] of them from i * most
};

FixedRuns fixedRuns(const AxisTaps& t)
{
    FixedRuns f;
    f.most = std::max(1, t.taps);
    f.first.assign(std::size_t(t.count), 0);
    f.count.assign(std::size_t(t.count), 0);
    f.weight.assign(std::size_t(t.count) * f.most, 0);
    std::vector<int> held(std::size_t(f.most));
    // Locals, not members: the stores could alias them.
    int* const w = held.data();
    const int taps = t.taps;
    std::int32_t* const firsts = f.first.data();
    std::int32_t* const counts = f.count.data();
    for (int i = 0; i < t.count; ++i) {
        // The run without the zero weights at either end, and the weights
        // in 14 bits, all with selects: the zeros, the signs and the
        // largest move with the phase.
        const float* all = t.weight.data() + std::size_t(i) * taps;
        int a = taps, b = 0;
        for (int k = 0; k < taps; ++k) {
            a = all[k] != 0 && a == taps ? k : a;
            b = all[k] != 0 ? k + 1 : b;
        }
        if (a >= b)
            continue;
        const Span s{a, b - a};
        const float* weight = all + s.first;
        const std::int32_t* index = t.index.data() + std::size_t(i) * taps + s.first;
        int sum = 0, largest = 0, most = -1;
        for (int k = 0; k < s.count; ++k) {
            // std::lround without the call (in double the half adds exactly).
            const double scaled = double(weight[k] * 16384.0f);
            const int v = int(scaled + std::copysign(0.5, scaled));
            w[k] = v;
            sum += v;
            // The first of the largest, as a strict comparison in order.
            const bool larger = std::abs(v) > most;
            largest = larger ? k : largest;
            most = larger ? std::abs(v) : most;
        }
        w[largest] += 16384 - sum;
        std::int16_t* out = f.weight.data() + std::size_t(i) * f.most;
        if (index[s.count - 1] - index[0] == s.count - 1) {
            // No edge repeated (the indices run one by one).
            firsts[i] = index[0];
            for (int k = 0; k < s.count; ++k)
                out[k] = std::int16_t(w[k]);
            counts[i] = s.count;
            continue;
        }
        int n = 0;
        for (int k = 0; k < s.count; ++k) {
            if (n > 0 && index[k] == firsts[i] + n - 1)
                out[n - 1] = std::int16_t(out[n - 1] + w[k]);
            else {
                if (n == 0)
                    firsts[i] = index[k];
                out[n++] = std::int16_t(w[k]);
            }
        }
        counts[i] = n;
    }
    return f;
}

// Groups of `pixels` output pixels (four, or eight on AVX-512; ten of
// three channels, alpha left out, for opaque pictures on AVX-512) of the
// horizontal pass: at slot s pixel j of a group reads source pixel
// base + s + j, with its weight there (zero outside its run) once a
// channel, so a slot is one load of neighbouring pixels for the group.
struct HorizontalGroups {
    int pixels = 4;
    int channels = 4;                          // 16-bit values a pixel in the rows
    int lanes = 16;                            // weights a slot: pixels * channels, rounded up to a vector
    std::vector<std::int32_t> base, slots, at; // at: the group's first slot
    std::vector<std::int16_t> weight;          // `lanes` a slot
    int lowest = 0, highest = -1;              // the source pixels the slots read
    // The groups by their count of slots, so that each count's code runs
    // over all of its groups at once: those of S slots are
    // order[from[S]] ... order[from[S + 1] - 1] (S up to kSlotsUnrolled; more
    // slots count as 0).
    static constexpr int kSlotsUnrolled = 8;
    std::vector<std::int32_t> order;
    std::array<int, kSlotsUnrolled + 2> from{};

    static int classOf(int slots) { return slots <= kSlotsUnrolled ? slots : 0; }

    // The 16-bit values of one source row's pixels [lowest, highest].
    std::size_t wideValues() const { return std::size_t(std::max(0, highest - lowest + 1)) * channels; }

    // A slot's weights.
    const std::int16_t* weightsOf(std::size_t slot) const
    {
        return weight.data() + slot * std::size_t(lanes);
    }

    HorizontalGroups(const FixedRuns& h, int width, int groupPixels, int groupChannels = 4)
        : pixels(groupPixels), channels(groupChannels), lanes(groupChannels == 3 ? 32 : groupPixels * 4)
    {
        const int groups = (width + pixels - 1) / pixels;
        base.resize(std::size_t(groups));
        slots.resize(std::size_t(groups));
        at.resize(std::size_t(groups));
        int total = 0;
        for (int g = 0; g < groups; ++g) {
            int b = INT32_MAX, e = INT32_MIN;
            for (int j = 0; j < pixels && pixels * g + j < width; ++j) {
                const std::size_t i = std::size_t(pixels * g + j);
                if (h.count[i] > 0) {
                    b = std::min(b, h.first[i] - j);
                    e = std::max(e, h.first[i] - j + h.count[i]);
                }
            }
            if (e < b)
                b = 0, e = 0;
            base[std::size_t(g)] = b;
            slots[std::size_t(g)] = e - b;
            at[std::size_t(g)] = total;
            total += e - b;
            if (e > b) {
                lowest = lowest > highest ? b : std::min(lowest, b);
                // A slot's load reaches pixel base + s + lanes / channels - 1.
                highest = std::max(highest, e + (lanes + channels - 1) / channels - 2);
            }
        }
        for (int g = 0; g < groups; ++g)
            ++from[std::size_t(classOf(slots[std::size_t(g)]) + 1)];
        for (int c = 1; c < kSlotsUnrolled + 2; ++c)
            from[std::size_t(c)] += from[std::size_t(c - 1)];
        order.resize(std::size_t(groups));
        std::array<int, kSlotsUnrolled + 2> next = from;
        for (int g = 0; g < groups; ++g)
            order[std::size_t(next[std::size_t(classOf(slots[std::size_t(g)]))]++)] = g;
        weight.assign(std::size_t(total) * std::size_t(lanes), 0);
        // Locals, not members: the stores could alias them.
        std::int16_t* const out = weight.data();
        const int step = lanes, values = channels;
        for (int g = 0; g < groups; ++g) {
            std::int16_t* const group = out + std::size_t(at[std::size_t(g)]) * std::size_t(step);
            const int b = base[std::size_t(g)];
            for (int j = 0; j < pixels && pixels * g + j < width; ++j) {
                const std::size_t i = std::size_t(pixels * g + j);
                const std::int16_t* taps = h.weight.data() + i * std::size_t(h.most);
                std::int16_t* slot = group + std::ptrdiff_t(h.first[i] - j - b) * step + values * j;
                for (int k = 0; k < h.count[i]; ++k, slot += step)
                    for (int c = 0; c < 4; ++c)
                        if (c < values)
                            slot[c] = taps[k];
            }
        }
    }
};

// The row pointers and weights of an output row's vertical taps.
struct VerticalRow {
    std::vector<const std::int16_t*> rows;
    std::vector<std::int16_t> weight;
    int count = 0;
    // From the output row to the one whose lines the row's stores ask for
    // as they go (0: none).
    std::ptrdiff_t ahead = 0;

    void set(const FixedRuns& v, int j, const std::int16_t* lines, int rowLow, std::size_t rowValues)
    {
        count = v.count[std::size_t(j)];
        rows.resize(std::size_t(count));
        weight.resize(std::size_t(count));
        for (int k = 0; k < count; ++k) {
            rows[std::size_t(k)] = lines + std::size_t(v.first[std::size_t(j)] + k - rowLow) * rowValues;
            weight[std::size_t(k)] = v.weight[std::size_t(j) * v.most + std::size_t(k)];
        }
    }
};

// The source rows a band of output rows reads.
std::pair<int, int> bandRows(const FixedRuns& v, int band, int bandEnd, int sourceHeight)
{
    int rowLow = sourceHeight, rowHigh = -1;
    for (int j = band; j < bandEnd; ++j)
        if (v.count[std::size_t(j)] > 0) {
            rowLow = std::min(rowLow, v.first[std::size_t(j)]);
            rowHigh = std::max(rowHigh, v.first[std::size_t(j)] + v.count[std::size_t(j)] - 1);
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

// The 16-bit values of a row of the horizontal pass: four a pixel padded to
// eight pixels, or three padded to whole groups of ten and of 32 pixels.
std::size_t rowValues(int width, int channels)
{
    if (channels == 4)
        return std::size_t(width + 7) / 8 * 32;
    return std::max(std::size_t(width + 9) / 10 * 30, std::size_t(width + 31) / 32 * 96);
}

// Source rows the horizontal pass takes at once (their taps are the same).
constexpr int kRowsAtOnce = 8;

// Asks for the cache lines of `bytes` from p ahead of use: the hardware's own
// fetching stops at each page, and a row spans two or three. (Never faults,
// past the picture too.)
inline void prefetchBytes(const std::uint8_t* p, std::size_t bytes)
{
    for (std::size_t i = 0; i < bytes; i += 64)
        __builtin_prefetch(p + i);
}

// The band loop of both instruction sets: `horizontal(row, stride, count,
// out, outValues)` makes the 16-bit rows of up to kRowsAtOnce source rows a
// band of output rows reads, then `vertical(taps, out)` each output row of
// the band. A row holds rowValues(width, channels) values.
template <class Horizontal, class Vertical>
void resampleBands(const std::uint8_t* source, int sourceHeight, std::ptrdiff_t sourceStride,
                   const FixedRuns& v, int width, int height, std::uint8_t* target,
                   std::ptrdiff_t targetStride, std::vector<float>& scratch, Horizontal horizontal,
                   Vertical vertical, std::size_t rowValues)
{
    // 24 rows: a band's 16-bit rows stay in the second-level cache even at
    // 1920 pixels across.
    constexpr int kBand = 24;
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
            // The next output row asked for as this one is written: its
            // stores then wait less for their lines.
            taps.ahead = j + 1 < height ? targetStride : 0;
            vertical(taps, target + std::ptrdiff_t(j) * targetStride);
        }
    }
}

// The horizontal pass of both instruction sets: each source row's pixels
// [lowest, highest] (of `pixelBytes`, 4 or 3) times 128 as 16-bit values
// (zero outside the row), then
// `groups(S, wide, wideValues, count, out, values)` for the groups of each
// count of slots S over up to kRowsAtOnce rows.
template <class Widen, class Groups>
void horizontalRows(const std::uint8_t* row, std::ptrdiff_t stride, int count, int sourceWidth,
                    int pixelBytes, const HorizontalGroups& h, std::int16_t* wide, std::int16_t* out,
                    std::size_t values, Widen widen, Groups groups)
{
    const std::size_t wideValues = h.wideValues();
    const int a = std::max(h.lowest, 0), b = std::min(h.highest, sourceWidth - 1);
    for (int r = 0; r < count; ++r) {
        std::int16_t* w = wide + r * wideValues;
        const std::size_t c = std::size_t(h.channels);
        // Widened first: it may write up to eight values past its pixels
        // (the buffer has room after the last row).
        if (a <= b) {
            // The row two below asked for a piece at a time between the
            // pieces widened: in one burst the asks wait for each other.
            // (Pieces of whole steps of every widening: the same values.)
            constexpr int kPiece = 128;
            const std::uint8_t* in = row + r * stride + std::size_t(a) * pixelBytes;
            std::int16_t* to = w + std::size_t(a - h.lowest) * c;
            const int n = b - a + 1;
            for (int e = 0; e < n; e += kPiece) {
                const int m = std::min(kPiece, n - e);
                prefetchBytes(in + 2 * stride + std::size_t(e) * pixelBytes, std::size_t(m) * pixelBytes);
                widen(in + std::size_t(e) * pixelBytes, m, to + std::size_t(e) * c);
            }
        }
        if (a > h.lowest)
            std::fill_n(w, std::size_t(a - h.lowest) * c, std::int16_t(0));
        if (b < h.highest)
            std::fill_n(w + std::size_t(b + 1 - h.lowest) * c, std::size_t(h.highest - b) * c,
                        std::int16_t(0));
    }
    for (int c = 0; c <= HorizontalGroups::kSlotsUnrolled; ++c)
        if (h.from[std::size_t(c + 1)] > h.from[std::size_t(c)])
            groups(c, wide, wideValues, count, out, values);
}

// One pixel's bytes times 128 as four 16-bit values (three bytes: alpha
// 255).
template <int PixelBytes> inline __m128i widePixel(const std::uint8_t* p)
{
    std::uint32_t bits = 0xff000000u;
    std::memcpy(&bits, p, PixelBytes);
    return _mm_slli_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(bits), _mm_setzero_si128()), 7);
}

// pmulhrsw on SSE2: the same bits.
inline __m128i mulRound(__m128i a, __m128i b)
{
    const __m128i lo = _mm_mullo_epi16(a, b), hi = _mm_mulhi_epi16(a, b);
    const __m128i shifted = _mm_or_si128(_mm_slli_epi16(hi, 1), _mm_srli_epi16(lo, 15));
    return _mm_add_epi16(shifted, _mm_and_si128(_mm_srli_epi16(lo, 14), _mm_set1_epi16(1)));
}

// A 16-bit sum with 5 fractional bits rounded to a whole value, halves to
// even: rounding them up would add a sixty-fourth of a level to every pixel.
inline __m128i roundFive(__m128i v)
{
    const __m128i odd = _mm_and_si128(_mm_srai_epi16(v, 5), _mm_set1_epi16(1));
    return _mm_srai_epi16(_mm_add_epi16(v, _mm_add_epi16(_mm_set1_epi16(15), odd)), 5);
}

// Eight 16-bit sums with 5 fractional bits as bytes.
inline __m128i bytesOf(__m128i lo, __m128i hi)
{
    return _mm_packus_epi16(roundFive(lo), roundFive(hi));
}

void resampleBaseline(const std::uint8_t* source, int sourceWidth, int sourceHeight,
                      std::ptrdiff_t sourceStride, int pixelBytes, const HorizontalGroups& h,
                      const FixedRuns& v, int width, int height, std::uint8_t* target,
                      std::ptrdiff_t targetStride, std::vector<float>& scratch)
{
    const auto wide = std::make_unique_for_overwrite<std::int16_t[]>(h.wideValues() * kRowsAtOnce + 8);
    resampleBands(
        source, sourceHeight, sourceStride, v, width, height, target, targetStride, scratch,
        [&](const std::uint8_t* in, std::ptrdiff_t stride, int count, std::int16_t* out, std::size_t values) {
            horizontalRows(
                in, stride, count, sourceWidth, pixelBytes, h, wide.get(), out, values,
                [&](const std::uint8_t* p, int n, std::int16_t* w) {
                    for (int e = 0; e < n; ++e)
                        _mm_storel_epi64(reinterpret_cast<__m128i*>(w + std::size_t(e) * 4),
                                         pixelBytes == 3 ? widePixel<3>(p + std::size_t(e) * 3)
                                                         : widePixel<4>(p + std::size_t(e) * 4));
                },
                [&](int c, const std::int16_t* wide, std::size_t inValues, int rows, std::int16_t* o,
                    std::size_t outValues) {
                    for (int k = h.from[std::size_t(c)]; k < h.from[std::size_t(c + 1)]; ++k) {
                        const std::size_t g = std::size_t(h.order[std::size_t(k)]);
                        const std::int16_t* in = wide + std::size_t(h.base[g] - h.lowest) * 4;
                        const std::int16_t* w = h.weightsOf(std::size_t(h.at[g]));
                        for (int r = 0; r < rows; ++r)
                            for (int half = 0; half < 2; ++half) {
                                __m128i sum = _mm_setzero_si128();
                                for (int s = 0; s < h.slots[g]; ++s)
                                    sum = _mm_add_epi16(
                                        sum, mulRound(_mm_loadu_si128(reinterpret_cast<const __m128i*>(
                                                          in + r * inValues + std::size_t(s + 2 * half) * 4)),
                                                      _mm_loadu_si128(reinterpret_cast<const __m128i*>(
                                                          w + s * 16 + 8 * half))));
                                _mm_storeu_si128(
                                    reinterpret_cast<__m128i*>(o + r * outValues + g * 16 + 8 * half), sum);
                            }
                    }
                });
        },
        [&](const VerticalRow& taps, std::uint8_t* out) {
            for (int x = 0; x < width; x += 4) {
                __m128i lo = _mm_setzero_si128(), hi = _mm_setzero_si128();
                for (int k = 0; k < taps.count; ++k) {
                    const __m128i w = _mm_set1_epi16(taps.weight[std::size_t(k)]);
                    const std::int16_t* row = taps.rows[std::size_t(k)] + std::size_t(x) * 4;
                    lo =
                        _mm_add_epi16(lo, mulRound(_mm_load_si128(reinterpret_cast<const __m128i*>(row)), w));
                    hi = _mm_add_epi16(
                        hi, mulRound(_mm_load_si128(reinterpret_cast<const __m128i*>(row + 8)), w));
                }
                const __m128i bytes = bytesOf(lo, hi);
                if (x + 4 <= width) {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + std::size_t(x) * 4), bytes);
                } else {
                    alignas(16) std::uint8_t last[16];
                    _mm_store_si128(reinterpret_cast<__m128i*>(last), bytes);
                    std::memcpy(out + std::size_t(x) * 4, last, std::size_t(width - x) * 4);
                }
            }
        },
        rowValues(width, h.channels));
}

// The groups of S slots (0: more than kSlotsUnrolled) over `count` rows on
// AVX2: S fixed at compile time, a group's weights in registers.
template <int S>
__attribute__((target("avx2"))) void groupsAvx2(const HorizontalGroups& h, const std::int16_t* wide,
                                                std::size_t inValues, int count, std::int16_t* out,
                                                std::size_t outValues)
{
    for (int k = h.from[std::size_t(S)]; k < h.from[std::size_t(S + 1)]; ++k) {
        const std::size_t g = std::size_t(h.order[std::size_t(k)]);
        const std::int16_t* in = wide + std::size_t(h.base[g] - h.lowest) * 4;
        const std::int16_t* w = h.weightsOf(std::size_t(h.at[g]));
        std::int16_t* o = out + g * 16;
        if constexpr (S == 0) {
            for (int r = 0; r < count; ++r) {
                __m256i sum = _mm256_setzero_si256();
                for (int s = 0; s < h.slots[g]; ++s)
                    sum = _mm256_add_epi16(
                        sum,
                        _mm256_mulhrs_epi16(
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + r * inValues + s * 4)),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + s * 16))));
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + r * outValues), sum);
            }
        } else {
            __m256i ws[S];
#pragma GCC unroll 8
            for (int s = 0; s < S; ++s)
                ws[s] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + s * 16));
            for (int r = 0; r < count; ++r) {
                const std::int16_t* row = in + r * inValues;
                __m256i sum = _mm256_setzero_si256();
#pragma GCC unroll 8
                for (int s = 0; s < S; ++s)
                    sum = _mm256_add_epi16(
                        sum, _mm256_mulhrs_epi16(
                                 _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + s * 4)), ws[s]));
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + r * outValues), sum);
            }
        }
    }
}

// A group's sums on AVX-512: all 32 values, or the 30 of ten pixels of three.
template <int Channels>
__attribute__((target("avx2,avx512f,avx512bw"))) inline void storeGroup(std::int16_t* o, __m512i sum)
{
    if constexpr (Channels == 4)
        _mm512_storeu_si512(o, sum);
    else
        _mm512_mask_storeu_epi16(o, 0x3fffffff, sum);
}

// The same on AVX-512, a slot one load of 32 values: eight output pixels
// of four channels, or ten of three (opaque pictures; the last two values
// weighted zero and not stored).
template <int S, int Channels>
__attribute__((target("avx2,avx512f,avx512bw"))) void
groupsAvx512(const HorizontalGroups& h, const std::int16_t* wide, std::size_t inValues, int count,
             std::int16_t* out, std::size_t outValues)
{
    constexpr std::size_t kValues = Channels == 4 ? 32 : 30;
    for (int k = h.from[std::size_t(S)]; k < h.from[std::size_t(S + 1)]; ++k) {
        const std::size_t g = std::size_t(h.order[std::size_t(k)]);
        const std::int16_t* in = wide + std::size_t(h.base[g] - h.lowest) * Channels;
        const std::int16_t* w = h.weightsOf(std::size_t(h.at[g]));
        std::int16_t* o = out + g * kValues;
        if constexpr (S == 0) {
            for (int r = 0; r < count; ++r) {
                __m512i sum = _mm512_setzero_si512();
                for (int s = 0; s < h.slots[g]; ++s)
                    sum = _mm512_add_epi16(
                        sum, _mm512_mulhrs_epi16(_mm512_loadu_si512(in + r * inValues + s * Channels),
                                                 _mm512_loadu_si512(w + s * 32)));
                storeGroup<Channels>(o + r * outValues, sum);
            }
        } else {
            __m512i ws[S];
#pragma GCC unroll 8
            for (int s = 0; s < S; ++s)
                ws[s] = _mm512_loadu_si512(w + s * 32);
            for (int r = 0; r < count; ++r) {
                const std::int16_t* row = in + r * inValues;
                __m512i sum = _mm512_setzero_si512();
#pragma GCC unroll 8
                for (int s = 0; s < S; ++s)
                    sum = _mm512_add_epi16(
                        sum, _mm512_mulhrs_epi16(_mm512_loadu_si512(row + s * Channels), ws[s]));
                storeGroup<Channels>(o + r * outValues, sum);
            }
        }
    }
}

__attribute__((target("avx2"))) void widenAvx2(const std::uint8_t* p, int n, std::int16_t* w)
{
    int e = 0;
    for (; e + 4 <= n; e += 4)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(w + std::size_t(e) * 4),
                            _mm256_slli_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(
                                                  reinterpret_cast<const __m128i*>(p + std::size_t(e) * 4))),
                                              7));
    for (; e < n; ++e)
        _mm_storel_epi64(reinterpret_cast<__m128i*>(w + std::size_t(e) * 4),
                         widePixel<4>(p + std::size_t(e) * 4));
}

__attribute__((target("avx2,avx512f,avx512bw"))) void widenAvx512(const std::uint8_t* p, int n,
                                                                  std::int16_t* w)
{
    int e = 0;
    for (; e + 8 <= n; e += 8)
        _mm512_storeu_si512(w + std::size_t(e) * 4,
                            _mm512_slli_epi16(_mm512_cvtepu8_epi16(_mm256_loadu_si256(
                                                  reinterpret_cast<const __m256i*>(p + std::size_t(e) * 4))),
                                              7));
    if (e < n)
        widenAvx2(p + std::size_t(e) * 4, n - e, w + std::size_t(e) * 4);
}

// The same from pixels of three bytes, alpha 255.
__attribute__((target("avx2"))) void widenThreeAvx2(const std::uint8_t* p, int n, std::int16_t* w)
{
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i alpha = _mm_set1_epi32(int(0xff000000u));
    int e = 0;
    // Sixteen bytes read for four pixels: they stay within the n pixels.
    for (; e + 6 <= n; e += 4) {
        const __m128i bytes = _mm_or_si128(
            _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + std::size_t(e) * 3)),
                             spread),
            alpha);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(w + std::size_t(e) * 4),
                            _mm256_slli_epi16(_mm256_cvtepu8_epi16(bytes), 7));
    }
    for (; e < n; ++e)
        _mm_storel_epi64(reinterpret_cast<__m128i*>(w + std::size_t(e) * 4),
                         widePixel<3>(p + std::size_t(e) * 3));
}

// Eight output pixels of the vertical pass as bytes.
__attribute__((target("avx2"))) inline __m256i bytesAvx2(__m256i lo, __m256i hi)
{
    const __m256i one = _mm256_set1_epi16(1), fifteen = _mm256_set1_epi16(15);
    // Halves to even, as roundFive.
    lo = _mm256_srai_epi16(
        _mm256_add_epi16(lo, _mm256_add_epi16(fifteen, _mm256_and_si256(_mm256_srai_epi16(lo, 5), one))), 5);
    hi = _mm256_srai_epi16(
        _mm256_add_epi16(hi, _mm256_add_epi16(fifteen, _mm256_and_si256(_mm256_srai_epi16(hi, 5), one))), 5);
    // packus works lane by lane: (0 1, 4 5 | 2 3, 6 7).
    return _mm256_permute4x64_epi64(_mm256_packus_epi16(lo, hi), 0xd8);
}

// An output row of the vertical pass on AVX2 with T taps fixed at compile
// time (0: `taps.count` of them), eight pixels at a time from pixel `from`.
template <int T>
__attribute__((target("avx2"))) void verticalAvx2Row(const VerticalRow& taps, int width, std::uint8_t* out,
                                                     int from)
{
    const int n = T > 0 ? T : taps.count;
    constexpr int kHeld = T > 0 ? T : 1;
    __m256i ws[kHeld];
    if constexpr (T > 0)
        for (int k = 0; k < T; ++k)
            ws[k] = _mm256_set1_epi16(taps.weight[std::size_t(k)]);
    const std::int16_t* const* rows = taps.rows.data();
    const std::ptrdiff_t ahead = taps.ahead;
    for (int x = from; x < width; x += 8) {
        if (ahead && (x & 15) == (from & 15))
            __builtin_prefetch(out + ahead + std::size_t(x) * 4);
        __m256i lo = _mm256_setzero_si256(), hi = lo;
#pragma GCC unroll 8
        for (int k = 0; k < n; ++k) {
            const __m256i w = T > 0 ? ws[k] : _mm256_set1_epi16(taps.weight[std::size_t(k)]);
            const std::int16_t* row = rows[k] + std::size_t(x) * 4;
            lo = _mm256_add_epi16(
                lo, _mm256_mulhrs_epi16(_mm256_load_si256(reinterpret_cast<const __m256i*>(row)), w));
            hi = _mm256_add_epi16(
                hi, _mm256_mulhrs_epi16(_mm256_load_si256(reinterpret_cast<const __m256i*>(row + 16)), w));
        }
        const __m256i bytes = bytesAvx2(lo, hi);
        if (x + 8 <= width) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + std::size_t(x) * 4), bytes);
        } else {
            alignas(32) std::uint8_t last[32];
            _mm256_store_si256(reinterpret_cast<__m256i*>(last), bytes);
            std::memcpy(out + std::size_t(x) * 4, last, std::size_t(width - x) * 4);
        }
    }
}

// A row's tap weights for the AVX-512 vertical passes: T of them held in
// registers (T fixed at compile time), else (T = 0) broadcast as used.
template <int T> struct RowWeights512 {
    const VerticalRow& taps;
    __m512i held[T > 0 ? T : 1];

    __attribute__((target("avx2,avx512f,avx512bw"))) explicit RowWeights512(const VerticalRow& t) : taps(t)
    {
        if constexpr (T > 0)
            for (int k = 0; k < T; ++k)
                held[k] = _mm512_set1_epi16(taps.weight[std::size_t(k)]);
    }
    int count() const { return T > 0 ? T : taps.count; }
    __attribute__((target("avx2,avx512f,avx512bw"))) __m512i operator[](int k) const
    {
        if constexpr (T > 0)
            return held[k];
        return _mm512_set1_epi16(taps.weight[std::size_t(k)]);
    }
};

// Sums with 5 fractional bits rounded to whole values, halves to even (as
// roundFive).
__attribute__((target("avx2,avx512f,avx512bw"))) inline __m512i roundFive512(__m512i v)
{
    const __m512i one = _mm512_set1_epi16(1), fifteen = _mm512_set1_epi16(15);
    return _mm512_srai_epi16(
        _mm512_add_epi16(v, _mm512_add_epi16(fifteen, _mm512_and_si512(_mm512_srai_epi16(v, 5), one))), 5);
}

// The same on AVX-512 sixteen pixels at a time (a row holds whole eights
// only: the last up to fifteen on AVX2).
template <int T>
__attribute__((target("avx2,avx512f,avx512bw"))) void verticalAvx512Row(const VerticalRow& taps, int width,
                                                                        std::uint8_t* out, int)
{
    const RowWeights512<T> w(taps);
    const int n = w.count();
    const std::int16_t* const* rows = taps.rows.data();
    // packus works lane by lane: the quarters' halves back in order.
    const __m512i order = _mm512_setr_epi64(0, 2, 4, 6, 1, 3, 5, 7);
    const std::ptrdiff_t ahead = taps.ahead;
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        if (ahead)
            __builtin_prefetch(out + ahead + std::size_t(x) * 4);
        __m512i lo = _mm512_setzero_si512(), hi = lo;
#pragma GCC unroll 8
        for (int k = 0; k < n; ++k) {
            const std::int16_t* row = rows[k] + std::size_t(x) * 4;
            lo = _mm512_add_epi16(lo, _mm512_mulhrs_epi16(_mm512_loadu_si512(row), w[k]));
            hi = _mm512_add_epi16(hi, _mm512_mulhrs_epi16(_mm512_loadu_si512(row + 32), w[k]));
        }
        // (The unmasked form trips GCC 12's uninitialised-value warning.)
        _mm512_storeu_si512(out + std::size_t(x) * 4,
                            _mm512_maskz_permutexvar_epi64(
                                0xff, order, _mm512_packus_epi16(roundFive512(lo), roundFive512(hi))));
    }
    if (x < width)
        verticalAvx2Row<T>(taps, width, out, x);
}

// Opaque pictures on AVX-512: three values a pixel, alpha left out and
// written as 255, as the four-channel passes give it for them.

// Pixels of four bytes (or three) times 128 as three 16-bit values each,
// eight at a time.
template <int PixelBytes>
__attribute__((target("avx2,avx512f,avx512bw,avx512vl"))) void widenOpaqueAvx512(const std::uint8_t* p, int n,
                                                                                 std::int16_t* w)
{
    // Of eight pixels' 32 values the three channels of each.
    alignas(64) static constexpr std::int16_t kCompact[32] = {0,  1,  2,  4,  5,  6,  8,  9,  10, 12, 13,
                                                              14, 16, 17, 18, 20, 21, 22, 24, 25, 26, 28,
                                                              29, 30, 0,  0,  0,  0,  0,  0,  0,  0};
    const __m512i compact = _mm512_load_si512(kCompact);
    int e = 0;
    for (; e + 8 <= n; e += 8) {
        __m512i values;
        if constexpr (PixelBytes == 4)
            values = _mm512_permutexvar_epi16(
                compact, _mm512_cvtepu8_epi16(
                             _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + std::size_t(e) * 4))));
        else
            values = _mm512_cvtepu8_epi16(_mm256_maskz_loadu_epi8(0xffffff, p + std::size_t(e) * 3));
        // All 32 values: a masked store costs more, and what follows
        // the 24 is written again after.
        _mm512_storeu_si512(w + std::size_t(e) * 3, _mm512_slli_epi16(values, 7));
    }
    for (; e < n; ++e)
        for (int c = 0; c < 3; ++c)
            w[std::size_t(e) * 3 + c] = std::int16_t(p[std::size_t(e) * PixelBytes + c] << 7);
}

// 32 sums with 5 fractional bits as bytes, halves to even (as roundFive).
__attribute__((target("avx2,avx512f,avx512bw"))) inline __m256i opaqueBytes(__m512i v)
{
    // Below zero to 0, above 255 to 255 (as packus). (The unmasked form
    // trips GCC 12's uninitialised-value warning.)
    return _mm512_maskz_cvtusepi16_epi8(~__mmask32(0),
                                        _mm512_max_epi16(roundFive512(v), _mm512_setzero_si512()));
}

// Sixteen pixels' B, G, R bytes (dwords `first` to first + 11 of `bytes`)
// as B, G, R, 255.
__attribute__((target("avx2,avx512f,avx512bw"))) inline __m512i opaquePixels(__m512i bytes, int first)
{
    // Each quarter takes the twelve bytes of its four pixels.
    const __m512i spread = _mm512_add_epi32(
        _mm512_setr_epi32(0, 1, 2, 3, 3, 4, 5, 6, 6, 7, 8, 9, 9, 10, 11, 11), _mm512_set1_epi32(first));
    alignas(64) static constexpr std::int8_t kPlace[64] = {
        0, 1,  2,  -1, 3, 4,  5, -1, 6,  7,  8, -1, 9, 10, 11, -1, 0, 1,  2,  -1, 3, 4,
        5, -1, 6,  7,  8, -1, 9, 10, 11, -1, 0, 1,  2, -1, 3,  4,  5, -1, 6,  7,  8, -1,
        9, 10, 11, -1, 0, 1,  2, -1, 3,  4,  5, -1, 6, 7,  8,  -1, 9, 10, 11, -1};
    const __m512i place = _mm512_load_si512(kPlace);
    return _mm512_or_si512(_mm512_shuffle_epi8(_mm512_maskz_permutexvar_epi32(0xffff, spread, bytes), place),
                           _mm512_set1_epi32(int(0xff000000u)));
}

// An output row of the vertical pass over rows of three values a pixel,
// 32 pixels at a time, T taps fixed at compile time (0: taps.count).
template <int T>
__attribute__((target("avx2,avx512f,avx512bw"))) void
verticalOpaqueAvx512Row(const VerticalRow& taps, int width, std::uint8_t* out, int)
{
    const RowWeights512<T> w(taps);
    const int n = w.count();
    const std::int16_t* const* rows = taps.rows.data();
    const std::ptrdiff_t ahead = taps.ahead;
    for (int x = 0; x < width; x += 32) {
        if (ahead) {
            __builtin_prefetch(out + ahead + std::size_t(x) * 4);
            __builtin_prefetch(out + ahead + std::size_t(x) * 4 + 64);
        }
        __m512i a = _mm512_setzero_si512(), b = a, c = a;
#pragma GCC unroll 8
        for (int k = 0; k < n; ++k) {
            const std::int16_t* row = rows[k] + std::size_t(x) * 3;
            a = _mm512_add_epi16(a, _mm512_mulhrs_epi16(_mm512_loadu_si512(row), w[k]));
            b = _mm512_add_epi16(b, _mm512_mulhrs_epi16(_mm512_loadu_si512(row + 32), w[k]));
            c = _mm512_add_epi16(c, _mm512_mulhrs_epi16(_mm512_loadu_si512(row + 64), w[k]));
        }
        const __m256i ab = opaqueBytes(a), bb = opaqueBytes(b), cb = opaqueBytes(c);
        // (Masked forms throughout: the unmasked ones trip GCC 12's
        // uninitialised-value warning.)
        const __m512i low = _mm512_maskz_inserti64x4(
            0xff, _mm512_maskz_inserti64x4(0xff, _mm512_setzero_si512(), ab, 0), bb, 1);
        const __m512i high = _mm512_maskz_inserti64x4(
            0xff, _mm512_maskz_inserti64x4(0xff, _mm512_setzero_si512(), bb, 0), cb, 1);
        const __m512i first = opaquePixels(low, 0), second = opaquePixels(high, 4);
        if (x + 32 <= width) {
            _mm512_storeu_si512(out + std::size_t(x) * 4, first);
            _mm512_storeu_si512(out + std::size_t(x) * 4 + 64, second);
        } else {
            alignas(64) std::uint8_t last[128];
            _mm512_store_si512(last, first);
            _mm512_store_si512(last + 64, second);
            std::memcpy(out + std::size_t(x) * 4, last, std::size_t(width - x) * 4);
        }
    }
}

// Tests: AVX2 where AVX-512 is there too.
bool g_avx2Only = false;

void resampleAvx2(const std::uint8_t* source, int sourceWidth, int sourceHeight, std::ptrdiff_t sourceStride,
                  int pixelBytes, const HorizontalGroups& h, const FixedRuns& v, int width, int height,
                  std::uint8_t* target, std::ptrdiff_t targetStride, std::vector<float>& scratch)
{
    using Groups =
        void (*)(const HorizontalGroups&, const std::int16_t*, std::size_t, int, std::int16_t*, std::size_t);
    static constexpr Groups kGroups[] = {groupsAvx2<0>, groupsAvx2<1>, groupsAvx2<2>,
                                         groupsAvx2<3>, groupsAvx2<4>, groupsAvx2<5>,
                                         groupsAvx2<6>, groupsAvx2<7>, groupsAvx2<8>};
    static constexpr Groups kWideGroups[] = {groupsAvx512<0, 4>, groupsAvx512<1, 4>, groupsAvx512<2, 4>,
                                             groupsAvx512<3, 4>, groupsAvx512<4, 4>, groupsAvx512<5, 4>,
                                             groupsAvx512<6, 4>, groupsAvx512<7, 4>, groupsAvx512<8, 4>};
    static constexpr Groups kOpaqueGroups[] = {groupsAvx512<0, 3>, groupsAvx512<1, 3>, groupsAvx512<2, 3>,
                                               groupsAvx512<3, 3>, groupsAvx512<4, 3>, groupsAvx512<5, 3>,
                                               groupsAvx512<6, 3>, groupsAvx512<7, 3>, groupsAvx512<8, 3>};
    using Row = void (*)(const VerticalRow&, int, std::uint8_t*, int);
    static constexpr Row kRows[] = {verticalAvx2Row<0>, verticalAvx2Row<1>, verticalAvx2Row<2>,
                                    verticalAvx2Row<3>, verticalAvx2Row<4>, verticalAvx2Row<5>,
                                    verticalAvx2Row<6>, verticalAvx2Row<7>, verticalAvx2Row<8>};
    static constexpr Row kWideRows[] = {verticalAvx512Row<0>, verticalAvx512Row<1>, verticalAvx512Row<2>,
                                        verticalAvx512Row<3>, verticalAvx512Row<4>, verticalAvx512Row<5>,
                                        verticalAvx512Row<6>, verticalAvx512Row<7>, verticalAvx512Row<8>};
    static constexpr Row kOpaqueRows[] = {
        verticalOpaqueAvx512Row<0>, verticalOpaqueAvx512Row<1>, verticalOpaqueAvx512Row<2>,
        verticalOpaqueAvx512Row<3>, verticalOpaqueAvx512Row<4>, verticalOpaqueAvx512Row<5>,
        verticalOpaqueAvx512Row<6>, verticalOpaqueAvx512Row<7>, verticalOpaqueAvx512Row<8>};
    const bool opaque = h.channels == 3, avx512 = h.pixels == 8;
    const Row* rowsOf = opaque ? kOpaqueRows : avx512 ? kWideRows : kRows;
    const Groups* groupsOf = opaque ? kOpaqueGroups : avx512 ? kWideGroups : kGroups;
    using Widen = void (*)(const std::uint8_t*, int, std::int16_t*);
    const Widen widen = opaque ? (pixelBytes == 3 ? Widen(widenOpaqueAvx512<3>) : Widen(widenOpaqueAvx512<4>))
                        : pixelBytes == 3 ? widenThreeAvx2
                        : avx512          ? widenAvx512
                                          : widenAvx2;
    const auto wide = std::make_unique_for_overwrite<std::int16_t[]>(h.wideValues() * kRowsAtOnce + 16);
    resampleBands(
        source, sourceHeight, sourceStride, v, width, height, target, targetStride, scratch,
        [&](const std::uint8_t* in, std::ptrdiff_t stride, int count, std::int16_t* out, std::size_t values) {
            horizontalRows(in, stride, count, sourceWidth, pixelBytes, h, wide.get(), out, values, widen,
                           [&](int c, const std::int16_t* w, std::size_t wv, int rows, std::int16_t* o,
                               std::size_t ov) { groupsOf[c](h, w, wv, rows, o, ov); });
        },
        [&](const VerticalRow& taps, std::uint8_t* out) {
            rowsOf[taps.count <= 8 ? taps.count : 0](taps, width, out, 0);
        },
        rowValues(width, h.channels));
}

bool g_baselineOnly = false;

} // namespace

void useBaselineResample(bool on)
{
    g_baselineOnly = on;
}

void useAvx2Resample(bool on)
{
    g_avx2Only = on;
}

void resampleSeparable(const std::uint8_t* source, int sourceWidth, int sourceHeight,
                       std::ptrdiff_t sourceStride, const AxisTaps& horizontal, const AxisTaps& vertical,
                       std::uint8_t* target, std::ptrdiff_t targetStride, std::vector<float>& scratch,
                       int pixelBytes, bool opaque)
{
    if (horizontal.count <= 0 || vertical.count <= 0 || sourceWidth <= 0 || sourceHeight <= 0)
        return;
    static const bool avx2 = __builtin_cpu_supports("avx2");
    static const bool avx512 = __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
    const bool wide = avx2 && avx512 && !g_baselineOnly && !g_avx2Only;
    // Without alpha ten pixels of three values fill a vector.
    const bool three = wide && (opaque || pixelBytes == 3);
    const HorizontalGroups h(fixedRuns(horizontal), horizontal.count,
                             three  ? 10
                             : wide ? 8
                                    : 4,
                             three ? 3 : 4);
    const FixedRuns v = fixedRuns(vertical);
    if (avx2 && !g_baselineOnly)
        resampleAvx2(source, sourceWidth, sourceHeight, sourceStride, pixelBytes, h, v, horizontal.count,
                     vertical.count, target, targetStride, scratch);
    else
        resampleBaseline(source, sourceWidth, sourceHeight, sourceStride, pixelBytes, h, v, horizontal.count,
                         vertical.count, target, targetStride, scratch);
}
#endif

std::vector<std::uint8_t> resizePicture(const std::uint8_t* source, int sourceWidth, int sourceHeight,
                                        std::ptrdiff_t sourceStride, int width, int height, int pixelBytes)
{
    std::vector<std::uint8_t> result(std::size_t(width) * height * 4);
    const AxisTaps h = makeAxisTaps(width, double(sourceWidth) / width, 0, sourceWidth, 5);
    const AxisTaps v = makeAxisTaps(height, double(sourceHeight) / height, 0, sourceHeight, 5);
    std::vector<float> scratch;
    resampleSeparable(source, sourceWidth, sourceHeight, sourceStride, h, v, result.data(),
                      std::ptrdiff_t(width) * 4, scratch, pixelBytes);
    return result;
}

} // namespace vantel::engine
