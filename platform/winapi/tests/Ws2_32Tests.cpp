// WS2_32 over POSIX sockets: the error map, non-blocking mode, select on poll,
// sends to a closed peer and the event wait, against listeners on 127.0.0.1.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "winapi/winsock2.h"
#include "ws2_32/SocketState.h"

#include <gtest/gtest.h>

#include <cerrno>

// Inside the namespace the Windows names win over glibc's; POSIX calls are
// written with "::".
namespace winapi {
namespace {

// A POSIX listener on 127.0.0.1 with a port of the system's choice.
class Listener {
public:
    Listener()
    {
        m_fd = ::socket(PF_INET, ::SOCK_STREAM | SOCK_CLOEXEC, 0);
        ::sockaddr_in address{};
        address.sin_family = PF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<::sockaddr*>(&address), sizeof(address));
        ::listen(m_fd, 8);
        ::socklen_t length = sizeof(address);
        ::getsockname(m_fd, reinterpret_cast<::sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~Listener() { ::close(m_fd); }
    u_short port() const { return m_port; }
    // The next connection (blocking); its descriptor.
    int accept() { return ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC); }

private:
    int m_fd = -1;
    u_short m_port = 0;
};

sockaddr_in loopback(u_short port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A port nobody listens on: one the system gave out and took back.
u_short closedPort()
{
    u_short port;
    {
        Listener gone;
        port = gone.port();
    }
    return port;
}

SOCKET nonBlockingSocket()
{
    SOCKET s = winapi::socket(AF_INET, SOCK_STREAM, 0);
    u_long on = 1;
    EXPECT_EQ(ioctlsocket(s, FIONBIO, &on), 0);
    return s;
}

// Connects the socket to the port (the attempt may still be under way).
void startConnect(SOCKET s, u_short port)
{
    sockaddr_in address = loopback(port);
    int result = winapi::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    if (result != 0) {
        ASSERT_EQ(result, SOCKET_ERROR);
        ASSERT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    }
}

class Ws2_32Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        WSADATA data;
        ASSERT_EQ(WSAStartup(MAKEWORD(2, 0), &data), 0);
    }
};

TEST(Ws2_32ErrorMap, ErrnoValuesBecomeTheNearestWinSockCodes)
{
    struct Case {
        int errnoValue;
        int code;
    };
    const Case cases[] = {
        {ECONNREFUSED, WSAECONNREFUSED}, {ECONNRESET, WSAECONNRESET}, {ETIMEDOUT, WSAETIMEDOUT},
        {EHOSTUNREACH, WSAEHOSTUNREACH}, {EHOSTDOWN, WSAEHOSTDOWN},   {ENETRESET, WSAENETRESET},
        {ECONNABORTED, WSAECONNABORTED}, {EAGAIN, WSAEWOULDBLOCK},    {EWOULDBLOCK, WSAEWOULDBLOCK},
        {EINPROGRESS, WSAEWOULDBLOCK},   {ENOBUFS, WSAENOBUFS},       {EPIPE, WSAESHUTDOWN},
        {ENOTSOCK, WSAENOTSOCK},         {EADDRINUSE, WSAEADDRINUSE}, {ENOTCONN, WSAENOTCONN},
        {ENETUNREACH, WSAENETUNREACH},   {EINVAL, WSAEINVAL},         {EIO, WSAEINVAL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ws2_32::wsaErrorOf(c.errnoValue), c.code) << "errno " << c.errnoValue;
}

TEST_F(Ws2_32Test, FionbioSwitchesTheDescriptorsNonBlockingMode)
{
    Listener listener;
    SOCKET s = winapi::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_NE(s, INVALID_SOCKET);
    const int fd = static_cast<int>(s);
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    u_long on = 1;
    ASSERT_EQ(ioctlsocket(s, FIONBIO, &on), 0);
    EXPECT_NE(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    startConnect(s, listener.port());
    int server = listener.accept();
    char byte;
    EXPECT_EQ(winapi::recv(s, &byte, 1, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    u_long off = 0;
    ASSERT_EQ(ioctlsocket(s, FIONBIO, &off), 0);
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    ::close(server);
    EXPECT_EQ(winapi::recv(s, &byte, 1, 0), 0); // blocking: the peer's close
    EXPECT_EQ(closesocket(s), 0);
}

TEST_F(Ws2_32Test, SelectShowsARefusedConnectAsExceptionalAndWritable)
{
    SOCKET s = nonBlockingSocket();
    startConnect(s, closedPort());
    fd_set readable, writable, exceptional;
    FD_ZERO(&readable);
    FD_ZERO(&writable);
    FD_ZERO(&exceptional);
    FD_SET(s, &writable);
    FD_SET(s, &exceptional);
    timeval limit{10, 0};
    int count = winapi::select(0, &readable, &writable, &exceptional, &limit);
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(FD_ISSET(s, &exceptional));
    EXPECT_TRUE(FD_ISSET(s, &writable));
    char byte;
    EXPECT_EQ(winapi::recv(s, &byte, 1, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
    closesocket(s);
}

TEST_F(Ws2_32Test, SelectWaitsForDataAndReportsOnlyTheReadySet)
{
    Listener listener;
    SOCKET s = nonBlockingSocket();
    startConnect(s, listener.port());
    int server = listener.accept();
    fd_set readable, exceptional;
    FD_ZERO(&readable);
    FD_ZERO(&exceptional);
    FD_SET(s, &readable);
    FD_SET(s, &exceptional);
    timeval none{0, 0};
    EXPECT_EQ(winapi::select(0, &readable, nullptr, &exceptional, &none), 0);
    EXPECT_EQ(readable.fd_count, 0u);
    ASSERT_EQ(::write(server, "x", 1), 1);
    FD_SET(s, &readable);
    FD_SET(s, &exceptional);
    EXPECT_EQ(winapi::select(0, &readable, nullptr, &exceptional, nullptr), 1);
    EXPECT_TRUE(FD_ISSET(s, &readable));
    EXPECT_FALSE(FD_ISSET(s, &exceptional));
    ::close(server);
    closesocket(s);
}

TEST_F(Ws2_32Test, SendToAClosedPeerFailsWithoutSignal)
{
    Listener listener;
    SOCKET s = winapi::socket(AF_INET, SOCK_STREAM, 0);
    startConnect(s, listener.port());
    ::close(listener.accept());
    // The first send may still be taken; the peer's reset ends the next ones.
    char data[4096] = {};
    int result = 0;
    for (int i = 0; i < 100 && result != SOCKET_ERROR; ++i) {
        result = winapi::send(s, data, sizeof(data), 0);
        if (result != SOCKET_ERROR)
            ::usleep(10000);
    }
    ASSERT_EQ(result, SOCKET_ERROR);
    const int code = WSAGetLastError();
    EXPECT_TRUE(code == WSAECONNRESET || code == WSAESHUTDOWN) << code;
    closesocket(s);
}

TEST_F(Ws2_32Test, EventWaitWakesOnDataAndOnClose)
{
    Listener listener;
    SOCKET s = nonBlockingSocket();
    startConnect(s, listener.port());
    int server = listener.accept();
    WSAEVENT event = WSACreateEvent();
    ASSERT_NE(event, WSA_INVALID_EVENT);
    ASSERT_EQ(WSAEventSelect(s, event, FD_READ | FD_CLOSE), 0);
    EXPECT_EQ(WSAWaitForMultipleEvents(1, &event, FALSE, 0, FALSE), WSA_WAIT_TIMEOUT);
    ASSERT_EQ(::write(server, "ab", 2), 2);
    EXPECT_EQ(WSAWaitForMultipleEvents(1, &event, FALSE, WSA_INFINITE, FALSE), WSA_WAIT_EVENT_0);
    char buffer[8];
    EXPECT_EQ(winapi::recv(s, buffer, sizeof(buffer), 0), 2);
    EXPECT_TRUE(WSAResetEvent(event));
    EXPECT_EQ(WSAWaitForMultipleEvents(1, &event, FALSE, 0, FALSE), WSA_WAIT_TIMEOUT);
    ::close(server);
    EXPECT_EQ(WSAWaitForMultipleEvents(1, &event, FALSE, WSA_INFINITE, FALSE), WSA_WAIT_EVENT_0);
    EXPECT_EQ(winapi::recv(s, buffer, sizeof(buffer), 0), 0);
    EXPECT_TRUE(WSACloseEvent(event));
    EXPECT_FALSE(WSACloseEvent(event));
    EXPECT_EQ(WSAGetLastError(), WSA_INVALID_HANDLE);

    // Closing the socket ends its associations: the number may be used again.
    WSAEVENT late = WSACreateEvent();
    ASSERT_EQ(WSAEventSelect(s, late, FD_READ | FD_CLOSE), 0);
    closesocket(s);
    EXPECT_EQ(WSAWaitForMultipleEvents(1, &late, FALSE, 0, FALSE), WSA_WAIT_FAILED);
    WSACloseEvent(late);
}

TEST_F(Ws2_32Test, AddressesCrossInNetworkOrder)
{
    Listener listener;
    SOCKET s = winapi::socket(AF_INET, SOCK_STREAM, 0);
    startConnect(s, listener.port());
    int server = listener.accept();
    sockaddr_in peer{};
    int length = sizeof(peer);
    ASSERT_EQ(getpeername(s, reinterpret_cast<sockaddr*>(&peer), &length), 0);
    EXPECT_EQ(peer.sin_family, AF_INET);
    EXPECT_EQ(ntohs(peer.sin_port), listener.port());
    EXPECT_EQ(ntohl(peer.sin_addr.s_addr), INADDR_LOOPBACK);
    sockaddr_in local{};
    length = sizeof(local);
    ASSERT_EQ(getsockname(s, reinterpret_cast<sockaddr*>(&local), &length), 0);
    EXPECT_EQ(ntohl(local.sin_addr.s_addr), INADDR_LOOPBACK);
    EXPECT_NE(local.sin_port, 0);
    ::close(server);
    closesocket(s);
}

} // namespace
} // namespace winapi
