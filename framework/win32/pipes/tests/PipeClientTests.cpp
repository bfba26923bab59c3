/*
 * Checks the client end of a pipe, first without a server and then against a running one. The
 * fixture connects one client and keeps both ends, so a test can write on one side and look at the
 * other. The tests cover message boundaries, the stream views and what each end reports once its
 * peer has gone. Server writes may take a moment to show up, so several tests poll peek before
 * they read.
 */
#include "PipeTestSupport.h"

#include "orvo/BufferedStream.h"
#include "orvo/Exceptions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace orvo::test {
namespace {

using win32::CPipeClient;

// Returns the error text so that a test can compare it. The placeholder makes a call that did not
// throw fail the comparison with a readable value; exceptions other than CException pass through
// to the test framework.
std::string messageOf(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const CException& error) {
        return textOf(error.getText());
    }
    return "(nothing thrown)";
}

TEST(PipeClientClosed, OperationsThrowInvalidHandle)
{
    auto client = createObject<CPipeClient>(uniquePipeName("closed"));
    char buffer[4] = {};
    const std::vector<std::pair<const char*, std::function<void()>>> operations = {
        {"write", [&] { client->write(buffer, 4); }},
        {"writeByte", [&] { client->writeByte(1); }},
        {"read", [&] { client->read(buffer, 4); }},
        {"peek", [&] { client->peek(); }},
    };
    for (const auto& [label, operation] : operations) {
        EXPECT_EQ(messageOf(operation), "Invalid pipe handle") << label;
    }
    EXPECT_FALSE(client->isConnected());
    // Closing a client that was never opened succeeds, and so does closing it again.
    EXPECT_TRUE(client->close());
    EXPECT_TRUE(client->close());
    EXPECT_FALSE(client->getInStream());
    EXPECT_FALSE(client->getOutStream());
}

TEST(PipeClientClosed, OpenWithoutServerFails)
{
    auto client = createObject<CPipeClient>(uniquePipeName("nobody"));
    EXPECT_FALSE(client->open());
    EXPECT_FALSE(client->isConnected());
}

class PipeClientTest : public PipeServerFixture {
protected:
    void SetUp() override
    {
        // The base step creates the name and the server, so it must run before the server can be
        // started.
        PipeServerFixture::SetUp();
        startServer();
        std::int32_t index = 0;
        client = connectClient(index);
        ASSERT_EQ(server->getConnectionCount(), 1);
        // With one client connected to a fresh server, index is 0 and this is the far end of that
        // client.
        serverEnd = server->getConnection(index);
    }
    void TearDown() override
    {
        // Both ends are let go before the base class stops the server.
        serverEnd = nullptr;
        client = nullptr;
        PipeServerFixture::TearDown();
    }

    P<CPipeClient> client;
    P<IPipeClient> serverEnd;
};

TEST_F(PipeClientTest, OpenOnOpenClientKeepsConnection)
{
    // A second open must not replace the connection: serverEnd was fetched in SetUp, so "ping"
    // arrives there only if the old connection is still in use.
    EXPECT_TRUE(client->open());
    client->write("ping", 4);
    char buffer[4] = {};
    serverEnd->read(buffer, 4);
    EXPECT_EQ(std::string(buffer, 4), "ping");
}

TEST_F(PipeClientTest, ReadGathersAllBytesOverSeveralMessages)
{
    serverEnd->write("abc", 3);
    // An empty message must not end the gathering: 3 + 0 + 4 + 1 bytes fill the 8 requested below.
    serverEnd->write("", 0);
    serverEnd->write("defg", 4);
    serverEnd->write("h", 1);
    char buffer[8] = {};
    client->read(buffer, 8);
    EXPECT_EQ(std::string(buffer, 8), "abcdefgh");
    // Nothing is pending any more, so a read of zero bytes has to return without waiting for a
    // message.
    client->read(buffer, 0);
}

TEST_F(PipeClientTest, MessageModeEndPassesOverEmptyMessages)
{
    client->write("", 0);
    client->write("1234", 4);
    char buffer[4] = {};
    serverEnd->read(buffer, 0); // leaves the empty message pending
    serverEnd->read(buffer, 4);
    EXPECT_EQ(std::string(buffer, 4), "1234");
}

TEST_F(PipeClientTest, MessageModeEndRefusesShortRead)
{
    client->write("0123456789", 10);
    char buffer[4] = {};
    // Ten bytes do not fit the 4 requested, and this end reports an error instead of handing out
    // the first part of the message.
    EXPECT_EQ(messageOf([&] { serverEnd->read(buffer, 4); }), "Error read data from pipe");
}

TEST_F(PipeClientTest, WriteByteAndPeek)
{
    EXPECT_EQ(client->peek(), 0);
    EXPECT_TRUE(serverEnd->writeByte(0x7F));
    serverEnd->write("xyz", 3);
    // The byte has been written once this returns; wait until it is seen.
    for (int round = 0; round < 1000 && client->peek() == 0; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Four bytes were written in two messages, but peek counts just the first message, hence 1.
    EXPECT_EQ(client->peek(), 1);
    std::uint8_t value = 0;
    client->read(&value, 1);
    EXPECT_EQ(value, 0x7F);
}

TEST_F(PipeClientTest, InStreamTakesOnlyPendingBytes)
{
    P<IInStream> in = client->getInStream();
    ASSERT_TRUE(in);
    char buffer[16] = {};
    // An empty pipe yields 0 at once; the stream does not block as the client's own read would.
    EXPECT_EQ(in->read(buffer, 16), 0);
    EXPECT_EQ(in->readAvailable(buffer, 16), 0);

    serverEnd->write("0123456789", 10);
    while (client->peek() == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(in->read(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    // Of the 10 bytes 4 are gone, so a request for 16 returns the remaining 6.
    EXPECT_EQ(in->read(buffer, 16), 6);
    EXPECT_EQ(std::string(buffer, 6), "456789");

    // Drained is not the same as ended: the peer may still write, so the stream does not report
    // its end.
    EXPECT_FALSE(in->isAtEnd());
    EXPECT_EQ(in->skip(5), 0);
    EXPECT_EQ(in->skipAvailable(5), 0);
    EXPECT_EQ(in->getPosition(), -1);
    EXPECT_EQ(in->getSize(), -1);
    EXPECT_FALSE(in->getURI());
    EXPECT_FALSE(in->isClosed());
}

TEST_F(PipeClientTest, CopyFromPipeEndsWhenNothingIsPending)
{
    serverEnd->write("hello", 5);
    // The copy stops as soon as nothing is pending, so starting it before the message has arrived
    // would copy 0 bytes.
    while (client->peek() == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    auto sink = createObject<CBufferedIOStream>();
    client->getInStream()->copyTo(sink.get(), nullptr, 64);
    EXPECT_EQ(sink->getSize(), 5);
}

TEST_F(PipeClientTest, OutStreamWritesOneMessagePerCall)
{
    P<IOutStream> out = client->getOutStream();
    ASSERT_TRUE(out);
    out->write("ab", 2);
    EXPECT_EQ(out->writeAvailable("cde", 3), 3);
    EXPECT_EQ(out->getPosition(), -1);
    EXPECT_EQ(out->getSize(), -1);
    EXPECT_FALSE(out->getURI());
    char buffer[3] = {};
    // This end refuses to split a message, so reading exactly 2 and then 3 bytes shows that the
    // two calls were not merged into one message of 5.
    serverEnd->read(buffer, 2);
    EXPECT_EQ(std::string(buffer, 2), "ab");
    serverEnd->read(buffer, 3);
    EXPECT_EQ(std::string(buffer, 3), "cde");
}

TEST_F(PipeClientTest, PeerGoneClosesClient)
{
    server->stop();
    serverEnd = nullptr;
    EXPECT_FALSE(client->isConnected());
    EXPECT_FALSE(client->getInStream());
    EXPECT_FALSE(client->getOutStream());
    // The same text as for a client that was never opened, which shows that the client has closed
    // its handle.
    EXPECT_EQ(messageOf([&] { client->write("x", 1); }), "Invalid pipe handle");
}

TEST_F(PipeClientTest, FailedProbeDuringReadLeavesReadToFinish)
{
    // A reader blocks on the server end; the client goes away and a probe on
    // another thread finds the end dead while the read is still inside its
    // call. The read must end with a pipe error, not on a reused handle.
    std::string readResult;
    std::thread reader([&] {
        char buffer[8];
        readResult = messageOf([&] { serverEnd->read(buffer, 8); });
    });
    // Half of the 8 bytes the reader wants, so its read cannot complete successfully.
    client->write("1234", 4);
    client = nullptr;
    while (serverEnd->isConnected()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The reader thread writes readResult, so it may be looked at only after the join.
    reader.join();
    // The first text comes from a read that was under way when the pipe broke, the second from one
    // that found the handle already closed.
    EXPECT_TRUE(readResult == "Error read data from pipe" || readResult == "Invalid pipe handle")
        << readResult;
    EXPECT_FALSE(serverEnd->isConnected());
}

} // namespace
} // namespace orvo::test
