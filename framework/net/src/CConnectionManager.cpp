/*
 * Opens connections by asking the registered factories in turn, newest registration first, until
 * one returns a connection. Registration and the walk share one array under one mutex. The
 * throwing form is the null-returning form plus an error for an address that no factory takes.
 */
#include "orvo/net/CConnectionManager.h"

#include "orvo/Exceptions.h"
#include "orvo/Localize.h"
#include "orvo/MutexFactory.h"
#include "orvo/MutexLock.h"

#include <vector>

namespace orvo::net {

CConnectionManager::CConnectionManager() : m_mutex(createMutex()), m_factories(createArray()) {}

P<IConnection> CConnectionManager::tryCreateConnection(const INetAddress* address, std::int32_t reserved,
                                                       bool flag)
{
    CMutexLock lock(m_mutex);
    // Latest first, from a copy: a factory may change the registrations.
    std::vector<P<IConnectionFactory>> factories;
    // With A registered before B, B is asked first and A only if B returns null. An empty array
    // starts i at -1, so the loop is skipped.
    for (std::int32_t i = m_factories->getCount() - 1; i >= 0; --i) {
        factories.emplace_back(dynamicCast<IConnectionFactory>(m_factories->get(i)));
    }
    for (const P<IConnectionFactory>& factory : factories) {
        if (P<IConnection> connection = factory->tryCreateConnection(address, reserved, flag)) {
            return connection;
        }
    }
    return nullptr;
}

P<IConnection> CConnectionManager::createConnection(const INetAddress* address, std::int32_t reserved,
                                                    bool flag)
{
    // An exception from a factory passes through unchanged; only a null answer becomes the error
    // below.
    P<IConnection> connection = tryCreateConnection(address, reserved, flag);
    if (!connection) {
        throw CError(
            localizeText(String("orvo.net.CConnectionManager.UnsupportedAddressType"),
                         String("Cannot create network connection. The address type is not supported.")));
    }
    return connection;
}

void CConnectionManager::registerFactory(IConnectionFactory* factory)
{
    CMutexLock lock(m_mutex);
    m_factories->add(factory);
}

bool CConnectionManager::unregisterFactory(IConnectionFactory* factory)
{
    CMutexLock lock(m_mutex);
    return m_factories->remove(factory);
}

} // namespace orvo::net
