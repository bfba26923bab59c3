/*
 * Composes a request head and writes it, followed by body bytes, to an output stream. sendHead
 * composes on first use and then tracks how much went out; writeBody and finish both go through
 * it, so no body byte can precede the head. The setters for method, target and stream return the
 * request to the uncomposed state. The stream must be set before anything is sent.
 */
#include "orvo/net/CHTTPRequest.h"

#include "HttpText.h"

#include <algorithm>

namespace orvo::net {

namespace {

// The bucket a name falls into in a table of `buckets` buckets.
std::uint32_t bucketOf(const String& name, std::uint32_t buckets)
{
    // Lower-casing makes "Host" and "host" share a bucket, and the unsigned cast keeps a negative
    // hash from giving a negative remainder.
    return static_cast<std::uint32_t>(name.toLowerCase()->hashCode()) % buckets;
}

} // namespace

CHTTPRequest::CHTTPRequest() : m_method("GET"), m_uri(createObject<CURI>()), m_version("HTTP/1.1") {}

void CHTTPRequest::setMethod(const String& method)
{
    m_method = method;
    discardHead();
}

void CHTTPRequest::setURI(const IURI* uri)
{
    m_uri = createObject<CURI>(uri);
    // An authority target lasts only until the next URI, so setAuthorityTarget has to come after
    // setURI.
    m_authorityTarget = String(null);
    discardHead();
}

void CHTTPRequest::setOutStream(IOutStream* stream)
{
    m_outStream = stream;
    // The count of bytes sent belongs to the old stream; a new one needs the head from its first
    // byte.
    discardHead();
}

void CHTTPRequest::setAuthorityTarget(const String& target)
{
    m_authorityTarget = target;
    discardHead();
}

// A composed head is left as it is, so a header change shows only in a head composed afterwards.
// Removing a header and adding it again gives it a new insertion order, unlike replacing its
// value.
void CHTTPRequest::setHeader(const String& name, const String& value)
{
    auto same = [&](const Header& header) { return header.name->equalsAtNoCase(name.get(), 0); };
    auto found = std::find_if(m_headers.begin(), m_headers.end(), same);
    if (value->isNull()) {
        if (found != m_headers.end()) {
            m_headers.erase(found);
        }
    } else if (found != m_headers.end()) {
        found->value = value;
    } else {
        m_headers.push_back({name, value, m_nextOrder++});
        // The table grows as the framework's value list does: 10 buckets
        // at the first entry, twice as many once 80 % are used.
        if (m_buckets == 0) {
            m_buckets = 10;
        }
        // The eighth header gives 40 >= 40 and makes 20 buckets, the sixteenth gives 80 >= 80 and
        // makes 40. Removing headers does not shrink the table, so the order can depend on how
        // many there once were.
        if (m_headers.size() * 5 >= m_buckets * 4) {
            m_buckets *= 2;
        }
    }
}

String CHTTPRequest::getHeader(const String& name) const
{
    for (const Header& header : m_headers) {
        if (header.name->equalsAtNoCase(name.get(), 0)) {
            return header.value;
        }
    }
    return String(null);
}

std::vector<String> CHTTPRequest::getHeaderNames() const
{
    std::vector<const Header*> ordered;
    for (const Header& header : m_headers) {
        ordered.push_back(&header);
    }
    // The count is 0 until the first header is added; 1 keeps the modulo in bucketOf defined.
    const std::uint32_t buckets = std::max<std::uint32_t>(m_buckets, 1);
    std::stable_sort(ordered.begin(), ordered.end(), [&](const Header* a, const Header* b) {
        const std::uint32_t bucketA = bucketOf(a->name, buckets);
        const std::uint32_t bucketB = bucketOf(b->name, buckets);
        return bucketA != bucketB ? bucketA < bucketB : a->order > b->order;
    });
    std::vector<String> names;
    for (const Header* header : ordered) {
        names.push_back(header->name);
    }
    return names;
}

void CHTTPRequest::composeHead()
{
    const String target = m_authorityTarget->isNull() ? m_uri->toASCIIString() : m_authorityTarget;
    if (!isPlainTarget(target)) {
        throw illegalURIError(m_uri.get());
    }
    // Built in a local string and moved over at the end, so a refused header leaves the request
    // uncomposed with no partial head.
    std::string head = latin1Of(m_method) + " " + latin1Of(target) + " " + latin1Of(m_version) + "\r\n";
    for (const String& name : getHeaderNames()) {
        const String value = getHeader(name);
        if (!isPlainHeaderValue(name) || !isPlainHeaderValue(value)) {
            throw illegalURIError(m_uri.get());
        }
        head += latin1Of(name) + ": " + latin1Of(value) + "\r\n";
    }
    head += "\r\n";
    m_head = std::move(head);
    m_headBytesSent = 0;
    m_sendState = kSendingHead;
}

bool CHTTPRequest::sendHead(bool blocking)
{
    if (m_sendState == kHeadNotComposed) {
        composeHead();
    }
    if (m_sendState == kSendingHead) {
        const char* rest = m_head.data() + m_headBytesSent;
        const auto count = static_cast<std::int32_t>(m_head.size()) - m_headBytesSent;
        if (blocking) {
            m_outStream->write(rest, count);
            m_headBytesSent += count;
        } else {
            // A partial write keeps the state: with 50 of 120 bytes out, the next call offers the
            // remaining 70 from offset 50.
            m_headBytesSent += m_outStream->writeAvailable(rest, count);
        }
        if (m_headBytesSent == static_cast<std::int32_t>(m_head.size())) {
            m_sendState = kHeadSent;
        }
    }
    // Holds for a finished request too, so repeated calls return true without writing the head
    // again.
    return m_sendState >= kHeadSent;
}

std::int32_t CHTTPRequest::writeBody(const void* data, std::int32_t count, bool blocking)
{
    // A result of 0 also covers a head that is still on its way; the caller keeps its bytes and
    // offers them again.
    if (!sendHead(blocking) || count <= 0) {
        return 0;
    }
    std::int32_t written = count;
    if (blocking) {
        m_outStream->write(data, count);
    } else {
        written = m_outStream->writeAvailable(data, count);
    }
    m_bodyBytesSent += written;
    return written;
}

bool CHTTPRequest::finish(bool blocking)
{
    if (!sendHead(blocking)) {
        return false;
    }
    m_sendState = kFinished;
    return true;
}

void CHTTPRequest::discardHead()
{
    // The counters go with the text, so the next head starts at offset 0.
    m_head.clear();
    m_sendState = kHeadNotComposed;
    m_headBytesSent = 0;
    m_bodyBytesSent = 0;
}

} // namespace orvo::net
