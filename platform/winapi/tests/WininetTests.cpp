// WININET's proxy query over the environment's proxy variables.
#include "winapi/kernel32/memory.h"
#include "winapi/wininet.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using namespace winapi;

const char* const kVariables[] = {"http_proxy",  "HTTP_PROXY", "https_proxy",
                                  "HTTPS_PROXY", "no_proxy",   "NO_PROXY"};

struct Answer {
    DWORD flags = 0;
    bool serverSet = false;
    std::string server;
    bool bypassSet = false;
    std::string bypass;
};

// Asks for server, bypass and flags as the proxy manager does, then frees the
// texts with GlobalFree.
Answer query()
{
    INTERNET_PER_CONN_OPTIONA options[3] = {};
    options[0].dwOption = INTERNET_PER_CONN_PROXY_SERVER;
    options[1].dwOption = INTERNET_PER_CONN_PROXY_BYPASS;
    options[2].dwOption = INTERNET_PER_CONN_FLAGS;
    INTERNET_PER_CONN_OPTION_LISTA list{};
    list.dwSize = sizeof(list);
    list.dwOptionCount = 3;
    list.pOptions = options;
    DWORD length = sizeof(list);
    Answer answer;
    EXPECT_TRUE(InternetQueryOptionA(nullptr, INTERNET_OPTION_PER_CONNECTION_OPTION, &list, &length));
    answer.flags = options[2].Value.dwValue;
    for (int i = 0; i < 2; ++i) {
        LPSTR text = options[i].Value.pszValue;
        if (!text)
            continue;
        (i == 0 ? answer.serverSet : answer.bypassSet) = true;
        (i == 0 ? answer.server : answer.bypass) = text;
        EXPECT_EQ(GlobalFree(text), nullptr);
    }
    return answer;
}

class WininetProxyTest : public ::testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear()
    {
        for (const char* name : kVariables)
            ::unsetenv(name);
    }
    static void set(const char* name, const char* value) { ::setenv(name, value, 1); }
};

TEST_F(WininetProxyTest, VariablesGiveServerBypassAndFlagsWithoutCredentials)
{
    set("http_proxy", "http://user:secret@proxy.example:3128/");
    set("HTTPS_PROXY", "proxy2:8443");
    set("no_proxy", "localhost,.lan,example.org");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Answer answer = query();
    const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer.server, "http=proxy.example:3128;https=proxy2:8443");
    EXPECT_EQ(answer.bypass, "localhost;*.lan;example.org;*.example.org");
    EXPECT_EQ(answer.flags, PROXY_TYPE_PROXY | PROXY_TYPE_DIRECT);
    EXPECT_EQ(answer.server.find("secret"), std::string::npos);
    EXPECT_EQ(answer.server.find("user"), std::string::npos);
    EXPECT_EQ(out.find("secret"), std::string::npos);
}

TEST_F(WininetProxyTest, NoVariablesMeanADirectConnection)
{
    Answer answer = query();
    EXPECT_EQ(answer.flags, PROXY_TYPE_DIRECT);
    EXPECT_FALSE(answer.serverSet);
    EXPECT_FALSE(answer.bypassSet);
}

TEST_F(WininetProxyTest, ValueFormsOfAProxyVariable)
{
    struct Case {
        const char* value;
        const char* server; // null: no server text
    };
    const Case cases[] = {
        {"proxy1:8080", "http=proxy1:8080"},
        {"http://proxy1", "http=proxy1"},
        {"http://proxy1:/", "http=proxy1"},
        {"  http://proxy1:81/path?q  ", "http=proxy1:81"},
        {"socks5://a@b@proxy1:82", "http=proxy1:82"},
        {"http://user:pa:ss@proxy1", "http=proxy1"},
        {"http://", nullptr},
        {"http://user@:8080", nullptr},
        {"proxy one:80", nullptr},
        {"proxy1:80;ftp=other:21", nullptr},
    };
    for (const Case& c : cases) {
        set("http_proxy", c.value);
        Answer answer = query();
        if (c.server) {
            EXPECT_EQ(answer.server, c.server) << c.value;
            EXPECT_EQ(answer.flags, PROXY_TYPE_PROXY | PROXY_TYPE_DIRECT) << c.value;
        } else {
            EXPECT_FALSE(answer.serverSet) << c.value << " gave " << answer.server;
            EXPECT_EQ(answer.flags, PROXY_TYPE_DIRECT) << c.value;
        }
    }
}

TEST_F(WininetProxyTest, LowerCaseVariablesWinAndBypassEntriesAreTrimmed)
{
    set("http_proxy", "lower:1");
    set("HTTP_PROXY", "upper:2");
    set("NO_PROXY", " * , ,.a.lan,\tb , 127.0.0.1,c.d");
    Answer answer = query();
    EXPECT_EQ(answer.server, "http=lower:1");
    EXPECT_EQ(answer.bypass, "*;*.a.lan;b;127.0.0.1;c.d;*.c.d");
}

TEST_F(WininetProxyTest, BadRequestsFailAndHandNothingOut)
{
    INTERNET_PER_CONN_OPTIONA options[2] = {};
    options[0].dwOption = INTERNET_PER_CONN_FLAGS;
    options[1].dwOption = INTERNET_PER_CONN_AUTOCONFIG_URL;
    INTERNET_PER_CONN_OPTION_LISTA list{};
    list.dwSize = sizeof(list);
    list.dwOptionCount = 2;
    list.pOptions = options;
    DWORD length = sizeof(list);
    EXPECT_FALSE(InternetQueryOptionA(nullptr, INTERNET_OPTION_PER_CONNECTION_OPTION, &list, &length));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(list.dwOptionError, 1u);
    EXPECT_EQ(options[0].Value.dwValue, 0u);

    list.dwOptionCount = 1;
    EXPECT_FALSE(InternetQueryOptionA(nullptr, 74, &list, &length));
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_INVALID_OPTION);
    int session = 0;
    EXPECT_FALSE(InternetQueryOptionA(&session, INTERNET_OPTION_PER_CONNECTION_OPTION, &list, &length));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    length = 20;
    EXPECT_FALSE(InternetQueryOptionA(nullptr, INTERNET_OPTION_PER_CONNECTION_OPTION, &list, &length));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(length, sizeof(list));
    list.dwSize = 20;
    EXPECT_FALSE(InternetQueryOptionA(nullptr, INTERNET_OPTION_PER_CONNECTION_OPTION, &list, &length));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

} // namespace
