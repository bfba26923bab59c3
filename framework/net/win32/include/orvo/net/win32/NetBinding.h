#pragma once

// The platform binding's creators of the socket layer's process-wide
// services (the accessors orvo::net::getConnectionManager and
// orvo::net::getProxyManager use them).

#include "orvo/net/IConnection.h"
#include "orvo/net/IProxyManager.h"
#include "orvo/net/win32/CProxyManager.h"

namespace orvo::win32 {

// A new connection manager with one new TCP connection factory registered.
P<net::IConnectionManager> makeConnectionManager();
P<net::win32::CProxyManager> newProxyManager();
P<net::IProxyManager> makeProxyManager();

} // namespace orvo::win32
