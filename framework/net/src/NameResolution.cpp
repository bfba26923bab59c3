// The process-wide resolver manager and its forwarding functions.
#include "orvo/Singleton.h"
#include "orvo/net/CNetNameResolverManager.h"
#include "orvo/net/CTCPUDPNameResolver.h"

namespace orvo::net {

namespace {

P<INetNameResolverManager> createNameResolverManager()
{
    P<CNetNameResolverManager> manager = createObject<CNetNameResolverManager>();
    manager->registerResolver(createObject<CTCPUDPNameResolver>().get());
    return manager;
}

} // namespace

ORVO_DEFINE_SINGLETON_ACCESSOR(INetNameResolverManager, getNameResolverManager, &createNameResolverManager)

P<INetAddress> tryResolveName(const IURI* uri)
{
    return getNameResolverManager()->tryResolve(uri);
}

P<INetAddress> resolveName(const IURI* uri)
{
    return getNameResolverManager()->resolve(uri);
}

P<INetNameResolution> tryStartNameResolution(const IURI* uri)
{
    return getNameResolverManager()->tryStartResolution(uri);
}

P<INetNameResolution> startNameResolution(const IURI* uri)
{
    return getNameResolverManager()->startResolution(uri);
}

} // namespace orvo::net
