// The HTTP client against servers of the test on 127.0.0.1: the request's
// bytes, direct and through a proxy; status lines, headers and chunked
// bodies; redirects and their limits; the request's refusals of outside
// text; credentials, time-outs and a broken proxy setting.
#include "HttpTesting.h"

#include "orvo/net/CHTTPClient.h"
#include "orvo/net/win32/CSocketError.h"

#include <string>

namespace {

using namespace orvo;
using namespace orvo::net;
using namespace httptest;
using nettest::HttpTestServer;
using nettest::ServerConnection;

class HTTPClientTest : public HttpTest {
protected:
    // The final response of a blocking exchange with the URL.
    static P<CHTTPClient> exchange(const std::string& url)
    {
        P<CHTTPClient> client = createObject<CHTTPClient>();
        client->startRequest(uri(url).get());
        EXPECT_TRUE(client->step(true));
        return client;
    }
    static std::string body(CHTTPClient* client)
    {
        std::string text;
        char buffer[256];
        std::int32_t got;
        while ((got = client->getOperation()->getResponse()->readBody(buffer, sizeof(buffer), true)) > 0) {
            text.append(buffer, static_cast<std::size_t>(got));
        }
        return text;
    }
};

TEST_F(HTTPClientTest, RequestBytesDirectAndThroughAProxy)
{
    HttpTestServer server(nettest::answerWith(nettest::okResponse("x")));
    const std::string port = std::to_string(server.port());
    exchange("http://127.0.0.1:" + port + "/pics/a.jpg?size=2#top");
    ::setenv("http_proxy", ("127.0.0.1:" + port).c_str(), 1);
    P<CHTTPClient> proxied = exchange("http://example.com/pics/a.jpg?size=2");
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[0],
              "GET /pics/a.jpg?size=2 HTTP/1.1\r\nConnection: close\r\nHost: 127.0.0.1:" + port +
                  "\r\nContent-Length: 0\r\n\r\n");
    EXPECT_EQ(server.requests()[1],
              "GET http://example.com/pics/a.jpg?size=2 HTTP/1.1\r\nConnection: close\r\n"
              "Host: example.com:80\r\nContent-Length: 0\r\n\r\n");
    EXPECT_EQ(testsupport::utf8(proxied->getResolvedAddress()->toString()), "127.0.0.1:" + port);
    // A proxy setting without a port: 8080.
    ::setenv("http_proxy", "127.0.0.1", 1);
    P<CHTTPClient> client = createObject<CHTTPClient>();
    client->startRequest(uri("http://example.com/").get());
    EXPECT_EQ(testsupport::utf8(client->getProxyUri()->toString()), "tcp://127.0.0.1:8080");
    EXPECT_EQ(testsupport::utf8(client->getTargetUri()->toString()), "tcp://example.com:80");
}

TEST_F(HTTPClientTest, StatusLines)
{
    struct Case {
        std::vector<std::string> pieces;
        int status; // -1: illegal
        std::string reason;
    };
    const std::vector<Case> cases = {
        {{"HTT", "P/1.1 2", "00 Fine an", "d dandy\r\nContent-Length: 0\r\n", "\r\n"}, 200, "Fine and dandy"},
        {{"HTTP/1.0 204\r\n\r\n"}, 204, ""},
        {{"HTTP/1.1 200x OK\r\n\r\n"}, -1, ""},
        {{"HTTP/1.1\r\n\r\n"}, -1, ""},
        {{"HTTP/1.1 OK\r\n\r\n"}, -1, ""},
    };
    for (const Case& c : cases) {
        HttpTestServer server([&](ServerConnection& connection) {
            connection.readRequest();
            for (const std::string& piece : c.pieces) {
                connection.send(piece);
                connection.pause(30);
            }
        });
        P<CHTTPClient> client = createObject<CHTTPClient>();
        client->startRequest(uri(server.url("/")).get());
        if (c.status < 0) {
            EXPECT_EQ(errorText<CParseError>([&] { client->step(true); }),
                      "The response received from the HTTP server does not have the expected format.")
                << c.pieces[0];
            continue;
        }
        ASSERT_TRUE(client->step(true));
        const P<CHTTPResponse>& response = client->getOperation()->getResponse();
        EXPECT_EQ(response->getStatus(), c.status);
        EXPECT_EQ(testsupport::utf8(response->getReasonPhrase()), c.reason);
    }
}

TEST_F(HTTPClientTest, HeadersJoinRepeatedNamesAndContinuationLines)
{
    HttpTestServer server(nettest::answerWith("HTTP/1.1 200 OK\r\nX-Test: a\r\nx-test:  b\t\r\n"
                                              "X-Long: one\r\n   two  \r\n\t\r\nNo colon here\r\n\r\n"));
    P<CHTTPClient> client = exchange(server.url("/"));
    const P<CHTTPResponse>& response = client->getOperation()->getResponse();
    EXPECT_EQ(testsupport::utf8(response->getHeader(String("X-TEST"))), "a,b");
    EXPECT_EQ(testsupport::utf8(response->getHeader(String("x-long"))), "one\r\ntwo");
    EXPECT_TRUE(response->getHeader(String("No colon here"))->isNull());
}

TEST_F(HTTPClientTest, ChunkedBodies)
{
    struct Case {
        std::string chunks;
        std::string body; // "!": illegal, "#": cut off
    };
    const std::vector<Case> cases = {
        {"5;ext\r\nhello\r\n0\r\n\r\n", "hello"},
        {"3\r\nabc\r\nA\r\n0123456789\r\n0\r\n\r\n", "abc0123456789"},
        {"00000005\r\nhello\r\n0\r\n\r\n", "!"},
        {"5\r\nhelloX\r\n0\r\n\r\n", "!"},
        {"5\r\nhello\r\n", "#"},
        {"5\r\nhel", "#"},
    };
    for (const Case& c : cases) {
        HttpTestServer server(
            nettest::answerWith("HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n" + c.chunks));
        P<CHTTPClient> client = exchange(server.url("/c"));
        ASSERT_TRUE(client->getOperation()->getResponse()->isChunked());
        if (c.body == "!") {
            EXPECT_THROW(body(client.get()), CParseError) << c.chunks;
        } else if (c.body == "#") {
            EXPECT_EQ(errorText<CEndOfStreamError>([&] { body(client.get()); }),
                      "Unexpected end of data stream (uri: '" + server.url("/c") + "').")
                << c.chunks;
        } else {
            EXPECT_EQ(body(client.get()), c.body);
            EXPECT_TRUE(client->getOperation()->getResponse()->isFinished());
        }
    }
}

TEST_F(HTTPClientTest, RedirectsToAbsoluteHttpAreFollowedOthersAreFinal)
{
    HttpTestServer target(nettest::answerWith(nettest::okResponse("moved here")));
    HttpTestServer server([&](ServerConnection& connection) {
        const std::string request = connection.readRequest();
        const std::string location = request.find("/relative") != std::string::npos ? "/elsewhere"
                                     : request.find("/ftp") != std::string::npos    ? "ftp://127.0.0.1/x"
                                                                                    : target.url("/here");
        connection.send("HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nContent-Length: 3\r\n\r\nold");
    });
    P<CHTTPClient> client = exchange(server.url("/start"));
    EXPECT_EQ(client->getOperation()->getResponse()->getStatus(), 200);
    EXPECT_EQ(body(client.get()), "moved here");
    ASSERT_EQ(client->getRedirects().size(), 1u);
    EXPECT_EQ(testsupport::utf8(client->getRedirects()[0]->toString()), target.url("/here"));
    for (const char* path : {"/relative", "/ftp"}) {
        P<CHTTPClient> final = exchange(server.url(path));
        EXPECT_EQ(final->getOperation()->getResponse()->getStatus(), 302);
        EXPECT_EQ(body(final.get()), "old");
        EXPECT_TRUE(final->getRedirects().empty());
    }
}

TEST_F(HTTPClientTest, EndlessRedirectsAndLoopsAreRefused)
{
    // /rN redirects to /r(N+1) for ever; /a and /b to each other.
    HttpTestServer server([&](ServerConnection& connection) {
        const std::string request = connection.readRequest();
        const std::string path = request.substr(4, request.find(' ', 4) - 4);
        std::string next;
        if (path == "/a") {
            next = "/b";
        } else if (path == "/b") {
            next = "/a";
        } else {
            next = "/r" + std::to_string(std::stoi(path.substr(2)) + 1);
        }
        connection.send("HTTP/1.1 301 Moved\r\nLocation: http://127.0.0.1:" + std::to_string(server.port()) +
                        next + "\r\n\r\n");
    });
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
    EXPECT_EQ(errorText<CURIError>([&] { exchange(base + "/r0"); }),
              "Too many redirects or a redirect loop at " + base + "/r11.");
    EXPECT_EQ(server.connections(), 11);
    EXPECT_EQ(errorText<CURIError>([&] { exchange(base + "/a"); }),
              "Too many redirects or a redirect loop at " + base + "/a.");
}

TEST_F(HTTPClientTest, OutsideTextNeverSplitsTheRequest)
{
    HttpTestServer server(nettest::answerWith("HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/a\r\n"
                                              " Injected: yes\r\n\r\n"));
    EXPECT_EQ(errorText<CURIError>([&] { exchange(server.url("/")); }),
              "The address /a??Injected: yes cannot be requested.");
    EXPECT_EQ(server.connections(), 1);
    // Characters that escaping does not cover.
    P<CHTTPRequest> request = createObject<CHTTPRequest>();
    request->setURI(uri("/a").get());
    request->setHeader(String("X-Test"), String("a\nb"));
    EXPECT_THROW(request->sendHead(true), CURIError);
}

TEST_F(HTTPClientTest, CredentialsReachNeitherTheProxyNorTheLog)
{
    HttpTestServer proxy(nettest::answerWith(nettest::okResponse("x")));
    ::setenv("http_proxy", ("http://proxyuser:proxysecret@127.0.0.1:" + std::to_string(proxy.port())).c_str(),
             1);
    exchange("http://user:secret@example.com/pics/a.jpg?size=2");
    ASSERT_EQ(proxy.requests().size(), 1u);
    EXPECT_EQ(proxy.requests()[0].find("secret"), std::string::npos) << proxy.requests()[0];
    EXPECT_EQ(proxy.requests()[0].find("user"), std::string::npos) << proxy.requests()[0];
    ASSERT_FALSE(log().empty());
    for (const std::string& line : log()) {
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
        EXPECT_EQ(line.find("user"), std::string::npos) << line;
    }
}

TEST_F(HTTPClientTest, ASilentServerTimesOut)
{
    setDefaultTimeouts(2000, 300);
    HttpTestServer server([](ServerConnection& connection) {
        connection.readRequest();
        connection.pause(1500);
    });
    P<CHTTPClient> client = createObject<CHTTPClient>();
    client->startRequest(uri(server.url("/")).get());
    try {
        client->step(true);
        FAIL() << "no time-out";
    } catch (const orvo::net::win32::CSocketError& error) {
        EXPECT_EQ(error.getCode(), 10060);
    }
}

TEST_F(HTTPClientTest, ABrokenProxySettingIsIgnoredOnce)
{
    HttpTestServer server(nettest::answerWith(nettest::okResponse("direct")));
    ::setenv("http_proxy", "127.0.0.1:abc", 1);
    EXPECT_EQ(fetch(server.url("/")), "direct");
    int ignored = 0;
    for (const std::string& line : log()) {
        ignored += line.find("proxy setting ignored") != std::string::npos;
    }
    EXPECT_EQ(ignored, 1);
}

TEST_F(HTTPClientTest, NonBlockingStepsReachTheSameResponse)
{
    HttpTestServer server([](ServerConnection& connection) {
        connection.readRequest();
        connection.pause(100);
        connection.send(nettest::okResponse("polled"));
    });
    P<CHTTPClient> client = createObject<CHTTPClient>();
    client->startRequest(uri(server.url("/")).get());
    int polls = 0;
    while (!client->step(false)) {
        ASSERT_LT(++polls, 100000);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GT(polls, 0);
    EXPECT_EQ(body(client.get()), "polled");
}

} // namespace
