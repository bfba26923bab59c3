// The HTTP input stream against servers of the test on 127.0.0.1: its slots
// before, during and after the exchange, HTTP errors, sizes, closed streams,
// truncated bodies, and a picture that wx decodes.
#include "HttpTesting.h"

#include "orvo/net/CHTTPError.h"
#include "orvo/net/win32/CSocketError.h"
#include "winapi/winsock2.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <wx/image.h>
#include <wx/mstream.h>

#include <string>

namespace {

using namespace orvo;
using namespace orvo::net;
using namespace httptest;
using nettest::HttpTestServer;
using nettest::ServerConnection;

using HTTPInStreamTest = HttpTest;

P<CHTTPInStream> open(const std::string& url)
{
    return createObject<CHTTPInStream>(uri(url).get());
}

TEST_F(HTTPInStreamTest, OnlyHttpAndHttpsAreOpened)
{
    EXPECT_EQ(errorText<CURITypeNotSupportedError>([] { open("ftp://127.0.0.1/a"); }),
              "This type of URI ('ftp://127.0.0.1/a') is not supported.");
}

int lookupFails(const char*, winapi::u_long*, int, int* count)
{
    *count = 0;
    return EAI_NONAME;
}

TEST_F(HTTPInStreamTest, AnUnreachableHostFailsAtTheFirstRead)
{
    // A port that was handed out and taken back: nobody listens there.
    const int listener = ::socket(PF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ::sockaddr_in address{};
    address.sin_family = PF_INET;
    address.sin_addr.s_addr = ::htonl(0x7F000001u);
    ::bind(listener, reinterpret_cast<::sockaddr*>(&address), sizeof(address));
    ::socklen_t length = sizeof(address);
    ::getsockname(listener, reinterpret_cast<::sockaddr*>(&address), &length);
    ::close(listener);
    P<CHTTPInStream> refused = open("http://127.0.0.1:" + std::to_string(::ntohs(address.sin_port)) + "/x");
    char byte;
    try {
        refused->read(&byte, 1);
        FAIL() << "no error";
    } catch (const orvo::net::win32::CSocketError& error) {
        EXPECT_EQ(error.getCode(), 10061);
    }
    winapi::setHostLookupForTesting(&lookupFails);
    P<CHTTPInStream> unknown = open("http://nohost.example/x");
    EXPECT_EQ(errorText<CURIError>([&] { unknown->read(&byte, 1); }),
              "The adress tcp://nohost.example:80 could'nt be resolved.");
    // The stream stays usable: the next read tries again.
    EXPECT_THROW(unknown->read(&byte, 1), CURIError);
    winapi::setHostLookupForTesting(nullptr);
}

TEST_F(HTTPInStreamTest, ErrorAnswersThrowOnEveryReadingCall)
{
    HttpTestServer server(
        nettest::answerWith("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found"));
    const std::string expected =
        "HTTP error 404 (127.0.0.1:" + std::to_string(server.port()) + "): Not Found";
    P<CHTTPInStream> stream = open(server.url("/missing.png"));
    char buffer[16];
    EXPECT_EQ(errorText<CHTTPError>([&] { stream->read(buffer, 16); }), expected);
    EXPECT_EQ(errorText<CHTTPError>([&] { stream->readAvailable(buffer, 16); }), expected);
    EXPECT_EQ(errorText<CHTTPError>([&] { stream->isAtEnd(); }), expected);
    try {
        stream->skip(4);
        FAIL() << "no error";
    } catch (const CHTTPError& error) {
        EXPECT_EQ(error.getStatus(), 404);
        EXPECT_EQ(testsupport::utf8(error.getURI()->toString()), server.url("/missing.png"));
    }
    EXPECT_EQ(testsupport::utf8(stream->getURI()->toString()), server.url("/missing.png"));
    stream->close();
    EXPECT_TRUE(stream->isClosed());
}

TEST_F(HTTPInStreamTest, AClosedStreamNamesItsURI)
{
    HttpTestServer server(nettest::answerWith(nettest::okResponse("abc")));
    P<CHTTPInStream> stream = open(server.url("/x"));
    stream->close();
    char buffer[4];
    EXPECT_EQ(errorText<CStreamClosedError>([&] { stream->read(buffer, 4); }),
              "The stream has been closed (uri: '" + server.url("/x") + "').");
    EXPECT_THROW(stream->getSize(), CStreamClosedError);
    EXPECT_THROW(stream->isAtEnd(), CStreamClosedError);
    EXPECT_EQ(testsupport::utf8(stream->getURI()->toString()), server.url("/x"));
}

TEST_F(HTTPInStreamTest, ReadFullyPastTheEndKeepsTheBytesRead)
{
    HttpTestServer server(nettest::answerWith(nettest::okResponse(std::string(60, 'b'))));
    P<CHTTPInStream> stream = open(server.url("/sixty"));
    EXPECT_FALSE(stream->isAtEnd());
    char buffer[100];
    EXPECT_EQ(errorText<CEndOfStreamError>([&] { stream->readFully(buffer, 100); }),
              "Unexpected end of data stream (uri: '" + server.url("/sixty") + "').");
    EXPECT_EQ(stream->getPosition(), 60);
    EXPECT_TRUE(stream->isAtEnd());
}

TEST_F(HTTPInStreamTest, SizeComesFromContentLength)
{
    struct Case {
        std::string header;
        std::int64_t size;
        std::string body;
    };
    const std::vector<Case> cases = {
        {"Content-Length:  1234 \r\n", 1234, std::string(1234, 's')},
        {"", -1, "abc"},
        {"Content-Length:\r\n", -1, "abc"},
        {"Content-Length: -5\r\n", -1, "abc"},
        {"Content-Length: 12x\r\n", -1, "abc"},
    };
    for (const Case& c : cases) {
        HttpTestServer server([&](ServerConnection& connection) {
            connection.readRequest();
            connection.pause(200);
            connection.send("HTTP/1.1 200 OK\r\n" + c.header + "\r\n" + c.body);
        });
        P<CHTTPInStream> stream = open(server.url("/"));
        EXPECT_EQ(stream->getSize(), -1) << "before the head";
        char byte;
        stream->read(&byte, 1);
        EXPECT_EQ(stream->getSize(), c.size) << c.header;
    }
}

TEST_F(HTTPInStreamTest, AHeadAndACloseIsAnEmptyBody)
{
    HttpTestServer server(nettest::answerWith("HTTP/1.1 200 OK\r\n\r\n"));
    P<CHTTPInStream> stream = open(server.url("/"));
    char buffer[16];
    EXPECT_EQ(stream->read(buffer, 16), 0);
    EXPECT_TRUE(stream->isAtEnd());
}

TEST_F(HTTPInStreamTest, ShortBodiesAreErrorsNotSuccess)
{
    // "Content-Length: 1000" with 600 bytes, then the close.
    HttpTestServer server(
        nettest::answerWith("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + std::string(600, 'c')));
    P<CHTTPInStream> stream = open(server.url("/cut.jpg"));
    std::vector<char> buffer(2000);
    EXPECT_EQ(stream->read(buffer.data(), 2000), 600);
    EXPECT_FALSE(stream->isAtEnd());
    EXPECT_EQ(errorText<CEndOfStreamError>([&] { stream->read(buffer.data(), 2000); }),
              "Unexpected end of data stream (uri: '" + server.url("/cut.jpg") + "').");
}

TEST_F(HTTPInStreamTest, ALongHeadIsIllegal)
{
    std::string head = "HTTP/1.1 200 OK\r\n";
    while (head.size() < 70 * 1024) {
        head += "X-Filler: " + std::string(100, 'f') + "\r\n";
    }
    HttpTestServer server(nettest::answerWith(head + "\r\n"));
    P<CHTTPInStream> stream = open(server.url("/"));
    char byte;
    EXPECT_THROW(stream->read(&byte, 1), CParseError);
}

TEST_F(HTTPInStreamTest, SkipsAndReadsMoveThePosition)
{
    std::string body;
    for (int i = 0; i < 3000; ++i) {
        body += static_cast<char>('a' + i % 26);
    }
    HttpTestServer server(nettest::answerWith(nettest::okResponse(body)));
    P<CHTTPInStream> stream = open(server.url("/"));
    EXPECT_EQ(stream->skip(2500), 2500);
    char buffer[10];
    stream->readFully(buffer, 10);
    EXPECT_EQ(std::string(buffer, 10), body.substr(2500, 10));
    EXPECT_EQ(stream->skip(1000), 490);
    EXPECT_EQ(stream->getPosition(), 3000);
    EXPECT_TRUE(stream->isAtEnd());
    EXPECT_THROW(stream->skipFully(1), CEndOfStreamError);
}

TEST_F(HTTPInStreamTest, APictureReadThroughTheStreamDecodes)
{
    wxImage::AddHandler(new wxPNGHandler);
    wxImage picture(320, 200);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            picture.SetRGB(x, y, static_cast<unsigned char>(x), static_cast<unsigned char>(y), 128);
        }
    }
    wxMemoryOutputStream png;
    ASSERT_TRUE(picture.SaveFile(png, wxBITMAP_TYPE_PNG));
    std::string bytes(png.GetLength(), '\0');
    png.CopyTo(bytes.data(), bytes.size());
    HttpTestServer server(nettest::answerWith(nettest::okResponse(bytes, "image/png")));

    P<CHTTPInStream> stream = open(server.url("/photo.png"));
    const std::string received = readAll(stream.get(), 1000);
    EXPECT_EQ(stream->getSize(), static_cast<std::int64_t>(bytes.size()));
    wxMemoryInputStream input(received.data(), received.size());
    wxImage decoded(input, wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(decoded.IsOk());
    EXPECT_EQ(decoded.GetWidth(), 320);
    EXPECT_EQ(decoded.GetHeight(), 200);
    EXPECT_EQ(decoded.GetRed(100, 50), 100);
    EXPECT_EQ(decoded.GetGreen(100, 50), 50);
}

TEST_F(HTTPInStreamTest, ReadAvailablePollsUntilTheBodyIsThere)
{
    HttpTestServer server([](ServerConnection& connection) {
        connection.readRequest();
        connection.pause(100);
        connection.send("HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\nfirst");
        connection.pause(100);
        connection.send("end");
    });
    P<CHTTPInStream> stream = open(server.url("/"));
    std::string body;
    char buffer[16];
    for (int polls = 0; !stream->isAtEnd() && polls < 100000; ++polls) {
        body.append(buffer, static_cast<std::size_t>(stream->readAvailable(buffer, sizeof(buffer))));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(body, "firstend");
}

} // namespace
