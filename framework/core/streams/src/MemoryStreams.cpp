/*
 * Reads and writes one memory block at a single position shared by input and output, so a read
 * after a write starts where the write ended. Operations that move or mark the position lock the
 * mutex and throw on a closed stream before looking at their arguments. reset, seekFromEnd and
 * seekBy call seekTo with the lock still held, so the mutex must let the thread that owns it enter
 * again.
 */
#include "orvo/MemoryStreams.h"

#include "orvo/Exceptions.h"
#include "orvo/MutexLock.h"
#include "orvo/detail/LocalMutex.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace orvo {

namespace {

// The block takes its sizes as 32-bit values, so no write may end beyond this; positions are
// 64-bit, so adding a count cannot overflow.
constexpr std::int64_t kMaximumSize = std::numeric_limits<std::int32_t>::max();

[[noreturn]] void throwInvalidArgument()
{
    throw CInvalidArgError(String(), String(), nullptr, nullptr);
}

} // namespace

CMemoryIOStream::CMemoryIOStream(IMemoryBlock* block, const IURI* uri)
    : m_mutex(detail::createLocalMutex()), m_block(block ? P<IMemoryBlock>(block) : createMemoryBlock()),
      m_uri(uri ? uri->clone() : nullptr)
{
}

CMemoryIOStream::~CMemoryIOStream()
{
    m_uri.release();
    m_block.release();
    m_mutex.release();
}

// To be called with m_mutex held, as m_closed is read here without locking.
void CMemoryIOStream::requireOpen() const
{
    if (m_closed) {
        throw CStreamClosedError();
    }
}

std::int64_t CMemoryIOStream::getPosition() const
{
    CMutexLock lock(m_mutex);
    return m_position;
}

std::int64_t CMemoryIOStream::getSize() const
{
    CMutexLock lock(m_mutex);
    return m_block->getSize();
}

bool CMemoryIOStream::isClosed() const
{
    CMutexLock lock(m_mutex);
    return m_closed;
}

void CMemoryIOStream::close()
{
    CMutexLock lock(m_mutex);
    m_closed = true;
}

P<IURI> CMemoryIOStream::getURI() const
{
    CMutexLock lock(m_mutex);
    return m_uri;
}

bool CMemoryIOStream::isAtEnd() const
{
    CMutexLock lock(m_mutex);
    return m_position == m_block->getSize();
}

void CMemoryIOStream::copyTo(IOutStream* output, void* buffer, std::int32_t bufferSize)
{
    // The lock is taken for each call and not for the whole copy, so other threads can move the
    // position between rounds.
    copyStream(this, output, buffer, bufferSize);
}

void CMemoryIOStream::readFully(void* buffer, std::int32_t count)
{
    if (read(buffer, count) < count) {
        throw CEndOfStreamError();
    }
}

std::int32_t CMemoryIOStream::read(void* buffer, std::int32_t count)
{
    CMutexLock lock(m_mutex);
    requireOpen();
    std::int64_t n = std::min<std::int64_t>(count, m_block->getSize() - m_position);
    // Covers the end of the block and counts of zero or less.
    if (n <= 0) {
        return 0;
    }
    std::memcpy(buffer, m_block->getData() + m_position, static_cast<std::size_t>(n));
    m_position += n;
    return static_cast<std::int32_t>(n);
}

std::int32_t CMemoryIOStream::readAvailable(void* buffer, std::int32_t count)
{
    return read(buffer, count);
}

void CMemoryIOStream::skipFully(std::int32_t count)
{
    if (skip(count) < count) {
        throw CEndOfStreamError();
    }
}

std::int32_t CMemoryIOStream::skip(std::int32_t count)
{
    CMutexLock lock(m_mutex);
    requireOpen();
    std::int64_t n = std::min<std::int64_t>(count, m_block->getSize() - m_position);
    if (n <= 0) {
        return 0;
    }
    m_position += n;
    return static_cast<std::int32_t>(n);
}

std::int32_t CMemoryIOStream::skipAvailable(std::int32_t count)
{
    return skip(count);
}

void CMemoryIOStream::writeFrom(IInStream* input, void* buffer, std::int32_t bufferSize)
{
    copyStream(input, this, buffer, bufferSize);
}

void CMemoryIOStream::write(const void* data, std::int32_t count)
{
    CMutexLock lock(m_mutex);
    requireOpen();
    if (count <= 0) {
        return;
    }
    std::int64_t end = m_position + count;
    if (end > kMaximumSize) {
        throwInvalidArgument();
    }
    // Asking for twice the size keeps a run of small appends from growing the block each time.
    // With size, capacity and position all 100, writing 10 asks for 200 here; writing 300 asks for
    // 200 and then, below, for 400.
    if (end >= m_block->getCapacity()) {
        std::int64_t doubled =
            std::min<std::int64_t>(2 * static_cast<std::int64_t>(m_block->getSize()), kMaximumSize);
        m_block->ensureCapacity(static_cast<std::int32_t>(doubled));
    }
    m_block->ensureCapacity(static_cast<std::int32_t>(end));
    std::memcpy(m_block->getData() + m_position, data, static_cast<std::size_t>(count));
    m_position = end;
    // Overwriting inside the block keeps its size: with size 10 and position 4, writing 3 ends at
    // 7 and the size stays 10.
    if (m_position > m_block->getSize()) {
        m_block->setSize(static_cast<std::int32_t>(m_position));
    }
}

std::int32_t CMemoryIOStream::writeAvailable(const void* data, std::int32_t count)
{
    write(data, count);
    return count;
}

void CMemoryIOStream::flush()
{
    if (isClosed()) {
        throw CStreamClosedError();
    }
}

P<IStreamMarker> CMemoryIOStream::mark()
{
    CMutexLock lock(m_mutex);
    requireOpen();
    return P<IStreamMarker>(new CMarker(m_position), takeOver);
}

void CMemoryIOStream::reset(IStreamMarker* marker)
{
    CMutexLock lock(m_mutex);
    requireOpen();
    if (!marker) {
        throwInvalidArgument();
    }
    IMarker* own = dynamicCast<IMarker>(marker);
    if (!own) {
        throw CCastError(marker, typeid(IMarker));
    }
    // seekTo checks the range again, so a marker beyond the present end throws CInvalidArgError.
    seekTo(own->getPosition());
}

void CMemoryIOStream::seekTo(std::int64_t offset)
{
    CMutexLock lock(m_mutex);
    requireOpen();
    // The size itself is allowed, being the place where appending starts; anything past it is
    // refused, so that writes leave no gap.
    if (offset < 0 || offset > m_block->getSize()) {
        throwInvalidArgument();
    }
    m_position = offset;
}

void CMemoryIOStream::seekFromEnd(std::int64_t offset)
{
    CMutexLock lock(m_mutex);
    requireOpen();
    // A valid offset is zero or negative: -10 with size 100 gives 90.
    seekTo(m_block->getSize() + offset);
}

void CMemoryIOStream::seekBy(std::int64_t offset)
{
    CMutexLock lock(m_mutex);
    requireOpen();
    seekTo(m_position + offset);
}

} // namespace orvo
