#include "orvo/net/CNetNameResolverManager.h"

#include "orvo/Exceptions.h"
#include "orvo/Localize.h"
#include "orvo/MutexFactory.h"
#include "orvo/MutexLock.h"

#include <vector>

namespace orvo::net {

namespace {

// The registered resolvers, latest first. A copy, so that a resolver that
// registers or unregisters from inside a call does not shift the walk.
std::vector<P<INetNameResolver>> latestFirst(const IArray* resolvers)
{
    std::vector<P<INetNameResolver>> list;
    for (std::int32_t i = resolvers->getCount() - 1; i >= 0; --i) {
        list.emplace_back(dynamicCast<INetNameResolver>(resolvers->get(i)));
    }
    return list;
}

} // namespace

CNetNameResolverManager::CNetNameResolverManager() : m_mutex(createMutex()), m_resolvers(createArray()) {}

std::vector<P<INetNameResolver>> CNetNameResolverManager::resolvers() const
{
    CMutexLock lock(m_mutex);
    return latestFirst(m_resolvers.get());
}

// The resolvers are asked outside the lock: they make singletons (under
// the global lock, which is held while this manager is made and registers
// its first resolver).
P<INetAddress> CNetNameResolverManager::tryResolve(const IURI* uri)
{
    for (const P<INetNameResolver>& resolver : resolvers()) {
        if (P<INetAddress> address = resolver->tryResolve(uri)) {
            return address;
        }
    }
    return nullptr;
}

P<INetAddress> CNetNameResolverManager::resolve(const IURI* uri)
{
    P<INetAddress> address = tryResolve(uri);
    if (!address) {
        throw CURIError(localizeText(String("orvo.net.CNetNameResolverManager.CannotResolveName"),
                                     String("Error resolving the network name '%URI%'.")),
                        uri);
    }
    return address;
}

P<INetNameResolution> CNetNameResolverManager::tryStartResolution(const IURI* uri)
{
    for (const P<INetNameResolver>& resolver : resolvers()) {
        if (P<INetNameResolution> resolution = resolver->tryStartResolution(uri)) {
            return resolution;
        }
    }
    return nullptr;
}

P<INetNameResolution> CNetNameResolverManager::startResolution(const IURI* uri)
{
    P<INetNameResolution> resolution = tryStartResolution(uri);
    if (!resolution) {
        throw CURIError(
            localizeText(
                String("orvo.net.CNetNameResolverManager.NamingSchemeNotSupported"),
                String("Error resolving the network name '%URI%'. The naming scheme is not supported.")),
            uri);
    }
    return resolution;
}

void CNetNameResolverManager::registerResolver(INetNameResolver* resolver)
{
    CMutexLock lock(m_mutex);
    m_resolvers->add(resolver);
}

bool CNetNameResolverManager::unregisterResolver(INetNameResolver* resolver)
{
    CMutexLock lock(m_mutex);
    return m_resolvers->remove(resolver);
}

} // namespace orvo::net
