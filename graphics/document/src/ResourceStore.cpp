/*
 * Supplies what storing resources needs: serial ids, picture types told from leading bytes, and a
 * growable memory block. A block is filled by reserve, writing, then grow, as append does.
 */
#include "graphics/ResourceStore.h"

#include <atomic>
#include <cstring>
#include <new>
#include <vector>

namespace graphics {

std::int64_t newSerialId()
{
    static std::atomic<std::int64_t> counter{0};
    // Ids start at 1. Relaxed order is enough, as only uniqueness matters.
    return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

const char* CPictureSource::extension() const
{
    switch (type) {
    case wxBITMAP_TYPE_PNG:
        return "png";
    case wxBITMAP_TYPE_JPEG:
        return "jpg";
    case wxBITMAP_TYPE_BMP:
        return "bmp";
    default:
        return nullptr;
    }
}

wxBitmapType pictureTypeOfBytes(const std::uint8_t* bytes, std::size_t count)
{
    static const std::uint8_t png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The count is tested first, so short input is never read past its end.
    if (count >= sizeof png && std::memcmp(bytes, png, sizeof png) == 0) {
        return wxBITMAP_TYPE_PNG;
    }
    if (count >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff) {
        return wxBITMAP_TYPE_JPEG;
    }
    if (count >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
        return wxBITMAP_TYPE_BMP;
    }
    return wxBITMAP_TYPE_INVALID;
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
        // The extra 1024 bytes save resizing on small appends. Resizing can move the data, so
        // earlier pointers become invalid.
        d.bytes.resize(d.size + n + 1024); // throws std::bad_alloc when it cannot grow
    }
    return d.bytes.data() + d.size;
}

void CMemoryBlock::grow(std::size_t n)
{
    Data& d = *m_data;
    // The size cannot pass the capacity, so space must be reserved before growing.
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
