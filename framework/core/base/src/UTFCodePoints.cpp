/*
 * Converts between code points and UTF-8 or UTF-16 bytes, forwards and backwards, on buffers the
 * caller supplies and with no state between calls. Offsets and sizes count bytes in both
 * encodings. A forward decoder returns the offset after the character, a backward one the offset
 * where it starts, and both return -1 when there is none; an encoder that writes nothing returns
 * its offset unchanged. The strict decoders judge the sequence at one place, and the lenient ones
 * try further offsets until a character is found, so invalid input is skipped.
 */
#include "orvo/UTFCodePoints.h"

#include <cstring>

namespace orvo {

namespace {

const unsigned char* bytes(const void* data)
{
    return static_cast<const unsigned char*>(data);
}

bool isContinuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

CodePoint unitAt(const void* data, int offset)
{
    char16_t unit;
    // Copied rather than read through a char16_t pointer, because the offset may be odd. The unit
    // is taken in the machine's byte order, as putUnit writes it.
    std::memcpy(&unit, bytes(data) + offset, sizeof unit);
    return unit;
}

void putUnit(void* buffer, int offset, CodePoint unit)
{
    char16_t u = static_cast<char16_t>(unit);
    std::memcpy(static_cast<unsigned char*>(buffer) + offset, &u, sizeof u);
}

} // namespace

// ---- UTF-8 ----

int getEncodedCharSizeUTF8(CodePoint c)
{
    if (c <= 0x7F) {
        return 1;
    }
    if (c <= 0x7FF) {
        return 2;
    }
    // Must come before the three-byte case, whose range contains the surrogates.
    if (isSurrogate(c)) {
        return 0;
    }
    if (c <= 0xFFFF) {
        return 3;
    }
    if (c <= 0x10FFFF) {
        return 4;
    }
    return 0;
}

int encodeCharUTF8(CodePoint c, void* buffer, int bufferSize, int offset)
{
    int n = getEncodedCharSizeUTF8(c);
    // The check precedes any write, so a character is stored whole or not at all.
    if (n == 0 || offset < 0 || bufferSize - offset < n) {
        return offset;
    }
    unsigned char* out = static_cast<unsigned char*>(buffer) + offset;
    switch (n) {
    case 1:
        out[0] = static_cast<unsigned char>(c);
        break;
    case 2:
        out[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
        out[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        break;
    case 3:
        // 0x20AC gives 0xE2 from its top 4 bits, then 0x82 and 0xAC from 6 bits each.
        out[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
        out[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        break;
    default:
        out[0] = static_cast<unsigned char>(0xF0 | (c >> 18));
        out[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        out[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        break;
    }
    return offset + n;
}

// Judges by the high bits of the first byte alone, so 0xC0 or 0xF7 still gets a length although no
// valid sequence starts with it; decodeCharStrictUTF8 refuses those by value. Continuation bytes
// and 0xF8 upwards give -1.
int getSequenceLengthUTF8(unsigned char lead)
{
    if (lead < 0x80) {
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        return 2;
    }
    if ((lead & 0xF0) == 0xE0) {
        return 3;
    }
    if ((lead & 0xF8) == 0xF0) {
        return 4;
    }
    return -1;
}

int decodeCharStrictUTF8(CodePoint& out, const void* data, int size, int offset)
{
    if (offset < 0 || size - offset < 1) {
        return -1;
    }
    const unsigned char* p = bytes(data) + offset;
    int room = size - offset;
    unsigned char b = p[0];
    int n = getSequenceLengthUTF8(b);
    if (n < 1 || room < n) {
        return -1;
    }
    if (n == 1) {
        out = b;
        return offset + 1;
    }
    for (int i = 1; i < n; ++i) {
        if (!isContinuation(p[i])) {
            return -1;
        }
    }
    CodePoint c;
    // The smallest value that needs n bytes. The bytes E0 80 80 yield 0, below 0x800, and are
    // refused, which leaves one accepted spelling per code point.
    CodePoint minimum;
    if (n == 2) {
        c = (static_cast<CodePoint>(b & 0x1F) << 6) | (p[1] & 0x3F);
        minimum = 0x80;
    } else if (n == 3) {
        c = (static_cast<CodePoint>(b & 0x0F) << 12) | (static_cast<CodePoint>(p[1] & 0x3F) << 6) |
            (p[2] & 0x3F);
        minimum = 0x800;
    } else {
        c = (static_cast<CodePoint>(b & 0x07) << 18) | (static_cast<CodePoint>(p[1] & 0x3F) << 12) |
            (static_cast<CodePoint>(p[2] & 0x3F) << 6) | (p[3] & 0x3F);
        minimum = 0x10000;
    }
    // Overlong forms, surrogates and values beyond Unicode are refused.
    if (c < minimum || isSurrogate(c) || c > 0x10FFFF) {
        return -1;
    }
    out = c;
    return offset + n;
}

// Moves on one byte after each refusal: for 80 41 at offset 0 it returns 2 with 0x41. The output
// is left alone when no character is found.
int decodeCharUTF8(CodePoint& out, const void* data, int size, int offset)
{
    if (offset < 0) {
        return -1;
    }
    for (int at = offset; at < size; ++at) {
        int after = decodeCharStrictUTF8(out, data, size, at);
        if (after >= 0) {
            return after;
        }
    }
    return -1;
}

int getCharSizeAtUTF8(const void* data, int size, int offset)
{
    CodePoint c;
    int after = decodeCharStrictUTF8(c, data, size, offset);
    return after < 0 ? -1 : after - offset;
}

int findCharStartUTF8(const void* data, int size, int offset)
{
    if (offset < 0) {
        return -1;
    }
    CodePoint c;
    for (int at = offset; at < size; ++at) {
        if (decodeCharStrictUTF8(c, data, size, at) >= 0) {
            return at;
        }
    }
    return -1;
}

// Finds where character n starts by decoding the n before it. Asking for the total count gives the
// offset after the last character; one more gives -1.
int getCharPositionUTF8(const void* data, int size, int n)
{
    int offset = 0;
    CodePoint c;
    for (int i = 0; i < n; ++i) {
        offset = decodeCharUTF8(c, data, size, offset);
        if (offset < 0) {
            return -1;
        }
    }
    return offset;
}

// Steps back over continuation bytes to a possible first byte, then decodes forward from there.
// The character has to end exactly at offset, otherwise the result is -1.
int decodePreviousCharStrictUTF8(CodePoint& out, const void* data, int size, int offset)
{
    if (offset > size) {
        offset = size;
    }
    const unsigned char* p = bytes(data);
    int at = offset - 1;
    // A valid sequence has at most three continuation bytes.
    while (at >= 0 && offset - at <= 4 && isContinuation(p[at])) {
        --at;
    }
    if (at < 0 || offset - at > 4) {
        return -1;
    }
    if (p[at] < 0x80) {
        // A one-byte character cannot own the continuation bytes stepped over.
        if (at != offset - 1) {
            return -1;
        }
        out = p[at];
        return at;
    }
    CodePoint c;
    // Passing offset as the size keeps the decoder from reading past it. For C3 A9 80 it stops at
    // 2 rather than 3, so the stray last byte causes a refusal.
    if (decodeCharStrictUTF8(c, data, offset, at) != offset) {
        return -1;
    }
    out = c;
    return at;
}

int decodePreviousCharUTF8(CodePoint& out, const void* data, int size, int offset)
{
    if (offset > size) {
        offset = size;
    }
    const unsigned char* p = bytes(data);
    for (int at = offset - 1; at >= 0; --at) {
        unsigned char b = p[at];
        if (b < 0x80) {
            out = b;
            return at;
        }
        // Only bytes of the form 11xxxxxx can start a longer sequence. The result need not end at
        // offset: C3 A9 80 read from 3 still gives 0xE9 at 0.
        if ((b & 0xC0) == 0xC0) {
            CodePoint c;
            if (decodeCharStrictUTF8(c, data, offset, at) >= 0) {
                out = c;
                return at;
            }
        }
    }
    return -1;
}

int getPreviousCharPositionUTF8(const void* data, int offset)
{
    CodePoint c;
    return decodePreviousCharUTF8(c, data, offset, offset);
}

// ---- UTF-16 ----

int getEncodedCharSizeUTF16(CodePoint c)
{
    if (isSurrogate(c) || c > 0x10FFFF) {
        return 0;
    }
    return c >= 0x10000 ? 4 : 2;
}

int encodeCharUTF16(CodePoint c, void* buffer, int bufferSize, int offset)
{
    int n = getEncodedCharSizeUTF16(c);
    if (n == 0 || offset < 0 || bufferSize - offset < n) {
        return offset;
    }
    if (n == 2) {
        putUnit(buffer, offset, c);
    } else {
        // The 20 bits left after the subtraction are split in halves: 0x1F600 becomes 0xF600,
        // giving 0xD83D and 0xDE00.
        CodePoint v = c - 0x10000;
        putUnit(buffer, offset, 0xD800 | (v >> 10));
        putUnit(buffer, offset + 2, 0xDC00 | (v & 0x3FF));
    }
    return offset + n;
}

int decodeCharStrictUTF16(CodePoint& out, const void* data, int size, int offset)
{
    if (offset < 0 || size - offset < 2) {
        return -1;
    }
    CodePoint unit = unitAt(data, offset);
    if (!isSurrogate(unit)) {
        out = unit;
        return offset + 2;
    }
    if (isHighSurrogate(unit) && size - offset >= 4) {
        CodePoint low = unitAt(data, offset + 2);
        if (isLowSurrogate(low)) {
            out = 0x10000 + ((unit & 0x3FF) << 10) + (low & 0x3FF);
            return offset + 4;
        }
    }
    return -1;
}

int decodeCharUTF16(CodePoint& out, const void* data, int size, int offset)
{
    if (offset < 0) {
        return -1;
    }
    // Steps by whole units, so a single byte left at the end is never read.
    for (int at = offset; size - at >= 2; at += 2) {
        int after = decodeCharStrictUTF16(out, data, size, at);
        if (after >= 0) {
            return after;
        }
    }
    return -1;
}

int getCharSizeAtUTF16(const void* data, int size, int offset)
{
    CodePoint c;
    int after = decodeCharStrictUTF16(c, data, size, offset);
    return after < 0 ? -1 : after - offset;
}

int findCharStartUTF16(const void* data, int size, int offset)
{
    if (offset < 0) {
        return -1;
    }
    CodePoint c;
    for (int at = offset; size - at >= 2; at += 2) {
        if (decodeCharStrictUTF16(c, data, size, at) >= 0) {
            return at;
        }
    }
    return -1;
}

int getCharPositionUTF16(const void* data, int size, int n)
{
    int offset = 0;
    CodePoint c;
    for (int i = 0; i < n; ++i) {
        offset = decodeCharUTF16(c, data, size, offset);
        if (offset < 0) {
            return -1;
        }
    }
    return offset;
}

// Checks pairing only when the last unit is a low surrogate. A lone high surrogate is returned as
// it stands, whereas decodeCharStrictUTF16 refuses it.
int decodePreviousCharStrictUTF16(CodePoint& out, const void* data, int size, int offset)
{
    if (offset > size) {
        offset = size;
    }
    if (offset < 2) {
        return -1;
    }
    CodePoint unit = unitAt(data, offset - 2);
    if (isLowSurrogate(unit)) {
        if (offset >= 4) {
            CodePoint high = unitAt(data, offset - 4);
            if (isHighSurrogate(high)) {
                out = 0x10000 + ((high & 0x3FF) << 10) + (unit & 0x3FF);
                return offset - 4;
            }
        }
        return -1;
    }
    out = unit;
    return offset - 2;
}

int decodePreviousCharUTF16(CodePoint& out, const void* data, int size, int offset)
{
    if (offset > size) {
        offset = size;
    }
    for (int at = offset - 2; at >= 0; at -= 2) {
        if (decodeCharStrictUTF16(out, data, size, at) >= 0) {
            return at;
        }
    }
    return -1;
}

// Finds the position from the units alone, without decoding. A lone high surrogate therefore
// counts as a character here, while decodePreviousCharUTF16 passes over it.
int getPreviousCharPositionUTF16(const void* data, int offset)
{
    for (int at = offset - 2; at >= 0; at -= 2) {
        CodePoint unit = unitAt(data, at);
        if (!isLowSurrogate(unit)) {
            return at;
        }
        if (at >= 2 && isHighSurrogate(unitAt(data, at - 2))) {
            return at - 2;
        }
        // A lone low surrogate is passed over.
    }
    return -1;
}

} // namespace orvo
