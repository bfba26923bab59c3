// Socket errors: the description of each WinSock code, translations, copies.
#include "orvo/Localize.h"
#include "orvo/net/win32/CSocketError.h"
#include "testsupport/StringText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace orvo;
using orvo::net::win32::CSocketError;
using testsupport::utf8;

// Checks CSocketError through its getters alone; no socket is opened. The description depends on
// the code and on a localize function that can be replaced, so the tests cover the English texts,
// a translation and what a copy, a clone or a throw preserves. The replaced localize function is
// shared state: the test that sets one puts the earlier one back before it compares anything.
TEST(NetSocketError, EachCodeGetsItsDescriptionWithTheCodeInIt)
{
    struct Case {
        std::int32_t code;
        const char* text;
    };
    // The first seven codes have a sentence of their own. The other five, among them 0 and a
    // negative number, fall back to the general text and still show their number: -3 gives
    // "(code=-3)".
    const Case cases[] = {
        {10052, "The connection was closed due to a network failure (code=10052)."},
        {10053, "The connection was closed due to a timeout or protocol failure (code=10053)."},
        {10054, "The connection was closed by the remote host (code=10054)."},
        {10060, "The connection timed out (code=10060)."},
        {10061, "Connection refused by the remote side (code=10061)."},
        {10064, "The remote host is not available (code=10064)."},
        {10065, "No route to remote host (code=10065)."},
        {10055, "Network socket error (code=10055)."},
        {10062, "Network socket error (code=10062)."},
        {11001, "Network socket error (code=11001)."},
        {0, "Network socket error (code=0)."},
        {-3, "Network socket error (code=-3)."},
    };
    for (const Case& c : cases) {
        CSocketError error(c.code);
        EXPECT_EQ(utf8(error.getText()), c.text);
        EXPECT_EQ(utf8(error.getType()), "Error");
        EXPECT_EQ(error.getCode(), c.code);
    }
}

TEST(NetSocketError, TranslationsGetTheCodeWhereverTheyAskForIt)
{
    LocalizeFunction before = setLocalizeFunction([](const String& key, const String& text) -> String {
        if (key->equalsAt("orvo.net.win32.CSocketError.ConnectionRefused", 0)) {
            // Two placeholders, so that replacing just the first one would show.
            return String("Abgelehnt %CODE% (%CODE%)");
        }
        if (key->equalsAt("orvo.net.win32.CSocketError.General", 0)) {
            // Without a placeholder the translation comes out as it stands; no code is appended.
            return String("Netzwerkfehler");
        }
        // Other keys get their default text back, so 10060 keeps its English description.
        return text;
    });
    // The texts have to be fetched while the replacement is in force.
    std::string twice = utf8(CSocketError(10061).getText());
    std::string without = utf8(CSocketError(11001).getText());
    std::string untranslated = utf8(CSocketError(10060).getText());
    setLocalizeFunction(before);
    EXPECT_EQ(twice, "Abgelehnt 10061 (10061)");
    EXPECT_EQ(without, "Netzwerkfehler");
    EXPECT_EQ(untranslated, "The connection timed out (code=10060).");
}

TEST(NetSocketError, CopiesAndClonesKeepTheCode)
{
    CSocketError error(10054);
    CSocketError copy(error);
    EXPECT_EQ(copy.getCode(), 10054);
    EXPECT_EQ(utf8(copy.getText()), utf8(error.getText()));
    P<CException> clone = error.clone();
    // clone() returns the base type, so the cast shows that the clone is still a CSocketError.
    auto* socketClone = dynamicCast<CSocketError>(clone.get());
    ASSERT_NE(socketClone, nullptr);
    EXPECT_EQ(socketClone->getCode(), 10054);
    EXPECT_EQ(utf8(clone->getType()), "Error");
    try {
        throw CSocketError(10065);
    } catch (const CError& caught) {
        // Caught by reference, so nothing is sliced off; the cast would throw std::bad_cast if the
        // thrown type were lost.
        EXPECT_EQ(dynamic_cast<const CSocketError&>(caught).getCode(), 10065);
    }
}

} // namespace
