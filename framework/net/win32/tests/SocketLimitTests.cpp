// The socket layer at its limits: time-outs against silent servers, a closed
// peer, descriptors beyond 1024 and sockets before WinSock is started.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include "LoopbackServer.h"
#include "orvo/Exceptions.h"
#include "orvo/net/win32/CSocketError.h"
#include "orvo/net/win32/CWSAStartup.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/StringText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace orvo;
using namespace orvo::net;
using namespace orvo::net::win32;
using nettest::LoopbackServer;
using testsupport::utf8;

// Drives loopback TCP connections into states where a call cannot finish or must fail, and checks
// the WinSock code that reaches the caller. Several tests set the short time-outs of kShort and
// run the failing call through socketErrorOf, which turns the exception into a number to compare.
// The fixture starts WinSock before each of its tests, so the one case that needs it not started
// runs in a child process. The accepted server ends are plain descriptors that the tests close
// themselves.
class SocketLimitTest : public ::testing::Test {
protected:
    void SetUp() override { getWSAStartup(); }
};

// The code of the CSocketError the call throws; 0 when it throws none.
template <class F> std::int32_t socketErrorOf(F&& call)
{
    try {
        // An exception of another type is not caught here and fails the test through gtest, so it
        // cannot be mistaken for 0.
        call();
    } catch (const CSocketError& e) {
        return e.getCode();
    }
    return 0;
}

// A connection whose connect stays under way: the server's queue is full.
struct PendingConnection {
    LoopbackServer server{0};
    // Kept as a member so that it goes on occupying the queue, from which nothing is accepted;
    // releasing it could let the second connect through.
    P<CSocketConnection> filler;
    P<CSocketConnection> connection;

    // False when this system let the connection through anyway.
    bool make()
    {
        filler = nettest::connectTo(server.port());
        // The filler has to be through before the second connect starts, or it would be open which
        // of the two takes the place.
        filler->waitConnected();
        connection = nettest::connectTo(server.port());
        // Both conditions are needed: a connect that ends during the poll, well or badly, would
        // spoil the callers' time-out checks.
        return !connection->isConnected() && connection->getSocket()->poll(200) == 0;
    }
};

// 300 ms for connecting and for transfers alike, far below the defaults of 10000 and 30000, so
// that a test waiting for a time-out ends soon.
const STimeouts kShort{300, 300};

TEST_F(SocketLimitTest, ASilentServerTimesOutAReadAndTheConnectionStaysUsable)
{
    LoopbackServer server;
    P<CSocketConnection> connection = nettest::connectTo(server.port());
    const int peer = server.accept();
    ASSERT_GE(peer, 0);
    connection->setTimeouts(kShort);
    EXPECT_EQ(connection->getTimeouts().transferMillis, 300);
    P<IInStream> in = connection->getInStream();
    char buffer[4];
    try {
        in->read(buffer, 4);
        // Without this a read that simply returned would pass the test.
        FAIL() << "no time-out";
    } catch (const CSocketError& e) {
        EXPECT_EQ(e.getCode(), 10060);
        EXPECT_EQ(utf8(e.getText()), "The connection timed out (code=10060).");
    }
    // A time-out leaves the stream open: the "ping" sent next is read through the same stream
    // object.
    EXPECT_FALSE(in->isClosed());
    nettest::sendAll(peer, "ping");
    in->readFully(buffer, 4);
    EXPECT_EQ(std::string(buffer, 4), "ping");
    ::close(peer);
}

TEST_F(SocketLimitTest, AServerThatReadsNothingTimesOutAWrite)
{
    LoopbackServer server(16, 4096);
    P<CSocketConnection> connection = nettest::connectTo(server.port());
    const int peer = server.accept();
    ASSERT_GE(peer, 0);
    // A small send buffer lets the writes stall sooner. The kernel takes the size as a request and
    // may adjust it.
    const int small = 4096;
    ::setsockopt(static_cast<int>(connection->getSocket()->getHandle()), SOL_SOCKET, SO_SNDBUF, &small,
                 sizeof(small));
    connection->setTimeouts(kShort);
    P<IOutStream> out = connection->getOutStream();
    const std::string block(65536, 'w');
    EXPECT_EQ(socketErrorOf([&] {
                  // The peer reads nothing, so the buffers fill up and a write then waits until
                  // the transfer time-out. The 1000 rounds, 65536000 bytes in all, are an upper
                  // bound that ends the loop with code 0 if no write stalls.
                  for (int i = 0; i < 1000; ++i) {
                      out->write(block.data(), static_cast<std::int32_t>(block.size()));
                  }
              }),
              10060);
    ::close(peer);
}

TEST_F(SocketLimitTest, AConnectThatDoesNotGetThroughTimesOut)
{
    PendingConnection pending;
    // Whether a full queue holds a connect back is up to the system, so this is a skip and not a
    // failure.
    if (!pending.make()) {
        GTEST_SKIP() << "the system accepted a connection beyond the listen queue";
    }
    P<CSocketConnection> connection = pending.connection;
    char byte = 0;
    // Before the connect is through nothing moves and nothing waits.
    EXPECT_EQ(connection->getInStream()->readAvailable(&byte, 1), 0);
    EXPECT_EQ(connection->getOutStream()->writeAvailable(&byte, 1), 0);
    EXPECT_FALSE(connection->getRemoteAddress());
    connection->setTimeouts(kShort);
    EXPECT_EQ(socketErrorOf([&] { connection->waitConnected(); }), 10060);
    // A time-out does not end the attempt, unlike a refusal, after which isConnected() is true.
    EXPECT_FALSE(connection->isConnected());
    // Reads and writes on the unfinished connection wait for it as well and end with the same
    // code.
    EXPECT_EQ(socketErrorOf([&] { connection->getInStream()->read(&byte, 1); }), 10060);
    EXPECT_EQ(socketErrorOf([&] { connection->getOutStream()->write(&byte, 1); }), 10060);
    connection->close();
    EXPECT_FALSE(connection->getSocket());
}

TEST_F(SocketLimitTest, NewConnectionsStartWithTheDefaultTimeouts)
{
    const STimeouts before = getDefaultTimeouts();
    EXPECT_EQ(before.connectMillis, 10000);
    EXPECT_EQ(before.transferMillis, 30000);
    // The earlier defaults were read first because this call overwrites them for connections made
    // later.
    setDefaultTimeouts(1234, -5);
    LoopbackServer server;
    P<CSocketConnection> connection = nettest::connectTo(server.port());
    // Restored before the checks: the connection took its time-outs when it was made, so it still
    // has 1234 here.
    setDefaultTimeouts(before.connectMillis, before.transferMillis);
    EXPECT_EQ(connection->getTimeouts().connectMillis, 1234);
    // The negative value -5 was turned into 0.
    EXPECT_EQ(connection->getTimeouts().transferMillis, 0);
    EXPECT_EQ(connection->getSocket()->getTimeouts().connectMillis, 1234);
}

TEST_F(SocketLimitTest, WritingToAClosedPeerIsASocketErrorNotASignal)
{
    LoopbackServer server;
    P<CSocketConnection> connection = nettest::connectTo(server.port());
    ::close(server.accept());
    P<IOutStream> out = connection->getOutStream();
    const std::string block(4096, 'x');
    std::int32_t code = 0;
    // The first writes can succeed, because the peer's reset takes a moment to arrive. The loop
    // tries at most 200 times with pauses of 5 ms, about one second of waiting.
    for (int i = 0; i < 200 && code == 0; ++i) {
        // A SIGPIPE with its default action would end the whole test process here.
        code = socketErrorOf([&] { out->write(block.data(), static_cast<std::int32_t>(block.size())); });
        if (code == 0) {
            ::usleep(5000);
        }
    }
    // Either code is accepted: 10054 is a reset by the peer, 10058 a send after the sending side
    // was shut down.
    EXPECT_TRUE(code == 10054 || code == 10058) << code;
}

TEST_F(SocketLimitTest, SocketsBeyondDescriptor1024Work)
{
    ::rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    // The 1100 fillers need room, and so do the sockets and whatever is open already. The soft
    // limit can rise only up to the hard one; whether that was enough shows in the number of
    // fillers opened.
    if (limit.rlim_cur < 1200) {
        limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 1200);
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    std::vector<int> fillers;
    // The system hands out the lowest free number, so with 1100 fillers open the next descriptor
    // is at least 1100. That is above 1024, the usual size of an fd_set for select().
    for (int i = 0; i < 1100; ++i) {
        int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            break;
        }
        fillers.push_back(fd);
    }
    if (fillers.size() < 1100) {
        // GTEST_SKIP leaves the test, so the fillers have to be closed before it.
        for (int fd : fillers) {
            ::close(fd);
        }
        GTEST_SKIP() << "only " << fillers.size() << " descriptors could be opened";
    }
    LoopbackServer server;
    P<CSocketConnection> connection = nettest::connectTo(server.port());
    const int peer = server.accept();
    EXPECT_GE(connection->getSocket()->getHandle(), 1024u);
    connection->waitConnected();
    EXPECT_TRUE(connection->isConnected());
    connection->getOutStream()->write("far", 3);
    char buffer[3];
    // TCP may deliver the three bytes in pieces; MSG_WAITALL waits for all of them.
    ASSERT_EQ(::recv(peer, buffer, 3, MSG_WAITALL), 3);
    nettest::sendAll(peer, "off");
    connection->getInStream()->readFully(buffer, 3);
    EXPECT_EQ(std::string(buffer, 3), "off");
    ::close(peer);
    connection = nullptr;
    for (int fd : fillers) {
        ::close(fd);
    }
}

// Probes each number from 0 to 4095 with F_GETFD, which fails for a number that is not open.
// Descriptors from 4096 up are not counted.
int openDescriptors()
{
    int count = 0;
    for (int fd = 0; fd < 4096; ++fd) {
        count += ::fcntl(fd, F_GETFD) != -1 ? 1 : 0;
    }
    return count;
}

TEST_F(SocketLimitTest, AConnectThatFailsAtOnceThrowsAndLeavesNoDescriptor)
{
    const int before = openDescriptors();
    // TCP to the broadcast address is refused before anything is sent.
    P<CTCPAddress> broadcast = createTCPAddress(0xFFFFFFFFu, 80);
    std::int32_t code = socketErrorOf([&] { CTCPConnectionFactory::connect(broadcast.get()); });
    EXPECT_NE(code, 0);
    // 10035 would mean that the connect is still under way, not that it failed at once.
    EXPECT_NE(code, 10035);
    // Ports beyond the 16 bits are refused, not wrapped to another port.
    for (std::int32_t port : {70000, -1}) {
        // Cut to 16 bits, 70000 would become 4464 and -1 would become 65535, both valid ports.
        P<CTCPAddress> address = createTCPAddress(nettest::kLoopback, port);
        EXPECT_EQ(socketErrorOf([&] { CTCPConnectionFactory::connect(address.get()); }), 10022) << port;
    }
    // Compared after all three failed connects, so a descriptor left behind by one of them shows.
    EXPECT_EQ(openDescriptors(), before);
}

// Runs in a process of its own, where WinSock has not been started.
TESTSUPPORT_CHILD_ROLE(socketsBeforeStartup)
{
    winapi::SOCKET s = winapi::socket(winapi::AF_INET, winapi::SOCK_STREAM, 0);
    EXPECT_EQ(s, winapi::INVALID_SOCKET);
    EXPECT_EQ(winapi::WSAGetLastError(), winapi::WSANOTINITIALISED);
    P<CTCPAddress> address = createTCPAddress(nettest::kLoopback, 9);
    // 10093 is WSANOTINITIALISED again, this time passed on by the connection factory as a
    // CSocketError.
    EXPECT_EQ(socketErrorOf([&] { CTCPConnectionFactory::connect(address.get()); }), 10093);
    getWSAStartup();
    s = winapi::socket(winapi::AF_INET, winapi::SOCK_STREAM, 0);
    EXPECT_NE(s, winapi::INVALID_SOCKET);
    winapi::closesocket(s);
    return 0;
}

TEST(SocketStartup, SocketsFailUntilWinSockIsStarted)
{
    // In this process an earlier test's SetUp may have started WinSock already; the child begins
    // without it.
    testsupport::ChildProcess child = testsupport::ChildProcess::role("socketsBeforeStartup");
    EXPECT_EQ(child.wait(), 0);
}

} // namespace
