// The fuzz walk over systematically damaged files, so every build exercises it.

#include "ChunkFixtures.h"
#include "ChunkWalk.h"
#include "LanguagePack.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace chf::test {
namespace {

// Gives the mutations two kinds of input: plain nested chunks, and a string table with counted
// texts.
std::vector<std::string> fixtures()
{
    std::ifstream in(std::string(CHF_TEST_DATA_DIR) + "/example-de.txt", std::ios::binary);
    std::ostringstream source;
    source << in.rdbuf();
    return {nestedFile(), langpack::writeLanguagePack(langpack::parseLanguagePackSource(source.str()))};
}

// Damaged input is expected to show up as refusals in the walk's result, so an exception leaving
// either call fails the calling test.
void walkAndEdit(const std::string& bytes)
{
    fuzz::walkChunkFile(bytes);
    fuzz::checkGrowAndShrink(bytes);
}

TEST(MutationTest, IntactFixturesWalkWithoutRefusals)
{
    for (const std::string& bytes : fixtures()) {
        const auto result = fuzz::walkChunkFile(bytes);
        EXPECT_TRUE(result.opened);
        EXPECT_GT(result.chunks, 3u);
        EXPECT_NO_THROW(fuzz::checkGrowAndShrink(bytes));
    }
}

TEST(MutationTest, GrowingMakesRoomForANestedChunkThatDidNotFit)
{
    // 'aaaa' holds a header claiming 2 bytes with 1 left; after growing 'aaaa' by 3 it fits.
    langpack::ChunkBuilder builder("TESTFILE");
    builder.begin("aaaa");
    builder.putBytes("subc" + le64(2) + "x");
    builder.end();
    const std::string bytes = builder.finish();
    // The payload has 13 bytes and the nested header takes 12, leaving 1 for a claimed 2. Once it
    // has grown by 3 there are 4.
    EXPECT_EQ(fuzz::walkChunkFile(bytes).chunks, 1u) << "the nested chunk is refused";
    EXPECT_NO_THROW(fuzz::checkGrowAndShrink(bytes));
}

TEST(MutationTest, EveryBitFlipIsWalkedSafely)
{
    for (const std::string& original : fixtures()) {
        for (size_t bit = 0; bit < original.size() * 8; ++bit) {
            std::string bytes = original;
            // Bits count from the lowest in each byte. In nestedFile() bit 67 is 0x08 of byte 8,
            // which turns the file length from 68 into 76.
            bytes[bit / 8] = static_cast<char>(bytes[bit / 8] ^ (1 << (bit % 8)));
            ASSERT_NO_THROW(walkAndEdit(bytes)) << "bit " << bit;
        }
    }
}

TEST(MutationTest, EveryTruncationIsWalkedSafely)
{
    for (const std::string& original : fixtures()) {
        // The full size is left out because that file is intact. Any shorter cut either breaks the
        // 16-byte header or leaves fewer bytes than the file length claims.
        for (size_t size = 0; size < original.size(); ++size) {
            const auto result = fuzz::walkChunkFile(original.substr(0, size));
            EXPECT_GT(result.refusals, 0u) << "a truncated file was accepted whole at " << size;
            ASSERT_NO_THROW(fuzz::checkGrowAndShrink(original.substr(0, size))) << size;
        }
    }
}

TEST(MutationTest, OverwrittenLengthsAreWalkedSafely)
{
    // 11, 12 and 13 lie around the 12-byte chunk header; the large values lie at the signed and
    // unsigned limits of 32 and 64 bits.
    const uint64_t values[] = {
        0, 1, 11, 12, 13, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x7FFFFFFFFFFFFFFF, 0x8000000000000000, ~0ull};
    for (const std::string& original : fixtures()) {
        // Every offset is overwritten, not just those of real length fields, so ids, texts and
        // counts are hit too.
        for (size_t offset = 0; offset + 8 <= original.size(); ++offset) {
            for (uint64_t value : values) {
                std::string bytes = original;
                bytes.replace(offset, 8, le64(value));
                ASSERT_NO_THROW(walkAndEdit(bytes)) << "offset " << offset << " value " << value;
                // Text and entry counts are 32-bit.
                std::string narrow = original;
                // The low four bytes come first, so 0x80000000 is written as 00 00 00 80.
                narrow.replace(offset, 4, le64(value).substr(0, 4));
                ASSERT_NO_THROW(walkAndEdit(narrow)) << "offset " << offset << " value " << value;
            }
        }
    }
}

} // namespace
} // namespace chf::test
