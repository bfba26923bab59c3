/*
 * Copies 32-bit pixel rows, blue first and alpha last, into a wxBitmap with an alpha channel; a
 * FreeImage reader is rendered into a temporary buffer and takes the same path. Empty sizes, a
 * null pointer or failed pixel access give an invalid bitmap.
 */
#include "graphics/BgraBitmap.h"

#include "freeimage/FreeImageReader.h"

#include <wx/rawbmp.h>

#include <cstdint>
#include <vector>

namespace graphics {

wxBitmap bitmapFromBgra(const void* topRow, int width, int height, std::ptrdiff_t rowBytes)
{
    if (width < 1 || height < 1 || !topRow) {
        return wxBitmap();
    }
    wxBitmap bitmap(width, height, 32);
    bitmap.UseAlpha();
    wxAlphaPixelData data(bitmap);
    if (!data) {
        return wxBitmap();
    }
    wxAlphaPixelData::Iterator rowStart(data);
    const auto* source = static_cast<const std::uint8_t*>(topRow);
    // rowBytes is signed: for rows stored bottom-up, topRow points to the last stored row and the
    // step is negative, such as -400 for 100 pixels.
    for (int y = 0; y < height; ++y, source += rowBytes) {
        wxAlphaPixelData::Iterator pixel = rowStart;
        const std::uint8_t* in = source;
        for (int x = 0; x < width; ++x, ++pixel, in += 4) {
            pixel.Blue() = in[0];
            pixel.Green() = in[1];
            pixel.Red() = in[2];
            pixel.Alpha() = in[3];
        }
        rowStart.OffsetY(data, 1);
    }
    return bitmap;
}

wxBitmap renderReaderToBitmap(const freeimage::IFreeImageReader& reader)
{
    const int width = reader.getWidth();
    const int height = reader.getHeight();
    if (width < 1 || height < 1) {
        return wxBitmap();
    }
    // Widened before multiplying, as 30000 x 30000 x 4 does not fit a 32-bit int.
    std::vector<std::uint8_t> rows(std::size_t(width) * std::size_t(height) * 4);
    reader.renderTo(rows.data(), std::ptrdiff_t(width) * 4);
    return bitmapFromBgra(rows.data(), width, height, std::ptrdiff_t(width) * 4);
}

} // namespace graphics
