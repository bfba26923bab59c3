#pragma once

// orvo::String in test assertions: its text as UTF-8, and GoogleTest printing
// it as quoted text. Include it in every test that compares Strings.

#include "orvo/String.h"

#include <ostream>
#include <string>

namespace testsupport {

// The characters of `text` as UTF-8; "<null>" for the null String.
inline std::string utf8(const orvo::String& text)
{
    if (text->isNull()) {
        return "<null>";
    }
    orvo::String converted = text.toUTF8();
    return std::string(static_cast<const char*>(converted->getData()),
                       static_cast<std::size_t>(converted->getDataSize()));
}

} // namespace testsupport

namespace orvo {

inline void PrintTo(const String& text, std::ostream* out)
{
    if (text->isNull()) {
        *out << "<null>";
    } else {
        *out << '"' << testsupport::utf8(text) << '"';
    }
}

} // namespace orvo
