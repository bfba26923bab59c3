/*
 * Checks CWideText: reading counted UTF-16 text from a stream, refusing counts that do not fit,
 * hashing and copying. Test bytes are put together from le32() for the count and units() for the
 * data, then read from a memory stream or a chunk's payload stream. A successful read must use up
 * exactly the counted units, and a failed one must leave the old text in place.
 */
#include "ChunkFixtures.h"
#include "chf/WideText.h"

#include <gtest/gtest.h>

#include <string>

namespace chf::test {
namespace {

std::string le32(int32_t value)
{
    return le64(static_cast<uint32_t>(value)).substr(0, 4);
}

// Adds neither a count nor a closing NUL, so that a case can leave the text unterminated or claim
// a wrong count.
std::string units(std::u16string_view text)
{
    std::string bytes;
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

TEST(WideTextTest, ReadsCountedUnitsAndForcesTheLastToNul)
{
    struct Case {
        const char* name;
        std::string bytes;
        bool absent;
        std::u16string text;
    };
    // The last counted unit is always replaced by NUL: count 3 with "abc" gives "ab", and count 1
    // with "Q" gives an empty text, which is not the same as an absent one.
    const Case cases[] = {
        {"absent", le32(0), true, u""},
        {"empty", le32(1) + units(std::u16string_view(u"\0", 1)), false, u""},
        {"countOneIgnoresItsUnit", le32(1) + units(u"Q"), false, u""},
        {"text", le32(4) + units(std::u16string_view(u"D\u00e9j\0", 4)), false, u"D\u00e9j"},
        {"unterminated", le32(3) + units(u"abc"), false, u"ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The extra bytes let a read that goes too far succeed, so that the position check below
        // can reveal it.
        auto memory = CMemoryStream::create(c.bytes + "tail");
        CWideText text;
        text.read(*memory);
        EXPECT_EQ(text.isAbsent(), c.absent);
        if (!c.absent) {
            EXPECT_EQ(std::u16string(text.get()), c.text);
            EXPECT_EQ(text.getLength(), static_cast<int32_t>(c.text.size()));
        }
        EXPECT_EQ(memory->getPosition(), static_cast<int64_t>(c.bytes.size()));
    }
}

TEST(WideTextTest, CountsThatDoNotFitTheChunkAreRefused)
{
    // In turn: a negative count, a count that would need about 4 GiB, and 3 units needing 6 bytes
    // where 4 follow.
    const std::string cases[] = {
        le32(-1), le32(0x7FFFFFFF) + units(u"ab"), le32(3) + units(u"ab"),
        std::string("\x02\x00", 2), // the count itself is truncated
    };
    for (const std::string& bytes : cases) {
        auto memory = CMemoryStream::create(bytes);
        CWideText text;
        text.assign(u"kept");
        EXPECT_THROW(text.read(*memory), CChunkError);
        EXPECT_EQ(std::u16string(text.get()), u"kept") << "a failed read leaves the text as it was";
    }
}

TEST(WideTextTest, ReadIsLimitedToItsChunk)
{
    // The text claims 3 units but the chunk holds 2; the bytes after the chunk are not used.
    langpack::ChunkBuilder builder("TESTFILE");
    builder.begin("text");
    builder.putBytes(le32(3) + units(u"ab"));
    builder.end();
    builder.begin("next");
    builder.putBytes(units(u"c\0"));
    builder.end();
    OpenFile open(builder.finish());
    ASSERT_TRUE(open.file->next());
    CWideText text;
    EXPECT_THROW(text.read(*open.file->openStream()), CChunkError);
}

TEST(WideTextTest, HashFollowsTheShiftAndXorRule)
{
    CWideText text;
    EXPECT_EQ(text.hash(), 0u);
    text.assign(u"A");
    // The hash starts at 0, so a single unit gives its own value, 0 ^ (0 + 0 + 65) = 65.
    EXPECT_EQ(text.hash(), 65u);
    text.assign(u"AB");
    // h = 65; h ^ ((65 << 5) + (65 >> 2) + 66) = 65 ^ 2162
    EXPECT_EQ(text.hash(), static_cast<uint32_t>(65 ^ 2162));
}

TEST(WideTextTest, CopiesAreIndependentAndNullIsAbsent)
{
    CWideText text;
    text.assign(u"one");
    // Copied before text is set to null; if both shared their units, "one" would be lost here.
    CWideText copy = text;
    text.assign(nullptr);
    EXPECT_TRUE(text.isAbsent());
    EXPECT_EQ(text.getLength(), 0);
    EXPECT_EQ(std::u16string(copy.get()), u"one");
}

} // namespace
} // namespace chf::test
