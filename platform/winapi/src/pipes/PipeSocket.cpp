#include "pipes/PipeSocket.h"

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

constexpr std::size_t receiveLimit = 1 << 20; // per call, so that a fast sender cannot balloon one peek

} // namespace

PipeSocket::PipeSocket(int fd, bool messageType)
    : m_fd(fd), m_wakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), m_messageType(messageType)
{
}

PipeSocket::~PipeSocket()
{
    ::close(m_fd);
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

bool PipeSocket::receiveAvailable()
{
    bool changed = false;
    std::size_t received = 0;
    char chunk[65536];
    while (!m_ended && received < receiveLimit) {
        ssize_t n = ::recv(m_fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n > 0) {
            feed(chunk, static_cast<std::size_t>(n));
            received += static_cast<std::size_t>(n);
            changed = true;
        } else if (n == 0) {
            m_ended = true;
            changed = true;
        } else if (errno == EINTR) {
            continue;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            break;
        } else {
            m_ended = true; // ECONNRESET and the like: the peer is gone
            changed = true;
        }
    }
    return changed;
}

void PipeSocket::feed(const char* bytes, std::size_t count)
{
    while (count > 0) {
        if (!m_inPayload) {
            std::size_t take = std::min(sizeof m_header - m_headerFill, count);
            std::memcpy(m_header + m_headerFill, bytes, take);
            m_headerFill += take;
            bytes += take;
            count -= take;
            if (m_headerFill == sizeof m_header) {
                Message message;
                message.length = static_cast<std::uint32_t>(m_header[0]) |
                                 static_cast<std::uint32_t>(m_header[1]) << 8 |
                                 static_cast<std::uint32_t>(m_header[2]) << 16 |
                                 static_cast<std::uint32_t>(m_header[3]) << 24;
                m_messages.push_back(std::move(message));
                m_headerFill = 0;
                m_inPayload = m_messages.back().length > 0;
            }
        } else {
            Message& back = m_messages.back();
            std::size_t take = std::min<std::size_t>(back.length - back.data.size(), count);
            back.data.append(bytes, take);
            m_buffered += take;
            bytes += take;
            count -= take;
            m_inPayload = back.data.size() < back.length;
        }
    }
}

void PipeSocket::dropEmptyMessages()
{
    while (!m_messages.empty() && m_messages.front().length == 0)
        m_messages.pop_front();
}

bool PipeSocket::readable() const
{
    return m_buffered > 0 || (!m_messages.empty() && m_messages.front().length == 0);
}

void PipeSocket::waitReadable()
{
    pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
    int n = ::poll(fds, m_wakeFd >= 0 ? 2 : 1, m_wakeFd >= 0 ? -1 : 10);
    if (n > 0 && (fds[1].revents & POLLIN)) {
        std::uint64_t value;
        [[maybe_unused]] ssize_t r = ::read(m_wakeFd, &value, sizeof value);
    }
}

void PipeSocket::wakeReaders()
{
    if (m_wakeFd >= 0) {
        std::uint64_t one = 1;
        [[maybe_unused]] ssize_t r = ::write(m_wakeFd, &one, sizeof one);
    }
}

BOOL PipeSocket::read(void* buffer, DWORD size, DWORD* done, bool messageMode)
{
    std::lock_guard reader(m_readMutex);
    auto* out = static_cast<char*>(buffer);
    *done = 0;
    if (!messageMode && size == 0)
        return TRUE;
    for (;;) {
        {
            std::lock_guard state(m_stateMutex);
            receiveAvailable();
            if (messageMode) {
                if (!m_messages.empty()) {
                    Message& m = m_messages.front();
                    std::size_t want = std::min<std::size_t>(size, m.length - m.delivered);
                    if (m.data.size() - m.delivered >= want) {
                        std::memcpy(out, m.data.data() + m.delivered, want);
                        m.delivered += want;
                        m_buffered -= want;
                        *done = static_cast<DWORD>(want);
                        if (m.delivered == m.length) {
                            m_messages.pop_front();
                            return TRUE;
                        }
                        SetLastError(ERROR_MORE_DATA);
                        return FALSE;
                    }
                }
            } else {
                dropEmptyMessages();
                if (m_buffered > 0) {
                    std::size_t copied = 0;
                    while (copied < size && !m_messages.empty()) {
                        Message& m = m_messages.front();
                        std::size_t have = m.data.size() - m.delivered;
                        std::size_t take = std::min<std::size_t>(have, size - copied);
                        std::memcpy(out + copied, m.data.data() + m.delivered, take);
                        m.delivered += take;
                        m_buffered -= take;
                        copied += take;
                        if (m.delivered < m.length)
                            break; // the rest has not arrived yet, or the buffer is full
                        m_messages.pop_front();
                        dropEmptyMessages();
                    }
                    *done = static_cast<DWORD>(copied);
                    return TRUE;
                }
            }
            if (m_ended) {
                SetLastError(ERROR_BROKEN_PIPE);
                return FALSE;
            }
        }
        waitReadable();
    }
}

BOOL PipeSocket::write(const void* data, DWORD size, DWORD* done)
{
    std::lock_guard writer(m_writeMutex);
    *done = 0;
    unsigned char header[4] = {static_cast<unsigned char>(size), static_cast<unsigned char>(size >> 8),
                               static_cast<unsigned char>(size >> 16),
                               static_cast<unsigned char>(size >> 24)};
    const char* payload = static_cast<const char*>(data);
    std::size_t total = sizeof header + size;
    std::size_t sent = 0;
    while (sent < total) {
        iovec parts[2];
        int count = 0;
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
        ssize_t n = ::sendmsg(m_fd, &message, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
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
    if (receiveAvailable())
        wakeReaders();
    if (!messageMode)
        dropEmptyMessages();
    if (m_ended && !readable()) {
        SetLastError(ERROR_BROKEN_PIPE);
        return FALSE;
    }
    DWORD n = 0;
    DWORD left = 0;
    if (!m_messages.empty()) {
        const Message& m = m_messages.front();
        if (buffer) {
            n = static_cast<DWORD>(std::min<std::size_t>(size, m.data.size() - m.delivered));
            std::memcpy(buffer, m.data.data() + m.delivered, n);
        }
        if (m_messageType)
            left = static_cast<DWORD>(m.length - m.delivered);
    }
    if (copied)
        *copied = n;
    if (total)
        *total = static_cast<DWORD>(std::min<std::size_t>(m_buffered, 0xFFFFFFFFu));
    if (leftInMessage)
        *leftInMessage = left;
    return TRUE;
}

bool PipeSocket::peerGone()
{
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

} // namespace winapi::detail
