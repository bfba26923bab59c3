/*
 * Edits chunk files through open streams and iterators, then checks both the live objects and the
 * resulting bytes. Each chunk test keeps several children open, changes the data through one of
 * them and checks that the others have followed the move or been detached. It then releases every
 * child and the file before it compares the memory with nestedFileWith(), because headers may hold
 * old lengths until then. The last two tests use the same space operations on a plain memory
 * stream.
 */
#include "ChunkFixtures.h"

#include <gtest/gtest.h>

#include <exception>
#include <vector>

namespace chf::test {
namespace {

// nestedFile() with other payloads, built independently for comparison.
std::string nestedFileWith(const std::string& a, const std::string& in1, const std::string& in2,
                           bool withNest = true)
{
    langpack::ChunkBuilder file("TESTFILE");
    file.begin("aaaa");
    file.putBytes(a);
    file.end();
    // Without 'nest' the arguments in1 and in2 go unused.
    if (withNest) {
        file.begin("nest");
        file.begin("in_1");
        file.putBytes(in1);
        file.end();
        file.begin("in_2");
        file.putBytes(in2);
        file.end();
        file.end();
    }
    file.begin("bbbb");
    file.end();
    return file.finish();
}

TEST(ChunkWriteTest, WritingPastANestedPayloadGrowsEveryEnclosingChunk)
{
    OpenFile open(nestedFile());
    ASSERT_TRUE(open.file->next());
    ASSERT_TRUE(open.file->next());
    auto nest = open.file->openIterator();
    ASSERT_TRUE(nest->next());
    auto in1 = nest->openStream();
    ASSERT_TRUE(nest->next());
    auto in2 = nest->openStream();

    in1->setPosition(1);
    // Writing starts at the end of the 1-byte payload, so both bytes are growth: 'in_1' goes from
    // 1 to 3, 'nest' from 27 to 29, and the file grows by 2.
    in1->write("++", 2);
    EXPECT_EQ(in1->getSize(), 3);
    EXPECT_EQ(nest->getSize(), 12 + 3 + 12 + 2);
    // The file's getSize() leaves out its 16-byte header, hence the subtraction.
    EXPECT_EQ(open.file->getSize(), static_cast<int64_t>(nestedFile().size()) - 16 + 2);
    EXPECT_EQ(readAll(*in2), "yz") << "a later sibling moves with the insertion";

    // The walk sees the grown length before the header has been written.
    nest->rewind();
    ASSERT_TRUE(nest->next());
    EXPECT_EQ(nest->getLength(), 3);

    // An open child keeps its holders alive, so all of them have to go before the bytes are
    // compared.
    in1.reset();
    in2.reset();
    nest.reset();
    open.file.reset();
    EXPECT_EQ(open.memory->view(), nestedFileWith("hello", "x++", "yz"));
}

TEST(ChunkWriteTest, GrowingAChunkMovesOpenSiblingsAndTheCurrentHeader)
{
    OpenFile open(nestedFile());
    ASSERT_TRUE(open.file->next());
    auto a = open.file->openStream();
    ASSERT_TRUE(open.file->next());
    auto nest = open.file->openIterator();
    ASSERT_TRUE(open.file->next()); // 'bbbb' is current
    auto b = open.file->openStream();

    a->setPosition(5);
    a->write(", world", 7);
    // The 7 added bytes also shift the header of 'bbbb'. An iterator that kept the old offset
    // would look for the next header in the wrong place.
    EXPECT_FALSE(open.file->next()) << "the walk goes on after the moved 'bbbb'";
    ASSERT_TRUE(nest->next());
    EXPECT_EQ(readAll(*nest->openStream()), "x");
    EXPECT_EQ(b->getSize(), 0);

    open.file->rewind();
    std::vector<int64_t> lengths;
    while (open.file->next())
        lengths.push_back(open.file->getLength());
    // 'aaaa' has 5 + 7 = 12 bytes, and 'nest' still has 12 + 1 + 12 + 2 = 27.
    EXPECT_EQ(lengths, (std::vector<int64_t>{12, 27, 0}));

    a.reset();
    nest.reset();
    b.reset();
    open.file.reset();
    EXPECT_EQ(open.memory->view(), nestedFileWith("hello, world", "x", "yz"));
}

TEST(ChunkWriteTest, InsertAndRemoveSpaceInsideAPayload)
{
    OpenFile open(nestedFile());
    ASSERT_TRUE(open.file->next());
    ASSERT_TRUE(open.file->next());
    auto nest = open.file->openIterator();
    ASSERT_TRUE(nest->next());
    ASSERT_TRUE(nest->next());
    auto in2 = nest->openStream();

    in2->setPosition(1);
    // The position stays at 1, before the new gap, so the 3-byte write fills the gap exactly and
    // 'z' is kept.
    in2->insertSpace(3);
    in2->write("abc", 3);
    EXPECT_EQ(readAll(*in2), "yabcz");
    in2->setPosition(0);
    in2->removeSpace(2);
    EXPECT_EQ(readAll(*in2), "bcz");
    EXPECT_EQ(nest->getSize(), 12 + 1 + 12 + 3);

    in2->setPosition(1);
    // From position 1 only 2 of the 3 bytes are left, so nothing is removed.
    EXPECT_THROW(in2->removeSpace(3), CChunkError) << "removal past the payload";
    EXPECT_THROW(in2->insertSpace(-1), CChunkError);
    EXPECT_EQ(readAll(*in2), "bcz");

    in2.reset();
    nest.reset();
    open.file.reset();
    EXPECT_EQ(open.memory->view(), nestedFileWith("hello", "x", "bcz"));
}

TEST(ChunkWriteTest, RemovingACurrentChunkDetachesItsOpenStreams)
{
    OpenFile open(nestedFile());
    ASSERT_TRUE(open.file->next());
    ASSERT_TRUE(open.file->next());
    auto nest = open.file->openIterator();
    ASSERT_TRUE(nest->next());
    auto in1 = nest->openStream();

    open.file->setPosition(12 + 5); // the header of 'nest'
    // Positions here count from the first chunk header, so 17 lies just behind 'aaaa'. The count
    // covers the header and payload of 'nest', 12 + 27 = 39 bytes.
    open.file->removeSpace(12 + open.file->getLength());
    EXPECT_EQ(open.file->getId(), 0) << "the removed chunk is no longer current";
    EXPECT_TRUE(nest->isDetached());
    EXPECT_TRUE(in1->isDetached());
    // The bytes 'in_1' stood on are gone; a detached stream refuses the write, which would
    // otherwise land in other data.
    EXPECT_THROW(in1->write("!", 1), CChunkError);
    ASSERT_TRUE(open.file->next());
    EXPECT_EQ(open.file->getId(), makeChunkId("bbbb"));

    in1.reset();
    nest.reset();
    open.file.reset();
    EXPECT_EQ(open.memory->view(), nestedFileWith("hello", "", "", false));
}

TEST(BaseStreamTest, InsertAndRemoveSpaceMoveDataAcrossCopyBlocks)
{
    std::string original(200000, '\0');
    // i * 7 alone repeats every 256 bytes. Adding i / 251 breaks that period, so data moved to a
    // wrong multiple of 256 does not match by chance.
    for (size_t i = 0; i < original.size(); ++i)
        original[i] = static_cast<char>(i * 7 + i / 251);
    auto memory = CMemoryStream::create(original);

    memory->setPosition(1000);
    // The 199000 bytes behind the position move up by 70000, so their old and new places overlap.
    // A copy in blocks from the front would overwrite bytes not yet moved.
    memory->insertSpace(70000);
    ASSERT_EQ(memory->getSize(), 270000);
    EXPECT_EQ(memory->getPosition(), 1000);
    EXPECT_EQ(memory->view().substr(0, 1000), original.substr(0, 1000));
    // The data resumes at 1000 + 70000; what the gap itself holds is not checked.
    EXPECT_EQ(memory->view().substr(71000), original.substr(1000));

    memory->removeSpace(70000);
    EXPECT_EQ(memory->view(), original);

    memory->setPosition(original.size());
    memory->insertSpace(5);
    EXPECT_EQ(memory->getSize(), 200005) << "insertion at the end extends the stream";
}

TEST(BaseStreamTest, RefusesCountsOutsideTheStream)
{
    auto memory = CMemoryStream::create("0123456789");
    memory->setPosition(8);
    EXPECT_THROW(memory->removeSpace(3), CChunkError);
    EXPECT_THROW(memory->removeSpace(-1), CChunkError);
    EXPECT_THROW(memory->insertSpace(-1), CChunkError);
    // The size is 10, so extend() is given a smaller size and truncate() a larger one. Unlike a
    // chunk stream, this stream refuses a negative position at once.
    EXPECT_THROW(memory->extend(5), std::exception);
    EXPECT_THROW(memory->truncate(11), std::exception);
    EXPECT_THROW(memory->setPosition(-1), CChunkError);
    EXPECT_EQ(memory->view(), "0123456789");
}

} // namespace
} // namespace chf::test
