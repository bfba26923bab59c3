/*
 * Decodes 32- and 64-bit values from, and encodes 64-bit values into, bytes with the least
 * significant first; shifts make the result independent of the host's byte order and alignment.
 */
#pragma once

#include <cstdint>

namespace chf::detail {

inline uint32_t readLE32(const unsigned char* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

inline uint64_t readLE64(const unsigned char* bytes)
{
    return static_cast<uint64_t>(readLE32(bytes)) | static_cast<uint64_t>(readLE32(bytes + 4)) << 32;
}

inline void writeLE64(unsigned char* bytes, uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

} // namespace chf::detail
