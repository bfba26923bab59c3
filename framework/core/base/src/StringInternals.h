#pragma once

// Internal helpers shared by the string sources.

#include "orvo/CString.h"

namespace orvo::detail {

// Allocates byteSize bytes plus the encoding's terminator and writes the
// terminator behind them; freed with ::operator delete.
unsigned char* allocateText(int byteSize, const ICharEncoding* encoding, int& terminatorSize);

// A new zero-terminated string that owns the buffer from allocateText.
inline P<IString> adoptText(unsigned char* buffer, int byteSize, int charCount, const ICharEncoding* encoding)
{
    try {
        return CString::create(buffer, byteSize, charCount, true, const_cast<ICharEncoding*>(encoding),
                               kAdopt);
    } catch (...) {
        ::operator delete(buffer);
        throw;
    }
}

} // namespace orvo::detail
