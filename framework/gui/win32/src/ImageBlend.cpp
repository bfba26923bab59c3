/*
 * Writes rows of four-byte pixels from an image scan into a destination buffer, by copying,
 * blending or premultiplying. blendScanRows picks the cheapest method that fits the opacity and
 * the two opaque flags. All of them pull rows in order through nextSourceRow, so the scan must
 * stand just before the first wanted row. They return false if it runs out early, and the rows
 * written until then stay in the buffer.
 */
#include "orvo/gui/win32/ImageBlend.h"

#include "orvo/Exceptions.h"
#include "orvo/gui/COpacityFactorTable.h"

#include <cstring>

namespace orvo::gui::win32 {

namespace {

constexpr const auto& F = COpacityFactorTable::factors;

// The next row's pixels from the first column, or null at the scan's end.
const std::uint8_t* nextSourceRow(IImageScan* scan, std::int32_t firstColumn, std::int32_t width)
{
    if (!scan->nextRow()) {
        return nullptr;
    }
    const std::uint8_t* row = scan->getRowData(0);
    // Guards the pointer returned below: the row must hold every byte up to the last wanted
    // column. First column 10 and width 20 need at least 120 bytes. The sum is done in 64 bits so
    // that large values can't overflow.
    if (!row || firstColumn < 0 ||
        std::int64_t(scan->getRowBytes(0)) < (std::int64_t(firstColumn) + width) * 4) {
        throw CInvalidArgError(String("scan"), String(null), nullptr, nullptr);
    }
    return row + std::ptrdiff_t(firstColumn) * 4;
}

template <class PixelFunction>
bool forEachRow(std::uint8_t* destination, std::int32_t stride, IImageScan* scan, std::int32_t firstColumn,
                std::int32_t width, std::int32_t height, PixelFunction pixel)
{
    for (std::int32_t y = 0; y < height; ++y) {
        const std::uint8_t* source = nextSourceRow(scan, firstColumn, width);
        if (!source) {
            return false;
        }
        // The offset is computed in a signed, pointer-sized type, so a large image does not
        // overflow it and a negative stride walks upwards through the buffer.
        std::uint8_t* out = destination + std::ptrdiff_t(stride) * y;
        for (std::int32_t x = 0; x < width; ++x, source += 4, out += 4) {
            pixel(source, out);
        }
    }
    return true;
}

// trunc(opacity * alpha) for every alpha, once per call.
struct ScaledAlpha {
    // The table replaces a floating-point multiplication per pixel with a lookup. At opacity 0.5,
    // alpha 255 gives 127.5 and is stored as 127. The opacity must lie within 0 to 1, since a
    // product outside the byte range has no defined conversion.
    explicit ScaledAlpha(double opacity)
    {
        for (std::uint32_t a = 0; a < 256; ++a) {
            values[a] = opacity == 1.0 ? std::uint8_t(a) : std::uint8_t(opacity * double(a));
        }
    }
    std::uint8_t values[256];
};

} // namespace

// Copies all four bytes as they are, including alpha, so it suits only sources that need no
// mixing.
bool blendCopy(std::uint8_t* destination, std::int32_t stride, IImageScan* scan, std::int32_t firstColumn,
               std::int32_t width, std::int32_t height)
{
    for (std::int32_t y = 0; y < height; ++y) {
        const std::uint8_t* source = nextSourceRow(scan, firstColumn, width);
        if (!source) {
            return false;
        }
        std::memcpy(destination + std::ptrdiff_t(stride) * y, source, std::size_t(width) * 4);
    }
    return true;
}

bool blendOntoOpaque(std::uint8_t* destination, std::int32_t stride, IImageScan* scan,
                     std::int32_t firstColumn, std::int32_t width, std::int32_t height, double opacity)
{
    const ScaledAlpha scaled(opacity);
    return forEachRow(destination, stride, scan, firstColumn, width, height,
                      [&](const std::uint8_t* s, std::uint8_t* d) {
                          const std::uint32_t sa = scaled.values[s[3]];
                          // The two weights come from complementary alphas: a scaled alpha of 100
                          // uses F[100] for the source and F[155] for the destination. The
                          // destination's own alpha is never read, and the result is set to 255.
                          const std::uint32_t fs = F[sa];
                          const std::uint32_t fd = F[255 - sa];
                          d[0] = std::uint8_t((s[0] * fs + d[0] * fd) >> 16);
                          d[1] = std::uint8_t((s[1] * fs + d[1] * fd) >> 16);
                          d[2] = std::uint8_t((s[2] * fs + d[2] * fd) >> 16);
                          d[3] = 255;
                      });
}

bool blendOntoTransparent(std::uint8_t* destination, std::int32_t stride, IImageScan* scan,
                          std::int32_t firstColumn, std::int32_t width, std::int32_t height, double opacity)
{
    const ScaledAlpha scaled(opacity);
    return forEachRow(destination, stride, scan, firstColumn, width, height,
                      [&](const std::uint8_t* s, std::uint8_t* d) {
                          const std::uint32_t sa = scaled.values[s[3]];
                          const std::uint32_t da = d[3];
                          // Leaves the pixel untouched when both sides are fully transparent. The
                          // alpha formula below would otherwise turn it into 255 - (65025 >> 8) =
                          // 1.
                          if (sa == 0 && da == 0) {
                              return;
                          }
                          const std::uint32_t fs = F[sa];
                          // The destination's weight is the product of two factors on a 16-bit
                          // scale. Two factors of 65536 would give 2^32 and overflow, so one is
                          // divided by 4 first and the shift is 14 instead of 16.
                          const std::uint32_t wd = ((F[255 - sa] / 4) * F[da]) >> 14;
                          d[0] = std::uint8_t((s[0] * fs + d[0] * wd) >> 16);
                          d[1] = std::uint8_t((s[1] * fs + d[1] * wd) >> 16);
                          d[2] = std::uint8_t((s[2] * fs + d[2] * wd) >> 16);
                          // Combines the two transparencies: with both alphas at 128, 127 * 127 >>
                          // 8 is 63, which leaves 192.
                          d[3] = std::uint8_t(255 - (((255 - sa) * (255 - da)) >> 8));
                      });
}

bool blendScanRows(std::uint8_t* destination, std::int32_t stride, IImageScan* scan, std::int32_t firstColumn,
                   std::int32_t width, std::int32_t height, double opacity, bool destinationOpaque,
                   bool sourceOpaque)
{
    // An opaque source still has to be blended when the opacity is below 1, so both conditions are
    // needed for the plain copy.
    if (sourceOpaque && opacity == 1.0) {
        return blendCopy(destination, stride, scan, firstColumn, width, height);
    }
    if (destinationOpaque) {
        return blendOntoOpaque(destination, stride, scan, firstColumn, width, height, opacity);
    }
    return blendOntoTransparent(destination, stride, scan, firstColumn, width, height, opacity);
}

// Overwrites the destination without reading it. The opacity goes into alpha first and the colours
// are scaled by the result: alpha 200 at opacity 0.5 is stored as 100, and the colours are
// multiplied by F[100].
bool premultiplyScanRows(std::uint8_t* destination, std::int32_t stride, IImageScan* scan,
                         std::int32_t firstColumn, std::int32_t width, std::int32_t height, double opacity)
{
    const ScaledAlpha scaled(opacity);
    return forEachRow(destination, stride, scan, firstColumn, width, height,
                      [&](const std::uint8_t* s, std::uint8_t* d) {
                          const std::uint32_t a = scaled.values[s[3]];
                          const std::uint32_t f = F[a];
                          d[0] = std::uint8_t((s[0] * f) >> 16);
                          d[1] = std::uint8_t((s[1] * f) >> 16);
                          d[2] = std::uint8_t((s[2] * f) >> 16);
                          d[3] = std::uint8_t(a);
                      });
}

} // namespace orvo::gui::win32
