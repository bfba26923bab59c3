#pragma once

// Borrowed argument forms of the string operations: a character set and a list
// of texts. Both are read-only views; a length or count of -1 is measured by
// the operation and stored back.

#include <cstddef>

namespace orvo {

class IString;

// A character set: a text of UTF-16 units (char16_t), Latin-1 bytes (char) or
// UTF-32 code points (unsigned int), with a length in units; -1 means
// zero-terminated.
template <class Unit> struct TTextRef {
    const Unit* text = nullptr;
    mutable int length = -1;

    constexpr TTextRef() = default;
    constexpr TTextRef(const Unit* units, int unitCount = -1) : text(units), length(unitCount) {}

    // Measures a zero-terminated text once and keeps the result.
    int measure() const
    {
        if (length < 0) {
            int n = 0;
            if (text) {
                while (text[n] != 0) {
                    ++n;
                }
            }
            length = n;
        }
        return length;
    }
};

// A UTF-32 set can also be given as U"..." text.
template <> struct TTextRef<unsigned int> {
    const unsigned int* text = nullptr;
    mutable int length = -1;

    constexpr TTextRef() = default;
    constexpr TTextRef(const unsigned int* units, int unitCount = -1) : text(units), length(unitCount) {}
    TTextRef(const char32_t* units, int unitCount = -1)
        : text(reinterpret_cast<const unsigned int*>(units)), length(unitCount)
    {
    }

    int measure() const
    {
        if (length < 0) {
            int n = 0;
            if (text) {
                while (text[n] != 0) {
                    ++n;
                }
            }
            length = n;
        }
        return length;
    }
};

// A list of texts: zero-terminated UTF-16 texts, Latin-1 texts or strings,
// with a count; -1 means the list ends at its first null entry.
template <class Text> struct TTextArray {
    const Text* const* texts = nullptr;
    mutable int count = -1;

    constexpr TTextArray() = default;
    constexpr TTextArray(const Text* const* entries, int entryCount = -1) : texts(entries), count(entryCount)
    {
    }

    int measure() const
    {
        if (count < 0) {
            int n = 0;
            if (texts) {
                while (texts[n] != nullptr) {
                    ++n;
                }
            }
            count = n;
        }
        return count;
    }
};

} // namespace orvo
