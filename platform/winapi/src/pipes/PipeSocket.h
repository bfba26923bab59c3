#pragma once
// Internal: one connected end of a pipe. Messages travel over the stream socket
// as a 4-byte little-endian length followed by the payload, so that boundaries
// (and zero-length messages) survive. Any number of threads may use one
// PipeSocket: reads are serialised among themselves, writes too, and peeks
// never block.
//
// An end holds at most kPipeReceiveLimit bytes taken from the socket and not
// yet read (framing included); past that it stops receiving, the socket fills
// and the writer blocks. A message longer than that is delivered in pieces as
// it arrives; one longer than kPipeMaxMessageSize is refused.

#include "winapi/base.h"
#include "winapi/kernel32/pipes.h"

#include <cstdint>
#include <memory>
#include <mutex>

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
    // The process id of the socket's peer (SO_PEERCRED), 0 when unknown.
    DWORD peerProcessId() const;

    // Blocks until something can be read. Message mode: one message, or its
    // first `size` bytes and FALSE with ERROR_MORE_DATA (the rest stays
    // pending); a zero-length message gives TRUE and 0 bytes. Byte mode: up to
    // `size` bytes of the payloads as they come, across message boundaries,
    // at least one. ERROR_BROKEN_PIPE once the peer has gone and all it sent
    // was read; ERROR_MESSAGE_EXCEEDS_MAX_SIZE once the reader reaches a
    // message longer than kPipeMaxMessageSize (the connection was closed when
    // its length arrived).
    BOOL read(void* buffer, DWORD size, DWORD* done, bool messageMode);
    // Sends one message; blocks until the socket took it all. ERROR_NO_DATA
    // when the peer has gone; ERROR_MESSAGE_EXCEEDS_MAX_SIZE, with nothing
    // sent, for more than kPipeMaxMessageSize bytes.
    BOOL write(const void* data, DWORD size, DWORD* done);
    // See PeekNamedPipe. The total counts the payload bytes this end holds.
    BOOL peek(void* buffer, DWORD size, DWORD* copied, DWORD* total, DWORD* leftInMessage, bool messageMode);
    // True once the peer closed its end (or the connection was refused) and
    // nothing is left to read.
    bool peerGone();
    // Wakes every blocked read and write; later ones fail.
    void shutdown();
    // The memory the receive buffer takes, never above kPipeReceiveLimit; for
    // tests.
    std::size_t bufferCapacity();

private:
    // Under m_stateMutex. Moves what the socket holds into the buffer without
    // blocking, while the buffer has room; true when anything changed.
    bool receiveAvailable();
    void feed(const char* bytes, std::size_t count);
    void refuseMessage();
    // Takes the length of the next message out of the buffer when the front
    // message is done and the next one's length has arrived.
    bool frontReady();
    // Payload bytes of the front message that are in the buffer.
    std::size_t frontBuffered() const;
    void dropEmptyMessages();
    bool readable();
    DWORD endError() const { return m_refused ? ERROR_MESSAGE_EXCEEDS_MAX_SIZE : ERROR_BROKEN_PIPE; }
    // Blocks until the socket has something or a peek moved data.
    void waitReadable();
    void wakeReaders();

    // The buffer: a ring of the raw bytes received, lengths and payloads,
    // starting with the rest of the front message's payload.
    void ringAppend(const char* bytes, std::size_t count);
    void ringTake(char* out, std::size_t count);
    void ringCopy(char* out, std::size_t count) const;

    const int m_fd;
    const int m_wakeFd; // an eventfd: peeks that receive data wake the reader
    const bool m_messageType;
    std::mutex m_readMutex;  // one reader at a time
    std::mutex m_writeMutex; // one message at a time
    std::mutex m_stateMutex; // the fields below

    std::unique_ptr<char[]> m_ring;
    std::size_t m_ringCapacity = 0;
    std::size_t m_ringStart = 0;
    std::size_t m_ringSize = 0;
    std::size_t m_payload = 0; // payload bytes in the ring

    // The receiving side: the length being received, or the payload bytes
    // still to come of the message being received.
    unsigned char m_header[4] = {};
    std::size_t m_headerFill = 0;
    std::size_t m_incoming = 0;

    // The reading side: the front message, once its length was taken.
    bool m_haveFront = false;
    std::uint32_t m_frontLength = 0;
    std::uint32_t m_frontDelivered = 0;

    bool m_ended = false;   // end of stream, a failed socket or a refused message
    bool m_refused = false; // a message was longer than kPipeMaxMessageSize
};

} // namespace winapi::detail
