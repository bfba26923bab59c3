#pragma once
// Internal: pixel values and the clipped painters every GDI primitive uses.
// Coordinates here are surface coordinates; every painter clips to the
// canvas and reports what it touched.

#include "gdi32/DeviceContext.h"

#include <cstdint>

namespace winapi::detail {

// A COLORREF as a 32-bit pixel (blue, green, red bytes) with alpha 0.
inline std::uint32_t pixelOf(COLORREF c)
{
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
inline COLORREF colorOf(std::uint32_t p)
{
    return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
}
// The white or black a colour becomes on a monochrome surface.
inline std::uint32_t monoPixelOf(COLORREF c)
{
    const unsigned luminance = (GetRValue(c) * 30u + GetGValue(c) * 59u + GetBValue(c) * 11u) / 100u;
    return luminance >= 128 ? 0x00FFFFFFu : 0u;
}

// The ROP2 mix of a pen or brush pixel with the destination; alpha 0.
std::uint32_t mixRop2(int rop2, std::uint32_t destination, std::uint32_t pen);

// What a pen or brush puts down.
struct Ink {
    bool none = false; // NULL_PEN, NULL_BRUSH: nothing
    std::uint32_t value = 0;
    const Surface* pattern = nullptr; // pattern brushes
    POINT origin{};                   // of the pattern, surface coordinates
    std::uint32_t foreground = 0;     // a monochrome pattern's 0 bits
    std::uint32_t background = 0;     // and 1 bits
    int rop2 = R2_COPYPEN;

    std::uint32_t at(LONG x, LONG y) const
    {
        if (!pattern)
            return value;
        const int w = pattern->width();
        const int h = pattern->height();
        const int px = static_cast<int>(((x - origin.x) % w + w) % w);
        const int py = static_cast<int>(((y - origin.y) % h + h) % h);
        const std::uint32_t p = pattern->row(py)[px];
        if (pattern->monochrome)
            return (p & 0xFFFFFF) ? background : foreground;
        return p & 0x00FFFFFF;
    }
};

Ink solidInk(const Canvas& canvas, COLORREF color, int rop2 = R2_COPYPEN);
// The brush's ink (the context's DC_BRUSH colour for the stock DC_BRUSH).
Ink brushInk(const Canvas& canvas, const Brush& brush, int rop2 = R2_COPYPEN);
// The selected pen's colour (DC_PEN: the context's pen colour).
COLORREF penColor(const Canvas& canvas);

void paintPixel(Canvas& canvas, LONG x, LONG y, const Ink& ink);
// Pixels x0 .. x1 - 1 of row y.
void paintSpan(Canvas& canvas, LONG y, LONG x0, LONG x1, const Ink& ink);
void paintRect(Canvas& canvas, const RECT& rect, const Ink& ink);
void paintRegion(Canvas& canvas, const Rgn& region, const Ink& ink);
// Fills a logical rectangle of the context with a brush (USER32's FillRect):
// the brush is not selected. False (ERROR_INVALID_HANDLE) for a bad context
// or brush.
bool fillWithBrush(HDC dc, const RECT& logical, HBRUSH brush);
// PATCOPY, PATINVERT, DSTINVERT, BLACKNESS or WHITENESS over a surface
// rectangle with the selected brush; false for any other operation.
bool patBltSurface(Canvas& canvas, const RECT& rect, DWORD rop);

// Source pixels for a blit: `rect` of `surface` (its coordinates) goes to
// the destination rectangle, by the nearest pixel when the sizes differ,
// mirrored where asked. Pixels outside the surface are left out, or read as
// 0 when `zeroOutside` (a window context beyond its surface). A monochrome
// source takes the destination's text colour for 0 and background colour
// for 1; a colour source on a monochrome destination gives 1 where it has
// `background`.
struct BlitSource {
    const Surface* surface = nullptr;
    RECT rect{};
    bool mirrorX = false;
    bool mirrorY = false;
    bool zeroOutside = false;
    COLORREF background = 0xFFFFFF;
};
// A raster operation (SRCCOPY ... WHITENESS, any ternary code) over the
// destination rectangle (surface coordinates, ordered); the source may be
// null for operations without one. SRCCOPY copies all four bytes.
void blitPixels(Canvas& destination, const RECT& rect, const BlitSource* source, DWORD rop);
bool ropUsesSource(DWORD rop);

// The source index for destination index i of n when n destination pixels
// show m source pixels (nearest: the one under the pixel's centre).
inline LONG nearestIndex(LONG i, LONG n, LONG m)
{
    return static_cast<LONG>((2LL * i + 1) * m / (2LL * n));
}

// Calls f(row pointer, x0, x1, y) for the parts of the rectangle inside the
// canvas clip, x1 exclusive, and reports them as touched.
template <class F> void forClipped(Canvas& canvas, RECT rect, F f)
{
    if (!canvas.surface)
        return;
    rect = rectIntersection(rect, canvas.clipBox);
    if (rectEmpty(rect))
        return;
    canvas.touched(rect);
    if (canvas.simpleClip) {
        for (LONG y = rect.top; y < rect.bottom; ++y)
            f(canvas.surface->row(y), rect.left, rect.right, y);
        return;
    }
    int count = 0;
    const pixman_box32_t* boxes = canvas.clip->boxes(count);
    for (int i = 0; i < count; ++i) {
        const pixman_box32_t& b = boxes[i];
        if (b.y2 <= rect.top)
            continue;
        if (b.y1 >= rect.bottom)
            break;
        const RECT part = rectIntersection(rect, RECT{b.x1, b.y1, b.x2, b.y2});
        for (LONG y = part.top; y < part.bottom; ++y)
            f(canvas.surface->row(y), part.left, part.right, y);
    }
}

} // namespace winapi::detail
