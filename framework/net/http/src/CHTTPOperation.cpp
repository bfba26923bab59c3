/*
 * Runs one request and response exchange as a state machine that can stop anywhere and resume.
 * step sends the head, pumps the body through one memory block, finishes the request and reads the
 * response head; reset prepares the same exchange to run again. Position in the body is kept in
 * the block and m_blockBytesSent between calls.
 */
#include "orvo/net/CHTTPOperation.h"

#include "orvo/Exceptions.h"
#include "orvo/Localize.h"
#include "orvo/NumberConversion.h"

namespace orvo::net {

CHTTPOperation::CHTTPOperation()
    : m_request(createObject<CHTTPRequest>()), m_response(createObject<CHTTPResponse>()),
      m_bodyBlock(createObject<CMemoryBlock>())
{
    setRequestBody(nullptr);
}

void CHTTPOperation::setRequestBody(IInStream* stream)
{
    m_bodyStream = stream;
    const String name("Content-Length");
    if (!stream) {
        m_request->setHeader(name, String("0"));
    } else if (stream->getSize() == -1) {
        m_request->setHeader(name, String(null));
    } else {
        m_request->setHeader(name, orvo::toString(static_cast<std::int64_t>(stream->getSize())));
    }
}

bool CHTTPOperation::sendBody(bool blocking)
{
    if (!m_bodyStream) {
        return true;
    }
    if (!m_bodyStarted) {
        m_bodyStarted = true;
        // The mark is taken before the first read, so reset can return to the body's very start.
        if (auto* resetable = dynamicCast<IResetableInStream>(m_bodyStream.get())) {
            m_bodyMarker = resetable->mark();
        }
        m_bodyBlock->setCapacity(kBodyBlockSize);
        m_bodyBlock->setSize(0);
        m_blockBytesSent = 0;
    }
    for (;;) {
        const std::int32_t unsent = m_bodyBlock->getSize() - m_blockBytesSent;
        if (unsent > 0) {
            m_blockBytesSent +=
                m_request->writeBody(m_bodyBlock->getData() + m_blockBytesSent, unsent, blocking);
            // The rest stays in the block for the next call: if 500 of 2048 bytes went out, that
            // call sends 1548 from offset 500 before reading more.
            if (m_blockBytesSent < m_bodyBlock->getSize()) {
                return false;
            }
        }
        m_bodyBlock->setSize(kBodyBlockSize);
        const std::int32_t got = blocking
                                     ? m_bodyStream->read(m_bodyBlock->getData(), kBodyBlockSize)
                                     : m_bodyStream->readAvailable(m_bodyBlock->getData(), kBodyBlockSize);
        // Shrinking to what was read keeps stale bytes at the block's end from being sent.
        m_bodyBlock->setSize(got);
        m_blockBytesSent = 0;
        if (got == 0) {
            // Nothing read can also mean that the source has no data right now; only its end
            // completes the body.
            return m_bodyStream->isAtEnd();
        }
    }
}

bool CHTTPOperation::step(bool blocking)
{
    // Separate tests instead of an else chain let one call fall through several states when
    // nothing holds it up.
    if (m_state == kSendingHead && m_request->sendHead(blocking)) {
        m_state = kSendingBody;
    }
    if (m_state == kSendingBody && sendBody(blocking)) {
        m_state = kFinishing;
    }
    if (m_state == kFinishing && m_request->finish(blocking)) {
        m_state = kReadingHead;
    }
    if (m_state == kReadingHead && m_response->readHead(blocking)) {
        m_state = kDone;
    }
    return m_state == kDone;
}

void CHTTPOperation::reset()
{
    m_request->discardHead();
    m_response->reset();
    m_state = kSendingHead;
    m_blockBytesSent = 0;
    // Unsent bytes of the old run must not go ahead of the rewound body.
    m_bodyBlock->setSize(0);
    if (m_bodyStarted) {
        auto* resetable = dynamicCast<IResetableInStream>(m_bodyStream.get());
        if (!m_bodyMarker || !resetable) {
            throw CError(localizeText("orvo.net.CHTTPOperation.cannotReset.requestBodyStreamNotResetable",
                                      "Cannot reset HTTP operation because the request body stream is not "
                                      "resetable."));
        }
        resetable->reset(m_bodyMarker.get());
        // Cleared so that sendBody takes a fresh mark and prepares the block again.
        m_bodyStarted = false;
    }
}

} // namespace orvo::net
