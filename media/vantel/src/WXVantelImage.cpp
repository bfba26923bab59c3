/*
 * Copies a plug-in picture of B, G, R, A bytes into a wxImage with alpha, scaled to the asked
 * size.
 */
#include "halv/WXVantelImage.h"

#include "vantel/vantel.h"

namespace halv {

// Sizes below 1 become 1, and the cleared image stays black if the picture is unusable.
CWXVantelImage::CWXVantelImage(const VantelImage* picture, int width, int height)
    : wxImage(width > 0 ? width : 1, height > 0 ? height : 1, true)
{
    // A row needs four bytes a pixel: 160 pixels require a stride of at least 640.
    if (!picture || !picture->pixels || picture->width <= 0 || picture->height <= 0 ||
        picture->stride < picture->width * 4) {
        return;
    }
    wxImage source(picture->width, picture->height, false);
    source.SetAlpha();
    unsigned char* rgb = source.GetData();
    unsigned char* alpha = source.GetAlpha();
    for (int y = 0; y < picture->height; ++y) {
        // Starting from the stride skips any padding after a row.
        const std::uint8_t* row = picture->pixels + static_cast<std::ptrdiff_t>(y) * picture->stride;
        for (int x = 0; x < picture->width; ++x, row += 4, rgb += 3, ++alpha) {
            rgb[0] = row[2];
            rgb[1] = row[1];
            rgb[2] = row[0];
            *alpha = row[3];
        }
    }
    if (source.GetWidth() != GetWidth() || source.GetHeight() != GetHeight()) {
        source.Rescale(GetWidth(), GetHeight(), wxIMAGE_QUALITY_BILINEAR);
    }
    wxImage::operator=(source);
}

} // namespace halv
