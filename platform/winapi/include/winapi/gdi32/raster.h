#pragma once
// GDI32 primitives. Integer rules throughout: right and bottom edges are
// exclusive, inverted or empty rectangles draw nothing, lines leave out their
// end pixel (Bresenham), nothing is anti-aliased, and every primitive writes
// alpha 0 into the 32-bit pixels it touches. Pens outline with the ROP2 mix
// (square nibs when wider than one pixel; the gaps of dotted styles take the
// background colour in OPAQUE mode), brushes fill; NULL_PEN and NULL_BRUSH
// leave out their part. Coordinates are logical.

#include "winapi/gdi32/dc.h"

namespace winapi {

BOOL LineTo(HDC dc, int x, int y);
// Segments between the points; the last point is left out.
BOOL Polyline(HDC dc, const POINT* points, int count);
// From the current position through the points, which ends at the last.
BOOL PolylineTo(HDC dc, const POINT* points, DWORD count);
// Outline and fill inside the box.
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
// The ellipse inscribed in the box, outline and fill inside it, symmetric.
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
// Corners are quarters of a `width` x `height` ellipse.
BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);
// The closed outline; the fill by the polygon fill mode (ALTERNATE by default),
// pixels whose centres lie inside.
BOOL Polygon(HDC dc, const POINT* points, int count);
// The colour set, CLR_INVALID (-1) outside the clip.
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
BOOL SetPixelV(HDC dc, int x, int y, COLORREF color);
// CLR_INVALID outside the clip.
COLORREF GetPixel(HDC dc, int x, int y);

// Raster operations of PatBlt, BitBlt and StretchBlt.
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD SRCERASE = 0x00440328;
constexpr DWORD NOTSRCCOPY = 0x00330008;
constexpr DWORD NOTSRCERASE = 0x001100A6;
constexpr DWORD MERGECOPY = 0x00C000CA;
constexpr DWORD MERGEPAINT = 0x00BB0226;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD PATPAINT = 0x00FB0A09;
constexpr DWORD PATINVERT = 0x005A0049;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;

// PATCOPY, PATINVERT, DSTINVERT, BLACKNESS and WHITENESS with the selected
// brush; negative sizes extend to the left or up.
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush);
// A border of `width` x `height` inside the region's edges.
BOOL FrameRgn(HDC dc, HRGN region, HBRUSH brush, int width, int height);
BOOL InvertRgn(HDC dc, HRGN region);
// With the selected brush.
BOOL PaintRgn(HDC dc, HRGN region);

} // namespace winapi
