#pragma once

// Picture files made by the tests: JPEGs and PNGs written by FreeImage from
// a painter callback, an EXIF segment put into a JPEG, and damaged files.

#include <cstdint>
#include <functional>
#include <string>

namespace fixtures {

struct Bgra {
    std::uint8_t b, g, r, a;
};

// (x, y) from the top-left corner to the colour there.
using Painter = std::function<Bgra(int x, int y)>;

// Writes a 24-bit JPEG (quality 95) or a 32-bit PNG.
void writeJpeg(const std::string& path, int width, int height, const Painter& paint);
void writePng(const std::string& path, int width, int height, const Painter& paint);

// An APP1 "Exif" segment (little-endian TIFF, one IFD with Model,
// Orientation and DateTime) inserted right after the JPEG's SOI marker.
std::string withExif(const std::string& jpeg, int orientation, const std::string& dateTime,
                     const std::string& model);

// A PNG claiming the size: signature, IHDR, the first two bytes of the pixel
// data and IEND, with valid CRCs.
std::string pngHeaderClaiming(std::uint32_t width, std::uint32_t height);

std::string readBytes(const std::string& path);

} // namespace fixtures
