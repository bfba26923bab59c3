#pragma once

#include "orvo/Array.h"
#include "orvo/Mutex.h"
#include "orvo/net/INetNameResolver.h"

#include <vector>

namespace orvo::net {

// Asks its resolvers from the most recently registered to the first; the
// first answer wins. A re-entrant mutex covers registration; the resolvers
// are asked on a copy of the list taken under it, outside it, since they
// make singletons under the global lock that is held while this manager is
// made and registers its first resolver.
class CNetNameResolverManager : public CObject, public virtual INetNameResolverManager {
public:
    CNetNameResolverManager();

    P<INetAddress> tryResolve(const IURI* uri) override;
    // The manager's own tryResolve; null throws CURIError "Error resolving
    // the network name '%URI%'." for the URI.
    P<INetAddress> resolve(const IURI* uri) override;
    P<INetNameResolution> tryStartResolution(const IURI* uri) override;
    // The manager's own tryStartResolution; null throws CURIError "Error
    // resolving the network name '%URI%'. The naming scheme is not
    // supported." for the URI.
    P<INetNameResolution> startResolution(const IURI* uri) override;
    void registerResolver(INetNameResolver* resolver) override;
    bool unregisterResolver(INetNameResolver* resolver) override;

private:
    // Latest first, taken under the mutex.
    std::vector<P<INetNameResolver>> resolvers() const;

    P<IMutex> m_mutex;
    P<IArray> m_resolvers;
};

} // namespace orvo::net
