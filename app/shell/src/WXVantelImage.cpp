/*
 * Copies the pixels of a Windows bitmap, taken as 32-bit rows of the given size, into a wxImage
 * that starts out black and stays so on failure.
 */
#include "halv/WXVantelImage.h"

#include <cstddef>
#include <limits>
#include <vector>

namespace halv {

CWXVantelImage::CWXVantelImage(winapi::HBITMAP bitmap, int width, int height) : wxImage(width, height, true)
{
    if (!bitmap || !IsOk() || width <= 0 || height <= 0) {
        return;
    }
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // GetBitmapBits takes its byte count as a LONG, so four bytes per pixel must fit one.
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
    // Pixels beyond what the bitmap holds stay black.
    const std::size_t available = static_cast<std::size_t>(read) / 4;
    for (std::size_t i = 0; i < pixels && i < available; ++i) {
        // Blue comes first in the bitmap and red first in wxImage; the fourth byte is dropped.
        data[3 * i] = bytes[4 * i + 2];
        data[3 * i + 1] = bytes[4 * i + 1];
        data[3 * i + 2] = bytes[4 * i];
    }
}

} // namespace halv
