#pragma once

#include "chf/Interfaces.h"

#include <memory>

namespace chf {

// An owned NUL-terminated UTF-16 text, or an absent one. On disk: an int32
// count of code units including the terminating NUL, then the units (2 bytes
// each, little-endian); count 0 is an absent text, and the last unit read is
// always replaced by NUL.
class CWideText {
public:
    CWideText() = default;
    CWideText(const CWideText& other);
    CWideText& operator=(const CWideText& other);
    CWideText(CWideText&& other) noexcept = default;
    CWideText& operator=(CWideText&& other) noexcept = default;

    // Copies text up to its NUL; null makes the text absent.
    void assign(const char16_t* text);
    // Reads the text at the stream's position. A negative count, or one whose
    // units run past the end of the stream (the chunk), throws CChunkError.
    void read(IStream& stream);

    // Null when absent.
    const char16_t* get() const { return m_text.get(); }
    // Code units without the NUL.
    int32_t getLength() const { return m_length; }
    bool isAbsent() const { return !m_text; }
    // h = h ^ ((h << 5) + (h >> 2) + unit) over the units, from 0 (signed
    // 32-bit, arithmetic right shift); 0 for an absent text.
    uint32_t hash() const;

private:
    void assign(const char16_t* text, int32_t length);

    std::unique_ptr<char16_t[]> m_text;
    int32_t m_length = 0;
};

} // namespace chf
