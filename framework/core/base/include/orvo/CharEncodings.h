#pragma once

// The five encoding classes behind ICharEncoding. Use the accessors of
// CharEncoding.h for the process-wide objects.

#include "orvo/CharEncoding.h"

namespace orvo {

#define ORVO_CHAR_ENCODING_OPERATIONS                                                                        \
    std::uint32_t getId() const override;                                                                    \
    const char* getName() const override;                                                                    \
    int getMaxCharSize() const override;                                                                     \
    int encodeChar(CodePoint c, void* buffer, int bufferSize, int offset) const override;                    \
    int getEncodedCharSize(CodePoint c) const override;                                                      \
    int getCharSizeAt(const void* data, int size, int offset) const override;                                \
    int countChars(const void* data, int size, int offset) const override;                                   \
    int getZeroTerminatedSize(const void* text) const override;                                              \
    int getCharPosition(const void* data, int size, int index) const override;                               \
    int findCharStart(const void* data, int size, int offset) const override;                                \
    int decodeCharStrict(CodePoint& out, const void* data, int size, int offset) const override;             \
    int decodeChar(CodePoint& out, const void* data, int size, int offset) const override;                   \
    bool canDecodeBackward() const override;                                                                 \
    int getPreviousCharPosition(const void* data, int size, int offset) const override;                      \
    int decodePreviousCharStrict(CodePoint& out, const void* data, int size, int offset) const override;     \
    int decodePreviousChar(CodePoint& out, const void* data, int size, int offset) const override;           \
    int decodeChars(CodePoint* codePoints, int maxCount, int& decodedCount, const void* data, int size,      \
                    int offset, int* offsets = nullptr) const override;                                      \
    int decodeCharsBackward(CodePoint* codePoints, int maxCount, int& decodedCount, const void* data,        \
                            int size, int offset, int* offsets = nullptr) const override;

// One byte per code point; code points from U+0100 up are written as '?'.
class CLatin1CharEncoding : public CObject, public virtual ICharEncoding {
public:
    ORVO_CHAR_ENCODING_OPERATIONS
};

// char16_t units in host order, with surrogate pairs.
class CUTF16CharEncoding : public CObject, public virtual ICharEncoding {
public:
    ORVO_CHAR_ENCODING_OPERATIONS
};

// One 32-bit unit per code point; any value is kept.
class CUTF32CharEncoding : public CObject, public virtual ICharEncoding {
public:
    ORVO_CHAR_ENCODING_OPERATIONS
};

// The system code page: a fixed one-byte-per-code-point Latin-1 mapping,
// independent of the C locale: code points from U+0100 to U+FFFF are written as
// '?', code points beyond U+FFFF cannot be encoded.
// It cannot decode backwards: the backward operations throw
// CMethodNotImplementedError.
class CCPCharEncoding : public CObject, public virtual ICharEncoding {
public:
    ORVO_CHAR_ENCODING_OPERATIONS
};

class CUTF8CharEncoding : public CObject, public virtual ICharEncoding {
public:
    ORVO_CHAR_ENCODING_OPERATIONS
};

#undef ORVO_CHAR_ENCODING_OPERATIONS

} // namespace orvo
