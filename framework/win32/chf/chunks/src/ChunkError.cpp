/*
 * Renders a chunk id for error messages, lowest byte first, escaping unprintable bytes,
 * backslashes and quotes: 0x0A424D41 gives AMB\x0A.
 */
#include "chf/ChunkError.h"

namespace chf {

std::string chunkIdText(int32_t id)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < 4; ++i) {
        const auto byte = static_cast<unsigned char>(static_cast<uint32_t>(id) >> (8 * i));
        if (byte >= 0x20 && byte < 0x7F && byte != '\\' && byte != '\'') {
            text += static_cast<char>(byte);
        } else {
            text += "\\x";
            text += digits[byte >> 4];
            text += digits[byte & 0xF];
        }
    }
    return text;
}

} // namespace chf
