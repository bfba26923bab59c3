#pragma once

#include "orvo/Exceptions.h"

namespace orvo::net {

// A secure connection that could not be made or broke: "The secure
// connection to %HOST% failed: %REASON%." (key "orvo.net.CTLSError.msg").
// The reason is the verification's text ("certificate has expired",
// "hostname mismatch", ...) or the handshake's or record layer's error.
class CTLSError : public CError {
public:
    CTLSError(const String& host, const String& reason);
    P<CException> clone() const override;

    const String& getHost() const { return m_host; }
    const String& getReason() const { return m_reason; }

private:
    String m_host;
    String m_reason;
};

} // namespace orvo::net
