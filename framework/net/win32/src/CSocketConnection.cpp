/*
 * Joins one socket with an input and an output stream that share it. Each stream points back to
 * the connection and reports its closing through releaseStream(); when both are gone, the socket
 * is closed. Whichever side goes first clears the back pointer, so neither calls into a destroyed
 * object. CTCPConnection adds end points read from the socket itself.
 */
#include "orvo/net/win32/CSocketConnection.h"

#include "orvo/net/CTCPAddress.h"

namespace orvo::net::win32 {

namespace {

// A copy of its own keeps the connection independent of the caller's object.
P<INetAddress> copyOf(const INetAddress* address)
{
    return address ? address->clone() : nullptr;
}

// The end point as a TCP address; null when the socket does not know it.
P<INetAddress> endPoint(winapi::SOCKET handle, int (*query)(winapi::SOCKET, winapi::sockaddr*, int*))
{
    if (handle == winapi::INVALID_SOCKET) {
        return nullptr;
    }
    winapi::sockaddr_in address{};
    int length = sizeof(address);
    // Both getsockname and getpeername fit the query parameter. They fail while the end point is
    // not known yet, which gives null.
    if (query(handle, reinterpret_cast<winapi::sockaddr*>(&address), &length) != 0 ||
        address.sin_family != winapi::AF_INET) {
        return nullptr;
    }
    // WinSock stores both values in network byte order; port bytes 00 50 become 80.
    return createTCPAddress(winapi::ntohl(address.sin_addr.s_addr), winapi::ntohs(address.sin_port));
}

} // namespace

// ---- the streams ----

CSocketConnection::CInStream::CInStream(CSocketConnection* connection, P<CSocket> socket)
    : CSocketInStream(std::move(socket), true, false), m_connection(connection)
{
}

// Does the work of close() without calling it, because close() takes a reference to the stream,
// which must not happen during destruction.
CSocketConnection::CInStream::~CInStream()
{
    CSocketInStream::close();
    if (CSocketConnection* connection = m_connection) {
        m_connection = nullptr;
        connection->releaseStream(this);
    }
}

void CSocketConnection::CInStream::close()
{
    // The connection may hold the last reference to this stream.
    P<CInStream> self(this);
    CSocketInStream::close();
    if (CSocketConnection* connection = m_connection) {
        // Cleared before the call, so a repeated close() does not release the stream twice.
        m_connection = nullptr;
        connection->releaseStream(this);
    }
}

CSocketConnection::COutStream::COutStream(CSocketConnection* connection, P<CSocket> socket)
    : CSocketOutStream(std::move(socket), true, false), m_connection(connection)
{
}

CSocketConnection::COutStream::~COutStream()
{
    CSocketOutStream::close();
    if (CSocketConnection* connection = m_connection) {
        m_connection = nullptr;
        connection->releaseStream(this);
    }
}

void CSocketConnection::COutStream::close()
{
    P<COutStream> self(this);
    CSocketOutStream::close();
    if (CSocketConnection* connection = m_connection) {
        m_connection = nullptr;
        connection->releaseStream(this);
    }
}

// ---- CSocketConnection ----

CSocketConnection::CSocketConnection(P<CSocket> socket, const INetAddress* localAddress,
                                     const INetAddress* remoteAddress)
    : m_socket(std::move(socket)), m_localAddress(copyOf(localAddress)),
      m_remoteAddress(copyOf(remoteAddress)),
      m_timeouts(m_socket ? m_socket->getTimeouts() : getDefaultTimeouts())
{
    m_inStream = createObject<CInStream>(this, m_socket);
    m_outStream = createObject<COutStream>(this, m_socket);
}

// Callers may still hold the streams. Without a back pointer they go on working with their own
// reference to the socket.
CSocketConnection::~CSocketConnection()
{
    if (m_inStream) {
        m_inStream->m_connection = nullptr;
    }
    if (m_outStream) {
        m_outStream->m_connection = nullptr;
    }
}

bool CSocketConnection::isConnected()
{
    return m_socket && m_socket->isConnected();
}

void CSocketConnection::waitConnected()
{
    if (m_socket) {
        m_socket->waitConnected();
    }
}

// Null once the stream has been closed.
P<IInStream> CSocketConnection::getInStream()
{
    return m_inStream;
}

P<IOutStream> CSocketConnection::getOutStream()
{
    return m_outStream;
}

P<INetAddress> CSocketConnection::getLocalAddress()
{
    return m_localAddress;
}

P<INetAddress> CSocketConnection::getRemoteAddress()
{
    return m_remoteAddress;
}

void CSocketConnection::close()
{
    // The local reference keeps the stream alive while its close() makes releaseStream() clear the
    // member.
    if (P<CInStream> in = m_inStream) {
        in->close();
    }
    if (P<COutStream> out = m_outStream) {
        out->close();
    }
}

void CSocketConnection::setTimeouts(const STimeouts& timeouts)
{
    // Kept here as well, so getTimeouts() still answers after the socket has been released.
    m_timeouts = timeouts;
    if (m_socket) {
        m_socket->setTimeouts(timeouts);
    }
}

STimeouts CSocketConnection::getTimeouts() const
{
    return m_timeouts;
}

// The two directions close separately: after the input stream is released, the output stream can
// still send. The second release closes the socket.
void CSocketConnection::releaseStream(IStreamBase* stream)
{
    if (m_inStream && stream == static_cast<IStreamBase*>(m_inStream.get())) {
        m_inStream = nullptr;
    } else if (m_outStream && stream == static_cast<IStreamBase*>(m_outStream.get())) {
        m_outStream = nullptr;
    }
    if (!m_inStream && !m_outStream && m_socket) {
        m_socket->close();
        m_socket = nullptr;
    }
}

// ---- CTCPConnection ----

CTCPConnection::CTCPConnection(P<CSocket> socket) : CSocketConnection(std::move(socket), nullptr, nullptr)
{
    // The base class gets null addresses because they can only be asked for once it holds the
    // socket.
    const winapi::SOCKET handle = getSocket() ? getSocket()->getHandle() : winapi::INVALID_SOCKET;
    setLocalAddress(endPoint(handle, &winapi::getsockname));
    setRemoteAddress(endPoint(handle, &winapi::getpeername));
}

// Asks the socket again as long as no address is known, then keeps the answer, which stays
// available after the socket is closed.
P<INetAddress> CTCPConnection::getLocalAddress()
{
    P<INetAddress> address = CSocketConnection::getLocalAddress();
    if (!address && getSocket()) {
        address = endPoint(getSocket()->getHandle(), &winapi::getsockname);
        setLocalAddress(address);
    }
    return address;
}

// The remote end may be unknown while a non-blocking connect is still under way, so a null from
// the constructor is not final.
P<INetAddress> CTCPConnection::getRemoteAddress()
{
    P<INetAddress> address = CSocketConnection::getRemoteAddress();
    if (!address && getSocket()) {
        address = endPoint(getSocket()->getHandle(), &winapi::getpeername);
        setRemoteAddress(address);
    }
    return address;
}

} // namespace orvo::net::win32
