// msimg32's AlphaBlend: premultiplied source over destination, with a
// constant alpha, stretched by the nearest pixel. Its "msimg32.dll" export
// is registered beside the device contexts, which every drawing links.

#include "base/FailureSwitches.h"
#include "gdi32/Pixels.h"

#include "winapi/msimg32.h"

#include <algorithm>
#include <vector>

namespace winapi {
namespace detail {
namespace {

// x / 255 rounded to nearest, exact for 0 <= x <= 255 * 255.
inline unsigned div255(unsigned x)
{
    // Avoids a division: for x = 32640 (255 * 128), x becomes 32768, then (32768 + 128) >> 8 =
    // 128. The rounding turns at the half: 127 gives 0 and 128 gives 1.
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// One pixel: every byte becomes s * k + d * (255 - as * k / 255) / 255, as
// the exact value rounded to nearest (k the constant alpha, as the source's).
inline std::uint32_t blendPixel(std::uint32_t s, std::uint32_t d, unsigned k, bool sourceAlpha)
{
    // Without source alpha the pixel counts as opaque, whatever its top byte holds.
    const unsigned as = sourceAlpha ? (s >> 24) : 255;
    if (k == 255) {
        // With k = 255 the formula shrinks to s + d * (255 - as) / 255. For s = 100, as = 128, d =
        // 200 the destination part is 25400 / 255, rounded to 100, and the byte becomes 200.
        const unsigned keep = 255 - as;
        std::uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const unsigned v = ((s >> shift) & 0xFF) + div255(((d >> shift) & 0xFF) * keep);
            // A source byte larger than its alpha can push the sum past 255; without the limit it
            // would carry into the next channel.
            out |= std::min(v, 255u) << shift;
        }
        return out;
    }
    // Both weights are scaled by 255 * 255 = 65025, so a single rounding is done at the end, with
    // 32512 as the half. For k = 128, as = 255, s = 200, d = 100: keep is 32385, the sum 9766500,
    // and the byte 150. The largest sum, about 33 million, fits in 32 bits.
    const unsigned keep = 65025 - as * k;
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const unsigned v = (((s >> shift) & 0xFF) * k * 255 + ((d >> shift) & 0xFF) * keep + 32512) / 65025;
        out |= std::min(v, 255u) << shift;
    }
    return out;
}

// The common case (the same size, constant alpha 255, premultiplied source,
// top-down memory on both sides) through pixman's OVER, which rounds the
// same way.
bool compositeWithPixman(Canvas& canvas, const RECT& rect, const Surface& source, const RECT& from)
{
    const Surface& target = *canvas.surface;
    // False sends the caller on to its own pixel loop, so nothing may be drawn before this
    // function is sure to finish.
    if (target.stride() <= 0 || source.stride() <= 0 || target.monochrome || source.monochrome)
        return false;
    // The images wrap the surfaces' own memory, so pixman draws straight into the target and the
    // unref calls below drop just the wrappers.
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, target.width(), target.height(),
                                                   reinterpret_cast<std::uint32_t*>(target.top()),
                                                   static_cast<int>(target.stride()));
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, source.width(), source.height(),
                                                   reinterpret_cast<std::uint32_t*>(source.top()),
                                                   static_cast<int>(source.stride()));
    if (!dst || !src) {
        if (dst)
            pixman_image_unref(dst);
        if (src)
            pixman_image_unref(src);
        return false;
    }
    // Works on a copy, since canvas.clip points at the region the context keeps for later calls.
    Rgn clip = *canvas.clip;
    clip.intersect(rect);
    pixman_image_set_clip_region32(dst, clip.raw());
    // pixman writes behind the canvas's back, so the changed area is reported by hand for the
    // Canvas destructor to pass on.
    canvas.touched(clip.box());
    pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, from.left, from.top, 0, 0, rect.left,
                             rect.top, rect.right - rect.left, rect.bottom - rect.top);
    pixman_image_unref(src);
    pixman_image_unref(dst);
    return true;
}

} // namespace
} // namespace detail

using namespace detail;

BOOL AlphaBlend(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, BLENDFUNCTION blend)
{
    detail::noteCall("AlphaBlend", width);
    // Negative extents are refused here, where StretchBlt mirrors.
    if (width < 0 || height < 0 || sourceWidth < 0 || sourceHeight < 0 || blend.BlendOp != AC_SRC_OVER ||
        blend.BlendFlags != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Canvas canvas;
    Canvas from;
    if (!canvas.open(destination) || !from.open(source))
        return FALSE;
    if (!from.surface) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const RECT sourceRect =
        from.toSurface(RECT{sourceX, sourceY, sourceX + sourceWidth, sourceY + sourceHeight});
    const RECT bounds = from.surface->bounds();
    // The source must lie wholly inside its surface, because the copy and the loops below index
    // its rows and columns without further checks. This comes before the test for empty sizes, so
    // a zero-sized destination does not hide a bad source.
    if (sourceRect.left < 0 || sourceRect.top < 0 || sourceRect.right > bounds.right ||
        sourceRect.bottom > bounds.bottom) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!canvas.surface || width == 0 || height == 0 || sourceWidth == 0 || sourceHeight == 0)
        return TRUE;
    // A source on the destination's own surface is read from a copy.
    std::shared_ptr<Surface> copy;
    const Surface* pixels = from.surface;
    RECT read = sourceRect;
    // Blending in place would read pixels this call has already changed. The copy holds just the
    // source rectangle, so reading starts again at 0, 0.
    if (from.surface == canvas.surface) {
        copy = std::make_shared<Surface>(sourceWidth, sourceHeight);
        for (LONG row = 0; row < sourceHeight; ++row)
            std::copy_n(from.surface->row(sourceRect.top + row) + sourceRect.left, sourceWidth,
                        copy->row(row));
        pixels = copy.get();
        read = RECT{0, 0, sourceWidth, sourceHeight};
    }
    const RECT rect = canvas.toSurface(RECT{x, y, x + width, y + height});
    const bool sourceAlpha = (blend.AlphaFormat & AC_SRC_ALPHA) != 0;
    const unsigned k = blend.SourceConstantAlpha;
    if (width == sourceWidth && height == sourceHeight && k == 255 && sourceAlpha &&
        compositeWithPixman(canvas, rect, *pixels, read))
        return TRUE;
    // The column mapping is the same for each row, so it is worked out once, indexed from the left
    // edge of the unclipped destination.
    std::vector<LONG> columns(static_cast<std::size_t>(width));
    for (LONG i = 0; i < width; ++i)
        columns[static_cast<std::size_t>(i)] = read.left + nearestIndex(i, width, sourceWidth);
    forClipped(canvas, rect, [&](std::uint32_t* row, LONG x0, LONG x1, LONG yy) {
        // Counting from rect.top rather than from the first clipped row keeps the scaling the same
        // however much is clipped away.
        const std::uint32_t* in = pixels->row(read.top + nearestIndex(yy - rect.top, height, sourceHeight));
        for (LONG xx = x0; xx < x1; ++xx)
            row[xx] =
                blendPixel(in[columns[static_cast<std::size_t>(xx - rect.left)]], row[xx], k, sourceAlpha);
    });
    return TRUE;
}

} // namespace winapi
