#pragma once

#include "orvo/net/IProxyManager.h"
#include "winapi/wininet.h"

#include <cstdint>
#include <vector>

namespace orvo::net::win32 {

// The system's proxy settings through WinINet's per-connection options,
// read anew on every call.
class CProxyManager : public CObject, public virtual IProxyManager {
public:
    // Where the settings come from: InternetQueryOptionA, or a stand-in of
    // the same contract (tests).
    using QueryOption = winapi::BOOL (*)(winapi::HINTERNET internet, winapi::DWORD option,
                                         winapi::LPVOID buffer, winapi::LPDWORD bufferLength);

    explicit CProxyManager(QueryOption query = &winapi::InternetQueryOptionA);

    // Null (a direct connection) when the settings cannot be read, have no
    // manual proxy (PROXY_TYPE_PROXY), no server entry for the protocol, or
    // bypass the host. Otherwise "tcp://HOST" with ":PORT" for a port above
    // 0. Server text: entries "protocol=host:port" or "host:port" between
    // ";"; a protocol entry (without regard to case) wins over one without;
    // a port without digits throws CParseError "Error parsing integer.".
    P<IURI> getProxy(const String& protocol, const String& host) override;

    // The first entry that matches decides: "<local>" (exactly) matches a
    // host without "."; any other entry is a wildcard pattern.
    static bool isBypassed(const String& host, const std::vector<String>& bypass);
    // "?" for one byte, "*" for any run, other bytes equal after tolower. A
    // "*" that is not the pattern's last character needs at least one byte
    // of text left. Linear in practice: one backtrack point, the last "*".
    static bool matchesWildcard(const char* pattern, const char* text);

private:
    // The proxy for the protocol and the bypass list; false when the
    // settings cannot be read. The host stays null without a proxy.
    bool readSystemProxy(const String& protocol, String& proxyHost, std::int32_t& proxyPort,
                         std::vector<String>& bypass);

    QueryOption m_query;
};

} // namespace orvo::net::win32
