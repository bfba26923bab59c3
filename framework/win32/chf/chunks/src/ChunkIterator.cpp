/*
 * Steps through the chunks of a payload and hands out child streams and iterators, while keeping
 * its own place correct when bytes move. Children hold a counted reference to the iterator, which
 * links them in an uncounted list so that changes of the file stream reach the open siblings. A
 * change comes up from the child that made it, adjusts this iterator, goes down to the other
 * children with a null source, and then goes on to the holder.
 */
#include "chf/ChunkIterator.h"

#include "chf/ChunkError.h"
#include "chf/detail/LittleEndian.h"

#include <algorithm>
#include <string>

namespace chf {

namespace {
constexpr int64_t headerBytes = 12;
}

CChunkIterator::CChunkIterator(IChunkHolder* holder, IStream* underlying, int64_t start, int64_t size)
    : CChunkStream(holder, underlying, start, size)
{
}

// Both IStream and IChunkHolder declare addRef and release; these overrides serve both bases, so
// references taken through either share one count.
void CChunkIterator::addRef()
{
    CChunkStream::addRef();
}

void CChunkIterator::release()
{
    CChunkStream::release();
}

void CChunkIterator::forgetCurrent()
{
    m_currentId = 0;
    m_currentLength = 0;
    m_hasCurrent = false;
}

void CChunkIterator::rewind()
{
    m_position = 0;
    forgetCurrent();
    m_headerOffset = 0;
}

bool CChunkIterator::next()
{
    // With a header at 0 and a payload of 8 bytes, the next header is at 12 + 8 = 20. After a
    // false result or a throw there is no current chunk, so another call tries the same offset
    // again.
    const int64_t offset = m_hasCurrent ? currentPayloadOffset() + m_currentLength : m_headerOffset;
    m_position = offset;
    forgetCurrent();
    m_headerOffset = offset;
    if (offset < 0 || offset > m_size - headerBytes)
        return false;

    unsigned char header[headerBytes];
    read(header, sizeof header);
    const auto id = static_cast<int32_t>(detail::readLE32(header));
    const uint64_t storedLength = detail::readLE64(header + 4);
    const int64_t left = m_size - offset - headerBytes;

    // An open child may have grown or shrunk the chunk since its header was written.
    const int64_t payloadStart = m_start + offset + headerBytes;
    uint64_t length = storedLength;
    for (CChunkStream* child = m_children; child; child = child->getNext()) {
        if (!child->isDetached() && child->getStart() == payloadStart) {
            length = static_cast<uint64_t>(std::max<int64_t>(child->getSize(), 0));
            break;
        }
    }
    if (length > static_cast<uint64_t>(left))
        throw CChunkError("chunk '" + chunkIdText(id) + "' at offset " + std::to_string(offset) +
                          ": its length " + std::to_string(length) + " runs past the " +
                          std::to_string(left) + " bytes left in its parent");

    m_currentId = id;
    m_currentLength = static_cast<int64_t>(length);
    m_hasCurrent = true;
    return true;
}

void CChunkIterator::requireCurrent() const
{
    if (!m_hasCurrent)
        throw CChunkError("there is no current chunk to open");
}

void CChunkIterator::addChild(CChunkStream* child)
{
    child->m_previous = nullptr;
    child->m_next = m_children;
    if (m_children)
        m_children->setPrevious(child);
    m_children = child;
}

void CChunkIterator::removeChild(CChunkStream* child)
{
    if (child->m_previous)
        child->m_previous->m_next = child->m_next;
    else if (m_children == child)
        m_children = child->m_next;
    if (child->m_next)
        child->m_next->setPrevious(child->m_previous);
    child->m_next = nullptr;
    child->m_previous = nullptr;
}

Ref<CChunkStream> CChunkIterator::openStream()
{
    requireCurrent();
    auto* stream = new CChunkStream(this, m_underlying, m_start + currentPayloadOffset(), m_currentLength);
    addChild(stream);
    return Ref<CChunkStream>::adopt(stream);
}

Ref<CChunkIterator> CChunkIterator::openIterator()
{
    requireCurrent();
    auto* iterator =
        new CChunkIterator(this, m_underlying, m_start + currentPayloadOffset(), m_currentLength);
    addChild(iterator);
    return Ref<CChunkIterator>::adopt(iterator);
}

void CChunkIterator::spaceInserted(CChunkStream* source, int64_t offset, int64_t length)
{
    const int64_t relative = offset - m_start;
    // Judged before the adjustment, which may change m_start and m_size. An insertion in front of
    // the payload moves m_start alone, so the relative offsets stay valid.
    const bool inside = relative >= 0 && relative <= m_size;
    adjustForInsertion(offset, length);
    if (inside) {
        const int64_t payload = currentPayloadOffset();
        // Space at or before the header pushes the header back. Space within the payload, both
        // ends included, lengthens the current chunk, since a growing write inserts at the very
        // end.
        if (relative <= m_headerOffset)
            m_headerOffset += length;
        else if (m_hasCurrent && relative >= payload && relative <= payload + m_currentLength)
            m_currentLength += length;
    }
    for (CChunkStream* child = m_children; child; child = child->getNext()) {
        if (child != source)
            child->spaceInserted(nullptr, offset, length);
    }
    // A null source means that the change came from above, where the holder has already handled
    // it.
    if (source && m_holder)
        m_holder->spaceInserted(this, offset, length);
}

void CChunkIterator::spaceRemoved(CChunkStream* source, int64_t offset, int64_t length)
{
    const int64_t relative = offset - m_start;
    const bool inside = relative >= 0 && relative <= m_size;
    adjustForRemoval(offset, length);
    if (inside) {
        const int64_t payload = currentPayloadOffset();
        // The whole current chunk is gone and m_headerOffset stays, so next() reads what slid into
        // its place: header at 40, length 8, 20 bytes removed at 40.
        if (m_hasCurrent && relative == m_headerOffset && length == headerBytes + m_currentLength) {
            forgetCurrent();
        } else if (relative < m_headerOffset) {
            if (relative + length <= m_headerOffset) {
                m_headerOffset -= length;
            } else {
                // The current header went with the removal.
                forgetCurrent();
                m_headerOffset = relative;
            }
        } else if (m_hasCurrent && relative >= payload && relative <= payload + m_currentLength) {
            // Only the part inside this payload counts: with the payload at 52 and length 20,
            // removing 30 bytes at 60 leaves 20 - 12 = 8.
            m_currentLength -= std::min(length, payload + m_currentLength - relative);
        }
    }
    for (CChunkStream* child = m_children; child; child = child->getNext()) {
        if (child != source)
            child->spaceRemoved(nullptr, offset, length);
    }
    if (source && m_holder)
        m_holder->spaceRemoved(this, offset, length);
}

} // namespace chf
