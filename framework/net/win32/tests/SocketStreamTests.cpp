// TCP connections and their socket streams against servers of the test on
// 127.0.0.1.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "LoopbackServer.h"
#include "orvo/Exceptions.h"
#include "orvo/net/CIPAddress.h"
#include "orvo/net/win32/CSocketError.h"
#include "orvo/net/win32/CWSAStartup.h"
#include "testsupport/StringText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace orvo;
using namespace orvo::net;
using namespace orvo::net::win32;
using nettest::LoopbackServer;
using testsupport::utf8;

// Exercises TCP connections and their two streams: data in both directions, the end of the stream,
// skips, a refused connect, addresses and the closing of the socket. Most tests let connectPair
// join our connection and the accepted descriptor in a Pair, then act on one end and check the
// other. The connection and its streams share one socket, so the last tests watch its descriptor
// number to see when it is really closed. A test that closes the peer itself sets it to -1, which
// keeps the Pair from closing that number again.
class SocketStreamTest : public ::testing::Test {
protected:
    void SetUp() override { getWSAStartup(); }
};

// A connected pair: our connection and the server's end of it.
struct Pair {
    P<CSocketConnection> connection;
    int peer = -1;
    // Closing a number twice could hit an unrelated descriptor that has received it in the
    // meantime, hence the check for -1.
    ~Pair()
    {
        if (peer >= 0) {
            ::close(peer);
        }
    }
};

// Fills a Pair owned by the caller and returns void, as gtest's ASSERT macros require. A failed
// ASSERT ends this function only, not the calling test.
void connectPair(LoopbackServer& server, Pair& pair)
{
    pair.connection = nettest::connectTo(server.port());
    ASSERT_TRUE(pair.connection);
    pair.peer = server.accept();
    ASSERT_GE(pair.peer, 0);
    // The connect may still be under way when connectTo returns, so our side has to be waited for
    // as well.
    pair.connection->waitConnected();
    ASSERT_TRUE(pair.connection->isConnected());
}

// Tells whether the number is in use at all, not whether it still belongs to the same socket.
bool isOpenDescriptor(int fd)
{
    return ::fcntl(fd, F_GETFD) != -1;
}

// Bytes that reached the peer within a second; stops at its end.
std::string receivedByPeer(int peer, std::size_t wanted)
{
    std::string bytes;
    char buffer[4096];
    while (bytes.size() < wanted) {
        ::pollfd p{peer, POLLIN, 0};
        // Waits up to 10000 ms for each piece; the limit starts anew after every recv.
        if (::poll(&p, 1, 10000) != 1) {
            break;
        }
        // Takes whatever has arrived, up to 4096 bytes, so the result can be longer than wanted.
        ssize_t n = ::recv(peer, buffer, sizeof(buffer), 0);
        // The end of the stream (0) and an error (-1) both leave with the bytes collected so far.
        // Tests that ask for one byte and expect "" rely on this.
        if (n <= 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

TEST_F(SocketStreamTest, RequestAndAnswerTravelThroughTheTwoStreams)
{
    LoopbackServer server;
    Pair pair;
    connectPair(server, pair);
    P<IOutStream> out = pair.connection->getOutStream();
    P<IInStream> in = pair.connection->getInStream();
    const std::string request = "GET / HTTP/1.1\r\n\r\n";
    out->write(request.data(), static_cast<std::int32_t>(request.size()));
    // Each stream counts its own bytes: 18 for the request here, 6 for the answer in the other
    // stream.
    EXPECT_EQ(out->getPosition(), static_cast<std::int64_t>(request.size()));
    EXPECT_EQ(receivedByPeer(pair.peer, request.size()), request);
    nettest::sendAll(pair.peer, "answer");
    char buffer[6];
    in->readFully(buffer, 6);
    EXPECT_EQ(std::string(buffer, 6), "answer");
    EXPECT_EQ(in->getPosition(), 6);
    // Everything sent has been read, but the peer is still open, so this is not the end.
    EXPECT_FALSE(in->isAtEnd());
}

TEST_F(SocketStreamTest, TheProcessWideManagerOpensTCPConnections)
{
    LoopbackServer server;
    P<CTCPAddress> address = createTCPAddress(nettest::kLoopback, server.port());
    P<IConnection> connection = getConnectionManager()->createConnection(address.get(), 0, true);
    // The manager chose the kind of connection from the address it was given.
    ASSERT_NE(dynamicCast<CTCPConnection>(connection.get()), nullptr);
    const int peer = server.accept();
    ASSERT_GE(peer, 0);
    connection->waitConnected();
    EXPECT_TRUE(connection->isConnected());
    ::close(peer);
    // A plain IP address carries no port. The manager has no connection for it and says so with an
    // empty result.
    EXPECT_FALSE(
        getConnectionManager()->tryCreateConnection(createIPAddress(nettest::kLoopback).get(), 0, true));
}

TEST_F(SocketStreamTest, ZeroByteReadsAndWritesReturnAtOnce)
{
    LoopbackServer server;
    Pair pair;
    connectPair(server, pair);
    P<IInStream> in = pair.connection->getInStream();
    P<IOutStream> out = pair.connection->getOutStream();
    char byte = 'x';
    // The peer has sent nothing, so a read that waited for data would run into the transfer
    // time-out.
    EXPECT_EQ(in->read(&byte, 0), 0);
    EXPECT_EQ(in->readAvailable(&byte, 0), 0);
    in->readFully(&byte, 0);
    EXPECT_EQ(in->skip(0), 0);
    out->write(&byte, 0);
    EXPECT_EQ(out->writeAvailable(&byte, 0), 0);
    EXPECT_EQ(in->getPosition(), 0);
    EXPECT_EQ(out->getPosition(), 0);
    // The 0 returned for a zero count must not be taken for the end of the stream.
    EXPECT_FALSE(in->isAtEnd());
}

TEST_F(SocketStreamTest, APeerThatSendsTenBytesAndClosesEndsTheStream)
{
    LoopbackServer server;
    {
        Pair pair;
        connectPair(server, pair);
        nettest::sendAll(pair.peer, "0123456789");
        ::close(pair.peer);
        pair.peer = -1;
        P<IInStream> in = pair.connection->getInStream();
        std::vector<char> buffer(100);
        EXPECT_EQ(in->read(buffer.data(), 100), 10);
        EXPECT_EQ(std::string(buffer.data(), 10), "0123456789");
        // The end is known right after the short read of 10 out of 100 bytes.
        EXPECT_TRUE(in->isAtEnd());
        // At the end read goes on returning 0, while readFully in the second half of this test
        // throws.
        EXPECT_EQ(in->read(buffer.data(), 100), 0);
    }
    {
        // The first connection is used up, so readFully gets a fresh one from the same server.
        Pair pair;
        connectPair(server, pair);
        nettest::sendAll(pair.peer, "0123456789");
        ::close(pair.peer);
        pair.peer = -1;
        P<IInStream> in = pair.connection->getInStream();
        std::vector<char> buffer(100);
        try {
            in->readFully(buffer.data(), 100);
            FAIL() << "no error";
        } catch (const CEndOfStreamError& e) {
            EXPECT_EQ(utf8(e.getText()), "Unexpected end of data stream.");
        }
        EXPECT_TRUE(in->isAtEnd());
        // The ten bytes that did arrive count, although readFully threw.
        EXPECT_EQ(in->getPosition(), 10);
    }
}

TEST_F(SocketStreamTest, SkipsGoThroughKilobyteBlocksAndStopAtTheEnd)
{
    LoopbackServer server;
    Pair pair;
    connectPair(server, pair);
    nettest::sendAll(pair.peer, std::string(2500, 's'));
    ::close(pair.peer);
    pair.peer = -1;
    P<IInStream> in = pair.connection->getInStream();
    // 2500 is 2 * 1024 + 452, so the data does not end on a kilobyte boundary. Asking for more
    // than there is gives the number of bytes really skipped.
    EXPECT_EQ(in->skip(3000), 2500);
    EXPECT_EQ(in->getPosition(), 2500);
    EXPECT_TRUE(in->isAtEnd());
    // skipFully has to move the whole count, so even one missing byte is an error.
    EXPECT_THROW(in->skipFully(1), CEndOfStreamError);

    Pair second;
    connectPair(server, second);
    nettest::sendAll(second.peer, std::string(3000, 't'));
    P<IInStream> in2 = second.connection->getInStream();
    // Exactly two kilobytes, which leaves 952 of the 3000 bytes for the loop below.
    in2->skipFully(2048);
    EXPECT_EQ(in2->getPosition(), 2048);
    // What is there now, at most the count.
    std::int32_t moved = 0;
    for (int i = 0; i < 1000 && moved < 900; ++i) {
        // skipAvailable does not wait and may move only a part or nothing. Asking for the
        // remainder keeps the total from passing 900.
        moved += in2->skipAvailable(900 - moved);
        if (moved < 900) {
            ::usleep(1000);
        }
    }
    EXPECT_EQ(moved, 900);
    // 2048 from skipFully and 900 from the loop.
    EXPECT_EQ(in2->getPosition(), 2948);
}

TEST_F(SocketStreamTest, StreamsHaveNoSizeNoURIAndNothingToFlush)
{
    LoopbackServer server;
    Pair pair;
    connectPair(server, pair);
    P<IInStream> in = pair.connection->getInStream();
    P<IOutStream> out = pair.connection->getOutStream();
    EXPECT_EQ(in->getSize(), -1);
    EXPECT_EQ(out->getSize(), -1);
    EXPECT_FALSE(in->getURI());
    EXPECT_FALSE(out->getURI());
    // Code that handles streams of several kinds has to expect this: flush throws here and does
    // not pass as a call without effect.
    EXPECT_THROW(out->flush(), CMethodNotImplementedError);
}

TEST_F(SocketStreamTest, AConnectionToAClosedPortFailsAtItsFirstRead)
{
    P<CSocketConnection> connection = nettest::connectTo(nettest::closedPort());
    ASSERT_TRUE(connection);
    // A refused connect does not throw here; the error is kept and comes out at the first read.
    connection->waitConnected();
    EXPECT_TRUE(connection->isConnected()); // the failure counts as the end of the attempt
    // With isConnected() true even after a refusal, the missing remote address is what tells the
    // two cases apart.
    EXPECT_FALSE(connection->getRemoteAddress());
    P<IInStream> in = connection->getInStream();
    char buffer[8];
    try {
        in->read(buffer, sizeof(buffer));
        FAIL() << "no error";
    } catch (const CSocketError& e) {
        EXPECT_EQ(e.getCode(), 10061);
        EXPECT_EQ(utf8(e.getText()), "Connection refused by the remote side (code=10061).");
    }
}

TEST_F(SocketStreamTest, LocalAndRemoteAddressesAreTheEndPointsOnceConnected)
{
    LoopbackServer server;
    Pair pair;
    connectPair(server, pair);
    P<INetAddress> local = pair.connection->getLocalAddress();
    P<INetAddress> remote = pair.connection->getRemoteAddress();
    ASSERT_TRUE(local);
    ASSERT_TRUE(remote);
    ITCPAddress* remoteTCP = dynamicCast<ITCPAddress>(remote.get());
    ITCPAddress* localTCP = dynamicCast<ITCPAddress>(local.get());
    ASSERT_NE(remoteTCP, nullptr);
    ASSERT_NE(localTCP, nullptr);
    EXPECT_EQ(utf8(remote->toString()), "127.0.0.1:" + std::to_string(server.port()));
    EXPECT_EQ(localTCP->getAddress(), nettest::kLoopback);
    ::sockaddr_in peerSide{};
    ::socklen_t length = sizeof(peerSide);
    ::getpeername(pair.peer, reinterpret_cast<::sockaddr*>(&peerSide), &length);
    // The system picks the local port, so the expected value comes from the server's end of the
    // connection; ntohs turns it from network into host byte order.
    EXPECT_EQ(localTCP->getPort(), ::ntohs(peerSide.sin_port));
    // Each call hands out the connection's own copy.
    EXPECT_EQ(pair.connection->getRemoteAddress().get(), remote.get());
}

TEST_F(SocketStreamTest, TheSocketClosesOnceWhenBothStreamsAreClosed)
{
    LoopbackServer server;
    Pair pair;
    connectPair(server, pair);
    // Noted now, because getSocket() returns nothing once the socket is closed.
    const int fd = static_cast<int>(pair.connection->getSocket()->getHandle());
    P<IInStream> in = pair.connection->getInStream();
    P<IOutStream> out = pair.connection->getOutStream();
    in->close();
    EXPECT_TRUE(in->isClosed());
    // The connection lets go of a closed stream, but the socket stays open for the other
    // direction.
    EXPECT_FALSE(pair.connection->getInStream());
    ASSERT_TRUE(pair.connection->getSocket());
    EXPECT_TRUE(isOpenDescriptor(fd));
    out->write("still", 5);
    EXPECT_EQ(receivedByPeer(pair.peer, 5), "still");

    out->close();
    EXPECT_TRUE(out->isClosed());
    EXPECT_FALSE(pair.connection->getSocket());
    // Closing the second stream closes the socket at once, although the connection and both stream
    // objects still exist.
    EXPECT_FALSE(isOpenDescriptor(fd));
    EXPECT_EQ(receivedByPeer(pair.peer, 1), ""); // the peer sees the end
    // The null buffer does no harm: the call throws because the stream is closed.
    EXPECT_THROW(in->readAvailable(nullptr, 1), CStreamClosedError);
    EXPECT_THROW(out->writeAvailable("x", 1), CStreamClosedError);

    // Nothing closes the number again: a descriptor that reuses it survives
    // the end of the connection and its streams.
    int reused = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    // Repeated closes of the streams and the connection must have no effect, and neither may the
    // release of the objects below.
    in->close();
    out->close();
    pair.connection->close();
    in = nullptr;
    out = nullptr;
    pair.connection = nullptr;
    EXPECT_TRUE(isOpenDescriptor(reused));
    ::close(reused);
}

TEST_F(SocketStreamTest, ClosingTheOutStreamAloneDisconnectsButKeepsReading)
{
    LoopbackServer server;
    Pair pair;
    connectPair(server, pair);
    const int fd = static_cast<int>(pair.connection->getSocket()->getHandle());
    P<IInStream> in = pair.connection->getInStream();
    pair.connection->getOutStream()->close();
    EXPECT_FALSE(pair.connection->getOutStream());
    // The peer sees the end of our data although the descriptor is still open: only the sending
    // direction was shut down.
    EXPECT_EQ(receivedByPeer(pair.peer, 1), "");
    EXPECT_TRUE(isOpenDescriptor(fd));
    nettest::sendAll(pair.peer, "late");
    char buffer[4];
    in->readFully(buffer, 4);
    EXPECT_EQ(std::string(buffer, 4), "late");
    // An explicit close of the connection closes the socket even though a stream is still held.
    pair.connection->close();
    EXPECT_FALSE(isOpenDescriptor(fd));
}

TEST_F(SocketStreamTest, StreamsOutliveTheirConnectionAndCloseTheSocketLast)
{
    LoopbackServer server;
    Pair pair;
    connectPair(server, pair);
    const int fd = static_cast<int>(pair.connection->getSocket()->getHandle());
    P<IInStream> in = pair.connection->getInStream();
    // Giving up the reference is not the same as close(): the stream still holds the socket, so
    // reading goes on.
    pair.connection = nullptr;
    EXPECT_TRUE(isOpenDescriptor(fd));
    nettest::sendAll(pair.peer, "kept");
    char buffer[4];
    in->readFully(buffer, 4);
    EXPECT_EQ(std::string(buffer, 4), "kept");
    in->close();
    in = nullptr;
    // The connection and the in stream are gone, and the test never held the out stream, so
    // nothing keeps the socket open.
    EXPECT_FALSE(isOpenDescriptor(fd));
}

} // namespace
