#pragma once

// A listening socket on 127.0.0.1 for the socket tests, written with plain
// POSIX calls, and connections to it through the TCP connection factory.

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "orvo/net/CTCPAddress.h"
#include "orvo/net/win32/CSocketConnection.h"
#include "orvo/net/win32/CTCPConnectionFactory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace nettest {

inline constexpr std::uint32_t kLoopback = 0x7F000001;

class LoopbackServer {
public:
    // backlog 0 lets one connection wait for accept; later ones stay in
    // their connect. A receive buffer size above 0 is set before listening,
    // so accepted sockets have it.
    explicit LoopbackServer(int backlog = 16, int receiveBuffer = 0)
    {
        m_fd = ::socket(PF_INET, ::SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (receiveBuffer > 0) {
            ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof(receiveBuffer));
        }
        ::sockaddr_in address{};
        address.sin_family = PF_INET;
        address.sin_addr.s_addr = ::htonl(kLoopback);
        EXPECT_EQ(::bind(m_fd, reinterpret_cast<::sockaddr*>(&address), sizeof(address)), 0);
        EXPECT_EQ(::listen(m_fd, backlog), 0);
        ::socklen_t length = sizeof(address);
        ::getsockname(m_fd, reinterpret_cast<::sockaddr*>(&address), &length);
        m_port = ::ntohs(address.sin_port);
    }
    ~LoopbackServer() { ::close(m_fd); }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return m_port; }
    // The next connection, waiting at most 10 s; -1 when none came.
    int accept()
    {
        ::pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, 10000) != 1) {
            return -1;
        }
        return ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
    }
    void close()
    {
        ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
    int m_port = 0;
};

// A port the system handed out and took back: nobody listens there.
inline int closedPort()
{
    LoopbackServer gone;
    return gone.port();
}

inline orvo::P<orvo::net::win32::CSocketConnection> connectTo(int port)
{
    orvo::P<orvo::net::CTCPAddress> address = orvo::net::createTCPAddress(kLoopback, port);
    orvo::P<orvo::net::IConnection> connection =
        orvo::net::win32::CTCPConnectionFactory::connect(address.get());
    return orvo::P<orvo::net::win32::CSocketConnection>(
        orvo::dynamicCast<orvo::net::win32::CSocketConnection>(connection.get()));
}

// Writes all the bytes to a plain descriptor.
inline void sendAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        ASSERT_GT(n, 0);
        done += static_cast<std::size_t>(n);
    }
}

} // namespace nettest
