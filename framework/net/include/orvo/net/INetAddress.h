#pragma once

// The network addresses of the socket layer: any address, an IPv4 address and
// a TCP address (IPv4 and port). Only IPv4 exists.

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"
#include "orvo/String.h"

#include <cstdint>

namespace orvo::net {

class INetAddress : public virtual IBase {
public:
    // A new object of the same class with the same values.
    virtual P<INetAddress> clone() const = 0;
    // Whether the other address (may be null: false) counts as this one; each
    // class says what it compares.
    virtual bool equals(const INetAddress* other) const = 0;
};

// An IPv4 address as one value in host order: the first dotted part is the
// most significant byte (192.168.1.2 is 0xC0A80102).
class IIPAddress : public virtual INetAddress {
public:
    // Parses dotted text (the whole text must be the address) and stores the
    // value; CParseError leaves the old value. Returns the value.
    virtual std::uint32_t setAddress(const String& text) = 0;
    virtual std::uint32_t setAddress(std::uint32_t address) = 0;
    virtual std::uint32_t getAddress() const = 0;
};

// An IPv4 address with a port; -1 means no port. Ports are kept as given,
// without a range check.
class ITCPAddress : public virtual IIPAddress {
public:
    virtual std::int32_t setPort(std::int32_t port) = 0;
    virtual std::int32_t getPort() const = 0;
};

} // namespace orvo::net
