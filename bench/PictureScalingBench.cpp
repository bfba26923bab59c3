// The picture scaling copies against FFmpeg's swscale on the same buffers:
// a 3000 x 2000 B,G,R,A picture to 1280 x 720, single-threaded on both
// sides. Each routine runs several rounds in turn; the minimum times and
// their ratios to swscale's bilinear scaler are printed.
//
//   bench_picture_scaling [--rounds N]

#include "graphics/PixelScaling.h"

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The picture shrinks by about 2.34 across and 2.78 down, so the two directions use different
// steps.
constexpr int srcWidth = 3000;
constexpr int srcHeight = 2000;
constexpr int dstWidth = 1280;
constexpr int dstHeight = 720;

// One routine under test with its fastest time in seconds. best starts far above any real time, so
// the first measured round replaces it.
struct Runner {
    const char* name;
    std::function<void()> run;
    double best = 1e30;
};

double seconds(const std::function<void()>& run)
{
    const auto start = Clock::now();
    run();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    int rounds = 20;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0) {
            rounds = std::max(1, std::atoi(argv[i + 1]));
        }
    }
    // A detailed picture: gradients crossed with a fine pattern.
    std::vector<std::uint8_t> src(std::size_t(srcWidth) * srcHeight * 4);
    for (int y = 0; y < srcHeight; ++y) {
        for (int x = 0; x < srcWidth; ++x) {
            std::uint8_t* p = &src[(std::size_t(y) * srcWidth + x) * 4];
            // Scaled to the width, so the ramp crosses the picture once: x = 1500 gives 127 and
            // the last column, 2999, gives 254.
            p[0] = std::uint8_t(x * 255 / srcWidth);
            p[1] = std::uint8_t(y * 255 / srcHeight);
            // The exclusive or changes from pixel to pixel, which gives the fine pattern.
            p[2] = std::uint8_t((x ^ y) & 0xFF);
            p[3] = 255;
        }
    }
    // Shared by all the routines, each of which writes its result over the one before. Only the
    // times are compared, not the pictures.
    std::vector<std::uint8_t> dst(std::size_t(dstWidth) * dstHeight * 4);
    // Bytes from one row to the next, without padding: 12,000 for the source and 5,120 for the
    // target.
    const int srcPitch = srcWidth * 4;
    const int dstPitch = dstWidth * 4;

    // The contexts are made once, outside the timed runs, so swscale's set-up does not count
    // against it.
    auto makeContext = [](int flags) {
        return sws_getContext(srcWidth, srcHeight, AV_PIX_FMT_BGRA, dstWidth, dstHeight, AV_PIX_FMT_BGRA,
                              flags, nullptr, nullptr, nullptr);
    };
    SwsContext* bilinear = makeContext(SWS_BILINEAR);
    SwsContext* point = makeContext(SWS_POINT);
    if (!bilinear || !point) {
        std::fprintf(stderr, "swscale refused the formats\n");
        return 1;
    }
    const std::uint8_t* srcPlanes[] = {src.data()};
    std::uint8_t* dstPlanes[] = {dst.data()};
    auto swscale = [&](SwsContext* context) {
        sws_scale(context, srcPlanes, &srcPitch, 0, srcHeight, dstPlanes, &dstPitch);
    };

    // The bilinear scaler has to stay first, because runners[0] is the reference for the ratios.
    // The lambdas refer to the buffers and contexts above, which must stay alive until the last
    // round.
    std::vector<Runner> runners = {
        {"swscale bilinear", [&] { swscale(bilinear); }},
        {"swscale point", [&] { swscale(point); }},
        {"graphics::resampleBilinear",
         [&] {
             graphics::resampleBilinear(src.data(), srcWidth, srcHeight, srcPitch, dst.data(), 0, 0, dstWidth,
                                        dstHeight, dstPitch);
         }},
        {"freeimage::copyScaledRows",
         [&] {
             freeimage::copyScaledRows(src.data(), srcWidth, srcHeight, srcPitch, dst.data(), 0, 0, dstWidth,
                                       dstHeight, dstPitch);
         }},
    };
    for (Runner& r : runners) {
        r.run(); // warm caches and lazily built tables
    }
    for (int round = 0; round < rounds; ++round) {
        // Every round runs each routine once, so a spell of other load on the machine touches all
        // of them and not just one.
        for (Runner& r : runners) {
            r.best = std::min(r.best, seconds(r.run));
        }
    }
    const double reference = runners[0].best;
    std::printf("%d x %d -> %d x %d, B,G,R,A, best of %d rounds\n", srcWidth, srcHeight, dstWidth, dstHeight,
                rounds);
    for (const Runner& r : runners) {
        // Times are kept in seconds and printed in milliseconds. A ratio below 1 is faster than
        // the reference: 4 ms against 8 ms prints 0.50, and the reference itself 1.00.
        std::printf("  %-28s %8.3f ms   ratio to swscale bilinear %.2f\n", r.name, r.best * 1000,
                    r.best / reference);
    }
    // Freed only after the last run, since the lambdas use them.
    sws_freeContext(bilinear);
    sws_freeContext(point);
    return 0;
}
