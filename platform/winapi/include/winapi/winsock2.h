#pragma once
// Windows stand-in: WS2_32, the WinSock 2 calls of the framework's socket
// layer, over POSIX sockets. IPv4 stream sockets only (AF_INET, SOCK_STREAM)
// and the asynchronous IPv4 host lookup; no datagrams, no IPv6, no blocking
// lookups, no overlapped I/O, no WSACleanup.
//
// A SOCKET is the descriptor itself, opened close-on-exec. Every call but the
// byte-order helpers fails with WSANOTINITIALISED until some thread of the
// process has called WSAStartup. Errors go to the calling thread's last error
// (WSAGetLastError is GetLastError), with errno mapped to the nearest WSA code.
// send never raises SIGPIPE. select and the event wait are built on poll, so
// descriptor numbers are not limited; an fd_set is a list of sockets, as on
// Windows (FD_SETSIZE entries).
//
// Event objects record one socket and the network events asked for; waiting
// on one polls that socket for them (level-triggered), so a socket may have an
// event per stream. WSAResetEvent only keeps the Windows protocol.
//
// glibc defines macros named htons, ntohs, htonl, ntohl, FD_SET, FD_CLR,
// FD_ZERO, FD_ISSET, FD_SETSIZE, AF_UNSPEC, AF_INET, INADDR_ANY,
// INADDR_LOOPBACK and FIONBIO. The headers that define them are included here
// first and the macros dropped for the Windows forms below, so the order of
// includes does not matter; POSIX code beside it writes PF_INET and "::".

#include "winapi/base.h"

#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <sys/socket.h>

#undef htons
#undef ntohs
#undef htonl
#undef ntohl
#undef FD_SET
#undef FD_CLR
#undef FD_ZERO
#undef FD_ISSET
#undef FD_SETSIZE
#undef AF_UNSPEC
#undef AF_INET
#undef INADDR_ANY
#undef INADDR_LOOPBACK
#undef FIONBIO

namespace winapi {

using SOCKET = UINT_PTR;
using u_char = unsigned char;
using u_short = unsigned short;
using u_int = unsigned int;
using u_long = ULONG;
using WSAEVENT = HANDLE;

inline constexpr SOCKET INVALID_SOCKET = ~static_cast<SOCKET>(0);
constexpr int SOCKET_ERROR = -1;

// Address families, types and protocols.
constexpr int AF_UNSPEC = 0;
constexpr int AF_INET = 2;
constexpr int SOCK_STREAM = 1;
constexpr int IPPROTO_TCP = 6;
constexpr ULONG INADDR_ANY = 0x00000000;
constexpr ULONG INADDR_LOOPBACK = 0x7f000001;

// recv and send flags.
constexpr int MSG_OOB = 0x1;
constexpr int MSG_PEEK = 0x2;

// shutdown.
constexpr int SD_RECEIVE = 0;
constexpr int SD_SEND = 1;
constexpr int SD_BOTH = 2;

// ioctlsocket.
constexpr long FIONBIO = static_cast<long>(0x8004667Eu);

// Error codes.
constexpr int WSAEINTR = 10004;
constexpr int WSAEBADF = 10009;
constexpr int WSAEACCES = 10013;
constexpr int WSAEFAULT = 10014;
constexpr int WSAEINVAL = 10022;
constexpr int WSAEMFILE = 10024;
constexpr int WSAEWOULDBLOCK = 10035;
constexpr int WSAEINPROGRESS = 10036;
constexpr int WSAEALREADY = 10037;
constexpr int WSAENOTSOCK = 10038;
constexpr int WSAEDESTADDRREQ = 10039;
constexpr int WSAEMSGSIZE = 10040;
constexpr int WSAEPROTOTYPE = 10041;
constexpr int WSAENOPROTOOPT = 10042;
constexpr int WSAEPROTONOSUPPORT = 10043;
constexpr int WSAESOCKTNOSUPPORT = 10044;
constexpr int WSAEOPNOTSUPP = 10045;
constexpr int WSAEPFNOSUPPORT = 10046;
constexpr int WSAEAFNOSUPPORT = 10047;
constexpr int WSAEADDRINUSE = 10048;
constexpr int WSAEADDRNOTAVAIL = 10049;
constexpr int WSAENETDOWN = 10050;
constexpr int WSAENETUNREACH = 10051;
constexpr int WSAENETRESET = 10052;
constexpr int WSAECONNABORTED = 10053;
constexpr int WSAECONNRESET = 10054;
constexpr int WSAENOBUFS = 10055;
constexpr int WSAEISCONN = 10056;
constexpr int WSAENOTCONN = 10057;
constexpr int WSAESHUTDOWN = 10058;
constexpr int WSAETIMEDOUT = 10060;
constexpr int WSAECONNREFUSED = 10061;
constexpr int WSAELOOP = 10062;
constexpr int WSAENAMETOOLONG = 10063;
constexpr int WSAEHOSTDOWN = 10064;
constexpr int WSAEHOSTUNREACH = 10065;
constexpr int WSASYSNOTREADY = 10091;
constexpr int WSAVERNOTSUPPORTED = 10092;
constexpr int WSANOTINITIALISED = 10093;
constexpr int WSAHOST_NOT_FOUND = 11001;
constexpr int WSATRY_AGAIN = 11002;
constexpr int WSANO_RECOVERY = 11003;
constexpr int WSANO_DATA = 11004;
constexpr int WSA_INVALID_HANDLE = 6;
constexpr int WSA_INVALID_PARAMETER = 87;
constexpr int WSA_NOT_ENOUGH_MEMORY = 8;

struct in_addr {
    ULONG s_addr; // network byte order
};

struct sockaddr {
    u_short sa_family;
    char sa_data[14];
};

struct sockaddr_in {
    u_short sin_family;
    u_short sin_port; // network byte order
    in_addr sin_addr;
    char sin_zero[8];
};

struct timeval {
    long tv_sec;
    long tv_usec;
};

constexpr u_int FD_SETSIZE = 64;

struct fd_set {
    u_int fd_count;
    SOCKET fd_array[FD_SETSIZE];
};

// The set operations (macros on Windows). FD_SET ignores a socket already in
// the set and one more than FD_SETSIZE.
inline void FD_ZERO(fd_set* set)
{
    set->fd_count = 0;
}
inline int FD_ISSET(SOCKET s, const fd_set* set)
{
    for (u_int i = 0; i < set->fd_count; ++i)
        if (set->fd_array[i] == s)
            return 1;
    return 0;
}
inline void FD_SET(SOCKET s, fd_set* set)
{
    if (!FD_ISSET(s, set) && set->fd_count < FD_SETSIZE)
        set->fd_array[set->fd_count++] = s;
}
inline void FD_CLR(SOCKET s, fd_set* set)
{
    for (u_int i = 0; i < set->fd_count; ++i) {
        if (set->fd_array[i] == s) {
            set->fd_array[i] = set->fd_array[--set->fd_count];
            return;
        }
    }
}

struct WSADATA {
    WORD wVersion;
    WORD wHighVersion;
    char szDescription[257];
    char szSystemStatus[129];
    unsigned short iMaxSockets;
    unsigned short iMaxUdpDg;
    char* lpVendorInfo;
};
using LPWSADATA = WSADATA*;

struct WSABUF {
    ULONG len;
    CHAR* buf;
};
using LPWSABUF = WSABUF*;

// Network events of WSAEventSelect.
constexpr long FD_READ = 0x01;
constexpr long FD_WRITE = 0x02;
constexpr long FD_OOB = 0x04;
constexpr long FD_ACCEPT = 0x08;
constexpr long FD_CONNECT = 0x10;
constexpr long FD_CLOSE = 0x20;

inline const WSAEVENT WSA_INVALID_EVENT = nullptr;
constexpr DWORD WSA_INFINITE = 0xFFFFFFFF;
constexpr DWORD WSA_WAIT_EVENT_0 = 0;
constexpr DWORD WSA_WAIT_TIMEOUT = 258;
constexpr DWORD WSA_WAIT_FAILED = 0xFFFFFFFF;
constexpr DWORD WSA_MAXIMUM_WAIT_EVENTS = 64;

constexpr WORD MAKEWORD(BYTE low, BYTE high)
{
    return static_cast<WORD>(low | (high << 8));
}

// Byte order: network order is big-endian.
inline u_short htons(u_short v)
{
    return __builtin_bswap16(v);
}
inline u_short ntohs(u_short v)
{
    return __builtin_bswap16(v);
}
inline u_long htonl(u_long v)
{
    return __builtin_bswap32(v);
}
inline u_long ntohl(u_long v)
{
    return __builtin_bswap32(v);
}

// Marks sockets started for the process (any version asked for; the data
// says 2.2) and answers 0. There is no clean-up: once started, always started.
int WSAStartup(WORD versionRequested, LPWSADATA data);
int WSAGetLastError();
void WSASetLastError(int error);

// A close-on-exec AF_INET stream socket (protocol 0 or IPPROTO_TCP), blocking
// until ioctlsocket says otherwise.
SOCKET socket(int af, int type, int protocol);
// FIONBIO only (nonzero: non-blocking).
int ioctlsocket(SOCKET s, long cmd, u_long* argp);
// A non-blocking socket answers SOCKET_ERROR with WSAEWOULDBLOCK while the
// connection is being made.
int connect(SOCKET s, const sockaddr* name, int namelen);
// nfds is ignored. A socket is reported readable for data, a closed or reset
// peer and a failed connect; writable when data can be sent, after a
// connect and after a failed connect; exceptional for a failed connect (a
// pending socket error) and out-of-band data. Sets may be null; a null
// time-out waits without limit. The count of entries left in the sets, 0 on
// time-out.
int select(int nfds, fd_set* readfds, fd_set* writefds, fd_set* exceptfds, const timeval* timeout);
// 0 when the peer has closed.
int recv(SOCKET s, char* buf, int len, int flags);
// Never raises SIGPIPE: a closed peer gives WSAECONNRESET or WSAESHUTDOWN.
int send(SOCKET s, const char* buf, int len, int flags);
int shutdown(SOCKET s, int how);
// shutdown(SD_SEND); disconnect data is not supported and must be null.
int WSASendDisconnect(SOCKET s, LPWSABUF disconnectData);
int closesocket(SOCKET s);
int getsockname(SOCKET s, sockaddr* name, int* namelen);
int getpeername(SOCKET s, sockaddr* name, int* namelen);

WSAEVENT WSACreateEvent();
// Records the socket and the events (FD_READ, FD_WRITE, FD_CONNECT, FD_CLOSE,
// FD_OOB, FD_ACCEPT; 0 clears) for the event and makes the socket
// non-blocking.
int WSAEventSelect(SOCKET s, WSAEVENT event, long networkEvents);
BOOL WSAResetEvent(WSAEVENT event);
BOOL WSACloseEvent(WSAEVENT event);
// One event only (count 1): polls its socket for the recorded events
// (FD_READ, FD_CLOSE, FD_ACCEPT as input and peer close; FD_WRITE, FD_CONNECT
// as output; errors and hang-ups always). WSA_WAIT_EVENT_0 when one is
// there, WSA_WAIT_TIMEOUT when the time ran out, WSA_WAIT_FAILED otherwise.
DWORD WSAWaitForMultipleEvents(DWORD count, const WSAEVENT* events, BOOL waitAll, DWORD timeout,
                               BOOL alertable);

// Host lookups. The reply buffer of WSAAsyncGetHostByName should hold
// MAXGETHOSTSTRUCT bytes.
constexpr int MAXGETHOSTSTRUCT = 1024;

// A host entry laid out inside the caller's buffer: every pointer points
// into the same buffer. Addresses are in network order.
struct hostent {
    char* h_name;
    char** h_aliases;
    short h_addrtype;
    short h_length;
    char** h_addr_list;
};

// The lParam of a lookup's reply message: the entry's size (the size needed
// for WSAENOBUFS) in the low word, the error code in the high word.
constexpr LPARAM WSAMAKEASYNCREPLY(WORD bufferLength, WORD error)
{
    return static_cast<LPARAM>(MAKELONG(bufferLength, error));
}
constexpr WORD WSAGETASYNCBUFLEN(LPARAM lParam)
{
    return LOWORD(static_cast<DWORD_PTR>(lParam));
}
constexpr WORD WSAGETASYNCERROR(LPARAM lParam)
{
    return HIWORD(static_cast<DWORD_PTR>(lParam));
}

// Looks the name up (getaddrinfo, AF_INET, SOCK_STREAM) on a worker thread,
// at most four at a time and the rest queued in order, and answers with a
// handle that is never 0 nor used again. The reply is posted to the window
// (PostMessageW, so it is handled on the window's thread) as the message with
// wParam = the handle and lParam = WSAMAKEASYNCREPLY(size, code): code 0 with
// an AF_INET entry of up to 16 addresses and no aliases in the buffer;
// WSAHOST_NOT_FOUND, WSATRY_AGAIN, WSANO_RECOVERY or WSANO_DATA for
// EAI_NONAME, EAI_AGAIN, EAI_FAIL and EAI_NODATA; WSAENOBUFS when the entry
// does not fit (the buffer is not written). The worker fills a copy of its
// own and writes the caller's buffer only while the request is live, under
// the lock that WSACancelAsyncRequest takes. Handle 0 with WSANOTINITIALISED
// before WSAStartup, WSAEFAULT for a null name or buffer, WSAEINVAL for no
// window or a name of more than 255 bytes.
HANDLE WSAAsyncGetHostByName(HWND window, u_int message, const char* name, char* buffer, int bufferLength);
// Ends a pending lookup: from its return on, nothing writes the buffer and
// no reply is posted. SOCKET_ERROR with WSAEINVAL for a handle that is
// unknown or whose reply has been posted.
int WSACancelAsyncRequest(HANDLE asyncTaskHandle);

// For tests: replaces getaddrinfo in the lookups started from now on (null
// restores it) and returns the one set before. The function runs on a lookup
// worker, gets the name, room for `capacity` addresses in network order and
// the count to set, and answers 0 or an EAI_ code.
using HostLookupFunction = int (*)(const char* name, u_long* addresses, int capacity, int* count);
HostLookupFunction setHostLookupForTesting(HostLookupFunction lookup);

} // namespace winapi
