/*
 * Colours a greyscale image: the red channel of each pixel serves as the brightness by which the
 * given colour is multiplied, and an invalid image gives an invalid result.
 */
#include "graphics/ImageTint.h"

#include <algorithm>
#include <cstddef>

namespace graphics {

wxImage tintImage(const wxImage& levels, const wxColour& colour, bool withAlpha)
{
    if (!levels.IsOk()) {
        return wxImage();
    }
    const int w = levels.GetWidth();
    const int h = levels.GetHeight();
    wxImage result(w, h, false);
    const unsigned char* in = levels.GetData();
    unsigned char* out = result.GetData();
    const unsigned red = colour.Red();
    const unsigned green = colour.Green();
    const unsigned blue = colour.Blue();
    for (std::size_t i = 0, n = std::size_t(w) * std::size_t(h); i < n; ++i) {
        const unsigned level = in[i * 3];
        // Shifting by 8 divides by 256, not 255, so full brightness slightly darkens: 255 * 255 >>
        // 8 is 254.
        out[i * 3] = static_cast<unsigned char>((red * level) >> 8);
        out[i * 3 + 1] = static_cast<unsigned char>((green * level) >> 8);
        out[i * 3 + 2] = static_cast<unsigned char>((blue * level) >> 8);
    }
    if (withAlpha) {
        // The new alpha starts opaque and stays so unless the source has its own to copy.
        result.InitAlpha();
        if (levels.HasAlpha()) {
            std::copy(levels.GetAlpha(), levels.GetAlpha() + std::size_t(w) * std::size_t(h),
                      result.GetAlpha());
        }
    }
    return result;
}

} // namespace graphics
