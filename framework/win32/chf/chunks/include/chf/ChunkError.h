#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace chf {

// A chunk file whose structure does not fit its data: a truncated header, a
// length that runs past the parent chunk or the stream, a read past a payload.
class CChunkError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The 32-bit value of a four-character id: its bytes read little-endian.
constexpr int32_t makeChunkId(const char (&id)[5])
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned char>(id[0])) |
                                static_cast<uint32_t>(static_cast<unsigned char>(id[1])) << 8 |
                                static_cast<uint32_t>(static_cast<unsigned char>(id[2])) << 16 |
                                static_cast<uint32_t>(static_cast<unsigned char>(id[3])) << 24);
}

// The id as text for messages: printable ASCII as is, other bytes as \xNN.
std::string chunkIdText(int32_t id);

} // namespace chf
