#pragma once

// Internal: the simple case mappings of the Unicode case tables, used by case
// conversion and by every operation that ignores case.

#include "orvo/StringPosition.h"
#include "orvo/UnicodeTables.h"

namespace orvo::detail {

// Code points beyond the int range map to themselves, as do those outside
// the tables.
CodePoint toLowerCaseChar(CodePoint c);
CodePoint toUpperCaseChar(CodePoint c);

// The lower-case mapping for loops: holds the tables, so that each lookup is
// inline.
class CLowerCaseMap {
public:
    CLowerCaseMap() noexcept : m_tables(CUnicodeTables::get()) {}

    CodePoint operator()(CodePoint c) const noexcept
    {
        return c > 0x7FFFFFFF ? c : static_cast<CodePoint>(m_tables.toLower(static_cast<int>(c)));
    }

private:
    const CUnicodeTables& m_tables;
};

inline bool equalNoCase(CodePoint a, CodePoint b)
{
    if (a == b) {
        return true;
    }
    CLowerCaseMap lower;
    return lower(a) == lower(b);
}

} // namespace orvo::detail
