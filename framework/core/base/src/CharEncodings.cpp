/*
 * Implements several text encodings behind one interface. Latin-1, UTF-32 and the code page read
 * and write their units here, while UTF-8 and UTF-16 pass single characters on to shared UTF
 * routines. Offsets and sizes count bytes; a character index is a separate number that
 * getCharPosition turns into an offset. The forward decoders written out here return the offset
 * after the character, the backward ones its start, and both return -1 when there is nothing to
 * read. Batch calls run the templates at the top over those single-character decoders. The
 * accessors at the end hand out one shared object per encoding.
 */
#include "orvo/CharEncodings.h"

#include "orvo/Exceptions.h"
#include "orvo/UTFCodePoints.h"

#include <cstring>

namespace orvo {

namespace {

const unsigned char* bytes(const void* data)
{
    return static_cast<const unsigned char*>(data);
}

// No shortcut: every character goes through the encoding's decodeChar.
struct NoFastPath {
    // Always declines, so decodeForward can call its fast path without testing whether there is
    // one.
    int operator()(CodePoint&, const void*, int, int) const { return -1; }
};

// Batch decoding over an encoding's own single-character decoders (called
// directly, not through the interface). fastPath decodes the common simple
// case and returns -1 for everything else.
template <class Encoding, class FastPath = NoFastPath>
int decodeForward(const Encoding& encoding, CodePoint* codePoints, int maxCount, int& decodedCount,
                  const void* data, int size, int offset, int* offsets, FastPath fastPath = FastPath())
{
    // Reset first so that the count is valid even when nothing decodes. In that case the return
    // value is the unchanged offset, not -1, so the caller recognises the end by a count of zero,
    // as CCodePointCursor does.
    decodedCount = 0;
    int at = offset;
    while (decodedCount < maxCount) {
        CodePoint c;
        // A fast path that returns -1 need not set c, because decodeChar then does. Whatever it
        // accepts must give the same code point and offset as decodeChar, or batch and single
        // decoding would disagree.
        int after = fastPath(c, data, size, at);
        if (after < 0) {
            // The qualified name picks the function at compile time, which avoids a virtual call
            // per character. It also means that an override in a class derived from Encoding would
            // not be used here.
            after = encoding.Encoding::decodeChar(c, data, size, at);
            if (after < 0) {
                break;
            }
        }
        codePoints[decodedCount] = c;
        if (offsets) {
            // offsets may be null. It receives only the starts of the characters; the end of the
            // last one is in the return value, which the cursor stores in an extra slot itself.
            offsets[decodedCount] = at;
        }
        ++decodedCount;
        at = after;
    }
    return at;
}

// Fills the arrays in reverse text order. From offset 3 of the Latin-1 text "abc" it delivers c,
// b, a with the offsets 2, 1, 0 and returns 0, which is where a further call would continue.
template <class Encoding>
int decodeBackward(const Encoding& encoding, CodePoint* codePoints, int maxCount, int& decodedCount,
                   const void* data, int size, int offset, int* offsets)
{
    decodedCount = 0;
    int at = offset;
    while (decodedCount < maxCount) {
        CodePoint c;
        // The result is the start of the character just read, and at the same time the end of the
        // one to be read next.
        int start = encoding.Encoding::decodePreviousChar(c, data, size, at);
        if (start < 0) {
            break;
        }
        codePoints[decodedCount] = c;
        if (offsets) {
            offsets[decodedCount] = start;
        }
        ++decodedCount;
        at = start;
    }
    return at;
}

// Counts characters, skipping units where no character starts.
template <class Encoding> int countGeneric(const Encoding& encoding, const void* data, int size, int offset)
{
    int count = 0;
    // A negative offset counts from the start of the data.
    int at = offset < 0 ? 0 : offset;
    while (at < size) {
        int n = encoding.Encoding::getCharSizeAt(data, size, at);
        if (n < 0) {
            at = encoding.Encoding::findCharStart(data, size, at);
            if (at < 0) {
                break;
            }
            n = encoding.Encoding::getCharSizeAt(data, size, at);
            // Stops if no size is found even at the reported start, since adding a negative size
            // would move backwards and could repeat the loop without end.
            if (n < 1) {
                break;
            }
        }
        ++count;
        at += n;
    }
    return count;
}

// Finds the character at index by decoding all those before it, so the cost grows with index. An
// index equal to the number of characters gives the end position: with three code page bytes, 3
// gives 3 and 4 gives -1.
template <class Encoding> int positionGeneric(const Encoding& encoding, const void* data, int size, int index)
{
    if (index < 0) {
        return -1;
    }
    int at = 0;
    // Required by decodeChar; only the returned offset matters here.
    CodePoint c;
    for (int i = 0; i < index; ++i) {
        at = encoding.Encoding::decodeChar(c, data, size, at);
        if (at < 0) {
            return -1;
        }
    }
    return at;
}

// Needs a terminating zero byte, which the result does not include. This works for UTF-8 too,
// because there a zero byte occurs only as the character U+0000.
int narrowLength(const void* text)
{
    return static_cast<int>(std::strlen(static_cast<const char*>(text)));
}

// Latin-1 and the code page store one byte per code point.
int encodeByte(CodePoint c, void* buffer, int bufferSize, int offset)
{
    // When there is no room the offset comes back unchanged, so a caller detects failure by
    // comparing it with the one passed in. Subtracting, rather than testing offset + 1, avoids
    // overflow for large offsets.
    if (offset < 0 || bufferSize - offset < 1) {
        return offset;
    }
    // U+00E9 is stored as the byte 0xE9, while U+20AC becomes '?'. The offset advances in both
    // cases, so the replacement is not reported to the caller.
    static_cast<unsigned char*>(buffer)[offset] = c < 256 ? static_cast<unsigned char>(c) : '?';
    return offset + 1;
}

// Each byte value is its own code point, so no byte is malformed. Only an offset outside the data
// fails, and out is then left untouched.
int decodeByte(CodePoint& out, const void* data, int size, int offset)
{
    if (offset < 0 || offset >= size) {
        return -1;
    }
    out = bytes(data)[offset];
    return offset + 1;
}

int decodePreviousByte(CodePoint& out, const void* data, int size, int offset)
{
    // An offset beyond the data counts as its end, so the last byte is delivered first.
    if (offset > size) {
        offset = size;
    }
    if (offset < 1) {
        return -1;
    }
    out = bytes(data)[offset - 1];
    return offset - 1;
}

// Being noreturn, it lets the methods below that return int end without a return statement. The
// typeid of the dereferenced pointer reports the concrete encoding class instead of the interface.
[[noreturn]] void throwNoBackwardDecoding(const ICharEncoding* encoding)
{
    throw CMethodNotImplementedError(String(""), const_cast<ICharEncoding*>(encoding), &typeid(*encoding));
}

} // namespace

// ---- Latin-1 ----

std::uint32_t CLatin1CharEncoding::getId() const
{
    return kLatin1Tag;
}
const char* CLatin1CharEncoding::getName() const
{
    return "Latin-1";
}
int CLatin1CharEncoding::getMaxCharSize() const
{
    return 1;
}
int CLatin1CharEncoding::encodeChar(CodePoint c, void* buffer, int bufferSize, int offset) const
{
    return encodeByte(c, buffer, bufferSize, offset);
}
// Holds for unsupported code points too, because encodeChar writes a one-byte '?' for them. The
// two must agree, or space computed from this size would not fit what is written.
int CLatin1CharEncoding::getEncodedCharSize(CodePoint) const
{
    return 1;
}
int CLatin1CharEncoding::getCharSizeAt(const void*, int size, int offset) const
{
    return offset >= 0 && offset < size ? 1 : -1;
}
int CLatin1CharEncoding::countChars(const void*, int size, int offset) const
{
    return size > offset ? size - offset : 0;
}
int CLatin1CharEncoding::getZeroTerminatedSize(const void* text) const
{
    return narrowLength(text);
}
int CLatin1CharEncoding::getCharPosition(const void*, int size, int index) const
{
    // index may equal size, which gives the end position; only a larger one is rejected.
    return index < 0 || index > size ? -1 : index;
}
int CLatin1CharEncoding::findCharStart(const void*, int size, int offset) const
{
    return offset >= 0 && offset < size ? offset : -1;
}
// Strict and lenient decoding coincide for Latin-1, as there are no invalid bytes to treat
// differently.
int CLatin1CharEncoding::decodeCharStrict(CodePoint& out, const void* data, int size, int offset) const
{
    return decodeByte(out, data, size, offset);
}
int CLatin1CharEncoding::decodeChar(CodePoint& out, const void* data, int size, int offset) const
{
    return decodeByte(out, data, size, offset);
}
bool CLatin1CharEncoding::canDecodeBackward() const
{
    return true;
}
int CLatin1CharEncoding::getPreviousCharPosition(const void*, int size, int offset) const
{
    if (offset > size) {
        offset = size;
    }
    return offset >= 1 ? offset - 1 : -1;
}
int CLatin1CharEncoding::decodePreviousCharStrict(CodePoint& out, const void* data, int size,
                                                  int offset) const
{
    return decodePreviousByte(out, data, size, offset);
}
int CLatin1CharEncoding::decodePreviousChar(CodePoint& out, const void* data, int size, int offset) const
{
    return decodePreviousByte(out, data, size, offset);
}
int CLatin1CharEncoding::decodeChars(CodePoint* codePoints, int maxCount, int& decodedCount, const void* data,
                                     int size, int offset, int* offsets) const
{
    return decodeForward(*this, codePoints, maxCount, decodedCount, data, size, offset, offsets);
}
int CLatin1CharEncoding::decodeCharsBackward(CodePoint* codePoints, int maxCount, int& decodedCount,
                                             const void* data, int size, int offset, int* offsets) const
{
    return decodeBackward(*this, codePoints, maxCount, decodedCount, data, size, offset, offsets);
}

// ---- UTF-16 ----

std::uint32_t CUTF16CharEncoding::getId() const
{
    return kUTF16Tag;
}
const char* CUTF16CharEncoding::getName() const
{
    return "UTF-16";
}
int CUTF16CharEncoding::getMaxCharSize() const
{
    // In bytes: a surrogate pair is two units of two bytes each.
    return 4;
}
int CUTF16CharEncoding::encodeChar(CodePoint c, void* buffer, int bufferSize, int offset) const
{
    return encodeCharUTF16(c, buffer, bufferSize, offset);
}
int CUTF16CharEncoding::getEncodedCharSize(CodePoint c) const
{
    return getEncodedCharSizeUTF16(c);
}
int CUTF16CharEncoding::getCharSizeAt(const void* data, int size, int offset) const
{
    return getCharSizeAtUTF16(data, size, offset);
}
int CUTF16CharEncoding::countChars(const void* data, int size, int offset) const
{
    return countGeneric(*this, data, size, offset);
}
// Looks for a zero unit, not a zero byte, since ASCII characters contain a zero byte in UTF-16.
// The result is in bytes without the terminator: "ab" gives 4.
int CUTF16CharEncoding::getZeroTerminatedSize(const void* text) const
{
    const char16_t* units = static_cast<const char16_t*>(text);
    int n = 0;
    while (units[n] != 0) {
        ++n;
    }
    return 2 * n;
}
int CUTF16CharEncoding::getCharPosition(const void* data, int size, int index) const
{
    // A negative index is answered here and does not reach the shared routine.
    return index < 0 ? -1 : getCharPositionUTF16(data, size, index);
}
int CUTF16CharEncoding::findCharStart(const void* data, int size, int offset) const
{
    return findCharStartUTF16(data, size, offset);
}
int CUTF16CharEncoding::decodeCharStrict(CodePoint& out, const void* data, int size, int offset) const
{
    return decodeCharStrictUTF16(out, data, size, offset);
}
int CUTF16CharEncoding::decodeChar(CodePoint& out, const void* data, int size, int offset) const
{
    return decodeCharUTF16(out, data, size, offset);
}
bool CUTF16CharEncoding::canDecodeBackward() const
{
    return true;
}
int CUTF16CharEncoding::getPreviousCharPosition(const void* data, int size, int offset) const
{
    // Limits the offset to the end of the data, so a position beyond it means the last character.
    return getPreviousCharPositionUTF16(data, offset > size ? size : offset);
}
int CUTF16CharEncoding::decodePreviousCharStrict(CodePoint& out, const void* data, int size, int offset) const
{
    return decodePreviousCharStrictUTF16(out, data, size, offset);
}
int CUTF16CharEncoding::decodePreviousChar(CodePoint& out, const void* data, int size, int offset) const
{
    return decodePreviousCharUTF16(out, data, size, offset);
}
int CUTF16CharEncoding::decodeChars(CodePoint* codePoints, int maxCount, int& decodedCount, const void* data,
                                    int size, int offset, int* offsets) const
{
    // Takes units that are a complete character by themselves. Surrogates need their neighbour to
    // be interpreted, so they are declined and left to decodeCharUTF16, as is a remainder of fewer
    // than two bytes.
    auto singleUnit = [](CodePoint& out, const void* units, int unitsSize, int at) {
        if (at < 0 || unitsSize - at < 2) {
            return -1;
        }
        char16_t unit;
        // Copied rather than read through a char16_t pointer, because the byte offset need not be
        // aligned for one.
        std::memcpy(&unit, bytes(units) + at, sizeof unit);
        if (isSurrogate(unit)) {
            return -1;
        }
        out = unit;
        return at + 2;
    };
    return decodeForward(*this, codePoints, maxCount, decodedCount, data, size, offset, offsets, singleUnit);
}
int CUTF16CharEncoding::decodeCharsBackward(CodePoint* codePoints, int maxCount, int& decodedCount,
                                            const void* data, int size, int offset, int* offsets) const
{
    return decodeBackward(*this, codePoints, maxCount, decodedCount, data, size, offset, offsets);
}

// ---- UTF-32 ----

namespace {
// Reads one unit in the machine's byte order at an offset that need not be aligned. There is no
// bounds check: the caller must make sure that four bytes are readable.
CodePoint unit32At(const void* data, int offset)
{
    unsigned int unit;
    std::memcpy(&unit, bytes(data) + offset, sizeof unit);
    return unit;
}
} // namespace

std::uint32_t CUTF32CharEncoding::getId() const
{
    return kUTF32Tag;
}
const char* CUTF32CharEncoding::getName() const
{
    return "UTF-32";
}
int CUTF32CharEncoding::getMaxCharSize() const
{
    return 4;
}
int CUTF32CharEncoding::encodeChar(CodePoint c, void* buffer, int bufferSize, int offset) const
{
    // Needs room for the whole unit; otherwise nothing is written and the offset comes back
    // unchanged. The value of c is not checked, so any code point is stored as it is.
    if (offset < 0 || bufferSize - offset < 4) {
        return offset;
    }
    unsigned int unit = c;
    std::memcpy(static_cast<unsigned char*>(buffer) + offset, &unit, sizeof unit);
    return offset + 4;
}
int CUTF32CharEncoding::getEncodedCharSize(CodePoint) const
{
    return 4;
}
int CUTF32CharEncoding::getCharSizeAt(const void*, int size, int offset) const
{
    return offset >= 0 && size - offset >= 4 ? 4 : -1;
}
int CUTF32CharEncoding::countChars(const void*, int size, int offset) const
{
    // One to three bytes left over at the end do not count as a character: 10 bytes from offset 0
    // give 2.
    return size > offset ? (size - offset) / 4 : 0;
}
int CUTF32CharEncoding::getZeroTerminatedSize(const void* text) const
{
    int n = 0;
    // Only a unit of four zero bytes ends the text, so it must have such a terminator. The result
    // is in bytes and leaves the terminator out.
    while (unit32At(text, 4 * n) != 0) {
        ++n;
    }
    return 4 * n;
}
int CUTF32CharEncoding::getCharPosition(const void*, int size, int index) const
{
    // The index just past the last character is allowed: 12 bytes accept the indexes 0 to 3, and 3
    // gives offset 12.
    if (index < 0 || index > size / 4) {
        return -1;
    }
    return index * 4;
}
int CUTF32CharEncoding::findCharStart(const void*, int size, int offset) const
{
    // The offset is not rounded to a unit boundary, so callers have to pass a multiple of four
    // counted from the start of the data.
    return offset >= 0 && size - offset >= 4 ? offset : -1;
}
int CUTF32CharEncoding::decodeCharStrict(CodePoint& out, const void* data, int size, int offset) const
{
    if (offset < 0 || size - offset < 4) {
        return -1;
    }
    out = unit32At(data, offset);
    return offset + 4;
}
int CUTF32CharEncoding::decodeChar(CodePoint& out, const void* data, int size, int offset) const
{
    // Units are taken as they are, so there is nothing for a lenient decoder to replace.
    return decodeCharStrict(out, data, size, offset);
}
bool CUTF32CharEncoding::canDecodeBackward() const
{
    return true;
}
int CUTF32CharEncoding::getPreviousCharPosition(const void*, int size, int offset) const
{
    if (offset > size) {
        offset = size;
    }
    return offset >= 4 ? offset - 4 : -1;
}
int CUTF32CharEncoding::decodePreviousCharStrict(CodePoint& out, const void* data, int size, int offset) const
{
    // Works from the end when the offset lies beyond it. With 8 bytes and offset 20, the unit at
    // offset 4 is read and 4 is returned.
    if (offset > size) {
        offset = size;
    }
    if (offset < 4) {
        return -1;
    }
    out = unit32At(data, offset - 4);
    return offset - 4;
}
int CUTF32CharEncoding::decodePreviousChar(CodePoint& out, const void* data, int size, int offset) const
{
    return decodePreviousCharStrict(out, data, size, offset);
}
int CUTF32CharEncoding::decodeChars(CodePoint* codePoints, int maxCount, int& decodedCount, const void* data,
                                    int size, int offset, int* offsets) const
{
    return decodeForward(*this, codePoints, maxCount, decodedCount, data, size, offset, offsets);
}
int CUTF32CharEncoding::decodeCharsBackward(CodePoint* codePoints, int maxCount, int& decodedCount,
                                            const void* data, int size, int offset, int* offsets) const
{
    return decodeBackward(*this, codePoints, maxCount, decodedCount, data, size, offset, offsets);
}

// ---- Code page ----

// Code points beyond the BMP cannot be encoded (editing operations then switch
// to UTF-8); other code points from U+0100 up are written as '?'.
int codePageCharLength(CodePoint c)
{
    // Zero means that the character cannot be written at all, whereas a replaced one still takes
    // its one byte.
    return c > 0xFFFF ? 0 : 1;
}
int appendCodePageChar(CodePoint c, void* buffer, int bufferSize, int offset)
{
    // Uses the same limit as codePageCharLength, so a length of 0 always goes with an unchanged
    // offset. U+20AC writes '?' and advances by one; U+1F600 writes nothing.
    if (c > 0xFFFF) {
        return offset;
    }
    return encodeByte(c, buffer, bufferSize, offset);
}

std::uint32_t CCPCharEncoding::getId() const
{
    return kCodePageTag;
}
const char* CCPCharEncoding::getName() const
{
    return "CodePage";
}
int CCPCharEncoding::getMaxCharSize() const
{
    return 1;
}
int CCPCharEncoding::encodeChar(CodePoint c, void* buffer, int bufferSize, int offset) const
{
    return appendCodePageChar(c, buffer, bufferSize, offset);
}
int CCPCharEncoding::getEncodedCharSize(CodePoint c) const
{
    return codePageCharLength(c);
}
int CCPCharEncoding::getCharSizeAt(const void*, int size, int offset) const
{
    return offset >= 0 && offset < size ? 1 : -1;
}
int CCPCharEncoding::countChars(const void* data, int size, int offset) const
{
    // Each step covers one byte, so 5 bytes counted from offset 2 give 3.
    return countGeneric(*this, data, size, offset);
}
int CCPCharEncoding::getZeroTerminatedSize(const void* text) const
{
    return narrowLength(text);
}
int CCPCharEncoding::getCharPosition(const void* data, int size, int index) const
{
    return positionGeneric(*this, data, size, index);
}
int CCPCharEncoding::findCharStart(const void*, int size, int offset) const
{
    return offset >= 0 && offset < size ? offset : -1;
}
int CCPCharEncoding::decodeCharStrict(CodePoint& out, const void* data, int size, int offset) const
{
    return decodeByte(out, data, size, offset);
}
int CCPCharEncoding::decodeChar(CodePoint& out, const void* data, int size, int offset) const
{
    return decodeByte(out, data, size, offset);
}
bool CCPCharEncoding::canDecodeBackward() const
{
    // Check this before moving backwards: the four backward methods of this class throw instead of
    // returning -1.
    return false;
}
int CCPCharEncoding::getPreviousCharPosition(const void*, int, int) const
{
    throwNoBackwardDecoding(this);
}
int CCPCharEncoding::decodePreviousCharStrict(CodePoint&, const void*, int, int) const
{
    throwNoBackwardDecoding(this);
}
int CCPCharEncoding::decodePreviousChar(CodePoint&, const void*, int, int) const
{
    throwNoBackwardDecoding(this);
}
int CCPCharEncoding::decodeChars(CodePoint* codePoints, int maxCount, int& decodedCount, const void* data,
                                 int size, int offset, int* offsets) const
{
    return decodeForward(*this, codePoints, maxCount, decodedCount, data, size, offset, offsets);
}
int CCPCharEncoding::decodeCharsBackward(CodePoint*, int, int&, const void*, int, int, int*) const
{
    // Throws before anything is stored, so decodedCount and the arrays keep their former contents.
    throwNoBackwardDecoding(this);
}

// ---- UTF-8 ----

std::uint32_t CUTF8CharEncoding::getId() const
{
    return kUTF8Tag;
}
const char* CUTF8CharEncoding::getName() const
{
    return "UTF-8";
}
int CUTF8CharEncoding::getMaxCharSize() const
{
    return 4;
}
int CUTF8CharEncoding::encodeChar(CodePoint c, void* buffer, int bufferSize, int offset) const
{
    return encodeCharUTF8(c, buffer, bufferSize, offset);
}
int CUTF8CharEncoding::getEncodedCharSize(CodePoint c) const
{
    return getEncodedCharSizeUTF8(c);
}
int CUTF8CharEncoding::getCharSizeAt(const void* data, int size, int offset) const
{
    return getCharSizeAtUTF8(data, size, offset);
}
int CUTF8CharEncoding::countChars(const void* data, int size, int offset) const
{
    // Characters take one to four bytes, so the count needs a walk over the data and cannot be
    // derived from its size.
    return countGeneric(*this, data, size, offset);
}
int CUTF8CharEncoding::getZeroTerminatedSize(const void* text) const
{
    return narrowLength(text);
}
int CUTF8CharEncoding::getCharPosition(const void* data, int size, int index) const
{
    return index < 0 ? -1 : getCharPositionUTF8(data, size, index);
}
int CUTF8CharEncoding::findCharStart(const void* data, int size, int offset) const
{
    return findCharStartUTF8(data, size, offset);
}
int CUTF8CharEncoding::decodeCharStrict(CodePoint& out, const void* data, int size, int offset) const
{
    return decodeCharStrictUTF8(out, data, size, offset);
}
int CUTF8CharEncoding::decodeChar(CodePoint& out, const void* data, int size, int offset) const
{
    return decodeCharUTF8(out, data, size, offset);
}
bool CUTF8CharEncoding::canDecodeBackward() const
{
    return true;
}
int CUTF8CharEncoding::getPreviousCharPosition(const void* data, int size, int offset) const
{
    // A position beyond the data is treated as its end before the shared routine looks for the
    // preceding character.
    return getPreviousCharPositionUTF8(data, offset > size ? size : offset);
}
int CUTF8CharEncoding::decodePreviousCharStrict(CodePoint& out, const void* data, int size, int offset) const
{
    return decodePreviousCharStrictUTF8(out, data, size, offset);
}
int CUTF8CharEncoding::decodePreviousChar(CodePoint& out, const void* data, int size, int offset) const
{
    return decodePreviousCharUTF8(out, data, size, offset);
}
int CUTF8CharEncoding::decodeChars(CodePoint* codePoints, int maxCount, int& decodedCount, const void* data,
                                   int size, int offset, int* offsets) const
{
    // A byte below 0x80 is a complete character in UTF-8. In the bytes 61 C3 A9 the first is
    // delivered here and at becomes 1; C3 is declined, so decodeCharUTF8 handles the two-byte
    // character.
    auto ascii = [](CodePoint& out, const void* text, int textSize, int at) {
        if (at < 0 || at >= textSize || bytes(text)[at] >= 0x80) {
            return -1;
        }
        out = bytes(text)[at];
        return at + 1;
    };
    return decodeForward(*this, codePoints, maxCount, decodedCount, data, size, offset, offsets, ascii);
}
int CUTF8CharEncoding::decodeCharsBackward(CodePoint* codePoints, int maxCount, int& decodedCount,
                                           const void* data, int size, int offset, int* offsets) const
{
    return decodeBackward(*this, codePoints, maxCount, decodedCount, data, size, offset, offsets);
}

// ---- Accessors ----

namespace {
// Created once, never destroyed: strings may outlive static destruction order.
template <class Encoding> ICharEncoding* sharedEncoding()
{
    // Each Encoding type has its own static, which the language initialises once even if several
    // threads make the first call together. Later calls return the same pointer.
    static Encoding* const instance = new Encoding();
    return instance;
}
} // namespace

// The object behind this and the other accessors is shared, so callers must not delete it.
ICharEncoding* getLatin1Encoding()
{
    return sharedEncoding<CLatin1CharEncoding>();
}
ICharEncoding* getUTF16Encoding()
{
    return sharedEncoding<CUTF16CharEncoding>();
}
ICharEncoding* getUTF32Encoding()
{
    return sharedEncoding<CUTF32CharEncoding>();
}
ICharEncoding* getCodePageEncoding()
{
    return sharedEncoding<CCPCharEncoding>();
}
ICharEncoding* getUTF8Encoding()
{
    return sharedEncoding<CUTF8CharEncoding>();
}

} // namespace orvo
