/*
 * Presents the body of a GET as an input stream. The constructor only prepares the request; the
 * first call that needs the response drives the client through response(), which keeps the
 * response once its head is there. Reads and skips both go through readBody, so they share one
 * position. Closing drops the client, and checkOpen refuses later use.
 */
#include "orvo/net/CHTTPInStream.h"

#include "orvo/Exceptions.h"
#include "orvo/net/CHTTPError.h"

#include "HttpText.h"

#include <algorithm>

namespace orvo::net {

CHTTPInStream::CHTTPInStream(const IURI* uri) : m_uri(uri->clone()), m_client(createObject<CHTTPClient>())
{
    m_client->startRequest(uri);
}

void CHTTPInStream::checkOpen() const
{
    if (isClosed()) {
        throw CStreamClosedError(m_uri);
    }
}

CHTTPResponse* CHTTPInStream::response(bool blocking)
{
    // A null result means a non-blocking call could not complete the head yet; a blocking one
    // keeps going until it is there or an error is thrown.
    while (!m_response) {
        if (!m_client->step(blocking)) {
            return nullptr;
        }
        m_response = m_client->getOperation()->getResponse();
    }
    // Checked on each call, also for a response already kept, so every read of a 404 answer throws
    // again.
    if (m_response->isClientError() || m_response->isServerError()) {
        throw CHTTPError(m_uri.get(), m_response->getStatus(), m_response->getReasonPhrase(),
                         m_client->getResolvedAddress().get());
    }
    return m_response.get();
}

std::int64_t CHTTPInStream::getPosition() const
{
    checkOpen();
    return m_position;
}

std::int64_t CHTTPInStream::getSize() const
{
    checkOpen();
    auto* self = const_cast<CHTTPInStream*>(this);
    // While the size is -1, each call may advance the request without waiting, so an early -1 can
    // turn into a real size later.
    if (m_contentLength == -1) {
        CHTTPResponse* head = nullptr;
        try {
            head = self->response(false);
        } catch (const CHTTPError&) {
            // An error answer has no size; its reads report it.
        }
        if (head) {
            self->m_contentLength = parseContentLength(head->getHeader(String("Content-Length")));
        }
    }
    return m_contentLength;
}

bool CHTTPInStream::isClosed() const
{
    return !m_client;
}

void CHTTPInStream::close()
{
    // A null m_client is what marks the stream as closed.
    m_response = nullptr;
    m_client = nullptr;
}

P<IURI> CHTTPInStream::getURI() const
{
    return m_uri;
}

void CHTTPInStream::copyTo(IOutStream* output, void* buffer, std::int32_t bufferSize)
{
    copyStream(this, output, buffer, bufferSize);
}

std::int32_t CHTTPInStream::readBody(void* buffer, std::int32_t count, bool blocking)
{
    checkOpen();
    CHTTPResponse* head = response(blocking);
    if (!head) {
        return 0;
    }
    const std::int32_t got = head->readBody(buffer, count, blocking);
    m_position += got;
    return got;
}

void CHTTPInStream::readFully(void* buffer, std::int32_t count)
{
    // A blocking read comes back short only at the body's end. The bytes it did get are in the
    // buffer and count in the position.
    if (read(buffer, count) < count) {
        throw CEndOfStreamError(m_uri.get());
    }
}

std::int32_t CHTTPInStream::read(void* buffer, std::int32_t count)
{
    return readBody(buffer, count, true);
}

std::int32_t CHTTPInStream::readAvailable(void* buffer, std::int32_t count)
{
    return readBody(buffer, count, false);
}

std::int32_t CHTTPInStream::skipBy(std::int32_t count, bool blocking)
{
    checkOpen();
    if (!m_skipBlock) {
        m_skipBlock = createObject<CMemoryBlock>(kSkipBlockSize);
    }
    std::int32_t total = 0;
    while (total < count) {
        const std::int32_t piece = std::min(count - total, kSkipBlockSize);
        const std::int32_t got = readBody(m_skipBlock->getData(), piece, blocking);
        total += got;
        // A short piece means the body has ended or, without blocking, that no more is there now.
        // A count of 0 or less never enters the loop and gives 0.
        if (got < piece) {
            break;
        }
    }
    return total;
}

void CHTTPInStream::skipFully(std::int32_t count)
{
    if (skip(count) < count) {
        throw CEndOfStreamError(m_uri.get());
    }
}

std::int32_t CHTTPInStream::skip(std::int32_t count)
{
    return skipBy(count, true);
}

std::int32_t CHTTPInStream::skipAvailable(std::int32_t count)
{
    return skipBy(count, false);
}

bool CHTTPInStream::isAtEnd() const
{
    checkOpen();
    auto* self = const_cast<CHTTPInStream*>(this);
    CHTTPResponse* head = self->response(false);
    // With no head yet the end is unknown, so the answer is false rather than a wait.
    if (!head) {
        return false;
    }
    head->readHead(false);
    return head->isFinished();
}

} // namespace orvo::net
