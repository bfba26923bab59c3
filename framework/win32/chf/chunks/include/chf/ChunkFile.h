#pragma once

#include "chf/ChunkIterator.h"

namespace chf {

// An open chunk file: an 8-byte signature, the 64-bit little-endian length of
// the rest, then the top-level chunks. It is the root iterator; releasing its
// last reference releases the file stream.
class CChunkFile : public CChunkIterator {
public:
    // Reads the 16-byte header at the stream's position and keeps a reference
    // to the stream. A truncated header, or a length larger than the bytes that
    // follow the header, throws CChunkError. The signature is not checked.
    static Ref<CChunkFile> open(IStream* stream);

    // The signature up to its first NUL byte, NUL-padded: 8 bytes and a NUL.
    const char* getSignature() const { return m_signature; }

private:
    CChunkFile(IStream* stream, int64_t start, int64_t size, const char* signature);

    char m_signature[9];
};

} // namespace chf
