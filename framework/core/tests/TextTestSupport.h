#pragma once

// Helpers shared by the text tests.

#include "orvo/String.h"

#include <string>

namespace orvo::test {

// A string from UTF-8 text (copied).
inline String utf8(const char* text)
{
    return String::fromUTF8(text, -1);
}

// The code points of a string as UTF-8, for readable assertions.
inline std::string toUTF8Text(const String& string)
{
    String converted = string.toUTF8();
    return std::string(static_cast<const char*>(converted->getData()),
                       static_cast<size_t>(converted->getDataSize()));
}

} // namespace orvo::test
