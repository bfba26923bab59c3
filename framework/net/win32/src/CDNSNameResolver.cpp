/*
 * Resolves "dns" URIs to IPv4 addresses with WinSock's asynchronous lookup, whose reply comes as a
 * message to a window that each resolution creates for itself. The CResolution constructor starts
 * the request, and onMessage(), giveUp() or cancel() ends it through finishLocked(). A non-null
 * m_request means the lookup is open; m_lock guards it together with the error code and the
 * result. Windows hands the reply only to the thread that created the window, so that thread has
 * to pump through isFinished(), wait() or pumpUntilFinished().
 */
#include "orvo/net/win32/CDNSNameResolver.h"

#include "orvo/Exceptions.h"
#include "orvo/Localize.h"
#include "orvo/MutexFactory.h"
#include "orvo/MutexLock.h"
#include "orvo/net/NetLog.h"
#include "orvo/net/win32/CSocketError.h"
#include "orvo/net/win32/CWSAStartup.h"
#include "winapi/user32.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>

namespace orvo::net::win32 {

namespace {

using Clock = std::chrono::steady_clock;

// One limit for the whole process. Relaxed access is enough because no other data depends on the
// value.
std::atomic<std::int32_t> timeLimitMillis{CDNSNameResolver::kDefaultTimeLimitMillis};

// The window timer that wakes the blocking loop at the time limit.
constexpr winapi::UINT_PTR kLimitTimer = 1;

// The steady clock keeps a change of the system time from shortening or stretching a wait. The
// limit counts from the start of the wait, not of the lookup.
Clock::time_point deadline()
{
    return Clock::now() + std::chrono::milliseconds(CDNSNameResolver::getTimeLimit());
}

// Plain ranges instead of the C library's tests, so the locale has no say and code points above
// 127 fail.
bool isLabelCharacter(CodePoint c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

} // namespace

// ---- CResolution ----

CDNSNameResolver::CResolution::CResolution(CDNSNameResolver* resolver, const IURI* uri, std::uint32_t message)
    : m_message(message)
{
    // The window comes first because the request needs its handle, and WinSock must be started
    // before the lookup call.
    m_window = createObject<orvo::win32::CMessageWindow>();
    getWSAStartup();
    m_resolver = resolver;
    m_uri = uri->clone();
    // WinSock writes the reply into this buffer while the request is open, so the buffer has to
    // outlive the request.
    m_buffer = std::make_unique<char[]>(kBufferSize);
    m_finished = createSignal();
    m_window->addMessageListener(this);

    const String host = uri->getPath();
    // A refused name gets no reply message, so the signal is set here; without it wait() would
    // never return.
    if (!isValidHostName(host)) {
        m_errorCode = winapi::WSAHOST_NOT_FOUND;
        m_finished->set();
        logNetEvent(String("name lookup refused for ") + describeURIForLog(uri) +
                    ": not a plain ASCII host name");
        return;
    }
    // Lossless, since the check above lets only ASCII through.
    const String name = host.toLatin1();
    m_request =
        winapi::WSAAsyncGetHostByName(m_window->getHandle(), m_message,
                                      static_cast<const char*>(name->getData()), m_buffer.get(), kBufferSize);
    // A zero handle means that no request was started and no message will follow.
    if (!m_request) {
        m_errorCode = winapi::WSAGetLastError();
        m_finished->set();
    }
}

CDNSNameResolver::CResolution::~CResolution()
{
    // Ends an open request before the window and the buffer it refers to go away.
    cancel();
    m_window->removeMessageListener(this);
}

P<IURI> CDNSNameResolver::CResolution::getName() const
{
    return m_uri;
}

void CDNSNameResolver::CResolution::dispatchOwnMessages()
{
    // Only this window's messages: no other handler of the thread runs
    // inside a network step. On another thread nothing is found.
    winapi::MSG message{};
    while (winapi::PeekMessageW(&message, m_window->getHandle(), 0, 0, winapi::PM_REMOVE)) {
        winapi::TranslateMessage(&message);
        winapi::DispatchMessageW(&message);
    }
}

bool CDNSNameResolver::CResolution::isPending() const
{
    std::lock_guard lock(m_lock);
    return m_request != nullptr;
}

// A poll that does not block: it takes in a reply that is already queued, then looks again.
bool CDNSNameResolver::CResolution::isFinished()
{
    if (isPending()) {
        dispatchOwnMessages();
    }
    return !isPending();
}

// Blocks while dispatching only this resolution's messages. On a thread that does not own the
// window no reply is seen, and the time limit ends the wait.
void CDNSNameResolver::CResolution::wait()
{
    const Clock::time_point limit = deadline();
    // The reply is taken at the end of a step: 1 ms steps while a local
    // lookup can still answer, then doubling up to kWaitStepMillis.
    const Clock::time_point quick = Clock::now() + std::chrono::milliseconds(kQuickMillis);
    std::int32_t step = 1;
    while (!m_finished->wait(step)) {
        if (Clock::now() >= quick) {
            // After the quick phase the steps run 2, 4, 8 and so on, capped at kWaitStepMillis.
            step = std::min(2 * step, kWaitStepMillis);
        }
        dispatchOwnMessages();
        // Checked after the dispatch, so a reply taken in right at the limit still counts.
        if (Clock::now() >= limit && isPending()) {
            giveUp(winapi::WSATRY_AGAIN, "no answer within the time limit");
        }
    }
}

// Sleeps in the window's message pump instead of in timed steps, so a reply is handled as soon as
// it is pumped.
void CDNSNameResolver::CResolution::pumpUntilFinished()
{
    const Clock::time_point limit = deadline();
    const winapi::HWND window = m_window->getHandle();
    // The limit's timer message ends the pump's wait at the latest then.
    winapi::SetTimer(window, kLimitTimer, static_cast<winapi::UINT>(getTimeLimit()), nullptr);
    while (isPending()) {
        if (m_window->pumpMessage() <= 0) {
            // Clears m_request, which ends the loop; otherwise a broken pump would spin here.
            giveUp(winapi::WSAEINTR, "the message pump failed");
        } else if (Clock::now() >= limit && isPending()) {
            giveUp(winapi::WSATRY_AGAIN, "no answer within the time limit");
        }
    }
    winapi::KillTimer(window, kLimitTimer);
}

P<INetAddress> CDNSNameResolver::CResolution::getResult()
{
    std::lock_guard lock(m_lock);
    return m_result;
}

// Leaves the error code as it was and wakes a waiter. Does nothing once the lookup has finished.
void CDNSNameResolver::CResolution::cancel()
{
    std::lock_guard lock(m_lock);
    if (m_request) {
        winapi::WSACancelAsyncRequest(m_request);
        finishLocked();
    }
}

void CDNSNameResolver::CResolution::giveUp(std::int32_t code, const char* why)
{
    {
        std::lock_guard lock(m_lock);
        // The reply may have arrived since the caller's isPending(); its result then stands.
        if (!m_request) {
            return;
        }
        winapi::WSACancelAsyncRequest(m_request);
        m_errorCode = code;
        finishLocked();
    }
    logNetEvent(String("name lookup of ") + describeURIForLog(m_uri.get()) + " given up: " + why);
}

void CDNSNameResolver::CResolution::onMessage(std::uint32_t message, winapi::WPARAM, winapi::LPARAM lParam)
{
    if (message != m_message) {
        return;
    }
    std::lock_guard lock(m_lock);
    // A message that was already queued when the request was cancelled or given up must not change
    // the outcome.
    if (!m_request) {
        return;
    }
    // Each resolution has its own window, so the handle in wParam is not
    // compared.
    m_errorCode = winapi::WSAGETASYNCERROR(lParam);
    const auto* entry = reinterpret_cast<const winapi::hostent*>(m_buffer.get());
    // Only the first IPv4 address is used. The error code is the high word of lParam: 0x2AF90000
    // gives 0x2AF9, which is 11001, host not found.
    if (m_errorCode == 0 && entry->h_addrtype == winapi::AF_INET && entry->h_length == 4 &&
        entry->h_addr_list && entry->h_addr_list[0]) {
        winapi::u_long address;
        std::memcpy(&address, entry->h_addr_list[0], sizeof(address));
        m_result = createIPAddress(winapi::ntohl(address));
    }
    finishLocked();
}

// The caller holds m_lock and has already stored any code and result, as a waiter may read them
// once the signal is set.
void CDNSNameResolver::CResolution::finishLocked()
{
    m_request = nullptr;
    m_finished->set();
}

std::int32_t CDNSNameResolver::CResolution::getErrorCode() const
{
    std::lock_guard lock(m_lock);
    return m_errorCode;
}

// ---- CDNSNameResolver ----

CDNSNameResolver::CDNSNameResolver() : m_mutex(createMutex()) {}

bool CDNSNameResolver::handles(const IURI* uri)
{
    return uri && uri->hasScheme(String("dns")) && !uri->hasAuthority() && !uri->hasHost() &&
           !uri->hasQuery() && !uri->hasFragment() && uri->hasPath() && !uri->getPath()->isEmpty();
}

// Labels have 1 to 63 characters. "a.b" and "a." pass, while "a..b" fails at the second dot, where
// the label count is still 0.
bool CDNSNameResolver::isValidHostName(const String& name)
{
    const int length = name->getLength();
    if (length < 1 || length > 253) {
        return false;
    }
    int label = 0;
    for (int i = 0; i < length; ++i) {
        const CodePoint c = name->charAt(i);
        if (c == '.') {
            if (label == 0) {
                return false;
            }
            label = 0;
        } else if (!isLabelCharacter(c) || ++label > 63) {
            return false;
        }
    }
    // A name may end with the root's ".".
    return label > 0 || length > 1;
}

P<CDNSNameResolver::CResolution> CDNSNameResolver::tryStart(const IURI* uri)
{
    if (!handles(uri)) {
        return nullptr;
    }
    // Covers only the start of a lookup; the waiting happens after the lock is released.
    CMutexLock lock(m_mutex.get());
    return createObject<CResolution>(this, uri, kReplyMessage);
}

P<CDNSNameResolver::CResolution> CDNSNameResolver::start(const IURI* uri)
{
    P<CResolution> resolution = tryStart(uri);
    if (!resolution) {
        throw CURIError(
            localizeText("orvo.CDNSNameResolver.UnsupportedNamingScheme",
                         "The network name '%URI%' could not be resolved to an address because the "
                         "naming scheme is not supported."),
            uri);
    }
    return resolution;
}

P<INetNameResolution> CDNSNameResolver::tryStartResolution(const IURI* uri)
{
    return tryStart(uri);
}

P<INetNameResolution> CDNSNameResolver::startResolution(const IURI* uri)
{
    return start(uri);
}

// Null stands both for a URI that is not handled and for a lookup that failed; resolve() throws a
// different exception for each.
P<INetAddress> CDNSNameResolver::tryResolve(const IURI* uri)
{
    P<CResolution> resolution = tryStart(uri);
    if (!resolution) {
        return nullptr;
    }
    resolution->pumpUntilFinished();
    return resolution->getResult();
}

P<INetAddress> CDNSNameResolver::resolve(const IURI* uri)
{
    P<CResolution> resolution = start(uri);
    resolution->pumpUntilFinished();
    P<INetAddress> result = resolution->getResult();
    if (!result) {
        throw CSocketError(resolution->getErrorCode());
    }
    return result;
}

void CDNSNameResolver::setTimeLimit(std::int32_t millis)
{
    // Zero and negative values become 1 ms, so no setting means "wait forever".
    timeLimitMillis.store(std::max(millis, 1), std::memory_order_relaxed);
}

std::int32_t CDNSNameResolver::getTimeLimit()
{
    return timeLimitMillis.load(std::memory_order_relaxed);
}

} // namespace orvo::net::win32
