#include "graphics/BGRAPixels.h"

#include <wx/image.h>
#include <wx/rawbmp.h>

namespace graphics {

wxBitmap bitmapFromBGRA(const std::uint8_t* rows, int width, int height, std::ptrdiff_t stride)
{
    if (!rows || width < 1 || height < 1) {
        return wxNullBitmap;
    }
    wxBitmap bitmap(width, height, 32);
    wxAlphaPixelData data(bitmap);
    if (!data) {
        return wxNullBitmap;
    }
    wxAlphaPixelData::Iterator row(data);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* source = rows + y * stride;
        wxAlphaPixelData::Iterator p = row;
        for (int x = 0; x < width; ++x, ++p, source += 4) {
            p.Blue() = source[0];
            p.Green() = source[1];
            p.Red() = source[2];
            p.Alpha() = source[3];
        }
        row.OffsetY(data, 1);
    }
    return bitmap;
}

bool copyBitmapToBGRA(const wxBitmap& bitmap, std::uint8_t* rows, int width, int height,
                      std::ptrdiff_t stride)
{
    if (!bitmap.IsOk() || !rows || bitmap.GetWidth() != width || bitmap.GetHeight() != height) {
        return false;
    }
    // Through an image: bitmaps of every depth, with or without alpha.
    const wxImage image = bitmap.ConvertToImage();
    const unsigned char* rgb = image.GetData();
    const unsigned char* alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* target = rows + y * stride;
        for (int x = 0; x < width; ++x, target += 4, rgb += 3) {
            target[0] = rgb[2];
            target[1] = rgb[1];
            target[2] = rgb[0];
            target[3] = alpha ? *alpha++ : 255;
        }
    }
    return true;
}

} // namespace graphics
