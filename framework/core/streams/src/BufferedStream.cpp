/*
 * Queues bytes between a writer and a reader: each non-empty write appends a block, and reads and
 * skips take from the front, dropping used-up blocks. m_heldCount must equal the sizes of the
 * queued blocks less m_readOffset, the bytes already taken from the first. Nothing here locks, so
 * threads sharing a stream must serialise their calls.
 */
#include "orvo/BufferedStream.h"

#include "orvo/Exceptions.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace orvo {

CBufferedIOStream::CBufferedIOStream() = default;

CBufferedIOStream::~CBufferedIOStream() = default;

std::int64_t CBufferedIOStream::getPosition() const
{
    return 0;
}

std::int64_t CBufferedIOStream::getSize() const
{
    return m_heldCount;
}

bool CBufferedIOStream::isClosed() const
{
    return !m_open;
}

void CBufferedIOStream::close()
{
    m_open = false;
}

P<IURI> CBufferedIOStream::getURI() const
{
    return nullptr;
}

void CBufferedIOStream::copyTo(IOutStream* output, void* buffer, std::int32_t bufferSize)
{
    copyStream(this, output, buffer, bufferSize);
}

// A null buffer drops the bytes instead of copying them, which is how skipping works. With blocks
// of 4 and 6 bytes and m_readOffset 3, taking 5 copies 1 byte, drops the first block, then copies
// 4, leaving m_readOffset 4 and 2 bytes held.
void CBufferedIOStream::take(void* buffer, std::int32_t count)
{
    auto* out = static_cast<unsigned char*>(buffer);
    while (count > 0) {
        if (m_blocks.empty()) {
            throw CEndOfStreamError();
        }
        CMemoryBlock* block = m_blocks.front().get();
        std::int32_t n = std::min(count, block->getSize() - m_readOffset);
        if (out) {
            std::memcpy(out, block->getData() + m_readOffset, static_cast<std::size_t>(n));
            out += n;
        }
        m_readOffset += n;
        if (m_readOffset >= block->getSize()) {
            m_blocks.pop_front();
            m_readOffset = 0;
        }
        m_heldCount -= n;
        count -= n;
    }
}

void CBufferedIOStream::readFully(void* buffer, std::int32_t count)
{
    take(buffer, count);
}

std::int32_t CBufferedIOStream::read(void* buffer, std::int32_t count)
{
    // Clamping to what is held keeps take from throwing; an empty stream gives 0.
    std::int32_t n = std::min(count, m_heldCount);
    if (n <= 0) {
        return 0;
    }
    take(buffer, n);
    return n;
}

std::int32_t CBufferedIOStream::readAvailable(void* buffer, std::int32_t count)
{
    return read(buffer, count);
}

void CBufferedIOStream::skipFully(std::int32_t count)
{
    take(nullptr, count);
}

std::int32_t CBufferedIOStream::skip(std::int32_t count)
{
    std::int32_t n = std::min(count, m_heldCount);
    if (n <= 0) {
        return 0;
    }
    take(nullptr, n);
    return n;
}

std::int32_t CBufferedIOStream::skipAvailable(std::int32_t count)
{
    return skip(count);
}

bool CBufferedIOStream::isAtEnd() const
{
    // An open stream is not at its end even when empty, as more may be written.
    return !m_open;
}

void CBufferedIOStream::writeFrom(IInStream* input, void* buffer, std::int32_t bufferSize)
{
    copyStream(input, this, buffer, bufferSize);
}

void CBufferedIOStream::write(const void* data, std::int32_t count)
{
    if (count <= 0) {
        return;
    }
    // Subtracting keeps the test itself from overflowing, which m_heldCount + count could do.
    if (count > std::numeric_limits<std::int32_t>::max() - m_heldCount) {
        throw CInvalidArgError(String(), String(), nullptr, nullptr);
    }
    m_blocks.push_back(P<CMemoryBlock>(new CMemoryBlock(count, data), takeOver));
    m_heldCount += count;
}

std::int32_t CBufferedIOStream::writeAvailable(const void* data, std::int32_t count)
{
    write(data, count);
    return count;
}

void CBufferedIOStream::flush() {}

void CBufferedIOStream::clear()
{
    m_blocks.clear();
    m_heldCount = 0;
    // A leftover offset would make the next read start inside the first new block.
    m_readOffset = 0;
}

} // namespace orvo
