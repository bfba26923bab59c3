/*
 * Holds an IPv4 value and a port side by side. It has its own address field and borrows only the
 * parsing and the dotted text from CIPAddress, so both classes accept and print addresses alike.
 */
#include "orvo/net/CTCPAddress.h"

#include "orvo/NumberConversion.h"
#include "orvo/net/CIPAddress.h"

namespace orvo::net {

CTCPAddress::CTCPAddress(std::uint32_t address, std::int32_t port) : m_address(address), m_port(port) {}

// The address must not be null. Its value is copied, so later changes to that object do not reach
// this one.
CTCPAddress::CTCPAddress(const IIPAddress* address, std::int32_t port)
    : m_address(address->getAddress()), m_port(port)
{
}

CTCPAddress::CTCPAddress(const CTCPAddress& other)
    : IBase(other), INetAddress(other), IIPAddress(other), ITCPAddress(other), CObject(other),
      m_address(other.getAddress()), m_port(other.getPort())
{
}

P<INetAddress> CTCPAddress::clone() const
{
    return P<INetAddress>(new CTCPAddress(*this), takeOver);
}

bool CTCPAddress::equals(const INetAddress* other) const
{
    // A plain IPv4 address fails this cast and is unequal, although its own equals would accept
    // this object.
    const ITCPAddress* address = dynamicCast<ITCPAddress>(other);
    return address && address->getAddress() == m_address && address->getPort() == m_port;
}

std::uint32_t CTCPAddress::setAddress(const String& text)
{
    m_address = CIPAddress::parse(text);
    return m_address;
}

std::uint32_t CTCPAddress::setAddress(std::uint32_t address)
{
    m_address = address;
    return m_address;
}

std::uint32_t CTCPAddress::getAddress() const
{
    return m_address;
}

std::int32_t CTCPAddress::setPort(std::int32_t port)
{
    m_port = port;
    return m_port;
}

std::int32_t CTCPAddress::getPort() const
{
    return m_port;
}

String CTCPAddress::toString() const
{
    String text = CIPAddress(m_address).toString();
    // Only -1 hides the port: 0 prints as ":0" and -5 as ":-5".
    if (m_port != -1) {
        text = text + ":" + orvo::toString(static_cast<int>(m_port));
    }
    return text;
}

P<CTCPAddress> createTCPAddress(std::uint32_t address, std::int32_t port)
{
    return createObject<CTCPAddress>(address, port);
}

P<CTCPAddress> createTCPAddress(const IIPAddress* address, std::int32_t port)
{
    return createObject<CTCPAddress>(address, port);
}

} // namespace orvo::net
