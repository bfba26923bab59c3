// The DNS resolver over WinSock's asynchronous lookup: the URIs it handles,
// replies, cancels and errors at the resolution's window, the platform's
// resolver manager, and the limits on names, pumps and waiting. Lookups of
// the test go through the stand-in's lookup hook; "localhost" through the
// system's.
#include <netdb.h>

#include "orvo/Exceptions.h"
#include "orvo/URI.h"
#include "orvo/net/CTCPAddress.h"
#include "orvo/net/CTCPUDPNameResolver.h"
#include "orvo/net/NetLog.h"
#include "orvo/net/win32/CDNSNameResolver.h"
#include "orvo/net/win32/CSocketError.h"
#include "orvo/net/win32/NetBinding.h"
#include "testsupport/StringText.h"
#include "winapi/user32.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace orvo;
using namespace orvo::net;
using orvo::net::win32::CDNSNameResolver;
using orvo::net::win32::CSocketError;
using testsupport::utf8;
using Resolution = CDNSNameResolver::CResolution;

P<IURI> uri(const char* text)
{
    return createObject<CURI>(String::fromLatin1Text(text));
}

// What the test's lookups do: answer at once, fail, wait for the gate.
struct Lookups {
    std::mutex mutex;
    std::condition_variable changed;
    int calls = 0;
    int error = 0;
    int delayMillis = 0;
    bool gated = false;
    bool open = false;
    int entered = 0;
    int returned = 0;
};
Lookups lookups;

int testLookup(const char*, winapi::u_long* addresses, int, int* count)
{
    std::unique_lock lock(lookups.mutex);
    ++lookups.calls;
    ++lookups.entered;
    lookups.changed.notify_all();
    if (lookups.gated) {
        lookups.changed.wait(lock, [] { return lookups.open; });
    }
    const int delay = lookups.delayMillis;
    lock.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    lock.lock();
    ++lookups.returned;
    lookups.changed.notify_all();
    *count = lookups.error ? 0 : 1;
    addresses[0] = winapi::htonl(0x0A000001); // 10.0.0.1
    return lookups.error;
}

std::vector<std::string> logLines;
void captureLog(const String& text)
{
    logLines.push_back(utf8(text));
}

class DNSResolverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        {
            std::lock_guard lock(lookups.mutex);
            lookups.calls = lookups.error = lookups.delayMillis = lookups.entered = lookups.returned = 0;
            lookups.gated = lookups.open = false;
        }
        logLines.clear();
        setNetLogFunction(&captureLog);
        winapi::setHostLookupForTesting(&testLookup);
        m_resolver = createObject<CDNSNameResolver>();
    }
    void TearDown() override
    {
        // Lookups still held at the gate finish before the next test counts.
        openGate();
        {
            std::unique_lock lock(lookups.mutex);
            EXPECT_TRUE(lookups.changed.wait_for(lock, std::chrono::seconds(10),
                                                 [] { return lookups.returned == lookups.entered; }));
        }
        winapi::setHostLookupForTesting(nullptr);
        setNetLogFunction(nullptr);
        CDNSNameResolver::setTimeLimit(CDNSNameResolver::kDefaultTimeLimitMillis);
    }

    static void gate()
    {
        std::lock_guard lock(lookups.mutex);
        lookups.gated = true;
    }
    static void openGate()
    {
        std::lock_guard lock(lookups.mutex);
        lookups.open = true;
        lookups.changed.notify_all();
    }
    static void waitForLookups(int entered)
    {
        std::unique_lock lock(lookups.mutex);
        ASSERT_TRUE(lookups.changed.wait_for(lock, std::chrono::seconds(10),
                                             [&] { return lookups.entered >= entered; }));
    }
    static int calls()
    {
        std::lock_guard lock(lookups.mutex);
        return lookups.calls;
    }
    P<Resolution> start(const char* text)
    {
        P<INetNameResolution> started = m_resolver->startResolution(uri(text).get());
        return P<Resolution>(dynamicCast<Resolution>(started.get()));
    }
    static void post(Resolution* resolution, winapi::UINT message, winapi::LPARAM lParam)
    {
        winapi::PostMessageW(resolution->getWindow()->getHandle(), message, 0, lParam);
    }

    P<CDNSNameResolver> m_resolver;
};

TEST_F(DNSResolverTest, HandlesDnsUrisWithAPathOnly)
{
    auto parts = [](const char* path, const char* query, const char* fragment) {
        return createURIFromParts(String("dns"), String(path), String(null), String(null), String(null),
                                  query ? String(query) : String(null),
                                  fragment ? String(fragment) : String(null));
    };
    struct Case {
        P<IURI> name;
        bool handled;
    };
    const Case cases[] = {
        {uri("dns:nas01"), true},
        {uri("DNS:nas01"), true},
        {parts("nas01", nullptr, nullptr), true},
        {uri("dns://nas01"), false},
        {uri("dns://host/nas01"), false},
        {parts("nas01", "x=1", nullptr), false},
        {parts("nas01", nullptr, "top"), false},
        {uri("dns:"), false},
        {uri("tcp:nas01"), false},
    };
    for (const Case& c : cases) {
        P<INetNameResolution> resolution = m_resolver->tryStartResolution(c.name.get());
        EXPECT_EQ(resolution != nullptr, c.handled) << utf8(c.name->toString());
    }
    try {
        m_resolver->startResolution(parts("nas01", "x=1", nullptr).get());
        FAIL() << "no error";
    } catch (const CURIError& error) {
        EXPECT_EQ(utf8(error.getText()),
                  "The network name 'dns:nas01?x=1' could not be resolved to an address "
                  "because the naming scheme is not supported.");
    }
    EXPECT_EQ(m_resolver->tryResolve(uri("dns://nas01").get()), nullptr);
}

TEST_F(DNSResolverTest, ReplyGivesTheFirstAddressInHostOrder)
{
    P<Resolution> resolution = start("dns:nas01");
    EXPECT_EQ(utf8(resolution->getName()->toString()), "dns:nas01");
    resolution->wait();
    ASSERT_TRUE(resolution->isFinished());
    P<INetAddress> result = resolution->getResult();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(dynamicCast<IIPAddress>(result.get())->getAddress(), 0x0A000001u);
    EXPECT_EQ(resolution->getErrorCode(), 0);
}

TEST_F(DNSResolverTest, CancelEndsWithoutResultAndLaterRepliesAreIgnored)
{
    gate();
    P<Resolution> resolution = start("dns:nas01");
    EXPECT_FALSE(resolution->isFinished());
    resolution->cancel();
    EXPECT_TRUE(resolution->isFinished());
    EXPECT_EQ(resolution->getResult(), nullptr);
    resolution->cancel();
    EXPECT_TRUE(resolution->isFinished());
    // A reply that was on its way: no effect.
    post(resolution.get(), CDNSNameResolver::kReplyMessage, winapi::WSAMAKEASYNCREPLY(0, 11001));
    EXPECT_EQ(resolution->getWindow()->pumpMessage(), 1);
    EXPECT_EQ(resolution->getResult(), nullptr);
    EXPECT_EQ(resolution->getErrorCode(), 0);
}

TEST_F(DNSResolverTest, ErrorReplyKeepsItsCodeAndTheTcpResolutionHasNoResult)
{
    gate();
    lookups.error = EAI_NODATA;
    P<INetNameResolution> inner = m_resolver->startResolution(uri("dns:nas01").get());
    auto* resolution = dynamicCast<Resolution>(inner.get());
    P<INetNameResolution> tcp =
        createObject<CTCPUDPNameResolver::CResolution>(uri("tcp://nas01:80").get(), inner);
    // Another message number: nothing changes.
    post(resolution, CDNSNameResolver::kReplyMessage + 1, winapi::WSAMAKEASYNCREPLY(0, 0));
    EXPECT_EQ(resolution->getWindow()->pumpMessage(), 1);
    EXPECT_FALSE(tcp->isFinished());
    openGate();
    tcp->wait();
    EXPECT_TRUE(tcp->isFinished());
    EXPECT_EQ(resolution->getErrorCode(), 11004);
    EXPECT_EQ(resolution->getResult(), nullptr);
    EXPECT_EQ(tcp->getResult(), nullptr);
}

TEST_F(DNSResolverTest, ResolveThrowsTheSocketErrorAndTheManagerItsOwn)
{
    lookups.error = EAI_NONAME;
    try {
        m_resolver->resolve(uri("dns:nas01").get());
        FAIL() << "no error";
    } catch (const CSocketError& error) {
        EXPECT_EQ(error.getCode(), 11001);
        EXPECT_EQ(utf8(error.getText()), "Network socket error (code=11001).");
    }
    EXPECT_EQ(m_resolver->tryResolve(uri("dns:nas01").get()), nullptr);
    P<INetNameResolverManager> manager = orvo::win32::makeNameResolverManager();
    try {
        manager->resolve(uri("dns:nas01").get());
        FAIL() << "no error";
    } catch (const CURIError& error) {
        EXPECT_EQ(utf8(error.getText()), "Error resolving the network name 'dns:nas01'.");
    }
}

TEST_F(DNSResolverTest, ThePlatformManagerResolvesTcpUrisBlockingAndStarted)
{
    winapi::setHostLookupForTesting(nullptr); // the system's lookup of localhost
    orvo::win32::bindNameResolverManager();
    P<IURI> name = uri("tcp://localhost:8123");
    P<INetAddress> blocking = resolveName(name.get());
    ASSERT_NE(blocking, nullptr);
    EXPECT_EQ(utf8(blocking->toString()), "127.0.0.1:8123");
    P<INetNameResolution> started = startNameResolution(name.get());
    started->wait();
    ASSERT_NE(started->getResult(), nullptr);
    EXPECT_EQ(utf8(started->getResult()->toString()), "127.0.0.1:8123");
}

TEST_F(DNSResolverTest, ASlowLookupFinishesInsideWait)
{
    lookups.delayMillis = 2000;
    P<Resolution> resolution = start("dns:nas01");
    resolution->wait();
    EXPECT_NE(resolution->getResult(), nullptr);
}

TEST_F(DNSResolverTest, AResolutionMadeAndWaitedOnAWorkerThread)
{
    P<INetAddress> result;
    std::thread worker([&] {
        P<INetNameResolution> resolution = m_resolver->startResolution(uri("dns:nas01").get());
        resolution->wait();
        result = resolution->getResult();
    });
    worker.join();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(utf8(result->toString()), "10.0.0.1");
}

TEST_F(DNSResolverTest, NamesThatAreNotPlainHostNamesFailWithoutALookup)
{
    const std::string tooLong(300, 'a');
    const std::vector<P<IURI>> names = {
        uri("dns:a%00b"),
        uri("dns:exa%20mple"),
        uri("dns:b%C3%BCcher.example"),
        uri("dns:a..b"),
        uri(("dns:" + std::string(64, 'x') + ".example").c_str()),
        uri(("dns:" + tooLong).c_str()),
    };
    for (const P<IURI>& name : names) {
        P<INetNameResolution> started = m_resolver->startResolution(name.get());
        auto* resolution = dynamicCast<Resolution>(started.get());
        EXPECT_TRUE(resolution->isFinished()) << utf8(name->toString());
        resolution->wait();
        EXPECT_EQ(resolution->getErrorCode(), 11001) << utf8(name->toString());
        EXPECT_EQ(resolution->getResult(), nullptr);
    }
    EXPECT_EQ(calls(), 0);
    EXPECT_EQ(logLines.size(), names.size());
    for (const char* good : {"nas01", "my_host.example-1.org", "example.org."}) {
        EXPECT_TRUE(CDNSNameResolver::isValidHostName(String::fromLatin1Text(good))) << good;
    }
}

TEST_F(DNSResolverTest, AFailingPumpEndsTheBlockingLoop)
{
    gate();
    P<Resolution> resolution = start("dns:nas01");
    // The window closes itself: the next pump fails with -1.
    post(resolution.get(), winapi::WM_CLOSE, 0);
    resolution->pumpUntilFinished();
    EXPECT_TRUE(resolution->isFinished());
    EXPECT_EQ(resolution->getErrorCode(), 10004);
    EXPECT_EQ(resolution->getResult(), nullptr);
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_EQ(logLines[0], "name lookup of dns:nas01 given up: the message pump failed");
}

TEST_F(DNSResolverTest, WaitLeavesOtherWindowsMessagesQueued)
{
    lookups.delayMillis = 100;
    orvo::P<orvo::win32::CMessageWindow> other = createObject<orvo::win32::CMessageWindow>();
    other->postMessage(winapi::WM_USER + 5, 0, 0);
    P<Resolution> resolution = start("dns:nas01");
    resolution->wait();
    EXPECT_NE(resolution->getResult(), nullptr);
    winapi::MSG message{};
    EXPECT_TRUE(winapi::PeekMessageW(&message, other->getHandle(), 0, 0, winapi::PM_REMOVE));
    EXPECT_EQ(message.message, winapi::WM_USER + 5);
}

TEST_F(DNSResolverTest, ALookupWithoutAnswerIsGivenUpAtTheTimeLimit)
{
    gate();
    CDNSNameResolver::setTimeLimit(300);
    P<Resolution> waited = start("dns:nas01");
    waited->wait();
    EXPECT_TRUE(waited->isFinished());
    EXPECT_EQ(waited->getErrorCode(), 11002);
    EXPECT_EQ(waited->getResult(), nullptr);
    // The blocking form, woken by the limit's timer.
    EXPECT_EQ(m_resolver->tryResolve(uri("dns:nas01").get()), nullptr);
    EXPECT_EQ(logLines.size(), 2u);
}

TEST_F(DNSResolverTest, DestroyingAPendingResolutionCancelsIt)
{
    gate();
    {
        P<Resolution> resolution = start("dns:nas01");
        waitForLookups(1);
    }
    // The lookup answers into a buffer that is gone: it must drop it.
    openGate();
    std::unique_lock lock(lookups.mutex);
    ASSERT_TRUE(
        lookups.changed.wait_for(lock, std::chrono::seconds(10), [] { return lookups.returned == 1; }));
}

} // namespace
