#pragma once

#include "orvo/MemoryBlock.h"
#include "orvo/net/CHTTPRequest.h"
#include "orvo/net/CHTTPResponse.h"

#include <cstdint>

namespace orvo::net {

// One request with its response: the head goes out, then the body from a
// body stream (if any), then the response's head comes in. Each step makes
// every transition it can in one call.
class CHTTPOperation : public CObject {
public:
    // States.
    static constexpr std::int32_t kSendingHead = 0;
    static constexpr std::int32_t kSendingBody = 1;
    static constexpr std::int32_t kFinishing = 2;
    static constexpr std::int32_t kReadingHead = 3;
    static constexpr std::int32_t kDone = 4;

    static constexpr std::int32_t kBodyBlockSize = 2048;

    // With no body: "Content-Length: 0".
    CHTTPOperation();

    const P<CHTTPRequest>& getRequest() const { return m_request; }
    const P<CHTTPResponse>& getResponse() const { return m_response; }
    // Keeps the stream (null: none): "Content-Length" becomes its size, "0"
    // without a stream, and is removed for a size of -1.
    void setRequestBody(IInStream* stream);
    // True once the response's head is there.
    bool step(bool blocking);
    // Before the request goes again (a redirect): the composed head is
    // dropped, the response starts over, a started body goes back to its
    // marker; a started body that cannot go back is CError "Cannot reset
    // HTTP operation because the request body stream is not resetable.".
    void reset();
    std::int32_t getState() const { return m_state; }

private:
    // True once the body is out.
    bool sendBody(bool blocking);

    P<CHTTPRequest> m_request;
    P<CHTTPResponse> m_response;
    P<IInStream> m_bodyStream;
    P<IStreamMarker> m_bodyMarker;
    bool m_bodyStarted = false;
    std::int32_t m_state = kSendingHead;
    P<CMemoryBlock> m_bodyBlock;
    std::int32_t m_blockBytesSent = 0;
};

} // namespace orvo::net
