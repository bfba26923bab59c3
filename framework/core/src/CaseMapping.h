#pragma once

// Internal: the simple case mappings used by case conversion and by every
// operation that ignores case.

#include "orvo/StringPosition.h"

namespace orvo::detail {

CodePoint toLowerCaseChar(CodePoint c);
CodePoint toUpperCaseChar(CodePoint c);

inline bool equalNoCase(CodePoint a, CodePoint b)
{
    return a == b || toLowerCaseChar(a) == toLowerCaseChar(b);
}

} // namespace orvo::detail
