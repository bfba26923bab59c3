/*
 * Runs a TLS client session by letting OpenSSL read and write through a BIO whose callbacks use
 * the inner connection's streams. The connection and its two streams share one session object,
 * which holds the SSL handle and the state of handshake, end and close. A read or write passes
 * from stream to session, completes the handshake if need be and enters OpenSSL, which calls back
 * for the encrypted bytes. A flag set before each such call decides whether the callbacks wait.
 * One client context, built on first use under a mutex, serves the connections.
 */
#include "orvo/net/CTLSConnection.h"

#include "orvo/Exceptions.h"
#include "orvo/net/CIPAddress.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <climits>
#include <exception>
#include <mutex>
#include <string>

namespace orvo::net {

namespace {

// SSL_CTX_free gives up one reference. The context itself lives on until the last SSL made from it
// is freed.
struct ContextFree {
    void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};
using ContextPtr = std::unique_ptr<SSL_CTX, ContextFree>;

// The client context that every connection shares, made again when the
// test's trust file changes.
struct SharedContext {
    // Guards both fields below; they change together when the trust file is set.
    std::mutex mutex;
    std::string trustFile;
    ContextPtr context;
};

SharedContext& sharedContext()
{
    static SharedContext* shared = new SharedContext; // connections may outlive main
    return *shared;
}

std::string utf8Of(const String& text)
{
    const String converted = text.toUTF8();
    return std::string(static_cast<const char*>(converted->getData()),
                       static_cast<std::size_t>(converted->getDataSize()));
}

// The reason of the first error queued, and an empty queue.
String takeQueuedReason()
{
    // The queue belongs to the thread, not to a connection. Entries left in it could make
    // SSL_get_error misread the result of a later call, so it is emptied here even when only one
    // entry is used.
    const unsigned long error = ERR_get_error();
    ERR_clear_error();
    if (error == 0) {
        return String(null);
    }
    const char* reason = ERR_reason_error_string(error);
    // Some error codes have no reason text. For those the general form with the code's numbers is
    // used, cut to fit the buffer. A null String means that the queue was empty.
    if (reason) {
        return String::fromLatin1Text(reason);
    }
    char text[256];
    ERR_error_string_n(error, text, sizeof(text));
    return String::fromLatin1Text(text);
}

ContextPtr makeContext(const std::string& trustFile, const String& host)
{
    ContextPtr context(SSL_CTX_new(TLS_client_method()));
    // The chain stops at the first step that fails, so the queued reason belongs to that step. The
    // trust file is loaded on top of the system's paths, not in their place. The host serves only
    // the error's text.
    if (!context || !SSL_CTX_set_min_proto_version(context.get(), TLS1_2_VERSION) ||
        !SSL_CTX_set_default_verify_paths(context.get()) ||
        (!trustFile.empty() && !SSL_CTX_load_verify_locations(context.get(), trustFile.c_str(), nullptr))) {
        String reason = takeQueuedReason();
        throw CTLSError(host, reason->isNull() ? String("the trust store cannot be read") : reason);
    }
    // With SSL_VERIFY_PEER a client's handshake fails when the chain does not verify. The null
    // callback leaves OpenSSL's verdict as it is.
    SSL_CTX_set_verify(context.get(), SSL_VERIFY_PEER, nullptr);
    // A close without the peer's close notification ends the input like a
    // plain close; the body's length tells a cut transfer.
    SSL_CTX_set_options(context.get(), SSL_OP_IGNORE_UNEXPECTED_EOF);
    // Partial writes let a call return once some of the data is sent; the stream's write loops
    // over the rest. The moving buffer lets a caller repeat an unfinished write from another
    // address, which OpenSSL would otherwise reject as a bad retry.
    SSL_CTX_set_mode(context.get(), SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    return context;
}

// A new reference to the shared context.
SSL_CTX* acquireContext(const String& host)
{
    SharedContext& shared = sharedContext();
    std::lock_guard lock(shared.mutex);
    // If makeContext throws, the context stays null and the next connection tries again.
    if (!shared.context) {
        shared.context = makeContext(shared.trustFile, host);
    }
    // The reference is taken under the lock, so a change of the trust file cannot free the context
    // before the caller uses it. The caller must release it with SSL_CTX_free.
    SSL_CTX_up_ref(shared.context.get());
    return shared.context.get();
}

bool isAddressLiteral(const String& host)
{
    try {
        CIPAddress::parse(host);
        return true;
    } catch (const CParseError&) {
        return false;
    }
}

} // namespace

// The TLS state of one connection, shared by the connection and its
// streams. Its BIO reads and writes the inner connection's streams: without
// blocking they take what moves now and ask OpenSSL to retry; blocking they
// wait within the inner connection's time-outs. An exception there is kept,
// OpenSSL is told to retry (so a time-out leaves the session usable), and it
// is thrown again once OpenSSL has returned: no exception crosses OpenSSL.
class CTLSSession : public CObject {
public:
    CTLSSession(P<IConnection> inner, const String& host) : m_inner(std::move(inner)), m_host(host)
    {
        m_in = m_inner->getInStream();
        m_out = m_inner->getOutStream();
        // SSL_new takes a reference of its own, so the acquired one is released right after it,
        // whether or not it succeeded.
        SSL_CTX* context = acquireContext(host);
        m_ssl = SSL_new(context);
        SSL_CTX_free(context);
        BIO* bio = m_ssl ? BIO_new(bioMethod()) : nullptr;
        if (!bio) {
            // The destructor does not run for a constructor that throws, so the handle is freed by
            // hand here and below. SSL_free accepts null, which covers a failed SSL_new.
            SSL_free(m_ssl);
            m_ssl = nullptr;
            throw CTLSError(host, String("out of memory"));
        }
        // The BIO keeps a bare pointer to the session. That holds because the session cannot be
        // copied and frees the SSL, and the BIO with it, in its destructor.
        BIO_set_data(bio, this);
        BIO_set_init(bio, 1);
        // One BIO serves both directions. SSL_set_bio takes over its single reference, so SSL_free
        // also frees the BIO and nothing else may.
        SSL_set_bio(m_ssl, bio, bio);
        const std::string name = utf8Of(host);
        bool named;
        if (isAddressLiteral(host)) {
            // An address is matched against the certificate's IP entries. No server name is sent
            // for it, as SNI carries host names only.
            named = X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(m_ssl), name.c_str()) == 1;
        } else {
            // The flag refuses wildcards that cover part of a label, such as "w*"; a whole "*"
            // label still matches.
            SSL_set_hostflags(m_ssl, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
            named =
                SSL_set1_host(m_ssl, name.c_str()) == 1 && SSL_set_tlsext_host_name(m_ssl, name.c_str()) == 1;
        }
        if (!named) {
            SSL_free(m_ssl);
            m_ssl = nullptr;
            throw CTLSError(host, String("the host name cannot be checked"));
        }
    }
    ~CTLSSession() override
    {
        if (m_ssl) {
            SSL_free(m_ssl);
        }
    }
    CTLSSession(const CTLSSession&) = delete;
    CTLSSession& operator=(const CTLSSession&) = delete;

    // Returns false only when not blocking and more bytes must move first; failures are thrown.
    // After a time-out m_handshakeDone is still false, so the next call carries on with the same
    // SSL.
    bool handshake(bool blocking)
    {
        while (!m_handshakeDone) {
            m_blocking = blocking;
            const int result = SSL_connect(m_ssl);
            // This must come before the result is judged. A kept exception looks to OpenSSL like a
            // retry, so without this step a blocking loop would try again instead of reporting the
            // time-out.
            rethrowPending();
            if (result == 1) {
                m_handshakeDone = true;
                break;
            }
            if (!wantsRetry(result)) {
                fail(result);
            }
            if (!blocking) {
                return false;
            }
        }
        return true;
    }

    // Bytes read; 0 when none came now, and at the end.
    std::int32_t read(void* buffer, std::int32_t count, bool blocking)
    {
        // At the end, or with nothing asked for, OpenSSL is not entered at all. A non-blocking
        // read may spend its turn on the handshake and return 0.
        if (m_atEnd || count <= 0 || !handshake(blocking)) {
            return 0;
        }
        for (;;) {
            m_blocking = blocking;
            std::size_t got = 0;
            const int result = SSL_read_ex(m_ssl, buffer, static_cast<std::size_t>(count), &got);
            rethrowPending();
            if (result == 1) {
                return static_cast<std::int32_t>(got);
            }
            const int error = SSL_get_error(m_ssl, result);
            // SSL_ERROR_ZERO_RETURN is an orderly end of the input; SSL_ERROR_SYSCALL with an
            // empty queue is an end with no error behind it. Both set m_atEnd, which is never
            // cleared, so later reads return 0 at once.
            if (error == SSL_ERROR_ZERO_RETURN || (error == SSL_ERROR_SYSCALL && ERR_peek_error() == 0)) {
                m_atEnd = true;
                return 0;
            }
            if (!wantsRetry(result)) {
                fail(result);
            }
            if (!blocking) {
                return 0;
            }
        }
    }

    // Bytes taken; 0 when nothing can be sent now.
    std::int32_t write(const void* data, std::int32_t count, bool blocking)
    {
        if (count <= 0 || !handshake(blocking)) {
            return 0;
        }
        for (;;) {
            m_blocking = blocking;
            std::size_t written = 0;
            const int result = SSL_write_ex(m_ssl, data, static_cast<std::size_t>(count), &written);
            rethrowPending();
            if (result == 1) {
                // This may be less than count, as partial writes are enabled; the caller sends the
                // rest.
                return static_cast<std::int32_t>(written);
            }
            if (!wantsRetry(result)) {
                fail(result);
            }
            if (!blocking) {
                return 0;
            }
        }
    }

    // The close notification, as far as it can go now; failures are left
    // to the socket.
    void sendCloseNotify()
    {
        // There is no session to close before the handshake is done. The flag is set before the
        // attempt, so a notification that fails is not tried again.
        if (!m_handshakeDone || m_closeSent) {
            return;
        }
        m_closeSent = true;
        // Not blocking, so closing cannot hang on a socket that takes no more data.
        m_blocking = false;
        SSL_shutdown(m_ssl);
        // An exception kept by the callback is dropped here. Left in place, it would be thrown by
        // the next read, which has nothing to do with it.
        m_pending = nullptr;
        ERR_clear_error();
    }

    bool isHandshakeDone() const { return m_handshakeDone; }
    bool isAtEnd() const { return m_atEnd; }
    String getProtocolVersion() const
    {
        return m_handshakeDone ? String::fromLatin1Text(SSL_get_version(m_ssl)) : String();
    }
    const P<IConnection>& inner() const { return m_inner; }
    const P<IInStream>& innerIn() const { return m_in; }
    const P<IOutStream>& innerOut() const { return m_out; }

private:
    bool wantsRetry(int result) const
    {
        // SSL_get_error judges the latest call on this SSL and looks at the thread's error queue,
        // so it has to be asked before either changes.
        const int error = SSL_get_error(m_ssl, result);
        return error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE;
    }

    void rethrowPending()
    {
        if (m_pending) {
            ERR_clear_error();
            // The exception is moved out before it is thrown, so the next call starts without it
            // and the session can go on.
            std::exception_ptr pending = m_pending;
            m_pending = nullptr;
            std::rethrow_exception(pending);
        }
    }

    [[noreturn]] void fail(int result)
    {
        // The error is fetched first because takeQueuedReason empties the queue that SSL_get_error
        // looks at.
        const int error = SSL_get_error(m_ssl, result);
        const long verification = SSL_get_verify_result(m_ssl);
        String reason = takeQueuedReason();
        // During the handshake the verification's result goes before the queued reason, which
        // would say only that verification failed and not why.
        if (!m_handshakeDone && verification != X509_V_OK) {
            reason = String::fromLatin1Text(X509_verify_cert_error_string(verification));
        } else if (reason->isNull()) {
            reason = error == SSL_ERROR_SYSCALL || error == SSL_ERROR_ZERO_RETURN
                         ? String("the connection was closed during the handshake")
                         : String("unexpected TLS failure");
        }
        throw CTLSError(m_host, reason);
    }

    static BIO_METHOD* bioMethod()
    {
        // Made once, on first use, and shared by all sessions; the initialization of a local
        // static is thread-safe. It is never freed.
        static BIO_METHOD* method = [] {
            BIO_METHOD* made = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "orvo connection");
            BIO_meth_set_read_ex(made, &CTLSSession::bioRead);
            BIO_meth_set_write_ex(made, &CTLSSession::bioWrite);
            BIO_meth_set_ctrl(made, &CTLSSession::bioControl);
            return made;
        }();
        return method;
    }

    static int bioRead(BIO* bio, char* buffer, std::size_t size, std::size_t* done)
    {
        auto* self = static_cast<CTLSSession*>(BIO_get_data(bio));
        // A retry flag left from the last call would make OpenSSL take an end of input for a wait.
        BIO_clear_retry_flags(bio);
        try {
            const auto wanted = static_cast<std::int32_t>(std::min<std::size_t>(size, INT_MAX));
            std::int32_t got = self->m_in->readAvailable(buffer, wanted);
            // Nothing read and the inner stream at its end falls through to a return of 0 without
            // a retry flag, which OpenSSL takes as the end of the input.
            if (got == 0 && !self->m_in->isAtEnd()) {
                if (!self->m_blocking) {
                    BIO_set_retry_read(bio);
                    return 0;
                }
                // One byte blocks until something comes; the rest is what
                // came with it.
                got = self->m_in->read(buffer, 1);
                // With 5 bytes wanted, one is waited for and up to 4 more are taken if they are
                // already there. Waiting for all 5 could block on bytes the peer has not sent.
                if (got > 0 && wanted > 1) {
                    got += self->m_in->readAvailable(buffer + 1, wanted - 1);
                }
            }
            *done = static_cast<std::size_t>(got);
            return got > 0 ? 1 : 0;
        } catch (...) {
            // The retry flag makes OpenSSL return as if it had to wait, with the session intact;
            // rethrowPending then throws the exception.
            self->m_pending = std::current_exception();
            BIO_set_retry_read(bio);
            return 0;
        }
    }

    static int bioWrite(BIO* bio, const char* data, std::size_t size, std::size_t* done)
    {
        auto* self = static_cast<CTLSSession*>(BIO_get_data(bio));
        BIO_clear_retry_flags(bio);
        try {
            const auto count = static_cast<std::int32_t>(std::min<std::size_t>(size, INT_MAX));
            std::int32_t written;
            if (self->m_blocking) {
                // The blocking write returns no count: it has sent everything or thrown, so the
                // whole count is reported.
                self->m_out->write(data, count);
                written = count;
            } else {
                written = self->m_out->writeAvailable(data, count);
                if (written == 0) {
                    BIO_set_retry_write(bio);
                    return 0;
                }
            }
            *done = static_cast<std::size_t>(written);
            return 1;
        } catch (...) {
            self->m_pending = std::current_exception();
            BIO_set_retry_write(bio);
            return 0;
        }
    }

    static long bioControl(BIO* bio, int command, long, void*)
    {
        auto* self = static_cast<CTLSSession*>(BIO_get_data(bio));
        switch (command) {
        // OpenSSL flushes the BIO during the handshake and takes a result of 0 as not yet sent.
        // Nothing is buffered here, so the answer is 1 at once.
        case BIO_CTRL_FLUSH:
            return 1;
        // This lets OpenSSL tell the end of the inner stream from a read that merely brought
        // nothing, which the option to ignore an unexpected end relies on.
        case BIO_CTRL_EOF:
            return self->m_in->isAtEnd() ? 1 : 0;
        default:
            return 0;
        }
    }

    P<IConnection> m_inner;
    P<IInStream> m_in;
    P<IOutStream> m_out;
    String m_host;
    SSL* m_ssl = nullptr;
    // Read by the BIO callbacks, which get no argument for it; it must be set before each OpenSSL
    // call that may move data.
    bool m_blocking = true;
    std::exception_ptr m_pending;
    bool m_handshakeDone = false;
    bool m_atEnd = false;
    bool m_closeSent = false;
};

namespace {

class CTLSInStream : public CObject, public virtual IInStream {
public:
    static constexpr std::int32_t kSkipBlock = 1024;

    explicit CTLSInStream(P<CTLSSession> session) : m_session(std::move(session)) {}

    std::int64_t getPosition() const override { return m_bytesRead; }
    std::int64_t getSize() const override { return -1; }
    bool isClosed() const override { return m_closed; }
    // Closes the inner input only, so the output can still send. Later reads through this stream
    // throw CStreamClosedError.
    void close() override
    {
        if (!m_closed) {
            m_closed = true;
            m_session->innerIn()->close();
        }
    }
    P<IURI> getURI() const override { return nullptr; }

    void copyTo(IOutStream* output, void* buffer, std::int32_t bufferSize) override
    {
        copyStream(this, output, buffer, bufferSize);
    }
    void readFully(void* buffer, std::int32_t count) override
    {
        // When the input ends early, the bytes that did come are already in the buffer and counted
        // in the position.
        if (read(buffer, count) < count) {
            throw CEndOfStreamError();
        }
    }
    std::int32_t read(void* buffer, std::int32_t count) override
    {
        auto* bytes = static_cast<unsigned char*>(buffer);
        std::int32_t total = 0;
        // A blocking take returns 0 only once the session is at its end, so each turn either makes
        // progress or ends the loop.
        while (total < count && !isAtEnd()) {
            total += take(bytes + total, count - total, true);
        }
        return total;
    }
    std::int32_t readAvailable(void* buffer, std::int32_t count) override
    {
        return take(buffer, count, false);
    }
    void skipFully(std::int32_t count) override
    {
        if (skip(count) < count) {
            throw CEndOfStreamError();
        }
    }
    std::int32_t skip(std::int32_t count) override { return skipBy(count, true); }
    std::int32_t skipAvailable(std::int32_t count) override { return skipBy(count, false); }
    // Turns true only after a read has met the end; asking does not read ahead.
    bool isAtEnd() const override { return m_session->isAtEnd(); }

private:
    std::int32_t take(void* buffer, std::int32_t count, bool blocking)
    {
        if (m_closed) {
            throw CStreamClosedError();
        }
        const std::int32_t got = m_session->read(buffer, count, blocking);
        m_bytesRead += got;
        return got;
    }
    // Skipping reads into a block that is thrown away: 2500 bytes go as 1024, 1024 and 452. A
    // short piece stops the loop, as it means the end when blocking and otherwise that no more
    // came.
    std::int32_t skipBy(std::int32_t count, bool blocking)
    {
        unsigned char block[kSkipBlock];
        std::int32_t total = 0;
        while (total < count) {
            const std::int32_t piece = std::min(count - total, kSkipBlock);
            const std::int32_t got = blocking ? read(block, piece) : readAvailable(block, piece);
            total += got;
            if (got < piece) {
                break;
            }
        }
        return total;
    }

    P<CTLSSession> m_session;
    std::int64_t m_bytesRead = 0;
    bool m_closed = false;
};

class CTLSOutStream : public CObject, public virtual IOutStream {
public:
    explicit CTLSOutStream(P<CTLSSession> session) : m_session(std::move(session)) {}

    std::int64_t getPosition() const override { return m_bytesWritten; }
    std::int64_t getSize() const override { return -1; }
    bool isClosed() const override { return m_closed; }
    void close() override
    {
        if (!m_closed) {
            m_closed = true;
            // The notification travels through the inner output, so it has to be sent before that
            // is closed.
            m_session->sendCloseNotify();
            m_session->innerOut()->close();
        }
    }
    P<IURI> getURI() const override { return nullptr; }

    void writeFrom(IInStream* input, void* buffer, std::int32_t bufferSize) override
    {
        copyStream(input, this, buffer, bufferSize);
    }
    void write(const void* data, std::int32_t count) override
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        std::int32_t total = 0;
        // If OpenSSL takes one full record of 16384 bytes a call, 40000 bytes go in three turns:
        // 16384, 16384 and 7232.
        while (total < count) {
            total += give(bytes + total, count - total, true);
        }
    }
    std::int32_t writeAvailable(const void* data, std::int32_t count) override
    {
        return give(data, count, false);
    }
    void flush() override { throw CMethodNotImplementedError(String(""), this, nullptr); }

private:
    std::int32_t give(const void* data, std::int32_t count, bool blocking)
    {
        if (m_closed) {
            throw CStreamClosedError();
        }
        const std::int32_t written = m_session->write(data, count, blocking);
        // The position counts the caller's bytes, not the encrypted ones on the wire.
        m_bytesWritten += written;
        return written;
    }

    P<CTLSSession> m_session;
    std::int64_t m_bytesWritten = 0;
    bool m_closed = false;
};

} // namespace

// The session is made first because both streams are built on it. If it throws, for instance
// because the trust store cannot be read, no connection comes into being.
CTLSConnection::CTLSConnection(P<IConnection> inner, const String& host)
    : m_session(createObject<CTLSSession>(std::move(inner), host))
{
    m_inStream = createObject<CTLSInStream>(m_session);
    m_outStream = createObject<CTLSOutStream>(m_session);
}

CTLSConnection::~CTLSConnection() = default;

bool CTLSConnection::isConnected()
{
    // False means only that the handshake needs more time; a failed one is thrown as an error.
    return m_session->handshake(false);
}

void CTLSConnection::waitConnected()
{
    m_session->handshake(true);
}

P<IInStream> CTLSConnection::getInStream()
{
    return m_inStream;
}

P<IOutStream> CTLSConnection::getOutStream()
{
    return m_outStream;
}

P<INetAddress> CTLSConnection::getLocalAddress()
{
    return m_session->inner()->getLocalAddress();
}

P<INetAddress> CTLSConnection::getRemoteAddress()
{
    return m_session->inner()->getRemoteAddress();
}

void CTLSConnection::close()
{
    // The closed input does not stop the close notification, which needs only the output. Each
    // stream closes once, so calling this again does nothing.
    m_inStream->close();
    m_outStream->close();
}

void CTLSConnection::setTimeouts(const STimeouts& timeouts)
{
    // The waiting happens in the inner streams, so their time-outs are the ones that count; TLS
    // adds none of its own.
    m_session->inner()->setTimeouts(timeouts);
}

STimeouts CTLSConnection::getTimeouts() const
{
    return m_session->inner()->getTimeouts();
}

String CTLSConnection::getProtocolVersion() const
{
    return m_session->getProtocolVersion();
}

void setTrustedCertificatesFile(const String& path)
{
    SharedContext& shared = sharedContext();
    std::lock_guard lock(shared.mutex);
    shared.trustFile = utf8Of(path);
    // Gives up the shared reference only. Connections already made hold their own and keep the old
    // trust, and the next one builds a new context.
    shared.context.reset();
}

} // namespace orvo::net
