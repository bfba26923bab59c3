// The jux image converter's own B,G,R,A to 4:2:0 conversion against swscale
// set up as the converter did before (bicubic, BT.709, limited range), on the
// same 1280 x 720 pictures, one thread each. The sides take turns over
// several rounds; the best time per picture of each and their ratio (ours /
// swscale) are printed.
//
//   jux_rgb_to_yuv_bench [--rounds N]
#include "RgbToYuv.h"

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int width = 1280;
constexpr int height = 720;
constexpr int pictures = 8;

struct FrameDeleter {
    // av_frame_free takes the address of a pointer and nulls it; here that is the local copy f,
    // which is enough because unique_ptr drops its own pointer.
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

FramePtr newPicture(AVPixelFormat fmt)
{
    FramePtr f(av_frame_alloc());
    f->format = fmt;
    f->width = width;
    f->height = height;
    // The buffer's size and plane layout come from format, width and height, so those must be set
    // before this call. A failure returns null, which main checks.
    if (av_frame_get_buffer(f.get(), 64) < 0)
        return nullptr;
    return f;
}

// Gradients crossed with a fine pattern that moves from picture to picture.
void paint(AVFrame* f, int n)
{
    for (int y = 0; y < height; ++y) {
        // Rows are stepped by linesize, not 4 * width, because the aligned buffer may pad each
        // row.
        uint8_t* row = f->data[0] + ptrdiff_t(y) * f->linesize[0];
        for (int x = 0; x < width; ++x) {
            row[4 * x + 0] = uint8_t(x * 255 / width);
            // The sum can pass 255 and wraps in the cast: y = 719 with n = 7 gives 254 + 112 =
            // 366, stored as 110.
            row[4 * x + 1] = uint8_t(y * 255 / height + n * 16);
            row[4 * x + 2] = uint8_t(((x + n) ^ y) & 0xff);
            row[4 * x + 3] = 255;
        }
    }
}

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
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) {
            // atoi gives 0 for text that is not a number, so max turns that into one round; with
            // at least one round both best times get a real value.
            rounds = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: %s [--rounds N]\n", argv[0]);
            return 2;
        }
    }
    std::vector<FramePtr> src, dst;
    for (int n = 0; n < pictures; ++n) {
        src.push_back(newPicture(AV_PIX_FMT_BGRA));
        dst.push_back(newPicture(AV_PIX_FMT_YUV420P));
        if (!src.back() || !dst.back()) {
            std::fprintf(stderr, "out of memory\n");
            return 1;
        }
        paint(src.back().get(), n);
    }
    SwsContext* sws = sws_getContext(width, height, AV_PIX_FMT_BGRA, width, height, AV_PIX_FMT_YUV420P,
                                     SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!sws) {
        std::fprintf(stderr, "swscale refused the formats\n");
        return 1;
    }
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    // Source range 1 is full and destination range 0 is limited; brightness 0 and 1 << 16 (1.0 in
    // 16.16 fixed point) leave the picture unadjusted. Without this call swscale would use its
    // default BT.601 coefficients.
    sws_setColorspaceDetails(sws, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);

    // Both lambdas only ever set this flag, warm-up included, and it is read after the timing, so
    // one failed picture suppresses the result line.
    bool failed = false;
    auto ours = [&] {
        for (int n = 0; n < pictures; ++n)
            failed |= !jux::convertRgb32ToYuv420(src[n].get(), dst[n].get(), jux::Matrix::BT709, false,
                                                 jux::RgbToYuvCode::Best, true);
    };
    auto swscale = [&] {
        for (int n = 0; n < pictures; ++n)
            failed |= sws_scale_frame(sws, dst[n].get(), src[n].get()) < 0;
    };
    ours(); // warm caches and swscale's tables
    swscale();
    double bestOurs = 1e30, bestSws = 1e30;
    for (int r = 0; r < rounds; ++r) {
        // Swapping the order each round keeps either side from always running second, on caches
        // the other has just filled.
        if (r % 2 == 0) {
            bestOurs = std::min(bestOurs, seconds(ours));
            bestSws = std::min(bestSws, seconds(swscale));
        } else {
            bestSws = std::min(bestSws, seconds(swscale));
            bestOurs = std::min(bestOurs, seconds(ours));
        }
    }
    sws_freeContext(sws);
    if (failed) {
        std::fprintf(stderr, "a conversion failed\n");
        return 1;
    }
    // Each timed run covers all the pictures, so a best of 0.008 s becomes 0.008 * 1000 / 8 = 1 ms
    // per picture.
    const double oursMs = bestOurs * 1000 / pictures, swsMs = bestSws * 1000 / pictures;
    std::printf("convert bgra->yuv420p %.3f %.3f %.3f\n", oursMs, swsMs, oursMs / swsMs);
    return 0;
}
