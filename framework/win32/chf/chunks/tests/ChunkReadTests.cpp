/*
 * Reads chunk files held in memory and checks what iterators and payload streams report and
 * refuse. Most tests build their bytes with nestedFile(), ChunkBuilder or le64(), open them
 * through OpenFile and call next() before opening a child, because openStream() and openIterator()
 * act on the current chunk. Damaged lengths go through one parameterized test, which expects a
 * CChunkError either from open or after a set number of good chunks in a depth-first walk.
 */
#include "ChunkFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace chf::test {
namespace {

// Uses the iterator up: afterwards it stands past the last chunk, and the caller needs rewind() to
// walk again.
std::vector<std::string> idsOf(CChunkIterator& chunks)
{
    std::vector<std::string> ids;
    while (chunks.next())
        ids.push_back(chunkIdText(chunks.getId()));
    return ids;
}

TEST(ChunkIdTest, ValueIsLittleEndianAndTextEscapesBytes)
{
    // The first character is the lowest byte: 'l' 0x6C, 'a' 0x61, 'n' 0x6E and 'g' 0x67 give
    // 0x676E616C.
    EXPECT_EQ(makeChunkId("lang"), 0x676E616C);
    EXPECT_EQ(makeChunkId("STMP"), 0x504D5453);
    EXPECT_EQ(chunkIdText(makeChunkId("data")), "data");
    // Bytes come out lowest first: 0x41 and 0x42 print as "AB", while 0xFF and 0x00 become hex
    // escapes.
    EXPECT_EQ(chunkIdText(0x00FF4241), "AB\\xFF\\x00");
}

TEST(ChunkFileTest, WalksTopLevelChunksInFileOrderAndRewinds)
{
    OpenFile open(nestedFile());
    EXPECT_STREQ(open.file->getSignature(), "TESTFILE");
    // The first chunk header follows the 8-byte signature and the 8-byte file length.
    EXPECT_EQ(open.file->getStart(), 16);
    EXPECT_EQ(idsOf(*open.file), (std::vector<std::string>{"aaaa", "nest", "bbbb"}));
    EXPECT_FALSE(open.file->next()) << "next after the end stays false";
    EXPECT_EQ(open.file->getId(), 0);

    open.file->rewind();
    ASSERT_TRUE(open.file->next());
    EXPECT_EQ(open.file->getId(), makeChunkId("aaaa"));
    EXPECT_EQ(open.file->getLength(), 5);
}

TEST(ChunkFileTest, OpensStreamsAndNestedIterators)
{
    OpenFile open(nestedFile());
    ASSERT_TRUE(open.file->next());
    EXPECT_EQ(readAll(*open.file->openStream()), "hello");

    ASSERT_TRUE(open.file->next());
    auto nested = open.file->openIterator();
    ASSERT_TRUE(nested->next());
    EXPECT_EQ(nested->getId(), makeChunkId("in_1"));
    EXPECT_EQ(readAll(*nested->openStream()), "x");
    ASSERT_TRUE(nested->next());
    auto inner = nested->openStream();
    EXPECT_EQ(readAll(*inner), "yz");
    EXPECT_FALSE(nested->next());

    // Open children keep their holders alive after the caller lets go.
    open.file.reset();
    nested.reset();
    EXPECT_EQ(readAll(*inner), "yz");
}

TEST(ChunkFileTest, OpeningWithoutCurrentChunkIsRefused)
{
    OpenFile open(nestedFile());
    // A newly opened iterator stands before the first chunk, so there is nothing to open until
    // next() has returned true.
    EXPECT_THROW(open.file->openStream(), CChunkError);
    EXPECT_THROW(open.file->openIterator(), CChunkError);
}

TEST(ChunkFileTest, ShortSignatureIsNulPadded)
{
    langpack::ChunkBuilder builder("AB");
    OpenFile open(builder.finish());
    // Nine bytes are compared: the eight of the signature and the NUL that ends it as a C string.
    EXPECT_EQ(std::memcmp(open.file->getSignature(), "AB\0\0\0\0\0\0\0", 9), 0);

    // Bytes after an embedded NUL are dropped.
    std::string bytes = std::string("AB\0CDEFG", 8) + le64(0);
    OpenFile embedded(bytes);
    EXPECT_EQ(std::memcmp(embedded.file->getSignature(), "AB\0\0\0\0\0\0\0", 9), 0);
}

TEST(ChunkFileTest, EmptyFileHasNoChunks)
{
    OpenFile open(std::string("EMPTYSIG") + le64(0));
    EXPECT_FALSE(open.file->next());
}

TEST(ChunkFileTest, LeftoverBytesShorterThanAHeaderEndTheWalk)
{
    langpack::ChunkBuilder builder("TESTFILE");
    builder.begin("only");
    builder.end();
    builder.putBytes("12345678901"); // 11 bytes: no room for another header
    OpenFile open(builder.finish());
    // A chunk header takes 12 bytes, 4 for the id and 8 for the length. The 11 left over lie
    // inside the file length, yet next() returns false instead of throwing.
    EXPECT_EQ(idsOf(*open.file), std::vector<std::string>{"only"});
}

TEST(ChunkFileTest, TrailingBytesAfterTheFileLengthAreIgnored)
{
    OpenFile open(std::string("TESTFILE") + le64(0) + "garbage beyond the chunks");
    EXPECT_FALSE(open.file->next());
}

TEST(ChunkStreamTest, ReadPastThePayloadIsRefusedAndLeavesThePosition)
{
    OpenFile open(nestedFile());
    ASSERT_TRUE(open.file->next());
    auto stream = open.file->openStream();
    char buffer[8];
    stream->read(buffer, 3);
    // The payload has 5 bytes and 3 are read, so asking for 3 more is refused as a whole, not
    // shortened. The position stays at 3, and the next read still gets "lo".
    EXPECT_THROW(stream->read(buffer, 3), CChunkError);
    EXPECT_EQ(stream->getPosition(), 3);
    stream->read(buffer, 2);
    EXPECT_EQ(std::string(buffer, 2), "lo");

    // Setting a position outside the payload is accepted; the read is what throws. At 6 in a
    // 5-byte payload even a read of 0 bytes is refused.
    stream->setPosition(-1);
    EXPECT_THROW(stream->read(buffer, 1), CChunkError);
    stream->setPosition(6);
    EXPECT_THROW(stream->read(buffer, 0), CChunkError);
}

// Every kind of length that does not fit its data is refused at the point where it is met.
struct BadFile {
    const char* name;
    std::string bytes;
    int chunksBeforeError; // -1: refused by open
};

std::vector<BadFile> badFiles()
{
    const std::string chunkHeader = "abcd";
    // The 12 in the sums is a chunk header. In ChunkLengthPastTheFile the file length of 16 leaves
    // 4 bytes after the header, but the chunk claims 5. In ChunkLengthPastTheParent 'nest' holds
    // 13 bytes, which leaves 1 for 'in_1', and that claims 2; the "abc" behind it would satisfy a
    // check made against the file end alone.
    return {
        {"Empty", "", -1},
        {"SignatureTruncated", "TESTF", -1},
        {"LengthTruncated", "TESTFILE\x01\x00\x00", -1},
        {"FileLengthPastTheData", "TESTFILE" + le64(13) + chunkHeader + le64(0), -1},
        {"FileLengthHuge", "TESTFILE" + le64(~0ull), -1},
        {"FileLengthNegativeAsSigned", "TESTFILE" + le64(1ull << 63), -1},
        {"ChunkLengthPastTheFile", "TESTFILE" + le64(12 + 4) + chunkHeader + le64(5) + "1234", 0},
        {"ChunkLengthHuge", "TESTFILE" + le64(12) + chunkHeader + le64(~0ull), 0},
        {"ChunkLengthPastTheParent",
         "TESTFILE" + le64(12 + 12 + 1 + 3) + "nest" + le64(13) + "in_1" + le64(2) + "x" + "abc", 1},
        {"SecondChunkPastTheFile", "TESTFILE" + le64(12 + 12) + chunkHeader + le64(0) + chunkHeader + le64(1),
         1},
    };
}

class BadFileTest : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadFileTest, IsRefusedWithChunkError)
{
    const BadFile& bad = GetParam();
    auto memory = CMemoryStream::create(bad.bytes);
    if (bad.chunksBeforeError < 0) {
        EXPECT_THROW(CChunkFile::open(memory.get()), CChunkError);
        return;
    }
    auto file = CChunkFile::open(memory.get());
    int chunks = 0;
    // Walk depth-first; the bad length must be met after the expected number of good chunks.
    std::vector<Ref<CChunkIterator>> stack;
    // Borrowed pointer: the iterator belongs to file or to the top of stack, so it must be set
    // anew after each push and pop.
    CChunkIterator* current = file.get();
    try {
        for (;;) {
            if (current->next()) {
                // Counted only once next() has succeeded, so the chunk with the bad length is left
                // out of the total.
                ++chunks;
                if (current->getId() == makeChunkId("nest")) {
                    stack.push_back(current->openIterator());
                    current = stack.back().get();
                }
            } else if (!stack.empty()) {
                stack.pop_back();
                current = stack.empty() ? file.get() : stack.back().get();
            } else {
                // FAIL() returns from the test, which also ends the endless loop when no error is
                // met.
                FAIL() << "the whole file was accepted";
            }
        }
    } catch (const CChunkError& error) {
        // Checking the wording ties the error to a length that does not fit, since other faults
        // throw CChunkError too.
        EXPECT_NE(std::string(error.what()).find("runs past"), std::string::npos) << error.what();
    }
    EXPECT_EQ(chunks, bad.chunksBeforeError);
}

INSTANTIATE_TEST_SUITE_P(Lengths, BadFileTest, ::testing::ValuesIn(badFiles()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace chf::test
