/*
 * Holds one text in a buffer of its own and fills it from a pointer, another text or a stream. A
 * new buffer is complete before it replaces the old one, so a read that throws leaves the text
 * unchanged. Absent (null) and empty (just a NUL, length 0) are kept apart.
 */
#include "chf/WideText.h"

#include "chf/ChunkError.h"
#include "chf/detail/LittleEndian.h"

#include <string>
#include <vector>

namespace chf {

CWideText::CWideText(const CWideText& other)
{
    assign(other.m_text.get(), other.m_length);
}

CWideText& CWideText::operator=(const CWideText& other)
{
    if (this != &other)
        assign(other.m_text.get(), other.m_length);
    return *this;
}

void CWideText::assign(const char16_t* text)
{
    int32_t length = 0;
    if (text)
        while (text[length] != u'\0')
            ++length;
    assign(text, length);
}

void CWideText::assign(const char16_t* text, int32_t length)
{
    if (!text) {
        m_text.reset();
        m_length = 0;
        return;
    }
    auto copy = std::make_unique<char16_t[]>(static_cast<size_t>(length) + 1);
    for (int32_t i = 0; i < length; ++i)
        copy[i] = text[i];
    copy[length] = u'\0';
    // The old buffer lives until the copy is done, so text may point into it.
    m_text = std::move(copy);
    m_length = length;
}

void CWideText::read(IStream& stream)
{
    unsigned char countBytes[4];
    stream.read(countBytes, sizeof countBytes);
    const auto count = static_cast<int32_t>(detail::readLE32(countBytes));
    if (count < 0)
        throw CChunkError("text with a negative length (" + std::to_string(count) + ")");
    if (count == 0) {
        m_text.reset();
        m_length = 0;
        return;
    }
    const int64_t left = stream.getSize() - stream.getPosition();
    // Checked in 64 bits before the buffers are allocated, because doubling a large count
    // overflows an int32_t.
    if (2 * static_cast<int64_t>(count) > left)
        throw CChunkError("text of " + std::to_string(count) + " code units runs past the " +
                          std::to_string(left < 0 ? 0 : left) + " bytes left in its chunk");

    std::vector<unsigned char> bytes(2 * static_cast<size_t>(count));
    stream.read(bytes.data(), static_cast<uint32_t>(bytes.size()));
    auto text = std::make_unique<char16_t[]>(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        text[i] = static_cast<char16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    // A count of 3 takes 6 bytes and gives length 2; a count of 1 gives an empty text.
    text[count - 1] = u'\0';
    m_text = std::move(text);
    m_length = count - 1;
}

uint32_t CWideText::hash() const
{
    int32_t h = 0;
    for (int32_t i = 0; i < m_length; ++i) {
        const auto u = static_cast<uint32_t>(h);
        // The units 65 and 66 give 65, then 65 ^ (2080 + 16 + 66) = 2099. The left shift and the
        // sums are unsigned, so they wrap.
        h = static_cast<int32_t>(u ^ ((u << 5) + static_cast<uint32_t>(h >> 2) + m_text[i]));
    }
    return static_cast<uint32_t>(h);
}

} // namespace chf
