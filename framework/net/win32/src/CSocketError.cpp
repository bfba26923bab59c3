/*
 * Turns a WinSock error code into an exception with a readable, localized message. The text is
 * built once, during construction, and the code is kept beside it for callers that need to tell
 * errors apart.
 */
#include "orvo/net/win32/CSocketError.h"

#include "orvo/Localize.h"
#include "orvo/NumberConversion.h"

namespace orvo::net::win32 {

// describe() runs before any member is set, so it must work from its argument alone.
CSocketError::CSocketError(std::int32_t code) : CError(describe(code)), m_code(code) {}

P<CException> CSocketError::clone() const
{
    return P<CException>(new CSocketError(*this), takeOver);
}

// Picks a localization key and an English text for the code. 10061, for example, is WinSock's
// "connection refused".
String CSocketError::describe(std::int32_t code)
{
    const char* key;
    const char* text;
    switch (code) {
    case 10052:
        key = "orvo.net.win32.CSocketError.ConnectionFailure";
        text = "The connection was closed due to a network failure (code=%CODE%).";
        break;
    case 10053:
        key = "orvo.net.win32.CSocketError.ConnectionAborted";
        text = "The connection was closed due to a timeout or protocol failure (code=%CODE%).";
        break;
    case 10054:
        key = "orvo.net.win32.CSocketError.RemoteConnectionClose";
        text = "The connection was closed by the remote host (code=%CODE%).";
        break;
    case 10060:
        key = "orvo.net.win32.CSocketError.ConnectionTimeOut";
        text = "The connection timed out (code=%CODE%).";
        break;
    case 10061:
        key = "orvo.net.win32.CSocketError.ConnectionRefused";
        text = "Connection refused by the remote side (code=%CODE%).";
        break;
    case 10064:
        key = "orvo.net.win32.CSocketError.RemoteHostDown";
        text = "The remote host is not available (code=%CODE%).";
        break;
    case 10065:
        key = "orvo.net.win32.CSocketError.NoRouteToHost";
        text = "No route to remote host (code=%CODE%).";
        break;
    // Takes all other codes, among them those of failed name lookups such as 11001.
    default:
        key = "orvo.net.win32.CSocketError.General";
        text = "Network socket error (code=%CODE%).";
        break;
    }
    // The number goes in after localization, so a translation can place %CODE% where it likes.
    // 10060 gives "The connection timed out (code=10060)." in English.
    return localizeText(String(key), String(text))
        .replace(String("%CODE%"), orvo::toString(static_cast<int>(code)));
}

} // namespace orvo::net::win32
