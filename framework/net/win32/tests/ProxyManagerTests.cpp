// The proxy manager over settings the test supplies in WinINet's form, the
// bypass rules and the wildcard matcher.
#include "orvo/Exceptions.h"
#include "orvo/net/win32/CProxyManager.h"
#include "orvo/net/win32/NetBinding.h"
#include "testsupport/StringText.h"
#include "winapi/kernel32/memory.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using namespace orvo;
using orvo::net::win32::CProxyManager;
using testsupport::utf8;

// What the settings source answers, and what it saw.
struct Settings {
    bool fail = false;
    const char* server = nullptr;
    const char* bypass = nullptr;
    winapi::DWORD flags = winapi::PROXY_TYPE_PROXY | winapi::PROXY_TYPE_DIRECT;
    bool requestAsExpected = false;
    void* handedOut[2] = {};
} settings;

winapi::LPSTR globalText(const char* text)
{
    if (!text) {
        return nullptr;
    }
    void* block = winapi::GlobalAlloc(winapi::GMEM_FIXED, std::strlen(text) + 1);
    std::strcpy(static_cast<char*>(block), text);
    return static_cast<winapi::LPSTR>(block);
}

winapi::BOOL querySettings(winapi::HINTERNET internet, winapi::DWORD option, winapi::LPVOID buffer,
                           winapi::LPDWORD length)
{
    auto* list = static_cast<winapi::INTERNET_PER_CONN_OPTION_LISTA*>(buffer);
    settings.requestAsExpected = !internet && option == winapi::INTERNET_OPTION_PER_CONNECTION_OPTION &&
                                 *length == sizeof(*list) && list->dwSize == sizeof(*list) &&
                                 !list->pszConnection && list->dwOptionCount == 3 &&
                                 list->pOptions[0].dwOption == winapi::INTERNET_PER_CONN_PROXY_SERVER &&
                                 list->pOptions[1].dwOption == winapi::INTERNET_PER_CONN_PROXY_BYPASS &&
                                 list->pOptions[2].dwOption == winapi::INTERNET_PER_CONN_FLAGS;
    if (settings.fail) {
        return 0;
    }
    list->pOptions[0].Value.pszValue = globalText(settings.server);
    list->pOptions[1].Value.pszValue = globalText(settings.bypass);
    list->pOptions[2].Value.dwValue = settings.flags;
    settings.handedOut[0] = list->pOptions[0].Value.pszValue;
    settings.handedOut[1] = list->pOptions[1].Value.pszValue;
    return 1;
}

// The proxy for the protocol and host as text; "direct" for none.
std::string proxyFor(const char* server, const char* bypass, const char* protocol, const char* host)
{
    settings.server = server;
    settings.bypass = bypass;
    P<CProxyManager> manager = createObject<CProxyManager>(&querySettings);
    P<IURI> proxy = manager->getProxy(String::fromLatin1Text(protocol), String::fromLatin1Text(host));
    EXPECT_TRUE(settings.requestAsExpected);
    for (void* text : settings.handedOut) {
        // Freed: the block is no longer known.
        EXPECT_TRUE(!text || winapi::GlobalFree(text) == text) << "text not freed";
    }
    return proxy ? utf8(proxy->toString()) : "direct";
}

class ProxyManagerTest : public ::testing::Test {
protected:
    void SetUp() override { settings = Settings{}; }
};

TEST_F(ProxyManagerTest, ServerEntriesForTheProtocolWinOverEntriesForAll)
{
    struct Case {
        const char* server;
        const char* protocol;
        const char* proxy;
    };
    const Case cases[] = {
        {"http=proxy1:3128;ftp=proxy2:21", "HTTP", "tcp://proxy1:3128"},
        {"http=proxy1:3128;ftp=proxy2:21", "ftp", "tcp://proxy2:21"},
        {"http=proxy1:3128;ftp=proxy2:21", "gopher", "direct"},
        {"proxy1:8080", "http", "tcp://proxy1:8080"},
        {"proxy1:8080", "ftp", "tcp://proxy1:8080"},
        {"proxy1:8080;http=proxy2:80", "http", "tcp://proxy2:80"},
        {"proxy1:8080;http=proxy2:80", "ftp", "tcp://proxy1:8080"},
        {"http=proxy2:80;proxy1:8080", "http", "tcp://proxy2:80"},
        {"proxy1:1;proxy3:3", "http", "tcp://proxy3:3"},
        {"http=proxy1", "http", "tcp://proxy1"},
        {"http=proxy1:0", "http", "tcp://proxy1"},
        {"http=proxy1:-1", "http", "tcp://proxy1"},
        {"http=proxy1:+81", "http", "tcp://proxy1:81"},
        {"http=proxy1:82/path", "http", "tcp://proxy1:82"},
        {";;http=proxy1:83;;", "http", "tcp://proxy1:83"},
        {"", "http", "direct"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(proxyFor(c.server, nullptr, c.protocol, "example.org"), c.proxy)
            << c.server << " for " << c.protocol;
    }
}

TEST_F(ProxyManagerTest, APortWithoutDigitsIsAParseErrorAndTheTextsAreStillFreed)
{
    settings.server = "http=proxy1:abc";
    settings.bypass = "<local>";
    P<CProxyManager> manager = createObject<CProxyManager>(&querySettings);
    try {
        manager->getProxy(String("http"), String("example.org"));
        FAIL() << "no error";
    } catch (const CParseError& e) {
        EXPECT_EQ(utf8(e.getText()), "Error parsing integer.");
    }
    for (void* text : settings.handedOut) {
        EXPECT_EQ(winapi::GlobalFree(text), text) << "text not freed";
    }
}

TEST_F(ProxyManagerTest, WithoutAManualProxyOrReadableSettingsTheConnectionIsDirect)
{
    settings.flags = winapi::PROXY_TYPE_DIRECT | winapi::PROXY_TYPE_AUTO_PROXY_URL;
    EXPECT_EQ(proxyFor("http=proxy1:3128", nullptr, "http", "example.org"), "direct");
    settings.flags = winapi::PROXY_TYPE_AUTO_DETECT;
    EXPECT_EQ(proxyFor("http=proxy1:abc", nullptr, "http", "example.org"), "direct");
    settings.flags = winapi::PROXY_TYPE_PROXY;
    settings.fail = true;
    EXPECT_EQ(proxyFor("http=proxy1:3128", nullptr, "http", "example.org"), "direct");
}

TEST_F(ProxyManagerTest, BypassEntriesDecideInTheirOrder)
{
    struct Case {
        const char* bypass;
        const char* host;
        bool bypassed;
    };
    const Case cases[] = {
        {"<local>", "nas01", true},
        {"<local>", "nas01.lan", false},
        {"*.lan", "NAS01.LAN", true},
        {"*.lan", "lan", false},
        {"nas??", "nas01", true},
        {"nas??", "nas1", false},
        {"nas??", "nas012", false},
        {"*", "anything.example.org", true},
        {" <local>", "nas01", false},
        {"<LOCAL>", "nas01", false},
        {"<LOCAL>", "<local>", true},
        {"other;;*.lan", "box.lan", true},
        {"*.example.org", "example.org", false},
        {"", "nas01", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(proxyFor("proxy1:8080", c.bypass, "http", c.host),
                  c.bypassed ? "direct" : "tcp://proxy1:8080")
            << "'" << c.bypass << "' with " << c.host;
    }
}

// The matcher as the recursive rules state it.
bool referenceMatch(const char* p, const char* t)
{
    if (*p != '*') {
        if (*p == '\0') {
            return *t == '\0';
        }
        if (*t != '\0' && (*p == '?' || std::tolower(static_cast<unsigned char>(*p)) ==
                                            std::tolower(static_cast<unsigned char>(*t)))) {
            return referenceMatch(p + 1, t + 1);
        }
        return false;
    }
    if (p[1] == '\0') {
        return true;
    }
    if (*t == '\0') {
        return false;
    }
    for (; *t != '\0'; ++t) {
        if (referenceMatch(p + 1, t)) {
            return true;
        }
    }
    return false;
}

// Every string of up to `length` characters over the alphabet.
void allStrings(const std::string& alphabet, std::size_t length, std::vector<std::string>& out)
{
    out.assign(1, "");
    for (std::size_t from = 0, n = 0; n < length; ++n) {
        std::size_t to = out.size();
        for (std::size_t i = from; i < to; ++i) {
            for (char c : alphabet) {
                out.push_back(out[i] + c);
            }
        }
        from = to;
    }
}

TEST(ProxyWildcard, MatchesAsTheRecursiveRulesForEveryShortPatternAndText)
{
    std::vector<std::string> patterns;
    std::vector<std::string> texts;
    allStrings("aB*?", 5, patterns);
    allStrings("ab", 5, texts);
    int mismatches = 0;
    for (const std::string& p : patterns) {
        for (const std::string& t : texts) {
            bool expected = referenceMatch(p.c_str(), t.c_str());
            if (CProxyManager::matchesWildcard(p.c_str(), t.c_str()) != expected && ++mismatches <= 10) {
                ADD_FAILURE() << "'" << p << "' against '" << t << "' should give " << expected;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(ProxyWildcard, ManyStarsAgainstALongHostEndAtOnce)
{
    std::string stars;
    for (int i = 0; i < 40; ++i) {
        stars += "*a";
    }
    const std::string host(4096, 'a');
    // The recursive rules would try about 4096^40 ways here.
    EXPECT_FALSE(CProxyManager::isBypassed(String::fromLatin1Text(host.c_str()),
                                           {String::fromLatin1Text((stars + "b").c_str())}));
    EXPECT_TRUE(CProxyManager::isBypassed(String::fromLatin1Text(host.c_str()),
                                          {String::fromLatin1Text(stars.c_str())}));
    EXPECT_FALSE(CProxyManager::matchesWildcard(std::string(40, '*').append("b").c_str(), host.c_str()));
}

TEST(ProxyBinding, TheBindingsProxyManagerReadsTheSystemSettings)
{
    ::setenv("http_proxy", "http://user:secret@proxy.example:3128/", 1);
    ::setenv("no_proxy", "localhost,.lan", 1);
    P<net::IProxyManager> manager = orvo::win32::makeProxyManager();
    P<IURI> proxy = manager->getProxy(String("HTTP"), String("www.example.org"));
    P<IURI> bypassed = manager->getProxy(String("http"), String("box.lan"));
    P<IURI> other = manager->getProxy(String("ftp"), String("www.example.org"));
    ::unsetenv("http_proxy");
    ::unsetenv("no_proxy");
    ASSERT_TRUE(proxy);
    EXPECT_EQ(utf8(proxy->toString()), "tcp://proxy.example:3128");
    EXPECT_FALSE(bypassed);
    EXPECT_FALSE(other);
}

} // namespace
