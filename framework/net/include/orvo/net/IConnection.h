#pragma once

// Connections and the factories that open them.

#include "orvo/Streams.h"
#include "orvo/net/INetAddress.h"
#include "orvo/net/Timeouts.h"

#include <cstdint>

namespace orvo::net {

// An open connection with its pair of streams. Used by one thread at a time;
// its two streams may be used in turn.
class IConnection : public virtual IBase {
public:
    // True once the connection attempt has ended, also when it failed (the
    // first read or write then reports the failure).
    virtual bool isConnected() = 0;
    // Blocks until the attempt has ended, at most the connect time-out.
    virtual void waitConnected() = 0;
    // The streams with a reference added; null once released.
    virtual P<IInStream> getInStream() = 0;
    virtual P<IOutStream> getOutStream() = 0;
    // Null when not known (yet).
    virtual P<INetAddress> getLocalAddress() = 0;
    virtual P<INetAddress> getRemoteAddress() = 0;
    // Closes the input stream, then the output stream.
    virtual void close() = 0;
    // The time limits of this connection's blocking operations.
    virtual void setTimeouts(const STimeouts& timeouts) = 0;
    virtual STimeouts getTimeouts() const = 0;
};

// Opens connections to the kinds of address it handles. The integer and the
// flag are the caller's, passed on unchanged.
class IConnectionFactory : public virtual IBase {
public:
    // Null when the factory does not handle this kind of address.
    virtual P<IConnection> tryCreateConnection(const INetAddress* address, std::int32_t reserved,
                                               bool flag) = 0;
    // The same, or an error.
    virtual P<IConnection> createConnection(const INetAddress* address, std::int32_t reserved, bool flag) = 0;
};

// A factory that asks the factories registered with it.
class IConnectionManager : public virtual IConnectionFactory {
public:
    // Keeps a reference; the same factory may be registered twice.
    virtual void registerFactory(IConnectionFactory* factory) = 0;
    // Removes the earliest registration; false when there was none.
    virtual bool unregisterFactory(IConnectionFactory* factory) = 0;
};

// The process-wide connection manager, made on first use by the platform
// binding (orvo::win32::makeConnectionManager) and released at exit. Defined
// in velmora_net_win32.
const P<IConnectionManager>& getConnectionManager();

} // namespace orvo::net
