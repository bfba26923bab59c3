#pragma once

// TLS client connections over the socket layer's connections, with OpenSSL 3.
// Verification is always on: TLS 1.2 or newer, the peer's chain against the
// system's trust store, the certificate's name (or IPv4 address) against the
// host asked for, SNI for names. There is no way to turn a check off.

#include "orvo/net/CTLSError.h"
#include "orvo/net/IConnection.h"

#include <cstdint>
#include <memory>

namespace orvo::net {

class CTLSSession;

// A connection whose streams run over TLS inside another connection (a TCP
// connection, or a tunnel through a proxy). The handshake is driven by
// isConnected (without waiting) and waitConnected (within the inner
// connection's time-outs), and by the first read or write. Failures are
// CTLSError; socket errors and time-outs of the inner connection pass
// through. Used by one thread at a time.
class CTLSConnection : public CObject, public virtual IConnection {
public:
    // host: the name or dotted IPv4 address the certificate must be for.
    // The inner connection may still be being made.
    CTLSConnection(P<IConnection> inner, const String& host);
    ~CTLSConnection() override;
    CTLSConnection(const CTLSConnection&) = delete;
    CTLSConnection& operator=(const CTLSConnection&) = delete;

    // True once the handshake is done; steps it on without waiting.
    bool isConnected() override;
    // Runs the handshake to its end.
    void waitConnected() override;
    // Streams with the slots of the socket streams: readAvailable and
    // writeAvailable take what can move now, the other reads and writes
    // block within the time-outs; isAtEnd after the peer's close (with or
    // without its close notification: a body's length decides whether it
    // was whole). Closing the output sends the close notification.
    P<IInStream> getInStream() override;
    P<IOutStream> getOutStream() override;
    P<INetAddress> getLocalAddress() override;
    P<INetAddress> getRemoteAddress() override;
    void close() override;
    void setTimeouts(const STimeouts& timeouts) override;
    STimeouts getTimeouts() const override;

    // "TLSv1.3", "TLSv1.2"; empty before the handshake.
    String getProtocolVersion() const;

private:
    P<CTLSSession> m_session;
    P<IInStream> m_inStream;
    P<IOutStream> m_outStream;
};

// For tests only: a PEM file of certificates trusted besides the system's
// store by connections made from now on (an empty path: none). The program
// never calls it.
void setTrustedCertificatesFile(const String& path);

} // namespace orvo::net
