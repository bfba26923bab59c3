/*
 * Opens TCP connections for addresses that implement ITCPAddress. The connect is only started
 * here, so the returned connection may still be connecting; waitConnected() waits for it to
 * finish.
 */
#include "orvo/net/win32/CTCPConnectionFactory.h"

#include "orvo/net/win32/CSocketConnection.h"
#include "orvo/net/win32/CSocketError.h"

#include <typeinfo>

namespace orvo::net::win32 {

// Null means only that the address is not a TCP one; socket errors are thrown here as well.
P<IConnection> CTCPConnectionFactory::tryCreateConnection(const INetAddress* address, std::int32_t, bool)
{
    const ITCPAddress* tcp = dynamicCast<ITCPAddress>(address);
    if (!tcp) {
        return nullptr;
    }
    return connect(tcp);
}

P<IConnection> CTCPConnectionFactory::createConnection(const INetAddress* address, std::int32_t, bool)
{
    const ITCPAddress* tcp = dynamicCast<ITCPAddress>(address);
    if (!tcp) {
        throw CCastError(const_cast<INetAddress*>(address), typeid(ITCPAddress));
    }
    return connect(tcp);
}

P<IConnection> CTCPConnectionFactory::connect(const ITCPAddress* address)
{
    const std::int32_t port = address->getPort();
    if (port < 0 || port > 65535) {
        // No wrap-around to another port.
        throw CSocketError(winapi::WSAEINVAL);
    }
    winapi::SOCKET handle = winapi::socket(winapi::AF_INET, winapi::SOCK_STREAM, 0);
    if (handle == winapi::INVALID_SOCKET) {
        throw CSocketError(winapi::WSAGetLastError());
    }
    // Set before connect(), which would otherwise block until the peer answers.
    winapi::u_long nonBlocking = 1;
    winapi::ioctlsocket(handle, winapi::FIONBIO, &nonBlocking);
    winapi::sockaddr_in target{};
    target.sin_family = winapi::AF_INET;
    // The range check above makes this cast lossless; 65536 would turn into 0.
    target.sin_port = winapi::htons(static_cast<winapi::u_short>(port));
    target.sin_addr.s_addr = winapi::htonl(address->getAddress());
    if (winapi::connect(handle, reinterpret_cast<const winapi::sockaddr*>(&target), sizeof(target)) != 0) {
        // Read before closesocket(), which may overwrite the last error. WSAEWOULDBLOCK is the
        // normal answer of a connect in progress.
        const int code = winapi::WSAGetLastError();
        if (code != winapi::WSAEWOULDBLOCK) {
            winapi::closesocket(handle);
            throw CSocketError(code);
        }
    }
    P<CSocket> socket;
    try {
        socket = createObject<CSocket>(handle);
        return createObject<CTCPConnection>(socket);
    } catch (...) {
        // Once the CSocket exists it owns the handle, so closing goes through it; before that the
        // bare handle is closed. Either way it is closed once.
        if (socket) {
            socket->close();
        } else {
            winapi::closesocket(handle);
        }
        throw;
    }
}

} // namespace orvo::net::win32
