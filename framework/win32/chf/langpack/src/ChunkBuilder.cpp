/*
 * Appends all data to one string and fills in the lengths afterwards. begin() writes a zero length
 * and pushes its offset, and end() pops the latest offset and patches it, so chunks close
 * innermost first. finish() patches the file length in the same way and throws while a chunk is
 * still open.
 */
#include "ChunkBuilder.h"

#include <limits>
#include <stdexcept>

namespace langpack {

namespace {

void appendLE(std::string& bytes, uint64_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes += static_cast<char>(static_cast<unsigned char>(value >> (8 * i)));
}

} // namespace

ChunkBuilder::ChunkBuilder(std::string_view signature) : m_hasFileHeader(true)
{
    // Must come first: with a longer signature, 8 - signature.size() would wrap round to a huge
    // count.
    if (signature.size() > 8)
        throw std::invalid_argument("a chunk-file signature has at most 8 bytes");
    m_bytes.append(signature);
    m_bytes.append(8 - signature.size(), '\0');
    appendLE(m_bytes, 0, 8);
}

void ChunkBuilder::begin(std::string_view id)
{
    if (id.size() != 4)
        throw std::invalid_argument("a chunk id has four characters");
    m_bytes.append(id);
    m_open.push_back(m_bytes.size());
    appendLE(m_bytes, 0, 8);
}

void ChunkBuilder::end()
{
    if (m_open.empty())
        throw std::logic_error("no chunk to end");
    const size_t lengthOffset = m_open.back();
    m_open.pop_back();
    // Counts what follows the 8-byte length field, inner headers included: inner chunks of 13 and
    // 14 bytes give 27.
    patchLength(lengthOffset, m_bytes.size() - lengthOffset - 8);
}

void ChunkBuilder::patchLength(size_t lengthOffset, uint64_t length)
{
    for (int i = 0; i < 8; ++i)
        m_bytes[lengthOffset + i] = static_cast<char>(static_cast<unsigned char>(length >> (8 * i)));
}

void ChunkBuilder::putInt32(int32_t value)
{
    appendLE(m_bytes, static_cast<uint32_t>(value), 4);
}

void ChunkBuilder::putBytes(std::string_view bytes)
{
    m_bytes.append(bytes);
}

void ChunkBuilder::putText(std::u16string_view text)
{
    // The stored count is size + 1 for the NUL and must still fit an int32_t.
    if (text.size() >= static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw std::length_error("text too long for a chunk file");
    putInt32(static_cast<int32_t>(text.size() + 1));
    for (char16_t unit : text)
        appendLE(m_bytes, unit, 2);
    appendLE(m_bytes, 0, 2);
}

void ChunkBuilder::putAbsentText()
{
    putInt32(0);
}

std::string ChunkBuilder::finish()
{
    if (!m_open.empty())
        throw std::logic_error("a chunk has not ended");
    // The length field sits behind the 8-byte signature and does not count the 16 header bytes.
    if (m_hasFileHeader)
        patchLength(8, m_bytes.size() - 16);
    return m_bytes;
}

} // namespace langpack
