#pragma once

// The one crossing of B,G,R,A pixel rows (FreeImage, video frames, the
// picture reader) into wx bitmaps, whose raw pixels on GTK are R,G,B,A.
// GUI thread only: workers keep the rows and hand them over.

#include <wx/bitmap.h>

#include <cstddef>

namespace freeimage {
class IFreeImageReader;
}

namespace graphics {

// A new 32-bit bitmap with alpha holding the rows (top row, bytes from one
// row to the next row down, any sign). An invalid bitmap for a size below 1.
wxBitmap bitmapFromBgra(const void* topRow, int width, int height, std::ptrdiff_t rowBytes);

// The reader's output (renderTo at getWidth() x getHeight()) as a bitmap;
// transparent black where renderTo writes nothing (no picture loaded).
wxBitmap renderReaderToBitmap(const freeimage::IFreeImageReader& reader);

} // namespace graphics
