#pragma once

// Path helpers of the facade's file and shell operations: POSIX paths as
// UTF-16 text, and the paths service's conversions.

#include "orvo/IURI.h"
#include "orvo/Pathes.h"
#include "orvo/String.h"

#include <string>

namespace orvo::win32 {

// Appended where a folder path needs its separator.
inline constexpr char16_t kPathSeparator = u'/';

inline bool isSeparator(char16_t c)
{
    return c == u'/' || c == u'\\';
}

inline std::u16string toUTF16Text(const String& text)
{
    if (text->isNull())
        return {};
    String utf16 = text.toUTF16();
    const auto* data = static_cast<const char16_t*>(utf16->getData());
    return std::u16string(data, static_cast<std::size_t>(utf16->getDataSize()) / 2);
}

inline std::string toCodePageText(const String& text)
{
    if (text->isNull())
        return {};
    String narrow = text.toCodePage();
    return std::string(static_cast<const char*>(narrow->getData()),
                       static_cast<std::size_t>(narrow->getDataSize()));
}

inline String fromUTF16(const std::u16string& text)
{
    return String::fromUTF16(text.data(), static_cast<int>(text.size()));
}

// The path of a file URI; the null String for a null URI.
inline String systemPathOf(const IURI* uri)
{
    return uri ? getPathes()->uriToPath(uri, false) : String(null);
}

inline P<IURI> systemURIOf(const String& path)
{
    return getPathes()->pathToURI(path);
}

// A URI of the scheme "file" or of none, not empty.
inline bool isLocalURI(const IURI* uri)
{
    return uri && !uri->isEmpty() && (!uri->hasScheme() || uri->hasScheme(String("file")));
}

} // namespace orvo::win32
