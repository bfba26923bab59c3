/*
 * Keeps an IPv4 address as one 32-bit number and converts it from and to dotted text. Both text
 * setters of the address classes rest on the static parse functions: the prefix form reads four
 * parts and reports where it stopped, and the whole form adds the check that nothing follows.
 */
#include "orvo/net/CIPAddress.h"

#include "orvo/Exceptions.h"
#include "orvo/NumberConversion.h"

namespace orvo::net {

namespace {

[[noreturn]] void throwAddressError()
{
    throw CParseError(String("Error parsing IP address."));
}

} // namespace

CIPAddress::CIPAddress(std::uint32_t address) : m_address(address) {}

// A copy constructor written by hand default-constructs each base it leaves out, so the bases are
// named here.
CIPAddress::CIPAddress(const CIPAddress& other)
    : IBase(other), INetAddress(other), IIPAddress(other), CObject(other), m_address(other.getAddress())
{
}

P<INetAddress> CIPAddress::clone() const
{
    return P<INetAddress>(new CIPAddress(*this), takeOver);
}

bool CIPAddress::equals(const INetAddress* other) const
{
    // A TCP address passes this cast too, so it equals a plain address of the same value whatever
    // its port.
    const IIPAddress* address = dynamicCast<IIPAddress>(other);
    return address && address->getAddress() == m_address;
}

std::uint32_t CIPAddress::setAddress(const String& text)
{
    // parse throws before the assignment takes place, which is what keeps the old value.
    m_address = parse(text);
    return m_address;
}

std::uint32_t CIPAddress::setAddress(std::uint32_t address)
{
    m_address = address;
    return m_address;
}

std::uint32_t CIPAddress::getAddress() const
{
    return m_address;
}

String CIPAddress::toString() const
{
    return orvo::toString(static_cast<int>(m_address >> 24)) + "." +
           orvo::toString(static_cast<int>((m_address >> 16) & 0xFF)) + "." +
           orvo::toString(static_cast<int>((m_address >> 8) & 0xFF)) + "." +
           orvo::toString(static_cast<int>(m_address & 0xFF));
}

std::uint32_t CIPAddress::parse(const String& text, int* consumed)
{
    const String units = text.toUTF16();
    const int length = units->getLength();
    // Only ASCII is ever consumed, so the character index is also the count
    // of UTF-16 code units.
    int position = 0;
    std::uint32_t result = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (position >= length || units->charAt(position) != '.') {
                throwAddressError();
            }
            ++position;
        }
        // A text that ends where a part should begin lacks that part.
        if (position >= length) {
            throwAddressError();
        }
        const CodePoint first = units->charAt(position);
        int count = 0;
        std::uint32_t value = 0;
        try {
            // Base 10 makes "010" ten, not eight.
            value = parseIntPart(units.substring(position), &count, 10);
        } catch (const CParseError&) {
            // With a digit there, only a value beyond 32 bits fails the
            // reader: a part above 255.
            if (first >= '0' && first <= '9') {
                throwAddressError();
            }
            // The reader's own error goes on for a part without a leading digit, as in "1..2.3".
            throw;
        }
        if (value > 255) {
            throwAddressError();
        }
        result = (result << 8) | value;
        position += count;
    }
    if (consumed) {
        *consumed = position;
    }
    return result;
}

std::uint32_t CIPAddress::parse(const String& text)
{
    int consumed = 0;
    std::uint32_t value = parse(text, &consumed);
    if (consumed != text->getLength()) {
        throwAddressError();
    }
    return value;
}

P<CIPAddress> createIPAddress(std::uint32_t address)
{
    return createObject<CIPAddress>(address);
}

} // namespace orvo::net
