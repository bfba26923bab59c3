#pragma once

// Internal: the text an operation reads, whether a string or a caller's raw
// text, as data, size, encoding and (when known) length.

#include "orvo/CharEncoding.h"
#include "orvo/IString.h"
#include "orvo/TextRef.h"

namespace orvo::detail {

struct TextSpan {
    const void* data = nullptr;
    int size = 0; // bytes
    const ICharEncoding* encoding = nullptr;
    int length = -1; // characters, -1 until known
};

// A string's text. The string keeps its encoding alive.
inline TextSpan spanOf(const IString* string)
{
    if (!string) {
        return TextSpan{"", 0, getLatin1Encoding(), 0};
    }
    return TextSpan{string->getData(), string->getDataSize(), string->getEncoding().get(),
                    string->getLength()};
}

// A zero-terminated UTF-16 text; its length is unknown until read.
inline TextSpan spanOf(const char16_t* text)
{
    if (!text) {
        return TextSpan{u"", 0, getUTF16Encoding(), 0};
    }
    int units = 0;
    while (text[units] != 0) {
        ++units;
    }
    return TextSpan{text, 2 * units, getUTF16Encoding(), -1};
}

// A zero-terminated Latin-1 text: one character per byte.
inline TextSpan spanOf(const char* text)
{
    if (!text) {
        return TextSpan{"", 0, getLatin1Encoding(), 0};
    }
    int n = 0;
    while (text[n] != 0) {
        ++n;
    }
    return TextSpan{text, n, getLatin1Encoding(), n};
}

// Character sets; the measured length is stored back into the reference.
inline TextSpan spanOf(const TTextRef<char16_t>& set)
{
    int units = set.measure();
    return TextSpan{set.text ? static_cast<const void*>(set.text) : u"", 2 * units, getUTF16Encoding(), -1};
}
inline TextSpan spanOf(const TTextRef<char>& set)
{
    int n = set.measure();
    return TextSpan{set.text ? set.text : "", n, getLatin1Encoding(), n};
}
inline TextSpan spanOf(const TTextRef<unsigned int>& set)
{
    int n = set.measure();
    static const unsigned int kEmpty[1] = {0};
    return TextSpan{set.text ? set.text : kEmpty, 4 * n, getUTF32Encoding(), n};
}

// A list of texts read entry by entry, without copying.
struct TextList {
    const void* entries = nullptr;
    int count = 0;
    TextSpan (*spanAt)(const void* entries, int index) = nullptr;

    TextSpan at(int index) const { return spanAt(entries, index); }
};

template <class Text> TextList listOf(const TTextArray<Text>& array)
{
    TextList list;
    list.entries = array.texts;
    list.count = array.measure();
    list.spanAt = [](const void* entries, int index) {
        return spanOf(static_cast<const Text* const*>(entries)[index]);
    };
    return list;
}

} // namespace orvo::detail
