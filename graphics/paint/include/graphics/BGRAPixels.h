#pragma once

// 32-bit pixel rows in the memory order B, G, R, A (FreeImage bitmaps, video
// frames, status pictures) meet wx bitmaps here, and only here: wx's raw
// bitmap data on GTK is R, G, B, A, not premultiplied. Rows are `stride` bytes
// apart; a negative stride walks bottom-up rows from the top one. GUI thread
// only (wx bitmaps).

#include <wx/bitmap.h>

class wxDC;

#include <cstddef>
#include <cstdint>

namespace graphics {

// A 32-bit bitmap with alpha; a null bitmap for a width or height below 1.
wxBitmap bitmapFromBGRA(const std::uint8_t* rows, int width, int height, std::ptrdiff_t stride);

// Draws opaque rows (their alpha is not read) at the context's logical
// (x, y): straight from the rows through cairo where the context draws with
// cairo (GTK 3; B,G,R,A is cairo's RGB24 on little-endian machines, so
// nothing is converted), else through a bitmap. For pictures drawn anew at
// every paint, such as video frames.
void drawOpaqueBGRA(wxDC& dc, const std::uint8_t* rows, int width, int height, std::ptrdiff_t stride, int x,
                    int y);

// The bitmap's pixels into `height` rows of `width` pixels (alpha 255 where
// the bitmap has none). False, and nothing written, when the bitmap is not
// that size.
bool copyBitmapToBGRA(const wxBitmap& bitmap, std::uint8_t* rows, int width, int height,
                      std::ptrdiff_t stride);

} // namespace graphics
