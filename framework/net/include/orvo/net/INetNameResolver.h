#pragma once

// Name resolution: resolvers turn network names, given as URIs, into network
// addresses, each for the naming schemes (URI schemes) it handles. Every
// resolver resolves at once (blocking) or starts a resolution that the
// caller polls, waits for or cancels. The try forms answer null for a name
// they do not handle; the plain forms throw.

#include "orvo/IURI.h"
#include "orvo/net/INetAddress.h"

namespace orvo::net {

// One started resolution.
class INetNameResolution : public virtual IBase {
public:
    // The URI being resolved.
    virtual P<IURI> getName() const = 0;
    virtual bool isFinished() = 0;
    // Returns when the resolution is finished.
    virtual void wait() = 0;
    // The address; null while unfinished and when the resolution failed.
    virtual P<INetAddress> getResult() = 0;
    // Stops a pending resolution; it then counts as finished, without result.
    virtual void cancel() = 0;
};

class INetNameResolver : public virtual IBase {
public:
    // Null when the URI is not handled or no address was found.
    virtual P<INetAddress> tryResolve(const IURI* uri) = 0;
    // Failures are exceptions; each class says which.
    virtual P<INetAddress> resolve(const IURI* uri) = 0;
    // Null when the URI is not handled.
    virtual P<INetNameResolution> tryStartResolution(const IURI* uri) = 0;
    // A URI that is not handled is an exception.
    virtual P<INetNameResolution> startResolution(const IURI* uri) = 0;
};

// A resolver that asks the resolvers registered with it.
class INetNameResolverManager : public virtual INetNameResolver {
public:
    // Keeps a reference; the same resolver may be registered twice.
    virtual void registerResolver(INetNameResolver* resolver) = 0;
    // Removes the earliest registration of the resolver; false when there was
    // none.
    virtual bool unregisterResolver(INetNameResolver* resolver) = 0;
};

// The process-wide resolver manager, made on first use by the creator set
// below (without one: a manager with a TCP/UDP resolver registered),
// released at exit.
const P<INetNameResolverManager>& getNameResolverManager();

// The platform binding's creator of the process-wide manager
// (orvo::win32::bindNameResolverManager sets it). False when the manager has
// already been made: the creator is then kept but never runs.
using NameResolverManagerCreator = P<INetNameResolverManager> (*)();
bool setNameResolverManagerCreator(NameResolverManagerCreator creator);

// The process-wide manager's four resolver operations.
P<INetAddress> tryResolveName(const IURI* uri);
P<INetAddress> resolveName(const IURI* uri);
P<INetNameResolution> tryStartNameResolution(const IURI* uri);
P<INetNameResolution> startNameResolution(const IURI* uri);

} // namespace orvo::net
