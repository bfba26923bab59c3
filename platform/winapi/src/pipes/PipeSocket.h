#pragma once
// Internal: one connected end of a pipe. Messages travel over the stream socket
// as a 4-byte little-endian length followed by the payload, so that boundaries
// (and zero-length messages) survive. Any number of threads may use one
// PipeSocket: reads are serialised among themselves, writes too, and peeks
// never block.

#include "winapi/base.h"

#include <deque>
#include <mutex>
#include <string>

namespace winapi::detail {

class PipeSocket {
public:
    // Takes over `fd`, a connected AF_UNIX stream socket. On a byte-type pipe
    // there are no messages to report in peeks and no message read mode.
    PipeSocket(int fd, bool messageType);
    ~PipeSocket();
    PipeSocket(const PipeSocket&) = delete;
    PipeSocket& operator=(const PipeSocket&) = delete;

    bool messageType() const { return m_messageType; }

    // Blocks until something can be read. Message mode: one message, or its
    // first `size` bytes and FALSE with ERROR_MORE_DATA (the rest stays
    // pending); a zero-length message gives TRUE and 0 bytes. Byte mode: up to
    // `size` bytes of the payloads as they come, across message boundaries,
    // at least one. ERROR_BROKEN_PIPE once the peer has gone and all it sent
    // was read.
    BOOL read(void* buffer, DWORD size, DWORD* done, bool messageMode);
    // Sends one message; blocks until the socket took it all. ERROR_NO_DATA
    // when the peer has gone.
    BOOL write(const void* data, DWORD size, DWORD* done);
    // See PeekNamedPipe.
    BOOL peek(void* buffer, DWORD size, DWORD* copied, DWORD* total, DWORD* leftInMessage, bool messageMode);
    // True once the peer closed its end and nothing is left to read.
    bool peerGone();
    // Wakes every blocked read and write; later ones fail.
    void shutdown();

private:
    struct Message {
        std::uint32_t length = 0;
        std::string data;          // the payload received so far
        std::size_t delivered = 0; // bytes of `data` already read
    };

    // Under m_stateMutex: moves what the socket holds (up to a limit) into
    // m_messages without blocking; true when anything changed.
    bool receiveAvailable();
    void feed(const char* bytes, std::size_t count);
    void dropEmptyMessages();
    bool readable() const;
    // Blocks until the socket has something or a peek moved data.
    void waitReadable();
    void wakeReaders();

    const int m_fd;
    const int m_wakeFd; // an eventfd: peeks that receive data wake the reader
    const bool m_messageType;
    std::mutex m_readMutex;         // one reader at a time
    std::mutex m_writeMutex;        // one message at a time
    std::mutex m_stateMutex;        // the fields below
    std::deque<Message> m_messages; // the back one may be incomplete
    unsigned char m_header[4] = {};
    std::size_t m_headerFill = 0;
    bool m_inPayload = false;   // the back message still receives payload
    std::size_t m_buffered = 0; // payload bytes received and not read
    bool m_ended = false;       // end of stream or a failed socket
};

} // namespace winapi::detail
