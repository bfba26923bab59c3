/*
 * Checks five encodings through ICharEncoding, and the UTF-8 and UTF-16 functions by direct calls.
 * Two tables drive parameterised tests for writing one character and for strictly decoding one;
 * separate tests cover skipping of invalid input, counting, batches and backward reading. Inputs
 * are raw bytes put together by the helpers at the top, in the machine's byte order for wider
 * units. Most expectations are byte offsets, with -1 where nothing could be decoded.
 */
#include "orvo/CharEncoding.h"
#include "orvo/Exceptions.h"
#include "orvo/UTFCodePoints.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace orvo {
namespace {

using Bytes = std::vector<unsigned char>;

// Takes ints so that a list can mix characters such as 'a' with values above 0x7F without a cast
// on each.
Bytes bytes(std::initializer_list<int> values)
{
    Bytes out;
    for (int v : values) {
        out.push_back(static_cast<unsigned char>(v));
    }
    return out;
}

// Copies the units as they lie in memory, which is also how the UTF-16 functions read and write
// them, so the tables hold on either byte order.
Bytes units16(std::initializer_list<char16_t> units)
{
    Bytes out(units.size() * 2);
    std::memcpy(out.data(), std::data(units), out.size());
    return out;
}

Bytes units32(std::initializer_list<unsigned int> units)
{
    Bytes out(units.size() * 4);
    std::memcpy(out.data(), std::data(units), out.size());
    return out;
}

// The encoding functions take int sizes, and the comparisons stay free of mixed signedness.
int size(const Bytes& b)
{
    return static_cast<int>(b.size());
}

TEST(CharEncodings, TagsAndNames)
{
    struct Case {
        ICharEncoding* encoding;
        std::uint32_t tag;
        const char* name;
        int maxSize;
        bool backward;
    };
    // The code page row is the only one with backward set to false; CodePageCannotDecodeBackward
    // checks what follows from that.
    const Case cases[] = {
        {getLatin1Encoding(), 0x3154414C, "Latin-1", 1, true},
        {getUTF16Encoding(), 0x36314655, "UTF-16", 4, true},
        {getUTF32Encoding(), 0x32334655, "UTF-32", 4, true},
        {getCodePageEncoding(), 0x47504443, "CodePage", 1, false},
        {getUTF8Encoding(), 0x38465455, "UTF-8", 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.encoding->getId(), c.tag);
        EXPECT_STREQ(c.encoding->getName(), c.name);
        EXPECT_EQ(c.encoding->getMaxCharSize(), c.maxSize);
        EXPECT_EQ(c.encoding->canDecodeBackward(), c.backward);
    }
    // Repeated calls hand out the same object, so an encoding can be recognised by its pointer.
    EXPECT_EQ(getUTF8Encoding(), getUTF8Encoding());
}

// Encoding one code point: the bytes written, or nothing.
struct EncodeCase {
    // Becomes part of the generated test name, so it must be unique within its table and use only
    // letters, digits and underscores.
    const char* name;
    // Holds the getter rather than its result, so the encoding is first asked for inside the
    // running test and not while the table is being built.
    ICharEncoding* (*encoding)();
    CodePoint c;
    Bytes expected; // empty: nothing written
    int size;       // getEncodedCharSize
};

class EncodeTest : public ::testing::TestWithParam<EncodeCase> {};

// Writes at offset 2 so that the result shows both that the offset was honoured and how many bytes
// were added. A refused character must return 2, which makes the compared byte range empty. The
// remaining 6 bytes hold the longest character, so room is never the reason for a refusal here.
TEST_P(EncodeTest, WritesAndMeasures)
{
    const EncodeCase& c = GetParam();
    ICharEncoding* encoding = c.encoding();
    unsigned char buffer[8] = {};
    int after = encoding->encodeChar(c.c, buffer, sizeof buffer, 2);
    EXPECT_EQ(after, 2 + size(c.expected));
    EXPECT_EQ(Bytes(buffer + 2, buffer + after), c.expected);
    EXPECT_EQ(encoding->getEncodedCharSize(c.c), c.size);
}

// The rows sit on the edges where the result changes. Latin-1 replaces what it cannot hold with
// '?', and the code page does so for 0x20AC but writes nothing for 0x1F600. UTF-8 grows from 2 to
// 3 bytes between 0x7FF and 0x800 and reaches 4 at 0x10000, where UTF-16 starts to use pairs.
// UTF-8 and UTF-16 refuse surrogates and values above 0x10FFFF, while UTF-32 writes 0x110000
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    All, EncodeTest,
    ::testing::Values(EncodeCase{"latin1_FF", getLatin1Encoding, 0xFF, bytes({0xFF}), 1},
                      EncodeCase{"latin1_100", getLatin1Encoding, 0x100, bytes({'?'}), 1},
                      EncodeCase{"latin1_euro", getLatin1Encoding, 0x20AC, bytes({'?'}), 1},
                      EncodeCase{"codepage_E9", getCodePageEncoding, 0xE9, bytes({0xE9}), 1},
                      EncodeCase{"codepage_euro", getCodePageEncoding, 0x20AC, bytes({'?'}), 1},
                      EncodeCase{"codepage_emoji", getCodePageEncoding, 0x1F600, Bytes(), 0},
                      EncodeCase{"utf16_bmp", getUTF16Encoding, 0x20AC, units16({0x20AC}), 2},
                      EncodeCase{"utf16_10000", getUTF16Encoding, 0x10000, units16({0xD800, 0xDC00}), 4},
                      EncodeCase{"utf16_emoji", getUTF16Encoding, 0x1F600, units16({0xD83D, 0xDE00}), 4},
                      EncodeCase{"utf16_surrogate", getUTF16Encoding, 0xD800, Bytes(), 0},
                      EncodeCase{"utf16_beyond", getUTF16Encoding, 0x110000, Bytes(), 0},
                      EncodeCase{"utf32_beyond", getUTF32Encoding, 0x110000, units32({0x110000}), 4},
                      EncodeCase{"utf8_ascii", getUTF8Encoding, 0x41, bytes({0x41}), 1},
                      EncodeCase{"utf8_7FF", getUTF8Encoding, 0x7FF, bytes({0xDF, 0xBF}), 2},
                      EncodeCase{"utf8_800", getUTF8Encoding, 0x800, bytes({0xE0, 0xA0, 0x80}), 3},
                      EncodeCase{"utf8_euro", getUTF8Encoding, 0x20AC, bytes({0xE2, 0x82, 0xAC}), 3},
                      EncodeCase{"utf8_10000", getUTF8Encoding, 0x10000, bytes({0xF0, 0x90, 0x80, 0x80}), 4},
                      EncodeCase{"utf8_surrogate", getUTF8Encoding, 0xD800, Bytes(), 0},
                      EncodeCase{"utf8_beyond", getUTF8Encoding, 0x110000, Bytes(), 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Each buffer is too short for its character, and the call must return the offset it was given. In
// the last line the buffer has one byte and the offset is already 1, so the answer is 1 and not 0.
TEST(CharEncodings, EncodeRefusesWhatDoesNotFit)
{
    unsigned char buffer[4] = {};
    EXPECT_EQ(getUTF16Encoding()->encodeChar(0x41, buffer, 1, 0), 0);
    EXPECT_EQ(getUTF16Encoding()->encodeChar(0x1F600, buffer, 3, 0), 0);
    EXPECT_EQ(encodeCharUTF8(0x20AC, buffer, 2, 0), 0);
    EXPECT_EQ(getUTF32Encoding()->encodeChar(1, buffer, 3, 0), 0);
    EXPECT_EQ(getLatin1Encoding()->encodeChar('a', buffer, 1, 1), 1);
}

// Strict decoding of one sequence at offset 0.
struct DecodeCase {
    const char* name;
    ICharEncoding* (*encoding)();
    Bytes data;
    int after; // -1: refused
    CodePoint expected;
};

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

// Since decoding starts at 0, the offset after the character equals its size, and getCharSizeAt
// can be held to the same number. The code point is compared only on success.
TEST_P(DecodeTest, DecodesStrictly)
{
    const DecodeCase& c = GetParam();
    CodePoint out = 0;
    int after = c.encoding()->decodeCharStrict(out, c.data.data(), size(c.data), 0);
    EXPECT_EQ(after, c.after);
    if (c.after >= 0) {
        EXPECT_EQ(out, c.expected);
        EXPECT_EQ(c.encoding()->getCharSizeAt(c.data.data(), size(c.data), 0), c.after);
    } else {
        EXPECT_EQ(c.encoding()->getCharSizeAt(c.data.data(), size(c.data), 0), -1);
    }
}

// Refused UTF-8 rows cover the separate reasons: forms longer than needed, a surrogate, a value
// above 0x10FFFF, a byte that cannot come first, a cut sequence and a wrong byte in the middle. E0
// 80 80 and F0 80 80 80 have well-formed bits and fail only on their value. UTF-32 accepts
// 0x110000, matching the encoding table.
INSTANTIATE_TEST_SUITE_P(
    All, DecodeTest,
    ::testing::Values(DecodeCase{"utf8_800", getUTF8Encoding, bytes({0xE0, 0xA0, 0x80}), 3, 0x800},
                      DecodeCase{"utf8_10000", getUTF8Encoding, bytes({0xF0, 0x90, 0x80, 0x80}), 4, 0x10000},
                      DecodeCase{"utf8_10FFFF", getUTF8Encoding, bytes({0xF4, 0x8F, 0xBF, 0xBF}), 4,
                                 0x10FFFF},
                      DecodeCase{"utf8_overlong3", getUTF8Encoding, bytes({0xE0, 0x80, 0x80}), -1, 0},
                      DecodeCase{"utf8_overlong4", getUTF8Encoding, bytes({0xF0, 0x80, 0x80, 0x80}), -1, 0},
                      DecodeCase{"utf8_C0", getUTF8Encoding, bytes({0xC0, 0x80}), -1, 0},
                      DecodeCase{"utf8_C1", getUTF8Encoding, bytes({0xC1, 0x81}), -1, 0},
                      DecodeCase{"utf8_surrogate", getUTF8Encoding, bytes({0xED, 0xA0, 0x80}), -1, 0},
                      DecodeCase{"utf8_beyond", getUTF8Encoding, bytes({0xF4, 0x90, 0x80, 0x80}), -1, 0},
                      DecodeCase{"utf8_F8", getUTF8Encoding, bytes({0xF8, 0x88, 0x80, 0x80, 0x80}), -1, 0},
                      DecodeCase{"utf8_continuation", getUTF8Encoding, bytes({0x80}), -1, 0},
                      DecodeCase{"utf8_cut", getUTF8Encoding, bytes({0xE2, 0x82}), -1, 0},
                      DecodeCase{"utf8_badcontinuation", getUTF8Encoding, bytes({0xE2, 0x41, 0xAC}), -1, 0},
                      DecodeCase{"utf16_pair", getUTF16Encoding, units16({0xD83D, 0xDE00}), 4, 0x1F600},
                      DecodeCase{"utf16_lonehigh", getUTF16Encoding, units16({0xD800}), -1, 0},
                      DecodeCase{"utf16_lonelow", getUTF16Encoding, units16({0xDC00, 0x41}), -1, 0},
                      DecodeCase{"utf16_halfunit", getUTF16Encoding, bytes({0x41}), -1, 0},
                      DecodeCase{"utf32_beyond", getUTF32Encoding, units32({0x110000}), 4, 0x110000},
                      DecodeCase{"latin1_byte", getLatin1Encoding, bytes({0xE9}), 1, 0xE9},
                      DecodeCase{"codepage_byte", getCodePageEncoding, bytes({0xE9}), 1, 0xE9},
                      DecodeCase{"codepage_zero", getCodePageEncoding, bytes({0x00}), 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Covers the decoders that search onward. In 80 41 the stray byte is passed over, so the character
// starts at 1 and ends at 2.
TEST(CharEncodings, LenientDecodingSkipsInvalidUnits)
{
    Bytes utf8 = bytes({0x80, 0x41});
    CodePoint c = 0;
    EXPECT_EQ(decodeCharUTF8(c, utf8.data(), size(utf8), 0), 2);
    EXPECT_EQ(c, 0x41u);
    EXPECT_EQ(findCharStartUTF8(utf8.data(), size(utf8), 0), 1);

    Bytes loneHigh = units16({0xD800});
    // With nothing valid after the lone surrogate, the search runs out and gives -1.
    EXPECT_EQ(getUTF16Encoding()->decodeChar(c, loneHigh.data(), size(loneHigh), 0), -1);
    Bytes lowThenA = units16({0xDC00, 0x41});
    EXPECT_EQ(getUTF16Encoding()->countChars(lowThenA.data(), size(lowThenA), 0), 1);
    // The result is 4 because the skipped unit and the decoded one take 2 bytes each, although
    // only one character is counted.
    EXPECT_EQ(getUTF16Encoding()->decodeChar(c, lowThenA.data(), size(lowThenA), 0), 4);
    EXPECT_EQ(c, 0x41u);
}

// Ties the two walks together: the position of character number count must be the end of the data,
// and one further must be -1. The UTF-8 row has characters of 1, 3 and 4 bytes, so position 3 is
// byte 8.
TEST(CharEncodings, CountAndPositionAgree)
{
    struct Case {
        const char* name;
        ICharEncoding* encoding;
        Bytes data;
        int count;
    };
    const Case cases[] = {
        {"latin1", getLatin1Encoding(), bytes({'a', 0xE9, 'c'}), 3},
        {"codepage", getCodePageEncoding(), bytes({'a', 0xE9, 'c'}), 3},
        {"utf8", getUTF8Encoding(), bytes({'a', 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80}), 3},
        {"utf16", getUTF16Encoding(), units16({'a', 0xD83D, 0xDE00, 'c'}), 3},
        {"utf32", getUTF32Encoding(), units32({'a', 0x1F600, 'c'}), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.encoding->countChars(c.data.data(), size(c.data), 0), c.count);
        EXPECT_EQ(c.encoding->getCharPosition(c.data.data(), size(c.data), 0), 0);
        EXPECT_EQ(c.encoding->getCharPosition(c.data.data(), size(c.data), c.count), size(c.data));
        EXPECT_EQ(c.encoding->getCharPosition(c.data.data(), size(c.data), c.count + 1), -1);
    }
}

// Sizes are in bytes and leave out the terminator. The UTF-16 text has two single units and a
// pair, 2 + 2 + 4 = 8.
TEST(CharEncodings, ZeroTerminatedSizes)
{
    EXPECT_EQ(getLatin1Encoding()->getZeroTerminatedSize("abc"), 3);
    EXPECT_EQ(getUTF8Encoding()->getZeroTerminatedSize("\xE2\x82\xAC"), 3);
    EXPECT_EQ(getUTF16Encoding()->getZeroTerminatedSize(u"ab\U0001F600"), 8);
    EXPECT_EQ(getUTF32Encoding()->getZeroTerminatedSize(U"ab"), 8);
}

TEST(CharEncodings, BatchDecoding)
{
    Bytes data = bytes({'a', 'b', 'c'});
    CodePoint cps[4];
    int offsets[4];
    // Starts at -1 so that the zero expected below must have been written by the call.
    int count = -1;
    // With no room for results the call stays at the starting offset 1 and still sets the count.
    EXPECT_EQ(getUTF8Encoding()->decodeChars(cps, 0, count, data.data(), 3, 1, offsets), 1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(getUTF8Encoding()->decodeChars(cps, 4, count, data.data(), 3, 0, offsets), 3);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(cps[2], static_cast<CodePoint>('c'));
    // Offsets hold where each character starts, not where it ends.
    EXPECT_EQ(offsets[2], 2);
    // Going backward, results come in reading order: 'c' from byte 2, then 'b' from byte 1, and
    // the returned offset is the start of the last one read.
    EXPECT_EQ(getUTF8Encoding()->decodeCharsBackward(cps, 2, count, data.data(), 3, 3, offsets), 1);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(cps[0], static_cast<CodePoint>('c'));
    EXPECT_EQ(offsets[1], 1);
}

// The backward calls must throw rather than return -1, which would look like reaching the start of
// the text. Callers can ask canDecodeBackward first.
TEST(CharEncodings, CodePageCannotDecodeBackward)
{
    Bytes data = bytes({'a', 'b'});
    CodePoint c;
    int count;
    ICharEncoding* cp = getCodePageEncoding();
    EXPECT_THROW(cp->decodePreviousChar(c, data.data(), 2, 2), CMethodNotImplementedError);
    EXPECT_THROW(cp->decodePreviousCharStrict(c, data.data(), 2, 2), CMethodNotImplementedError);
    EXPECT_THROW(cp->getPreviousCharPosition(data.data(), 2, 2), CMethodNotImplementedError);
    EXPECT_THROW(cp->decodeCharsBackward(&c, 1, count, data.data(), 2, 2), CMethodNotImplementedError);
}

// ---- Backward code-point functions ----

TEST(UTFCodePoints, UTF8Backwards)
{
    Bytes cut = bytes({0x41, 0xE2, 0x82});
    CodePoint c = 0;
    // E2 82 lacks its third byte, so the strict call refuses it, while the lenient one goes on to
    // the 0x41 at offset 0.
    EXPECT_EQ(decodePreviousCharStrictUTF8(c, cut.data(), 3, 3), -1);
    EXPECT_EQ(decodePreviousCharUTF8(c, cut.data(), 3, 3), 0);
    EXPECT_EQ(c, 0x41u);
    Bytes euro = bytes({0x41, 0xE2, 0x82, 0xAC});
    EXPECT_EQ(decodePreviousCharStrictUTF8(c, euro.data(), 4, 4), 1);
    EXPECT_EQ(c, 0x20ACu);
    EXPECT_EQ(getPreviousCharPositionUTF8(euro.data(), 4), 1);
    EXPECT_EQ(getPreviousCharPositionUTF8(euro.data(), 1), 0);
    // Nothing lies before offset 0, hence -1 rather than 0, which is a valid position.
    EXPECT_EQ(getPreviousCharPositionUTF8(euro.data(), 0), -1);
}

// Only the first byte's bit pattern counts here, so 0xF7 is expected to give 4 although decoding
// such a sequence fails.
TEST(UTFCodePoints, SequenceLengths)
{
    const std::pair<int, int> cases[] = {{0x41, 1}, {0xBF, -1}, {0xC2, 2}, {0xE2, 3},
                                         {0xF7, 4}, {0xF8, -1}, {0xFF, -1}};
    for (auto [lead, length] : cases) {
        EXPECT_EQ(getSequenceLengthUTF8(static_cast<unsigned char>(lead)), length) << lead;
    }
}

TEST(UTFCodePoints, UTF16Backwards)
{
    Bytes loneHigh = units16({0x41, 0xD800});
    CodePoint c = 0;
    // Going backward, a lone high surrogate is returned as a character; the forward strict decoder
    // refuses the same unit.
    EXPECT_EQ(decodePreviousCharStrictUTF16(c, loneHigh.data(), 4, 4), 2);
    EXPECT_EQ(c, 0xD800u);
    EXPECT_EQ(getPreviousCharPositionUTF16(loneHigh.data(), 4), 2);

    Bytes pair = units16({0x41, 0xD83D, 0xDE00});
    EXPECT_EQ(decodePreviousCharUTF16(c, pair.data(), 6, 6), 2);
    EXPECT_EQ(c, 0x1F600u);
    EXPECT_EQ(getPreviousCharPositionUTF16(pair.data(), 6), 2);

    Bytes loneLow = units16({0x41, 0xDC00});
    // A lone low surrogate is refused by the strict call and passed over by the other two, which
    // both arrive at 0x41.
    EXPECT_EQ(decodePreviousCharStrictUTF16(c, loneLow.data(), 4, 4), -1);
    EXPECT_EQ(decodePreviousCharUTF16(c, loneLow.data(), 4, 4), 0);
    EXPECT_EQ(c, 0x41u);
    EXPECT_EQ(getPreviousCharPositionUTF16(loneLow.data(), 4), 0);
    EXPECT_EQ(getCharSizeAtUTF16(loneLow.data(), 4, 2), -1);
}

// Tries each value below 0x800 and then every 97th, which reaches all the lengths of both
// encodings without a million rounds. Decoding gets exactly the written size, so a decoder that
// wanted more bytes would fail. Assertions end the test at the first mismatch instead of repeating
// it for thousands of values.
TEST(UTFCodePoints, EveryEncodedCodePointReadsBack)
{
    for (CodePoint c = 0; c <= 0x10FFFF; c += (c < 0x800 ? 1 : 97)) {
        unsigned char buffer[4];
        int n8 = encodeCharUTF8(c, buffer, 4, 0);
        CodePoint back = 0;
        if (isSurrogate(c)) {
            // Surrogates have no encoded form, so there is nothing to read back.
            EXPECT_EQ(n8, 0);
            continue;
        }
        ASSERT_EQ(decodeCharStrictUTF8(back, buffer, n8, 0), n8) << c;
        ASSERT_EQ(back, c);
        int n16 = encodeCharUTF16(c, buffer, 4, 0);
        ASSERT_EQ(decodeCharStrictUTF16(back, buffer, n16, 0), n16) << c;
        ASSERT_EQ(back, c);
    }
}

} // namespace
} // namespace orvo
