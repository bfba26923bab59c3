#pragma once

// The platform binding's creators of the socket layer's process-wide
// services (the accessors orvo::net::getConnectionManager and
// orvo::net::getProxyManager use them).

#include "orvo/net/IConnection.h"
#include "orvo/net/INetNameResolver.h"
#include "orvo/net/IProxyManager.h"
#include "orvo/net/win32/CProxyManager.h"

namespace orvo::win32 {

// A new connection manager with one new TCP connection factory registered.
P<net::IConnectionManager> makeConnectionManager();
P<net::win32::CProxyManager> newProxyManager();
P<net::IProxyManager> makeProxyManager();
// A new resolver manager with a new TCP/UDP resolver and then a new DNS
// resolver registered, so the DNS resolver is asked first.
P<net::INetNameResolverManager> makeNameResolverManager();
// Makes the process-wide resolver manager the one of makeNameResolverManager:
// before its first use by setting the creator, afterwards by registering a
// DNS resolver with it. Once per process; any thread. The HTTP client calls
// it; so does whoever resolves names before the first client.
void bindNameResolverManager();

} // namespace orvo::win32
