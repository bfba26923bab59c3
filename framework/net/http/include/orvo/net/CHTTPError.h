#pragma once

#include "orvo/Exceptions.h"
#include "orvo/net/INetAddress.h"

#include <cstdint>

namespace orvo::net {

// An HTTP status taken as failure (4xx and 5xx, and a refused proxy
// tunnel): "HTTP error 404 (10.0.0.1:80): Not Found" (key
// "orvo.net.CHTTPError.msg" for "HTTP error"; "unknown" without a server
// address, no ": reason" without a reason phrase). The error's URI is the
// resource's.
class CHTTPError : public CURIError {
public:
    CHTTPError(const IURI* resource, std::int32_t status, const String& reason, const INetAddress* server);
    P<CException> clone() const override;
    std::int32_t getStatus() const { return m_status; }

private:
    static String describe(std::int32_t status, const String& reason, const INetAddress* server);

    std::int32_t m_status;
};

} // namespace orvo::net
