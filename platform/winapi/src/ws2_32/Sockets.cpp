// The socket calls of WS2_32 over POSIX sockets.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "posix/Retry.h"
#include "winapi/winsock2.h"
#include "ws2_32/SocketState.h"

#include <cerrno>
#include <climits>
#include <cstring>

namespace winapi {
namespace {

using ws2_32::checkStarted;
using ws2_32::descriptorOf;
using ws2_32::failFromErrno;
using ws2_32::failWith;

// The descriptor of a socket of a started process; -1 with the last error set
// otherwise.
int useSocket(SOCKET s)
{
    // The start-up check comes before the look at the socket value, so a bad socket in a process
    // that has not started gives WSANOTINITIALISED and not WSAENOTSOCK.
    if (!checkStarted())
        return -1;
    int fd = descriptorOf(s);
    if (fd < 0)
        failWith(WSAENOTSOCK);
    return fd;
}

// A Windows IPv4 address as the POSIX one; false (WSAEFAULT or
// WSAEAFNOSUPPORT set) when the caller's record is not one.
bool toPosix(const sockaddr* name, int namelen, ::sockaddr_in& out)
{
    // The length is checked before the record is read. Inside this namespace sockaddr_in is the
    // Windows record; the POSIX one is written with a leading ::. A longer namelen passes and the
    // rest is ignored.
    if (!name || namelen < static_cast<int>(sizeof(sockaddr_in))) {
        failWith(WSAEFAULT);
        return false;
    }
    const auto* in = reinterpret_cast<const sockaddr_in*>(name);
    if (in->sin_family != AF_INET) {
        failWith(WSAEAFNOSUPPORT);
        return false;
    }
    std::memset(&out, 0, sizeof(out));
    // Port and address are in network byte order on both sides, so they are copied as they are;
    // only the family constant is mapped.
    out.sin_family = PF_INET;
    out.sin_port = in->sin_port;
    out.sin_addr.s_addr = in->sin_addr.s_addr;
    return true;
}

// getsockname and getpeername: the POSIX address into the caller's record.
int queryName(SOCKET s, sockaddr* name, int* namelen, int (*call)(int, ::sockaddr*, ::socklen_t*))
{
    int fd = useSocket(s);
    if (fd < 0)
        return SOCKET_ERROR;
    if (!name || !namelen || *namelen < static_cast<int>(sizeof(sockaddr_in)))
        return failWith(WSAEFAULT);
    ::sockaddr_storage storage{};
    ::socklen_t length = sizeof(storage);
    if (call(fd, reinterpret_cast<::sockaddr*>(&storage), &length) != 0)
        return failFromErrno();
    // The storage has room for any family, so the family can be read before the bytes are taken
    // for an IPv4 address.
    if (storage.ss_family != PF_INET)
        return failWith(WSAEAFNOSUPPORT);
    const auto& in = reinterpret_cast<const ::sockaddr_in&>(storage);
    sockaddr_in out{};
    out.sin_family = AF_INET;
    out.sin_port = in.sin_port;
    out.sin_addr.s_addr = in.sin_addr.s_addr;
    // Built in a local and copied at the end: the caller's record stays as it was on every failure
    // above.
    std::memcpy(name, &out, sizeof(out));
    *namelen = sizeof(out);
    return 0;
}

} // namespace

SOCKET socket(int af, int type, int protocol)
{
    if (!checkStarted())
        return INVALID_SOCKET;
    if (af != AF_INET) {
        failWith(WSAEAFNOSUPPORT);
        return INVALID_SOCKET;
    }
    if (type != SOCK_STREAM) {
        failWith(WSAESOCKTNOSUPPORT);
        return INVALID_SOCKET;
    }
    // For a stream socket 0 and IPPROTO_TCP mean the same, which is why 0 is passed on below for
    // both.
    if (protocol != 0 && protocol != IPPROTO_TCP) {
        failWith(WSAEPROTONOSUPPORT);
        return INVALID_SOCKET;
    }
    int fd = ::socket(PF_INET, ::SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        // The result is dropped here: it is SOCKET_ERROR, while this call reports failure as
        // INVALID_SOCKET.
        failFromErrno();
        return INVALID_SOCKET;
    }
    return static_cast<SOCKET>(fd);
}

int ioctlsocket(SOCKET s, long cmd, u_long* argp)
{
    int fd = useSocket(s);
    if (fd < 0)
        return SOCKET_ERROR;
    if (cmd != FIONBIO)
        return failWith(WSAEINVAL);
    if (!argp)
        return failWith(WSAEFAULT);
    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0)
        return failFromErrno();
    // F_SETFL replaces the whole set of status flags, so the set read above is changed by one bit
    // and written back. Any nonzero *argp turns non-blocking mode on.
    flags = *argp ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    if (::fcntl(fd, F_SETFL, flags) != 0)
        return failFromErrno();
    return 0;
}

int connect(SOCKET s, const sockaddr* name, int namelen)
{
    int fd = useSocket(s);
    if (fd < 0)
        return SOCKET_ERROR;
    ::sockaddr_in address;
    if (!toPosix(name, namelen, address))
        return SOCKET_ERROR;
    // Not retried after a signal: the attempt goes on in the background then,
    // as after EINPROGRESS, and a second connect would only see EALREADY.
    if (::connect(fd, reinterpret_cast<const ::sockaddr*>(&address), sizeof(address)) != 0)
        return failFromErrno();
    return 0;
}

int recv(SOCKET s, char* buf, int len, int flags)
{
    int fd = useSocket(s);
    if (fd < 0)
        return SOCKET_ERROR;
    // A null buffer passes when len is 0. Refusing negative lengths here keeps the cast to size_t
    // below from turning -1 into a huge count.
    if (len < 0 || (!buf && len > 0))
        return failWith(WSAEFAULT);
    // Flags are translated one by one; bits other than these two are dropped without an error.
    int posixFlags = 0;
    if (flags & MSG_OOB)
        posixFlags |= ::MSG_OOB;
    if (flags & MSG_PEEK)
        posixFlags |= ::MSG_PEEK;
    ssize_t n = posix::retryOnSignal(-1, ::recv, fd, buf, static_cast<std::size_t>(len), posixFlags);
    if (n < 0)
        return failFromErrno();
    // The count is at most len, so it fits an int. With a nonzero len, 0 means that the peer has
    // ended its side.
    return static_cast<int>(n);
}

int send(SOCKET s, const char* buf, int len, int flags)
{
    int fd = useSocket(s);
    if (fd < 0)
        return SOCKET_ERROR;
    if (len < 0 || (!buf && len > 0))
        return failWith(WSAEFAULT);
    // Without MSG_NOSIGNAL a send to a closed peer would raise SIGPIPE, which ends the process by
    // default; with it the call fails with EPIPE.
    int posixFlags = MSG_NOSIGNAL;
    if (flags & MSG_OOB)
        posixFlags |= ::MSG_OOB;
    ssize_t n = posix::retryOnSignal(-1, ::send, fd, buf, static_cast<std::size_t>(len), posixFlags);
    if (n < 0)
        return failFromErrno();
    // May be less than len; the caller has to send the rest.
    return static_cast<int>(n);
}

int shutdown(SOCKET s, int how)
{
    int fd = useSocket(s);
    if (fd < 0)
        return SOCKET_ERROR;
    int posixHow;
    switch (how) {
    case SD_RECEIVE:
        posixHow = SHUT_RD;
        break;
    case SD_SEND:
        posixHow = SHUT_WR;
        break;
    case SD_BOTH:
        posixHow = SHUT_RDWR;
        break;
    default:
        return failWith(WSAEINVAL);
    }
    if (::shutdown(fd, posixHow) != 0)
        return failFromErrno();
    return 0;
}

int WSASendDisconnect(SOCKET s, LPWSABUF disconnectData)
{
    // Disconnect data is refused before the socket is looked at, so this path needs its own
    // start-up check. A null or empty buffer goes on to shutdown(), which checks both.
    if (disconnectData && disconnectData->len > 0) {
        if (!checkStarted())
            return SOCKET_ERROR;
        return failWith(WSAEOPNOTSUPP);
    }
    return shutdown(s, SD_SEND);
}

int closesocket(SOCKET s)
{
    int fd = useSocket(s);
    if (fd < 0)
        return SOCKET_ERROR;
    // Must come before the close: afterwards another thread may be given the same descriptor
    // number, and the associations ended would be those of its new socket.
    ws2_32::forgetSocketEvents(s);
    // Not retried: after EINTR the descriptor is gone already on Linux.
    if (::close(fd) != 0 && errno != EINTR)
        return failFromErrno();
    return 0;
}

int getsockname(SOCKET s, sockaddr* name, int* namelen)
{
    return queryName(s, name, namelen, &::getsockname);
}

int getpeername(SOCKET s, sockaddr* name, int* namelen)
{
    return queryName(s, name, namelen, &::getpeername);
}

} // namespace winapi
