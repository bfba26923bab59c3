#pragma once

#include "orvo/net/INetAddress.h"

namespace orvo::net {

class CIPAddress : public CObject, public virtual IIPAddress {
public:
    explicit CIPAddress(std::uint32_t address);
    // Reads the other's getAddress.
    CIPAddress(const CIPAddress& other);

    P<INetAddress> clone() const override;
    // True for any IPv4 address with the same value, a TCP address included
    // (its port is not looked at).
    bool equals(const INetAddress* other) const override;
    std::uint32_t setAddress(const String& text) override;
    std::uint32_t setAddress(std::uint32_t address) override;
    std::uint32_t getAddress() const override;
    // "1.2.3.4".
    String toString() const override;

    // Reads a dotted address from the start of the text: four decimal parts
    // of at most 255 separated by "." (leading zeros are decimal). The
    // UTF-16 code units read go to *consumed when it is not null; what
    // follows the fourth part is not looked at. CParseError "Error parsing
    // IP address." for a missing "." or part (the text ends too early) and a
    // part above 255, "Error parsing integer." for a part without digits
    // before other text ("1..2.3").
    static std::uint32_t parse(const String& text, int* consumed);
    // The same, and the whole text must be the address ("Error parsing IP
    // address." otherwise).
    static std::uint32_t parse(const String& text);

private:
    std::uint32_t m_address;
};

P<CIPAddress> createIPAddress(std::uint32_t address);

} // namespace orvo::net
