#include "orvo/BufferedStream.h"
#include "orvo/Exceptions.h"
#include "orvo/MemoryStreams.h"
#include "orvo/URI.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace orvo;

namespace {

P<CMemoryIOStream> streamOver(const std::string& bytes)
{
    P<IMemoryBlock> block(new CMemoryBlock(static_cast<std::int32_t>(bytes.size()), bytes.data()), takeOver);
    return P<CMemoryIOStream>(new CMemoryIOStream(block.get()), takeOver);
}

std::string contentOf(const CMemoryIOStream& stream)
{
    const IMemoryBlock* block = stream.getBlock();
    return std::string(reinterpret_cast<const char*>(block->getData()),
                       static_cast<std::size_t>(block->getSize()));
}

std::string readSome(IInStream& stream, std::int32_t count)
{
    std::string buffer(static_cast<std::size_t>(count), '\0');
    std::int32_t n = stream.read(buffer.data(), count);
    buffer.resize(static_cast<std::size_t>(n));
    return buffer;
}

} // namespace

TEST(StreamMemoryTest, ReadIsCutToTheBytesThere)
{
    P<CMemoryIOStream> stream = streamOver("0123456789");
    EXPECT_EQ(stream->getSize(), 10);
    EXPECT_EQ(stream->getPosition(), 0);
    EXPECT_EQ(readSome(*stream, 20), "0123456789");
    EXPECT_TRUE(stream->isAtEnd());
    EXPECT_EQ(readSome(*stream, 5), "");
}

TEST(StreamMemoryTest, WritingOverwritesInTheMiddleAndAppendsAtTheEnd)
{
    P<CMemoryIOStream> stream = streamOver("0123456789");
    stream->seekTo(8);
    stream->write("abcd", 4);
    EXPECT_EQ(stream->getSize(), 12);
    stream->seekTo(2);
    stream->write("X", 1);
    EXPECT_EQ(stream->getSize(), 12);
    EXPECT_EQ(contentOf(*stream), "01X34567abcd");
    EXPECT_EQ(stream->getPosition(), 3);
}

TEST(StreamMemoryTest, CapacityAtLeastDoublesWhileAppending)
{
    P<CMemoryIOStream> stream(new CMemoryIOStream(), takeOver);
    int growths = 0;
    std::int32_t capacity = stream->getBlock()->getCapacity();
    for (int i = 0; i < 4096; ++i) {
        stream->write("x", 1);
        if (stream->getBlock()->getCapacity() != capacity) {
            ++growths;
            capacity = stream->getBlock()->getCapacity();
        }
    }
    EXPECT_EQ(stream->getSize(), 4096);
    EXPECT_LE(growths, 14);
}

TEST(StreamMemoryTest, SeeksStayBetweenStartAndSize)
{
    P<CMemoryIOStream> stream = streamOver("0123456789ab");
    stream->seekTo(12);
    EXPECT_TRUE(stream->isAtEnd());
    for (std::int64_t offset : {13, -1}) {
        stream->seekTo(5);
        EXPECT_THROW(stream->seekTo(offset), CInvalidArgError) << offset;
        EXPECT_EQ(stream->getPosition(), 5);
    }
    stream->seekFromEnd(-2);
    EXPECT_EQ(stream->getPosition(), 10);
    stream->seekBy(-4);
    EXPECT_EQ(stream->getPosition(), 6);
    EXPECT_THROW(stream->seekBy(7), CInvalidArgError);
}

TEST(StreamMemoryTest, FullyOperationsThrowAtTheEndAfterConsuming)
{
    P<CMemoryIOStream> stream = streamOver("0123456789");
    stream->seekTo(6);
    char buffer[10];
    EXPECT_THROW(stream->readFully(buffer, 10), CEndOfStreamError);
    EXPECT_EQ(stream->getPosition(), 10);
    stream->seekTo(6);
    EXPECT_THROW(stream->skipFully(10), CEndOfStreamError);
    EXPECT_EQ(stream->getPosition(), 10);
    stream->seekTo(6);
    EXPECT_EQ(stream->skip(100), 4);
}

TEST(StreamMemoryTest, ClosedStreamRefusesWorkButAnswersQuestions)
{
    P<CMemoryIOStream> stream = streamOver("0123");
    stream->close();
    char buffer[4];
    std::vector<std::pair<const char*, std::function<void()>>> refused = {
        {"read", [&] { stream->read(buffer, 1); }},
        {"write", [&] { stream->write("x", 1); }},
        {"skip", [&] { stream->skip(1); }},
        {"flush", [&] { stream->flush(); }},
        {"mark", [&] { stream->mark(); }},
        {"seekTo", [&] { stream->seekTo(0); }},
        {"seekFromEnd", [&] { stream->seekFromEnd(0); }},
    };
    for (const auto& [name, operation] : refused) {
        EXPECT_THROW(operation(), CStreamClosedError) << name;
    }
    EXPECT_TRUE(stream->isClosed());
    EXPECT_EQ(stream->getSize(), 4);
    EXPECT_EQ(stream->getPosition(), 0);
    EXPECT_FALSE(stream->isAtEnd());
}

TEST(StreamMemoryTest, MarkersReturnToTheirPositionAndRefuseOthers)
{
    P<CMemoryIOStream> stream = streamOver("0123456789");
    stream->seekTo(3);
    P<IStreamMarker> marker = stream->mark();
    stream->seekTo(9);
    stream->reset(marker.get());
    EXPECT_EQ(stream->getPosition(), 3);

    class CForeignMarker : public CObject, public virtual IStreamMarker {
    public:
        void invalidate() override {}
    };
    P<IStreamMarker> foreign(new CForeignMarker(), takeOver);
    EXPECT_THROW(stream->reset(foreign.get()), CCastError);
    EXPECT_THROW(stream->reset(nullptr), CInvalidArgError);
}

TEST(StreamMemoryTest, SharedBlockAndURI)
{
    P<IMemoryBlock> block(new CMemoryBlock(), takeOver);
    CURI uri(String("mem:one"));
    {
        P<CMemoryIOStream> stream(new CMemoryIOStream(block.get(), &uri), takeOver);
        stream->write("abc", 3);
        P<IURI> streamURI = stream->getURI();
        ASSERT_TRUE(streamURI);
        EXPECT_NE(streamURI.get(), static_cast<IURI*>(&uri));
        stream->close();
    }
    EXPECT_EQ(block->getSize(), 3);
    P<CMemoryIOStream> plain(new CMemoryIOStream(), takeOver);
    EXPECT_FALSE(plain->getURI());
}

TEST(StreamBufferedTest, ReadsConsumeWritesInOrder)
{
    CBufferedIOStream stream;
    stream.write("abc", 3);
    stream.write("de", 2);
    EXPECT_EQ(readSome(stream, 4), "abcd");
    EXPECT_EQ(stream.getSize(), 1);
    EXPECT_EQ(readSome(stream, 10), "e");
    EXPECT_EQ(readSome(stream, 10), "");
    EXPECT_FALSE(stream.isAtEnd());
    stream.close();
    EXPECT_TRUE(stream.isAtEnd());
}

TEST(StreamBufferedTest, ClosedStreamStillGivesWhatItHolds)
{
    CBufferedIOStream stream;
    stream.write("xyz", 3);
    stream.close();
    EXPECT_TRUE(stream.isAtEnd());
    EXPECT_TRUE(stream.isClosed());
    EXPECT_EQ(readSome(stream, 10), "xyz");
}

TEST(StreamBufferedTest, ClearDropsEverything)
{
    CBufferedIOStream stream;
    stream.write("abc", 3);
    EXPECT_EQ(readSome(stream, 1), "a");
    stream.clear();
    EXPECT_EQ(stream.getSize(), 0);
    stream.write("z", 1);
    EXPECT_EQ(readSome(stream, 5), "z");
}

TEST(StreamBufferedTest, FullyOperationsThrowBeyondTheBytesHeld)
{
    CBufferedIOStream stream;
    stream.write("abc", 3);
    stream.write("", 0);
    char buffer[8];
    EXPECT_THROW(stream.readFully(buffer, 5), CEndOfStreamError);
    EXPECT_EQ(std::string(buffer, 3), "abc");
    EXPECT_EQ(stream.getSize(), 0);
    stream.write("de", 2);
    EXPECT_THROW(stream.skipFully(3), CEndOfStreamError);
    stream.write("fgh", 3);
    EXPECT_EQ(stream.skip(2), 2);
    EXPECT_EQ(readSome(stream, 5), "h");
}
