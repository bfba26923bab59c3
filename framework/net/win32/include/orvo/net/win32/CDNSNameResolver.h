#pragma once

#include "orvo/Mutex.h"
#include "orvo/Signal.h"
#include "orvo/net/CIPAddress.h"
#include "orvo/net/INetNameResolver.h"
#include "orvo/win32/CMessageWindow.h"
#include "winapi/winsock2.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace orvo::net::win32 {

// Resolves "dns" URIs (scheme without regard to case) without authority,
// query or fragment whose decoded path is a host name, through WinSock's
// asynchronous lookup. Each resolution has a hidden message window of its
// own on the thread that makes it; the reply is a message to that window, so
// the resolution finishes while that thread pumps: in its message loop, in
// wait, or in the blocking forms.
//
// Host names must be 1 to 253 bytes of ASCII letters, digits, "-", "_" and
// "." in labels of 1 to 63; any other name (escapes that decode to other
// bytes, spaces, controls, non-ASCII: there is no IDNA) finishes at once
// without a lookup, with WSAHOST_NOT_FOUND and a log line. A resolution is
// waited for at most the time limit, then cancelled with WSATRY_AGAIN.
class CDNSNameResolver : public CObject, public virtual INetNameResolver {
public:
    // WM_USER + 1000.
    static constexpr std::uint32_t kReplyMessage = 2024;
    static constexpr std::int32_t kBufferSize = winapi::MAXGETHOSTSTRUCT;
    static constexpr std::int32_t kWaitStepMillis = 10;
    // How long wait takes 1 ms steps before they grow.
    static constexpr std::int32_t kQuickMillis = 50;
    static constexpr std::int32_t kDefaultTimeLimitMillis = 20000;

    class CResolution : public CObject,
                        public virtual INetNameResolution,
                        public virtual orvo::win32::CMessageWindow::IMessageListener {
    public:
        // Makes the window on the calling thread (its error passes) and
        // starts the lookup; a lookup that cannot start finishes at once with
        // WSAGetLastError's code.
        CResolution(CDNSNameResolver* resolver, const IURI* uri, std::uint32_t message);
        // Cancels a pending lookup.
        ~CResolution() override;
        CResolution(const CResolution&) = delete;
        CResolution& operator=(const CResolution&) = delete;

        // The "dns" URI.
        P<IURI> getName() const override;
        // No lookup pending. On the owning thread it first dispatches the
        // replies waiting for its window, so polling alone finishes it.
        bool isFinished() override;
        // Waits in steps of 10 ms on the finished signal; between steps it
        // dispatches the messages of this resolution's own window (on its
        // thread; nothing else of the thread's queue). On another thread it
        // returns once the owning thread has handled the reply.
        void wait() override;
        // The IPv4 address; null while pending and after a failure or cancel.
        P<INetAddress> getResult() override;
        // Stops a pending lookup; nothing happens the second time. The error
        // code stays.
        void cancel() override;
        // The reply: only the resolution's message number, only while pending.
        void onMessage(std::uint32_t message, winapi::WPARAM wParam, winapi::LPARAM lParam) override;

        // The WinSock code of the lookup: 0 while pending and after success.
        std::int32_t getErrorCode() const;
        // The blocking forms' loop: one message of the own window at a time
        // (pumpMessage) until finished. A pump that answers 0 or -1 cancels
        // the lookup with WSAEINTR and a log line. The owning thread only.
        void pumpUntilFinished();
        orvo::win32::CMessageWindow* getWindow() const { return m_window.get(); }

    private:
        bool isPending() const;
        // PeekMessageW for the own window only, dispatching each message.
        void dispatchOwnMessages();
        // Under m_lock: the request ends, the signal is set.
        void finishLocked();
        // Cancels with the code and a log line.
        void giveUp(std::int32_t code, const char* why);

        P<CDNSNameResolver> m_resolver;
        P<IURI> m_uri;
        winapi::HANDLE m_request = nullptr;
        std::unique_ptr<char[]> m_buffer;
        P<orvo::win32::CMessageWindow> m_window;
        P<ISignal> m_finished;
        P<IIPAddress> m_result;
        std::int32_t m_errorCode = 0;
        std::uint32_t m_message;
        // A wait on another thread may give up while the reply is handled.
        mutable std::mutex m_lock;
    };

    CDNSNameResolver();

    // Null for a URI not handled and when no address was found.
    P<INetAddress> tryResolve(const IURI* uri) override;
    // CURIError for a URI not handled ("...the naming scheme is not
    // supported."), CSocketError with the lookup's code when no address was
    // found.
    P<INetAddress> resolve(const IURI* uri) override;
    P<INetNameResolution> tryStartResolution(const IURI* uri) override;
    P<INetNameResolution> startResolution(const IURI* uri) override;

    // Whether the decoded host name may be looked up.
    static bool isValidHostName(const String& name);
    // The longest a resolution is waited for; values below 1 count as 1. Any
    // thread; tests shorten it.
    static void setTimeLimit(std::int32_t millis);
    static std::int32_t getTimeLimit();

private:
    static bool handles(const IURI* uri);
    // The try and plain forms of tryStartResolution and startResolution.
    P<CResolution> tryStart(const IURI* uri);
    P<CResolution> start(const IURI* uri);

    P<IMutex> m_mutex;
};

} // namespace orvo::net::win32
