// The three scaling copies: the fixed-point rules on small cases, against a
// literal walk of the rules on random sizes, pitches of both signs and
// sources too wide for 32-bit steps.

#include "graphics/PixelScaling.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

using Pixels = std::vector<std::uint32_t>;
using Copy = void (*)(const void*, int, int, std::ptrdiff_t, void*, int, int, int, int, std::ptrdiff_t);

std::uint32_t grey(std::uint8_t v)
{
    return 0x01010101u * v;
}

Pixels scale(Copy copy, const Pixels& src, int sw, int sh, int dw, int dh)
{
    Pixels dst(std::size_t(dw) * dh, 0xDEADBEEF);
    copy(src.data(), sw, sh, std::ptrdiff_t(sw) * 4, dst.data(), 0, 0, dw, dh, std::ptrdiff_t(dw) * 4);
    return dst;
}

// The bilinear rules walked step by step, one channel of one pixel at a time.
Pixels referenceBilinear(const Pixels& src, int sw, int sh, int dw, int dh)
{
    const std::int64_t fy = dh > 1 ? (std::int64_t(sh - 1) << 20) / (dh - 1) : 0;
    const std::int64_t fx = dw > 1 ? (std::int64_t(sw - 1) << 20) / (dw - 1) : 0;
    Pixels dst(std::size_t(dw) * dh);
    int row = 0;
    std::int64_t fraction = 0;
    for (int i = 0; i < dh; ++i) {
        const int next = row + 1 < sh ? row + 1 : row;
        const int u = int(fraction >> 13), v = 128 - u;
        int x = 0;
        std::int64_t xf = 0;
        for (int j = 0; j < dw; ++j) {
            int right = j == dw - 1 ? std::min(x + 1, sw - 1) : (sw == 1 ? x : x + 1);
            const int o = int(xf >> 13), t = 128 - o;
            std::uint32_t out = 0;
            for (int k = 0; k < 4; ++k) {
                auto ch = [&](int r, int c) { return int((src[std::size_t(r) * sw + c] >> (8 * k)) & 0xFF); };
                const int value = (ch(row, x) * v * t + ch(row, right) * v * o + ch(next, x) * u * t +
                                   ch(next, right) * u * o) >>
                                  14;
                out |= std::uint32_t(value) << (8 * k);
            }
            dst[std::size_t(i) * dw + j] = out;
            xf += fx;
            x += int(xf >> 20);
            xf &= 0xFFFFF;
        }
        fraction += fy;
        row += int(fraction >> 20);
        fraction &= 0xFFFFF;
    }
    return dst;
}

TEST(Bilinear, TwoPixelsToThree)
{
    const Pixels src = {grey(0), grey(255)};
    for (Copy copy : {Copy(freeimage::copyScaledPixels), Copy(graphics::resampleBilinear)}) {
        EXPECT_EQ(scale(copy, src, 2, 1, 3, 1), (Pixels{grey(0), grey(127), grey(255)}));
    }
}

TEST(Bilinear, OnePixelWideTargetTakesTheFirstColumnBetweenRows)
{
    // 3 x 2 source: first column 0 over 200, the others 255.
    const Pixels src = {grey(0), grey(255), grey(255), grey(200), grey(255), grey(255)};
    // Three rows from two: fy = 0.5 in 12.20, so the middle row is the mean.
    EXPECT_EQ(scale(freeimage::copyScaledPixels, src, 3, 2, 1, 3), (Pixels{grey(0), grey(100), grey(200)}));
}

TEST(Bilinear, MatchesTheRulesOnRandomSizes)
{
    std::mt19937 random(17);
    for (int round = 0; round < 60; ++round) {
        const int sw = 1 + int(random() % 40), sh = 1 + int(random() % 40);
        const int dw = 1 + int(random() % 50), dh = 1 + int(random() % 50);
        Pixels src(std::size_t(sw) * sh);
        for (auto& p : src) {
            p = std::uint32_t(random());
        }
        SCOPED_TRACE(::testing::Message() << sw << "x" << sh << " -> " << dw << "x" << dh);
        const Pixels want = referenceBilinear(src, sw, sh, dw, dh);
        EXPECT_EQ(scale(freeimage::copyScaledPixels, src, sw, sh, dw, dh), want);
        EXPECT_EQ(scale(graphics::resampleBilinear, src, sw, sh, dw, dh), want);
    }
}

TEST(Bilinear, BottomUpSourceThroughNegativePitch)
{
    const int sw = 5, sh = 4, dw = 7, dh = 9;
    Pixels topDown(std::size_t(sw) * sh);
    for (std::size_t i = 0; i < topDown.size(); ++i) {
        topDown[i] = std::uint32_t(i * 2654435761u);
    }
    // The same picture with its rows stored bottom-up.
    Pixels bottomUp(topDown.size());
    for (int y = 0; y < sh; ++y) {
        std::copy_n(&topDown[std::size_t(y) * sw], sw, &bottomUp[std::size_t(sh - 1 - y) * sw]);
    }
    Pixels dst(std::size_t(dw) * dh);
    graphics::resampleBilinear(&bottomUp[std::size_t(sh - 1) * sw], sw, sh, -std::ptrdiff_t(sw) * 4,
                               dst.data(), 0, 0, dw, dh, std::ptrdiff_t(dw) * 4);
    EXPECT_EQ(dst, referenceBilinear(topDown, sw, sh, dw, dh));
}

TEST(NearestRows, OneToOneIsExactAndEndsMapOntoEnds)
{
    Pixels src(35);
    for (std::size_t i = 0; i < src.size(); ++i) {
        src[i] = std::uint32_t(0x01000000u * i + i);
    }
    EXPECT_EQ(scale(freeimage::copyScaledRows, src, 7, 5, 7, 5), src);
    // 7 x 5 to 3 x 2: columns 0, 3, 6 of rows 0 and 4.
    EXPECT_EQ(scale(freeimage::copyScaledRows, src, 7, 5, 3, 2),
              (Pixels{src[0], src[3], src[6], src[28], src[31], src[34]}));
    // One destination pixel takes the first source pixel.
    EXPECT_EQ(scale(freeimage::copyScaledRows, src, 7, 5, 1, 1), (Pixels{src[0]}));
}

TEST(NearestRows, DestinationAreaAndNegativePitch)
{
    const Pixels src = {1, 2, 3, 4};
    // 2 x 2 into the middle of a 4 x 4 buffer walked upwards from its last row.
    Pixels dst(16, 0);
    freeimage::copyScaledRows(src.data(), 2, 2, 8, &dst[12], 1, 1, 2, 2, -16);
    EXPECT_EQ(dst, (Pixels{0, 0, 0, 0, 0, 3, 4, 0, 0, 1, 2, 0, 0, 0, 0, 0}));
}

TEST(NearestRows, SourcesWiderThan32BitStepsAllow)
{
    const int wide = 40000;
    Pixels row(wide);
    for (int i = 0; i < wide; ++i) {
        row[std::size_t(i)] = std::uint32_t(i);
    }
    // ((40000 << 16) - 65536) / 2 = 19999.5 in 16.16: columns 0, 19999, 39999.
    EXPECT_EQ(scale(freeimage::copyScaledRows, row, wide, 1, 3, 1), (Pixels{0, 19999, 39999}));
    EXPECT_EQ(scale(freeimage::copyScaledRows, row, 1, wide, 1, 3), (Pixels{0, 19999, 39999}));
    // Below 32768 the steps are those of 32-bit arithmetic, truncation
    // included: (29999 << 16) / 3 walks to 29998.
    EXPECT_EQ(scale(freeimage::copyScaledRows, row, 30000, 1, 4, 1), (Pixels{0, 9999, 19999, 29998}));
}

TEST(Scaling, EmptySizesCopyNothing)
{
    const Pixels src = {1};
    Pixels dst = {7};
    for (Copy copy : {Copy(freeimage::copyScaledRows), Copy(freeimage::copyScaledPixels),
                      Copy(graphics::resampleBilinear)}) {
        copy(src.data(), 0, 1, 4, dst.data(), 0, 0, 1, 1, 4);
        copy(src.data(), 1, 1, 4, dst.data(), 0, 0, 0, 1, 4);
        EXPECT_EQ(dst, Pixels{7});
    }
}

} // namespace
