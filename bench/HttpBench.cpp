// The HTTP client against plain calls, in the same run, with a server thread
// on 127.0.0.1 (certificates made at start in a temporary folder):
//
// http_read: 256 MiB with "Content-Length" read through CHTTPInStream::read
//   in 16 KiB blocks, against a POSIX client that sends the same request and
//   recvs to the close.
// https_read: the same over TLS, against an OpenSSL client (SSL_read) with
//   the same checks of the certificate.
// chunked_read: the same body in 16 KiB chunks against the identity body,
//   both through the client.
//
// Prints "<name> <ms> <peer ms> <ratio>" per line; best of the rounds.
//
//   http_bench [--rounds N] [--mebibytes N]
#include <sys/socket.h>
#include <unistd.h>

#include "orvo/URI.h"
#include "orvo/net/CHTTPInStream.h"
#include "orvo/net/CTLSConnection.h"

#include <nettest/HttpTestServer.h>
#include <nettest/TestCertificates.h>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// This equals hexadecimal 4000, the size written in the chunk heads of serve, so the two must
// change together.
constexpr int kBlock = 16 * 1024;

// Kept a whole number of MiB, because serve sends the body in 1 MiB steps and has to stop exactly
// at the announced length. The server threads read it, so main sets it before they start.
std::size_t g_bytes = 256u << 20;

double millis(const std::function<std::size_t()>& run, bool& ok)
{
    const auto start = Clock::now();
    // The run stands left of the && so that it still takes place after an earlier failure. Once
    // false, ok stays false for the rest of the rounds.
    ok = run() == g_bytes && ok;
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Serves g_bytes: "/identity" with "Content-Length", "/chunked" in 16 KiB
// chunks.
void serve(nettest::ServerConnection& connection)
{
    const std::string request = connection.readRequest();
    const bool chunked = request.find("/chunked") != std::string::npos;
    std::string block(1 << 20, 'v');
    if (chunked) {
        connection.send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
        // One complete chunk: the size in hexadecimal (4000 is 16384, the value of kBlock), the
        // data, and the line end that closes it.
        std::string chunk = "4000\r\n" + std::string(kBlock, 'v') + "\r\n";
        std::string run;
        // Joins 64 chunks into one send, so that each send carries 1 MiB of body plus 64 * 8 = 512
        // bytes of framing.
        for (int i = 0; i < (1 << 20) / kBlock; ++i) {
            run += chunk;
        }
        // Counts body bytes only; the framing is left out, as the reading client leaves it out of
        // its total.
        for (std::size_t sent = 0; sent < g_bytes; sent += 1 << 20) {
            connection.send(run);
        }
        // The chunk of size zero is what tells the client that the body is complete.
        connection.send("0\r\n\r\n");
        return;
    }
    connection.send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(g_bytes) + "\r\n\r\n");
    for (std::size_t sent = 0; sent < g_bytes; sent += block.size()) {
        connection.send(block);
    }
}

// Takes a block shorter than kBlock as the end of the body. The body is a multiple of 16 KiB, so
// the end shows only in one more read after the last full block. Creating the stream falls within
// the measured time, as connecting does for the peers.
std::size_t readThroughStream(const std::string& url)
{
    orvo::P<orvo::IURI> uri = orvo::createObject<orvo::CURI>(orvo::String::fromLatin1Text(url.c_str()));
    orvo::P<orvo::net::CHTTPInStream> stream = orvo::createObject<orvo::net::CHTTPInStream>(uri.get());
    std::vector<char> buffer(kBlock);
    std::size_t total = 0;
    for (;;) {
        const std::int32_t got = stream->read(buffer.data(), kBlock);
        total += static_cast<std::size_t>(got);
        if (got < kBlock) {
            return total;
        }
    }
}

std::string requestFor(int port, const std::string& host)
{
    // "Connection: close" matters to the peers, which don't parse the length and read until the
    // connection ends.
    return "GET /identity HTTP/1.1\r\nConnection: close\r\nHost: " + host + ":" + std::to_string(port) +
           "\r\nContent-Length: 0\r\n\r\n";
}

// The body bytes after the head of everything received.
std::size_t bodyOf(std::size_t received, std::size_t headBytes)
{
    // The guard keeps the unsigned subtraction from wrapping when the reply was cut off within the
    // head. The 0 then fails the byte check in millis.
    return received > headBytes ? received - headBytes : 0;
}

// Counts head and body together and takes the known head size off at the end. At 256 MiB the head
// has 46 bytes, so 268435502 received bytes give 268435456.
std::size_t plainRead(int port, std::size_t headBytes)
{
    const int fd = nettest::connectLoopback(port);
    const std::string request = requestFor(port, "127.0.0.1");
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::vector<char> buffer(kBlock);
    std::size_t total = 0;
    ssize_t got;
    // Both an orderly close (0) and an error (-1) end the loop; an incomplete body shows up as a
    // wrong total.
    while ((got = ::recv(fd, buffer.data(), buffer.size(), 0)) > 0) {
        total += static_cast<std::size_t>(got);
    }
    ::close(fd);
    return bodyOf(total, headBytes);
}

// Builds a new context for every call, so each round pays for the setup and a handshake with no
// session carried over from the round before.
std::size_t opensslRead(int port, const std::string& caFile, std::size_t headBytes)
{
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    SSL_CTX_set_default_verify_paths(context);
    SSL_CTX_load_verify_locations(context, caFile.c_str(), nullptr);
    // With this mode a certificate that fails the check makes SSL_connect fail; the total then
    // stays 0 and the round counts as failed.
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    // Lets a close without a TLS close_notify count as a normal end. The byte count still reveals
    // a body that was cut short.
    SSL_CTX_set_options(context, SSL_OP_IGNORE_UNEXPECTED_EOF);
    SSL* ssl = SSL_new(context);
    // Sets the name the certificate must carry; the next call only sends that name to the server
    // in the handshake.
    SSL_set1_host(ssl, "localhost");
    SSL_set_tlsext_host_name(ssl, "localhost");
    const int fd = nettest::connectLoopback(port);
    SSL_set_fd(ssl, fd);
    std::size_t total = 0;
    if (SSL_connect(ssl) == 1) {
        const std::string request = requestFor(port, "localhost");
        SSL_write(ssl, request.data(), static_cast<int>(request.size()));
        std::vector<char> buffer(kBlock);
        int got;
        while ((got = SSL_read(ssl, buffer.data(), kBlock)) > 0) {
            total += static_cast<std::size_t>(got);
        }
    }
    // OpenSSL keeps its error queue per thread, and an entry left here could be taken for an error
    // of a later TLS call in this thread.
    ERR_clear_error();
    // SSL_set_fd doesn't hand over ownership of the socket, so it is closed separately below.
    SSL_free(ssl);
    SSL_CTX_free(context);
    ::close(fd);
    return bodyOf(total, headBytes);
}

void report(const char* name, double ms, double peerMs)
{
    std::printf("%s %.1f %.1f %.2f\n", name, ms, peerMs, ms / peerMs);
}

} // namespace

int main(int argc, char** argv)
{
    int rounds = 3;
    // Options are read in pairs: a last argument without a value is ignored, and so is a pair with
    // an unknown name.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--rounds") == 0) {
            // atoi gives 0 for text that isn't a number, which the lower bound turns into one
            // round.
            rounds = std::max(1, std::atoi(argv[i + 1]));
        } else if (std::strcmp(argv[i], "--mebibytes") == 0) {
            g_bytes = static_cast<std::size_t>(std::max(1, std::atoi(argv[i + 1]))) << 20;
        }
    }
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("velmora-http-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    bool ok = true;
    {
        // Declared before the servers and so destroyed after them; the enclosing block ends before
        // the folder with the certificate files is removed.
        const nettest::TestCertificates certificates(folder.string());
        orvo::net::setTrustedCertificatesFile(orvo::String::fromLatin1Text(certificates.caFile().c_str()));
        const nettest::TlsSettings tls{certificates.good().certificateFile, certificates.good().keyFile};
        nettest::HttpTestServer plain(&serve);
        nettest::HttpTestServer secure(&serve, &tls);
        // Must match the identity head in serve byte for byte, since the peers subtract this size
        // without looking at the head.
        const std::size_t headBytes =
            std::string("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(g_bytes) + "\r\n\r\n").size();
        const std::string identity = plain.url("/identity");
        const std::string chunked = plain.url("/chunked");
        const std::string secureUrl = "https://localhost:" + std::to_string(secure.port()) + "/identity";

        // Even slots hold the client's times and odd slots those of its peer; the huge start value
        // gives way to the first measurement.
        double best[6] = {1e30, 1e30, 1e30, 1e30, 1e30, 1e30};
        for (int round = 0; round < rounds; ++round) {
            best[0] = std::min(best[0], millis([&] { return readThroughStream(identity); }, ok));
            best[1] = std::min(best[1], millis([&] { return plainRead(plain.port(), headBytes); }, ok));
            best[2] = std::min(best[2], millis([&] { return readThroughStream(secureUrl); }, ok));
            best[3] = std::min(
                best[3],
                millis([&] { return opensslRead(secure.port(), certificates.caFile(), headBytes); }, ok));
            best[4] = std::min(best[4], millis([&] { return readThroughStream(chunked); }, ok));
            // Measures the identity body again instead of reusing slot 0, so that the chunked read
            // is compared with a run right next to it.
            best[5] = std::min(best[5], millis([&] { return readThroughStream(identity); }, ok));
        }
        report("http_read", best[0], best[1]);
        report("https_read", best[2], best[3]);
        report("chunked_read", best[4], best[5]);
        orvo::net::setTrustedCertificatesFile(orvo::String(""));
    }
    std::filesystem::remove_all(folder);
    // The result lines are printed even after a failed read; only the exit status and this message
    // tell that they don't count.
    if (!ok) {
        std::fprintf(stderr, "http_bench: a read did not deliver every byte\n");
        return 1;
    }
    return 0;
}
