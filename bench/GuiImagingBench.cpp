// Cost of the native toolkit's imaging and drawing against plain loops and
// pixman doing the same work on the same buffers, timed in the same run:
//   B-G-R-A -> R-G-B-A converter, 1920 x 1080   vs a byte-swapping loop        (aim <= 1.2)
//   5-6-5 -> 32-bit converter, 1920 x 1080      vs a shift-and-mask loop       (aim <= 1.3)
//   scaling scan 1920 x 1080 -> 1280 x 720      vs pixman bilinear transform   (aim <= 1.5)
//   CDIBDraw image blend at opacity 0.5         vs pixman OVER, constant mask  (aim <= 1.3)
//   CDCDraw opaque image, rows to the context   vs one BitBlt                  (aim <= 1.5)
//   CMaskToRects of a 1920 x 1080 ring mask     vs one pass counting its bits  (aim <= 3.0)
//
//   gui_imaging_bench
//
// Each line gives both times (best of five) and their ratio.
#include "BestOfFive.h"
#include "orvo/gui/CMaskToRects.h"
#include "orvo/gui/CRGBAImage.h"
#include "orvo/gui/CScalingImageScan.h"
#include "orvo/gui/win32/CDCDraw.h"
#include "orvo/gui/win32/CDIBDraw.h"

#include <pixman.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using namespace orvo;
using namespace orvo::gui;
using namespace orvo::gui::win32;
namespace wa = winapi;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

using bench::bestSeconds;
using bench::report;

// Results are stored here because a volatile write has to take place; without it the compiler
// could drop loops whose outcome nobody reads.
volatile std::uint32_t g_sink = 0;

// Fills the image with pseudo-random bytes from a fixed seed, so each call with the same format
// yields the same content and runs stay comparable. All data bytes are covered, including alpha
// where the format has one.
P<CRGBAImage> noiseImage(const CRGBAPixelFormat& format)
{
    P<CRGBAImage> image = createObject<CRGBAImage>(nullptr, CSize{kWidth, kHeight}, format, 0, true);
    std::uint32_t seed = 12345;
    for (std::size_t i = 0; i < image->getDataSize(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        // Takes the top byte of the generator's state, because the low bits of such a generator
        // repeat after short periods.
        image->getData()[i] = std::uint8_t(seed >> 24);
    }
    return image;
}

// Reads every row of the scan.
void drain(IImageScan& scan)
{
    std::uint32_t sum = 0;
    // Rewinds first, so one scan object can be drained again in each timed run.
    scan.reset();
    while (scan.nextRow()) {
        // Only the first byte of a row is read. The time measured is therefore that of producing
        // the rows, not of reading them.
        sum += scan.getRowData(0)[0];
    }
    g_sink = sum;
}

void converters()
{
    P<CRGBAImage> bgra = noiseImage(bgraPixelFormat());
    CRGBAPixelFormat rgba = rgbaPixelFormat();
    // The scan is made outside the timed part, so its setup doesn't count; the timed runs only
    // fetch rows.
    P<IImageScan> swapScan = bgra->createScan(&rgba, nullptr, false, nullptr);
    std::vector<std::uint32_t> row(kWidth);
    const double ours = bestSeconds([&] { drain(*swapScan); });
    const double peer = bestSeconds([&] {
        for (int y = 0; y < kHeight; ++y) {
            const std::uint8_t* in = bgra->getRow(y);
            for (int x = 0; x < kWidth; ++x) {
                std::uint32_t v;
                std::memcpy(&v, in + 4 * x, 4);
                // Keeps the second and fourth byte in place and exchanges the other two:
                // 0x11223344 becomes 0x11443322.
                row[std::size_t(x)] = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
            }
            g_sink = row[0];
        }
    });
    report("B-G-R-A -> R-G-B-A converter vs byte swap", ours, peer, 1.2);

    // 16 bits per pixel with 5 bits at position 11, 6 at 5 and 5 at 0, and no alpha. The peer's
    // shifts and masks below decode exactly this layout and have to change with it.
    const CRGBAPixelFormat rgb565(16, 5, 11, 6, 5, 5, 0, 0, 0);
    P<CRGBAImage> narrow = noiseImage(rgb565);
    CRGBAPixelFormat wide = bgraPixelFormat();
    P<IImageScan> widenScan = narrow->createScan(&wide, nullptr, false, nullptr);
    const double oursWide = bestSeconds([&] { drain(*widenScan); });
    const double peerWide = bestSeconds([&] {
        for (int y = 0; y < kHeight; ++y) {
            const std::uint8_t* in = narrow->getRow(y);
            for (int x = 0; x < kWidth; ++x) {
                // Joins two bytes with the low one first, which works whatever the alignment of
                // the row.
                const std::uint32_t v = std::uint32_t(in[2 * x]) | std::uint32_t(in[2 * x + 1]) << 8;
                // Each channel is stretched from its own range to 0 to 255: for five bits, 31
                // becomes 255 and 16 becomes 131. Alpha is set to full, since the source has none.
                const std::uint32_t r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
                row[std::size_t(x)] =
                    0xFF000000u | ((r * 255 / 31) << 16) | ((g * 255 / 63) << 8) | (b * 255 / 31);
            }
            g_sink = row[0];
        }
    });
    report("5-6-5 -> 32-bit converter vs shift and mask", oursWide, peerWide, 1.3);
}

void scaling()
{
    P<CRGBAImage> image = noiseImage(bgraPixelFormat());
    // The source scan delivers the image in its own pixel format, so no colour conversion is mixed
    // into the scaling time. It is declared before the scaling scan and so outlives it.
    P<IImageScan> source = image->createScan(image->getPixelFormat().get(), nullptr, false, nullptr);
    CScalingImageScan scan(source.get(), CSize{1280, 720});
    const double ours = bestSeconds([&] { drain(scan); });

    // pixman reads the image's own bytes, so both sides scale the same noise; the stride of 7680
    // bytes assumes rows without padding.
    pixman_image_t* from = pixman_image_create_bits(
        PIXMAN_a8r8g8b8, kWidth, kHeight, reinterpret_cast<std::uint32_t*>(image->getData()), kWidth * 4);
    std::vector<std::uint32_t> out(1280 * 720);
    pixman_image_t* to = pixman_image_create_bits(PIXMAN_a8r8g8b8, 1280, 720, out.data(), 1280 * 4);
    pixman_transform_t transform;
    // pixman's transform maps target positions back to the source, so the factor is 1920 / 1280 =
    // 1.5 and not 2/3: target column 1000 samples near source column 1500.
    pixman_transform_init_scale(&transform, pixman_double_to_fixed(double(kWidth) / 1280.0),
                                pixman_double_to_fixed(double(kHeight) / 720.0));
    pixman_image_set_transform(from, &transform);
    // The filter has to be set explicitly, because pixman otherwise takes the nearest pixel, which
    // is far less work than interpolating.
    pixman_image_set_filter(from, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    const double peer = bestSeconds([&] {
        pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, 0, 0, 1280, 720);
        g_sink = out[0];
    });
    pixman_image_unref(to);
    pixman_image_unref(from);
    report("scaling scan 1920x1080 -> 1280x720 vs pixman bilinear", ours, peer, 1.5);
}

void blending()
{
    P<CRGBAImage> image = noiseImage(bgraPixelFormat());
    image->setOpaque(false);
    CDIBDraw draw(CSize{kWidth, kHeight});
    draw.setOpacity(0.5);
    const double ours = bestSeconds([&] { draw.drawImage(CPoint{0, 0}, image.get(), nullptr, false); });

    // The peer's target starts as opaque black and is not reset between runs, so later runs blend
    // over the earlier result.
    std::vector<std::uint32_t> target(std::size_t(kWidth) * kHeight, 0xFF000000u);
    pixman_image_t* destination =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, target.data(), kWidth * 4);
    // pixman wants premultiplied colour; the toolkit's images are not, so the
    // peer is given premultiplied pixels of the same noise.
    std::vector<std::uint32_t> premultiplied(std::size_t(kWidth) * kHeight);
    for (std::size_t i = 0; i < premultiplied.size(); ++i) {
        std::uint32_t v;
        std::memcpy(&v, image->getData() + 4 * i, 4);
        const std::uint32_t a = v >> 24;
        // Multiplies each colour channel by alpha / 255: a value of 200 at alpha 128 becomes 100.
        // The division rounds down, so a channel never exceeds its alpha, as OVER requires.
        premultiplied[i] = (a << 24) | (((v >> 16 & 0xFF) * a / 255) << 16) |
                           (((v >> 8 & 0xFF) * a / 255) << 8) | ((v & 0xFF) * a / 255);
    }
    pixman_image_t* source =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, premultiplied.data(), kWidth * 4);
    // pixman colours have 16 bits per channel, so 0x8000 is about one half, matching the opacity
    // of 0.5 on the toolkit's side. The mask's alpha scales the source before it is blended.
    const pixman_color_t half{0x8000, 0x8000, 0x8000, 0x8000};
    pixman_image_t* mask = pixman_image_create_solid_fill(&half);
    const double peer = bestSeconds([&] {
        pixman_image_composite32(PIXMAN_OP_OVER, source, mask, destination, 0, 0, 0, 0, 0, 0, kWidth,
                                 kHeight);
    });
    pixman_image_unref(mask);
    pixman_image_unref(source);
    pixman_image_unref(destination);
    report("CDIBDraw blend at 0.5 vs pixman OVER with mask", ours, peer, 1.3);
}

void opaqueToContext()
{
    P<CRGBAImage> image = noiseImage(bgraPixelFormat());
    image->setAlpha(1.0);
    CDIBDraw target(CSize{kWidth, kHeight});
    CDIBDraw source(CSize{kWidth, kHeight});
    // A raw copy of the whole buffer, so it needs both images to agree in size, row length and
    // pixel layout. It gives the blit the same pixels that the toolkit draws.
    std::memcpy(source.getRGBAImage()->getData(), image->getData(), image->getDataSize());
    // Draws into the bitmap that the peer's BitBlt also writes to, so both have the same
    // destination.
    CDCDraw draw(target.getDC(), false);
    const double ours = bestSeconds([&] { draw.drawImage(CPoint{0, 0}, image.get(), nullptr, false); });
    const double peer = bestSeconds(
        [&] { wa::BitBlt(target.getDC(), 0, 0, kWidth, kHeight, source.getDC(), 0, 0, wa::SRCCOPY); });
    report("CDCDraw opaque image rows vs one BitBlt", ours, peer, 1.5);
}

class RingMask : public CObject, public virtual IMask {
public:
    // All bytes start as 1, and then rows 100 to 979 are cleared between columns 100 and 1819.
    // What remains is a frame 100 pixels wide around an empty area of 1720 by 880, so 560,000 of
    // the 2,073,600 bytes are set.
    RingMask() : m_bytes(std::size_t(kWidth) * kHeight, 1)
    {
        for (int y = 100; y < kHeight - 100; ++y) {
            std::memset(m_bytes.data() + std::size_t(y) * kWidth + 100, 0, kWidth - 200);
        }
    }
    CSize getMaskSize() const override { return {kWidth, kHeight}; }
    // Hands out the mask's own storage, one byte per pixel row by row; the pointer is valid only
    // while the mask lives.
    const std::uint8_t* getMaskData() const override { return m_bytes.data(); }

private:
    std::vector<std::uint8_t> m_bytes;
};

void masks()
{
    P<RingMask> mask = createObject<RingMask>();
    CMaskToRects splitter;
    const double ours = bestSeconds([&] {
        // Computes the rectangles from scratch in each run; storing their count makes the result
        // visible outside the loop.
        splitter.compute(*mask);
        g_sink = std::uint32_t(splitter.getRectCount());
    });
    const double peer = bestSeconds([&] {
        std::uint32_t count = 0;
        // Fetched once before the loop, so the virtual call isn't repeated for each pixel.
        const std::uint8_t* data = mask->getMaskData();
        for (std::size_t i = 0; i < std::size_t(kWidth) * kHeight; ++i) {
            // Adds the comparison's 0 or 1 instead of branching, which keeps the peer's cost
            // independent of the mask's pattern.
            count += data[i] != 0;
        }
        g_sink = count;
    });
    report("CMaskToRects ring mask vs counting its pixels", ours, peer, 3.0);
}

} // namespace

int main()
{
    converters();
    scaling();
    blending();
    opaqueToContext();
    masks();
    return 0;
}
