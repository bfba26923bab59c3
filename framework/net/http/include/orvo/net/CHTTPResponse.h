#pragma once

#include "orvo/Streams.h"
#include "orvo/String.h"
#include "orvo/ValueList.h"

#include <cstdint>
#include <vector>

namespace orvo::net {

// The response to one request: the head read and parsed from an input
// stream, then the body, identity or chunked, read through readBody without
// blocking or blocking.
//
// The head may grow to 64 KiB; a longer one, a malformed status line or a
// malformed chunk-size line is CParseError "The response received from the
// HTTP server does not have the expected format.". The end of the input
// before the head is complete is CEndOfStreamError with the input's URI.
//
// A body ends with its "Content-Length", with its zero-size chunk, or (an
// identity body without length) with the server's close. A close before a
// length or a zero-size chunk has been reached is CEndOfStreamError with the
// resource URI, thrown by the read that finds the end (bytes of that read
// are delivered first).
class CHTTPResponse : public CObject {
public:
    // States.
    static constexpr std::int32_t kHeadIncomplete = 0;
    static constexpr std::int32_t kHeadParsed = 1;

    static constexpr std::int32_t kInitialCapacity = 1024;
    static constexpr std::int32_t kCapacityStep = 1024;
    static constexpr std::int32_t kMaxHeadSize = 64 * 1024;

    CHTTPResponse();

    void setInStream(IInStream* stream);
    // The URI that errors about the body name.
    void setResourceURI(const IURI* uri);

    // Reads and parses the head; true once it is there. Blocking, it waits
    // for the next bytes (not for a full buffer), so a peer that stays open
    // after a short head is not waited on.
    bool readHead(bool blocking);
    // Up to count body bytes; blocking, count bytes or the rest of the body.
    // 0 while the head is missing and for count 0 or less.
    std::int32_t readBody(void* buffer, std::int32_t count, bool blocking);

    std::int32_t getState() const { return m_state; }
    const String& getVersion() const { return m_version; }
    std::int32_t getStatus() const { return m_status; }
    const String& getReasonPhrase() const { return m_reason; }
    // Null when absent (names without regard to case).
    String getHeader(const String& name) const;
    bool isClientError() const { return m_status >= 400 && m_status <= 499; }
    bool isServerError() const { return m_status >= 500 && m_status <= 599; }
    // The body is complete.
    bool isFinished() const { return m_finished; }
    bool isChunked() const { return m_chunked; }
    // The body bytes received with the head and not read yet.
    std::int32_t getBufferedBodyBytes() const { return m_count - m_bodyStart; }
    // Back to its state before the head (the streams stay).
    void reset();

private:
    bool parseHead();
    void parseStatusLine(const String& line);
    void parseHeaders(const String& text);
    // The next chunk-size line; false when it cannot be had in this call.
    bool readChunkSize(bool blocking);
    // From the buffer, else from the stream.
    std::int32_t take(unsigned char* buffer, std::int32_t count, bool blocking, bool& fromStream);
    // Fills the buffer's free space: without blocking what is there, blocking
    // at least one byte (or the end).
    std::int32_t fill(std::int32_t room, bool blocking);
    [[noreturn]] void throwTruncated() const;

    P<IInStream> m_inStream;
    std::int32_t m_state = kHeadIncomplete;
    std::vector<unsigned char> m_buffer;
    std::int32_t m_capacity = kInitialCapacity;
    std::int32_t m_count = 0;
    // Where the unread body bytes begin in the buffer.
    std::int32_t m_bodyStart = 0;
    bool m_finished = false;
    bool m_chunked = false;
    std::int32_t m_chunkLeft = 0;
    String m_version;
    std::int32_t m_status = 0;
    String m_reason;
    P<CValueList> m_headers;
    bool m_firstChunk = true;
    // The head search starts here on the next parse.
    std::int32_t m_searchFrom = 0;
    // Body bytes still due by "Content-Length"; -1 without one.
    std::int64_t m_lengthLeft = -1;
    P<IURI> m_resourceURI;
};

} // namespace orvo::net
