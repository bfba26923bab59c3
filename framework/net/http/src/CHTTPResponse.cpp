#include "orvo/net/CHTTPResponse.h"

#include "HttpText.h"

#include <algorithm>
#include <cstring>

namespace orvo::net {

namespace {

// A chunk-size line holds at most this many characters before its CR LF.
constexpr std::int32_t kMaxChunkLine = 7;
// What a chunk-size line is read up to: CR LF, 7 characters, CR LF, and one
// more.
constexpr std::int32_t kChunkLineBytes = 12;

bool isBlank(CodePoint c)
{
    return c == ' ' || c == '\t';
}

// Without spaces and tabs at both ends.
String trimmed(const String& text)
{
    int from = 0;
    int to = text->getLength();
    while (from < to && isBlank(text->charAt(from))) {
        ++from;
    }
    while (to > from && isBlank(text->charAt(to - 1))) {
        --to;
    }
    return from == 0 && to == text->getLength() ? text : text.substring(from, to);
}

int hexValue(unsigned char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

CHTTPResponse::CHTTPResponse() : m_buffer(kInitialCapacity + 1), m_headers(createObject<CValueList>(false)) {}

void CHTTPResponse::setInStream(IInStream* stream)
{
    m_inStream = stream;
}

void CHTTPResponse::setResourceURI(const IURI* uri)
{
    m_resourceURI = uri ? uri->clone() : nullptr;
}

String CHTTPResponse::getHeader(const String& name) const
{
    return m_headers->getString(name);
}

std::int32_t CHTTPResponse::fill(std::int32_t room, bool blocking)
{
    unsigned char* at = m_buffer.data() + m_count;
    std::int32_t got = m_inStream->readAvailable(at, room);
    if (blocking && got == 0 && !m_inStream->isAtEnd()) {
        got = m_inStream->read(at, 1);
        if (got > 0 && room > 1) {
            got += m_inStream->readAvailable(at + 1, room - 1);
        }
    }
    m_count += got;
    return got;
}

bool CHTTPResponse::readHead(bool blocking)
{
    while (m_state == kHeadIncomplete) {
        if (m_count == m_capacity) {
            if (m_capacity >= kMaxHeadSize) {
                throw illegalResponseError();
            }
            m_capacity += kCapacityStep;
            m_buffer.resize(static_cast<std::size_t>(m_capacity) + 1);
        }
        const std::int32_t room = m_capacity - m_count;
        const std::int32_t got = fill(room, blocking);
        if (parseHead()) {
            break;
        }
        if (m_inStream->isAtEnd()) {
            throw CEndOfStreamError(m_inStream->getURI().get());
        }
        if (!blocking && got < room) {
            return false;
        }
    }
    return true;
}

bool CHTTPResponse::parseHead()
{
    m_buffer[m_count] = 0;
    const unsigned char* data = m_buffer.data();
    std::int32_t end = -1;
    for (std::int32_t i = m_searchFrom; i + 3 < m_count; ++i) {
        if (data[i] == '\r' && data[i + 1] == '\n' && data[i + 2] == '\r' && data[i + 3] == '\n') {
            end = i + 4;
            break;
        }
    }
    if (end < 0) {
        // The next search starts where a blank line could still begin.
        m_searchFrom = std::max(0, m_count - 3);
        return false;
    }
    const String head = String::fromLatin1(reinterpret_cast<const char*>(data), end);
    const int lineEnd = head->find("\r\n", 0).index;
    parseStatusLine(head.substring(0, lineEnd));
    parseHeaders(head.substring(lineEnd + 2));
    m_bodyStart = end;
    m_chunked =
        m_headers->getString(String("transfer-encoding"), String("identity"))->equalsAtNoCase("chunked", 0);
    if (!m_chunked) {
        const String length = getHeader(String("Content-Length"));
        m_lengthLeft = parseContentLength(length);
        m_finished = m_lengthLeft == 0;
    }
    m_state = kHeadParsed;
    return true;
}

void CHTTPResponse::parseStatusLine(const String& line)
{
    const int space = line->findChar(' ', 0).index;
    if (space < 0) {
        throw illegalResponseError();
    }
    const int length = line->getLength();
    int position = space + 1;
    std::int32_t status = 0;
    while (position < length && line->charAt(position) >= '0' && line->charAt(position) <= '9') {
        if (position - space > 9) {
            throw illegalResponseError();
        }
        status = status * 10 + static_cast<std::int32_t>(line->charAt(position) - '0');
        ++position;
    }
    if (position == space + 1 || (position < length && line->charAt(position) != ' ')) {
        throw illegalResponseError();
    }
    m_version = line.substring(0, space);
    m_status = status;
    m_reason = position < length ? line.substring(position + 1) : String();
}

void CHTTPResponse::parseHeaders(const String& text)
{
    const int length = text->getLength();
    String last(null);
    int position = 0;
    while (position < length) {
        int end = text->find("\r\n", position).index;
        if (end < 0) {
            end = length;
        }
        const String line = text.substring(position, end);
        position = end + 2;
        if (line->isEmpty()) {
            continue;
        }
        if (isBlank(line->charAt(0))) {
            const String more = trimmed(line);
            if (!more->isEmpty() && !last->isNull()) {
                m_headers->setString(last, m_headers->getString(last) + "\r\n" + more);
            }
            continue;
        }
        const int colon = line->findChar(':', 0).index;
        if (colon < 0) {
            continue;
        }
        const String name = trimmed(line.substring(0, colon));
        const String value = trimmed(line.substring(colon + 1));
        const String old = m_headers->getString(name);
        m_headers->setString(name, old->isNull() ? value : old + "," + value);
        last = name;
    }
}

std::int32_t CHTTPResponse::take(unsigned char* buffer, std::int32_t count, bool blocking, bool& fromStream)
{
    const std::int32_t buffered = m_count - m_bodyStart;
    if (buffered > 0) {
        fromStream = false;
        const std::int32_t n = std::min(count, buffered);
        std::memcpy(buffer, m_buffer.data() + m_bodyStart, static_cast<std::size_t>(n));
        m_bodyStart += n;
        if (m_bodyStart == m_count) {
            m_bodyStart = m_count = 0;
        }
        return n;
    }
    fromStream = true;
    return blocking ? m_inStream->read(buffer, count) : m_inStream->readAvailable(buffer, count);
}

std::int32_t CHTTPResponse::readBody(void* buffer, std::int32_t count, bool blocking)
{
    if (!readHead(blocking) || count <= 0) {
        return 0;
    }
    auto* out = static_cast<unsigned char*>(buffer);
    std::int32_t delivered = 0;
    while (delivered < count && !m_finished) {
        if (m_chunked && m_chunkLeft == 0) {
            if (!readChunkSize(blocking)) {
                break;
            }
            continue;
        }
        std::int32_t wanted = count - delivered;
        if (m_chunked) {
            wanted = std::min(wanted, m_chunkLeft);
        } else if (m_lengthLeft >= 0) {
            wanted = static_cast<std::int32_t>(std::min<std::int64_t>(wanted, m_lengthLeft));
        }
        bool fromStream = false;
        const std::int32_t got = take(out + delivered, wanted, blocking, fromStream);
        delivered += got;
        if (m_chunked) {
            m_chunkLeft -= got;
        } else if (m_lengthLeft >= 0) {
            m_lengthLeft -= got;
            m_finished = m_lengthLeft == 0;
        }
        if (got < wanted && fromStream) {
            if (m_inStream->isAtEnd()) {
                if (!m_chunked && m_lengthLeft < 0) {
                    m_finished = true;
                } else if (delivered == 0) {
                    throwTruncated();
                }
            }
            break;
        }
    }
    return delivered;
}

bool CHTTPResponse::readChunkSize(bool blocking)
{
    unsigned char* data = m_buffer.data();
    if (m_bodyStart > 0) {
        m_count -= m_bodyStart;
        std::memmove(data, data + m_bodyStart, static_cast<std::size_t>(m_count));
        m_bodyStart = 0;
    }
    // After a chunk's data: its CR LF.
    const std::int32_t prefix = m_firstChunk ? 0 : 2;
    for (;;) {
        std::int32_t got = 0;
        if (m_count < kChunkLineBytes) {
            got = fill(kChunkLineBytes - m_count, blocking);
        }
        if ((prefix > 0 && m_count >= 1 && data[0] != '\r') ||
            (prefix > 0 && m_count >= 2 && data[1] != '\n')) {
            throw illegalResponseError();
        }
        std::int32_t lineEnd = -1;
        for (std::int32_t i = prefix; i + 1 < m_count; ++i) {
            if (data[i] == '\r' && data[i + 1] == '\n') {
                lineEnd = i;
                break;
            }
        }
        if (lineEnd < 0) {
            std::int32_t lineSoFar = std::max(0, m_count - prefix);
            if (lineSoFar > 0 && data[m_count - 1] == '\r') {
                --lineSoFar;
            }
            if (lineSoFar > kMaxChunkLine) {
                throw illegalResponseError();
            }
            if (m_inStream->isAtEnd()) {
                throwTruncated();
            }
            if (!blocking && got == 0) {
                return false;
            }
            continue;
        }
        if (lineEnd - prefix > kMaxChunkLine) {
            throw illegalResponseError();
        }
        std::int32_t size = 0;
        std::int32_t position = prefix;
        for (; position < lineEnd && hexValue(data[position]) >= 0; ++position) {
            size = size * 16 + hexValue(data[position]);
        }
        if (position == prefix) {
            throw illegalResponseError();
        }
        const std::int32_t consumed = lineEnd + 2;
        m_count -= consumed;
        std::memmove(data, data + consumed, static_cast<std::size_t>(m_count));
        m_chunkLeft = size;
        m_firstChunk = false;
        m_finished = size == 0;
        return true;
    }
}

void CHTTPResponse::throwTruncated() const
{
    throw CEndOfStreamError(m_resourceURI.get());
}

void CHTTPResponse::reset()
{
    m_state = kHeadIncomplete;
    m_capacity = kInitialCapacity;
    m_buffer.assign(static_cast<std::size_t>(kInitialCapacity) + 1, 0);
    m_count = 0;
    m_bodyStart = 0;
    m_finished = false;
    m_chunked = false;
    m_chunkLeft = 0;
    m_version = String();
    m_status = 0;
    m_reason = String();
    m_headers->clear();
    m_firstChunk = true;
    m_searchFrom = 0;
    m_lengthLeft = -1;
}

} // namespace orvo::net
