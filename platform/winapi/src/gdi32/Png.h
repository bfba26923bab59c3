#pragma once
// Internal: PNG through libpng, for window snapshots and the PNG entries of
// icon files.

#include "gdi32/Surface.h"

#include <memory>
#include <string>

namespace winapi::detail {

// The part of the surface as an 8-bit RGB PNG (alpha left out: opaque).
bool writePng(const Surface& surface, const RECT& part, const std::string& path);
// A PNG image as 32-bit pixels (blue, green, red, straight alpha); null when
// the data is not a PNG that libpng can read or is larger than `maxSide` on
// either side.
std::shared_ptr<Surface> readPng(const void* data, std::size_t size, int maxSide = 16384);
// Whether the bytes start with the PNG signature.
bool isPng(const void* data, std::size_t size);

} // namespace winapi::detail
