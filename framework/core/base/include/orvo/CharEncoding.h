#pragma once

// Character encodings: every string decodes and encodes its code units through
// one of five stateless, process-wide encoding objects.
//
// Offsets and sizes are in bytes into a data block given as a pointer and a
// byte size; the end of the data is the size. Invalid input never throws:
// encoders leave the offset unchanged, sizes are 0, decoders give -1.

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"
#include "orvo/StringPosition.h"

#include <cstdint>

namespace orvo {

// Four-character tags; the four bytes in memory, lowest first, are the letters.
constexpr std::uint32_t makeEncodingTag(char a, char b, char c, char d)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(a)) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 8) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(d)) << 24);
}
inline constexpr std::uint32_t kLatin1Tag = makeEncodingTag('L', 'A', 'T', '1');
inline constexpr std::uint32_t kUTF16Tag = makeEncodingTag('U', 'F', '1', '6');
inline constexpr std::uint32_t kUTF32Tag = makeEncodingTag('U', 'F', '3', '2');
inline constexpr std::uint32_t kCodePageTag = makeEncodingTag('C', 'D', 'P', 'G');
inline constexpr std::uint32_t kUTF8Tag = makeEncodingTag('U', 'T', 'F', '8');

class ICharEncoding : public virtual IBase {
public:
    virtual std::uint32_t getId() const = 0;
    // A static narrow text ("UTF-8").
    virtual const char* getName() const = 0;
    virtual int getMaxCharSize() const = 0;
    // Writes the character at the offset and returns the offset after it; the
    // offset unchanged when it does not fit or cannot be encoded.
    virtual int encodeChar(CodePoint c, void* buffer, int bufferSize, int offset) const = 0;
    // Bytes the code point takes; 0 when it cannot be encoded.
    virtual int getEncodedCharSize(CodePoint c) const = 0;
    // Bytes of the character starting at the offset; -1 when cut off or invalid.
    virtual int getCharSizeAt(const void* data, int size, int offset) const = 0;
    // Characters from the offset to the end; invalid units are skipped.
    virtual int countChars(const void* data, int size, int offset) const = 0;
    // Byte size of a zero-terminated text, terminator not counted.
    virtual int getZeroTerminatedSize(const void* text) const = 0;
    // Offset of the character with that index; the end for index == count,
    // -1 when the data has fewer characters.
    virtual int getCharPosition(const void* data, int size, int index) const = 0;
    // First offset at or after the given one where a valid character starts.
    virtual int findCharStart(const void* data, int size, int offset) const = 0;
    // Decodes the character at the offset: the offset after it, or -1.
    virtual int decodeCharStrict(CodePoint& out, const void* data, int size, int offset) const = 0;
    // As decodeCharStrict, skipping invalid units to the next valid character.
    virtual int decodeChar(CodePoint& out, const void* data, int size, int offset) const = 0;
    virtual bool canDecodeBackward() const = 0;
    // Start of the character before the offset; -1 at the start.
    virtual int getPreviousCharPosition(const void* data, int size, int offset) const = 0;
    // Decodes the character ending at the offset: its start, or -1.
    virtual int decodePreviousCharStrict(CodePoint& out, const void* data, int size, int offset) const = 0;
    // As decodePreviousCharStrict, skipping invalid units backwards.
    virtual int decodePreviousChar(CodePoint& out, const void* data, int size, int offset) const = 0;
    // Decodes up to maxCount characters forwards with decodeChar; stores the
    // code points and, when offsets is given, the offset at which each
    // character's decoding began. Returns the offset after the last one.
    virtual int decodeChars(CodePoint* codePoints, int maxCount, int& decodedCount, const void* data,
                            int size, int offset, int* offsets = nullptr) const = 0;
    // The same backwards with decodePreviousChar, nearest first; returns the
    // start of the last character decoded (the offset when none).
    virtual int decodeCharsBackward(CodePoint* codePoints, int maxCount, int& decodedCount, const void* data,
                                    int size, int offset, int* offsets = nullptr) const = 0;
};

// The process-wide encoding objects; created on first use, never destroyed
// (so strings may be used from static destructors).
ICharEncoding* getLatin1Encoding();
ICharEncoding* getUTF16Encoding();
ICharEncoding* getUTF32Encoding();
ICharEncoding* getCodePageEncoding();
ICharEncoding* getUTF8Encoding();

// The code page's size and encode operations as free functions.
int codePageCharLength(CodePoint c);
int appendCodePageChar(CodePoint c, void* buffer, int bufferSize, int offset);

} // namespace orvo
