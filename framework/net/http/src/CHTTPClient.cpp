/*
 * Takes one GET from a URI to a parsed response head, following redirects on the way. startRequest
 * fixes the target, the proxy and the request text; step then calls pass until the exchange is
 * done or a non-blocking call can get no further. pass moves through name lookup, connect, an
 * optional CONNECT tunnel with TLS, stream setup and the exchange, with m_state remembering the
 * place between calls. A followed redirect runs startRequest again and returns to the lookup with
 * a new connection. startRequest must come before step, since the lookup reads the target and
 * proxy it stores.
 */
#include "orvo/net/CHTTPClient.h"

#include "HttpText.h"
#include "orvo/Localize.h"
#include "orvo/NumberConversion.h"
#include "orvo/URI.h"
#include "orvo/net/CHTTPError.h"
#include "orvo/net/CTLSConnection.h"
#include "orvo/net/IProxyManager.h"
#include "orvo/net/NetLog.h"
#include "orvo/net/URIText.h"
#include "orvo/net/win32/NetBinding.h"

namespace orvo::net {

namespace {

// The URI of scheme "tcp" with the host and the port text (none: null).
P<IURI> tcpURI(const String& host, const String& portText)
{
    return createURIFromParts(String("tcp"), String(null), host, portText, String(null), String(null),
                              String(null));
}

// "host:port" of a "tcp" URI.
String authorityOf(const IURI* uri)
{
    // The port is appended just when the URI carries one: host "example.com" with port text "443"
    // gives "example.com:443".
    String text = uri->getHost();
    if (uri->hasPort()) {
        text = text + ":" + uri->getPortText();
    }
    return text;
}

} // namespace

CHTTPClient::CHTTPClient() : m_operation(createObject<CHTTPOperation>())
{
    orvo::win32::bindNameResolverManager();
}

void CHTTPClient::startRequest(const IURI* uri)
{
    const bool secure = uri && uri->hasScheme(String("https"));
    // A null URI or another scheme is refused before a member changes, so the previous request's
    // settings survive the throw.
    if (!secure && !(uri && uri->hasScheme(String("http")))) {
        throw CURITypeNotSupportedError(uri);
    }
    // Must be set before setTargetUri, which chooses the default port by it.
    m_secure = secure;
    m_resourceUri = uri->clone();
    const P<IURI> plain = withoutCredentials(uri);
    // A redirect comes through here too, so the first URI is kept for the loop check in
    // followRedirect.
    if (!m_firstUri) {
        m_firstUri = plain;
    }
    const String host = uri->getHost();
    setTargetUri(tcpURI(host, uri->hasPort() ? uri->getPortText() : String(null)).get());

    P<IURI> proxy;
    try {
        proxy = getProxyManager()->getProxy(String(secure ? "https" : "http"), host);
    } catch (const CParseError& error) {
        logNetEvent(String("proxy setting ignored (") + error.getText() + "): connecting directly");
    }
    setProxyUri(proxy.get());

    const P<CHTTPRequest>& request = m_operation->getRequest();
    // A GET carries no body; with the stream gone, a later reset of the operation has nothing to
    // rewind.
    m_operation->setRequestBody(nullptr);
    request->setMethod(String("GET"));
    if (m_proxyUri && !secure) {
        request->setURI(plain.get());
    } else {
        String target = uri->hasPath() && !uri->getRawPath()->isEmpty() ? uri->getRawPath() : String("/");
        if (uri->hasQuery()) {
            target = target + "?" + uri->getRawQuery();
        }
        request->setURI(createObject<CURI>(target).get());
    }
    m_operation->getResponse()->setResourceURI(plain.get());
    String line = String("HTTP GET ") + describeURIForLog(uri);
    if (m_proxyUri) {
        line = line + " through the proxy " + authorityOf(m_proxyUri.get());
    }
    logNetEvent(line);
}

void CHTTPClient::setTargetUri(const IURI* uri)
{
    if (uri->getPort() == -1) {
        m_targetUri = tcpURI(uri->getHost(), String(m_secure ? "443" : "80"));
    } else {
        m_targetUri = uri->clone();
    }
}

void CHTTPClient::setProxyUri(const IURI* uri)
{
    if (!uri) {
        m_proxyUri = nullptr;
    } else if (uri->getPort() == -1) {
        m_proxyUri = tcpURI(uri->getHost(), String("8080"));
    } else {
        m_proxyUri = uri->clone();
    }
}

bool CHTTPClient::step(bool blocking)
{
    for (;;) {
        // The state is checked before the progress flag, because the pass that finishes the
        // exchange also reports progress.
        const bool progressed = pass(blocking);
        if (m_state == kDone) {
            return true;
        }
        if (!progressed) {
            return false;
        }
    }
}

// Makes one transition and returns true if it got further; false means the current state is still
// waiting for the network. Blocking passes wait inside the state instead.
bool CHTTPClient::pass(bool blocking)
{
    switch (m_state) {
    case kResolve:
        // With a proxy, the proxy's name is looked up and its address is connected to; the
        // target's name travels in the request or the CONNECT line.
        m_resolvingUri = m_proxyUri ? m_proxyUri : m_targetUri;
        m_resolution = startNameResolution(m_resolvingUri.get());
        m_state = kResolving;
        return true;
    case kResolving:
        if (blocking) {
            m_resolution->wait();
        }
        if (!m_resolution->isFinished()) {
            return false;
        }
        m_resolvedAddress = m_resolution->getResult();
        m_resolution = nullptr;
        if (!m_resolvedAddress) {
            // Going back first lets a step after the error start a new lookup; m_resolution is
            // already null here, so staying in kResolving would dereference it.
            m_state = kResolve;
            throw CURIError(
                localizeText("orvo.CHTTPClient.AdressNotFound", "The adress %URI% could'nt be resolved.")
                    .replace("%URI%", printableText(m_resolvingUri->toString())),
                nullptr);
        }
        m_state = kConnect;
        return true;
    case kConnect:
        m_connection = getConnectionManager()->createConnection(m_resolvedAddress.get(), 0, true);
        m_state = kConnecting;
        return true;
    case kConnecting:
        if (blocking) {
            m_connection->waitConnected();
        }
        if (!m_connection->isConnected()) {
            return false;
        }
        // m_secured keeps the TLS layer from being added twice. A direct https request passes this
        // state twice: once for the plain connection, once for the TLS connection that replaced
        // it. Through a proxy, the tunnel lies between the two.
        if (m_secure && !m_secured) {
            if (m_proxyUri) {
                m_state = kTunnel;
                return true;
            }
            secureConnection();
            return true; // the handshake, in this state
        }
        m_state = kStreams;
        return true;
    case kTunnel:
        if (!tunnel(blocking)) {
            return false;
        }
        secureConnection();
        m_state = kConnecting;
        return true;
    case kStreams: {
        const P<CHTTPRequest>& request = m_operation->getRequest();
        // The streams are fetched only now because secureConnection replaces m_connection; streams
        // taken earlier would bypass TLS.
        request->setOutStream(m_connection->getOutStream().get());
        m_operation->getResponse()->setInStream(m_connection->getInStream().get());
        request->setHeader(String("Host"), authorityOf(m_targetUri.get()));
        // One connection serves one exchange, which is why followRedirect drops it and connects
        // anew.
        request->setHeader(String("Connection"), String("close"));
        m_state = kExchange;
        return true;
    }
    case kExchange:
        if (!m_operation->step(blocking)) {
            return false;
        }
        if (!followRedirect()) {
            m_state = kDone;
        }
        return true;
    default:
        return false;
    }
}

void CHTTPClient::secureConnection()
{
    // The name given to TLS is the resource's host even behind a proxy, since the tunnel ends at
    // that host.
    m_connection = createObject<CTLSConnection>(m_connection, m_resourceUri->getHost());
    m_secured = true;
}

bool CHTTPClient::tunnel(bool blocking)
{
    // The request and response are made once and kept, so a non-blocking call that got stuck
    // resumes with the unsent or unread rest.
    if (!m_tunnelRequest) {
        const String authority = authorityOf(m_targetUri.get());
        m_tunnelRequest = createObject<CHTTPRequest>();
        m_tunnelRequest->setMethod(String("CONNECT"));
        m_tunnelRequest->setAuthorityTarget(authority);
        m_tunnelRequest->setHeader(String("Host"), authority);
        m_tunnelRequest->setOutStream(m_connection->getOutStream().get());
        m_tunnelResponse = createObject<CHTTPResponse>();
        m_tunnelResponse->setInStream(m_connection->getInStream().get());
    }
    if (!m_tunnelRequest->finish(blocking) || !m_tunnelResponse->readHead(blocking)) {
        return false;
    }
    const std::int32_t status = m_tunnelResponse->getStatus();
    if (status < 200 || status > 299) {
        throw CHTTPError(m_resourceUri.get(), status, m_tunnelResponse->getReasonPhrase(),
                         m_resolvedAddress.get());
    }
    // The proxy speaks only after the TLS client has.
    if (m_tunnelResponse->getBufferedBodyBytes() > 0) {
        // Such bytes sit in this response's buffer, where the TLS connection would not see them.
        throw illegalResponseError();
    }
    return true;
}

bool CHTTPClient::followRedirect()
{
    const P<CHTTPResponse>& response = m_operation->getResponse();
    const std::int32_t status = response->getStatus();
    if (!m_followRedirects || (status != 301 && status != 302 && status != 303 && status != 307)) {
        return false;
    }
    const String location = response->getHeader(String("Location"));
    // Without a usable Location the redirect answer itself becomes the result, as the caller then
    // sets kDone.
    if (location->isNull() || location->isEmpty()) {
        return false;
    }
    const P<IURI> next = createObject<CURI>(location);
    const bool toSecure = next->hasScheme(String("https"));
    // A target without a host, with a scheme other than http or https, or leading from https down
    // to http is not followed; the redirect answer is delivered instead.
    if (!next->hasHost() || !(toSecure || next->hasScheme(String("http"))) || (m_secure && !toSecure)) {
        return false;
    }
    const P<IURI> seen = withoutCredentials(next.get());
    // The first URI and the earlier redirect targets are compared without credentials. For A to B
    // to A, the second target equals m_firstUri and the chain ends with the error.
    bool loop = sameText(seen->toString(), m_firstUri->toString());
    for (const P<IURI>& earlier : m_redirects) {
        loop = loop || sameText(seen->toString(), earlier->toString());
    }
    if (loop || static_cast<std::int32_t>(m_redirects.size()) >= kMaxRedirects) {
        throw uriError("orvo.net.CHTTPClient.TooManyRedirects",
                       "Too many redirects or a redirect loop at %URI%.", seen.get());
    }
    startRequest(next.get());
    m_redirects.push_back(seen);
    // The old response head must go, or the next exchange would find it already parsed.
    m_operation->reset();
    logNetEvent(String("HTTP redirect ") + orvo::toString(static_cast<int>(status)) + " to " +
                describeURIForLog(next.get()));
    if (m_connection) {
        m_connection->close();
        m_connection = nullptr;
    }
    m_secured = false;
    m_tunnelRequest = nullptr;
    m_tunnelResponse = nullptr;
    m_state = kResolve;
    return true;
}

} // namespace orvo::net
