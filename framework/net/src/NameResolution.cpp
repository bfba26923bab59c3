// The process-wide resolver manager and its forwarding functions.
#include "orvo/Singleton.h"
#include "orvo/net/CNetNameResolverManager.h"
#include "orvo/net/CTCPUDPNameResolver.h"

namespace orvo::net {

namespace {

// Both change under the global lock, which the singleton's creation holds.
NameResolverManagerCreator platformCreator = nullptr;
// Set only after creation has succeeded: if the creator throws, this stays false and another
// creator can still take effect.
bool managerMade = false;

P<INetNameResolverManager> createNameResolverManager()
{
    P<INetNameResolverManager> manager;
    // A platform creator replaces the default set-up completely; this function then registers no
    // resolver of its own.
    if (platformCreator) {
        manager = platformCreator();
    } else {
        manager = createObject<CNetNameResolverManager>();
        // The manager keeps its own reference, so the temporary one may go at the end of the
        // statement.
        manager->registerResolver(createObject<CTCPUDPNameResolver>().get());
    }
    managerMade = true;
    return manager;
}

} // namespace

bool setNameResolverManagerCreator(NameResolverManagerCreator creator)
{
    // Taking the same lock as the creation means a creator is either stored in time or reported as
    // too late.
    CMutexLock lock(getGlobalLock());
    platformCreator = creator;
    return !managerMade;
}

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
