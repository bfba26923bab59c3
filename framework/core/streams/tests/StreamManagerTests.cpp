/*
 * Tests how CStreamManager passes open requests on to its registered factories, and how streams
 * copy into each other. The factory below serves a single scheme from memory and counts its
 * lookups, so a test can tell not only which factory delivered a stream but also which ones were
 * asked. The copy tests need no manager and work directly on memory and buffered streams.
 */
#include "orvo/BufferedStream.h"
#include "orvo/Exceptions.h"
#include "orvo/MemoryStreams.h"
#include "orvo/StreamManager.h"
#include "orvo/URI.h"

#include <gtest/gtest.h>

#include <string>

using namespace orvo;

namespace {

// Opens memory streams for the URIs of one scheme and counts its lookups.
class CSchemeFactory : public CObject, public virtual IStreamFactory {
public:
    // Stores the bare pointers, so both texts must outlive the factory; the fixture passes string
    // literals.
    CSchemeFactory(const char* scheme, const char* content) : m_scheme(scheme), m_content(content) {}

    // Public so that tests can read it. Each open variant goes through its try variant, so either
    // kind of call adds exactly one.
    int lookups = 0;

    P<IInStream> tryOpenInStream(const IURI* uri, std::int32_t) override { return open(uri); }
    P<IInStream> openInStream(const IURI* uri, std::int32_t s) override
    {
        return requireStream(tryOpenInStream(uri, s), uri);
    }
    P<IResetableInStream> tryOpenResetableInStream(const IURI* uri, std::int32_t) override
    {
        return open(uri);
    }
    P<IResetableInStream> openResetableInStream(const IURI* uri, std::int32_t s) override
    {
        return requireStream(tryOpenResetableInStream(uri, s), uri);
    }
    P<ISeekableInStream> tryOpenSeekableInStream(const IURI* uri, std::int32_t) override { return open(uri); }
    P<ISeekableInStream> openSeekableInStream(const IURI* uri, std::int32_t s) override
    {
        return requireStream(tryOpenSeekableInStream(uri, s), uri);
    }
    P<IOutStream> tryOpenOutStream(const IURI* uri, std::int32_t, std::int32_t, bool) override
    {
        // The numeric and boolean arguments are ignored: an output stream also starts on a block
        // built from the content.
        return open(uri);
    }
    P<IOutStream> openOutStream(const IURI* uri, std::int32_t s, std::int32_t c, bool d) override
    {
        return requireStream(tryOpenOutStream(uri, s, c, d), uri);
    }
    P<IResetableOutStream> tryOpenResetableOutStream(const IURI* uri, std::int32_t, std::int32_t,
                                                     bool) override
    {
        return open(uri);
    }
    P<IResetableOutStream> openResetableOutStream(const IURI* uri, std::int32_t s, std::int32_t c,
                                                  bool d) override
    {
        return requireStream(tryOpenResetableOutStream(uri, s, c, d), uri);
    }
    P<ISeekableOutStream> tryOpenSeekableOutStream(const IURI* uri, std::int32_t, std::int32_t, bool) override
    {
        return open(uri);
    }
    P<ISeekableOutStream> openSeekableOutStream(const IURI* uri, std::int32_t s, std::int32_t c,
                                                bool d) override
    {
        return requireStream(tryOpenSeekableOutStream(uri, s, c, d), uri);
    }
    P<IIOStream> tryOpenIOStream(const IURI* uri, std::int32_t, std::int32_t, bool) override
    {
        return open(uri);
    }
    P<IIOStream> openIOStream(const IURI* uri, std::int32_t s, std::int32_t c, bool d) override
    {
        return requireStream(tryOpenIOStream(uri, s, c, d), uri);
    }
    P<IResetableIOStream> tryOpenResetableIOStream(const IURI* uri, std::int32_t, std::int32_t, bool) override
    {
        return open(uri);
    }
    P<IResetableIOStream> openResetableIOStream(const IURI* uri, std::int32_t s, std::int32_t c,
                                                bool d) override
    {
        return requireStream(tryOpenResetableIOStream(uri, s, c, d), uri);
    }
    P<ISeekableIOStream> tryOpenSeekableIOStream(const IURI* uri, std::int32_t, std::int32_t, bool) override
    {
        return open(uri);
    }
    P<ISeekableIOStream> openSeekableIOStream(const IURI* uri, std::int32_t s, std::int32_t c,
                                              bool d) override
    {
        return requireStream(tryOpenSeekableIOStream(uri, s, c, d), uri);
    }

private:
    // Serves all the overrides, since CMemoryIOStream converts to every stream interface that they
    // return.
    P<CMemoryIOStream> open(const IURI* uri)
    {
        // Counts before the scheme is checked, so a refused URI is a lookup too; the order test
        // relies on this.
        ++lookups;
        if (!uri->hasScheme(String(m_scheme))) {
            return nullptr;
        }
        // Builds a new block for each stream. Its size leaves out the terminating zero: 5 bytes
        // for "first".
        P<IMemoryBlock> block(
            new CMemoryBlock(static_cast<std::int32_t>(std::string(m_content).size()), m_content), takeOver);
        return P<CMemoryIOStream>(new CMemoryIOStream(block.get(), uri), takeOver);
    }

    const char* m_scheme;
    const char* m_content;
};

std::string readAll(IInStream& stream)
{
    std::string content;
    char buffer[16];
    // Appends exactly the n bytes read, as the buffer has no terminating zero. "second" takes one
    // read of 6 bytes, and the next read, which returns nothing, ends the loop.
    for (std::int32_t n = stream.read(buffer, 16); n > 0; n = stream.read(buffer, 16)) {
        content.append(buffer, static_cast<std::size_t>(n));
    }
    return content;
}

// GoogleTest creates a new fixture for every test, so each one starts with no registered factory
// and with both counters at 0. The URIs are opaque, with the scheme "one" or "two" and the path
// "x", which is enough because the factories look only at the scheme.
class StreamManagerTest : public ::testing::Test {
protected:
    P<CStreamManager> manager{new CStreamManager(), takeOver};
    P<CSchemeFactory> first{new CSchemeFactory("one", "first"), takeOver};
    P<CSchemeFactory> second{new CSchemeFactory("two", "second"), takeOver};
    CURI oneURI{String("one:x")};
    CURI twoURI{String("two:x")};
};

} // namespace

TEST_F(StreamManagerTest, WithoutFactoriesNothingOpens)
{
    // The try variants report failure with a null stream, the others with an exception. Input,
    // output and combined streams are each covered.
    EXPECT_FALSE(manager->tryOpenInStream(&oneURI, 1));
    EXPECT_FALSE(manager->tryOpenSeekableIOStream(&oneURI, 0, 2, false));
    EXPECT_THROW(manager->openInStream(&oneURI, 1), CFileNotFoundError);
    EXPECT_THROW(manager->openOutStream(&oneURI, 0, 2, false), CFileNotFoundError);
    EXPECT_THROW(manager->openResetableIOStream(&oneURI, 0, 2, false), CFileNotFoundError);
}

TEST_F(StreamManagerTest, FactoriesAreAskedInRegistrationOrder)
{
    manager->registerFactory(first.get());
    manager->registerFactory(second.get());
    P<IInStream> stream = manager->openInStream(&twoURI, 1);
    EXPECT_EQ(readAll(*stream), "second");
    // The first factory was asked and refused the scheme "two" before the second one delivered, so
    // both counters stand at 1.
    EXPECT_EQ(first->lookups, 1);
    EXPECT_EQ(second->lookups, 1);

    P<ISeekableInStream> fromFirst = manager->openSeekableInStream(&oneURI, 1);
    EXPECT_EQ(readAll(*fromFirst), "first");
    // Still 1: the first factory served this URI, so the search ended before reaching the second.
    EXPECT_EQ(second->lookups, 1);
}

TEST_F(StreamManagerTest, RegisteringTwiceAndUnregisteringOnceLeavesOneEntry)
{
    manager->registerFactory(first.get());
    manager->registerFactory(first.get());
    // Each registration adds its own entry, and unregistering removes just one of them.
    manager->unregisterFactory(first.get());
    EXPECT_EQ(manager->getFactoryCount(), 1);
    // This factory was never registered; removing it must neither fail nor touch the entry of the
    // other.
    manager->unregisterFactory(second.get());
    EXPECT_EQ(manager->getFactoryCount(), 1);
    // The remaining entry must still work, not merely be counted.
    EXPECT_TRUE(manager->tryOpenIOStream(&oneURI, 0, 2, false));
    manager->unregisterFactory(first.get());
    EXPECT_EQ(manager->getFactoryCount(), 0);
}

TEST(StreamCopyTest, CopyToUsesItsOwnBufferWhenNoneIsGiven)
{
    P<IMemoryBlock> block(new CMemoryBlock(10000), takeOver);
    for (std::int32_t i = 0; i < block->getSize(); ++i) {
        // The cast keeps the value modulo 256, so index 37 gives 259 and stores 3. Neighbouring
        // bytes differ, which lets the comparison notice lost or repeated ones.
        block->getData()[i] = static_cast<std::uint8_t>(i * 7);
    }
    CMemoryIOStream input(block.get());
    CMemoryIOStream output;
    // A null buffer asks copyTo to provide one of the given size. 10000 bytes take two full rounds
    // of 4096 and a last one of 1808, so a partly filled buffer is covered too.
    input.copyTo(&output, nullptr, 4096);
    EXPECT_EQ(output.getBlock()->compare(block.get()), 0);
    // With neither a buffer nor a size there is nothing to copy through, so the call must be
    // rejected.
    EXPECT_THROW(input.copyTo(&output, nullptr, 0), CInvalidArgError);
}

TEST(StreamCopyTest, CopyStopsWhenAnInputThatIsNotAtItsEndGivesNothing)
{
    CBufferedIOStream input;
    input.write("abc", 3);
    CMemoryIOStream output;
    char buffer[2];
    // The buffer is smaller than the content, so the three bytes arrive as 2 and 1 before a read
    // gives nothing.
    input.copyTo(&output, buffer, 2);
    // The emptied input does not report its end, so a copy that waited for isAtEnd would never
    // finish; it has to stop at the empty read.
    EXPECT_FALSE(input.isAtEnd());
    EXPECT_EQ(output.getSize(), 3);

    CMemoryIOStream source(P<IMemoryBlock>(new CMemoryBlock(2, "de"), takeOver).get());
    // Copies the other way, with the buffered stream as the target and no buffer given.
    input.writeFrom(&source, nullptr, 16);
    // Only "de" is counted, because the copy above has already taken "abc" out of the stream.
    EXPECT_EQ(input.getSize(), 2);
}
