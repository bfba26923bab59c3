#include "halv/WXVantelImage.h"

#include "vantel/vantel.h"
#include "winapi/gdi32.h"

#include <cstddef>
#include <limits>
#include <vector>

namespace halv {

CWXVantelImage::CWXVantelImage(const VantelImage* picture, int width, int height)
    : wxImage(width > 0 ? width : 1, height > 0 ? height : 1, true)
{
    if (!picture || !picture->pixels || picture->width <= 0 || picture->height <= 0 ||
        picture->stride < picture->width * 4) {
        return;
    }
    wxImage source(picture->width, picture->height, false);
    source.SetAlpha();
    unsigned char* rgb = source.GetData();
    unsigned char* alpha = source.GetAlpha();
    for (int y = 0; y < picture->height; ++y) {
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

CWXVantelImage::CWXVantelImage(winapi::HBITMAP bitmap, int width, int height) : wxImage(width, height, true)
{
    if (!bitmap || !IsOk() || width <= 0 || height <= 0) {
        return;
    }
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (pixels > static_cast<std::size_t>(std::numeric_limits<winapi::LONG>::max()) / 4) {
        return;
    }
    std::vector<unsigned char> bytes(pixels * 4);
    const winapi::LONG read =
        winapi::GetBitmapBits(bitmap, static_cast<winapi::LONG>(bytes.size()), bytes.data());
    unsigned char* data = GetData();
    if (read <= 0 || !data) {
        return;
    }
    const std::size_t available = static_cast<std::size_t>(read) / 4;
    for (std::size_t i = 0; i < pixels && i < available; ++i) {
        data[3 * i] = bytes[4 * i + 2];
        data[3 * i + 1] = bytes[4 * i + 1];
        data[3 * i + 2] = bytes[4 * i];
    }
}

} // namespace halv
