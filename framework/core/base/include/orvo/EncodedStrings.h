#pragma once

// The encoding-bound string classes: CString in a fixed encoding. Storage
// modes are those of StorageMode; a byte length of -1 means zero-terminated.

#include "orvo/CString.h"

#include <type_traits>

namespace orvo {

class CLatin1String : public CString {
public:
    CLatin1String(const char* data, int byteLength, int mode);
    explicit CLatin1String(const IString* source);
};

// UTF-16 in char16_t units.
class CWCharString : public CString {
public:
    CWCharString(const char16_t* data, int byteLength, int charCount, int mode);
    explicit CWCharString(const IString* source);
};

// The system code page (a fixed Latin-1 mapping; see CharEncoding.h).
class CCPString : public CString {
public:
    CCPString(const unsigned char* data, int byteLength, int charCount, int mode);
    explicit CCPString(const IString* source);
};

class CUTF8String : public CString {
public:
    CUTF8String(const unsigned char* data, int byteLength, int charCount, int mode);
    explicit CUTF8String(const IString* source);
};

class CUTF32String : public CString {
public:
    // count -1 means up to a zero code point.
    CUTF32String(const unsigned int* data, int count, int mode);
};

// The null string of an encoding: empty, zero-terminated, and the only kind
// of string whose isNull is true. Made once per encoding.
template <class Unit, class Base> class TNullString final : public Base {
public:
    TNullString() requires std::is_constructible_v<Base, const Unit*, int, int, int>
        : Base(kEmptyText, -1, -1, kCopy)
    {
    }
    TNullString() requires(!std::is_constructible_v<Base, const Unit*, int, int, int>)
        : Base(kEmptyText, -1, kCopy)
    {
    }

    bool isNull() const override { return true; }

private:
    static constexpr Unit kEmptyText[1] = {0};
};

} // namespace orvo
