#pragma once

#include "orvo/net/INetAddress.h"

namespace orvo::net {

class CTCPAddress : public CObject, public virtual ITCPAddress {
public:
    CTCPAddress(std::uint32_t address, std::int32_t port);
    // The other's getAddress; the address must not be null.
    CTCPAddress(const IIPAddress* address, std::int32_t port);
    // Reads the other's getAddress and getPort.
    CTCPAddress(const CTCPAddress& other);

    P<INetAddress> clone() const override;
    // True only for a TCP address with the same value and port, never for a
    // plain IPv4 address.
    bool equals(const INetAddress* other) const override;
    std::uint32_t setAddress(const String& text) override;
    std::uint32_t setAddress(std::uint32_t address) override;
    std::uint32_t getAddress() const override;
    std::int32_t setPort(std::int32_t port) override;
    std::int32_t getPort() const override;
    // "127.0.0.1:8080"; without ":" and port when the port is -1 (0 is
    // printed).
    String toString() const override;

private:
    std::uint32_t m_address;
    std::int32_t m_port;
};

P<CTCPAddress> createTCPAddress(std::uint32_t address, std::int32_t port);
// The address must not be null.
P<CTCPAddress> createTCPAddress(const IIPAddress* address, std::int32_t port);

} // namespace orvo::net
