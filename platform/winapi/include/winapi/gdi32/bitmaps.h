#pragma once
// GDI32 bitmaps, DIB sections and blits. Pixels of 32-bit bitmaps are the
// bytes blue, green, red, alpha; GDI primitives leave alpha 0, SRCCOPY blits
// copy all four bytes. Blits work between any two contexts in both
// directions (a window context reads the pixels in its window's surface), are
// clipped to the destination's clip and to both bitmaps, and never read or
// write outside the pixels; a source window context beyond its surface reads
// as 0. A monochrome source takes the destination's text colour for 0 bits
// and its background colour for 1 bits; a colour source going to a
// monochrome bitmap gives 1 where it has the source's background colour.

#include "winapi/gdi32/dc.h"

namespace winapi {

// A device-dependent bitmap of `planes` (1) planes of `bitsPerPixel` (1, 4, 8,
// 16, 24 or 32) bits, rows from the top, each padded to a 16-bit boundary (a
// 32-bit pixel is the bytes blue, green, red, unused). `bits` holds the rows
// in that form, or is null for a bitmap of zeros. A width or height of 0 gives
// a 1 x 1 monochrome bitmap, as on Windows. Only 1- and 32-bit bitmaps go into
// a memory context. Null on failure: ERROR_INVALID_PARAMETER for negative
// sizes and other planes or depths, ERROR_NOT_ENOUGH_MEMORY for pixels of more
// than 2^31 - 1 bytes.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
// A 32-bit bitmap of zeros (a monochrome one for a context holding a
// monochrome bitmap); 0 x 0 gives 1 x 1 monochrome.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// Copies the first `size` bytes of the bitmap's rows (at most all of them)
// into `bits` and returns the number copied. A null `bits` returns the size of
// the rows. 0 for an unknown handle (ERROR_INVALID_HANDLE) or a size below 1
// (ERROR_INVALID_PARAMETER).
LONG GetBitmapBits(HBITMAP bitmap, LONG size, LPVOID bits);

// A 32-bit BI_RGB DIB section with DIB_RGB_COLORS, top-down for a negative
// height; `*bits` gets its zeroed pixels, which live until the bitmap is
// deleted. `section` and `offset` must be null and 0. Null on failure:
// ERROR_INVALID_PARAMETER for other formats, ERROR_NOT_ENOUGH_MEMORY beyond
// 2^31 bytes.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset);

BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
            DWORD rop);

constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;
// Every mode picks the nearest source pixel.
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);
// Nearest pixel; a negative extent on one side mirrors.
BOOL StretchBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, DWORD rop);

// 32-bit BI_RGB pixels from memory. The header's height gives the rows and
// their order (negative: from the top); `startScan`, `lines` pick a band of
// them (counted from the bottom for a bottom-up image), which must lie inside
// the header's rows and, when biSizeImage is set, inside that many bytes.
// The destination is in logical coordinates. The rows copied, 0 on failure
// (ERROR_INVALID_PARAMETER).
int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int sourceX, int sourceY,
                      UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);
// The whole image (or a part of it) stretched to the destination with a ROP.
int StretchDIBits(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                  int sourceHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
// The bitmap's rows as 32-bit pixels in the order the header's height asks.
// With null `bits` the header gets the bitmap's size (the height positive),
// 32 bits per pixel and biSizeImage. A biSizeImage smaller than the rows asked
// for fails (ERROR_INVALID_PARAMETER). The rows copied, 0 on failure.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT startScan, UINT lines, void* bits, BITMAPINFO* info, UINT usage);

} // namespace winapi
