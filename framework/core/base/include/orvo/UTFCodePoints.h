#pragma once

// UTF-8 and UTF-16 code-point functions on raw buffers. They never throw and
// never touch bytes outside [0, size) of the buffer; failures are -1 (or an
// unchanged offset for the encoders). Offsets are in bytes; UTF-16 units are
// char16_t in host order and their offsets are even.
//
// UTF-8 is decoded strictly as the standard defines it: overlong forms (lead
// bytes C0 and C1, E0 below U+0800, F0 below U+10000), surrogate code points
// and values above U+10FFFF are refused; the encoder writes nothing for the
// code points the decoder refuses, so every sequence it writes reads back.

#include "orvo/StringPosition.h"

namespace orvo {

int encodeCharUTF8(CodePoint c, void* buffer, int bufferSize, int offset);
// 1 up to U+007F, 2 up to U+07FF, 3 up to U+FFFF, 4 up to U+10FFFF; 0 for
// surrogate code points and above U+10FFFF.
int getEncodedCharSizeUTF8(CodePoint c);
int decodeCharStrictUTF8(CodePoint& out, const void* data, int size, int offset);
// The first valid character at or after the offset.
int decodeCharUTF8(CodePoint& out, const void* data, int size, int offset);
// Start of the character that ends exactly at the offset, -1 otherwise.
int decodePreviousCharStrictUTF8(CodePoint& out, const void* data, int size, int offset);
// Start of the nearest valid character before the offset.
int decodePreviousCharUTF8(CodePoint& out, const void* data, int size, int offset);
int getCharSizeAtUTF8(const void* data, int size, int offset);
// Offset after the first n valid characters, -1 when the data ends first.
int getCharPositionUTF8(const void* data, int size, int n);
int findCharStartUTF8(const void* data, int size, int offset);
int getPreviousCharPositionUTF8(const void* data, int offset);
// 1 for 0xxxxxxx, 2 for 110xxxxx, 3 for 1110xxxx, 4 for 11110xxx, else -1.
int getSequenceLengthUTF8(unsigned char lead);

int encodeCharUTF16(CodePoint c, void* buffer, int bufferSize, int offset);
// 2; 4 from U+10000 to U+10FFFF; 0 for surrogate code points and above.
int getEncodedCharSizeUTF16(CodePoint c);
int getCharSizeAtUTF16(const void* data, int size, int offset);
int decodeCharStrictUTF16(CodePoint& out, const void* data, int size, int offset);
int decodeCharUTF16(CodePoint& out, const void* data, int size, int offset);
// A lone high surrogate just before the offset is read as a character.
int decodePreviousCharStrictUTF16(CodePoint& out, const void* data, int size, int offset);
// The nearest unit before the offset at which a strict forward decode succeeds.
int decodePreviousCharUTF16(CodePoint& out, const void* data, int size, int offset);
int getCharPositionUTF16(const void* data, int size, int n);
int findCharStartUTF16(const void* data, int size, int offset);
int getPreviousCharPositionUTF16(const void* data, int offset);

constexpr bool isSurrogate(CodePoint c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}
constexpr bool isHighSurrogate(CodePoint c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}
constexpr bool isLowSurrogate(CodePoint c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

} // namespace orvo
