/*
 * Compares strings in numeric-aware and case-insensitive orders. CNumericBasedStringComparer
 * splits each text into runs of digits and of other characters, kept in a CSortKey, and compares
 * them pair by pair, so "file2" comes before "file10". Its compare builds both keys on each call,
 * while compareKeys takes finished keys, which can be used again. The free functions walk
 * zero-terminated text directly and take null as empty.
 */
#include "orvo/StringComparers.h"

#include "orvo/UnicodeTables.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace orvo {

namespace {

// A null string gives an empty text, so the comparer treats it like an empty string.
std::u32string codePointsOf(const IString* string)
{
    std::u32string out;
    if (!string) {
        return out;
    }
    int length = string->getLength();
    out.reserve(static_cast<std::size_t>(length));
    for (StringPosition p = StringPosition::start(); p.index < length;) {
        StringPosition before = p;
        CodePoint c = string->nextChar(p);
        if (p == before) {
            break;
        }
        out.push_back(static_cast<char32_t>(c));
    }
    return out;
}

bool isDigit(char32_t c)
{
    return c >= U'0' && c <= U'9';
}

// The end of each run of ASCII digits or of other characters, in order.
std::vector<std::size_t> runEndsOf(const std::u32string& text)
{
    std::vector<std::size_t> ends;
    for (std::size_t i = 0; i < text.size();) {
        bool digits = isDigit(text[i]);
        // Starting one past i gives each run at least one character; compareRuns relies on that
        // when it looks at a run's first character.
        std::size_t j = i + 1;
        while (j < text.size() && isDigit(text[j]) == digits) {
            ++j;
        }
        ends.push_back(j);
        i = j;
    }
    return ends;
}

int sign(long long value)
{
    return value < 0 ? -1 : value > 0 ? 1 : 0;
}

// Ordinal comparison of two ranges of code points, as compareAt of the
// first with the second: -1, 0 or 1.
int compareCodePoints(const char32_t* a, std::size_t aLength, const char32_t* b, std::size_t bLength,
                      bool ignoreCase)
{
    const CUnicodeTables& tables = CUnicodeTables::get();
    std::size_t n = aLength < bLength ? aLength : bLength;
    for (std::size_t i = 0; i < n; ++i) {
        CodePoint x = a[i];
        CodePoint y = b[i];
        if (x != y && ignoreCase) {
            x = static_cast<CodePoint>(tables.toLower(static_cast<int>(x)));
            y = static_cast<CodePoint>(tables.toLower(static_cast<int>(y)));
        }
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    // Reached when one range begins with the other: the shorter is less. The signed type keeps the
    // difference from wrapping, so 2 against 3 gives -1.
    return sign(static_cast<long long>(aLength) - static_cast<long long>(bLength));
}

// Digit runs by value: without their leading zeros the longer run is the
// larger number, runs of equal length compare digit by digit.
int compareDigitRuns(const char32_t* a, std::size_t aLength, const char32_t* b, std::size_t bLength)
{
    // No number is computed, so runs of any length compare without overflow. "007" and "7" both
    // come down to "7"; "000" becomes empty, as does "0".
    while (aLength > 0 && *a == U'0') {
        ++a;
        --aLength;
    }
    while (bLength > 0 && *b == U'0') {
        ++b;
        --bLength;
    }
    if (aLength != bLength) {
        return aLength < bLength ? -1 : 1;
    }
    return compareCodePoints(a, aLength, b, bLength, false);
}

// The runs of two texts in order: digit runs by value, a digit run after a
// text run, text runs by code point; then the text with fewer runs first.
std::int32_t compareRuns(const std::u32string& left, const std::vector<std::size_t>& leftEnds,
                         const std::u32string& right, const std::vector<std::size_t>& rightEnds,
                         bool ignoreCase)
{
    std::size_t n = leftEnds.size() < rightEnds.size() ? leftEnds.size() : rightEnds.size();
    std::size_t xBegin = 0;
    std::size_t yBegin = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const char32_t* xText = left.data() + xBegin;
        const char32_t* yText = right.data() + yBegin;
        std::size_t xLength = leftEnds[i] - xBegin;
        std::size_t yLength = rightEnds[i] - yBegin;
        bool xDigits = isDigit(*xText);
        bool yDigits = isDigit(*yText);
        int result;
        if (xDigits && yDigits) {
            result = compareDigitRuns(xText, xLength, yText, yLength);
        } else if (xDigits != yDigits) {
            // Thus "1" sorts after "a", the reverse of their code point order.
            result = xDigits ? 1 : -1;
        } else {
            result = compareCodePoints(xText, xLength, yText, yLength, ignoreCase);
        }
        if (result != 0) {
            return result;
        }
        xBegin = leftEnds[i];
        yBegin = rightEnds[i];
    }
    // The result may lie outside -1 to 1: "a" against "a1b" gives 1 - 3 = -2, so callers must test
    // only its sign.
    return static_cast<std::int32_t>(leftEnds.size()) - static_cast<std::int32_t>(rightEnds.size());
}

} // namespace

CNumericBasedStringComparer::CNumericBasedStringComparer(bool ignoreCase) : m_ignoreCase(ignoreCase) {}

std::int32_t CNumericBasedStringComparer::compare(const P<IString>& a, const P<IString>& b) const
{
    return compareKeys(CSortKey(a.get()), CSortKey(b.get()));
}

// m_runEnds is computed from m_text, so the class must declare m_text first, as members are
// initialised in declaration order. The key keeps the original case and so does not depend on
// m_ignoreCase.
CNumericBasedStringComparer::CSortKey::CSortKey(const IString* string)
    : m_text(codePointsOf(string)), m_runEnds(runEndsOf(m_text))
{
}

std::int32_t CNumericBasedStringComparer::compareKeys(const CSortKey& a, const CSortKey& b) const
{
    // A shortcut for equal texts. Different texts can still compare as 0 below: "a01" and "a1"
    // have runs of equal value.
    if (compareCodePoints(a.m_text.data(), a.m_text.size(), b.m_text.data(), b.m_text.size(), m_ignoreCase) ==
        0) {
        return 0;
    }
    return compareRuns(a.m_text, a.m_runEnds, b.m_text, b.m_runEnds, m_ignoreCase);
}

int compareNoCase(const char16_t* a, const char16_t* b)
{
    static const char16_t kEmpty[1] = {0};
    a = a ? a : kEmpty;
    b = b ? b : kEmpty;
    for (;; ++a, ++b) {
        // Testing both ends first puts the shorter text first and keeps either pointer from
        // passing its terminator.
        if (*a == 0) {
            return *b == 0 ? 0 : -1;
        }
        if (*b == 0) {
            return 1;
        }
        // tolower is defined only for values of unsigned char.
        int x = *a < 256 ? std::tolower(*a) : *a;
        int y = *b < 256 ? std::tolower(*b) : *b;
        // The order is that of the low byte as a signed value: 0xE9 counts as -23 and comes before
        // 'a', which is 97.
        signed char lowX = static_cast<signed char>(x & 0xFF);
        signed char lowY = static_cast<signed char>(y & 0xFF);
        if (lowX != lowY) {
            return lowX < lowY ? -1 : 1;
        }
    }
}

int compareNoCaseUnicode(const char16_t* a, const char16_t* b)
{
    static const char16_t kEmpty[1] = {0};
    a = a ? a : kEmpty;
    b = b ? b : kEmpty;
    const CUnicodeTables& tables = CUnicodeTables::get();
    for (;; ++a, ++b) {
        if (*a == 0) {
            return *b == 0 ? 0 : -1;
        }
        if (*b == 0) {
            return 1;
        }
        // Works unit by unit, so the halves of a surrogate pair are lowered and ordered
        // separately, unlike in compareCodePoints.
        auto x = static_cast<std::uint16_t>(tables.toLower(*a));
        auto y = static_cast<std::uint16_t>(tables.toLower(*b));
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
}

int textLength(const char* text)
{
    // strlen must not be given null, so null counts as length 0 here.
    return text ? static_cast<int>(std::strlen(text)) : 0;
}

} // namespace orvo
