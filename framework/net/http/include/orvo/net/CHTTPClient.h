#pragma once

#include "orvo/net/CHTTPOperation.h"
#include "orvo/net/IConnection.h"
#include "orvo/net/INetNameResolver.h"

#include <cstdint>
#include <vector>

namespace orvo::net {

// Fetches one resource with a GET over a fresh connection, directly or
// through the system's proxy, following redirects; a step machine that runs
// to the response's head blocking, or as far as it can without waiting.
//
// "http" goes over TCP (port 80 by default, an HTTP proxy's port 8080);
// "https" over verified TLS (port 443; through a proxy as a CONNECT tunnel).
// The user info of a URI is never sent, kept or logged. Redirects (301, 302,
// 303, 307) follow an absolute "http" or "https" Location, never from
// "https" down to "http"; the eleventh redirect, or one back to a URI
// already seen, is CURIError "Too many redirects or a redirect loop at
// %URI%.". Every wait is bounded: the resolution by the resolver's limit,
// connect and transfers by the connection's time-outs.
//
// One client belongs to one thread at a time.
class CHTTPClient : public CObject {
public:
    // Client states.
    static constexpr std::int32_t kResolve = 0;
    static constexpr std::int32_t kResolving = 1;
    static constexpr std::int32_t kConnect = 2;
    static constexpr std::int32_t kConnecting = 3;
    static constexpr std::int32_t kStreams = 4;
    static constexpr std::int32_t kExchange = 5;
    static constexpr std::int32_t kDone = 6;
    // The proxy tunnel of an "https" request, between connecting and TLS.
    static constexpr std::int32_t kTunnel = 7;

    static constexpr std::int32_t kMaxRedirects = 10;

    // Also makes the process-wide resolver manager the platform's.
    CHTTPClient();

    // Prepares a GET of an "http" or "https" URI (CURITypeNotSupportedError
    // otherwise); nothing is sent yet.
    void startRequest(const IURI* uri);
    // True once the final response's head is there. Errors leave the client
    // where it was: a later step tries again from there (a resolution that
    // found nothing starts over).
    bool step(bool blocking);

    const P<CHTTPOperation>& getOperation() const { return m_operation; }
    // The address connected to (the proxy's with a proxy); null before.
    const P<INetAddress>& getResolvedAddress() const { return m_resolvedAddress; }
    // "tcp" URI of the resource's host and port.
    void setTargetUri(const IURI* uri);
    const P<IURI>& getTargetUri() const { return m_targetUri; }
    // Null: none; without a port it gets 8080.
    void setProxyUri(const IURI* uri);
    const P<IURI>& getProxyUri() const { return m_proxyUri; }
    // The redirect targets followed, without user info.
    const std::vector<P<IURI>>& getRedirects() const { return m_redirects; }
    void setFollowRedirects(bool follow) { m_followRedirects = follow; }

private:
    // Starts over at the Location of a redirect answer; false for a final
    // answer.
    bool followRedirect();
    // The pass of one state; false when it cannot go on now.
    bool pass(bool blocking);
    // Sends CONNECT and reads the proxy's answer; true once the tunnel is up.
    bool tunnel(bool blocking);
    // The connection inside TLS for the resource's host.
    void secureConnection();

    P<IURI> m_targetUri;
    P<IURI> m_proxyUri;
    std::vector<P<IURI>> m_redirects;
    bool m_followRedirects = true;
    P<CHTTPOperation> m_operation;
    P<IURI> m_resolvingUri;
    std::int32_t m_state = kResolve;
    P<INetNameResolution> m_resolution;
    P<INetAddress> m_resolvedAddress;
    P<IConnection> m_connection;

    // The resource (as given) and the first one asked for, without user info.
    P<IURI> m_resourceUri;
    P<IURI> m_firstUri;
    bool m_secure = false;
    bool m_secured = false;
    P<CHTTPRequest> m_tunnelRequest;
    P<CHTTPResponse> m_tunnelResponse;
};

} // namespace orvo::net
