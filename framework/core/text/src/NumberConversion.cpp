/*
 * Converts numbers to String and parses them back. Integer parsing goes through readDigits, which
 * stops at the first character that is no digit of the base; parsePart and parseSigned turn an
 * empty run into CParseError and report how many characters they used. The whole-text parsers
 * compare that count with the text's length, so "12ab" gives 12 with count 2 from parseIntPart but
 * throws from parseUInt. Floating-point parsing checks the grammar itself, on bytes that carry the
 * C locale's symbols, before strtod sees them.
 */
#include "orvo/NumberConversion.h"

#include "orvo/Exceptions.h"
#include "orvo/Localize.h"
#include "orvo/StringFormatter.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace orvo {

namespace {

// Anything past 63 bytes is dropped, so that the local array cannot overrun.
String utf16FromAscii(const char* text, int length)
{
    char16_t units[64];
    if (length > 63) {
        length = 63;
    }
    for (int i = 0; i < length; ++i) {
        // Going through unsigned char keeps a byte above 127 from being sign-extended to a unit
        // such as 0xFFE9.
        units[i] = static_cast<unsigned char>(text[i]);
    }
    return String::fromUTF16(units, length);
}

[[noreturn]] void throwIntegerError()
{
    throw CParseError(String("Error parsing integer."));
}

[[noreturn]] void throwDoubleError()
{
    throw CParseError(
        localizeText(String("orvo.CDouble.parseError"), String("Error parsing floating point value.")));
}

// Letters follow on from 9 in either case, so 'A' and 'a' are both 10 and 'Z' is 35. The base is
// not known here; readDigits turns away digits too large for it.
int digitValue(CodePoint c)
{
    if (c >= '0' && c <= '9') {
        return static_cast<int>(c - '0');
    }
    if (c >= 'A' && c <= 'Z') {
        return static_cast<int>(c - 'A') + 10;
    }
    if (c >= 'a' && c <= 'z') {
        return static_cast<int>(c - 'a') + 10;
    }
    return -1;
}

// Reads digits from the position; returns the number of digits read (0 when
// none) and throws when the value exceeds the limit.
template <class Unsigned>
int readDigits(const IString* text, StringPosition p, int base, Unsigned limit, Unsigned& value)
{
    int length = text->getLength();
    int read = 0;
    value = 0;
    while (p.index < length) {
        StringPosition before = p;
        int digit = digitValue(text->nextChar(p));
        // A position that did not move means nothing was decoded; without this test the loop would
        // not end.
        if (p == before || digit < 0 || digit >= base) {
            break;
        }
        Unsigned d = static_cast<Unsigned>(digit);
        Unsigned b = static_cast<Unsigned>(base);
        // Tests value * b + d against the limit without computing it, as the product could wrap.
        // With limit 2147483647 and base 10, the value 214748364 may take a 7, since 2147483640 /
        // 10 is 214748364, but an 8 gives 2147483639 / 10 = 214748363 and throws.
        if (value > (limit - d) / b) {
            throwIntegerError();
        }
        value = value * b + d;
        ++read;
    }
    return read;
}

// Takes no sign: "-5" and "+5" both read zero digits and throw.
template <class Unsigned> Unsigned parsePart(const String& text, int* count, int base)
{
    Unsigned value = 0;
    int read = readDigits<Unsigned>(text.get(), StringPosition::start(), base,
                                    std::numeric_limits<Unsigned>::max(), value);
    if (read == 0) {
        throwIntegerError();
    }
    if (count) {
        *count = read;
    }
    return value;
}

template <class Signed> Signed parseSigned(const String& text, int* count, int base)
{
    using Unsigned = std::make_unsigned_t<Signed>;
    const IString* s = text.get();
    StringPosition p = StringPosition::start();
    // 0 stands for an empty text. It is no sign, so that case ends in the error for missing
    // digits.
    CodePoint first = s->getLength() > 0 ? s->charAt(p) : 0;
    bool negative = first == '-';
    int signLength = 0;
    if (first == '-' || first == '+') {
        s->nextChar(p);
        signLength = 1;
    }
    // The negative range reaches one further: for 32 bits the limit is 2147483647, but 2147483648
    // after '-', so "-2147483648" parses.
    Unsigned limit = static_cast<Unsigned>(std::numeric_limits<Signed>::max()) + (negative ? 1 : 0);
    Unsigned magnitude = 0;
    int read = readDigits<Unsigned>(s, p, base, limit, magnitude);
    if (read == 0) {
        throwIntegerError();
    }
    // The sign counts as well, so "-12" reports 3 and requireWhole can compare with the full
    // length.
    if (count) {
        *count = read + signLength;
    }
    // Negating in the unsigned type wraps, so the smallest value comes out right; negating it as a
    // signed value would overflow.
    return static_cast<Signed>(negative ? 0 - magnitude : magnitude);
}

template <class T> T requireWhole(const String& text, T value, int count)
{
    if (count != text->getLength()) {
        throwIntegerError();
    }
    return value;
}

// Moves past the symbol when the text continues with it.
bool matchPrefix(const std::string& text, std::size_t& at, const std::string& symbol)
{
    // An empty symbol must not match, or it would add a character to the count without using up
    // any text.
    if (symbol.empty() || text.compare(at, symbol.size(), symbol) != 0) {
        return false;
    }
    at += symbol.size();
    return true;
}

std::size_t skipDigits(const std::string& text, std::size_t& at)
{
    std::size_t begin = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        ++at;
    }
    return at - begin;
}

void replaceAllBytes(std::string& text, char what, const std::string& with)
{
    if (with.size() == 1 && with[0] == what) {
        return;
    }
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == what) {
            out += with;
        } else {
            out += c;
        }
    }
    text.swap(out);
}

} // namespace

String toString(int value)
{
    // Room for "-2147483648", 11 characters, and the terminator.
    char text[16];
    int length = std::snprintf(text, sizeof text, "%d", value);
    return utf16FromAscii(text, length);
}

String toString(double value)
{
    // Settled before the read-back test below, where a NaN would differ even from itself.
    if (std::isnan(value)) {
        return utf16FromAscii("nan", 3);
    }
    if (std::isinf(value)) {
        return value < 0 ? utf16FromAscii("-inf", 4) : utf16FromAscii("inf", 3);
    }
    // The shortest form that reads back, written as "%g" would write it
    // with at least six significant digits.
    char shortest[64];
    auto end = std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::scientific).ptr;
    int digits = 0;
    for (char* c = shortest; c < end && *c != 'e'; ++c) {
        if (*c >= '0' && *c <= '9') {
            ++digits;
        }
    }
    // 0.1 has one digit, so precision 6 writes "0.1"; 1234567 has seven and is written in full,
    // where precision 6 would give "1.23457e+06".
    int precision = digits < 6 ? 6 : digits;
    char text[64];
    end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, precision).ptr;
    // If the text does not read back to the same value, the plain to_chars form replaces it, which
    // is certain to do so.
    double back = 0;
    std::from_chars(text, end, back);
    if (back != value) {
        end = std::to_chars(text, text + sizeof text, value).ptr;
    }
    return utf16FromAscii(text, static_cast<int>(end - text));
}

String toString(std::int64_t value)
{
    // formatInteger works on 64 bits whatever the conversion letter, so "%d" is not limited to the
    // range of int as in printf.
    CStringFormat format(String("%d"));
    format.pushInt(value, true);
    return format.getResult();
}

std::uint32_t parseIntPart(const String& text, int* count, int base)
{
    return parsePart<std::uint32_t>(text, count, base);
}

std::uint32_t parseUInt(const String& text, int base)
{
    int count = 0;
    std::uint32_t value = parsePart<std::uint32_t>(text, &count, base);
    return requireWhole(text, value, count);
}

std::int32_t parseIntSigned(const String& text, int* count, int base)
{
    return parseSigned<std::int32_t>(text, count, base);
}

std::int32_t parseInt(const String& text, int base)
{
    int count = 0;
    std::int32_t value = parseSigned<std::int32_t>(text, &count, base);
    return requireWhole(text, value, count);
}

std::uint64_t parseInt64Part(const String& text, int* count, int base)
{
    return parsePart<std::uint64_t>(text, count, base);
}

std::uint64_t parseUInt64(const String& text, int base)
{
    int count = 0;
    std::uint64_t value = parsePart<std::uint64_t>(text, &count, base);
    return requireWhole(text, value, count);
}

std::int64_t parseInt64Signed(const String& text, int* count, int base)
{
    return parseSigned<std::int64_t>(text, count, base);
}

std::int64_t parseInt64(const String& text, int base)
{
    int count = 0;
    std::int64_t value = parseSigned<std::int64_t>(text, &count, base);
    return requireWhole(text, value, count);
}

// Reads sign, digits, point, digits and exponent from the start of the text. strtod alone would
// also accept "inf" or "0x10"; here "inf" throws and "0x10" gives 0 with count 1.
double parseDoublePrefix(const String& text, int* count)
{
    const std::lconv* symbols = std::localeconv();
    std::string point =
        symbols && symbols->decimal_point && *symbols->decimal_point ? symbols->decimal_point : ".";
    // In the "C" locale the sign symbols are empty strings, so '-' and '+' take their place.
    std::string minus =
        symbols && symbols->negative_sign && *symbols->negative_sign ? symbols->negative_sign : "-";
    std::string plus =
        symbols && symbols->positive_sign && *symbols->positive_sign ? symbols->positive_sign : "+";

    CodePoint first = text->charAtChecked(0);
    if (first == ' ' || first == '\t') {
        throwDoubleError();
    }
    // The code-page form, one byte per character.
    std::string bytes;
    const IString* s = text.get();
    int length = s->getLength();
    bytes.reserve(static_cast<std::size_t>(length));
    for (StringPosition p = StringPosition::start(); p.index < length;) {
        StringPosition before = p;
        CodePoint c = s->nextChar(p);
        if (p == before) {
            break;
        }
        bytes += static_cast<char>(c <= 0xFF ? c : '?');
    }
    // strtod expects the locale's decimal point: where that is a comma, "1.5" becomes "1,5".
    replaceAllBytes(bytes, '.', point);
    replaceAllBytes(bytes, '-', minus);
    replaceAllBytes(bytes, '+', plus);

    // Each symbol counts as one character, whatever its byte length.
    std::size_t at = 0;
    int characters = 0;
    if (matchPrefix(bytes, at, minus) || matchPrefix(bytes, at, plus)) {
        ++characters;
    }
    std::size_t before = skipDigits(bytes, at);
    std::size_t after = 0;
    characters += static_cast<int>(before);
    if (matchPrefix(bytes, at, point)) {
        ++characters;
        after = skipDigits(bytes, at);
        characters += static_cast<int>(after);
    }
    // Digits on one side of the point are enough: ".5" and "5." pass, a lone "." or sign does not.
    if (before == 0 && after == 0) {
        throwDoubleError();
    }
    std::size_t mantissaEnd = at;
    if (at < bytes.size() && (bytes[at] == 'e' || bytes[at] == 'E' || bytes[at] == 'd' || bytes[at] == 'D')) {
        ++at;
        ++characters;
        if (matchPrefix(bytes, at, minus) || matchPrefix(bytes, at, plus)) {
            ++characters;
        }
        // The exponent's digits are optional: "2e" counts two characters and has the value 2.
        characters += static_cast<int>(skipDigits(bytes, at));
    }

    // Only the counted characters are converted, with a "d" exponent read as
    // "e", so that value and count always agree.
    std::string number = bytes.substr(0, at);
    // For "1.5d3" mantissaEnd is 3, so the 'd' there becomes 'e' and strtod returns 1500.
    if (mantissaEnd < number.size()) {
        number[mantissaEnd] = 'e';
    }
    double value = std::strtod(number.c_str(), nullptr);
    if (count) {
        *count = characters;
    }
    return value;
}

// Trailing characters, blanks included, leave the count short of the length and throw.
double parseDouble(const String& text)
{
    int count = 0;
    double value = parseDoublePrefix(text, &count);
    if (count != text->getLength()) {
        throwDoubleError();
    }
    return value;
}

} // namespace orvo
