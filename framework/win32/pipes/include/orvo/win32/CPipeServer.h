/*
 * Serves a named pipe in two ways: start runs an accept thread that makes one pipe instance after
 * another, while acceptClient waits for one client on the calling thread. Both wrap the connected
 * instance in a CPipeClient and record it in m_connections, which broadcast, the output stream and
 * the check for dead connections work on. One recursive m_lock guards connections, listeners and
 * the stop tick; signals and atomics report progress without it.
 */
#pragma once
// The Windows pipe server: an accept thread over overlapped connects, or one
// blocking accept on the caller's thread.
#include "orvo/IPipeServer.h"
#include "orvo/ListenerList.h"
#include "orvo/Mutex.h"
#include "orvo/Thread.h"
#include "orvo/win32/CPipeClient.h"
#include "winapi/base.h"
#include <atomic>
#include <cstdint>
#include <vector>

namespace orvo::win32 {

class CPipeServer : public CObject, public virtual IPipeServer {
public:
    // One taken client. The client owns and closes the pipe handle.
    class CConnection : public CObject {
    public:
        CConnection(winapi::HANDLE handle, std::int32_t number, P<CPipeClient> client)
            : m_handle(handle), m_number(number), m_client(std::move(client))
        {
        }
        winapi::HANDLE getHandle() const { return m_handle; }
        std::int32_t getNumber() const { return m_number; }
        const P<CPipeClient>& getClient() const { return m_client; }

    private:
        // A copy for identification only: the CPipeClient closes this handle, so closing it here
        // would close it twice.
        winapi::HANDLE m_handle;
        std::int32_t m_number;
        P<CPipeClient> m_client;
    };

    // Writes go to every client through broadcast. Must not outlive the
    // server.
    class COutStream : public CObject, public virtual IOutStream {
    public:
        explicit COutStream(CPipeServer* server) : m_server(server) {}
        std::int64_t getPosition() const override { return -1; }
        std::int64_t getSize() const override { return -1; }
        bool isClosed() const override { return false; }
        void close() override {}
        P<IURI> getURI() const override { return nullptr; }
        void writeFrom(IInStream* input, void* buffer, std::int32_t bufferSize) override;
        void write(const void* data, std::int32_t count) override;
        std::int32_t writeAvailable(const void* data, std::int32_t count) override;
        void flush() override {}

    private:
        CPipeServer* m_server;
    };

    static constexpr std::int32_t kDefaultAcceptTimeout = 30000;

    explicit CPipeServer(const String& name);
    ~CPipeServer() override;
    CPipeServer(const CPipeServer&) = delete;
    CPipeServer& operator=(const CPipeServer&) = delete;

    // Both notify methods take m_lock themselves; takeClient and removeDeadConnection already hold
    // it, which works because the lock is recursive.
    virtual void notifyClientConnected(IPipeClient* client);
    virtual void notifyClientDisconnected(IPipeClient* client);

    void start() override;
    P<IPipeClient> acceptClient(IPipeCreatedListener* listener) override;
    void stop() override;
    void setStopTick(std::int64_t tick) override;
    bool isRunning() override { return m_running.load(); }
    void lock() override;
    void unlock() override;
    std::int32_t getConnectionCount() override;
    P<IPipeClient> getConnection(std::int32_t index) override;
    P<ISignal> getClientConnectedSignal() override { return m_clientConnectedSignal; }
    P<ISignal> getClientDisconnectedSignal() override { return m_clientDisconnectedSignal; }
    P<ISignal> getListeningSignal() override { return m_listeningSignal; }
    std::int32_t broadcast(const void* data, std::int32_t size) override;
    void removeDeadConnection() override;
    // Read anew before each wait; a negative value counts as 0.
    void setWaitTimeout(std::int32_t milliseconds) override { m_waitTimeout.store(milliseconds); }
    String getPipeName() override;
    P<IOutStream> getOutStream() override;
    void addListener(IPipeServerListener* listener) override;
    void addOwnedListener(IPipeServerListener* listener) override;
    void removeListener(IPipeServerListener* listener) override;
    // Read once by acceptClient before its wait, so a change does not affect an accept already
    // waiting.
    void setAcceptTimeout(std::int32_t milliseconds) override { m_acceptTimeout.store(milliseconds); }

    // Set when the accept thread could not make a pipe instance or its wait
    // failed.
    P<ISignal> getStartErrorSignal() { return m_startErrorSignal; }
    // The connection at that index, under the server lock.
    P<CConnection> getConnectionRecord(std::int32_t index);
    // The number the next connection of any server takes.
    static std::int32_t peekNextConnectionNumber();

private:
    // kConnected hands the instance to takeClient, kRetry closes it and makes a new one, kStopped
    // and kFailed end the accept loop.
    enum class WaitOutcome { kConnected, kStopped, kRetry, kFailed };

    void acceptThreadMain();
    void runAcceptLoop(const char* pipeName, winapi::HANDLE connectEvent);
    WaitOutcome waitForClient(winapi::HANDLE pipe, winapi::OVERLAPPED& overlapped);
    bool stopTickReached();
    // Wraps a connected instance and records it; returns the client.
    P<CPipeClient> takeClient(winapi::HANDLE pipe);

    // Set from start until stop; start and the destructor use it to see whether stop has to run
    // first.
    P<IThread> m_thread;
    P<IMutex> m_lock;
    // Set by the accept thread; acceptClient leaves it alone and returns its client instead.
    P<ISignal> m_clientConnectedSignal;
    P<ISignal> m_listeningSignal;
    P<ISignal> m_startErrorSignal;
    P<ISignal> m_clientDisconnectedSignal;
    // Set on failure too, so that start wakes at once instead of waiting its full time.
    P<ISignal> m_startedSignal;
    String m_name;
    std::atomic<std::int32_t> m_waitTimeout{1000};
    P<COutStream> m_outStream;
    // Connect event first, stop event second; waitForClient reads the wait result by this order.
    std::vector<winapi::HANDLE> m_waitHandles;
    std::vector<P<CConnection>> m_connections;
    winapi::HANDLE m_stopEvent = nullptr;
    // 0 or less means that no tick is set.
    std::int64_t m_stopTick = 0;
    TFrailArray<IPipeServerListener> m_listeners;
    std::atomic<bool> m_running{false};
    // Mirrors whether m_connections has entries, so that getOutStream can check without the lock.
    std::atomic<bool> m_hasConnections{false};
    std::atomic<std::int32_t> m_acceptTimeout{kDefaultAcceptTimeout};
};

} // namespace orvo::win32
