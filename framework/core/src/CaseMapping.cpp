#include "CaseMapping.h"

#include "orvo/UnicodeTables.h"

namespace orvo::detail {

// Code points beyond the int range map to themselves, as do those outside
// the tables.
CodePoint toLowerCaseChar(CodePoint c)
{
    return c > 0x7FFFFFFF ? c : static_cast<CodePoint>(CUnicodeTables::get().toLower(static_cast<int>(c)));
}

CodePoint toUpperCaseChar(CodePoint c)
{
    return c > 0x7FFFFFFF ? c : static_cast<CodePoint>(CUnicodeTables::get().toUpper(static_cast<int>(c)));
}

} // namespace orvo::detail
