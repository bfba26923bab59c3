/*
 * Owns a WinSock handle and runs it in non-blocking mode. receive() and send() return at once,
 * with 0 for "nothing possible now", while select(), poll() and waitConnected() do the waiting.
 * Once m_connected is set it stays set, so later checks skip the system call.
 */
#include "orvo/net/win32/CSocket.h"

#include "orvo/net/win32/CSocketError.h"

namespace orvo::net::win32 {

CSocket::CSocket(winapi::SOCKET handle) : m_handle(handle), m_timeouts(getDefaultTimeouts())
{
    winapi::u_long nonBlocking = 1;
    winapi::ioctlsocket(m_handle, winapi::FIONBIO, &nonBlocking);
    // A connect that has already completed is noticed here without waiting.
    if (m_handle != winapi::INVALID_SOCKET && poll(0) != 0) {
        m_connected = true;
    }
}

CSocket::~CSocket()
{
    close();
}

// Returns a mask of conditions, 0 on timeout and -1 on failure. A negative timeout waits without
// limit.
std::int32_t CSocket::select(std::int32_t timeoutMillis)
{
    winapi::fd_set readable;
    winapi::fd_set writable;
    winapi::fd_set exceptional;
    winapi::FD_ZERO(&readable);
    winapi::FD_ZERO(&writable);
    winapi::FD_ZERO(&exceptional);
    winapi::FD_SET(m_handle, &readable);
    winapi::FD_SET(m_handle, &writable);
    winapi::FD_SET(m_handle, &exceptional);
    // 1500 ms becomes 1 s and 500000 microseconds.
    winapi::timeval limit{timeoutMillis / 1000, (timeoutMillis % 1000) * 1000L};
    if (winapi::select(0, &readable, &writable, &exceptional, timeoutMillis < 0 ? nullptr : &limit) ==
        winapi::SOCKET_ERROR) {
        return -1;
    }
    std::int32_t conditions = 0;
    if (winapi::FD_ISSET(m_handle, &readable)) {
        conditions |= kReadable;
    }
    if (winapi::FD_ISSET(m_handle, &writable)) {
        conditions |= kWritable;
    }
    if (winapi::FD_ISSET(m_handle, &exceptional)) {
        conditions |= kExceptional;
    }
    return conditions;
}

std::int32_t CSocket::poll(std::int32_t timeoutMillis)
{
    std::int32_t conditions = select(timeoutMillis);
    // A failure becomes 0, so callers that test for non-zero do not take it for readiness.
    return conditions < 0 ? 0 : conditions;
}

bool CSocket::isConnected()
{
    if (!m_connected && m_handle != winapi::INVALID_SOCKET && poll(0) != 0) {
        m_connected = true;
    }
    return m_connected;
}

void CSocket::waitConnected()
{
    if (m_connected || m_handle == winapi::INVALID_SOCKET) {
        return;
    }
    const std::int32_t limit = m_timeouts.connectMillis;
    // A limit of zero or less waits as long as it takes.
    std::int32_t conditions = select(limit > 0 ? limit : -1);
    if (conditions > 0) {
        m_connected = true;
    } else if (conditions == 0 && limit > 0) {
        throw CSocketError(winapi::WSAETIMEDOUT);
    }
}

std::int32_t CSocket::receive(void* buffer, std::int32_t size)
{
    int count = winapi::recv(m_handle, static_cast<char*>(buffer), size, 0);
    if (count > 0) {
        return count;
    }
    // recv() reports the peer's orderly close as 0. That becomes -1 here, because 0 already means
    // "no data yet".
    if (count == 0) {
        return -1;
    }
    int code = winapi::WSAGetLastError();
    if (code == winapi::WSAEWOULDBLOCK) {
        return 0;
    }
    throw CSocketError(code);
}

// May take fewer bytes than given; the caller has to send the rest. Full system buffers count as
// "try again later".
std::int32_t CSocket::send(const void* data, std::int32_t length)
{
    int count = winapi::send(m_handle, static_cast<const char*>(data), length, 0);
    if (count >= 0) {
        return count;
    }
    int code = winapi::WSAGetLastError();
    if (code == winapi::WSAEWOULDBLOCK || code == winapi::WSAENOBUFS) {
        return 0;
    }
    throw CSocketError(code);
}

void CSocket::shutdownReceive()
{
    winapi::shutdown(m_handle, winapi::SD_RECEIVE);
}

void CSocket::sendDisconnect()
{
    winapi::WSASendDisconnect(m_handle, nullptr);
}

void CSocket::close()
{
    if (m_handle != winapi::INVALID_SOCKET) {
        winapi::closesocket(m_handle);
        // Forgetting the handle makes a second close harmless, such as the destructor's; the
        // system may have reused the number by then.
        m_handle = winapi::INVALID_SOCKET;
    }
}

} // namespace orvo::net::win32
