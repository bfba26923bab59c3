#pragma once

#include "orvo/net/IConnection.h"

namespace orvo::net::win32 {

// Opens TCP connections to TCP addresses. The integer and the flag of the
// factory operations are not used. WinSock must have been started
// (getWSAStartup); before that every connect fails with the socket error
// 10093.
class CTCPConnectionFactory : public CObject, public virtual IConnectionFactory {
public:
    // Null for an address that is not a TCP address (or none).
    P<IConnection> tryCreateConnection(const INetAddress* address, std::int32_t reserved, bool flag) override;
    // CCastError for an address that is not a TCP address (or none).
    P<IConnection> createConnection(const INetAddress* address, std::int32_t reserved, bool flag) override;

    // A non-blocking socket whose connection attempt is under way, as a
    // connection. CSocketError for a socket that cannot be made, a connect
    // that fails at once, and for a port outside 0 to 65535 (10022).
    static P<IConnection> connect(const ITCPAddress* address);
};

} // namespace orvo::net::win32
