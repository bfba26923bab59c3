/*
 * Builds the localized message of a failed secure connection by filling its two placeholders, and
 * keeps the host and reason as separate fields too.
 */
#include "orvo/net/CTLSError.h"

#include "orvo/Localize.h"

namespace orvo::net {

CTLSError::CTLSError(const String& host, const String& reason)
    : CError(localizeText("orvo.net.CTLSError.msg", "The secure connection to %HOST% failed: %REASON%.")
                 .replace("%HOST%", host)
                 .replace("%REASON%", reason)),
      m_host(host), m_reason(reason)
{
}

P<CException> CTLSError::clone() const
{
    return P<CException>(new CTLSError(*this), takeOver);
}

} // namespace orvo::net
