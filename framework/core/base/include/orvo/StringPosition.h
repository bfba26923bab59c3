#pragma once

#include <cstdint>

namespace orvo {

// A place in a string: the character index and the byte offset of that
// character in the string's data. (-1, -1) is "none" (no position, or the end
// where a range ends); (0, 0) is the start.
struct StringPosition {
    std::int32_t index = 0;
    std::int32_t offset = 0;

    constexpr StringPosition() = default;
    constexpr StringPosition(std::int32_t charIndex, std::int32_t byteOffset)
        : index(charIndex), offset(byteOffset)
    {
    }

    static constexpr StringPosition none() { return StringPosition(-1, -1); }
    static constexpr StringPosition start() { return StringPosition(0, 0); }
    constexpr bool isNone() const { return index == -1; }

    friend constexpr bool operator==(const StringPosition&, const StringPosition&) = default;
};

// A code point; 0 stands for "no character".
using CodePoint = unsigned int;

} // namespace orvo
