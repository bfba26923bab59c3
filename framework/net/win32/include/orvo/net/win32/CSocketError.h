#pragma once

#include "orvo/Exceptions.h"

#include <cstdint>

namespace orvo::net::win32 {

// A failure of the socket layer, made from the WinSock error code alone. The
// text is the localised description of the code (keys
// "orvo.net.win32.CSocketError.*") with every "%CODE%" replaced by the code
// in decimal; the type is "Error".
class CSocketError : public CError {
public:
    explicit CSocketError(std::int32_t code);
    P<CException> clone() const override;
    std::int32_t getCode() const { return m_code; }

private:
    static String describe(std::int32_t code);

    std::int32_t m_code;
};

} // namespace orvo::net::win32
