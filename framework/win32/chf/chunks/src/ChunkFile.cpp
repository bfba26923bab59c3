/*
 * Turns a stream into the root iterator of a chunk file after checking the 16-byte header against
 * the bytes that follow it. The root has no holder, so size changes reported by nested chunks stop
 * here. Its payload starts right after the length field, as in a chunk, so the inherited length
 * write-back works unchanged.
 */
#include "chf/ChunkFile.h"

#include "chf/ChunkError.h"
#include "chf/detail/LittleEndian.h"

#include <cstring>
#include <string>

namespace chf {

CChunkFile::CChunkFile(IStream* stream, int64_t start, int64_t size, const char* signature)
    : CChunkIterator(nullptr, stream, start, size)
{
    std::memset(m_signature, 0, sizeof m_signature);
    for (int i = 0; i < 8 && signature[i] != '\0'; ++i)
        m_signature[i] = signature[i];
}

Ref<CChunkFile> CChunkFile::open(IStream* stream)
{
    const int64_t position = stream->getPosition();
    const int64_t size = stream->getSize();
    if (position < 0 || position > size || size - position < 16)
        throw CChunkError(
            "chunk file header truncated: " + std::to_string(size > position ? size - position : 0) +
            " bytes where 16 are needed");
    unsigned char header[16];
    stream->read(header, sizeof header);
    const uint64_t length = detail::readLE64(header + 8);
    const int64_t start = position + 16;
    // Compared unsigned, so a stored length with the top bit set is refused instead of turning
    // negative.
    if (length > static_cast<uint64_t>(size - start))
        throw CChunkError("chunk file length " + std::to_string(length) + " exceeds the " +
                          std::to_string(size - start) + " bytes after its header");
    return Ref<CChunkFile>::adopt(
        new CChunkFile(stream, start, static_cast<int64_t>(length), reinterpret_cast<const char*>(header)));
}

} // namespace chf
