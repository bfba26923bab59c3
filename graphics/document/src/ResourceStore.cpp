#include "graphics/ResourceStore.h"

#include <atomic>
#include <cstring>
#include <new>
#include <vector>

namespace graphics {

std::int64_t newSerialId()
{
    static std::atomic<std::int64_t> counter{0};
    return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

struct CMemoryBlock::Data {
    std::vector<std::uint8_t> bytes; // capacity = bytes.size()
    std::size_t size = 0;
};

CMemoryBlock::CMemoryBlock(std::size_t capacity) : m_data(std::make_shared<Data>())
{
    m_data->bytes.resize(capacity);
}

std::uint8_t* CMemoryBlock::reserve(std::size_t n)
{
    Data& d = *m_data;
    if (d.bytes.size() - d.size < n) {
        d.bytes.resize(d.size + n + 1024); // throws std::bad_alloc when it cannot grow
    }
    return d.bytes.data() + d.size;
}

void CMemoryBlock::grow(std::size_t n)
{
    Data& d = *m_data;
    d.size = std::min(d.size + n, d.bytes.size());
}

void CMemoryBlock::append(const void* bytes, std::size_t n)
{
    if (n == 0) {
        return;
    }
    std::memcpy(reserve(n), bytes, n);
    grow(n);
}

const std::uint8_t* CMemoryBlock::getData() const
{
    return m_data->bytes.data();
}

std::size_t CMemoryBlock::getSize() const
{
    return m_data->size;
}

std::size_t CMemoryBlock::getCapacity() const
{
    return m_data->bytes.size();
}

} // namespace graphics
