#pragma once

// Which proxy, if any, serves a protocol and a host.

#include "orvo/IURI.h"
#include "orvo/String.h"

namespace orvo::net {

class IProxyManager : public virtual IBase {
public:
    // A "tcp" URI with the proxy's host (and port when known); null for a
    // direct connection.
    virtual P<IURI> getProxy(const String& protocol, const String& host) = 0;
};

// The process-wide proxy manager, made on first use by the platform binding
// (orvo::win32::makeProxyManager) and released at exit. Defined in
// velmora_net_win32.
const P<IProxyManager>& getProxyManager();

} // namespace orvo::net
