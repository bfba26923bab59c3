/*
 * Looks up single-character case mappings; the range check keeps the int cast from going negative.
 */
#include "CaseMapping.h"

namespace orvo::detail {

CodePoint toLowerCaseChar(CodePoint c)
{
    return CLowerCaseMap()(c);
}

CodePoint toUpperCaseChar(CodePoint c)
{
    return c > 0x7FFFFFFF ? c : static_cast<CodePoint>(CUnicodeTables::get().toUpper(static_cast<int>(c)));
}

} // namespace orvo::detail
