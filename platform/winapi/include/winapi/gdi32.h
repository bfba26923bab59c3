#pragma once
// Windows stand-in: GDI32. The device capabilities of the screen device
// contexts that GetDC (USER32) opens, and bitmaps as blocks of pixel rows in
// the shared handle table; no drawing yet.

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

} // namespace winapi
