/*
 * Keeps the process-wide "started" flag and the error and handle conversions that the socket calls
 * share. WSAStartup sets the flag, and checkStarted refuses calls made before that. Failures pass
 * through failWith, which stores a Winsock code in the ordinary last-error slot, so
 * WSAGetLastError and GetLastError read the same value.
 */
#include "ws2_32/SocketState.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

namespace winapi::ws2_32 {
namespace {

std::atomic<bool> started{false};

} // namespace

bool isStarted()
{
    return started.load(std::memory_order_acquire);
}

int wsaErrorOf(int errnoValue)
{
    switch (errnoValue) {
    case 0:
        return 0;
    case ECONNREFUSED:
        return WSAECONNREFUSED;
    case ECONNRESET:
        return WSAECONNRESET;
    case ETIMEDOUT:
        return WSAETIMEDOUT;
    case EHOSTUNREACH:
        return WSAEHOSTUNREACH;
    case EHOSTDOWN:
        return WSAEHOSTDOWN;
    case ENETRESET:
        return WSAENETRESET;
    case ECONNABORTED:
        return WSAECONNABORTED;
    // Where both names have the same value, as on Linux, a second case label would not compile.
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    // A non-blocking connect under way gives EINPROGRESS, for which Winsock callers expect
    // WSAEWOULDBLOCK.
    case EINPROGRESS:
        return WSAEWOULDBLOCK;
    case ENOBUFS:
    case ENOMEM:
        return WSAENOBUFS;
    case EPIPE:
        return WSAESHUTDOWN;
    case EINTR:
        return WSAEINTR;
    case EBADF:
    case ENOTSOCK:
        return WSAENOTSOCK;
    case EACCES:
    case EPERM:
        return WSAEACCES;
    case EFAULT:
        return WSAEFAULT;
    case EMFILE:
    case ENFILE:
        return WSAEMFILE;
    case EALREADY:
        return WSAEALREADY;
    case EDESTADDRREQ:
        return WSAEDESTADDRREQ;
    case EMSGSIZE:
        return WSAEMSGSIZE;
    case EPROTOTYPE:
        return WSAEPROTOTYPE;
    case ENOPROTOOPT:
        return WSAENOPROTOOPT;
    case EPROTONOSUPPORT:
        return WSAEPROTONOSUPPORT;
    case ESOCKTNOSUPPORT:
        return WSAESOCKTNOSUPPORT;
    case EOPNOTSUPP:
        return WSAEOPNOTSUPP;
    case EPFNOSUPPORT:
        return WSAEPFNOSUPPORT;
    case EAFNOSUPPORT:
        return WSAEAFNOSUPPORT;
    case EADDRINUSE:
        return WSAEADDRINUSE;
    case EADDRNOTAVAIL:
        return WSAEADDRNOTAVAIL;
    case ENETDOWN:
        return WSAENETDOWN;
    case ENETUNREACH:
        return WSAENETUNREACH;
    case EISCONN:
        return WSAEISCONN;
    case ENOTCONN:
        return WSAENOTCONN;
    case ESHUTDOWN:
        return WSAESHUTDOWN;
    case ELOOP:
        return WSAELOOP;
    case ENAMETOOLONG:
        return WSAENAMETOOLONG;
    default:
        return WSAEINVAL;
    }
}

// Call it directly after the failed system call, before anything else can change errno.
int failFromErrno()
{
    return failWith(wsaErrorOf(errno));
}

// Returns SOCKET_ERROR so that int functions can return the call itself; others ignore the result
// and return their own failure value.
int failWith(int code)
{
    SetLastError(static_cast<DWORD>(code));
    return SOCKET_ERROR;
}

bool checkStarted()
{
    if (isStarted())
        return true;
    failWith(WSANOTINITIALISED);
    return false;
}

// Checks the range only, not whether the descriptor is open. Callers must test for -1, since poll
// silently skips negative descriptors.
int descriptorOf(SOCKET s)
{
    if (s == INVALID_SOCKET || s > static_cast<SOCKET>(INT_MAX))
        return -1;
    return static_cast<int>(s);
}

} // namespace winapi::ws2_32

namespace winapi {

// The requested version is not examined: 2.2 is reported whatever was asked. A null `data` is
// accepted, and repeated calls are not counted.
int WSAStartup(WORD versionRequested, LPWSADATA data)
{
    if (data) {
        std::memset(data, 0, sizeof(*data));
        data->wVersion = MAKEWORD(2, 2);
        data->wHighVersion = MAKEWORD(2, 2);
        std::strcpy(data->szDescription, "WinSock 2.2 over POSIX sockets");
        std::strcpy(data->szSystemStatus, "Running");
    }
    // The release store pairs with the acquire load in isStarted.
    ws2_32::started.store(true, std::memory_order_release);
    return 0;
}

int WSAGetLastError()
{
    return static_cast<int>(GetLastError());
}

void WSASetLastError(int error)
{
    SetLastError(static_cast<DWORD>(error));
}

} // namespace winapi
