#include "RgbToYuv.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#ifdef __SSE2__
#include <immintrin.h>
#endif

namespace jux {

namespace {

// Fixed-point weights of the bytes of a pixel (p0, p1, p2; p3 is ignored):
// luma in Q15 of one pixel, chroma in Q15 applied to the sum of a 2x2 block,
// so that the block sum shifted by 17 is the average.
struct Weights {
    int16_t y0, y1, y2;
    int16_t u0, u1, u2;
    int16_t v0, v1, v2;
    int32_t yBias; // black level and rounding, Q15
};

constexpr int lumaShift = 15;
constexpr int chromaShift = 17;
constexpr int32_t chromaBias = (128 << chromaShift) + (1 << (chromaShift - 1));

int16_t q15(double v)
{
    return int16_t(std::lround(v * (1 << lumaShift)));
}

Weights weightsFor(Matrix m, bool fullRange, bool redFirst)
{
    const double kr = m == Matrix::BT709 ? 0.2126 : 0.299;
    const double kb = m == Matrix::BT709 ? 0.0722 : 0.114;
    const double ys = fullRange ? 1.0 : 219.0 / 255.0;
    const double cs = fullRange ? 1.0 : 224.0 / 255.0;
    // Each row of weights sums exactly to its full scale (luma) or to zero
    // (chroma): white and greys come out exact.
    int16_t yr = q15(ys * kr), yb = q15(ys * kb);
    int16_t yg = int16_t(q15(ys) - yr - yb);
    int16_t ub = q15(cs * 0.5), ur = q15(-cs * 0.5 * kr / (1 - kb));
    int16_t ug = int16_t(-ub - ur);
    int16_t vr = q15(cs * 0.5), vb = q15(-cs * 0.5 * kb / (1 - kr));
    int16_t vg = int16_t(-vr - vb);
    Weights w;
    w.y0 = redFirst ? yr : yb;
    w.y1 = yg;
    w.y2 = redFirst ? yb : yr;
    w.u0 = redFirst ? ur : ub;
    w.u1 = ug;
    w.u2 = redFirst ? ub : ur;
    w.v0 = redFirst ? vr : vb;
    w.v1 = vg;
    w.v2 = redFirst ? vb : vr;
    w.yBias = ((fullRange ? 0 : 16) << lumaShift) + (1 << (lumaShift - 1));
    return w;
}

uint8_t clampByte(int v)
{
    return uint8_t(std::clamp(v, 0, 255));
}

// One pair of rows (b may be a again for an odd last row, yb then equals ya)
// from pixel x on; the pixel count of a row may be odd.
void rowPairPlain(const uint8_t* a, const uint8_t* b, uint8_t* ya, uint8_t* yb, uint8_t* u, uint8_t* v, int x,
                  int width, const Weights& w)
{
    auto luma = [&w](const uint8_t* p) {
        return clampByte((w.y0 * p[0] + w.y1 * p[1] + w.y2 * p[2] + w.yBias) >> lumaShift);
    };
    for (; x < width; x += 2) {
        // An odd last column counts its pixels twice: the same average.
        int x1 = std::min(x + 1, width - 1);
        const uint8_t *a0 = a + 4 * x, *a1 = a + 4 * x1, *b0 = b + 4 * x, *b1 = b + 4 * x1;
        ya[x] = luma(a0);
        ya[x1] = luma(a1);
        yb[x] = luma(b0);
        yb[x1] = luma(b1);
        int s0 = a0[0] + a1[0] + b0[0] + b1[0];
        int s1 = a0[1] + a1[1] + b0[1] + b1[1];
        int s2 = a0[2] + a1[2] + b0[2] + b1[2];
        u[x / 2] = clampByte((w.u0 * s0 + w.u1 * s1 + w.u2 * s2 + chromaBias) >> chromaShift);
        v[x / 2] = clampByte((w.v0 * s0 + w.v1 * s1 + w.v2 * s2 + chromaBias) >> chromaShift);
    }
}

using RowPairFunc = int (*)(const uint8_t* a, const uint8_t* b, uint8_t* ya, uint8_t* yb, uint8_t* u,
                            uint8_t* v, int width, const Weights& w);

#ifdef __SSE2__

// The 16-bit weight pairs for _mm_madd_epi16 over (p0, p2) and (p1, p3).
inline int32_t pairOf(int16_t lo, int16_t hi)
{
    return int32_t(uint32_t(uint16_t(lo)) | (uint32_t(uint16_t(hi)) << 16));
}

// 16 pixels of both rows per step; returns the pixels done (a multiple of 16).
int rowPairSse2(const uint8_t* a, const uint8_t* b, uint8_t* ya, uint8_t* yb, uint8_t* u, uint8_t* v,
                int width, const Weights& w)
{
    const __m128i lowBytes = _mm_set1_epi16(0x00ff);
    const __m128i y02 = _mm_set1_epi32(pairOf(w.y0, w.y2)), y13 = _mm_set1_epi32(pairOf(w.y1, 0));
    const __m128i u02 = _mm_set1_epi32(pairOf(w.u0, w.u2)), u13 = _mm_set1_epi32(pairOf(w.u1, 0));
    const __m128i v02 = _mm_set1_epi32(pairOf(w.v0, w.v2)), v13 = _mm_set1_epi32(pairOf(w.v1, 0));
    const __m128i yBias = _mm_set1_epi32(w.yBias), cBias = _mm_set1_epi32(chromaBias);

    auto luma = [&](__m128i p02, __m128i p13) {
        __m128i s = _mm_add_epi32(_mm_madd_epi16(p02, y02), _mm_madd_epi16(p13, y13));
        return _mm_srai_epi32(_mm_add_epi32(s, yBias), lumaShift);
    };
    auto chroma = [&](__m128i s02, __m128i s13, __m128i w02, __m128i w13) {
        __m128i s = _mm_add_epi32(_mm_madd_epi16(s02, w02), _mm_madd_epi16(s13, w13));
        return _mm_srai_epi32(_mm_add_epi32(s, cBias), chromaShift);
    };
    // Sums of neighbouring pixels: (0+1, 2+3) of lo, then of hi.
    auto pairs = [](__m128i lo, __m128i hi) {
        __m128 l = _mm_castsi128_ps(lo), h = _mm_castsi128_ps(hi);
        __m128i even = _mm_castps_si128(_mm_shuffle_ps(l, h, _MM_SHUFFLE(2, 0, 2, 0)));
        __m128i odd = _mm_castps_si128(_mm_shuffle_ps(l, h, _MM_SHUFFLE(3, 1, 3, 1)));
        return _mm_add_epi16(even, odd);
    };

    int x = 0;
    for (; x + 16 <= width; x += 16) {
        // (p0, p2) and (p1, p3) of four pixels per register, as 16-bit lanes.
        __m128i a02[4], a13[4], b02[4], b13[4];
        for (int k = 0; k < 4; ++k) {
            __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 4 * x + 16 * k));
            __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 4 * x + 16 * k));
            a02[k] = _mm_and_si128(pa, lowBytes);
            a13[k] = _mm_srli_epi16(pa, 8);
            b02[k] = _mm_and_si128(pb, lowBytes);
            b13[k] = _mm_srli_epi16(pb, 8);
        }
        __m128i la = _mm_packus_epi16(_mm_packs_epi32(luma(a02[0], a13[0]), luma(a02[1], a13[1])),
                                      _mm_packs_epi32(luma(a02[2], a13[2]), luma(a02[3], a13[3])));
        __m128i lb = _mm_packus_epi16(_mm_packs_epi32(luma(b02[0], b13[0]), luma(b02[1], b13[1])),
                                      _mm_packs_epi32(luma(b02[2], b13[2]), luma(b02[3], b13[3])));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(ya + x), la);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(yb + x), lb);

        // Block sums (at most 4 * 255) of chroma samples 0-3 and 4-7.
        __m128i s02[4], s13[4];
        for (int k = 0; k < 4; ++k) {
            s02[k] = _mm_add_epi16(a02[k], b02[k]);
            s13[k] = _mm_add_epi16(a13[k], b13[k]);
        }
        __m128i q02lo = pairs(s02[0], s02[1]), q13lo = pairs(s13[0], s13[1]);
        __m128i q02hi = pairs(s02[2], s02[3]), q13hi = pairs(s13[2], s13[3]);
        __m128i cu = _mm_packs_epi32(chroma(q02lo, q13lo, u02, u13), chroma(q02hi, q13hi, u02, u13));
        __m128i cv = _mm_packs_epi32(chroma(q02lo, q13lo, v02, v13), chroma(q02hi, q13hi, v02, v13));
        __m128i uv = _mm_packus_epi16(cu, cv);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(u + x / 2), uv);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(v + x / 2), _mm_unpackhi_epi64(uv, uv));
    }
    return x;
}

// As rowPairSse2 with 32 pixels per step. In-lane packs and pair shuffles
// leave 64-bit groups out of order; the permutes put them back. (Helpers, not
// lambdas: those would not take the target.)
#define JUX_AVX2 __attribute__((target("avx2"))) inline

JUX_AVX2 __m256i lumaAvx2(__m256i p02, __m256i p13, __m256i w02, __m256i w13, __m256i bias)
{
    __m256i s = _mm256_add_epi32(_mm256_madd_epi16(p02, w02), _mm256_madd_epi16(p13, w13));
    return _mm256_srai_epi32(_mm256_add_epi32(s, bias), lumaShift);
}

JUX_AVX2 __m256i chromaAvx2(__m256i s02, __m256i s13, __m256i w02, __m256i w13)
{
    __m256i s = _mm256_add_epi32(_mm256_madd_epi16(s02, w02), _mm256_madd_epi16(s13, w13));
    return _mm256_srai_epi32(_mm256_add_epi32(s, _mm256_set1_epi32(chromaBias)), chromaShift);
}

// Sums of neighbouring pixels of lo then hi, in order.
JUX_AVX2 __m256i pairsAvx2(__m256i lo, __m256i hi)
{
    __m256 l = _mm256_castsi256_ps(lo), h = _mm256_castsi256_ps(hi);
    __m256i even = _mm256_castps_si256(_mm256_shuffle_ps(l, h, _MM_SHUFFLE(2, 0, 2, 0)));
    __m256i odd = _mm256_castps_si256(_mm256_shuffle_ps(l, h, _MM_SHUFFLE(3, 1, 3, 1)));
    return _mm256_permute4x64_epi64(_mm256_add_epi16(even, odd), _MM_SHUFFLE(3, 1, 2, 0));
}

JUX_AVX2 __m256i lumaRowAvx2(const __m256i* p02, const __m256i* p13, __m256i w02, __m256i w13, __m256i bias)
{
    __m256i l01 = _mm256_packs_epi32(lumaAvx2(p02[0], p13[0], w02, w13, bias),
                                     lumaAvx2(p02[1], p13[1], w02, w13, bias));
    __m256i l23 = _mm256_packs_epi32(lumaAvx2(p02[2], p13[2], w02, w13, bias),
                                     lumaAvx2(p02[3], p13[3], w02, w13, bias));
    return _mm256_permutevar8x32_epi32(_mm256_packus_epi16(l01, l23),
                                       _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
}

__attribute__((target("avx2"))) int rowPairAvx2(const uint8_t* a, const uint8_t* b, uint8_t* ya, uint8_t* yb,
                                                uint8_t* u, uint8_t* v, int width, const Weights& w)
{
    const __m256i lowBytes = _mm256_set1_epi16(0x00ff);
    const __m256i y02 = _mm256_set1_epi32(pairOf(w.y0, w.y2)), y13 = _mm256_set1_epi32(pairOf(w.y1, 0));
    const __m256i u02 = _mm256_set1_epi32(pairOf(w.u0, w.u2)), u13 = _mm256_set1_epi32(pairOf(w.u1, 0));
    const __m256i v02 = _mm256_set1_epi32(pairOf(w.v0, w.v2)), v13 = _mm256_set1_epi32(pairOf(w.v1, 0));
    const __m256i yBias = _mm256_set1_epi32(w.yBias);
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        __m256i a02[4], a13[4], b02[4], b13[4];
        for (int k = 0; k < 4; ++k) {
            __m256i pa = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + 4 * x + 32 * k));
            __m256i pb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 4 * x + 32 * k));
            a02[k] = _mm256_and_si256(pa, lowBytes);
            a13[k] = _mm256_srli_epi16(pa, 8);
            b02[k] = _mm256_and_si256(pb, lowBytes);
            b13[k] = _mm256_srli_epi16(pb, 8);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(ya + x), lumaRowAvx2(a02, a13, y02, y13, yBias));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(yb + x), lumaRowAvx2(b02, b13, y02, y13, yBias));

        __m256i s02[4], s13[4];
        for (int k = 0; k < 4; ++k) {
            s02[k] = _mm256_add_epi16(a02[k], b02[k]);
            s13[k] = _mm256_add_epi16(a13[k], b13[k]);
        }
        __m256i q02lo = pairsAvx2(s02[0], s02[1]), q13lo = pairsAvx2(s13[0], s13[1]);
        __m256i q02hi = pairsAvx2(s02[2], s02[3]), q13hi = pairsAvx2(s13[2], s13[3]);
        __m256i cu =
            _mm256_packs_epi32(chromaAvx2(q02lo, q13lo, u02, u13), chromaAvx2(q02hi, q13hi, u02, u13));
        __m256i cv =
            _mm256_packs_epi32(chromaAvx2(q02lo, q13lo, v02, v13), chromaAvx2(q02hi, q13hi, v02, v13));
        cu = _mm256_permute4x64_epi64(cu, _MM_SHUFFLE(3, 1, 2, 0));
        cv = _mm256_permute4x64_epi64(cv, _MM_SHUFFLE(3, 1, 2, 0));
        __m256i uv = _mm256_permute4x64_epi64(_mm256_packus_epi16(cu, cv), _MM_SHUFFLE(3, 1, 2, 0));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(u + x / 2), _mm256_castsi256_si128(uv));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(v + x / 2), _mm256_extracti128_si256(uv, 1));
    }
    return x;
}

#undef JUX_AVX2

// As rowPairAvx2 with 64 pixels per step: four 128-bit lanes, so the
// permutes that put the groups back in order take four. (Masked forms: the
// unmasked permutes trip GCC 12's uninitialised-value warning.)
#define JUX_AVX512 __attribute__((target("avx2,avx512f,avx512bw"))) inline

JUX_AVX512 __m512i lumaAvx512(__m512i p02, __m512i p13, __m512i w02, __m512i w13, __m512i bias)
{
    __m512i s = _mm512_add_epi32(_mm512_madd_epi16(p02, w02), _mm512_madd_epi16(p13, w13));
    return _mm512_maskz_srai_epi32(0xffff, _mm512_add_epi32(s, bias), lumaShift);
}

JUX_AVX512 __m512i chromaAvx512(__m512i s02, __m512i s13, __m512i w02, __m512i w13)
{
    __m512i s = _mm512_add_epi32(_mm512_madd_epi16(s02, w02), _mm512_madd_epi16(s13, w13));
    return _mm512_maskz_srai_epi32(0xffff, _mm512_add_epi32(s, _mm512_set1_epi32(chromaBias)), chromaShift);
}

// Each lane's low quarter of a then of b: lane i's two halves go to
// quarters i and 4 + i.
JUX_AVX512 __m512i lanesInOrder(__m512i v)
{
    return _mm512_maskz_permutexvar_epi64(0xff, _mm512_setr_epi64(0, 2, 4, 6, 1, 3, 5, 7), v);
}

JUX_AVX512 __m512i pairsAvx512(__m512i lo, __m512i hi)
{
    __m512 l = _mm512_castsi512_ps(lo), h = _mm512_castsi512_ps(hi);
    __m512i even = _mm512_castps_si512(_mm512_shuffle_ps(l, h, _MM_SHUFFLE(2, 0, 2, 0)));
    __m512i odd = _mm512_castps_si512(_mm512_shuffle_ps(l, h, _MM_SHUFFLE(3, 1, 3, 1)));
    return lanesInOrder(_mm512_add_epi16(even, odd));
}

JUX_AVX512 __m512i lumaRowAvx512(const __m512i* p02, const __m512i* p13, __m512i w02, __m512i w13,
                                 __m512i bias)
{
    __m512i l01 = _mm512_packs_epi32(lumaAvx512(p02[0], p13[0], w02, w13, bias),
                                     lumaAvx512(p02[1], p13[1], w02, w13, bias));
    __m512i l23 = _mm512_packs_epi32(lumaAvx512(p02[2], p13[2], w02, w13, bias),
                                     lumaAvx512(p02[3], p13[3], w02, w13, bias));
    // Lane i holds four pixels of each sixteen: dword 4i + d to 4d + i.
    return _mm512_maskz_permutexvar_epi32(
        0xffff, _mm512_setr_epi32(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15),
        _mm512_packus_epi16(l01, l23));
}

__attribute__((target("avx2,avx512f,avx512bw"))) int rowPairAvx512(const uint8_t* a, const uint8_t* b,
                                                                   uint8_t* ya, uint8_t* yb, uint8_t* u,
                                                                   uint8_t* v, int width, const Weights& w)
{
    const __m512i lowBytes = _mm512_set1_epi16(0x00ff);
    const __m512i y02 = _mm512_set1_epi32(pairOf(w.y0, w.y2)), y13 = _mm512_set1_epi32(pairOf(w.y1, 0));
    const __m512i u02 = _mm512_set1_epi32(pairOf(w.u0, w.u2)), u13 = _mm512_set1_epi32(pairOf(w.u1, 0));
    const __m512i v02 = _mm512_set1_epi32(pairOf(w.v0, w.v2)), v13 = _mm512_set1_epi32(pairOf(w.v1, 0));
    const __m512i yBias = _mm512_set1_epi32(w.yBias);
    int x = 0;
    for (; x + 64 <= width; x += 64) {
        __m512i a02[4], a13[4], b02[4], b13[4];
        for (int k = 0; k < 4; ++k) {
            __m512i pa = _mm512_loadu_si512(a + 4 * x + 64 * k);
            __m512i pb = _mm512_loadu_si512(b + 4 * x + 64 * k);
            a02[k] = _mm512_and_si512(pa, lowBytes);
            a13[k] = _mm512_srli_epi16(pa, 8);
            b02[k] = _mm512_and_si512(pb, lowBytes);
            b13[k] = _mm512_srli_epi16(pb, 8);
        }
        _mm512_storeu_si512(ya + x, lumaRowAvx512(a02, a13, y02, y13, yBias));
        _mm512_storeu_si512(yb + x, lumaRowAvx512(b02, b13, y02, y13, yBias));

        __m512i s02[4], s13[4];
        for (int k = 0; k < 4; ++k) {
            s02[k] = _mm512_add_epi16(a02[k], b02[k]);
            s13[k] = _mm512_add_epi16(a13[k], b13[k]);
        }
        __m512i q02lo = pairsAvx512(s02[0], s02[1]), q13lo = pairsAvx512(s13[0], s13[1]);
        __m512i q02hi = pairsAvx512(s02[2], s02[3]), q13hi = pairsAvx512(s13[2], s13[3]);
        __m512i cu = lanesInOrder(
            _mm512_packs_epi32(chromaAvx512(q02lo, q13lo, u02, u13), chromaAvx512(q02hi, q13hi, u02, u13)));
        __m512i cv = lanesInOrder(
            _mm512_packs_epi32(chromaAvx512(q02lo, q13lo, v02, v13), chromaAvx512(q02hi, q13hi, v02, v13)));
        __m512i uv = lanesInOrder(_mm512_packus_epi16(cu, cv));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(u + x / 2),
                            _mm512_maskz_extracti64x4_epi64(0xf, uv, 0));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(v + x / 2),
                            _mm512_maskz_extracti64x4_epi64(0xf, uv, 1));
    }
    // The rest of the row, 32 at a time.
    return x + rowPairAvx2(a + 4 * x, b + 4 * x, ya + x, yb + x, u + x / 2, v + x / 2, width - x, w);
}

#undef JUX_AVX512

bool haveAvx512()
{
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") &&
           __builtin_cpu_supports("avx512bw");
}

#endif

int rowPairNone(const uint8_t*, const uint8_t*, uint8_t*, uint8_t*, uint8_t*, uint8_t*, int, const Weights&)
{
    return 0;
}

// Null when the processor or the build lacks that code.
RowPairFunc rowPairFor(RgbToYuvCode code)
{
    switch (code) {
    case RgbToYuvCode::Plain:
        return rowPairNone;
#ifdef __SSE2__
    case RgbToYuvCode::Sse2:
        return rowPairSse2;
    case RgbToYuvCode::Avx2:
        return __builtin_cpu_supports("avx2") ? rowPairAvx2 : nullptr;
    case RgbToYuvCode::Avx512:
        return haveAvx512() ? rowPairAvx512 : nullptr;
    case RgbToYuvCode::Best: {
        static const RowPairFunc best = haveAvx512()                     ? rowPairAvx512
                                        : __builtin_cpu_supports("avx2") ? rowPairAvx2
                                                                         : rowPairSse2;
        return best;
    }
#else
    case RgbToYuvCode::Best:
        return rowPairNone;
    default:
        return nullptr;
#endif
    }
    return nullptr;
}

// A few threads of the converter's own that take bands of a picture beside
// the caller: the conversion stands between the renderer and the encoder,
// so a picture converted by one thread alone is time the encoder waits.
// Bands are claimed one by one, the caller included, so a helper that wakes
// late only does less. Made on first use and kept for the process's life.
class BandThreads {
public:
    static BandThreads& instance()
    {
        static BandThreads* const threads = new BandThreads;
        return *threads;
    }

    int helpers() const { return int(m_threads.size()); }

    // work(band) for each band in [0, bands); false, with nothing done, when
    // another picture holds the threads or the process is a fork's child.
    bool run(int bands, const std::function<void(int)>& work)
    {
        std::unique_lock busy(m_runMutex, std::try_to_lock);
        if (!busy || ::getpid() != m_pid)
            return false;
        std::unique_lock lock(m_mutex);
        m_work = &work;
        m_bands = bands;
        m_next = 0;
        m_left = bands;
        const std::uint64_t generation = ++m_generation;
        m_wake.notify_all();
        drain(lock, generation);
        m_done.wait(lock, [&] { return m_left == 0; });
        m_work = nullptr;
        return true;
    }

private:
    BandThreads() : m_pid(::getpid())
    {
        cpu_set_t set;
        CPU_ZERO(&set);
        int cores = ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
        for (int i = 1; i < std::min(cores, 4); ++i)
            m_threads.emplace_back([this] { loop(); });
    }

    void loop()
    {
        std::unique_lock lock(m_mutex);
        std::uint64_t seen = m_generation;
        for (;;) {
            m_wake.wait(lock, [&] { return m_generation != seen; });
            seen = m_generation;
            drain(lock, seen);
        }
    }

    // Takes bands of job `generation` while there are any; the lock is held
    // on entry and on return.
    void drain(std::unique_lock<std::mutex>& lock, std::uint64_t generation)
    {
        while (m_generation == generation && m_next < m_bands) {
            const int band = m_next++;
            const std::function<void(int)>* work = m_work;
            lock.unlock();
            (*work)(band);
            lock.lock();
            if (--m_left == 0)
                m_done.notify_all();
        }
    }

    const pid_t m_pid;
    std::vector<std::thread> m_threads;
    std::mutex m_runMutex;
    std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    const std::function<void(int)>* m_work = nullptr;
    std::uint64_t m_generation = 0;
    int m_bands = 0, m_next = 0, m_left = 0;
};

constexpr int bandPairs = 32; // row pairs a band at least

} // namespace

bool convertsRgb32ToYuv420(AVPixelFormat src, AVPixelFormat dst)
{
    return dst == AV_PIX_FMT_YUV420P && (src == AV_PIX_FMT_BGRA || src == AV_PIX_FMT_BGR0 ||
                                         src == AV_PIX_FMT_RGBA || src == AV_PIX_FMT_RGB0);
}

bool haveRgbToYuvCode(RgbToYuvCode code)
{
    return rowPairFor(code) != nullptr;
}

bool convertRgb32ToYuv420(const AVFrame* src, AVFrame* dst, Matrix m, bool fullRange, RgbToYuvCode code,
                          bool oneThread)
{
    const RowPairFunc fast = rowPairFor(code);
    if (!fast || !convertsRgb32ToYuv420(AVPixelFormat(src->format), AVPixelFormat(dst->format)) ||
        src->width != dst->width || src->height != dst->height || src->width <= 0 || src->height <= 0)
        return false;
    const bool redFirst = src->format == AV_PIX_FMT_RGBA || src->format == AV_PIX_FMT_RGB0;
    const Weights w = weightsFor(m, fullRange, redFirst);
    const int width = src->width, height = src->height;
    const int pairs = (height + 1) / 2;
    // Row pairs [first, end).
    const auto convertPairs = [&](int first, int end) {
        for (int y = 2 * first; y < 2 * end; y += 2) {
            // An odd last row is paired with itself: its sums count each
            // pixel twice, which gives the same averages.
            const ptrdiff_t next = y + 1 < height ? 1 : 0;
            const uint8_t* a = src->data[0] + ptrdiff_t(y) * src->linesize[0];
            const uint8_t* b = a + next * src->linesize[0];
            uint8_t* ya = dst->data[0] + ptrdiff_t(y) * dst->linesize[0];
            uint8_t* yb = ya + next * dst->linesize[0];
            uint8_t* u = dst->data[1] + ptrdiff_t(y / 2) * dst->linesize[1];
            uint8_t* v = dst->data[2] + ptrdiff_t(y / 2) * dst->linesize[2];
            // The next pair asked for now: the hardware's own fetching
            // stops at each page, and a row spans several.
            if (y + 3 < height)
                for (ptrdiff_t i = 0; i < ptrdiff_t(width) * 4; i += 64) {
                    __builtin_prefetch(a + 2 * src->linesize[0] + i);
                    __builtin_prefetch(a + 3 * src->linesize[0] + i);
                }
            int done = fast(a, b, ya, yb, u, v, width, w);
            rowPairPlain(a, b, ya, yb, u, v, done, width, w);
        }
    };
    if (!oneThread && int64_t(width) * height >= threadedPixels) {
        BandThreads& threads = BandThreads::instance();
        // Twice as many bands as threads, so that one late thread costs little.
        const int bands = std::min(2 * (threads.helpers() + 1), pairs / bandPairs);
        if (threads.helpers() > 0 && bands > 1 && threads.run(bands, [&](int band) {
                convertPairs(int(int64_t(pairs) * band / bands), int(int64_t(pairs) * (band + 1) / bands));
            }))
            return true;
    }
    convertPairs(0, pairs);
    return true;
}

} // namespace jux
