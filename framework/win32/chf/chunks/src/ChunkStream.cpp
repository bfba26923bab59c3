/*
 * Maps reads and writes at payload-relative positions onto the shared file stream, and keeps start
 * and size right while bytes are inserted or removed around the payload. The file stream has one
 * position for all its users, so each operation seeks before it touches data. A change is made in
 * the file stream first, then both applied to this stream and reported to the holder, which
 * adjusts its other children and passes it upwards. The new length stays in memory until the last
 * release writes it.
 */
#include "chf/ChunkStream.h"

#include "chf/ChunkError.h"
#include "chf/detail/LittleEndian.h"

#include <algorithm>
#include <exception>
#include <string>

namespace chf {

CChunkStream::CChunkStream(IChunkHolder* holder, IStream* underlying, int64_t start, int64_t size)
    : m_holder(holder), m_underlying(underlying), m_start(start), m_size(size), m_storedSize(size)
{
    if (m_holder)
        m_holder->addRef();
    m_underlying->addRef();
}

CChunkStream::~CChunkStream() = default;

void CChunkStream::addRef()
{
    ++m_refCount;
}

void CChunkStream::release()
{
    if (--m_refCount > 0)
        return;
    std::exception_ptr failure;
    try {
        writeBackLength();
    } catch (...) {
        failure = std::current_exception();
    }
    // Kept in locals because both are released after the object is deleted. This may be the
    // holder's last release, which writes its own length, so lengths go out from the inner chunk
    // to the outer ones.
    IChunkHolder* holder = m_holder;
    IStream* underlying = m_underlying;
    if (holder)
        holder->removeChild(this);
    delete this;
    if (holder) {
        try {
            holder->release();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    underlying->release();
    if (failure)
        std::rethrow_exception(failure);
}

void CChunkStream::writeBackLength()
{
    if (m_size == m_storedSize || m_detached)
        return;
    unsigned char length[8];
    detail::writeLE64(length, static_cast<uint64_t>(m_size));
    // The 64-bit length ends a chunk header and the file header alike, so it sits right before the
    // payload.
    m_underlying->setPosition(m_start - 8);
    m_underlying->write(length, sizeof length);
    m_storedSize = m_size;
}

void CChunkStream::write(const void* data, uint32_t count)
{
    if (m_detached)
        throw CChunkError("cannot write to a chunk that was removed");
    if (m_position < 0)
        throw CChunkError("cannot write at a negative position");
    const int64_t end = m_position + count;
    // With size 10, position 8 and count 5, end is 13 and 3 bytes are inserted at the payload's
    // end. From position 12 it would be 7, with the first 2 left unwritten.
    if (end > m_size) {
        const int64_t missing = end - m_size;
        m_underlying->setPosition(m_start + m_size);
        m_underlying->insertSpace(missing);
        if (m_holder)
            m_holder->spaceInserted(this, m_start + m_size, missing);
        // The holder skips the source when it informs its children, so this stream adds the growth
        // itself.
        m_size += missing;
    }
    m_underlying->setPosition(m_start + m_position);
    m_underlying->write(data, count);
    m_position += count;
}

void CChunkStream::read(void* buffer, uint32_t count)
{
    if (m_detached)
        throw CChunkError("cannot read from a chunk that was removed");
    if (m_position < 0 || m_position > m_size || static_cast<int64_t>(count) > m_size - m_position)
        throw CChunkError("read of " + std::to_string(count) + " bytes at offset " +
                          std::to_string(m_position) + " runs past the end of the chunk (" +
                          std::to_string(m_size) + " bytes)");
    m_underlying->setPosition(m_start + m_position);
    m_underlying->read(buffer, count);
    m_position += count;
}

void CChunkStream::insertSpace(int64_t count)
{
    if (m_detached)
        throw CChunkError("cannot insert space into a chunk that was removed");
    if (count < 0)
        throw CChunkError("cannot insert a negative amount of space");
    if (count == 0)
        return;
    if (m_position < 0 || m_position > m_size)
        throw CChunkError("cannot insert space outside the chunk");
    const int64_t offset = m_start + m_position;
    m_underlying->setPosition(offset);
    m_underlying->insertSpace(count);
    // A virtual call, so an iterator also adjusts its children and current chunk. The position
    // stays at the start of the new space.
    spaceInserted(this, offset, count);
}

void CChunkStream::removeSpace(int64_t count)
{
    if (m_detached)
        throw CChunkError("cannot remove space from a chunk that was removed");
    if (count < 0)
        throw CChunkError("cannot remove a negative amount of space");
    if (count == 0)
        return;
    if (m_position < 0 || m_position > m_size || count > m_size - m_position)
        throw CChunkError("cannot remove space past the end of the chunk");
    const int64_t offset = m_start + m_position;
    m_underlying->setPosition(offset);
    m_underlying->removeSpace(count);
    spaceRemoved(this, offset, count);
}

void CChunkStream::spaceInserted(CChunkStream* source, int64_t offset, int64_t length)
{
    adjustForInsertion(offset, length);
    // A change made by this stream itself also grows the enclosing chunks.
    if (source == this && m_holder)
        m_holder->spaceInserted(this, offset, length);
}

void CChunkStream::spaceRemoved(CChunkStream* source, int64_t offset, int64_t length)
{
    adjustForRemoval(offset, length);
    if (source == this && m_holder)
        m_holder->spaceRemoved(this, offset, length);
}

void CChunkStream::adjustForInsertion(int64_t offset, int64_t length)
{
    // With start 100 and size 50, an insertion at 99 shifts the payload, and one at 100 to 150
    // grows it.
    if (offset < m_start)
        m_start += length;
    else if (offset <= m_start + m_size)
        m_size += length;
}

void CChunkStream::adjustForRemoval(int64_t offset, int64_t length)
{
    const int64_t end = m_start + m_size;
    const int64_t removalEnd = offset + length;
    // With start 100 and size 50, removing 20 bytes at 60 moves the start to 80; 30 at 80 leaves
    // start 80 and size 40; 70 at 80 reaches the end and detaches the stream.
    if (offset >= m_start) {
        if (offset <= end)
            m_size -= std::min(length, end - offset);
    } else if (removalEnd < end) {
        if (removalEnd > m_start) {
            // The removal took the header and the front of the payload.
            m_size -= removalEnd - m_start;
            m_start = offset;
        } else {
            m_start -= length;
        }
    } else {
        // An empty chunk also comes here when the removal ends exactly at its start, because that
        // takes bytes of its header.
        m_detached = true;
    }
}

} // namespace chf
