#pragma once
// The server side of a named pipe "\\.\pipe\NAME": an accept thread that takes
// every client of the same user, or one blocking accept of a single client.
#include "orvo/IPipeClient.h"
#include "orvo/Signal.h"
#include "orvo/String.h"
#include <cstdint>

namespace orvo {

// Told on the thread that takes or removes a connection, under the server's
// lock.
class IPipeServerListener : public virtual IBase {
public:
    virtual void onClientConnected(IPipeClient* client) = 0;
    virtual void onClientDisconnected(IPipeClient* client) = 0;
};

class IPipeServer : public virtual IBase {
public:
    class IPipeCreatedListener : public virtual IBase {
    public:
        // The pipe instance exists: start the process that is to connect.
        // True lets acceptClient wait for the client, false gives up.
        virtual bool onPipeCreated() = 0;
        // Asked after onPipeCreated returned true: the process id of the one
        // client to accept (the child just started), or 0 for any process of
        // the same user.
        virtual std::int32_t getClientProcessId() { return 0; }
    };

    // Starts the accept thread. CException "Error starting Pipe Server" when
    // no pipe instance could be made or the thread did not report within
    // 5000 ms (the server then counts as running until stop).
    virtual void start() = 0;
    // Waits on the calling thread for one client (see setAcceptTimeout); null
    // when none was taken. CException "Could not create DACL for Pipe Server".
    virtual P<IPipeClient> acceptClient(IPipeCreatedListener* listener) = 0;
    // Ends the accept thread and drops every connection without telling the
    // listeners. Must not be called from a listener on the accept thread.
    virtual void stop() = 0;
    virtual void setStopTick(std::int64_t tick) = 0;
    // From start until stop.
    virtual bool isRunning() = 0;
    // The server lock (recursive), for reading the connections consistently.
    virtual void lock() = 0;
    virtual void unlock() = 0;
    virtual std::int32_t getConnectionCount() = 0;
    // The index must be below getConnectionCount.
    virtual P<IPipeClient> getConnection(std::int32_t index) = 0;
    virtual P<ISignal> getClientConnectedSignal() = 0;
    virtual P<ISignal> getClientDisconnectedSignal() = 0;
    virtual P<ISignal> getListeningSignal() = 0;
    // Writes the bytes to every connected client, skipping those that have
    // gone; the number of connections walked. CException "Error write to server clients. No clients
    // connected." without connections; a failed write passes through.
    virtual std::int32_t broadcast(const void* data, std::int32_t size) = 0;
    // Drops at most one connection whose client has gone, telling the
    // listeners.
    virtual void removeDeadConnection() = 0;
    // The accept thread's wait in milliseconds, from its next wait on.
    virtual void setWaitTimeout(std::int32_t milliseconds) = 0;
    // "\\.\pipe\" followed by the name.
    virtual String getPipeName() = 0;
    // The broadcast stream while a connection exists, else null; it must not
    // outlive the server.
    virtual P<IOutStream> getOutStream() = 0;
    // Without a reference: remove the listener before it goes.
    virtual void addListener(IPipeServerListener* listener) = 0;
    virtual void addOwnedListener(IPipeServerListener* listener) = 0;
    virtual void removeListener(IPipeServerListener* listener) = 0;
    // How long acceptClient waits for its client (milliseconds; 30000 after
    // construction, negative waits without limit).
    virtual void setAcceptTimeout(std::int32_t milliseconds) = 0;
};

} // namespace orvo
