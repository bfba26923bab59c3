#pragma once

#include "orvo/CString.h"

namespace orvo {

// A view on a stretch of another string's bytes; it keeps the source alive
// through a reference and is never zero-terminated.
class CStringSlice : public CString {
public:
    CStringSlice(const void* data, int byteSize, int charCount, ICharEncoding* encoding, IBase* source);
    ~CStringSlice() override;

    static P<CStringSlice> create(const void* data, int byteSize, int charCount, ICharEncoding* encoding,
                                  IBase* source);

private:
    P<IBase> m_source;
};

} // namespace orvo
