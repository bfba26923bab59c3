/*
 * Makes picture files for the tests in two ways. The JPEG and PNG writers paint a FreeImage bitmap
 * through the callback and hand it to a common save step, which frees it and throws if writing
 * fails. The EXIF segment and the bare PNG header are put together byte by byte as strings, with
 * little-endian numbers for TIFF and big-endian ones for PNG.
 */
#include "PictureFixtures.h"

#include "testsupport/TempDir.h"

#include <FreeImage.h>

#include <stdexcept>

namespace fixtures {

namespace {

FIBITMAP* paintBitmap(int width, int height, int bpp, const Painter& paint)
{
    FIBITMAP* bitmap = FreeImage_Allocate(width, height, bpp);
    const int bytes = bpp / 8;
    for (int y = 0; y < height; ++y) {
        // FreeImage's scan line 0 is the bottom row.
        BYTE* line = FreeImage_GetScanLine(bitmap, height - 1 - y);
        for (int x = 0; x < width; ++x) {
            Bgra c = paint(x, y);
            BYTE* p = line + x * bytes;
            p[FI_RGBA_BLUE] = c.b;
            p[FI_RGBA_GREEN] = c.g;
            p[FI_RGBA_RED] = c.r;
            // At 24 bits a pixel has three bytes, so an alpha byte would land in the next pixel.
            if (bytes == 4) {
                p[FI_RGBA_ALPHA] = c.a;
            }
        }
    }
    return bitmap;
}

void save(FREE_IMAGE_FORMAT format, FIBITMAP* bitmap, const std::string& path, int flags)
{
    const bool saved = FreeImage_Save(format, bitmap, path.c_str(), flags);
    // Unloaded before the check, so the bitmap is freed even when the failure throws.
    FreeImage_Unload(bitmap);
    if (!saved) {
        throw std::runtime_error("could not write " + path);
    }
}

void put16(std::string& out, unsigned value)
{
    out += char(value & 0xFF);
    out += char((value >> 8) & 0xFF);
}

void put32(std::string& out, unsigned value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

void putBig32(std::string& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += char((value >> shift) & 0xFF);
    }
}

std::uint32_t crc32(const std::string& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int k = 0; k < 8; ++k) {
            // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the
            // polynomial is applied only for a set bit.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

} // namespace

void writeJpeg(const std::string& path, int width, int height, const Painter& paint)
{
    save(FIF_JPEG, paintBitmap(width, height, 24, paint), path, 95);
}

void writePng(const std::string& path, int width, int height, const Painter& paint)
{
    save(FIF_PNG, paintBitmap(width, height, 32, paint), path, 0);
}

std::string withExif(const std::string& jpeg, int orientation, const std::string& dateTime,
                     const std::string& model)
{
    // TIFF header, then one IFD of three entries sorted by tag, then the
    // two texts.
    std::string tiff = "II";
    put16(tiff, 42);
    put32(tiff, 8);
    put16(tiff, 3);
    // Offset of the first text from the TIFF header: 8 + 2 + 36 + 4 = 50. With a model of 5
    // characters and its terminator, the date starts at 56.
    const unsigned data = 8 + 2 + 3 * 12 + 4;
    put16(tiff, 0x0110); // Model, ASCII
    put16(tiff, 2);
    put32(tiff, unsigned(model.size() + 1));
    put32(tiff, data);
    put16(tiff, 0x0112); // Orientation, SHORT, inline
    put16(tiff, 3);
    put32(tiff, 1);
    put16(tiff, unsigned(orientation));
    // Fills the four-byte value field, of which a SHORT uses two.
    put16(tiff, 0);
    put16(tiff, 0x0132); // DateTime, ASCII
    put16(tiff, 2);
    put32(tiff, unsigned(dateTime.size() + 1));
    put32(tiff, unsigned(data + model.size() + 1));
    put32(tiff, 0);
    tiff += model + '\0' + dateTime + '\0';

    // The explicit length keeps the two null bytes.
    const std::string payload = std::string("Exif\0\0", 6) + tiff;
    // The segment length counts its own two bytes but not the marker.
    const std::size_t length = payload.size() + 2;
    std::string segment = "\xFF\xE1";
    segment += char(length >> 8);
    segment += char(length & 0xFF);
    segment += payload;
    return jpeg.substr(0, 2) + segment + jpeg.substr(2);
}

std::string pngHeaderClaiming(std::uint32_t width, std::uint32_t height)
{
    std::string chunk = "IHDR";
    putBig32(chunk, width);
    putBig32(chunk, height);
    chunk += std::string("\x08\x06\x00\x00\x00", 5); // 8-bit RGBA
    std::string png = "\x89PNG\r\n\x1A\n";
    // Four bytes each for width and height plus five; the length leaves out the chunk type, which
    // the CRC includes.
    putBig32(png, 13);
    png += chunk;
    putBig32(png, crc32(chunk));
    // The start of the pixel data, where a header read stops, and the end.
    for (const std::string& next : {std::string("IDAT\x78\x9c", 6), std::string("IEND")}) {
        putBig32(png, std::uint32_t(next.size() - 4));
        png += next;
        putBig32(png, crc32(next));
    }
    return png;
}

std::string readBytes(const std::string& path)
{
    return testsupport::readFile(path);
}

} // namespace fixtures
