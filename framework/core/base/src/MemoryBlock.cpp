/*
 * Implements a growable byte buffer with a separate size and capacity. Operations that change the
 * size go through setSize, which reallocates through ensureCapacity and setCapacity when the room
 * is too small. Growth is exact, without spare room, so reserve capacity before many small
 * appends. Reallocation invalidates pointers obtained from getData().
 */
#include "orvo/MemoryBlock.h"

#include <algorithm>
#include <cstring>

namespace orvo {

CMemoryBlock::CMemoryBlock(std::int32_t size, const void* source)
{
    // A size of zero or less allocates nothing. Without a source the bytes are left uninitialized.
    if (size > 0) {
        m_data = new std::uint8_t[static_cast<size_t>(size)];
        m_capacity = size;
        m_size = size;
        if (source) {
            std::memcpy(m_data, source, static_cast<size_t>(size));
        }
    }
}

CMemoryBlock::~CMemoryBlock()
{
    delete[] m_data;
}

void CMemoryBlock::setCapacity(std::int32_t n)
{
    // The new buffer is allocated before the old one is freed, so a failed allocation leaves the
    // block unchanged. Shrinking truncates: size 10 with n = 4 keeps the first 4 bytes.
    std::uint8_t* data = n > 0 ? new std::uint8_t[static_cast<size_t>(n)] : nullptr;
    std::int32_t size = std::min(m_size, std::max(n, 0));
    if (size > 0) {
        std::memcpy(data, m_data, static_cast<size_t>(size));
    }
    delete[] m_data;
    m_data = data;
    m_capacity = std::max(n, 0);
    m_size = size;
}

void CMemoryBlock::ensureCapacity(std::int32_t n)
{
    if (m_capacity < n) {
        setCapacity(n);
    }
}

std::int32_t CMemoryBlock::getCapacity() const
{
    return m_capacity;
}

// Shrinking keeps the capacity. Bytes gained by growing are not initialized.
void CMemoryBlock::setSize(std::int32_t n)
{
    ensureCapacity(n);
    m_size = std::max(n, 0);
}

std::int32_t CMemoryBlock::getSize() const
{
    return m_size;
}

void CMemoryBlock::fill(std::uint8_t value)
{
    if (m_size > 0) {
        std::memset(m_data, value, static_cast<size_t>(m_size));
    }
}

std::uint8_t* CMemoryBlock::getData()
{
    return m_data;
}
const std::uint8_t* CMemoryBlock::getData() const
{
    return m_data;
}

void CMemoryBlock::assign(const void* source, std::int32_t n)
{
    // The source must lie outside this block, because growing frees the old buffer before the
    // copy.
    setSize(n);
    if (n > 0) {
        std::memcpy(m_data, source, static_cast<size_t>(n));
    }
}

std::int32_t CMemoryBlock::compare(const IMemoryBlock* other) const
{
    std::int32_t otherSize = other->getSize();
    // Length decides before content, so this is not dictionary order: sizes 3 and 5 give -2
    // whatever the bytes are.
    if (m_size != otherSize) {
        return m_size - otherSize;
    }
    const std::uint8_t* theirs = other->getData();
    for (std::int32_t i = 0; i < m_size; ++i) {
        if (m_data[i] != theirs[i]) {
            return m_data[i] < theirs[i] ? -1 : 1;
        }
    }
    return 0;
}

bool CMemoryBlock::startsWith(const IMemoryBlock* other) const
{
    std::int32_t n = other->getSize();
    if (n > m_size) {
        return false;
    }
    return n == 0 || std::memcmp(m_data, other->getData(), static_cast<size_t>(n)) == 0;
}

void CMemoryBlock::removeRange(std::int32_t offset, std::int32_t count)
{
    // The range must lie inside the block. Removing 2 bytes at offset 1 from 5 moves a tail of 2;
    // memmove is needed because the areas may overlap.
    std::int32_t tail = m_size - offset - count;
    if (tail > 0) {
        std::memmove(m_data + offset, m_data + offset + count, static_cast<size_t>(tail));
    }
    setSize(m_size - count);
}

void CMemoryBlock::append(const void* source, std::int32_t n)
{
    std::int32_t oldSize = m_size;
    setSize(oldSize + n);
    if (n > 0) {
        std::memcpy(m_data + oldSize, source, static_cast<size_t>(n));
    }
}

P<IMemoryBlock> createMemoryBlock()
{
    return P<IMemoryBlock>(new CMemoryBlock(), takeOver);
}
P<IMemoryBlock> createMemoryBlock(std::int32_t size)
{
    return P<IMemoryBlock>(new CMemoryBlock(size), takeOver);
}

} // namespace orvo
