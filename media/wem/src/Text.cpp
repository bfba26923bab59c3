/*
 * Turns framework Strings and URIs into std::string and back, and fills printf patterns with one
 * argument. Null Strings and null URIs become empty text, so callers can use the result without a
 * check.
 */
#include "Text.h"

#include "orvo/IString.h"
#include "orvo/URI.h"

#include <cstdio>

namespace wem {

std::string utf8(const orvo::String& text)
{
    if (text->isNull()) {
        return std::string();
    }
    orvo::String converted = text.toUTF8();
    return std::string(static_cast<const char*>(converted->getData()), std::size_t(converted->getDataSize()));
}

std::string escapedText(const orvo::IURI* uri)
{
    return uri ? utf8(uri->toASCIIString()) : std::string();
}

orvo::P<orvo::IURI> uriOf(const std::string& text)
{
    return orvo::createObject<orvo::CURI>(orvo::String::fromUTF8(text.data(), int(text.size())));
}

std::string format(const char* pattern, const char* argument)
{
    // The first call writes nothing and only measures; a negative result, meaning an error, gives
    // an empty text.
    int size = std::snprintf(nullptr, 0, pattern, argument);
    std::string out(std::size_t(size > 0 ? size : 0), '\0');
    std::snprintf(out.data(), out.size() + 1, pattern, argument);
    return out;
}

std::string format(const char* pattern, int argument)
{
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, pattern, argument);
    return buffer;
}

} // namespace wem
