#pragma once

#include "orvo/net/IConnection.h"
#include "orvo/net/win32/SocketStreams.h"

namespace orvo::net::win32 {

// A connection over one socket with its input and output stream. Closing a
// stream never closes the socket: the connection does, once both streams are
// released. The streams point back to the connection without a reference;
// the connection clears those pointers when it goes.
class CSocketConnection : public CObject, public virtual IConnection {
public:
    // Shuts the receiving side down on close.
    class CInStream : public CSocketInStream {
    public:
        CInStream(CSocketConnection* connection, P<CSocket> socket);
        // Closes as close does.
        ~CInStream() override;
        // The stream's close, then releaseStream on its connection.
        void close() override;

    private:
        friend class CSocketConnection;
        CSocketConnection* m_connection;
    };

    // Sends the disconnect on close.
    class COutStream : public CSocketOutStream {
    public:
        COutStream(CSocketConnection* connection, P<CSocket> socket);
        ~COutStream() override;
        void close() override;

    private:
        friend class CSocketConnection;
        CSocketConnection* m_connection;
    };

    // Keeps copies of the addresses (either may be null).
    CSocketConnection(P<CSocket> socket, const INetAddress* localAddress, const INetAddress* remoteAddress);
    ~CSocketConnection() override;
    CSocketConnection(const CSocketConnection&) = delete;
    CSocketConnection& operator=(const CSocketConnection&) = delete;

    bool isConnected() override;
    void waitConnected() override;
    P<IInStream> getInStream() override;
    P<IOutStream> getOutStream() override;
    P<INetAddress> getLocalAddress() override;
    P<INetAddress> getRemoteAddress() override;
    void close() override;
    void setTimeouts(const STimeouts& timeouts) override;
    STimeouts getTimeouts() const override;

    // Called by a stream of this connection when it closes: the connection
    // lets it go and, when neither stream is left, closes the socket.
    virtual void releaseStream(IStreamBase* stream);

    // The socket; null once both streams are released.
    const P<CSocket>& getSocket() const { return m_socket; }

protected:
    void setLocalAddress(P<INetAddress> address) { m_localAddress = std::move(address); }
    void setRemoteAddress(P<INetAddress> address) { m_remoteAddress = std::move(address); }

private:
    P<CSocket> m_socket;
    P<INetAddress> m_localAddress;
    P<INetAddress> m_remoteAddress;
    P<CInStream> m_inStream;
    P<COutStream> m_outStream;
    STimeouts m_timeouts;
};

// A connection whose end points are TCP addresses read from the socket. One
// not known yet (the peer, while the connection is being made) is asked for
// again on the next request.
class CTCPConnection : public CSocketConnection {
public:
    explicit CTCPConnection(P<CSocket> socket);

    P<INetAddress> getLocalAddress() override;
    P<INetAddress> getRemoteAddress() override;
};

} // namespace orvo::net::win32
