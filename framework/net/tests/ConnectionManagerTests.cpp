// The connection manager's registry and the TCP factory's refusals, with
// factories of the test.
#include "orvo/Exceptions.h"
#include "orvo/Localize.h"
#include "orvo/net/CConnectionManager.h"
#include "orvo/net/CIPAddress.h"
#include "orvo/net/CTCPAddress.h"
#include "orvo/net/win32/CTCPConnectionFactory.h"
#include "testsupport/StringText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace orvo;
using namespace orvo::net;
using testsupport::utf8;

// A connection that only exists.
class CIdleConnection : public CObject, public virtual IConnection {
public:
    // The maker is the id of the factory that created the connection, so a test can tell from the
    // result alone which factory answered.
    explicit CIdleConnection(int maker) : m_maker(maker) {}
    bool isConnected() override { return false; }
    void waitConnected() override {}
    P<IInStream> getInStream() override { return nullptr; }
    P<IOutStream> getOutStream() override { return nullptr; }
    P<INetAddress> getLocalAddress() override { return nullptr; }
    P<INetAddress> getRemoteAddress() override { return nullptr; }
    void close() override {}
    void setTimeouts(const STimeouts&) override {}
    STimeouts getTimeouts() const override { return {}; }
    int m_maker;
};

// Hands out idle connections for every address, remembering the arguments.
class CFakeFactory : public CObject, public virtual IConnectionFactory {
public:
    explicit CFakeFactory(int id) : m_id(id) {}
    P<IConnection> tryCreateConnection(const INetAddress* address, std::int32_t reserved, bool flag) override
    {
        // The call is counted before the address is looked at, so a call refused for its null
        // address counts too.
        ++m_calls;
        m_reserved = reserved;
        m_flag = flag;
        return address ? createObject<CIdleConnection>(m_id) : nullptr;
    }
    // Both forms run through tryCreateConnection, so a call adds one to m_calls whichever form the
    // manager uses. A null address gives null here as well, not an error.
    P<IConnection> createConnection(const INetAddress* address, std::int32_t reserved, bool flag) override
    {
        return tryCreateConnection(address, reserved, flag);
    }
    int m_id;
    int m_calls = 0;
    std::int32_t m_reserved = 0;
    bool m_flag = false;
};

// Gives the id of the factory that made the connection, or -1 when it is not a CIdleConnection.
// The tests use the ids 1 and 2, so -1 cannot pass for either.
int makerOf(const P<IConnection>& connection)
{
    CIdleConnection* idle = dynamicCast<CIdleConnection>(connection.get());
    return idle ? idle->m_maker : -1;
}

const char* const kUnsupported = "Cannot create network connection. The address type is not supported.";

TEST(NetConnectionManager, WithoutFactoriesNoAddressIsSupported)
{
    P<CConnectionManager> manager = createObject<CConnectionManager>();
    P<CTCPAddress> address = createTCPAddress(0x7F000001, 80);
    // The same refusal shows in two ways: the try form returns null, the create form throws.
    EXPECT_FALSE(manager->tryCreateConnection(address.get(), 0, true));
    try {
        manager->createConnection(address.get(), 0, true);
        FAIL() << "no error";
    } catch (const CError& e) {
        EXPECT_EQ(utf8(e.getText()), kUnsupported);
        EXPECT_EQ(utf8(e.getType()), "Error");
    }
}

TEST(NetConnectionManager, TheTCPFactoryRefusesOtherAddresses)
{
    P<CConnectionManager> manager = createObject<CConnectionManager>();
    P<win32::CTCPConnectionFactory> tcp = createObject<win32::CTCPConnectionFactory>();
    manager->registerFactory(tcp.get());
    P<CIPAddress> ip = createIPAddress(0x7F000001);
    EXPECT_FALSE(tcp->tryCreateConnection(ip.get(), 0, true));
    EXPECT_FALSE(manager->tryCreateConnection(ip.get(), 0, true));
    // CCastError is caught ahead of CError, so a factory's own refusal coming through the manager
    // fails the test instead of having its text compared.
    try {
        manager->createConnection(ip.get(), 0, true);
        FAIL() << "no error";
    } catch (const CCastError&) {
        FAIL() << "the manager's own error was expected";
    } catch (const CError& e) {
        EXPECT_EQ(utf8(e.getText()), kUnsupported);
    }
    // Asked directly, the factory reports a cast error that names the interface it wanted.
    try {
        tcp->createConnection(ip.get(), 0, true);
        FAIL() << "no error";
    } catch (const CCastError& e) {
        EXPECT_EQ(utf8(e.getType()), "Cast error");
        EXPECT_NE(utf8(e.getText()).find("orvo::net::ITCPAddress"), std::string::npos) << utf8(e.getText());
    }
    // A null address is refused just like one of the wrong type: null from the try form, a cast
    // error from the other.
    EXPECT_FALSE(tcp->tryCreateConnection(nullptr, 0, true));
    EXPECT_THROW(tcp->createConnection(nullptr, 0, true), CCastError);
}

TEST(NetConnectionManager, TheLatestFactoryOpensAndGetsTheArgumentsUnchanged)
{
    P<CConnectionManager> manager = createObject<CConnectionManager>();
    P<CFakeFactory> first = createObject<CFakeFactory>(1);
    P<CFakeFactory> second = createObject<CFakeFactory>(2);
    manager->registerFactory(first.get());
    manager->registerFactory(second.get());
    P<CTCPAddress> address = createTCPAddress(1, 2);
    // The second factory was registered last and is asked first. Its answer ends the search, so
    // the first one's count stays 0.
    EXPECT_EQ(makerOf(manager->createConnection(address.get(), 42, false)), 2);
    EXPECT_EQ(first->m_calls, 0);
    EXPECT_EQ(second->m_reserved, 42);
    EXPECT_FALSE(second->m_flag);

    // Unregistering returns true while the factory is registered; the repeated call further down
    // finds nothing and returns false.
    EXPECT_TRUE(manager->unregisterFactory(second.get()));
    EXPECT_EQ(makerOf(manager->createConnection(address.get(), -7, true)), 1);
    EXPECT_EQ(first->m_reserved, -7);
    EXPECT_TRUE(first->m_flag);
    EXPECT_FALSE(manager->unregisterFactory(second.get()));

    // A factory that answers null passes the question on.
    manager->registerFactory(second.get());
    // Both factories refuse the null address, so each is asked once more. The first goes from 1
    // call to 2, and so does the second, whose earlier call came before it was unregistered.
    EXPECT_FALSE(manager->tryCreateConnection(nullptr, 0, true));
    EXPECT_EQ(first->m_calls, 2);
    EXPECT_EQ(second->m_calls, 2);
}

TEST(NetConnectionManager, TheErrorTextComesThroughTheLocalizer)
{
    // This localizer returns the key and ignores the default text, so the error's text shows which
    // key was looked up.
    LocalizeFunction before =
        setLocalizeFunction([](const String& key, const String&) -> String { return key; });
    std::string text;
    try {
        createObject<CConnectionManager>()->createConnection(nullptr, 0, true);
    } catch (const CError& e) {
        text = utf8(e.getText());
    }
    // The former function is put back before the comparison. Had nothing been thrown, text would
    // still be empty and the comparison would fail.
    setLocalizeFunction(before);
    EXPECT_EQ(text, "orvo.net.CConnectionManager.UnsupportedAddressType");
}

} // namespace
