#pragma once

// A language code such as "de-de", split into parts at "-". A leading
// private-use prefix "x-" or "X-" stays with the first part ("x-klingon-de"
// has the parts "x-klingon" and "de"). A plain value; copies are deep.

#include <cstdint>
#include <string>
#include <vector>

namespace wxutil {

class CLanguageCode {
public:
    // Match modes of matches().
    static constexpr std::int32_t kMatchAny = 1;
    static constexpr std::int32_t kMatchOtherOrMoreSpecific = 2;
    static constexpr std::int32_t kMatchThisOrMoreSpecific = 4;
    static constexpr std::int32_t kMatchExact = 6;

    CLanguageCode() { parse(std::u16string()); }
    explicit CLanguageCode(const std::u16string& code) { parse(code); }
    explicit CLanguageCode(const char16_t* code) { parse(code ? std::u16string(code) : std::u16string()); }

    // Forgets the old parts and splits the text; never fails. A trailing "-"
    // gives an empty last part; there is always at least one part.
    void parse(const std::u16string& code);
    // Copies every part, the whole text and the further text.
    void assign(const CLanguageCode& other) { *this = other; }

    const std::u16string& getText() const { return m_text; }
    std::int32_t getPartCount() const { return static_cast<std::int32_t>(m_parts.size()); }
    // Index 0 to part count - 1.
    const std::u16string& getPart(std::int32_t index) const
    {
        return m_parts[static_cast<std::size_t>(index)];
    }
    const std::u16string& getFirstPart() const { return m_parts.front(); }
    const std::u16string& getFurtherText() const { return m_furtherText; }
    void setFurtherText(const std::u16string& text) { m_furtherText = text; }

    // Leading parts equal in both codes, compared without regard to
    // (ASCII) case.
    std::int32_t countCommonParts(const CLanguageCode& other) const;
    // With n common parts: false when n is 0; mode 1 true; 4 when n covers
    // this code's parts; 6 when n covers both codes exactly; 0 counts as 2,
    // and 2 and every other mode need n to cover the other code's parts.
    bool matches(const CLanguageCode& other, std::int32_t mode) const;

private:
    std::u16string m_text;
    std::vector<std::u16string> m_parts;
    std::u16string m_furtherText;
};

} // namespace wxutil
