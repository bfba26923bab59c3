#pragma once

#include "orvo/Array.h"
#include "orvo/Mutex.h"
#include "orvo/net/IConnection.h"

namespace orvo::net {

// Asks its factories from the most recently registered to the first; the
// first connection wins. A re-entrant mutex covers registration and each
// whole factory call (a factory only starts the connection, it never waits
// for it).
class CConnectionManager : public CObject, public virtual IConnectionManager {
public:
    CConnectionManager();

    P<IConnection> tryCreateConnection(const INetAddress* address, std::int32_t reserved, bool flag) override;
    // The manager's own tryCreateConnection; null throws CError "Cannot
    // create network connection. The address type is not supported.".
    P<IConnection> createConnection(const INetAddress* address, std::int32_t reserved, bool flag) override;
    void registerFactory(IConnectionFactory* factory) override;
    bool unregisterFactory(IConnectionFactory* factory) override;

private:
    P<IMutex> m_mutex;
    P<IArray> m_factories;
};

} // namespace orvo::net
