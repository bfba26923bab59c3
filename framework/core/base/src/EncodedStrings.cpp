/*
 * Builds strings of a fixed encoding by forwarding to constructors of CString. All but the Latin-1
 * constructor for raw data name the matching shared encoding, and those for raw data in the other
 * encodings also pass a flag telling whether the length was negative.
 */
#include "orvo/EncodedStrings.h"

namespace orvo {

CLatin1String::CLatin1String(const char* data, int byteLength, int mode) : CString(data, byteLength, mode) {}
CLatin1String::CLatin1String(const IString* source) : CString(source, getLatin1Encoding()) {}

CWCharString::CWCharString(const char16_t* data, int byteLength, int charCount, int mode)
    : CString(data, byteLength, charCount, byteLength < 0, getUTF16Encoding(), mode)
{
}
CWCharString::CWCharString(const IString* source) : CString(source, getUTF16Encoding()) {}

CCPString::CCPString(const unsigned char* data, int byteLength, int charCount, int mode)
    : CString(data, byteLength, charCount, byteLength < 0, getCodePageEncoding(), mode)
{
}
CCPString::CCPString(const IString* source) : CString(source, getCodePageEncoding()) {}

CUTF8String::CUTF8String(const unsigned char* data, int byteLength, int charCount, int mode)
    : CString(data, byteLength, charCount, byteLength < 0, getUTF8Encoding(), mode)
{
}
CUTF8String::CUTF8String(const IString* source) : CString(source, getUTF8Encoding()) {}

// Takes its length in characters: 3 becomes 12 bytes. A negative count is passed as -1 bytes
// without being multiplied.
CUTF32String::CUTF32String(const unsigned int* data, int count, int mode)
    : CString(data, count < 0 ? -1 : 4 * count, count, count < 0, getUTF32Encoding(), mode)
{
}

} // namespace orvo
