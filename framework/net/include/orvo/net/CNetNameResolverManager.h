#pragma once

#include "orvo/Array.h"
#include "orvo/Mutex.h"
#include "orvo/net/INetNameResolver.h"

namespace orvo::net {

// Asks its resolvers from the most recently registered to the first; the
// first answer wins. A re-entrant mutex covers registration and each whole
// resolver call, so a resolver may call back into the manager on the same
// thread.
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
    P<IMutex> m_mutex;
    P<IArray> m_resolvers;
};

} // namespace orvo::net
