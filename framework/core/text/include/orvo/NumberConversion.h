#pragma once

// Conversions between numbers and text.
//
// Parsing is strict: the text is read from its start, and a text that is not
// a number (or, for the whole-text functions, has anything after the number)
// throws CParseError. Digits are "0"-"9",
// then "A"-"Z" / "a"-"z" for 10 to 35; a digit not below the base ends the
// number. Values outside the result type's range throw the same error instead
// of wrapping. Out counts, when given, receive the number of characters read
// and are left alone on failure.

#include "orvo/String.h"

#include <cstdint>

namespace orvo {

// Decimal text in UTF-16, e.g. "-2147483648".
String toString(int value);
// The shortest text that reads back as the same double, in the C locale's
// form whatever the user's locale ("0.1", "1234.5678", "1e+20"); at least six
// significant digits as "%g" gives them ("100000"). "inf", "-inf", "nan" for
// the non-finite values. UTF-16.
String toString(double value);
// Decimal text in Latin-1.
String toString(std::int64_t value);

// Digits at the start of the text (at least one).
std::uint32_t parseIntPart(const String& text, int* count, int base);
// The whole text must be digits.
std::uint32_t parseUInt(const String& text, int base);
// An optional "-" or "+" then digits; the count includes the sign.
std::int32_t parseIntSigned(const String& text, int* count, int base);
// The same, and the whole text must be read.
std::int32_t parseInt(const String& text, int base);

std::uint64_t parseInt64Part(const String& text, int* count, int base);
std::uint64_t parseUInt64(const String& text, int base);
std::int64_t parseInt64Signed(const String& text, int* count, int base);
std::int64_t parseInt64(const String& text, int base);

// A double at the start of the text: an optional sign, digits with an
// optional decimal point (at least one digit before or after it), an
// optional exponent ("e", "E", "d" or "D", optional sign, digits). The text
// may not begin with a space or a tab. The decimal point and the signs are
// the C library's current locale symbols; "." "-" "+" are accepted too.
// The value is that of the characters counted.
double parseDoublePrefix(const String& text, int* count);
// The same, and the whole text must be read.
double parseDouble(const String& text);

} // namespace orvo
