#pragma once

// The framework streams over a socket: reads and writes that take what the
// socket has now, and blocking ones that wait on it, each wait bounded by the
// socket's time-outs (CSocketError 10060 when one runs out; the bytes moved
// before stay moved). Used by one thread at a time.

#include "orvo/Streams.h"
#include "orvo/net/win32/CSocket.h"

#include <cstdint>
#include <memory>

namespace orvo::net::win32 {

class CSocketInStream : public CObject, public virtual IInStream {
public:
    static constexpr std::int32_t kSkipBufferSize = 1024;

    CSocketInStream(P<CSocket> socket, bool shutdownOnClose, bool closeSocketOnClose);
    ~CSocketInStream() override;
    CSocketInStream(const CSocketInStream&) = delete;
    CSocketInStream& operator=(const CSocketInStream&) = delete;

    // Bytes read.
    std::int64_t getPosition() const override { return m_bytesRead; }
    std::int64_t getSize() const override { return -1; }
    bool isClosed() const override { return !m_socket; }
    // Shuts the receiving side down and closes the socket as the stream was
    // told, then lets the socket go. A second close does nothing.
    void close() override;
    P<IURI> getURI() const override { return nullptr; }

    void copyTo(IOutStream* output, void* buffer, std::int32_t bufferSize) override;
    // Blocks until count bytes have come; CEndOfStreamError when the peer
    // closes first.
    void readFully(void* buffer, std::int32_t count) override;
    // Blocks until count bytes have come or the peer has closed.
    std::int32_t read(void* buffer, std::int32_t count) override;
    // What is there now: 0 while the connection is being made and for a count
    // of 0 or less. A closed stream throws CStreamClosedError here and in
    // every read and skip.
    std::int32_t readAvailable(void* buffer, std::int32_t count) override;
    // Through the stream's one skip buffer, in blocks of 1024 bytes.
    void skipFully(std::int32_t count) override;
    // Stops after a short block.
    std::int32_t skip(std::int32_t count) override;
    std::int32_t skipAvailable(std::int32_t count) override;
    // The peer has closed its side.
    bool isAtEnd() const override { return m_atEnd; }

private:
    // Waits until the socket may have data or has closed.
    void waitReadable();
    unsigned char* skipBuffer();

    P<CSocket> m_socket;
    bool m_shutdownOnClose;
    bool m_closeSocketOnClose;
    std::int64_t m_bytesRead = 0;
    winapi::WSAEVENT m_waitEvent = winapi::WSA_INVALID_EVENT;
    std::unique_ptr<unsigned char[]> m_skipBuffer;
    bool m_atEnd = false;
};

class CSocketOutStream : public CObject, public virtual IOutStream {
public:
    CSocketOutStream(P<CSocket> socket, bool disconnectOnClose, bool closeSocketOnClose);
    ~CSocketOutStream() override;
    CSocketOutStream(const CSocketOutStream&) = delete;
    CSocketOutStream& operator=(const CSocketOutStream&) = delete;

    // Bytes written.
    std::int64_t getPosition() const override { return m_bytesWritten; }
    std::int64_t getSize() const override { return -1; }
    bool isClosed() const override { return !m_socket; }
    // Sends the disconnect and closes the socket as the stream was told,
    // then lets the socket go. A second close does nothing.
    void close() override;
    P<IURI> getURI() const override { return nullptr; }

    void writeFrom(IInStream* input, void* buffer, std::int32_t bufferSize) override;
    // Blocks until all count bytes are sent.
    void write(const void* data, std::int32_t count) override;
    // What can be sent now: 0 while the connection is being made. A closed
    // stream throws CStreamClosedError here and in write.
    std::int32_t writeAvailable(const void* data, std::int32_t count) override;
    // CMethodNotImplementedError: a socket has nothing to flush.
    void flush() override;

private:
    // Waits until the socket can take data, is connected or has closed.
    void waitWritable();

    P<CSocket> m_socket;
    bool m_disconnectOnClose;
    bool m_closeSocketOnClose;
    std::int64_t m_bytesWritten = 0;
    winapi::WSAEVENT m_waitEvent = winapi::WSA_INVALID_EVENT;
};

} // namespace orvo::net::win32
