#pragma once

#include "orvo/Object.h"
#include "orvo/net/Timeouts.h"
#include "winapi/winsock2.h"

#include <cstdint>

namespace orvo::net::win32 {

// Owns one WinSock socket, non-blocking from construction on. The connection
// and its two streams share it; the last holder's release closes a handle
// still open. One thread at a time.
class CSocket : public CObject {
public:
    static constexpr std::int32_t kReadable = 1;
    static constexpr std::int32_t kWritable = 2;
    static constexpr std::int32_t kExceptional = 4;

    // Takes over the handle (INVALID_SOCKET for none), makes it non-blocking
    // and, for a valid one, polls once without waiting. The time limits start
    // as the process-wide defaults.
    explicit CSocket(winapi::SOCKET handle);
    ~CSocket() override;
    CSocket(const CSocket&) = delete;
    CSocket& operator=(const CSocket&) = delete;

    winapi::SOCKET getHandle() const { return m_handle; }
    // The conditions select reports within the time-out (negative: without
    // limit), as kReadable | kWritable | kExceptional; 0 when select fails.
    std::int32_t poll(std::int32_t timeoutMillis);
    // Connected once any poll has reported a condition: after a successful
    // and after a failed connect. Never goes back.
    bool isConnected();
    // Waits for that at most the connect time-out (0: without limit);
    // CSocketError 10060 when it runs out, the socket still usable.
    void waitConnected();
    // Bytes received; 0 when none are there yet, -1 when the peer has
    // closed; CSocketError for a failure.
    std::int32_t receive(void* buffer, std::int32_t size);
    // Bytes sent; 0 when nothing can be sent now; CSocketError for a failure.
    std::int32_t send(const void* data, std::int32_t length);
    void shutdownReceive();
    void sendDisconnect();
    // Closes the handle if it is open; the handle is INVALID_SOCKET after.
    void close();

    void setTimeouts(const STimeouts& timeouts) { m_timeouts = timeouts; }
    const STimeouts& getTimeouts() const { return m_timeouts; }

private:
    // The conditions, or -1 when select fails.
    std::int32_t select(std::int32_t timeoutMillis);

    winapi::SOCKET m_handle;
    bool m_connected = false;
    STimeouts m_timeouts;
};

} // namespace orvo::net::win32
