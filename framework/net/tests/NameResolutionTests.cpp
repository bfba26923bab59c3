// The resolver manager and the TCP/UDP resolver, with resolvers of the test
// standing in for name lookups.
#include "orvo/Exceptions.h"
#include "orvo/Localize.h"
#include "orvo/URI.h"
#include "orvo/net/CIPAddress.h"
#include "orvo/net/CNetNameResolverManager.h"
#include "orvo/net/CTCPAddress.h"
#include "orvo/net/CTCPUDPNameResolver.h"
#include "testsupport/StringText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace orvo;
using namespace orvo::net;
using testsupport::utf8;

P<IURI> uri(const char* text)
{
    return createObject<CURI>(String::fromLatin1Text(text));
}

// A resolution that finishes when the test says so.
class CFakeResolution : public CObject, public virtual INetNameResolution {
public:
    // The name is cloned, so the resolution does not depend on the caller's URI staying alive. The
    // result is fixed here but held back until the resolution is finished.
    CFakeResolution(const IURI* name, P<INetAddress> result)
        : m_name(name->clone()), m_result(std::move(result))
    {
    }
    P<IURI> getName() const override { return m_name; }
    bool isFinished() override { return m_finished; }
    void wait() override { m_finished = true; }
    P<INetAddress> getResult() override { return m_finished ? m_result : nullptr; }
    // A cancelled resolution counts as finished and its result is dropped, so getResult gives null
    // from then on.
    void cancel() override
    {
        m_finished = true;
        m_result = nullptr;
    }
    void finish() { m_finished = true; }

private:
    P<IURI> m_name;
    P<INetAddress> m_result;
    bool m_finished = false;
};

// Answers the URIs of one scheme whose path is in its table; remembers the
// URIs it was asked for.
class CFakeResolver : public CObject, public virtual INetNameResolver {
public:
    explicit CFakeResolver(const char* scheme) : m_scheme(String::fromLatin1Text(scheme)) {}
    // The key is the URI's path as UTF-8: "nas01" answers "dns:nas01". A second answer for the
    // same name replaces the first.
    void answer(const char* name, P<INetAddress> address) { m_table[name] = std::move(address); }

    P<INetAddress> tryResolve(const IURI* uri) override
    {
        // The question is noted before the lookup, so names without an answer are recorded too.
        m_asked.push_back(utf8(uri->toString()));
        return lookUp(uri);
    }
    P<INetAddress> resolve(const IURI* uri) override
    {
        P<INetAddress> address = tryResolve(uri);
        if (!address) {
            throw CError(String("not found"));
        }
        return address;
    }
    P<INetNameResolution> tryStartResolution(const IURI* uri) override
    {
        m_asked.push_back(utf8(uri->toString()));
        // Only a foreign scheme gives null here. An unknown name of the right scheme still gets a
        // resolution, one that finishes with a null result.
        if (!uri->hasScheme(m_scheme)) {
            return nullptr;
        }
        // The resolution is kept so that a test can finish it by hand while the code under test is
        // waiting for it.
        m_lastResolution = createObject<CFakeResolution>(uri, lookUp(uri));
        return m_lastResolution;
    }
    P<INetNameResolution> startResolution(const IURI* uri) override
    {
        P<INetNameResolution> resolution = tryStartResolution(uri);
        if (!resolution) {
            throw CError(String("not handled"));
        }
        return resolution;
    }

    std::vector<std::string> m_asked;
    P<CFakeResolution> m_lastResolution;

private:
    P<INetAddress> lookUp(const IURI* uri)
    {
        // The path is read only after hasPath. A foreign scheme, a missing path and an unknown
        // name all give null.
        if (!uri->hasScheme(m_scheme) || !uri->hasPath()) {
            return nullptr;
        }
        auto it = m_table.find(utf8(uri->getPath()));
        return it == m_table.end() ? nullptr : it->second;
    }

    String m_scheme;
    std::map<std::string, P<INetAddress>> m_table;
};

// E comes first so that a caller names the exception type and F is deduced. An exception of
// another type passes through and fails the test; if nothing is thrown, the marker text matches
// none of the expected messages.
template <class E, class F> std::string errorOf(F&& call)
{
    try {
        call();
    } catch (const E& e) {
        return utf8(e.getText());
    }
    return "<no error>";
}

// The process-wide manager with a "dns" resolver of the test registered.
class ProcessResolverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dns = createObject<CFakeResolver>("dns");
        m_dns->answer("nas01", createIPAddress(0xC0A80105));
        getNameResolverManager()->registerResolver(m_dns.get());
    }
    // The manager outlives the test, so a resolver left registered would go on answering in later
    // tests. The check also proves that the test has not removed it.
    void TearDown() override { EXPECT_TRUE(getNameResolverManager()->unregisterResolver(m_dns.get())); }

    P<CFakeResolver> m_dns;
};

TEST_F(ProcessResolverTest, TcpNamesAreLookedUpAsDnsNamesAndGetTheirPort)
{
    // The upper-case spelling shows that the scheme is matched without regard to case.
    for (const char* text : {"tcp://nas01:80", "TCP://nas01:80"}) {
        // The fixture registers just the "dns" resolver, so "tcp" is handled by what the process's
        // manager already holds. That resolver asks for "dns:nas01", gets an address without a
        // port and adds the URI's port 80.
        P<INetAddress> address = tryResolveName(uri(text).get());
        ASSERT_TRUE(address) << text;
        ITCPAddress* tcp = dynamicCast<ITCPAddress>(address.get());
        ASSERT_NE(tcp, nullptr);
        EXPECT_EQ(tcp->getAddress(), 0xC0A80105u);
        EXPECT_EQ(tcp->getPort(), 80);
    }
    ASSERT_FALSE(m_dns->m_asked.empty());
    EXPECT_EQ(m_dns->m_asked.back(), "dns:nas01");

    // Without a port in the URI the address has port -1, and its text leaves the port out.
    P<INetAddress> withoutPort = resolveName(uri("tcp://nas01").get());
    ASSERT_NE(dynamicCast<ITCPAddress>(withoutPort.get()), nullptr);
    EXPECT_EQ(dynamicCast<ITCPAddress>(withoutPort.get())->getPort(), -1);
    EXPECT_EQ(utf8(withoutPort->toString()), "192.168.1.5");
}

TEST_F(ProcessResolverTest, UdpNamesAreLookedUpButHaveNoAddress)
{
    // The record is emptied so that the count below covers just the two lookups that follow.
    m_dns->m_asked.clear();
    EXPECT_FALSE(tryResolveName(uri("udp://nas01:53").get()));
    // Even resolve returns null here instead of throwing: the host was found, but there is no
    // address to give for UDP.
    EXPECT_FALSE(createObject<CTCPUDPNameResolver>()->resolve(uri("UDP://nas01:53").get()));
    EXPECT_EQ(std::count(m_dns->m_asked.begin(), m_dns->m_asked.end(), "dns:nas01"), 2);

    // Starting the resolution succeeds as well; the missing address shows only as a null result
    // once it is finished.
    P<INetNameResolution> resolution = startNameResolution(uri("udp://nas01:53").get());
    ASSERT_TRUE(resolution);
    resolution->wait();
    EXPECT_TRUE(resolution->isFinished());
    EXPECT_FALSE(resolution->getResult());
}

TEST_F(ProcessResolverTest, StartedTcpResolutionKeepsItsResultAsOneObject)
{
    P<INetNameResolution> resolution = startNameResolution(uri("tcp://nas01:8080").get());
    ASSERT_TRUE(resolution);
    // The outer resolution keeps the "tcp" name it was asked for, while the inner one it waits on
    // carries the "dns" name.
    EXPECT_EQ(utf8(resolution->getName()->toString()), "tcp://nas01:8080");
    EXPECT_FALSE(resolution->isFinished());
    EXPECT_FALSE(resolution->getResult());
    ASSERT_TRUE(m_dns->m_lastResolution);
    EXPECT_EQ(utf8(m_dns->m_lastResolution->getName()->toString()), "dns:nas01");
    // Finishing the inner resolution is enough: the outer one reports finished with no call to its
    // wait.
    m_dns->m_lastResolution->finish();
    EXPECT_TRUE(resolution->isFinished());
    P<INetAddress> first = resolution->getResult();
    ASSERT_TRUE(first);
    EXPECT_EQ(utf8(first->toString()), "192.168.1.5:8080");
    // The same pointer comes back, so the address with the port is not built anew at each call.
    EXPECT_EQ(resolution->getResult().get(), first.get());
}

TEST_F(ProcessResolverTest, UnknownHostsAndUnhandledSchemesGiveNullOrTheManagersErrors)
{
    EXPECT_FALSE(tryResolveName(uri("tcp://ghost:80").get()));
    // The manager asks the try forms, so its error names the "tcp" URI; the
    // resolver's own resolve reports the "dns" name that was not found.
    EXPECT_EQ(errorOf<CURIError>([] { resolveName(uri("tcp://ghost:80").get()); }),
              "Error resolving the network name 'tcp://ghost:80'.");
    EXPECT_EQ(
        errorOf<CURIError>([] { createObject<CTCPUDPNameResolver>()->resolve(uri("tcp://ghost:80").get()); }),
        "Error resolving the network name 'dns:ghost'.");
    // Without a host the "dns" name has no path, which nobody resolves.
    EXPECT_FALSE(tryResolveName(uri("tcp:nas01").get()));

    // With no resolver for the scheme, the try form gives null, and the manager's error has a
    // second sentence that a failed lookup's error lacks.
    EXPECT_FALSE(tryStartNameResolution(uri("http://nas01/").get()));
    EXPECT_EQ(errorOf<CURIError>([] { startNameResolution(uri("http://nas01/").get()); }),
              "Error resolving the network name 'http://nas01/'. The naming scheme is not supported.");
    // Called directly, the resolver refuses a foreign scheme with an exception type of its own
    // instead of the manager's CURIError.
    EXPECT_EQ(errorOf<CURITypeNotSupportedError>(
                  [] { createObject<CTCPUDPNameResolver>()->resolve(uri("http://nas01/").get()); }),
              "This type of URI ('http://nas01/') is not supported.");
    EXPECT_EQ(errorOf<CURITypeNotSupportedError>(
                  [] { createObject<CTCPUDPNameResolver>()->startResolution(uri("ftp://nas01/").get()); }),
              "This type of URI ('ftp://nas01/') is not supported.");
    // A URI without a scheme is refused too, with null from the try form.
    EXPECT_FALSE(createObject<CTCPUDPNameResolver>()->tryStartResolution(uri("nas01").get()));
}

TEST_F(ProcessResolverTest, AnAnswerThatIsNoIPv4AddressIsACastError)
{
    // A resolver that answers "dns" names with TCP addresses is fine (they are
    // IPv4 addresses); one with another kind of address is not.
    class COtherAddress : public CObject, public virtual INetAddress {
    public:
        P<INetAddress> clone() const override { return createObject<COtherAddress>(); }
        bool equals(const INetAddress*) const override { return false; }
    };
    m_dns->answer("odd", createObject<COtherAddress>());
    m_dns->answer("tcp", createTCPAddress(0x01020304, 9));
    // The try form throws as well: null is for names not found, not for an answer of the wrong
    // kind.
    EXPECT_THROW(tryResolveName(uri("tcp://odd:1").get()), CCastError);
    // 0x01020304 is 1.2.3.4. The answer's own port 9 gives way to the URI's port 1.
    EXPECT_EQ(utf8(tryResolveName(uri("tcp://tcp:1").get())->toString()), "1.2.3.4:1");
}

TEST(NetNameResolverManager, TheLatestRegistrationAnswersFirst)
{
    // A manager of the test's own starts without resolvers, so both try forms give null until one
    // is registered.
    P<CNetNameResolverManager> manager = createObject<CNetNameResolverManager>();
    P<CFakeResolver> first = createObject<CFakeResolver>("x");
    P<CFakeResolver> second = createObject<CFakeResolver>("x");
    first->answer("n", createIPAddress(1));
    second->answer("n", createIPAddress(2));
    EXPECT_FALSE(manager->tryResolve(uri("x:n").get()));
    EXPECT_FALSE(manager->tryStartResolution(uri("x:n").get()));

    manager->registerResolver(first.get());
    manager->registerResolver(second.get());
    // Both resolvers know "x:n"; the 2 shows that the one registered last was asked.
    EXPECT_EQ(dynamicCast<IIPAddress>(manager->resolve(uri("x:n").get()).get())->getAddress(), 2u);
    EXPECT_TRUE(first->m_asked.empty()); // the first answer ends the walk
    EXPECT_TRUE(manager->unregisterResolver(second.get()));
    EXPECT_EQ(dynamicCast<IIPAddress>(manager->resolve(uri("x:n").get()).get())->getAddress(), 1u);

    // Registered twice, it takes two unregistrations.
    manager->registerResolver(first.get());
    // This takes away one of the two registrations, so the name still resolves. The next call
    // removes the other, and a third finds nothing and returns false.
    EXPECT_TRUE(manager->unregisterResolver(first.get()));
    EXPECT_TRUE(manager->tryResolve(uri("x:n").get()));
    EXPECT_TRUE(manager->unregisterResolver(first.get()));
    EXPECT_FALSE(manager->unregisterResolver(first.get()));
    EXPECT_EQ(errorOf<CURIError>([&] { manager->resolve(uri("x:n").get()); }),
              "Error resolving the network name 'x:n'.");
}

TEST(NetNameResolverManager, MessagesComeThroughTheLocalizer)
{
    // The function returns the key in brackets with %URI% behind it. A URI in the final text
    // therefore proves that the placeholder is filled in after localizing.
    LocalizeFunction before = setLocalizeFunction(
        [](const String& key, const String&) -> String { return String("[") + key + "] %URI%"; });
    P<CNetNameResolverManager> manager = createObject<CNetNameResolverManager>();
    std::string cannotResolve = errorOf<CURIError>([&] { manager->resolve(uri("x:n").get()); });
    std::string notSupported = errorOf<CURIError>([&] { manager->startResolution(uri("x:n").get()); });
    // The former function is restored before the comparisons, so a mismatch cannot leave this one
    // in place for other tests.
    setLocalizeFunction(before);
    EXPECT_EQ(cannotResolve, "[orvo.net.CNetNameResolverManager.CannotResolveName] x:n");
    EXPECT_EQ(notSupported, "[orvo.net.CNetNameResolverManager.NamingSchemeNotSupported] x:n");
}

} // namespace
