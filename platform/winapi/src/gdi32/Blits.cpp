// GDI32 blits: BitBlt and StretchBlt between any two contexts, by ternary
// raster operations, with the monochrome conversions.

#include "base/FailureSwitches.h"
#include "gdi32/Pixels.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace winapi {
namespace detail {
namespace {

// Bits 16 to 23 of a rop are a truth table indexed by pattern * 4 + source * 2 + destination. The
// pattern matters when the upper four entries differ from the lower four: PATCOPY has 0xF0, so
// true; SRCCOPY has 0xCC, so false.
bool ropUsesPattern(DWORD rop)
{
    return (((rop >> 4) ^ rop) & 0x0F0000) != 0;
}

// The ternary operation `code` on pattern, source and destination bits.
std::uint32_t rop3(unsigned code, std::uint32_t p, std::uint32_t s, std::uint32_t d)
{
    std::uint32_t r = 0;
    // Each set bit of the code adds the positions where the three inputs spell its index. Code
    // 0x88 sets bits 3 and 7, which both need s and d and differ just in p, so the result is s &
    // d.
    for (unsigned i = 0; i < 8; ++i)
        if (code & (1u << i))
            r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    return r;
}

// The source coordinate of each destination column or row.
std::vector<LONG> mapping(LONG destinationLength, LONG sourceStart, LONG sourceLength, bool mirror)
{
    std::vector<LONG> map(static_cast<std::size_t>(destinationLength));
    for (LONG i = 0; i < destinationLength; ++i) {
        const LONG j = nearestIndex(i, destinationLength, sourceLength);
        // Mirroring counts back from the far end: with start 10 and length 4, j = 0 reads column
        // 13 and j = 3 reads column 10.
        map[static_cast<std::size_t>(i)] = sourceStart + (mirror ? sourceLength - 1 - j : j);
    }
    return map;
}

} // namespace

// Compares truth table entries that differ in the source bit, which lie two apart. 0xCC against
// 0x33 differs under the mask, so SRCCOPY needs a source; 0xF0 against 0x3C does not, so PATCOPY
// needs none.
bool ropUsesSource(DWORD rop)
{
    return (((rop >> 2) ^ rop) & 0x330000) != 0;
}

// Draws into rect, in surface coordinates, by one of three ways: patBltSurface() when no source
// takes part, whole rows for a plain copy of equal size, and otherwise a loop that converts and
// combines pixel by pixel. The source rectangle may reach past its surface; zeroOutside then
// decides between reading zero and leaving the destination alone.
void blitPixels(Canvas& canvas, const RECT& rect, const BlitSource* source, DWORD rop)
{
    if (!canvas.surface || rectEmpty(rect))
        return;
    const unsigned code = (rop >> 16) & 0xFF;
    const bool withSource = source && source->surface && ropUsesSource(rop);
    if (!withSource) {
        // When patBltSurface() declines the operation, the loop below handles it with a source of
        // 0.
        if (patBltSurface(canvas, rect, rop))
            return;
    }
    const LONG width = rect.right - rect.left;
    const LONG height = rect.bottom - rect.top;
    const Surface* from = withSource ? source->surface : nullptr;
    // Equal size without mirroring needs no tables: the source coordinate is the destination's
    // plus a fixed offset.
    const bool identity = withSource && !source->mirrorX && !source->mirrorY &&
                          source->rect.right - source->rect.left == width &&
                          source->rect.bottom - source->rect.top == height;
    std::vector<LONG> columns, rows;
    if (withSource && !identity) {
        columns = mapping(width, source->rect.left, source->rect.right - source->rect.left, source->mirrorX);
        rows = mapping(height, source->rect.top, source->rect.bottom - source->rect.top, source->mirrorY);
    }
    const LONG offsetX = withSource ? source->rect.left - rect.left : 0;
    const LONG offsetY = withSource ? source->rect.top - rect.top : 0;

    const DcState& s = canvas.dc->state;
    const bool monoDestination = canvas.surface->monochrome;
    const bool monoSource = from && from->monochrome;
    const std::uint32_t foreground = monoDestination ? 0 : pixelOf(s.textColor);
    const std::uint32_t background = monoDestination ? 0xFFFFFF : pixelOf(s.bkColor);
    const std::uint32_t sourceBackground = withSource ? pixelOf(source->background) : 0;
    // Conversion happens just when one side is monochrome. Going to colour, set pixels take the
    // destination's background colour and clear ones its text colour. Going to monochrome, pixels
    // equal to the source context's background colour become white and the others black.
    auto convert = [&](std::uint32_t p) -> std::uint32_t {
        if (monoSource == monoDestination)
            return p;
        if (monoSource)
            return (p & 0xFFFFFF) ? background : foreground;
        return (p & 0xFFFFFF) == sourceBackground ? 0xFFFFFFu : 0u;
    };
    Ink pattern;
    // For other operations the result of rop3() does not depend on p, so the default ink can be
    // passed along.
    if (ropUsesPattern(rop))
        pattern = brushInk(canvas, *s.brush);
    const bool plainCopy = rop == SRCCOPY && monoSource == monoDestination;

    forClipped(canvas, rect, [&](std::uint32_t* row, LONG x0, LONG x1, LONG y) {
        const std::uint32_t* in = nullptr;
        if (withSource) {
            const LONG sy = identity ? y + offsetY : rows[static_cast<std::size_t>(y - rect.top)];
            // With zeroOutside a row beyond the source goes on with a null `in` and counts as zero
            // pixels; otherwise the destination row is left as it is.
            if (sy >= 0 && sy < from->height())
                in = from->row(static_cast<int>(sy));
            else if (!source->zeroOutside)
                return;
        }
        if (withSource && identity && plainCopy) {
            // Whole rows at once; the part outside the source is left or zeroed.
            const LONG first = std::clamp<LONG>(-offsetX, x0, x1);
            // For a source 10 wide and offsetX -5, a span of 0 to 20 copies 5 to 15. Clamping to
            // the span keeps first <= last even when the source misses it altogether.
            const LONG last = std::clamp<LONG>(from->width() - offsetX, x0, x1);
            if (source->zeroOutside) {
                std::fill(row + x0, row + first, 0u);
                std::fill(row + last, row + x1, 0u);
            }
            if (in && last > first)
                std::memmove(row + first, in + first + offsetX, static_cast<std::size_t>(last - first) * 4);
            else if (!in && source->zeroOutside)
                std::fill(row + first, row + last, 0u);
            return;
        }
        for (LONG x = x0; x < x1; ++x) {
            // A pixel outside the source stays 0 without going through convert(), yet still takes
            // part in the raster operation.
            std::uint32_t src = 0;
            if (withSource) {
                const LONG sx = identity ? x + offsetX : columns[static_cast<std::size_t>(x - rect.left)];
                if (in && sx >= 0 && sx < from->width())
                    src = convert(in[sx]);
                else if (!source->zeroOutside)
                    continue;
            }
            std::uint32_t out;
            if (plainCopy && withSource)
                out = src;
            else
                out = rop3(code, pattern.at(x, y), src, row[x]);
            // Monochrome pixels are kept as 0 or 0xFFFFFF, so the top byte that an inverting
            // operation sets is cut off.
            row[x] = monoDestination ? (out & 0x00FFFFFFu) : out;
        }
    });
}

namespace {

// The source of a blit from a context: its surface, in surface coordinates.
// A source on the destination's own surface is copied first, so that
// overlapping copies read what was there before.
struct ContextSource {
    // Points into `copy` when one was made, so both must live until the blit is done.
    BlitSource source;
    std::shared_ptr<Surface> copy;
};

bool openSource(HDC dc, Canvas& canvas, const RECT& logical, const Surface* destination, ContextSource& out)
{
    if (!canvas.open(dc))
        return false;
    out.source.surface = canvas.surface;
    out.source.rect = canvas.toSurface(logical);
    // Target contexts read zero outside their surface, while memory contexts leave the destination
    // pixels untouched there.
    out.source.zeroOutside = canvas.dc->target != nullptr;
    out.source.background = canvas.dc->state.bkColor;
    if (canvas.surface && canvas.surface == destination) {
        const RECT inside = rectIntersection(out.source.rect, canvas.surface->bounds());
        // Just the part inside the surface is copied, with at least one pixel each way so that the
        // copy is a real surface even for an empty overlap.
        auto copy = std::make_shared<Surface>(std::max<LONG>(inside.right - inside.left, 1),
                                              std::max<LONG>(inside.bottom - inside.top, 1));
        copy->monochrome = canvas.surface->monochrome;
        for (LONG y = inside.top; y < inside.bottom; ++y)
            std::memcpy(copy->row(y - inside.top), canvas.surface->row(y) + inside.left,
                        static_cast<std::size_t>(inside.right - inside.left) * 4);
        out.copy = copy;
        out.source.surface = copy.get();
        // The rectangle moves with the copy but is not cut, so the scaling and the treatment of
        // outside pixels stay as they were.
        out.source.rect = rectOffset(out.source.rect, -inside.left, -inside.top);
    }
    return true;
}

BOOL stretch(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
             int sourceWidth, int sourceHeight, DWORD rop)
{
    Canvas canvas;
    if (!canvas.open(destination))
        return FALSE;
    // Negative extents run back from the start: x = 20 with width -10 covers 10 to 20.
    const RECT logical{std::min(x, x + width), std::min(y, y + height), std::max(x, x + width),
                       std::max(y, y + height)};
    const bool withSource = ropUsesSource(rop);
    Canvas sourceCanvas;
    ContextSource from;
    // The source context is opened just for operations that read it, so PATCOPY works with a null
    // source.
    if (withSource) {
        const RECT sourceRect{
            std::min(sourceX, sourceX + sourceWidth), std::min(sourceY, sourceY + sourceHeight),
            std::max(sourceX, sourceX + sourceWidth), std::max(sourceY, sourceY + sourceHeight)};
        if (!openSource(source, sourceCanvas, sourceRect, canvas.surface, from))
            return FALSE;
        // Two negative extents cancel out; the image is mirrored when the signs differ.
        from.source.mirrorX = (width < 0) != (sourceWidth < 0);
        from.source.mirrorY = (height < 0) != (sourceHeight < 0);
        if (rectEmpty(from.source.rect))
            return TRUE;
    }
    if (!canvas.surface || rectEmpty(logical))
        return TRUE;
    blitPixels(canvas, canvas.toSurface(logical), withSource ? &from.source : nullptr, rop);
    return TRUE;
}

} // namespace

} // namespace detail

using namespace detail;

BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
            DWORD rop)
{
    detail::noteCall("BitBlt", width);
    // BitBlt never mirrors: an extent of zero or less draws nothing, and the result tells just
    // whether the destination exists.
    if (width <= 0 || height <= 0)
        return detail::dcObject(destination) ? TRUE : FALSE;
    return detail::stretch(destination, x, y, width, height, source, sourceX, sourceY, width, height, rop);
}

BOOL StretchBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, DWORD rop)
{
    return detail::stretch(destination, x, y, width, height, source, sourceX, sourceY, sourceWidth,
                           sourceHeight, rop);
}

// Returns the previous mode. 0 lies below BLACKONWHITE, so it can stand for failure.
int SetStretchBltMode(HDC dc, int mode)
{
    auto context = dcObject(dc);
    if (!context || mode < BLACKONWHITE || mode > HALFTONE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return std::exchange(context->state.stretchMode, mode);
}

int GetStretchBltMode(HDC dc)
{
    auto context = dcObject(dc);
    return context ? context->state.stretchMode : 0;
}

} // namespace winapi
