#pragma once

// One pass of the package reader over untrusted bytes: the zip catalogue,
// the stores and the document reader, with the probe kind of the document
// reader asking for rich text, a picture and a memory block; what was read
// is written back into a package. Needs wx's GUI (pictures become bitmaps).

#include <cstddef>
#include <cstdint>

namespace graphics::fuzz {

// True when the bytes held a package whose document read without error.
bool readPackageBytes(const std::uint8_t* data, std::size_t size);

} // namespace graphics::fuzz
