/*
 * Turns strings into standard containers that assertions can compare and print: one form decodes
 * code points whatever the encoding, the other copies the stored bytes.
 */
#pragma once

#include "orvo/IString.h"
#include "orvo/String.h"

#include <string>

namespace orvo::test {

// The code points of a string, for comparisons in assertions.
inline std::u32string codePoints(const IString* string)
{
    std::u32string out;
    StringPosition p = StringPosition::start();
    while (p.index < string->getLength()) {
        // nextChar moves p on past the character it returns; the loop ends only through that.
        CodePoint c = string->nextChar(p);
        out.push_back(static_cast<char32_t>(c));
    }
    return out;
}

inline std::u32string codePoints(const String& string)
{
    return codePoints(string.get());
}
inline std::u32string codePoints(const P<IString>& string)
{
    return codePoints(string.get());
}

inline std::string bytesOf(const IString* string)
{
    return std::string(static_cast<const char*>(string->getData()),
                       static_cast<size_t>(string->getDataSize()));
}

} // namespace orvo::test
