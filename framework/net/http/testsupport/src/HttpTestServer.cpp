/*
 * Runs scripted conversations over loopback sockets on one background thread. The constructor
 * prepares TLS if asked, binds a port and only then starts run(), which accepts a connection, does
 * the handshake and hands a ServerConnection to the handler. Connections are served one at a time,
 * so a slow handler delays both the next client and the destructor, which joins the thread. The
 * lists of requests and server names are shared with the test's thread under m_mutex; the counters
 * and the stop flag are atomic.
 */
#include "nettest/HttpTestServer.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <chrono>
#include <cstring>
#include <stdexcept>

namespace nettest {

namespace {

constexpr int kRequestMillis = 10000;
constexpr std::size_t kMaxRequest = 256 * 1024;

// True when poll reports any event, so also for a close or an error, which the read that follows
// then reveals. False on a time-out or a failed poll.
bool waitReadable(int fd, int millis)
{
    ::pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, millis) == 1;
}

} // namespace

// ---- ServerConnection ----

ServerConnection::ServerConnection(int fd, SSL* ssl, HttpTestServer* server)
    : m_fd(fd), m_ssl(ssl), m_server(server)
{
}

ServerConnection::~ServerConnection()
{
    // The session ends before the descriptor is closed, because SSL_shutdown still sends its close
    // notice through the socket. A single call doesn't wait for the client's notice.
    if (m_ssl) {
        SSL_shutdown(m_ssl);
        SSL_free(m_ssl);
    }
    ::close(m_fd);
}

// Returns the number of bytes, -1 when nothing came in time, and 0 for a close or a failed read.
int ServerConnection::receive(char* buffer, int size, int millis)
{
    if (m_ssl) {
        // Bytes that OpenSSL has already decrypted no longer show up on the socket, so polling
        // alone could wait for data that is already here.
        if (SSL_pending(m_ssl) == 0 && !waitReadable(m_fd, millis)) {
            return -1;
        }
        const int got = SSL_read(m_ssl, buffer, size);
        // The error queue belongs to the thread, not to the session, so leftovers are dropped
        // before the next TLS call.
        ERR_clear_error();
        return got > 0 ? got : 0;
    }
    if (!waitReadable(m_fd, millis)) {
        return -1;
    }
    const ssize_t got = ::recv(m_fd, buffer, static_cast<std::size_t>(size), 0);
    return got > 0 ? static_cast<int>(got) : 0;
}

std::string ServerConnection::readRequest()
{
    // One deadline covers the whole head: each pass waits only for what is left of it, so a client
    // that trickles bytes can't start the wait anew.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRequestMillis);
    for (;;) {
        const std::size_t end = m_pending.find("\r\n\r\n");
        if (end != std::string::npos) {
            // The cut includes the four bytes of the blank line: for "GET / HTTP/1.1" the search
            // gives 14 and the request is 18 bytes long. What follows, such as a body, stays in
            // m_pending for the next read.
            std::string request = m_pending.substr(0, end + 4);
            m_pending.erase(0, end + 4);
            if (m_server) {
                m_server->record(request);
            }
            return request;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || m_pending.size() > kMaxRequest) {
            return std::string();
        }
        char buffer[4096];
        const int got = receive(buffer, sizeof(buffer), static_cast<int>(left.count()));
        if (got <= 0) {
            return std::string();
        }
        m_pending.append(buffer, static_cast<std::size_t>(got));
    }
}

std::string ServerConnection::readSome(int millis)
{
    // Bytes that arrived along with an earlier request head come first.
    std::string bytes = std::move(m_pending);
    m_pending.clear();
    char buffer[4096];
    int got;
    // The time applies to each wait, so it limits the silence between bytes and not the whole
    // call.
    while ((got = receive(buffer, sizeof(buffer), millis)) > 0) {
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
}

bool ServerConnection::send(const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        int sent;
        if (m_ssl) {
            sent = SSL_write(m_ssl, bytes.data() + done, static_cast<int>(bytes.size() - done));
            ERR_clear_error();
        } else {
            // Without MSG_NOSIGNAL, writing to a client that has gone would raise SIGPIPE and
            // could end the test process. A send may also take only part of the bytes, hence the
            // loop.
            sent = static_cast<int>(::send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL));
        }
        if (sent <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(sent);
    }
    return true;
}

void ServerConnection::pause(int millis)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(millis));
}

std::string ServerConnection::serverName() const
{
    const char* name = m_ssl ? SSL_get_servername(m_ssl, TLSEXT_NAMETYPE_host_name) : nullptr;
    return name ? name : "";
}

// ---- HttpTestServer ----

HttpTestServer::HttpTestServer(Handler handler, const TlsSettings* tls) : m_handler(std::move(handler))
{
    if (tls) {
        m_context = SSL_CTX_new(TLS_server_method());
        if (!m_context || SSL_CTX_use_certificate_chain_file(m_context, tls->certificateFile.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(m_context, tls->keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
            throw std::runtime_error("test server: the TLS identity cannot be used");
        }
        // With both at 0 OpenSSL's defaults stay. With only one set, the 0 for the other removes
        // that bound.
        if (tls->minVersion || tls->maxVersion) {
            // Old versions need the lowest security level.
            SSL_CTX_set_security_level(m_context, 0);
            SSL_CTX_set_min_proto_version(m_context, tls->minVersion);
            SSL_CTX_set_max_proto_version(m_context, tls->maxVersion);
        }
    }
    m_listener = ::socket(PF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ::sockaddr_in address{};
    address.sin_family = PF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<::sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(m_listener, 16) != 0) {
        throw std::runtime_error("test server: no listener on 127.0.0.1");
    }
    ::socklen_t length = sizeof(address);
    ::getsockname(m_listener, reinterpret_cast<::sockaddr*>(&address), &length);
    // The port was 0 at bind, so the system chose a free one, which getsockname has just filled
    // in.
    m_port = ntohs(address.sin_port);
    // Started last, since run() uses the listener and the context at once.
    m_thread = std::thread([this] { run(); });
}

HttpTestServer::~HttpTestServer()
{
    // The thread must be joined before the listener and the context go, as it uses both. When idle
    // it sees the flag within about 50 ms.
    m_stop = true;
    m_thread.join();
    ::close(m_listener);
    if (m_context) {
        SSL_CTX_free(m_context);
    }
}

std::string HttpTestServer::url(const std::string& path) const
{
    return std::string(m_context ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port) + path;
}

void HttpTestServer::run()
{
    while (!m_stop) {
        if (!waitReadable(m_listener, 50)) {
            continue;
        }
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        ++m_connections;
        // Blocking calls on it (the TLS handshake, sends) end within 10 s.
        const ::timeval limit{kRequestMillis / 1000, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
        SSL* ssl = nullptr;
        if (m_context) {
            ssl = SSL_new(m_context);
            SSL_set_fd(ssl, fd);
            const int accepted = SSL_accept(ssl);
            ERR_clear_error();
            // Read even after a failed handshake, so every TLS connection adds one entry, empty
            // when no name is known.
            const char* name = SSL_get_servername(ssl, TLSEXT_NAMETYPE_host_name);
            {
                std::lock_guard lock(m_mutex);
                m_serverNames.push_back(name ? name : "");
            }
            if (accepted != 1) {
                ++m_handshakeFailures;
                // No ServerConnection owns the session and the descriptor yet, so they are
                // released here.
                SSL_free(ssl);
                ::close(fd);
                continue;
            }
        }
        // Lives for one pass of the loop: its destructor closes the connection once the handler
        // returns, so a handler must not keep the reference.
        ServerConnection connection(fd, ssl, this);
        m_handler(connection);
    }
}

void HttpTestServer::record(const std::string& request)
{
    std::lock_guard lock(m_mutex);
    m_requests.push_back(request);
}

std::vector<std::string> HttpTestServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::vector<std::string> HttpTestServer::serverNames() const
{
    std::lock_guard lock(m_mutex);
    return m_serverNames;
}

HttpTestServer::Handler answerWith(std::string response)
{
    // The lambda holds its own copy of the response and sends it to every connection, even when no
    // request could be read.
    return [response](ServerConnection& connection) {
        connection.readRequest();
        connection.send(response);
    };
}

std::string okResponse(const std::string& body, const std::string& contentType)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: " + contentType +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

void relay(int a, int b)
{
    char buffer[16384];
    for (;;) {
        ::pollfd fds[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
        if (::poll(fds, 2, kRequestMillis) <= 0) {
            return;
        }
        for (int i = 0; i < 2; ++i) {
            // A hang-up or error without data must reach recv too; skipped here, it would make
            // poll return at once again and again.
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) {
                continue;
            }
            const int from = i == 0 ? a : b;
            const int to = i == 0 ? b : a;
            const ssize_t got = ::recv(from, buffer, sizeof(buffer), 0);
            // The end of either side ends both directions. The caller still owns both descriptors.
            if (got <= 0) {
                return;
            }
            ssize_t done = 0;
            while (done < got) {
                const ssize_t sent =
                    ::send(to, buffer + done, static_cast<std::size_t>(got - done), MSG_NOSIGNAL);
                if (sent <= 0) {
                    return;
                }
                done += sent;
            }
        }
    }
}

int connectLoopback(int port)
{
    const int fd = ::socket(PF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ::sockaddr_in address{};
    address.sin_family = PF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (fd < 0 || ::connect(fd, reinterpret_cast<::sockaddr*>(&address), sizeof(address)) != 0) {
        if (fd >= 0) {
            ::close(fd);
        }
        return -1;
    }
    return fd;
}

} // namespace nettest
