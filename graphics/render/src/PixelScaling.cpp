/*
 * Scales images of four bytes per pixel into a rectangle of a destination buffer, either by
 * blending four neighbouring pixels or by copying single ones. Both ways step through the source
 * in fixed-point integers, work out the column positions once and reuse them for each row. Pitches
 * are in bytes, while columns, rows and sizes are in pixels. Empty sources or targets are left
 * alone. The two public bilinear functions share one routine, and copyScaledRows has its own loop.
 */
#include "graphics/PixelScaling.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using Byte = std::uint8_t;

Byte* areaStart(void* dst, int firstColumn, int firstRow, std::ptrdiff_t pitch)
{
    // Column 2 of row 3 at a pitch of 400 lies at byte 3 * 400 + 2 * 4 = 1208.
    return static_cast<Byte*>(dst) + std::ptrdiff_t(firstRow) * pitch + std::ptrdiff_t(firstColumn) * 4;
}

// The 12.20 step that maps the first and last of count positions onto the
// first and last of size source positions.
std::int64_t bilinearStep(int size, int count)
{
    // Spreading 3 source positions over 5 gives (2 << 20) / 4 = 524288, half a pixel per step. A
    // single position has no span to divide, so step 0 keeps it on the first pixel.
    return count > 1 ? (std::int64_t(size - 1) << 20) / (count - 1) : 0;
}

void bilinear(const void* src, int srcWidth, int srcHeight, std::ptrdiff_t srcPitch, void* dst,
              int dstFirstColumn, int dstFirstRow, int dstWidth, int dstHeight, std::ptrdiff_t dstPitch)
{
    if (srcWidth < 1 || srcHeight < 1 || dstWidth < 1 || dstHeight < 1) {
        return;
    }
    const std::int64_t fx = bilinearStep(srcWidth, dstWidth);
    const std::int64_t fy = bilinearStep(srcHeight, dstHeight);

    // The horizontal walk is the same for every row: left pixel offset,
    // right pixel offset (clamped to the row) and right weight.
    struct Column {
        std::int32_t left;
        std::int32_t right;
        std::int32_t o;
    };
    std::vector<Column> columns(static_cast<std::size_t>(dstWidth));
    std::int64_t position = 0;
    for (int j = 0; j < dstWidth; ++j) {
        const auto x = std::int32_t(position >> 20);
        // The last column has no right neighbour, so it is blended with itself instead of reading
        // past the row.
        const auto right = std::min<std::int32_t>(x + 1, srcWidth - 1);
        // Seven of the 20 fraction bits are kept as weight. Position 1.5 is 1572864 and gives left
        // 4, right 8 and weight 64 of 128.
        columns[std::size_t(j)] = {x * 4, right * 4, std::int32_t((position & 0xFFFFF) >> 13)};
        position += fx;
    }

    const Byte* current = static_cast<const Byte*>(src);
    std::int64_t row = 0;
    std::int64_t fraction = 0;
    Byte* out = areaStart(dst, dstFirstColumn, dstFirstRow, dstPitch);
    for (int i = 0; i < dstHeight; ++i, out += dstPitch) {
        // On the last row both pointers are the same, so nothing below the image is read.
        const Byte* next = row + 1 < srcHeight ? current + srcPitch : current;
        const auto u = std::uint32_t(fraction >> 13);
        const std::uint32_t v = 128 - u;
        Byte* pixel = out;
        for (const Column& c : columns) {
            const auto o = std::uint32_t(c.o);
            const std::uint32_t t = 128 - o;
            // The four weights add up to 128 * 128 = 16384, which the shift by 14 divides out
            // again. The largest sum, 255 * 16384, fits in 32 bits.
            const std::uint32_t vt = v * t, vo = v * o, ut = u * t, uo = u * o;
            const Byte* a = current + c.left;
            const Byte* b = current + c.right;
            const Byte* p = next + c.left;
            const Byte* q = next + c.right;
            for (int k = 0; k < 4; ++k) {
                pixel[k] = Byte((a[k] * vt + b[k] * vo + p[k] * ut + q[k] * uo) >> 14);
            }
            pixel += 4;
        }
        fraction += fy;
        // Whole rows move from the fraction into the row pointer. With a step of 1.5 rows the
        // first pass advances 1 and keeps 0.5, the second advances 2 and keeps 0.
        const std::int64_t advance = fraction >> 20;
        fraction &= 0xFFFFF;
        row += advance;
        current += advance * srcPitch;
    }
}

} // namespace

namespace freeimage {

void copyScaledRows(const void* src, int srcWidth, int srcHeight, std::ptrdiff_t srcPitch, void* dst,
                    int dstFirstColumn, int dstFirstRow, int dstWidth, int dstHeight, std::ptrdiff_t dstPitch)
{
    if (srcWidth < 1 || srcHeight < 1 || dstWidth < 1 || dstHeight < 1) {
        return;
    }
    // 64-bit steps: (size << 16) overflows 32 bits from 32768 pixels on.
    const std::int64_t stepY =
        dstHeight > 1 ? ((std::int64_t(srcHeight) << 16) - 65536) / (dstHeight - 1) : 0;
    const std::int64_t stepX = dstWidth > 1 ? ((std::int64_t(srcWidth) << 16) - 65536) / (dstWidth - 1) : 0;
    std::vector<std::int32_t> columns(static_cast<std::size_t>(dstWidth));
    for (int j = 0; j < dstWidth; ++j) {
        // Four source columns spread over 7 give a step of 32768, and so the columns 0, 0, 1, 1,
        // 2, 2, 3.
        columns[std::size_t(j)] = std::int32_t((j * stepX) >> 16);
    }
    const Byte* source = static_cast<const Byte*>(src);
    Byte* out = areaStart(dst, dstFirstColumn, dstFirstRow, dstPitch);
    for (int i = 0; i < dstHeight; ++i, out += dstPitch) {
        const Byte* row = source + std::ptrdiff_t((i * stepY) >> 16) * srcPitch;
        Byte* pixel = out;
        for (std::int32_t x : columns) {
            std::memcpy(pixel, row + std::ptrdiff_t(x) * 4, 4);
            pixel += 4;
        }
    }
}

void copyScaledPixels(const void* src, int srcWidth, int srcHeight, std::ptrdiff_t srcPitch, void* dst,
                      int dstFirstColumn, int dstFirstRow, int dstWidth, int dstHeight,
                      std::ptrdiff_t dstPitch)
{
    bilinear(src, srcWidth, srcHeight, srcPitch, dst, dstFirstColumn, dstFirstRow, dstWidth, dstHeight,
             dstPitch);
}

} // namespace freeimage

namespace graphics {

void resampleBilinear(const void* src, int srcWidth, int srcHeight, std::ptrdiff_t srcPitch, void* dst,
                      int dstFirstColumn, int dstFirstRow, int dstWidth, int dstHeight,
                      std::ptrdiff_t dstPitch)
{
    bilinear(src, srcWidth, srcHeight, srcPitch, dst, dstFirstColumn, dstFirstRow, dstWidth, dstHeight,
             dstPitch);
}

} // namespace graphics
