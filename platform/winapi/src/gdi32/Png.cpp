// PNG reading and writing through libpng's simplified interface.

#include "gdi32/Png.h"

#include <png.h>

#include <cstring>
#include <new>
#include <vector>

namespace winapi::detail {

// Moves pixels between Surface objects and PNG data. One path packs a clipped rectangle into RGB
// bytes and has libpng write it to a file; the other checks the signature, reads the header, tests
// the size and then decodes into a new Surface. Failure comes back as a plain false or null. Both
// paths keep libpng's state in a local png_image that must be released before the call returns.
bool isPng(const void* data, std::size_t size)
{
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return data && size >= 8 && std::memcmp(data, signature, 8) == 0;
}

bool writePng(const Surface& surface, const RECT& part, const std::string& path)
{
    const RECT r = rectIntersection(part, surface.bounds());
    if (rectEmpty(r))
        return false;
    const auto width = static_cast<png_uint_32>(r.right - r.left);
    const auto height = static_cast<png_uint_32>(r.bottom - r.top);
    // Rows are tightly packed at three bytes a pixel, the layout that a row stride of 0 tells
    // libpng to expect below.
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
    for (LONG y = r.top; y < r.bottom; ++y) {
        const std::uint32_t* in = surface.row(y);
        unsigned char* out = rgb.data() + static_cast<std::size_t>(y - r.top) * width * 3;
        for (LONG x = r.left; x < r.right; ++x, out += 3) {
            const std::uint32_t p = in[x];
            out[0] = static_cast<unsigned char>(p >> 16);
            out[1] = static_cast<unsigned char>(p >> 8);
            out[2] = static_cast<unsigned char>(p);
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGB;
    const bool ok = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

std::shared_ptr<Surface> readPng(const void* data, std::size_t size, int maxSide)
{
    if (!isPng(data, size))
        return nullptr;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size))
        return nullptr;
    // The limits are tested between the header read and the pixel read, so an oversized image is
    // refused before memory for its pixels is allocated.
    if (image.width == 0 || image.height == 0 || image.width > static_cast<png_uint_32>(maxSide) ||
        image.height > static_cast<png_uint_32>(maxSide)) {
        png_image_free(&image);
        return nullptr;
    }
    image.format = PNG_FORMAT_BGRA;
    std::shared_ptr<Surface> surface;
    try {
        surface = std::make_shared<Surface>(static_cast<int>(image.width), static_cast<int>(image.height));
    } catch (const std::bad_alloc&) {
        png_image_free(&image);
        return nullptr;
    }
    // libpng releases its own state when this call completes, so the success path needs no
    // png_image_free.
    if (!png_image_finish_read(&image, nullptr, surface->top(), static_cast<png_int_32>(surface->stride()),
                               nullptr)) {
        png_image_free(&image);
        return nullptr;
    }
    return surface;
}

} // namespace winapi::detail
