#pragma once
// Windows stand-in: GDI32. The device capabilities of the screen device
// contexts that GetDC (USER32) opens, bitmaps as blocks of pixel rows and
// regions as y-x banded rectangles in the shared handle table; no drawing yet.

#include "winapi/base.h"

namespace winapi {

constexpr int HORZSIZE = 4;
constexpr int VERTSIZE = 6;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int DESKTOPVERTRES = 117;
constexpr int DESKTOPHORZRES = 118;

// Capabilities of the primary monitor: resolution in pixels and millimetres,
// bits per pixel, one plane, dots per inch. 0 for an unknown index or context.
int GetDeviceCaps(HDC dc, int index);

struct HBITMAP__;
using HBITMAP = HBITMAP__*;
using HGDIOBJ = void*;

// A device-dependent bitmap of `planes` (1) planes of `bitsPerPixel` (1, 4, 8,
// 16, 24 or 32) bits, rows from the top, each padded to a 16-bit boundary (a
// 32-bit pixel is the bytes blue, green, red, unused). `bits` holds the rows
// in that form, or is null for a bitmap of zeros. A width or height of 0 gives
// a 1 x 1 monochrome bitmap, as on Windows. Null on failure:
// ERROR_INVALID_PARAMETER for negative sizes and other planes or depths,
// ERROR_NOT_ENOUGH_MEMORY for pixels of more than 2^31 - 1 bytes.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
// Copies the first `size` bytes of the bitmap's rows (at most all of them)
// into `bits` and returns the number copied. A null `bits` returns the size of
// the rows. 0 for an unknown handle (ERROR_INVALID_HANDLE) or a size below 1
// (ERROR_INVALID_PARAMETER).
LONG GetBitmapBits(HBITMAP bitmap, LONG size, LPVOID bits);
// Frees a GDI object. FALSE for null and for handles that are no GDI object.
BOOL DeleteObject(HGDIOBJ object);

struct HRGN__;
using HRGN = HRGN__*;

// Region kinds (results of the region calls); ERROR is a failure.
constexpr int ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;

// Regions hold whole pixels; right and bottom are exclusive, inverted corners
// are put in order. An elliptic region holds the pixels whose centres lie in
// the ellipse inscribed in the box. Null never (no memory limit is checked).
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
// `destination` may be one of the sources; `second` is unused for RGN_COPY.
// The destination's kind, or ERROR (ERROR_INVALID_HANDLE) for a bad handle or mode.
int CombineRgn(HRGN destination, HRGN first, HRGN second, int mode);
int OffsetRgn(HRGN region, int dx, int dy);
BOOL PtInRegion(HRGN region, int x, int y);
// The bounding box ((0, 0, 0, 0) for an empty region) and the region's kind.
int GetRgnBox(HRGN region, RECT* box);

} // namespace winapi
