#pragma once

#include "orvo/MemoryBlock.h"
#include "orvo/net/CHTTPClient.h"

#include <cstdint>

namespace orvo::net {

// The body of an "http" or "https" resource as an input stream. Making it
// only prepares the GET; the exchange runs inside the first call that needs
// the response, blocking or step by step. A status of 400 to 599 is
// CHTTPError on every reading call (the stream keeps the response). Errors of
// the exchange leave the stream as it was; a later call goes on from the
// client's state. Every slot but getURI, isClosed, close and copyTo throws
// CStreamClosedError "The stream has been closed (uri: '...')." once closed.
// One thread at a time.
class CHTTPInStream : public CObject, public virtual IInStream {
public:
    static constexpr std::int32_t kSkipBlockSize = 1024;

    // CURITypeNotSupportedError for any other scheme.
    explicit CHTTPInStream(const IURI* uri);

    // Body bytes delivered.
    std::int64_t getPosition() const override;
    // "Content-Length" once the head is there (tried without blocking);
    // -1 before, without one, or for one that is not a length.
    std::int64_t getSize() const override;
    bool isClosed() const override;
    // Releases the response and the client with its connection.
    void close() override;
    P<IURI> getURI() const override;

    void copyTo(IOutStream* output, void* buffer, std::int32_t bufferSize) override;
    // CEndOfStreamError with the URI when the body ends first.
    void readFully(void* buffer, std::int32_t count) override;
    // Blocking: count bytes or the rest of the body.
    std::int32_t read(void* buffer, std::int32_t count) override;
    // What can be had now; 0 while the response head is missing.
    std::int32_t readAvailable(void* buffer, std::int32_t count) override;
    void skipFully(std::int32_t count) override;
    // Through the skip block in pieces of at most 1024 bytes; stops after a
    // short piece.
    std::int32_t skip(std::int32_t count) override;
    std::int32_t skipAvailable(std::int32_t count) override;
    // False while the response is missing; then whether the body is
    // complete.
    bool isAtEnd() const override;

    const P<CHTTPClient>& getClient() const { return m_client; }

private:
    void checkOpen() const;
    // The response, null when it is missing (only without blocking).
    CHTTPResponse* response(bool blocking);
    std::int32_t readBody(void* buffer, std::int32_t count, bool blocking);
    std::int32_t skipBy(std::int32_t count, bool blocking);

    P<IURI> m_uri;
    P<CHTTPClient> m_client;
    P<CHTTPResponse> m_response;
    std::int64_t m_contentLength = -1;
    std::int64_t m_position = 0;
    P<CMemoryBlock> m_skipBlock;
};

} // namespace orvo::net
