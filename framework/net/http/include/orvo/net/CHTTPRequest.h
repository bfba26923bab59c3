#pragma once

#include "orvo/Streams.h"
#include "orvo/String.h"
#include "orvo/URI.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvo::net {

// One HTTP/1.1 request: method, request target, headers and the head's
// bytes, sent over an output stream without blocking or blocking.
//
// The head is composed once as Latin-1 bytes: the request line, one line
// per header in the header list's order, a blank line. Headers enumerate as
// a table of 10 buckets (doubling from 80 % use) by the framework's string
// hash of the lower-cased name, buckets ascending and the newest entry first
// within one; so a GET with "Host" set before "Connection" reads: request
// line, "Connection", "Host", "Content-Length". A target that still holds a
// space or a control character after escaping, or a header value with a
// control character, refuses the request before anything is sent
// (CURIError "The address %URI% cannot be requested."); values are never
// folded.
class CHTTPRequest : public CObject {
public:
    // Send states.
    static constexpr std::int32_t kHeadNotComposed = 0;
    static constexpr std::int32_t kSendingHead = 1;
    static constexpr std::int32_t kHeadSent = 2;
    static constexpr std::int32_t kFinished = 3;

    CHTTPRequest();

    // Each of these three drops a composed head.
    void setMethod(const String& method);
    void setURI(const IURI* uri);
    void setOutStream(IOutStream* stream);
    // For CONNECT: the target in authority form ("host:port") instead of the
    // URI's text; null goes back to the URI.
    void setAuthorityTarget(const String& target);

    // A null value removes the header; another replaces or adds it (names
    // without regard to case; a replaced header keeps its place).
    void setHeader(const String& name, const String& value);
    // Null when absent.
    String getHeader(const String& name) const;
    // The names in the order the head writes them.
    std::vector<String> getHeaderNames() const;

    // Writes what is left of the head; true once it is all out.
    bool sendHead(bool blocking);
    // Completes the head first (0 while it is not out), then writes the
    // bytes: all of them when blocking, else what goes now.
    std::int32_t writeBody(const void* data, std::int32_t count, bool blocking);
    // Completes the head; then the request is finished. Writes nothing more.
    bool finish(bool blocking);
    // Back to an uncomposed head (headers, method and URI stay).
    void discardHead();

    std::int32_t getSendState() const { return m_sendState; }
    const P<CURI>& getURI() const { return m_uri; }
    const String& getMethod() const { return m_method; }
    // The composed head; empty before the first send.
    const std::string& getHeadBytes() const { return m_head; }

private:
    struct Header {
        String name;
        String value;
        std::uint64_t order; // insertion order
    };

    void composeHead();

    String m_method;
    P<CURI> m_uri;
    P<IOutStream> m_outStream;
    String m_version;
    std::vector<Header> m_headers;
    std::string m_head;
    std::int32_t m_sendState = kHeadNotComposed;
    std::int32_t m_headBytesSent = 0;
    std::int64_t m_bodyBytesSent = 0;
    String m_authorityTarget{null};
    std::uint64_t m_nextOrder = 0;
    std::uint32_t m_buckets = 0;
};

} // namespace orvo::net
