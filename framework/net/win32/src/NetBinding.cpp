// The socket layer's process-wide services: WinSock start-up, the connection
// manager and the proxy manager.
#include "orvo/net/win32/NetBinding.h"

#include "orvo/Singleton.h"
#include "orvo/net/CConnectionManager.h"
#include "orvo/net/CNetNameResolverManager.h"
#include "orvo/net/CTCPUDPNameResolver.h"
#include "orvo/net/win32/CDNSNameResolver.h"
#include "orvo/net/win32/CTCPConnectionFactory.h"
#include "orvo/net/win32/CWSAStartup.h"
#include "winapi/winsock2.h"

#include <mutex>

namespace orvo::net::win32 {

CWSAStartup::CWSAStartup()
{
    winapi::WSADATA data;
    // The low byte is the major and the high byte the minor version, so 2 asks for WinSock 2.0.
    winapi::WSAStartup(2, &data);
}

namespace {

P<CWSAStartup> createWSAStartup()
{
    return createObject<CWSAStartup>();
}

} // namespace

// The object is wanted for its constructor's effect: code about to use WinSock, such as a DNS
// resolution, calls getWSAStartup() and ignores the result.
ORVO_DEFINE_SINGLETON_ACCESSOR(CWSAStartup, getWSAStartup, &createWSAStartup)

} // namespace orvo::net::win32

namespace orvo::win32 {

P<net::IConnectionManager> makeConnectionManager()
{
    P<net::CConnectionManager> manager = createObject<net::CConnectionManager>();
    // The temporary reference ends with this statement, so the manager has to take its own during
    // the call.
    manager->registerFactory(createObject<net::win32::CTCPConnectionFactory>().get());
    return manager;
}

P<net::win32::CProxyManager> newProxyManager()
{
    return createObject<net::win32::CProxyManager>();
}

P<net::IProxyManager> makeProxyManager()
{
    return newProxyManager();
}

P<net::INetNameResolverManager> makeNameResolverManager()
{
    P<net::CNetNameResolverManager> manager = createObject<net::CNetNameResolverManager>();
    manager->registerResolver(createObject<net::CTCPUDPNameResolver>().get());
    manager->registerResolver(createObject<net::win32::CDNSNameResolver>().get());
    return manager;
}

// Makes the DNS resolver available whichever way the manager comes about. If the creator is not
// accepted, the resolver is added to the manager that getNameResolverManager() returns. The once
// flag keeps repeated or concurrent calls from registering it twice.
void bindNameResolverManager()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (!net::setNameResolverManagerCreator(&makeNameResolverManager)) {
            net::getNameResolverManager()->registerResolver(
                createObject<net::win32::CDNSNameResolver>().get());
        }
    });
}

} // namespace orvo::win32

namespace orvo::net {

// Defined here so that code using the general net interfaces gets the Win32 managers without
// naming them.
ORVO_DEFINE_SINGLETON_ACCESSOR(IConnectionManager, getConnectionManager, &orvo::win32::makeConnectionManager)
ORVO_DEFINE_SINGLETON_ACCESSOR(IProxyManager, getProxyManager, &orvo::win32::makeProxyManager)

} // namespace orvo::net
