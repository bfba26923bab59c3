/*
 * Builds the error for an HTTP status that counts as a failure, composing its text once from
 * status, server and reason.
 */
#include "orvo/net/CHTTPError.h"

#include "orvo/Localize.h"
#include "orvo/StringFormatter.h"

namespace orvo::net {

CHTTPError::CHTTPError(const IURI* resource, std::int32_t status, const String& reason,
                       const INetAddress* server)
    : CURIError(FinalText{}, describe(status, reason, server), resource), m_status(status)
{
}

P<CException> CHTTPError::clone() const
{
    // Copies as the full type, so the status survives cloning through a CException reference.
    return P<CException>(new CHTTPError(*this), takeOver);
}

String CHTTPError::describe(std::int32_t status, const String& reason, const INetAddress* server)
{
    CStringFormat format(String("%s %d (%s)"));
    format.pushString(localizeText("orvo.net.CHTTPError.msg", "HTTP error"));
    format.pushInt(static_cast<std::int64_t>(status));
    // With no server and reason "Not Found", status 404 gives "HTTP error 404 (unknown): Not
    // Found" in the default text.
    format.pushString(server ? server->toString() : String("unknown"));
    String text = format.getResult();
    if (!reason->isEmpty()) {
        text = text + ": " + reason;
    }
    return text;
}

} // namespace orvo::net
