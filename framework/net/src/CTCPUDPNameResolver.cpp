/*
 * Turns a "tcp" or "udp" lookup into a "dns" lookup through the process-wide manager, then adds
 * the port to the answer. The manager may ask this resolver again for the "dns" URI; the scheme
 * check refuses it, which ends the recursion. Started lookups follow the same path, with
 * CResolution doing the last step when the result is fetched.
 */
#include "orvo/net/CTCPUDPNameResolver.h"

#include "orvo/Exceptions.h"
#include "orvo/URI.h"
#include "orvo/net/CTCPAddress.h"

namespace orvo::net {

namespace {

bool isHandled(const IURI* uri)
{
    return uri && (uri->hasScheme(String("tcp")) || uri->hasScheme(String("udp")));
}

bool isTCP(const IURI* uri)
{
    return uri->hasScheme(String("tcp"));
}

// "dns:" + the host; without a host, a "dns" URI without path.
P<IURI> dnsNameOf(const IURI* uri)
{
    String host = uri->hasHost() ? uri->getHost() : String(null);
    return createURIFromParts(String("dns"), host, String(null), String(null), String(null), String(null),
                              String(null));
}

// The TCP address for a "tcp" URI's lookup result; null for "udp".
P<INetAddress> tcpAddressOf(const IURI* uri, INetAddress* found)
{
    // The scheme is tested before the cast below, so a "udp" lookup cannot fail on the kind of
    // address found.
    if (!found || !isTCP(uri)) {
        return nullptr;
    }
    return createTCPAddress(checkedCast<IIPAddress>(found), uri->getPort());
}

} // namespace

// The inner resolution must not be null, as the methods below use it unchecked.
CTCPUDPNameResolver::CResolution::CResolution(const IURI* uri, P<INetNameResolution> inner)
    : m_uri(uri->clone()), m_inner(std::move(inner))
{
}

P<IURI> CTCPUDPNameResolver::CResolution::getName() const
{
    return m_uri;
}

bool CTCPUDPNameResolver::CResolution::isFinished()
{
    return m_inner->isFinished();
}

void CTCPUDPNameResolver::CResolution::wait()
{
    m_inner->wait();
}

P<INetAddress> CTCPUDPNameResolver::CResolution::getResult()
{
    // Only a non-null address is kept, so an early call that got null does not stop a later one
    // from asking again.
    if (!m_result) {
        P<INetAddress> found = m_inner->getResult();
        m_result = tcpAddressOf(m_uri.get(), found.get());
    }
    return m_result;
}

void CTCPUDPNameResolver::CResolution::cancel()
{
    m_inner->cancel();
}

P<INetAddress> CTCPUDPNameResolver::tryResolve(const IURI* uri)
{
    if (!isHandled(uri)) {
        return nullptr;
    }
    P<INetAddress> found = tryResolveName(dnsNameOf(uri).get());
    return tcpAddressOf(uri, found.get());
}

P<INetAddress> CTCPUDPNameResolver::resolve(const IURI* uri)
{
    if (!isHandled(uri)) {
        throw CURITypeNotSupportedError(uri);
    }
    P<INetAddress> found = resolveName(dnsNameOf(uri).get());
    return tcpAddressOf(uri, found.get());
}

P<INetNameResolution> CTCPUDPNameResolver::tryStartResolution(const IURI* uri)
{
    if (!isHandled(uri)) {
        return nullptr;
    }
    P<INetNameResolution> inner = tryStartNameResolution(dnsNameOf(uri).get());
    // A null must be passed on here rather than wrapped, because CResolution relies on its inner
    // resolution.
    if (!inner) {
        return nullptr;
    }
    return createObject<CResolution>(uri, std::move(inner));
}

P<INetNameResolution> CTCPUDPNameResolver::startResolution(const IURI* uri)
{
    if (!isHandled(uri)) {
        throw CURITypeNotSupportedError(uri);
    }
    return createObject<CResolution>(uri, startNameResolution(dnsNameOf(uri).get()));
}

} // namespace orvo::net
