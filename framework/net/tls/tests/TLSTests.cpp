// HTTPS over verified TLS against servers of the test on 127.0.0.1 with
// certificates the suite makes: the good certificate, each kind of bad one,
// old protocol versions, the server name, a CONNECT proxy and redirects
// between "http" and "https".
#include "../../http/tests/HttpTesting.h"

#include "orvo/net/CHTTPClient.h"
#include "orvo/net/CTLSConnection.h"
#include "orvo/net/CTLSError.h"
#include "testsupport/TempDir.h"

#include <nettest/TestCertificates.h>

#include <openssl/ssl.h>

#include <unistd.h>

#include <memory>
#include <string>

namespace {

using namespace orvo;
using namespace orvo::net;
using namespace httptest;
using nettest::HttpTestServer;
using nettest::ServerConnection;
using nettest::TlsSettings;

class TLSTest : public HttpTest {
protected:
    // One set of certificates serves the whole suite. The folder comes first because the
    // certificates are made under its path, and the CA file can be named as trusted only once they
    // exist.
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<testsupport::TempDir>();
        s_certificates = std::make_unique<nettest::TestCertificates>(s_folder->path().string());
        setTrustedCertificatesFile(String::fromUTF8(s_certificates->caFile().data(),
                                                    static_cast<int>(s_certificates->caFile().size())));
    }
    static void TearDownTestSuite()
    {
        // Undone in reverse order: the trust setting stops naming the CA file before the
        // certificates and their folder are let go.
        setTrustedCertificatesFile(String(""));
        s_certificates.reset();
        s_folder.reset();
    }
    static TlsSettings settings(const nettest::Identity& identity, int minVersion = 0, int maxVersion = 0)
    {
        return TlsSettings{identity.certificateFile, identity.keyFile, minVersion, maxVersion};
    }
    // Usable only between SetUpTestSuite and TearDownTestSuite; before and after, the pointer is
    // null.
    static const nettest::TestCertificates& certificates() { return *s_certificates; }
    // Addresses the server by name, so the name check and SNI come into play.
    static std::string local(const HttpTestServer& server, const std::string& path)
    {
        return "https://localhost:" + std::to_string(server.port()) + path;
    }

private:
    static inline std::unique_ptr<testsupport::TempDir> s_folder;
    static inline std::unique_ptr<nettest::TestCertificates> s_certificates;
};

TEST_F(TLSTest, TheGoodCertificateGivesTheBodyByNameAndByAddress)
{
    const TlsSettings tls = settings(certificates().good());
    HttpTestServer server(nettest::answerWith(nettest::okResponse("secret picture")), &tls);
    EXPECT_EQ(fetch(local(server, "/photo.jpg")), "secret picture");
    EXPECT_EQ(fetch(server.url("/photo.jpg")), "secret picture");
    ASSERT_EQ(server.requests().size(), 2u);
    // The whole request is compared, so a change in header order or an added header fails here.
    // The Host header carries the port because it is not 443, the default for "https".
    EXPECT_EQ(server.requests()[0], "GET /photo.jpg HTTP/1.1\r\nConnection: close\r\nHost: localhost:" +
                                        std::to_string(server.port()) + "\r\nContent-Length: 0\r\n\r\n");
    // SNI carries the name, never an address.
    EXPECT_EQ(server.serverNames(), (std::vector<std::string>{"localhost", ""}));
}

TEST_F(TLSTest, BadCertificatesAndOldVersionsFailWithTheirReasons)
{
    struct Case {
        const char* what;
        TlsSettings tls;
        std::string reason; // empty: any
    };
    // Reasons are compared as whole strings, so other wording from the TLS library fails the row.
    // The last row uses the good certificate, which leaves the protocol version as the only cause
    // of failure.
    const std::vector<Case> cases = {
        {"another name", settings(certificates().otherName()), "hostname mismatch"},
        {"self-signed", settings(certificates().selfSigned()), "self-signed certificate"},
        {"expired", settings(certificates().expired()), "certificate has expired"},
        {"TLS 1.1", settings(certificates().good(), TLS1_1_VERSION, TLS1_1_VERSION), ""},
    };
    for (const Case& c : cases) {
        HttpTestServer server(nettest::answerWith(nettest::okResponse("never")), &c.tls);
        try {
            fetch(local(server, "/"));
            ADD_FAILURE() << c.what << ": no error";
        } catch (const CTLSError& error) {
            // Checked even for a row that expects any reason, since an empty one would leave a gap
            // in the message compared below.
            const std::string reason = testsupport::utf8(error.getReason());
            if (!c.reason.empty()) {
                EXPECT_EQ(reason, c.reason) << c.what;
            }
            EXPECT_FALSE(reason.empty()) << c.what;
            EXPECT_EQ(testsupport::utf8(error.getText()),
                      "The secure connection to localhost failed: " + reason + ".");
        }
        // The failure must come during the handshake, before the client has sent any part of its
        // HTTP request.
        EXPECT_TRUE(server.requests().empty()) << c.what;
    }
}

TEST_F(TLSTest, AnHttpsProxyTunnelsWithConnect)
{
    const TlsSettings tls = settings(certificates().good());
    HttpTestServer origin(nettest::answerWith(nettest::okResponse("through the tunnel")), &tls);
    // The proxy itself speaks plain HTTP. It reaches the origin before answering 200, then passes
    // bytes both ways, so the TLS handshake runs between client and origin through the tunnel.
    HttpTestServer proxy([&](ServerConnection& connection) {
        connection.readRequest();
        const int upstream = nettest::connectLoopback(origin.port());
        connection.send("HTTP/1.1 200 Connection established\r\n\r\n");
        nettest::relay(connection.descriptor(), upstream);
        ::close(upstream);
    });
    ::setenv("https_proxy", ("127.0.0.1:" + std::to_string(proxy.port())).c_str(), 1);
    EXPECT_EQ(fetch(local(origin, "/photo.jpg")), "through the tunnel");
    const std::string authority = "localhost:" + std::to_string(origin.port());
    ASSERT_EQ(proxy.requests().size(), 1u);
    EXPECT_EQ(proxy.requests()[0], "CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority + "\r\n\r\n");
    ASSERT_EQ(origin.requests().size(), 1u);
    // The 21 characters are exactly "GET /photo.jpg HTTP/1": inside the tunnel the origin gets a
    // plain path, not a full URL.
    EXPECT_EQ(origin.requests()[0].substr(0, 21), "GET /photo.jpg HTTP/1");
}

TEST_F(TLSTest, AProxyThatRefusesTheTunnelIsAnHttpError)
{
    HttpTestServer proxy(nettest::answerWith("HTTP/1.1 407 Proxy Authentication Required\r\n\r\n"));
    ::setenv("https_proxy", ("127.0.0.1:" + std::to_string(proxy.port())).c_str(), 1);
    // Port 1 is only named in the CONNECT request. The error must give the proxy's address and
    // status, not the origin's.
    EXPECT_EQ(errorText<CURIError>([] { fetch("https://localhost:1/"); }),
              "HTTP error 407 (127.0.0.1:" + std::to_string(proxy.port()) +
                  "): Proxy Authentication Required");
}

TEST_F(TLSTest, RedirectsGoUpToHttpsButNeverDown)
{
    const TlsSettings tls = settings(certificates().good());
    HttpTestServer plain(nettest::answerWith(nettest::okResponse("plain")));
    // The servers are made in the order plain, secure, up, because each redirect needs the port of
    // its target.
    HttpTestServer secure(
        [&](ServerConnection& connection) {
            const std::string request = connection.readRequest();
            // The refused redirect carries the four-byte body "stay", so the 302 is a complete
            // response of its own.
            if (request.find("/down") != std::string::npos) {
                connection.send("HTTP/1.1 302 Found\r\nLocation: " + plain.url("/") +
                                "\r\nContent-Length: 4\r\n\r\nstay");
            } else {
                connection.send(nettest::okResponse("secure"));
            }
        },
        &tls);
    HttpTestServer up(
        nettest::answerWith("HTTP/1.1 301 Moved\r\nLocation: " + local(secure, "/up") + "\r\n\r\n"));
    EXPECT_EQ(fetch(up.url("/")), "secure");
    P<CHTTPClient> client = createObject<CHTTPClient>();
    // Driven by hand instead of through fetch, so that the status and the list of redirects can be
    // examined.
    client->startRequest(uri(local(secure, "/down")).get());
    ASSERT_TRUE(client->step(true));
    EXPECT_EQ(client->getOperation()->getResponse()->getStatus(), 302);
    EXPECT_TRUE(client->getRedirects().empty());
    // The decisive check: the client never contacted the "http" target.
    EXPECT_TRUE(plain.requests().empty());
}

TEST_F(TLSTest, TheConnectionStepsItsHandshakeWithoutBlocking)
{
    const TlsSettings tls = settings(certificates().good());
    HttpTestServer server(nettest::answerWith(nettest::okResponse("polled")), &tls);
    P<CHTTPClient> client = createObject<CHTTPClient>();
    client->startRequest(uri(local(server, "/")).get());
    // Each step returns without waiting, so the loop sleeps 1 ms between polls. After 100000
    // unfinished polls, at least 100 seconds, the test fails instead of hanging.
    for (int polls = 0; !client->step(false); ++polls) {
        ASSERT_LT(polls, 100000);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(client->getOperation()->getResponse()->getStatus(), 200);
}

} // namespace
