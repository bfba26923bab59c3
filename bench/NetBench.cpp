// The socket layer against plain calls, in the same run:
//
// socket_read: 256 MiB that a server thread sends over 127.0.0.1, read
//   through CSocketInStream::read in 64 KiB blocks, against a plain blocking
//   recv loop over a connection to the same server. Best of the rounds.
// wildcard: 10,000 bypass checks of a pattern with forty "*" against a host
//   of 4096 characters, against as many checks of "*.lan".
//
// Prints "<name> <ms> <plain ms> <ratio>" per line.
//
//   net_bench [--rounds N] [--mebibytes N]
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "orvo/net/CTCPAddress.h"
#include "orvo/net/win32/CProxyManager.h"
#include "orvo/net/win32/CTCPConnectionFactory.h"
#include "orvo/net/win32/CWSAStartup.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint32_t kLoopback = 0x7F000001;
constexpr std::size_t kBlock = 64 * 1024;

// Returns the time of one run and folds its result into ok. run() stands on the left of &&, so it
// is executed even after an earlier failure, and a failure once recorded is never cleared.
double millis(const std::function<bool()>& run, bool& ok)
{
    const auto start = Clock::now();
    ok = run() && ok;
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Accepts one connection, sends `bytes` bytes in 64 KiB writes and closes.
class Sender {
public:
    // The port is left at 0, so the system picks a free one and getsockname reads it back. The
    // socket listens before the thread starts, so a client can connect as soon as the constructor
    // returns, even if accept4 has not been reached yet.
    explicit Sender(std::size_t bytes) : m_bytes(bytes)
    {
        m_listener = ::socket(PF_INET, ::SOCK_STREAM | SOCK_CLOEXEC, 0);
        ::sockaddr_in address{};
        address.sin_family = PF_INET;
        address.sin_addr.s_addr = ::htonl(kLoopback);
        ::bind(m_listener, reinterpret_cast<::sockaddr*>(&address), sizeof(address));
        ::listen(m_listener, 4);
        ::socklen_t length = sizeof(address);
        ::getsockname(m_listener, reinterpret_cast<::sockaddr*>(&address), &length);
        m_port = ::ntohs(address.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~Sender()
    {
        // run() uses m_listener, so the thread has to end before the socket is closed.
        m_thread.join();
        ::close(m_listener);
    }
    int port() const { return m_port; }

private:
    void run()
    {
        int peer = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (peer < 0) {
            return;
        }
        std::vector<char> block(kBlock, 'n');
        std::size_t sent = 0;
        while (sent < m_bytes) {
            // send may take less than it is offered, so the loop goes by the count it returns, and
            // min() cuts the last block to what is left. MSG_NOSIGNAL turns a reader that has gone
            // away into an error return instead of a SIGPIPE that would end the process.
            ssize_t n = ::send(peer, block.data(), std::min(kBlock, m_bytes - sent), MSG_NOSIGNAL);
            if (n <= 0) {
                break;
            }
            sent += static_cast<std::size_t>(n);
        }
        ::close(peer);
    }

    std::size_t m_bytes;
    int m_listener = -1;
    int m_port = 0;
    std::thread m_thread;
};

// The sender is declared first and so destroyed last: the connection is already closed when its
// destructor waits for the thread. Setting up the server and the connection is inside the measured
// time, as it is in readThroughRecv.
bool readThroughStream(std::size_t bytes)
{
    Sender sender(bytes);
    orvo::P<orvo::net::CTCPAddress> address = orvo::net::createTCPAddress(kLoopback, sender.port());
    orvo::P<orvo::net::IConnection> connection =
        orvo::net::win32::CTCPConnectionFactory::connect(address.get());
    orvo::P<orvo::IInStream> in = connection->getInStream();
    std::vector<char> buffer(kBlock);
    std::size_t total = 0;
    while (!in->isAtEnd()) {
        // A read may return less than a full block; only the returned count is added.
        total += static_cast<std::size_t>(in->read(buffer.data(), static_cast<std::int32_t>(kBlock)));
    }
    connection->close();
    return total == bytes;
}

// Does the same work with bare socket calls, using the same block size and the same kind of
// server, so the difference in time is the cost of the stream layer.
bool readThroughRecv(std::size_t bytes)
{
    Sender sender(bytes);
    int fd = ::socket(PF_INET, ::SOCK_STREAM | SOCK_CLOEXEC, 0);
    ::sockaddr_in address{};
    address.sin_family = PF_INET;
    address.sin_port = ::htons(static_cast<std::uint16_t>(sender.port()));
    address.sin_addr.s_addr = ::htonl(kLoopback);
    if (::connect(fd, reinterpret_cast<::sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return false;
    }
    std::vector<char> buffer(kBlock);
    std::size_t total = 0;
    for (;;) {
        ssize_t n = ::recv(fd, buffer.data(), kBlock, 0);
        // 0 means the sender closed the connection, a negative value is an error. Both end the
        // loop, and the comparison of the totals tells a complete transfer from a broken one.
        if (n <= 0) {
            break;
        }
        total += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return total == bytes;
}

void report(const char* name, double ours, double plain)
{
    // A plain time of 0 prints a ratio of 0.00 instead of dividing by zero.
    std::printf("%s %.1f %.1f %.2f\n", name, ours, plain, plain > 0 ? ours / plain : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    int rounds = 3;
    std::size_t mebibytes = 256;
    for (int i = 1; i < argc; ++i) {
        // An option that comes last without its value fails the i + 1 test and ends in the usage
        // message. A value below 1, or one that is no number, becomes 1.
        if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (!std::strcmp(argv[i], "--mebibytes") && i + 1 < argc) {
            mebibytes = static_cast<std::size_t>(std::max(1, std::atoi(argv[++i])));
        } else {
            std::fprintf(stderr, "usage: %s [--rounds N] [--mebibytes N]\n", argv[0]);
            return 2;
        }
    }
    // Called before the first connection is made through the socket layer.
    orvo::net::win32::getWSAStartup();
    bool ok = true;

    // A shift by 20 multiplies by 1,048,576: 256 becomes 268,435,456 bytes.
    const std::size_t bytes = mebibytes << 20;
    double bestOurs = 1e30;
    double bestPlain = 1e30;
    for (int r = 0; r < rounds; ++r) {
        // The sides take turns going first.
        if (r % 2 == 0) {
            bestOurs = std::min(bestOurs, millis([&] { return readThroughStream(bytes); }, ok));
            bestPlain = std::min(bestPlain, millis([&] { return readThroughRecv(bytes); }, ok));
        } else {
            bestPlain = std::min(bestPlain, millis([&] { return readThroughRecv(bytes); }, ok));
            bestOurs = std::min(bestOurs, millis([&] { return readThroughStream(bytes); }, ok));
        }
    }
    report("socket_read", bestOurs, bestPlain);

    // 4092 letters and the four of ".lan" make the 4096 characters.
    std::string host(4092, 'a');
    host += ".lan";
    std::string stars;
    // 39 pairs here and one more "*" below make forty. The text differs from the host's ending
    // only in its last letter, so a mismatch cannot be seen from the start of the pattern.
    for (int i = 0; i < 39; ++i) {
        stars += "*a";
    }
    stars += "*.lam"; // forty "*", and no match: every "*" has to be tried
    const orvo::String hostText = orvo::String::fromLatin1(host.data(), static_cast<int>(host.size()));
    const std::vector<orvo::String> starList{orvo::String::fromLatin1Text(stars.c_str())};
    const std::vector<orvo::String> plainList{orvo::String("*.lan")};
    constexpr int checks = 10000;
    int bypassed = 0;
    // Builds the run for one list. The returned lambda refers to the list and does not copy it, so
    // the list must outlive the call to millis, as the two named vectors do.
    auto check = [&](const std::vector<orvo::String>& list) {
        return [&] {
            for (int i = 0; i < checks; ++i) {
                bypassed += orvo::net::win32::CProxyManager::isBypassed(hostText, list) ? 1 : 0;
            }
            // Never reports a failure itself; the total in bypassed is checked once both lists are
            // done.
            return true;
        };
    };
    double starMillis = millis(check(starList), ok);
    double plainMillis = millis(check(plainList), ok);
    report("wildcard", starMillis, plainMillis);
    // The star list should add 0 and the plain list 10,000, so the sum has to equal the checks of
    // one list.
    if (bypassed != checks) {
        std::fprintf(stderr, "wildcard: %d of %d checks bypassed, expected only the plain ones\n", bypassed,
                     checks);
        ok = false;
    }
    if (!ok) {
        std::fprintf(stderr, "a run did not read all its bytes\n");
        return 1;
    }
    return 0;
}
