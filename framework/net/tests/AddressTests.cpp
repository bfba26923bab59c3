// IPv4 and TCP addresses: parsing, text forms, equality and copies.
#include "orvo/Exceptions.h"
#include "orvo/net/CIPAddress.h"
#include "orvo/net/CTCPAddress.h"
#include "testsupport/StringText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace orvo;
using namespace orvo::net;
using testsupport::utf8;

// The text of the CParseError the call throws; empty when it throws none.
template <class F> std::string parseErrorOf(F&& call)
{
    // Only CParseError is caught; another exception leaves the helper and fails the test.
    try {
        call();
    } catch (const CParseError& e) {
        return utf8(e.getText());
    }
    return {};
}

// The first text comes from the address parser itself, the second from the integer reader it calls
// for each part. Telling them apart shows which of the two refused the input.
const char* const kAddressError = "Error parsing IP address.";
const char* const kIntegerError = "Error parsing integer.";

TEST(NetAddressParse, DottedTextsParseToTheValueInHostOrder)
{
    struct Case {
        const char16_t* text;
        std::uint32_t value;
    };
    const Case cases[] = {
        {u"1.2.3.4", 0x01020304u},     {u"255.255.255.255", 0xFFFFFFFFu}, {u"0.0.0.0", 0u},
        {u"010.001.0.9", 0x0A010009u}, // leading zeros are decimal
        {u"192.168.1.2", 0xC0A80102u},
    };
    for (const Case& c : cases) {
        // Starting at -1, which no successful parse reports, shows whether the count was really
        // written.
        int consumed = -1;
        EXPECT_EQ(CIPAddress::parse(String(c.text), &consumed), c.value) << utf8(String(c.text));
        EXPECT_EQ(consumed, String(c.text)->getLength());
        // The whole form must agree with the prefix form when the address fills the text.
        EXPECT_EQ(CIPAddress::parse(String(c.text)), c.value);
    }
}

TEST(NetAddressParse, BadTextsFailWithTheirParseError)
{
    struct Case {
        const char16_t* text;
        const char* error;
    };
    // The address error covers missing parts, a wrong separator and parts above 255, including
    // 99999999999, which does not even fit 32 bits. The integer error covers a part whose first
    // character is not a digit: a dot, a letter, a sign or a space.
    const Case cases[] = {
        {u"1.2.3", kAddressError},
        {u"1.2.3.", kAddressError},
        {u"", kAddressError},
        {u"1-2.3.4", kAddressError},
        {u"256.0.0.1", kAddressError},
        {u"1.2.3.999", kAddressError},
        {u"99999999999.1.1.1", kAddressError},
        {u"1..2.3", kIntegerError},
        {u".1.2.3", kIntegerError},
        {u"1.2.3.x", kIntegerError},
        {u"-1.2.3.4", kIntegerError},
        {u" 1.2.3.4", kIntegerError},
    };
    for (const Case& c : cases) {
        // The null argument selects the prefix form and checks that the count is optional, while
        // the next call runs the whole form. Both must fail with the same text.
        EXPECT_EQ(parseErrorOf([&] { CIPAddress::parse(String(c.text), nullptr); }), c.error)
            << utf8(String(c.text));
        EXPECT_EQ(parseErrorOf([&] { CIPAddress::parse(String(c.text)); }), c.error) << utf8(String(c.text));
    }
}

TEST(NetAddressParse, PrefixFormStopsAfterTheFourthPartWholeFormRefusesTheRest)
{
    // The rest may be a fifth part, a port or a character outside the 16-bit range. None of these
    // may disturb the four parts already read.
    for (const char16_t* text : {u"1.2.3.4.5", u"1.2.3.4:80", u"1.2.3.4\U0001F600"}) {
        int consumed = -1;
        EXPECT_EQ(CIPAddress::parse(String(text), &consumed), 0x01020304u);
        EXPECT_EQ(consumed, 7);
        EXPECT_EQ(parseErrorOf([&] { CIPAddress::parse(String(text)); }), kAddressError);
    }
}

TEST(NetAddressParse, SetAddressKeepsTheOldValueOnAParseError)
{
    P<CIPAddress> ip = createIPAddress(7);
    EXPECT_EQ(ip->setAddress(String(u"10.0.0.1")), 0x0A000001u);
    // Three good parts have been read when this text ends, yet none of them may reach the stored
    // value.
    EXPECT_FALSE(parseErrorOf([&] { ip->setAddress(String(u"10.0.0")); }).empty());
    EXPECT_EQ(ip->getAddress(), 0x0A000001u);
    P<CTCPAddress> tcp = createTCPAddress(7, 80);
    EXPECT_FALSE(parseErrorOf([&] { tcp->setAddress(String(u"300.0.0.1")); }).empty());
    EXPECT_EQ(tcp->getAddress(), 7u);
    // A successful change of address must leave port 80 as it was.
    EXPECT_EQ(tcp->setAddress(String(u"127.0.0.1")), 0x7F000001u);
    EXPECT_EQ(tcp->getPort(), 80);
}

TEST(NetAddressText, AddressesPrintDottedWithThePortUnlessItIsNone)
{
    EXPECT_EQ(utf8(createIPAddress(0x01020304)->toString()), "1.2.3.4");
    EXPECT_EQ(utf8(createIPAddress(0xFFFFFFFF)->toString()), "255.255.255.255");
    EXPECT_EQ(utf8(createTCPAddress(0x7F000001, -1)->toString()), "127.0.0.1");
    EXPECT_EQ(utf8(createTCPAddress(0x7F000001, 8080)->toString()), "127.0.0.1:8080");
    // Port 0 is printed like other ports, since -1 alone stands for none.
    EXPECT_EQ(utf8(createTCPAddress(0x7F000001, 0)->toString()), "127.0.0.1:0");
    EXPECT_EQ(utf8(createTCPAddress(0u, -5)->toString()), "0.0.0.0:-5");
}

TEST(NetAddressEquality, IPv4EqualsTCPOfTheSameValueButNotTheOtherWayRound)
{
    P<CIPAddress> ip = createIPAddress(5);
    P<CTCPAddress> tcp80 = createTCPAddress(5, 80);
    P<CTCPAddress> tcp81 = createTCPAddress(5, 81);
    P<CTCPAddress> other = createTCPAddress(6, 80);
    // The plain address compares the value only, while the TCP address also wants a port to
    // compare. The relation is therefore not symmetric, and code that compares mixed kinds depends
    // on which side it calls.
    EXPECT_TRUE(ip->equals(tcp80.get()));
    EXPECT_FALSE(tcp80->equals(ip.get()));
    EXPECT_FALSE(tcp80->equals(tcp81.get()));
    EXPECT_FALSE(tcp80->equals(other.get()));
    EXPECT_TRUE(tcp80->equals(createTCPAddress(5, 80).get()));
    EXPECT_TRUE(ip->equals(createIPAddress(5).get()));
    EXPECT_FALSE(ip->equals(createIPAddress(6).get()));
    // Null is a permitted argument and simply counts as unequal, for both classes.
    EXPECT_FALSE(ip->equals(nullptr));
    EXPECT_FALSE(tcp80->equals(nullptr));
}

TEST(NetAddressCopies, PortsAreKeptAsGivenAndClonesAreNewObjectsOfTheSameClass)
{
    // 70000 lies above the 16-bit port range and must come back unchanged, neither refused nor cut
    // to 4464.
    P<CTCPAddress> tcp = createTCPAddress(0x0A000001, 70000);
    EXPECT_EQ(tcp->getPort(), 70000);
    EXPECT_EQ(tcp->setPort(-5), -5);
    EXPECT_EQ(tcp->getPort(), -5);

    P<INetAddress> copy = tcp->clone();
    ASSERT_NE(dynamicCast<CTCPAddress>(copy.get()), nullptr);
    // Both sides are compared as INetAddress pointers, because one object can have different
    // addresses for its different bases.
    EXPECT_NE(copy.get(), static_cast<INetAddress*>(tcp.get()));
    EXPECT_TRUE(copy->equals(tcp.get()));
    // Changing the original after the copy shows that the two share no state: the clone still has
    // -5.
    tcp->setPort(1);
    EXPECT_EQ(dynamicCast<ITCPAddress>(copy.get())->getPort(), -5);

    P<INetAddress> ipCopy = createIPAddress(9)->clone();
    EXPECT_NE(dynamicCast<CIPAddress>(ipCopy.get()), nullptr);
    // The clone of a plain address must not turn into one with a port.
    EXPECT_EQ(dynamicCast<ITCPAddress>(ipCopy.get()), nullptr);

    // The temporary address lives until the end of this statement, which is enough because only
    // its value is taken.
    P<CTCPAddress> fromIP = createTCPAddress(createIPAddress(0x7F000001).get(), 8080);
    EXPECT_EQ(fromIP->getAddress(), 0x7F000001u);
    EXPECT_EQ(fromIP->getPort(), 8080);
}

} // namespace
