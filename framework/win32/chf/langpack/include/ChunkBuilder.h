#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace langpack {

// Builds chunk-file bytes in memory: an optional file header (8-byte signature,
// 64-bit length of the rest), then nested chunks whose lengths are filled in
// when they end. All integers little-endian.
class ChunkBuilder {
public:
    // Chunks only, without a file header.
    ChunkBuilder() = default;
    // A file with this signature (at most 8 bytes, NUL-padded).
    explicit ChunkBuilder(std::string_view signature);

    // Starts a chunk with a four-character id; chunks nest until end().
    void begin(std::string_view id);
    void end();

    void putInt32(int32_t value);
    void putBytes(std::string_view bytes);
    // A text: int32 count of UTF-16 units including the NUL, the units, the NUL.
    void putText(std::u16string_view text);
    // An absent text: count 0.
    void putAbsentText();

    // The bytes; every chunk must have ended.
    std::string finish();

private:
    void patchLength(size_t lengthOffset, uint64_t length);

    std::string m_bytes;
    std::vector<size_t> m_open; // offsets of the length fields of open chunks
    bool m_hasFileHeader = false;
};

} // namespace langpack
