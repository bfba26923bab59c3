/*
 * Frames messages over a stream socket and hands them out one by one or as a plain flow of bytes.
 * Received data passes from receiveAvailable through feed, which tells lengths from payloads, into
 * a ring; read and peek then work on the ring's front. Both drain the socket under m_stateMutex,
 * and the eventfd tells a waiting reader that a peek got there first. Writes bypass the ring and
 * go straight to the socket under their own lock.
 */
#include "pipes/PipeSocket.h"

#include "posix/Retry.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace winapi::detail {
namespace {

constexpr std::size_t headerSize = 4;
// The buffer grows from this size up to kPipeReceiveLimit as data waits.
constexpr std::size_t firstCapacity = 64 * 1024;

std::uint32_t lengthOf(const unsigned char* header)
{
    // Built from shifts, so the host's byte order does not matter: the bytes 01 01 00 00 give 257.
    return static_cast<std::uint32_t>(header[0]) | static_cast<std::uint32_t>(header[1]) << 8 |
           static_cast<std::uint32_t>(header[2]) << 16 | static_cast<std::uint32_t>(header[3]) << 24;
}

} // namespace

// A failed eventfd leaves m_wakeFd at -1; the object still works, because waitReadable then polls
// with a short timeout.
PipeSocket::PipeSocket(int fd, bool messageType)
    : m_fd(fd), m_wakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), m_messageType(messageType)
{
}

DWORD PipeSocket::peerProcessId() const
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(m_fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return 0;
    return static_cast<DWORD>(credentials.pid);
}

PipeSocket::~PipeSocket()
{
    ::close(m_fd);
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

void PipeSocket::ringAppend(const char* bytes, std::size_t count)
{
    if (m_ringSize + count > m_ringCapacity) {
        std::size_t capacity = std::max(firstCapacity, m_ringCapacity);
        // With 60000 bytes held and 60000 more coming, 65536 doubles once to 131072 before the cap
        // below applies.
        while (capacity < m_ringSize + count)
            capacity *= 2;
        capacity = std::min<std::size_t>(capacity, kPipeReceiveLimit);
        auto grown = std::make_unique<char[]>(capacity);
        // Copies in reading order, so a wrapped ring comes out straight and can start at 0 again.
        // This must happen before m_ring is replaced.
        ringCopy(grown.get(), m_ringSize);
        m_ring = std::move(grown);
        m_ringCapacity = capacity;
        m_ringStart = 0;
    }
    std::size_t end = (m_ringStart + m_ringSize) % m_ringCapacity;
    // The part that fits before the physical end; the rest wraps to the front. With capacity
    // 65536, start 60000 and size 4000, end is 64000, so 3000 new bytes split into 1536 and 1464.
    std::size_t first = std::min(count, m_ringCapacity - end);
    std::memcpy(m_ring.get() + end, bytes, first);
    std::memcpy(m_ring.get(), bytes + first, count - first);
    m_ringSize += count;
}

void PipeSocket::ringCopy(char* out, std::size_t count) const
{
    // Also covers the time before the first append, when there is no memory and the capacity is 0.
    if (count == 0)
        return;
    std::size_t first = std::min(count, m_ringCapacity - m_ringStart);
    std::memcpy(out, m_ring.get() + m_ringStart, first);
    std::memcpy(out + first, m_ring.get(), count - first);
}

void PipeSocket::ringTake(char* out, std::size_t count)
{
    ringCopy(out, count);
    m_ringSize -= count;
    // An emptied ring restarts at 0, so the next data lies in one piece.
    m_ringStart = m_ringSize == 0 ? 0 : (m_ringStart + count) % m_ringCapacity;
}

bool PipeSocket::receiveAvailable()
{
    bool changed = false;
    char chunk[65536];
    // Never more than the buffer's room, so the rest stays in the socket and
    // the writer feels it.
    while (!m_ended && m_ringSize < kPipeReceiveLimit) {
        std::size_t room = std::min<std::size_t>(sizeof chunk, kPipeReceiveLimit - m_ringSize);
        // MSG_DONTWAIT matters because the caller holds m_stateMutex: blocking here would stall
        // peeks as well.
        ssize_t n = posix::retryOnSignal(-1, ::recv, m_fd, chunk, room, MSG_DONTWAIT);
        if (n > 0) {
            feed(chunk, static_cast<std::size_t>(n));
            changed = true;
        } else if (n == 0) {
            m_ended = true;
            changed = true;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            break;
        } else {
            m_ended = true; // ECONNRESET and the like: the peer is gone
            changed = true;
        }
    }
    return changed;
}

// A state machine that keeps its place between calls, since the stream may cut anywhere. While
// m_incoming is 0 it collects a length in m_header; otherwise it passes on payload. A length split
// 3 + 1 over two receives is completed by the second call.
void PipeSocket::feed(const char* bytes, std::size_t count)
{
    while (count > 0 && !m_refused) {
        if (m_incoming == 0) {
            std::size_t take = std::min(headerSize - m_headerFill, count);
            std::memcpy(m_header + m_headerFill, bytes, take);
            m_headerFill += take;
            bytes += take;
            count -= take;
            if (m_headerFill == headerSize) {
                m_headerFill = 0;
                std::uint32_t length = lengthOf(m_header);
                if (length > kPipeMaxMessageSize) {
                    refuseMessage();
                    return;
                }
                // The length enters the ring whole, which frontReady relies on. For a length of 0,
                // m_incoming stays 0 and the next byte starts another length.
                ringAppend(reinterpret_cast<const char*>(m_header), headerSize);
                m_incoming = length;
            }
        } else {
            std::size_t take = std::min(m_incoming, count);
            ringAppend(bytes, take);
            m_payload += take;
            m_incoming -= take;
            bytes += take;
            count -= take;
        }
    }
}

void PipeSocket::refuseMessage()
{
    // What came before stays readable; the peer's writes fail from now on.
    m_refused = true;
    // Stops receiving for good. Since the refused length never entered the ring, readers meet
    // endError() after the earlier messages.
    m_ended = true;
    ::shutdown(m_fd, SHUT_RDWR);
}

bool PipeSocket::frontReady()
{
    // The length is taken out once per message; until m_haveFront is cleared, further calls change
    // nothing.
    if (m_haveFront)
        return true;
    if (m_ringSize < headerSize)
        return false; // only whole lengths enter the buffer
    unsigned char header[headerSize];
    ringTake(reinterpret_cast<char*>(header), headerSize);
    m_frontLength = lengthOf(header);
    m_frontDelivered = 0;
    m_haveFront = true;
    return true;
}

std::size_t PipeSocket::frontBuffered() const
{
    // The ring may hold less than the rest of the message, or later messages behind it, hence the
    // smaller of the two.
    return m_haveFront ? std::min<std::size_t>(m_ringSize, m_frontLength - m_frontDelivered) : 0;
}

void PipeSocket::dropEmptyMessages()
{
    while (frontReady() && m_frontLength == 0)
        m_haveFront = false;
}

bool PipeSocket::readable()
{
    // A length whose payload has not arrived does not count, so a peer that dies right after
    // sending one leaves nothing readable.
    return m_payload > 0 || (frontReady() && m_frontLength == 0);
}

void PipeSocket::waitReadable()
{
    pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
    // Without an eventfd a peek cannot wake this poll, so it returns every 10 ms and lets the
    // caller look at the ring again.
    int n = ::poll(fds, m_wakeFd >= 0 ? 2 : 1, m_wakeFd >= 0 ? -1 : 10);
    if (n > 0 && (fds[1].revents & POLLIN)) {
        std::uint64_t value;
        // Resets the eventfd's counter to 0; otherwise each later poll would return at once.
        [[maybe_unused]] ssize_t r = ::read(m_wakeFd, &value, sizeof value);
    }
}

void PipeSocket::wakeReaders()
{
    if (m_wakeFd >= 0) {
        std::uint64_t one = 1;
        // The counter stays set until it is read, so a wake sent just before the reader enters
        // poll is not lost.
        [[maybe_unused]] ssize_t r = ::write(m_wakeFd, &one, sizeof one);
    }
}

BOOL PipeSocket::read(void* buffer, DWORD size, DWORD* done, bool messageMode)
{
    // Held through the waits too, so one message is never shared between two readers. Peeks take
    // only m_stateMutex and can go on meanwhile.
    std::lock_guard reader(m_readMutex);
    auto* out = static_cast<char*>(buffer);
    *done = 0;
    // Message mode goes on with size 0: it waits for a message and reports ERROR_MORE_DATA unless
    // that message is empty.
    if (!messageMode && size == 0)
        return TRUE;
    // Message mode: the bytes of the front message this read delivers, copied
    // to `out` as they arrive, so that the buffer never has to hold them all.
    bool started = false;
    std::size_t want = 0;
    std::size_t copied = 0;
    for (;;) {
        {
            std::lock_guard state(m_stateMutex);
            receiveAvailable();
            if (messageMode) {
                if (frontReady()) {
                    if (!started) {
                        // Fixed once per call. For a 10-byte message and size 4, this read
                        // delivers 4 with ERROR_MORE_DATA and the next one starts with 6 left.
                        want = std::min<std::size_t>(size, m_frontLength - m_frontDelivered);
                        started = true;
                    }
                    std::size_t take = std::min(want - copied, frontBuffered());
                    ringTake(out + copied, take);
                    m_payload -= take;
                    m_frontDelivered += static_cast<std::uint32_t>(take);
                    copied += take;
                    if (copied == want) {
                        *done = static_cast<DWORD>(want);
                        if (m_frontDelivered == m_frontLength) {
                            m_haveFront = false;
                            return TRUE;
                        }
                        SetLastError(ERROR_MORE_DATA);
                        return FALSE;
                    }
                    if (take > 0)
                        continue; // the buffer has room again: receive before waiting
                }
            } else {
                dropEmptyMessages();
                std::size_t taken = 0;
                // Crosses message boundaries: with messages of 3 and 5 bytes and size 6, it takes
                // 3 and 3 and leaves 2 of the second as the front.
                while (taken < size && frontReady()) {
                    if (m_frontLength == 0) {
                        m_haveFront = false;
                        continue;
                    }
                    std::size_t take = std::min<std::size_t>(frontBuffered(), size - taken);
                    if (take == 0)
                        break; // the rest has not arrived yet
                    ringTake(out + taken, take);
                    m_payload -= take;
                    m_frontDelivered += static_cast<std::uint32_t>(take);
                    taken += take;
                    if (m_frontDelivered == m_frontLength)
                        m_haveFront = false;
                }
                if (taken > 0) {
                    *done = static_cast<DWORD>(taken);
                    return TRUE;
                }
            }
            // Tested after the buffered data, so what arrived before the end is still delivered.
            if (m_ended) {
                SetLastError(endError());
                return FALSE;
            }
        }
        // Called with m_stateMutex released, so that peeks, which may fetch the awaited data, are
        // not locked out.
        waitReadable();
    }
}

BOOL PipeSocket::write(const void* data, DWORD size, DWORD* done)
{
    *done = 0;
    if (size > kPipeMaxMessageSize) {
        SetLastError(ERROR_MESSAGE_EXCEEDS_MAX_SIZE);
        return FALSE;
    }
    // Held until the whole frame is sent; a second writer's bytes inside it would break the
    // receiver's framing.
    std::lock_guard writer(m_writeMutex);
    unsigned char header[4] = {static_cast<unsigned char>(size), static_cast<unsigned char>(size >> 8),
                               static_cast<unsigned char>(size >> 16),
                               static_cast<unsigned char>(size >> 24)};
    const char* payload = static_cast<const char*>(data);
    std::size_t total = sizeof header + size;
    std::size_t sent = 0;
    while (sent < total) {
        iovec parts[2];
        int count = 0;
        // The socket may take part of a frame. After 2 bytes, the other 2 of the length go out
        // with the full payload; after 10, sending resumes at payload offset 6.
        if (sent < sizeof header) {
            parts[count++] = {header + sent, sizeof header - sent};
            if (size > 0)
                parts[count++] = {const_cast<char*>(payload), size};
        } else {
            parts[count++] = {const_cast<char*>(payload) + (sent - sizeof header), total - sent};
        }
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = static_cast<std::size_t>(count);
        // MSG_NOSIGNAL turns a vanished peer into an error return instead of a SIGPIPE that could
        // end the process.
        ssize_t n = posix::retryOnSignal(-1, ::sendmsg, m_fd, &message, MSG_NOSIGNAL);
        if (n < 0) {
            SetLastError(ERROR_NO_DATA);
            return FALSE;
        }
        sent += static_cast<std::size_t>(n);
    }
    *done = size;
    return TRUE;
}

BOOL PipeSocket::peek(void* buffer, DWORD size, DWORD* copied, DWORD* total, DWORD* leftInMessage,
                      bool messageMode)
{
    std::lock_guard state(m_stateMutex);
    // A reader blocked in poll would not notice data that this call moved from the socket into the
    // ring.
    if (receiveAvailable())
        wakeReaders();
    if (!messageMode)
        dropEmptyMessages();
    if (m_ended && !readable()) {
        SetLastError(endError());
        return FALSE;
    }
    DWORD n = 0;
    DWORD left = 0;
    if (frontReady()) {
        if (buffer) {
            n = static_cast<DWORD>(std::min<std::size_t>(size, frontBuffered()));
            ringCopy(static_cast<char*>(buffer), n);
        }
        // Counts the undelivered rest of the front message, including bytes that have not arrived
        // and those copied here, as a peek consumes nothing.
        if (m_messageType)
            left = m_frontLength - m_frontDelivered;
    }
    if (copied)
        *copied = n;
    if (total)
        *total = static_cast<DWORD>(m_payload);
    if (leftInMessage)
        *leftInMessage = left;
    return TRUE;
}

bool PipeSocket::peerGone()
{
    // Receives first, because the end of the stream shows up only behind the data still queued in
    // the socket.
    std::lock_guard state(m_stateMutex);
    if (receiveAvailable())
        wakeReaders();
    return m_ended && !readable();
}

void PipeSocket::shutdown()
{
    ::shutdown(m_fd, SHUT_RDWR);
    wakeReaders();
}

std::size_t PipeSocket::bufferCapacity()
{
    std::lock_guard state(m_stateMutex);
    return m_ringCapacity;
}

} // namespace winapi::detail
