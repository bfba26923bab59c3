#pragma once

// Text work of the URI class on code-point strings: escaping, decoding,
// dot-segment removal. An absent part is an empty optional.

#include "orvo/String.h"

#include <optional>
#include <string>

namespace orvo::uritext {

using Text = std::u32string;
using OptionalText = std::optional<Text>;

// The code points of the string; an empty optional for a null string.
OptionalText toText(const String& string);
// The text as a string; the null string for an empty optional.
String toString(const OptionalText& text);

// Characters kept besides the unreserved ones.
inline constexpr const char32_t* kUserInfoKeep = U";:,&=+$";
inline constexpr const char32_t* kPathKeep = U";:,/@&=+$";
inline constexpr const char32_t* kQueryKeep = U";:,/?@&=+$";

// Every character that is not unreserved, not in the keep set and below
// U+0080 becomes "%" and two lower-case hexadecimal digits.
Text escape(const Text& text, const char32_t* keep);

// Replaces escapes whose decoded code point is at or above the threshold by
// that character; a run of escapes that forms one UTF-8 sequence stands for
// its code point, any other escape from %80 on for the byte's value.
Text decode(const Text& text, char32_t threshold);

// Every character from U+0080 on as the escapes of its UTF-8 bytes.
Text escapeNonASCII(const Text& text);

// Removes "." segments, then ".." segments with the segment before them; a
// leading ".." of a relative path and a ".." right after the root stay.
Text removeDotSegments(Text text);

// Compares ignoring case through the lower-case table.
bool equalsNoCase(const String& a, const String& b);

} // namespace orvo::uritext
