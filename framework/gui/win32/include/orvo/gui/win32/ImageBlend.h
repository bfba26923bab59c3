#pragma once

// The pixel loops of all image drawing: rows of a scan in 32-bit
// blue-green-red-alpha, read from a first column, onto 32-bit pixels of the
// same layout, with the 16.16 opacity factors. Onto a transparent
// destination the result is premultiplied, as AlphaBlend and menu bitmaps
// expect. Each returns false when the scan ends before `height` rows; a row
// shorter than the columns asked for throws CInvalidArgError.

#include "orvo/gui/Image.h"

namespace orvo::gui::win32 {

bool blendCopy(std::uint8_t* destination, std::int32_t stride, IImageScan* scan, std::int32_t firstColumn,
               std::int32_t width, std::int32_t height);
bool blendOntoOpaque(std::uint8_t* destination, std::int32_t stride, IImageScan* scan,
                     std::int32_t firstColumn, std::int32_t width, std::int32_t height, double opacity);
// A fully transparent source pixel over a fully transparent one stays so.
bool blendOntoTransparent(std::uint8_t* destination, std::int32_t stride, IImageScan* scan,
                          std::int32_t firstColumn, std::int32_t width, std::int32_t height, double opacity);
// Copies an opaque source at opacity 1; otherwise blends onto an opaque or a
// transparent destination.
bool blendScanRows(std::uint8_t* destination, std::int32_t stride, IImageScan* scan, std::int32_t firstColumn,
                   std::int32_t width, std::int32_t height, double opacity, bool destinationOpaque,
                   bool sourceOpaque);
// Premultiplies rows into the destination for AlphaBlend: each pixel's alpha
// scaled by the opacity (truncated), its colour by that alpha.
bool premultiplyScanRows(std::uint8_t* destination, std::int32_t stride, IImageScan* scan,
                         std::int32_t firstColumn, std::int32_t width, std::int32_t height, double opacity);

} // namespace orvo::gui::win32
