/*
 * Renders one frame of a transition from two pictures and a progress value. The effect and its
 * direction are settled first, from the parameters or from the seed; then one branch draws the
 * frame. Most branches only describe a mask, 0 for the outgoing picture and 1 for the incoming
 * one, and leave the mixing to a shared blend. Plain crossfades take a vectorised path with one
 * weight for the whole frame, and moving or scaled pictures are resampled. Nothing is kept between
 * calls apart from one cached CPU test, so a caller must pass the same seed for each frame of a
 * transition.
 */
#include "Transitions.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#ifdef __SSE2__
#include <immintrin.h>
#endif

namespace vantel::engine {

namespace {

// "random" indexes this table by a hash of the seed, so reordering or extending it changes the
// effect a given seed shows.
constexpr const char* kRandomIds[] = {"crossfade", "wipe",   "slide",   "push", "zoom",     "iris",
                                      "clock",     "blinds", "checker", "barn", "dissolve", "fadeblack"};

double clamp01(double v)
{
    return v < 0 ? 0 : v > 1 ? 1 : v;
}

// A soft step: 0 well below `edge`, 1 well above, over `softness`.
double softStep(double value, double edge, double softness)
{
    // The division below needs a positive softness. With edge 100 and softness 10 the step is 0 at
    // 95, 0.5 at 100 and 1 at 105.
    if (softness <= 0)
        return value >= edge ? 1 : 0;
    return clamp01((value - edge) / softness + 0.5);
}

// out = from + (to - from) * mask, mask from m(x, y) in [0, 1].
template <class Mask> void blendByMask(const TransitionFrames& f, Mask mask)
{
    for (int y = 0; y < f.height; ++y) {
        const std::size_t row = std::size_t(y) * f.width * 4;
        const std::uint8_t* a = f.from + row;
        const std::uint8_t* b = f.to + row;
        std::uint8_t* o = f.out + row;
        for (int x = 0; x < f.width; ++x) {
            // The weight runs to 256, not 255, so that a mask of 1 gives exactly `to` after the
            // shift by 8. From 100 to 200 at 0.5, m is 128 and the result 150.
            const int m = int(mask(x, y) * 256 + 0.5);
            for (int c = 0; c < 4; ++c) {
                const int av = a[x * 4 + c], bv = b[x * 4 + c];
                o[x * 4 + c] = std::uint8_t(av + (((bv - av) * m + 128) >> 8));
            }
        }
    }
}

#ifdef __SSE2__
// blendUniform's bytes [0, bytes - bytes % 32) on AVX-512 (BW), 32 at a time.
__attribute__((target("avx2,avx512f,avx512bw"))) std::size_t blendUniformAvx512(const TransitionFrames& f,
                                                                                int m, std::size_t bytes)
{
    // The largest sum is 255 * 256 + 128 = 65408, which fits 16 bits only as unsigned. That is why
    // the shifts are logical: an arithmetic one would treat sums above 32767 as negative.
    const __m512i keep = _mm512_set1_epi16(std::int16_t(256 - m)), take = _mm512_set1_epi16(std::int16_t(m));
    const __m512i half = _mm512_set1_epi16(128);
    std::size_t i = 0;
    for (; i + 32 <= bytes; i += 32) {
        const __m512i a =
            _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(f.from + i)));
        const __m512i b =
            _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(f.to + i)));
        const __m512i sum = _mm512_srli_epi16(
            _mm512_add_epi16(_mm512_add_epi16(_mm512_mullo_epi16(a, keep), _mm512_mullo_epi16(b, take)),
                             half),
            8);
        // (The unmasked form trips GCC 12's uninitialised-value warning.)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(f.out + i),
                            _mm512_maskz_cvtepi16_epi8(~__mmask32(0), sum));
    }
    return i;
}
#endif

// out = from + (to - from) * m / 256 for every byte: the same sums as
// blendByMask, (from * (256 - m) + to * m + 128) >> 8, which fit 16 bits.
void blendUniform(const TransitionFrames& f, int m)
{
    const std::size_t bytes = std::size_t(f.width) * f.height * 4;
    std::size_t i = 0;
#ifdef __SSE2__
    // Each stage goes on at the byte where the one before stopped. With AVX-512 a frame of 60
    // bytes takes 32 there, 16 in the SSE2 loop and 12 in the last loop.
    static const bool avx512 = __builtin_cpu_supports("avx512bw");
    if (avx512)
        i = blendUniformAvx512(f, m, bytes);
    const __m128i keep = _mm_set1_epi16(std::int16_t(256 - m)), take = _mm_set1_epi16(std::int16_t(m));
    const __m128i half = _mm_set1_epi16(128), zero = _mm_setzero_si128();
    // Both inputs are loaded before the store at the same offset, which lets `out` be the same
    // buffer as `from`.
    for (; i + 16 <= bytes; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f.from + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f.to + i));
        auto half8 = [&](__m128i x, __m128i y) {
            return _mm_srli_epi16(
                _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(x, keep), _mm_mullo_epi16(y, take)), half), 8);
        };
        const __m128i lo = half8(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero));
        const __m128i hi = half8(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(f.out + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < bytes; ++i)
        f.out[i] = std::uint8_t((f.from[i] * (256 - m) + f.to[i] * m + 128) >> 8);
}

// Pixel (x, y) of a frame with bilinear weights, black outside; x, y are
// positions of pixel centres.
void sample(const std::uint8_t* frame, int width, int height, double x, double y, std::uint8_t* out)
{
    // Pixel centres lie at .5, so x = 10.75 becomes 10.25 and mixes pixels 10 and 11 by 0.75 and
    // 0.25. floor rather than a cast keeps the weights right below 0.
    const double fx = x - 0.5, fy = y - 0.5;
    const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    const double ax = fx - x0, ay = fy - y0;
    double acc[4] = {0, 0, 0, 0};
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            // Neighbours past the border repeat the edge pixel, so a picture's rim does not
            // darken. Black around a picture is the caller's job.
            const int sx = std::clamp(x0 + i, 0, width - 1), sy = std::clamp(y0 + j, 0, height - 1);
            const double w = (i ? ax : 1 - ax) * (j ? ay : 1 - ay);
            const std::uint8_t* p = frame + (std::size_t(sy) * width + sx) * 4;
            for (int c = 0; c < 4; ++c)
                acc[c] += w * p[c];
        }
    for (int c = 0; c < 4; ++c)
        out[c] = std::uint8_t(std::clamp(acc[c] + 0.5, 0.0, 255.0));
}

// Both pictures moved: input 0 by (ax, ay) pixels, input 1 by (bx, by);
// input 1 lies above where both cover a pixel.
void moveBoth(const TransitionFrames& f, double ax, double ay, bool moveFrom, double bx, double by)
{
    const double w = f.width, h = f.height;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            std::uint8_t* o = f.out + (std::size_t(y) * f.width + x) * 4;
            const double cx = x + 0.5, cy = y + 0.5;
            const double ux = cx - bx, uy = cy - by;
            if (ux >= 0 && ux < w && uy >= 0 && uy < h) {
                sample(f.to, f.width, f.height, ux, uy, o);
                continue;
            }
            // A resting `from` covers the whole frame, so black shows only when both move. In a
            // diagonal push at p = 0.5 the pictures fill two opposite quarters and the other two
            // stay black.
            const double vx = moveFrom ? cx - ax : cx, vy = moveFrom ? cy - ay : cy;
            if (vx >= 0 && vx < w && vy >= 0 && vy < h)
                sample(f.from, f.width, f.height, vx, vy, o);
            else
                o[0] = o[1] = o[2] = 0, o[3] = 255;
        }
}

// Unsigned arithmetic wraps, so a seed gives the same value on every run. 0 maps to 0, which makes
// seed 0 pick the first random id.
std::uint32_t hash(std::uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// Factors from -0.5 to 0.5, both included, count as no movement on that axis.
int sign(double v)
{
    return v > 0.5 ? 1 : v < -0.5 ? -1 : 0;
}

} // namespace

const char* const* randomTransitionIds(int& count)
{
    count = int(sizeof(kRandomIds) / sizeof(kRandomIds[0]));
    return kRandomIds;
}

void renderTransition(const std::string& requested, const Params& params, const Params& fixed,
                      double progress, std::uint32_t seed, const TransitionFrames& f)
{
    const double p = clamp01(progress);
    std::string id = requested;
    if (id == "random") {
        int count = 0;
        const char* const* ids = randomTransitionIds(count);
        id = ids[hash(seed) % std::uint32_t(count)];
    }
    const double w = f.width, h = f.height;
    // Softness is a share of the height: the default gives 16.2 pixels at 1080 lines.
    const double softness = fixed.number("softness", 0.015) * h;
    // The direction the incoming picture travels: right and down positive.
    int dx = sign(params.number("factorX", 1)), dy = sign(params.number("factorY", 0));
    // `id` was replaced above, so `requested` is what still tells a random pick. A horizontal
    // direction of 0 chooses up or down instead, so exactly one axis moves.
    if (id == "random" || requested == "random") {
        dx = int(hash(seed + 1) % 3) - 1;
        dy = dx == 0 ? (hash(seed + 2) % 2 ? 1 : -1) : 0;
    }
    if (dx == 0 && dy == 0)
        dx = 1;

    if (id == "crossfade") {
        blendUniform(f, int(p * 256 + 0.5));
    } else if (id == "fadeblack") {
        // The outgoing picture is gone by p = 0.5, where the frame is fully black, and only then
        // does the incoming one rise. At p = 0.25 the weights are 0.5 and 0.
        const double a = p < 0.5 ? 1 - 2 * p : 0, b = p < 0.5 ? 0 : 2 * p - 1;
        for (std::size_t i = 0; i < std::size_t(f.width) * f.height * 4; i += 4) {
            for (int c = 0; c < 3; ++c)
                f.out[i + c] = std::uint8_t(f.from[i + c] * a + f.to[i + c] * b + 0.5);
            f.out[i + 3] = 255;
        }
    } else if (id == "wipe") {
        // Input 1 enters from the edge opposite its direction of travel.
        const double span = std::abs(dx) * w + std::abs(dy) * h;
        // The extra softness lets the soft edge start wholly before the frame and end wholly past
        // it, so p = 0 and p = 1 show one picture alone.
        const double front = p * (span + softness);
        blendByMask(f, [&](int x, int y) {
            const double ux = dx > 0 ? x + 0.5 : dx < 0 ? w - x - 0.5 : 0;
            const double uy = dy > 0 ? y + 0.5 : dy < 0 ? h - y - 0.5 : 0;
            const double u = std::abs(dx) * ux + std::abs(dy) * uy;
            return 1 - softStep(u, front - softness / 2, softness);
        });
    } else if (id == "slide" || id == "push") {
        // The incoming picture starts one frame size behind its direction: for dx = 1 and p = 0.25
        // it sits at -0.75 w, while a pushed outgoing one has moved 0.25 w.
        const double bx = dx * (p - 1) * w, by = dy * (p - 1) * h;
        moveBoth(f, dx * p * w, dy * p * h, id == "push", bx, by);
    } else if (id == "zoom") {
        const bool forward = params.number("forward", 1) != 0;
        const double cx = clamp01(params.number("OffsetX", 0.5)) * w,
                     cy = clamp01(params.number("OffsetY", 0.5)) * h;
        // The scale is kept above 0 because the lookup divides by it. At s = 0.5 and centre 100,
        // output position 110 reads source position 120.
        const double s = forward ? std::max(p, 1e-3) : std::max(1 - p, 1e-3);
        const std::uint8_t* small = forward ? f.to : f.from;
        const std::uint8_t* large = forward ? f.from : f.to;
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x) {
                std::uint8_t* o = f.out + (std::size_t(y) * f.width + x) * 4;
                const double ux = cx + (x + 0.5 - cx) / s, uy = cy + (y + 0.5 - cy) / s;
                if (ux >= 0 && ux < w && uy >= 0 && uy < h)
                    sample(small, f.width, f.height, ux, uy, o);
                else
                    std::memcpy(o, large + (std::size_t(y) * f.width + x) * 4, 4);
            }
    } else if (id == "iris") {
        const double cx = clamp01(params.number("OffsetX", 0.5)) * w,
                     cy = clamp01(params.number("OffsetY", 0.5)) * h;
        // The distance to the farthest corner plus the softness, so that at p = 1 every corner is
        // covered wherever the centre lies.
        const double reach = std::hypot(std::max(cx, w - cx), std::max(cy, h - cy)) + softness;
        const double r = p * reach;
        blendByMask(f, [&](int x, int y) {
            return 1 - softStep(std::hypot(x + 0.5 - cx, y + 0.5 - cy), r, softness);
        });
    } else if (id == "clock") {
        const double direction = params.number("factor_clockwise", 1) < 0 ? -1 : 1;
        const double cx = w / 2, cy = h / 2;
        // With the 0.1 taken off below, the hand runs from 0.1 radian before twelve o'clock to 0.1
        // past a full turn, which takes the soft edge across the seam at both ends.
        const double sweep = p * (2 * M_PI + 0.2);
        blendByMask(f, [&](int x, int y) {
            // Angle from twelve o'clock, clockwise on the screen.
            double a = std::atan2(direction * (x + 0.5 - cx), -(y + 0.5 - cy));
            if (a < 0)
                a += 2 * M_PI;
            // Comparing arc lengths instead of angles keeps the soft edge equally wide in pixels
            // at any radius.
            const double dist = std::max(1.0, std::hypot(x + 0.5 - cx, y + 0.5 - cy));
            return 1 - softStep(a * dist, (sweep - 0.1) * dist, softness);
        });
    } else if (id == "blinds") {
        const int count = std::clamp(int(params.number("countofitems", 8)), 1, 200);
        const bool vertical = fixed.flag("vertical", false);
        const double band = (vertical ? w : h) / count;
        blendByMask(f, [&](int x, int y) {
            const double u = std::fmod((vertical ? x : y) + 0.5, band);
            // Narrow bands limit the softness to a quarter of their width: 100 bands on 1080 lines
            // are 10.8 high and get 2.7.
            return 1 - softStep(u, p * (band + softness) - softness / 2, std::min(softness, band / 4));
        });
    } else if (id == "checker") {
        const double size = std::max(4.0, params.number("size", 64) * h / 576.0);
        blendByMask(f, [&](int x, int y) {
            const int cx = int((x + 0.5) / size), cy = int((y + 0.5) / size);
            // Even cells fill during the first half and odd ones during the second: at p = 0.25 an
            // even cell is half covered and an odd one untouched.
            const double local = clamp01((cx + cy) % 2 ? 2 * p - 1 : 2 * p);
            const double u = std::fmod(x + 0.5, size);
            return 1 - softStep(u, local * (size + 2) - 1, 1.5);
        });
    } else if (id == "barn") {
        const bool horizontal = params.number("factor_horizontal", 1) != 0;
        blendByMask(f, [&](int x, int y) {
            // Measured from the centre line, so the opening starts in the middle and moves out to
            // both sides.
            const double u = horizontal ? std::abs(x + 0.5 - w / 2) : std::abs(y + 0.5 - h / 2);
            const double reach = (horizontal ? w : h) / 2 + softness;
            return 1 - softStep(u, p * reach - softness / 2, softness);
        });
    } else if (id == "dissolve") {
        blendByMask(f, [&](int x, int y) {
            // Each pixel's threshold depends only on its position and the seed, so with a fixed
            // seed a pixel that has switched stays switched as p grows. Thresholds stay below 1,
            // so p = 1 switches them all.
            const double u =
                (hash(std::uint32_t(y) * 65537u + std::uint32_t(x) + seed * 977u) & 0xffff) / 65536.0;
            return u < p ? 1.0 : 0.0;
        });
    } else {
        blendUniform(f, int(p * 256 + 0.5));
    }
}

} // namespace vantel::engine
