/*
 * Splits a language code into its dash-separated parts and compares two codes part by part,
 * ignoring ASCII case. parse fills the parts, countCommonParts counts how many leading parts
 * agree, and matches judges that count by the chosen mode.
 */
#include "orvo/LanguageCode.h"

namespace wxutil {

namespace {

char16_t lowerAscii(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool equalNoCase(const std::u16string& a, const std::u16string& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

void CLanguageCode::parse(const std::u16string& code)
{
    m_parts.clear();
    m_text = code;
    std::size_t start = 0;
    std::size_t searchFrom = 0;
    // A leading x- stays joined to the part after it: "x-foo-bar" gives "x-foo" and "bar", while
    // "en-US" gives "en" and "US".
    if (code.size() >= 2 && (code[0] == u'x' || code[0] == u'X') && code[1] == u'-') {
        searchFrom = 2;
    }
    for (;;) {
        std::size_t dash = code.find(u'-', searchFrom);
        if (dash == std::u16string::npos) {
            // The rest after the last dash is a part even when it is empty, so an empty code gives
            // one empty part.
            m_parts.push_back(code.substr(start));
            return;
        }
        m_parts.push_back(code.substr(start, dash - start));
        start = dash + 1;
        searchFrom = start;
    }
}

std::int32_t CLanguageCode::countCommonParts(const CLanguageCode& other) const
{
    std::size_t limit = m_parts.size() < other.m_parts.size() ? m_parts.size() : other.m_parts.size();
    std::size_t n = 0;
    while (n < limit && equalNoCase(m_parts[n], other.m_parts[n])) {
        ++n;
    }
    return static_cast<std::int32_t>(n);
}

bool CLanguageCode::matches(const CLanguageCode& other, std::int32_t mode) const
{
    if (mode == 0) {
        mode = kMatchOtherOrMoreSpecific;
    }
    std::int32_t common = countCommonParts(other);
    if (common == 0) {
        return false;
    }
    switch (mode) {
    case kMatchAny:
        return true;
    case kMatchThisOrMoreSpecific:
        return common >= getPartCount();
    case kMatchExact:
        return common == getPartCount() && common == other.getPartCount();
    // Every part of other must agree: "en-US" matches "en" (1 of 1), but "en" does not match
    // "en-US" (1 of 2).
    default:
        return common >= other.getPartCount();
    }
}

} // namespace wxutil
