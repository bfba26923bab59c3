/*
 * Implements a file-level stream on a vector of bytes, with one position shared by reads and
 * writes. The position may lie past the end: a read there throws, while a write fills the gap with
 * zeros. The extend and truncate overrides serve the base class's space insertion and removal, and
 * leave the position alone.
 */
#include "chf/MemoryStream.h"

#include "chf/ChunkError.h"

#include <cstring>
#include <exception>
#include <string>

namespace chf {

CMemoryStream::CMemoryStream(std::string_view bytes) : m_bytes(bytes.begin(), bytes.end()) {}

Ref<CMemoryStream> CMemoryStream::create(std::string_view bytes)
{
    return Ref<CMemoryStream>::adopt(new CMemoryStream(bytes));
}

void CMemoryStream::setPosition(int64_t position)
{
    if (position < 0)
        throw CChunkError("cannot seek to a negative position");
    m_position = position;
}

void CMemoryStream::write(const void* data, uint32_t count)
{
    // A write of 0 bytes past the end does not grow the buffer.
    if (count == 0)
        return;
    const auto end = static_cast<size_t>(m_position) + count;
    if (end > m_bytes.size())
        m_bytes.resize(end);
    // The data pointer is taken after the resize, which may have moved the buffer.
    std::memcpy(m_bytes.data() + m_position, data, count);
    m_position += count;
}

void CMemoryStream::read(void* buffer, uint32_t count)
{
    const int64_t size = getSize();
    if (m_position > size || static_cast<int64_t>(count) > size - m_position)
        throw CChunkError("read of " + std::to_string(count) + " bytes at offset " +
                          std::to_string(m_position) + " runs past the end of the data (" +
                          std::to_string(size) + " bytes)");
    if (count > 0)
        std::memcpy(buffer, m_bytes.data() + m_position, count);
    m_position += count;
}

void CMemoryStream::truncate(int64_t newSize)
{
    if (newSize < 0 || newSize > getSize())
        throw std::exception();
    m_bytes.resize(static_cast<size_t>(newSize));
}

void CMemoryStream::extend(int64_t newSize)
{
    if (newSize < getSize())
        throw std::exception();
    m_bytes.resize(static_cast<size_t>(newSize));
}

} // namespace chf
