/*
 * Builds strings over bytes they borrow from elsewhere: kBorrow goes to CString with the data
 * pointer, and the slice keeps the given source in m_source alongside it.
 */
#include "orvo/StringSlice.h"

namespace orvo {

CStringSlice::CStringSlice(const void* data, int byteSize, int charCount, ICharEncoding* encoding,
                           IBase* source)
    : CString(data, byteSize, charCount, false, encoding, kBorrow), m_source(source)
{
}

CStringSlice::~CStringSlice() = default;

P<CStringSlice> CStringSlice::create(const void* data, int byteSize, int charCount, ICharEncoding* encoding,
                                     IBase* source)
{
    return P<CStringSlice>(new CStringSlice(data, byteSize, charCount, encoding, source), takeOver);
}

} // namespace orvo
