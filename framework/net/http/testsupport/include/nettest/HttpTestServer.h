#pragma once

// A scripted HTTP server on 127.0.0.1 for tests and benchmarks, plain or
// over TLS: a thread accepts one connection after another and runs the
// handler on each. Every wait is bounded (10 s for a request, an accept
// loop that ends with the server), so a failing client never hangs a test.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

namespace nettest {

// TLS of the server: its identity and the versions it offers (0: OpenSSL's
// defaults).
struct TlsSettings {
    std::string certificateFile;
    std::string keyFile;
    int minVersion = 0;
    int maxVersion = 0;
};

class HttpTestServer;

class ServerConnection {
public:
    // Takes over the descriptor and the TLS session (may be null).
    ServerConnection(int fd, SSL* ssl, HttpTestServer* server);
    ~ServerConnection();
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    // The request head up to its blank line (empty when none came within
    // 10 s or the client closed).
    std::string readRequest();
    // Whatever comes within the time, up to the client's close.
    std::string readSome(int millis);
    // False when the client has gone.
    bool send(const std::string& bytes);
    void pause(int millis);
    // The server name the TLS client asked for; empty without one.
    std::string serverName() const;
    int descriptor() const { return m_fd; }
    bool isSecure() const { return m_ssl != nullptr; }

private:
    int receive(char* buffer, int size, int millis);

    int m_fd;
    SSL* m_ssl;
    HttpTestServer* m_server;
    std::string m_pending;
};

class HttpTestServer {
public:
    using Handler = std::function<void(ServerConnection&)>;

    // Plain HTTP; with TLS settings, each connection's handshake first (a
    // failed one skips the handler and counts in getHandshakeFailures).
    explicit HttpTestServer(Handler handler, const TlsSettings* tls = nullptr);
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    int port() const { return m_port; }
    std::string url(const std::string& path) const;
    // The requests that handlers read, in order.
    std::vector<std::string> requests() const;
    int connections() const { return m_connections.load(); }
    int handshakeFailures() const { return m_handshakeFailures.load(); }
    // The server names TLS clients sent, in order.
    std::vector<std::string> serverNames() const;

private:
    friend class ServerConnection;
    void run();
    void record(const std::string& request);

    Handler m_handler;
    int m_listener = -1;
    int m_port = 0;
    SSL_CTX* m_context = nullptr;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::atomic<int> m_handshakeFailures{0};
    mutable std::mutex m_mutex;
    std::vector<std::string> m_requests;
    std::vector<std::string> m_serverNames;
    std::thread m_thread;
};

// A handler that reads the request and answers with the bytes, then closes.
HttpTestServer::Handler answerWith(std::string response);
// "HTTP/1.1 200 OK" with "Content-Length" and the body.
std::string okResponse(const std::string& body, const std::string& contentType = "application/octet-stream");

// Moves bytes both ways between two descriptors until one side closes (or
// nothing moves for 10 s): the tunnel of a CONNECT proxy.
void relay(int a, int b);
// A plain TCP connection to 127.0.0.1; -1 on failure.
int connectLoopback(int port);

} // namespace nettest
