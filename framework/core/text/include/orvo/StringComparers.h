#pragma once

// String orderings: the natural order of file names (digit runs compare by
// value, so "file9" sorts before "file10") and case-insensitive comparison of
// zero-terminated UTF-16 texts.

#include "orvo/IString.h"
#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orvo {

class IStringComparer : public virtual IBase {
public:
    // Negative when a sorts before b, 0 when they are equivalent, positive
    // after. Null pointers count as empty strings.
    virtual std::int32_t compare(const P<IString>& a, const P<IString>& b) const = 0;
};

// Compares the strings whole first (equal strings give 0); otherwise splits
// both into runs of ASCII digits and runs of other characters and compares
// the runs in order: digit runs by numeric value (any length, leading zeros
// ignored), text runs by code point (after lower-case mapping when ignoring
// case), a digit run after a text run; when all compared runs are equivalent,
// the string with fewer runs sorts first. Stateless; may be shared between
// threads.
class CNumericBasedStringComparer : public CObject, public virtual IStringComparer {
public:
    // A string decoded and split into its runs once, for sorting many
    // strings: compareKeys of two keys equals compare of their strings.
    class CSortKey {
    public:
        explicit CSortKey(const IString* string);

    private:
        friend class CNumericBasedStringComparer;
        std::u32string m_text;
        std::vector<std::size_t> m_runEnds;
    };

    explicit CNumericBasedStringComparer(bool ignoreCase);

    std::int32_t compare(const P<IString>& a, const P<IString>& b) const override;
    std::int32_t compareKeys(const CSortKey& a, const CSortKey& b) const;

private:
    bool m_ignoreCase;
};

// Zero-terminated UTF-16 texts, case-insensitive through the C library's
// tolower for units below 256; the low bytes compare as signed values.
// -1, 0 or 1. Null counts as empty.
int compareNoCase(const char16_t* a, const char16_t* b);
// The same through the framework's lower-case table, units compared unsigned.
int compareNoCaseUnicode(const char16_t* a, const char16_t* b);
// Bytes of a zero-terminated narrow text before its zero; 0 for null.
int textLength(const char* text);

} // namespace orvo
