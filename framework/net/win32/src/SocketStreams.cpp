#include "orvo/net/win32/SocketStreams.h"

#include "orvo/Exceptions.h"
#include "orvo/net/win32/CSocketError.h"

#include <algorithm>

namespace orvo::net::win32 {

namespace {

// Waits until the socket shows one of the events the stream asked for. A
// socket whose connection is still being made is waited for first (connect
// time-out), so a later transfer gets its full time. The event is made and
// associated on the first wait.
void waitOnSocket(CSocket& socket, winapi::WSAEVENT& event, long networkEvents)
{
    if (!socket.isConnected()) {
        socket.waitConnected();
        if (!socket.isConnected()) {
            throw CSocketError(winapi::WSAGetLastError());
        }
        return;
    }
    if (event == winapi::WSA_INVALID_EVENT) {
        event = winapi::WSACreateEvent();
        if (event == winapi::WSA_INVALID_EVENT) {
            throw CSocketError(winapi::WSAGetLastError());
        }
        if (winapi::WSAEventSelect(socket.getHandle(), event, networkEvents) != 0) {
            throw CSocketError(winapi::WSAGetLastError());
        }
    } else {
        winapi::WSAResetEvent(event);
    }
    const std::int32_t limit = socket.getTimeouts().transferMillis;
    const winapi::DWORD timeout = limit > 0 ? static_cast<winapi::DWORD>(limit) : winapi::WSA_INFINITE;
    winapi::DWORD result = winapi::WSAWaitForMultipleEvents(1, &event, false, timeout, false);
    if (result == winapi::WSA_WAIT_TIMEOUT) {
        throw CSocketError(winapi::WSAETIMEDOUT);
    }
    if (result == winapi::WSA_WAIT_FAILED) {
        throw CSocketError(winapi::WSAGetLastError());
    }
}

void closeEvent(winapi::WSAEVENT& event)
{
    if (event != winapi::WSA_INVALID_EVENT) {
        winapi::WSACloseEvent(event);
        event = winapi::WSA_INVALID_EVENT;
    }
}

} // namespace

// ---- CSocketInStream ----

CSocketInStream::CSocketInStream(P<CSocket> socket, bool shutdownOnClose, bool closeSocketOnClose)
    : m_socket(std::move(socket)), m_shutdownOnClose(shutdownOnClose),
      m_closeSocketOnClose(closeSocketOnClose)
{
}

CSocketInStream::~CSocketInStream()
{
    closeEvent(m_waitEvent);
}

void CSocketInStream::close()
{
    if (!m_socket) {
        return;
    }
    if (m_shutdownOnClose) {
        m_socket->shutdownReceive();
    }
    if (m_closeSocketOnClose) {
        m_socket->close();
    }
    m_socket = nullptr;
    closeEvent(m_waitEvent);
    m_skipBuffer.reset();
}

void CSocketInStream::copyTo(IOutStream* output, void* buffer, std::int32_t bufferSize)
{
    copyStream(this, output, buffer, bufferSize);
}

void CSocketInStream::waitReadable()
{
    waitOnSocket(*m_socket, m_waitEvent, winapi::FD_READ | winapi::FD_CLOSE);
}

std::int32_t CSocketInStream::readAvailable(void* buffer, std::int32_t count)
{
    if (!m_socket) {
        throw CStreamClosedError();
    }
    if (count <= 0 || !m_socket->isConnected()) {
        return 0;
    }
    std::int32_t received = m_socket->receive(buffer, count);
    if (received < 0) {
        m_atEnd = true;
        return 0;
    }
    m_bytesRead += received;
    return received;
}

std::int32_t CSocketInStream::read(void* buffer, std::int32_t count)
{
    auto* bytes = static_cast<unsigned char*>(buffer);
    std::int32_t total = 0;
    while (total < count) {
        std::int32_t received = readAvailable(bytes + total, count - total);
        total += received;
        if (m_atEnd) {
            break;
        }
        // Straight on after some bytes; only an attempt that brought none
        // waits.
        if (received == 0 && total < count) {
            waitReadable();
        }
    }
    return total;
}

void CSocketInStream::readFully(void* buffer, std::int32_t count)
{
    if (read(buffer, count) < count) {
        throw CEndOfStreamError();
    }
}

unsigned char* CSocketInStream::skipBuffer()
{
    if (!m_skipBuffer) {
        m_skipBuffer.reset(new unsigned char[kSkipBufferSize]);
    }
    return m_skipBuffer.get();
}

void CSocketInStream::skipFully(std::int32_t count)
{
    if (!m_socket) {
        throw CStreamClosedError();
    }
    for (std::int32_t left = count; left > 0;) {
        std::int32_t block = std::min(left, kSkipBufferSize);
        readFully(skipBuffer(), block);
        left -= block;
    }
}

std::int32_t CSocketInStream::skip(std::int32_t count)
{
    if (!m_socket) {
        throw CStreamClosedError();
    }
    std::int32_t total = 0;
    while (total < count) {
        std::int32_t block = std::min(count - total, kSkipBufferSize);
        std::int32_t moved = read(skipBuffer(), block);
        total += moved;
        if (moved < block) {
            break;
        }
    }
    return total;
}

std::int32_t CSocketInStream::skipAvailable(std::int32_t count)
{
    if (!m_socket) {
        throw CStreamClosedError();
    }
    std::int32_t total = 0;
    while (total < count) {
        std::int32_t block = std::min(count - total, kSkipBufferSize);
        std::int32_t moved = readAvailable(skipBuffer(), block);
        total += moved;
        if (moved < block) {
            break;
        }
    }
    return total;
}

// ---- CSocketOutStream ----

CSocketOutStream::CSocketOutStream(P<CSocket> socket, bool disconnectOnClose, bool closeSocketOnClose)
    : m_socket(std::move(socket)), m_disconnectOnClose(disconnectOnClose),
      m_closeSocketOnClose(closeSocketOnClose)
{
}

CSocketOutStream::~CSocketOutStream()
{
    closeEvent(m_waitEvent);
}

void CSocketOutStream::close()
{
    if (!m_socket) {
        return;
    }
    if (m_disconnectOnClose) {
        m_socket->sendDisconnect();
    }
    if (m_closeSocketOnClose) {
        m_socket->close();
    }
    m_socket = nullptr;
    closeEvent(m_waitEvent);
}

void CSocketOutStream::writeFrom(IInStream* input, void* buffer, std::int32_t bufferSize)
{
    copyStream(input, this, buffer, bufferSize);
}

void CSocketOutStream::waitWritable()
{
    waitOnSocket(*m_socket, m_waitEvent, winapi::FD_WRITE | winapi::FD_CONNECT | winapi::FD_CLOSE);
}

std::int32_t CSocketOutStream::writeAvailable(const void* data, std::int32_t count)
{
    if (!m_socket) {
        throw CStreamClosedError();
    }
    if (count <= 0 || !m_socket->isConnected()) {
        return 0;
    }
    std::int32_t sent = m_socket->send(data, count);
    m_bytesWritten += sent;
    return sent;
}

void CSocketOutStream::write(const void* data, std::int32_t count)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::int32_t total = 0;
    while (total < count) {
        std::int32_t sent = writeAvailable(bytes + total, count - total);
        total += sent;
        if (sent == 0 && total < count) {
            waitWritable();
        }
    }
}

void CSocketOutStream::flush()
{
    throw CMethodNotImplementedError(String(""), this, nullptr);
}

} // namespace orvo::net::win32
