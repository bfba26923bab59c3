/*
 * Takes named pipe clients and keeps the list of their connections. start creates the stop event
 * and the thread, then waits for the report of acceptThreadMain, whose runAcceptLoop makes an
 * instance, waits in waitForClient and passes a connected one to takeClient; acceptClient does the
 * like for a single client on the caller's thread. broadcast and removeDeadConnection then work on
 * that list. The list, the listeners and the stop tick are used under m_lock, which the accept
 * thread takes as well, so stop waits for that thread without holding it.
 */
#include "orvo/win32/CPipeServer.h"

#include "orvo/Exceptions.h"
#include "orvo/MutexFactory.h"
#include "orvo/MutexLock.h"
#include "orvo/StringFormatter.h"
#include "orvo/gui/MemberCallback.h"
#include "orvo/win32/PipeSecurity.h"
#include "winapi/kernel32.h"
#include "winapi/kernel32/memory.h"
#include "winapi/kernel32/pipes.h"
#include "winapi/kernel32/system.h"

#include <algorithm>
#include <chrono>

namespace orvo::win32 {

namespace {

// Shared by every server: the number the next connection takes.
std::atomic<std::int32_t> connectionNumber{1};

constexpr winapi::DWORD kPipeMode =
    winapi::PIPE_TYPE_MESSAGE | winapi::PIPE_READMODE_MESSAGE | winapi::PIPE_WAIT;
constexpr winapi::DWORD kBufferSize = 16384;
constexpr winapi::DWORD kDefaultPipeTimeout = 0xFFFFFFFF;
constexpr std::int64_t kStartWait = 5000;

[[noreturn]] void throwServerError(const char* text)
{
    throw CException(String(text), String(null));
}

// Frees a descriptor made by buildPipeSecurityDescriptor.
class CDescriptorOwner {
public:
    explicit CDescriptorOwner(winapi::PSECURITY_DESCRIPTOR descriptor) : m_descriptor(descriptor) {}
    ~CDescriptorOwner()
    {
        if (m_descriptor) {
            winapi::LocalFree(m_descriptor);
        }
    }
    CDescriptorOwner(const CDescriptorOwner&) = delete;
    CDescriptorOwner& operator=(const CDescriptorOwner&) = delete;
    winapi::PSECURITY_DESCRIPTOR get() const { return m_descriptor; }

private:
    winapi::PSECURITY_DESCRIPTOR m_descriptor;
};

winapi::HANDLE createInstance(const char* name, winapi::DWORD openMode,
                              winapi::SECURITY_ATTRIBUTES* attributes)
{
    return winapi::CreateNamedPipeA(name, openMode, kPipeMode, winapi::PIPE_UNLIMITED_INSTANCES, kBufferSize,
                                    kBufferSize, kDefaultPipeTimeout, attributes);
}

// The result only points at the descriptor, so the CDescriptorOwner must outlive each
// CreateNamedPipeA call that uses it.
winapi::SECURITY_ATTRIBUTES makeAttributes(winapi::PSECURITY_DESCRIPTOR descriptor)
{
    winapi::SECURITY_ATTRIBUTES attributes{};
    attributes.nLength = sizeof(attributes);
    attributes.lpSecurityDescriptor = descriptor;
    attributes.bInheritHandle = winapi::TRUE;
    return attributes;
}

std::int64_t tickCount64()
{
    return static_cast<std::int64_t>(winapi::GetTickCount());
}

} // namespace

CPipeServer::CPipeServer(const String& name)
    : m_lock(createMutex()), m_clientConnectedSignal(createSignal()), m_listeningSignal(createSignal()),
      m_startErrorSignal(createSignal()), m_clientDisconnectedSignal(createSignal()),
      m_startedSignal(createSignal()), m_name(name), m_outStream(createObject<COutStream>(this))
{
}

// acceptClient can record connections without a thread; stop is then skipped and the clear below
// drops them.
CPipeServer::~CPipeServer()
{
    if (m_thread) {
        stop();
    }
    m_connections.clear();
}

// Listeners run with m_lock held: they may call back into the server on this thread, but a slow
// one holds up other threads that need the lock.
void CPipeServer::notifyClientConnected(IPipeClient* client)
{
    CMutexLock lock(m_lock);
    notifyListeners(m_listeners,
                    [client](IPipeServerListener* listener) { listener->onClientConnected(client); });
}

void CPipeServer::notifyClientDisconnected(IPipeClient* client)
{
    CMutexLock lock(m_lock);
    notifyListeners(m_listeners,
                    [client](IPipeServerListener* listener) { listener->onClientDisconnected(client); });
}

// A second start is a restart: stop first ends the old thread and drops every connection,
// including those acceptClient recorded.
void CPipeServer::start()
{
    if (m_thread) {
        stop();
    }
    m_listeningSignal->reset();
    m_startErrorSignal->reset();
    m_clientConnectedSignal->reset();
    m_clientDisconnectedSignal->reset();
    // Reset too, so that every start waits for its own thread's report.
    m_startedSignal->reset();

    // Manual reset, so a stop that is signalled while the thread is between waits is still seen at
    // its next wait.
    m_stopEvent = winapi::CreateEventW(nullptr, winapi::TRUE, winapi::FALSE, nullptr);
    if (!m_stopEvent) {
        throwServerError("Error starting Pipe Server");
    }
    gui::MemberCallback callback;
    gui::bindMemberCallback(callback, this, &CPipeServer::acceptThreadMain, false);
    try {
        m_thread = getThreadManager()->createThread(callback);
    } catch (...) {
        // m_thread is still null here, so neither the destructor nor the next start would call
        // stop to close the event.
        winapi::CloseHandle(m_stopEvent);
        m_stopEvent = nullptr;
        throw;
    }
    m_running = true;

    bool reported = m_startedSignal->wait(kStartWait);
    // A failure sets m_startedSignal too, so the wait ends early and the error signal tells
    // success from failure. After a throw here m_thread stays set, so the next start or the
    // destructor runs stop.
    if (!reported || m_startErrorSignal->isSet()) {
        throwServerError("Error starting Pipe Server");
    }
}

void CPipeServer::acceptThreadMain()
{
    m_listeningSignal->reset();
    String name = getPipeName().toCodePage();
    // One event serves the instances in turn. An overlapped ConnectNamedPipe needs a manual-reset
    // event and clears it itself when it begins.
    winapi::HANDLE connectEvent = winapi::CreateEventW(nullptr, winapi::TRUE, winapi::FALSE, nullptr);
    if (!connectEvent) {
        m_startErrorSignal->set();
        m_startedSignal->set();
        return;
    }
    {
        CMutexLock lock(m_lock);
        m_waitHandles = {connectEvent, m_stopEvent};
    }
    // Nothing may leave a thread function.
    try {
        runAcceptLoop(static_cast<const char*>(name->getData()), connectEvent);
    } catch (const std::exception& error) {
        winapi::OutputDebugStringA("pipe server: accept thread failed: ");
        winapi::OutputDebugStringA(error.what());
        winapi::OutputDebugStringA("\n");
        m_startErrorSignal->set();
        m_startedSignal->set();
    } catch (...) {
        winapi::OutputDebugStringA("pipe server: accept thread failed\n");
        m_startErrorSignal->set();
        m_startedSignal->set();
    }
    {
        CMutexLock lock(m_lock);
        m_waitHandles.clear();
    }
    winapi::CloseHandle(connectEvent);
    m_listeningSignal->reset();
}

// Runs until stopped or failed, with one instance waiting at a time; a connected instance goes to
// its client and the next pass makes a new one. A failure in a later pass sets the start error
// signal as well.
void CPipeServer::runAcceptLoop(const char* pipeName, winapi::HANDLE connectEvent)
{
    CDescriptorOwner descriptor(buildPipeSecurityDescriptor(kPipeAccessList, 2));
    if (!descriptor.get()) {
        throwServerError("Could not create DACL for Pipe Server");
    }
    winapi::SECURITY_ATTRIBUTES attributes = makeAttributes(descriptor.get());

    for (;;) {
        winapi::HANDLE pipe =
            createInstance(pipeName, winapi::PIPE_ACCESS_DUPLEX | winapi::FILE_FLAG_OVERLAPPED, &attributes);
        if (pipe == winapi::INVALID_HANDLE_VALUE) {
            m_startErrorSignal->set();
            m_startedSignal->set();
            return;
        }
        m_startedSignal->set();
        m_listeningSignal->set();

        winapi::OVERLAPPED overlapped{};
        overlapped.hEvent = connectEvent;
        WaitOutcome outcome = WaitOutcome::kConnected;
        if (!winapi::ConnectNamedPipe(pipe, &overlapped)) {
            winapi::DWORD error = winapi::GetLastError();
            // The client came between CreateNamedPipeA and ConnectNamedPipe. No event follows in
            // this case, so the code must not wait for one.
            if (error == winapi::ERROR_PIPE_CONNECTED) {
                outcome = WaitOutcome::kConnected;
            } else if (error == winapi::ERROR_IO_PENDING) {
                outcome = waitForClient(pipe, overlapped);
            } else if (error == winapi::ERROR_NO_DATA) {
                outcome = WaitOutcome::kRetry; // a client came and went already
            } else {
                outcome = WaitOutcome::kFailed;
            }
        }
        switch (outcome) {
        case WaitOutcome::kConnected:
            // No CloseHandle in this case: the CPipeClient made by takeClient now owns the
            // instance.
            takeClient(pipe);
            m_clientConnectedSignal->set();
            break;
        case WaitOutcome::kRetry:
            winapi::CloseHandle(pipe);
            break;
        case WaitOutcome::kStopped:
            winapi::CloseHandle(pipe);
            return;
        case WaitOutcome::kFailed:
            winapi::CloseHandle(pipe);
            winapi::OutputDebugStringA("pipe server: waiting for a client failed\n");
            m_startErrorSignal->set();
            return;
        }
    }
}

// Each pass drops at most one dead connection, so the wait time-out also sets the pace of that
// check: at 1000 ms with no new client, three dead connections take three passes, about two
// seconds from the first to the last.
CPipeServer::WaitOutcome CPipeServer::waitForClient(winapi::HANDLE pipe, winapi::OVERLAPPED& overlapped)
{
    for (;;) {
        removeDeadConnection();
        winapi::HANDLE handles[2];
        {
            CMutexLock lock(m_lock);
            handles[0] = m_waitHandles[0];
            handles[1] = m_waitHandles[1];
        }
        std::int32_t timeout = std::max<std::int32_t>(m_waitTimeout.load(), 0);
        // If both events are set, the result is the lower index: the client is taken, and the stop
        // event, which stays set, is left for a later wait.
        winapi::DWORD result =
            winapi::WaitForMultipleObjects(2, handles, winapi::FALSE, static_cast<winapi::DWORD>(timeout));
        // Checked before the result, so a tick that has been reached wins even over a client that
        // has just connected.
        if (stopTickReached()) {
            return WaitOutcome::kStopped;
        }
        if (result == winapi::WAIT_TIMEOUT) {
            continue;
        }
        if (result == winapi::WAIT_OBJECT_0 + 1) {
            return WaitOutcome::kStopped;
        }
        if (result != winapi::WAIT_OBJECT_0) {
            return WaitOutcome::kFailed;
        }
        // The event is also set when the connect ends in an error; GetOverlappedResult tells the
        // two apart.
        winapi::DWORD transferred = 0;
        if (winapi::GetOverlappedResult(pipe, &overlapped, &transferred, winapi::FALSE)) {
            return WaitOutcome::kConnected;
        }
        // The connect ended without a client (one that left at once): a new
        // instance takes the next one.
        return WaitOutcome::kRetry;
    }
}

// The tick is in milliseconds on the scale of GetTickCount. A tick of 50000 is not reached at
// 49999 but is at 50000, and it is noticed when the current wait ends. It ends the thread only:
// isRunning stays true and the connections stay until stop.
bool CPipeServer::stopTickReached()
{
    CMutexLock lock(m_lock);
    return m_stopTick > 0 && tickCount64() >= m_stopTick;
}

// The connection is listed and m_hasConnections set before the listeners are told, so a listener
// can already find the client in the list and get the broadcast stream.
P<CPipeClient> CPipeServer::takeClient(winapi::HANDLE pipe)
{
    CMutexLock lock(m_lock);
    P<CPipeClient> client = createObject<CPipeClient>(pipe);
    // The counter is shared: if the first client of one server gets 1, the next client of any
    // server gets 2.
    std::int32_t number = connectionNumber.fetch_add(1);
    m_connections.push_back(createObject<CConnection>(pipe, number, client));
    m_hasConnections = true;
    notifyClientConnected(client.get());
    return client;
}

// Works without start. The instance is made before the listener is called, so the pipe is there
// when the process it starts looks for it. Null covers a failed instance or event, a listener that
// gives up and a wait that ends without a client; an exception from the listener closes the pipe
// and passes through.
P<IPipeClient> CPipeServer::acceptClient(IPipeCreatedListener* listener)
{
    m_listeningSignal->reset();
    String name = getPipeName().toCodePage();
    CDescriptorOwner descriptor(buildPipeSecurityDescriptor(kPipeAccessList, 2));
    if (!descriptor.get()) {
        throwServerError("Could not create DACL for Pipe Server");
    }
    winapi::SECURITY_ATTRIBUTES attributes = makeAttributes(descriptor.get());
    // Overlapped, so that the wait for the client can end.
    winapi::HANDLE pipe =
        createInstance(static_cast<const char*>(name->getData()),
                       winapi::PIPE_ACCESS_DUPLEX | winapi::FILE_FLAG_OVERLAPPED, &attributes);
    if (pipe == winapi::INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    std::int32_t expectedProcess = 0;
    if (listener) {
        bool wait = false;
        try {
            wait = listener->onPipeCreated();
            expectedProcess = wait ? listener->getClientProcessId() : 0;
        } catch (...) {
            winapi::CloseHandle(pipe);
            throw;
        }
        if (!wait) {
            winapi::CloseHandle(pipe);
            return nullptr;
        }
    }
    winapi::HANDLE connectEvent = winapi::CreateEventW(nullptr, winapi::TRUE, winapi::FALSE, nullptr);
    if (!connectEvent) {
        winapi::CloseHandle(pipe);
        return nullptr;
    }

    using Clock = std::chrono::steady_clock;
    const std::int32_t timeout = m_acceptTimeout.load();
    // One deadline for the whole accept: with 30000 ms and a client refused after 12000, the next
    // wait gets at most 18000. With a negative time-out the deadline is not used and the wait is
    // INFINITE.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(timeout, 0));
    winapi::OVERLAPPED overlapped{};
    overlapped.hEvent = connectEvent;
    bool connected = false;
    for (;;) {
        bool pending = false;
        if (winapi::ConnectNamedPipe(pipe, &overlapped)) {
            connected = true;
        } else {
            winapi::DWORD error = winapi::GetLastError();
            if (error == winapi::ERROR_PIPE_CONNECTED) {
                connected = true;
            } else if (error == winapi::ERROR_NO_DATA) {
                // The client has already closed its end; the instance must be disconnected before
                // ConnectNamedPipe can take another client.
                winapi::DisconnectNamedPipe(pipe);
                continue;
            } else if (error == winapi::ERROR_IO_PENDING) {
                pending = true;
            } else {
                break;
            }
        }
        if (pending) {
            winapi::DWORD wait = winapi::INFINITE;
            if (timeout >= 0) {
                auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
                wait = static_cast<winapi::DWORD>(std::max<long long>(left, 0));
            }
            winapi::DWORD result = winapi::WaitForSingleObject(connectEvent, wait);
            if (result != winapi::WAIT_OBJECT_0) {
                break; // time-out or a failed wait: no client
            }
            winapi::DWORD transferred = 0;
            if (!winapi::GetOverlappedResult(pipe, &overlapped, &transferred, winapi::FALSE)) {
                winapi::DisconnectNamedPipe(pipe);
                continue;
            }
            connected = true;
        }
        // Only the process the caller started may take the pipe.
        if (expectedProcess > 0) {
            winapi::ULONG peer = 0;
            if (!winapi::GetNamedPipeClientProcessId(pipe, &peer) ||
                peer != static_cast<winapi::ULONG>(expectedProcess)) {
                winapi::OutputDebugStringA("pipe server: refused a client of another process\n");
                // Without this, the break at the deadline below would hand over the refused
                // instance.
                connected = false;
                winapi::DisconnectNamedPipe(pipe);
                // A client that is already connected skips the timed wait above, so the deadline
                // needs its own check here.
                if (timeout >= 0 && Clock::now() >= deadline) {
                    break;
                }
                continue;
            }
        }
        break;
    }
    // Closing the instance also ends a connect still pending on the record.
    P<IPipeClient> client;
    if (connected) {
        // The client joins m_connections like those of the accept thread, so broadcast reaches it.
        // stop drops only the server's reference; the caller's own keeps the pipe open.
        client = takeClient(pipe);
    } else {
        winapi::CloseHandle(pipe);
    }
    winapi::CloseHandle(connectEvent);
    return client;
}

// The order matters: signal, wait for the thread, drop the connections, then close the event,
// which the thread uses until it ends. The caller must not hold the server lock, since the thread
// may need it to finish. A second call finds nothing left to do.
void CPipeServer::stop()
{
    if (m_stopEvent) {
        winapi::SetEvent(m_stopEvent);
    }
    if (m_thread) {
        m_thread->wait();
    }
    std::vector<P<CConnection>> dropped;
    {
        CMutexLock lock(m_lock);
        m_waitHandles.clear();
        dropped.swap(m_connections);
        m_hasConnections = false;
        // The clients close their pipe ends here, under the lock.
        dropped.clear();
    }
    if (m_stopEvent) {
        winapi::CloseHandle(m_stopEvent);
        m_stopEvent = nullptr;
    }
    m_thread = nullptr;
    m_running = false;
}

// The tick stays in force across stop and start until it is set again; 0 clears it.
void CPipeServer::setStopTick(std::int64_t tick)
{
    CMutexLock lock(m_lock);
    m_stopTick = tick;
}

void CPipeServer::lock()
{
    m_lock->lock();
}

void CPipeServer::unlock()
{
    m_lock->unlock();
}

std::int32_t CPipeServer::getConnectionCount()
{
    CMutexLock lock(m_lock);
    return static_cast<std::int32_t>(m_connections.size());
}

// An index outside the list, such as 2 with two connections, gives null. Indexes stay steady only
// while the caller holds the server lock.
P<IPipeClient> CPipeServer::getConnection(std::int32_t index)
{
    CMutexLock lock(m_lock);
    if (index < 0 || index >= static_cast<std::int32_t>(m_connections.size())) {
        return nullptr;
    }
    return m_connections[static_cast<std::size_t>(index)]->getClient();
}

P<CPipeServer::CConnection> CPipeServer::getConnectionRecord(std::int32_t index)
{
    CMutexLock lock(m_lock);
    if (index < 0 || index >= static_cast<std::int32_t>(m_connections.size())) {
        return nullptr;
    }
    return m_connections[static_cast<std::size_t>(index)];
}

std::int32_t CPipeServer::peekNextConnectionNumber()
{
    return connectionNumber.load();
}

// Holds the lock throughout, so other threads neither add nor remove connections meanwhile. With
// three connections of which one has gone, two get the data and the result is 3. A write that
// throws ends the walk, and the clients after it get nothing.
std::int32_t CPipeServer::broadcast(const void* data, std::int32_t size)
{
    CMutexLock lock(m_lock);
    if (m_connections.empty()) {
        throwServerError("Error write to server clients. No clients connected.");
    }
    // A listener may change the list; walk a copy.
    std::vector<P<CConnection>> connections = m_connections;
    for (const P<CConnection>& connection : connections) {
        if (connection->getClient()->isConnected()) {
            connection->getClient()->write(data, size);
        }
    }
    return static_cast<std::int32_t>(connections.size());
}

void CPipeServer::removeDeadConnection()
{
    bool removed = false;
    {
        CMutexLock lock(m_lock);
        // Walks from the last to the first: with three entries n is 2, 1, 0 in the body, and an
        // empty list skips it.
        for (std::size_t n = m_connections.size(); n-- > 0;) {
            // This reference keeps the connection alive while the listeners run and past the
            // erase.
            P<CConnection> connection = m_connections[n];
            if (!connection->getClient()->isConnected()) {
                notifyClientDisconnected(connection->getClient().get());
                // The listeners have run in between and may have changed the list, so n may no
                // longer point at this connection.
                auto found = std::find(m_connections.begin(), m_connections.end(), connection);
                if (found != m_connections.end()) {
                    m_connections.erase(found);
                }
                m_hasConnections = !m_connections.empty();
                removed = true;
                break;
            }
        }
    }
    if (removed) {
        m_clientDisconnectedSignal->set();
    }
}

String CPipeServer::getPipeName()
{
    CStringFormat format(String("\\\\.\\pipe\\%s"));
    format.pushString(m_name);
    return format.getResult();
}

// Takes no lock, so the last client may go right after the check; a write to the stream then
// throws from broadcast.
P<IOutStream> CPipeServer::getOutStream()
{
    return m_hasConnections.load() ? P<IOutStream>(m_outStream) : nullptr;
}

void CPipeServer::addListener(IPipeServerListener* listener)
{
    CMutexLock lock(m_lock);
    m_listeners.addWeak(listener);
}

void CPipeServer::addOwnedListener(IPipeServerListener* listener)
{
    CMutexLock lock(m_lock);
    m_listeners.addStrong(listener);
}

// Waits for a notification running on another thread, so once this returns that thread is no
// longer inside the listener.
void CPipeServer::removeListener(IPipeServerListener* listener)
{
    CMutexLock lock(m_lock);
    m_listeners.removeListener(listener);
}

// Broadcast stream

void CPipeServer::COutStream::writeFrom(IInStream* input, void* buffer, std::int32_t bufferSize)
{
    copyStream(input, this, buffer, bufferSize);
}

void CPipeServer::COutStream::write(const void* data, std::int32_t count)
{
    m_server->broadcast(data, count);
}

// Gives back the byte count, not the number of connections that broadcast returns.
std::int32_t CPipeServer::COutStream::writeAvailable(const void* data, std::int32_t count)
{
    m_server->broadcast(data, count);
    return count;
}

} // namespace orvo::win32
