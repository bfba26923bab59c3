/*
 * Runs the disk streams against real files in a temporary folder, partly through the factory and
 * partly through the process-wide functions. A test names or writes a file with the fixture, opens
 * it by URI, and then checks the stream itself or the file's content after closing. GoogleTest
 * builds a new fixture for each test, so fixed file names do not clash between tests.
 */
#include "orvo/Exceptions.h"
#include "orvo/MemoryStreams.h"
#include "orvo/Pathes.h"
#include "orvo/StreamAccess.h"
#include "orvo/URI.h"
#include "orvo/win32/CDiskStream.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace orvo;
using namespace orvo::win32;

namespace {

std::string readAll(IInStream& stream)
{
    std::string content;
    // Deliberately small, so that longer content takes several reads: the ten characters of "hello
    // disk" need at least two. A count of 0 ends the loop.
    char buffer[7];
    for (std::int32_t n = stream.read(buffer, 7); n > 0; n = stream.read(buffer, 7)) {
        content.append(buffer, static_cast<std::size_t>(n));
    }
    return content;
}

class DiskStreamTest : public ::testing::Test {
protected:
    // Names a file without creating it, which the tests for missing and new files rely on.
    P<IURI> uriOf(const std::string& name) const
    {
        std::string path = dir.file(name);
        return pathToURI(String::fromUTF8(path.data(), static_cast<int>(path.size())));
    }
    P<IURI> fileWith(const std::string& name, const std::string& content) const
    {
        dir.write(name, content);
        return uriOf(name);
    }
    std::string contentOf(const std::string& name) const { return testsupport::readFile(dir.file(name)); }

    testsupport::TempDir dir;
    CDiskStreamFactory factory;
};

} // namespace

TEST_F(DiskStreamTest, ProcessManagerOpensFileURIsFromTheStart)
{
    P<IURI> uri = fileWith("a.txt", "hello disk");
    // No factory is registered here; makeStreamManager has to do that when the manager is first
    // made.
    P<IInStream> stream = getStreamManager()->openInStream(uri.get(), kShareRead);
    EXPECT_EQ(readAll(*stream), "hello disk");
    EXPECT_TRUE(stream->isAtEnd());
    P<IURI> streamURI = stream->getURI();
    ASSERT_TRUE(streamURI);
    // Compares lengths, not text, so a different spelling of the same length would pass.
    EXPECT_EQ(streamURI->toString()->getLength(), uri->toString()->getLength());
}

TEST_F(DiskStreamTest, MissingFileThrowsFileNotFoundNamingThePath)
{
    P<IURI> uri = uriOf("missing.txt");
    try {
        openInStream(uri.get(), kShareRead);
        FAIL() << "no error";
    } catch (const CFileNotFoundError& error) {
        // The text holds a path and not a URI because uriOf has already made the paths service,
        // which installs the conversion used for error texts.
        EXPECT_EQ(std::string(error.what()), "The file '" + dir.file("missing.txt") + "' was not found.");
    }
    // Windows reports a missing parent folder with a different error code from a missing file;
    // both must end in the same exception.
    P<IURI> belowMissing = uriOf("no/such/folder.txt");
    EXPECT_THROW(factory.openInStream(belowMissing.get(), kShareRead), CFileNotFoundError);
}

TEST_F(DiskStreamTest, OnlyFileURIsAndURIsWithoutSchemeAreAccepted)
{
    CURI ftp(String("ftp://example.com/f.txt"));
    EXPECT_FALSE(factory.tryOpenInStream(&ftp, kShareRead));
    EXPECT_FALSE(factory.tryOpenSeekableIOStream(&ftp, kShareNone, kCreateOrTruncate, false));
    // The URI that gives null from the try-methods becomes an exception when it is opened through
    // the process-wide function.
    EXPECT_THROW(openInStream(&ftp, kShareRead), CFileNotFoundError);
    // A drive letter reads as a scheme; the same text after "/" has none.
    CURI drive(String("C:/dir/f.txt"));
    EXPECT_FALSE(factory.tryOpenInStream(&drive, kShareRead));
    CURI rooted(String("/C:/dir/f.txt"));
    // This URI is accepted, so the failure now comes from opening the file and throws even from a
    // try-method.
    EXPECT_THROW(factory.tryOpenInStream(&rooted, kShareRead), CFileNotFoundError);
    // The scheme is right but no path follows it, which counts as a missing file and not as a
    // foreign URI.
    CURI noPath(String("file://"));
    EXPECT_THROW(factory.tryOpenInStream(&noPath, kShareRead), CFileNotFoundError);
}

TEST_F(DiskStreamTest, ShareAndCreationCodesMapToTheSystemFlags)
{
    EXPECT_EQ(CDiskIOStream::toShareFlags(0, true), 0u);
    EXPECT_EQ(CDiskIOStream::toShareFlags(1, true), 1u);
    // The sum of read (1), write (2) and delete (4) sharing. With false as second argument the 4
    // is dropped, leaving 3; for code 1 the argument true adds nothing.
    EXPECT_EQ(CDiskIOStream::toShareFlags(2, true), 7u);
    EXPECT_EQ(CDiskIOStream::toShareFlags(2, false), 3u);
    EXPECT_EQ(CDiskIOStream::toCreationDisposition(1), winapi::OPEN_EXISTING);
    EXPECT_EQ(CDiskIOStream::toCreationDisposition(2), winapi::CREATE_ALWAYS);
    EXPECT_EQ(CDiskIOStream::toCreationDisposition(3), winapi::OPEN_ALWAYS);
    for (std::int32_t code : {-1, 5}) {
        EXPECT_THROW(CDiskIOStream::toShareFlags(code, true), CInvalidArgError) << code;
    }
    // 0 is tested here but not above because it is a valid share code and no valid creation code.
    for (std::int32_t code : {0, 5}) {
        EXPECT_THROW(CDiskIOStream::toCreationDisposition(code), CInvalidArgError) << code;
    }
    // The file exists and each call has just one bad code, so neither a missing file nor the other
    // argument can cause the error.
    P<IURI> uri = fileWith("codes.txt", "x");
    EXPECT_THROW(factory.openIOStream(uri.get(), 5, kOpenExisting, false), CInvalidArgError);
    EXPECT_THROW(factory.openIOStream(uri.get(), kShareAll, 5, false), CInvalidArgError);
}

TEST_F(DiskStreamTest, CreationCodesTruncateKeepOrRequireTheFile)
{
    struct Case {
        std::int32_t creation;
        // Three bytes written at the start of "oldcontent" replace "old" and leave "content"
        // standing, hence "newcontent"; a truncated file holds just "new".
        const char* afterWrite;
    } cases[] = {
        {kCreateOrTruncate, "new"},
        {kOpenOrCreate, "newcontent"},
        {kOpenExisting, "newcontent"},
    };
    for (const Case& c : cases) {
        // Written anew for each case, because the previous round has changed the content.
        P<IURI> uri = fileWith("c.txt", "oldcontent");
        P<IOutStream> stream = factory.openOutStream(uri.get(), kShareNone, c.creation, false);
        stream->write("new", 3);
        // Has to come before the content is read back, as kShareNone keeps others from opening the
        // file.
        stream->close();
        EXPECT_EQ(contentOf("c.txt"), c.afterWrite) << c.creation;
    }
    P<IURI> fresh = uriOf("fresh.txt");
    // Must run before the next call, which creates the file and would leave nothing missing to
    // report.
    EXPECT_THROW(factory.openOutStream(fresh.get(), kShareNone, kOpenExisting, false), CFileNotFoundError);
    factory.openOutStream(fresh.get(), kShareNone, kOpenOrCreate, false)->close();
    EXPECT_TRUE(std::filesystem::exists(dir.file("fresh.txt")));
}

TEST_F(DiskStreamTest, SkipStopsAtTheEndButSkipFullyMayPassIt)
{
    P<IURI> uri = fileWith("s.bin", std::string(50, 's'));
    P<ISeekableInStream> stream = factory.openSeekableInStream(uri.get(), kShareRead);
    stream->seekTo(40);
    // From 40 in a file of 50 bytes 10 are left, so skip stops at 50 and reports 10. skipFully
    // below goes the whole way to 40 + 100 = 140.
    EXPECT_EQ(stream->skip(100), 10);
    EXPECT_EQ(stream->getPosition(), 50);
    stream->seekTo(40);
    stream->skipFully(100);
    EXPECT_EQ(stream->getPosition(), 140);
    EXPECT_TRUE(stream->isAtEnd());
    EXPECT_EQ(stream->skip(5), 0);
    // A skip from beyond the end must not pull the position back to 50.
    EXPECT_EQ(stream->getPosition(), 140);
    char byte;
    EXPECT_EQ(stream->read(&byte, 1), 0);
}

TEST_F(DiskStreamTest, ReadFullyShortOfDataThrowsAfterConsumingTheRest)
{
    P<IURI> uri = fileWith("r.bin", "0123456789");
    P<ISeekableInStream> stream = factory.openSeekableInStream(uri.get(), kShareRead);
    // Four before the end of ten bytes is position 6, so readFully finds 4 of the 10 bytes it
    // wants.
    stream->seekFromEnd(-4);
    char buffer[10];
    EXPECT_THROW(stream->readFully(buffer, 10), CEndOfStreamError);
    // The bytes that were there are delivered despite the exception, and the position has moved to
    // the end.
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_EQ(stream->getPosition(), 10);
    // The stream stays usable after the failed read.
    stream->seekTo(2);
    stream->readFully(buffer, 3);
    EXPECT_EQ(std::string(buffer, 3), "234");
}

TEST_F(DiskStreamTest, ClosedStreamRefusesItsOperations)
{
    P<IURI> uri = fileWith("closed.txt", "abc");
    P<ISeekableIOStream> stream = factory.openSeekableIOStream(uri.get(), kShareNone, kOpenExisting, false);
    stream->close();
    EXPECT_TRUE(stream->isClosed());
    // A second close must do nothing, unlike the operations below, which throw.
    stream->close();
    char buffer[4];
    // The calls are wrapped in lambdas so that each runs inside EXPECT_THROW, with its name shown
    // when it fails.
    std::vector<std::pair<const char*, std::function<void()>>> refused = {
        {"read", [&] { stream->read(buffer, 1); }},
        {"write", [&] { stream->write("x", 1); }},
        {"flush", [&] { stream->flush(); }},
        {"getSize", [&] { stream->getSize(); }},
        {"getPosition", [&] { stream->getPosition(); }},
        {"skip", [&] { stream->skip(1); }},
        {"seekTo", [&] { stream->seekTo(0); }},
        {"mark", [&] { stream->mark(); }},
    };
    for (const auto& [name, operation] : refused) {
        EXPECT_THROW(operation(), CStreamClosedError) << name;
    }
    EXPECT_TRUE(stream->getURI());
}

TEST_F(DiskStreamTest, WriteSeekAndReadBack)
{
    P<IURI> uri = uriOf("io.bin");
    P<ISeekableIOStream> stream =
        factory.openSeekableIOStream(uri.get(), kShareRead, kCreateOrTruncate, false);
    stream->write("0123456789", 10);
    EXPECT_EQ(stream->getSize(), 10);
    EXPECT_EQ(stream->writeAvailable("ab", 2), 2);
    stream->flush();
    // Taken at 12, after 10 and 2 bytes written; the reset below must return there from 5.
    P<IStreamMarker> marker = stream->mark();
    stream->seekTo(3);
    char buffer[4];
    EXPECT_EQ(stream->read(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "3456");
    // Reading four bytes from 3 ended at 7, so two back gives 5.
    stream->seekBy(-2);
    EXPECT_EQ(stream->getPosition(), 5);
    stream->reset(marker.get());
    EXPECT_EQ(stream->getPosition(), 12);
    EXPECT_THROW(stream->seekTo(-1), CError);
    // A refused seek leaves the position where it was.
    EXPECT_EQ(stream->getPosition(), 12);
    stream->close();
    EXPECT_EQ(contentOf("io.bin"), "0123456789ab");
}

TEST_F(DiskStreamTest, ForeignMarkersAreRefused)
{
    P<IURI> uri = fileWith("m.txt", "abc");
    P<ISeekableInStream> stream = factory.openSeekableInStream(uri.get(), kShareRead);
    CMemoryIOStream memory;
    P<IStreamMarker> marker = memory.mark();
    // The marker comes from another stream class and fails the cast; a null marker is an argument
    // error instead.
    EXPECT_THROW(stream->reset(marker.get()), CCastError);
    EXPECT_THROW(stream->reset(nullptr), CInvalidArgError);
}

TEST_F(DiskStreamTest, DeleteOnCloseRemovesTheFile)
{
    P<IURI> uri = uriOf("temp.bin");
    P<IOutStream> stream = createStream(uri.get(), kShareNone, kCreateOrTruncate, true);
    stream->write("x", 1);
    EXPECT_TRUE(std::filesystem::exists(dir.file("temp.bin")));
    // Closing removes the file, while the stream object still exists.
    stream->close();
    EXPECT_FALSE(std::filesystem::exists(dir.file("temp.bin")));
}

TEST_F(DiskStreamTest, FolderCannotBeOpenedAndIsNotReportedMissing)
{
    std::filesystem::create_directory(dir.path() / "folder");
    P<IURI> uri = uriOf("folder");
    try {
        factory.openInStream(uri.get(), kShareRead);
        FAIL() << "no error";
    } catch (const CFileNotFoundError&) {
        // Caught apart from the general CError, so that a folder reported as missing fails the
        // test.
        FAIL() << "reported missing";
    } catch (const CError& error) {
        EXPECT_FALSE(error.getText()->isEmpty());
    }
}

TEST_F(DiskStreamTest, CopiesBetweenDiskAndMemory)
{
    std::string content;
    for (int i = 0; i < 5000; ++i) {
        // The pattern repeats after 26 bytes, which divides neither 512 nor 1000, so a block
        // shifted by either amount would not match.
        content += static_cast<char>('a' + i % 26);
    }
    P<IURI> source = fileWith("big.txt", content);
    P<IInStream> input = openInStream(source.get(), kShareAll);
    CMemoryIOStream memory;
    input->copyTo(&memory, nullptr, 512);
    // All 5000 bytes arrive, so the 512 passed to copyTo is no limit on the total.
    EXPECT_EQ(memory.getSize(), 5000);

    // The copy left the position at the end; without going back writeFrom would find nothing to
    // read.
    memory.seekTo(0);
    P<IURI> target = uriOf("copy.txt");
    P<IOutStream> output = createStream(target.get(), kShareNone, kCreateOrTruncate, false);
    output->writeFrom(&memory, nullptr, 1000);
    output->close();
    EXPECT_EQ(contentOf("copy.txt"), content);
}

TEST_F(DiskStreamTest, ForeignHostIsRefusedBeforeAnythingIsOpened)
{
    CURI uri(String("file://server/share/x.txt"));
    // The scheme is accepted, so it is the host "server" that causes the refusal, with an error
    // type of its own and not the one for missing files.
    EXPECT_THROW(factory.openInStream(&uri, kShareRead), CURITypeNotSupportedError);
}
