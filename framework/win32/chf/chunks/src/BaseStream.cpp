/*
 * Inserts and removes space in the middle of a stream by moving the bytes behind the position in
 * blocks through one reusable buffer. The moves go through the concrete stream's own setPosition,
 * read and write. Its extend makes room before an insertion moves data, and its truncate cuts the
 * tail after a removal has moved it. Both operations put the position back at the end.
 */
#include "chf/BaseStream.h"

#include "chf/ChunkError.h"

#include <algorithm>
#include <limits>

namespace chf {

namespace {
constexpr int32_t copyBufferBytes = 65536;
}

CBaseStream::~CBaseStream() = default;

void CBaseStream::addRef()
{
    ++m_refCount;
}

void CBaseStream::release()
{
    if (--m_refCount == 0)
        delete this;
}

unsigned char* CBaseStream::copyBuffer()
{
    if (!m_copyBuffer) {
        m_copyBuffer = std::make_unique<unsigned char[]>(copyBufferBytes);
        m_copyBufferSize = copyBufferBytes;
    }
    return m_copyBuffer.get();
}

void CBaseStream::insertSpace(int64_t count)
{
    if (count < 0)
        throw CChunkError("cannot insert a negative amount of space");
    if (count == 0)
        return;
    const int64_t position = getPosition();
    const int64_t size = getSize();
    if (position < 0 || position > size)
        throw CChunkError("cannot insert space outside the stream");
    if (count > std::numeric_limits<int64_t>::max() - size)
        throw CChunkError("inserted space would make the stream too large");

    // With size 10, position 4 and count 3, bytes 4 to 9 move to 7 to 12; the gap at 4 is not
    // cleared.
    extend(size + count);
    unsigned char* buffer = copyBuffer();
    // From the back, so that no block is overwritten before it has been moved.
    for (int64_t end = size; end > position;) {
        const int64_t block = std::min<int64_t>(end - position, m_copyBufferSize);
        const int64_t from = end - block;
        setPosition(from);
        read(buffer, static_cast<uint32_t>(block));
        setPosition(from + count);
        write(buffer, static_cast<uint32_t>(block));
        end = from;
    }
    setPosition(position);
}

void CBaseStream::removeSpace(int64_t count)
{
    if (count < 0)
        throw CChunkError("cannot remove a negative amount of space");
    if (count == 0)
        return;
    const int64_t position = getPosition();
    const int64_t size = getSize();
    if (position < 0 || position > size || count > size - position)
        throw CChunkError("cannot remove space past the end of the stream");

    unsigned char* buffer = copyBuffer();
    // Front to back, since the data moves down: with size 10, position 2 and count 3, bytes 5 to 9
    // land at 2 to 6 and the size becomes 7.
    for (int64_t from = position + count; from < size;) {
        const int64_t block = std::min<int64_t>(size - from, m_copyBufferSize);
        setPosition(from);
        read(buffer, static_cast<uint32_t>(block));
        setPosition(from - count);
        write(buffer, static_cast<uint32_t>(block));
        from += block;
    }
    truncate(size - count);
    setPosition(position);
}

} // namespace chf
