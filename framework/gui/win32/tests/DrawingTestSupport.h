#pragma once

// Images for the drawing tests.

#include "orvo/gui/CRGBAImage.h"

#include <cstring>

namespace guitest {

// Every pixel the 32-bit blue-green-red-alpha value; the opaque flag from the
// pixels.
inline orvo::P<orvo::gui::CRGBAImage> imageOf(std::int32_t width, std::int32_t height, std::uint32_t bgra)
{
    using namespace orvo::gui;
    auto image = orvo::createObject<CRGBAImage>(nullptr, CSize{width, height}, bgraPixelFormat(), 0, true);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            std::memcpy(image->getRow(y) + 4 * x, &bgra, 4);
        }
    }
    image->updateOpaque();
    return image;
}

} // namespace guitest
