/*
 * Works out which proxy to use for a protocol and host from the Windows Internet settings.
 * getProxy() lets readSystemProxy() query and split the settings, drops the proxy if isBypassed()
 * finds the host on the bypass list, and otherwise returns a "tcp" URI. The settings are queried
 * again on each call, so a change by the user takes effect with the next one.
 */
#include "orvo/net/win32/CProxyManager.h"

#include "orvo/NumberConversion.h"
#include "orvo/URI.h"
#include "winapi/kernel32/memory.h"

#include <cctype>

namespace orvo::net::win32 {

namespace {

// The pieces of the text between ";", consecutive ones skipped, nothing
// trimmed.
std::vector<String> splitEntries(const String& text)
{
    std::vector<String> entries;
    const int length = text->getLength();
    int start = 0;
    while (start < length) {
        int end = text->findChar(';', start).index;
        if (end < 0) {
            end = length;
        }
        if (end > start) {
            entries.push_back(text.substring(start, end));
        }
        start = end + 1;
    }
    return entries;
}

int indexOf(const String& text, CodePoint c)
{
    return text->findChar(c, 0).index;
}

} // namespace

CProxyManager::CProxyManager(QueryOption query) : m_query(query) {}

// Returns false only when the query fails. True with a null proxyHost means that the settings were
// read but name no proxy for this protocol.
bool CProxyManager::readSystemProxy(const String& protocol, String& proxyHost, std::int32_t& proxyPort,
                                    std::vector<String>& bypass)
{
    bypass.clear();
    proxyHost = String(null);
    proxyPort = 0;
    winapi::INTERNET_PER_CONN_OPTIONA options[3] = {};
    options[0].dwOption = winapi::INTERNET_PER_CONN_PROXY_SERVER;
    options[1].dwOption = winapi::INTERNET_PER_CONN_PROXY_BYPASS;
    options[2].dwOption = winapi::INTERNET_PER_CONN_FLAGS;
    winapi::INTERNET_PER_CONN_OPTION_LISTA list{};
    list.dwSize = sizeof(list);
    // A null name asks for the LAN settings instead of those of a dial-up connection.
    list.pszConnection = nullptr;
    list.dwOptionCount = 3;
    list.pOptions = options;
    winapi::DWORD length = sizeof(list);
    if (!m_query(nullptr, winapi::INTERNET_OPTION_PER_CONNECTION_OPTION, &list, &length)) {
        return false;
    }
    // Both texts go back to the system whatever the parse does.
    struct Texts {
        winapi::LPSTR server;
        winapi::LPSTR bypass;
        ~Texts()
        {
            if (server) {
                winapi::GlobalFree(server);
            }
            if (bypass) {
                winapi::GlobalFree(bypass);
            }
        }
    } texts{options[0].Value.pszValue, options[1].Value.pszValue};
    // Only a manually set proxy counts; an automatic configuration script is not evaluated. The
    // texts are freed on this return too.
    if (!(options[2].Value.dwValue & winapi::PROXY_TYPE_PROXY)) {
        return true;
    }
    // For "https", the text "http=p1:80;https=p2:443" skips the first entry and yields host p2
    // with port 443.
    for (const String& entry : splitEntries(String::fromLatin1(texts.server, -1))) {
        String entryProtocol;
        String rest = entry;
        if (int equals = indexOf(entry, '='); equals >= 0) {
            entryProtocol = entry.substring(0, equals);
            rest = entry.substring(equals + 1);
        }
        String host = rest;
        // Stays 0 without a ":", and getProxy() then leaves the port out of the URI.
        std::int32_t port = 0;
        if (int colon = indexOf(rest, ':'); colon >= 0) {
            host = rest.substring(0, colon);
            port = parseIntSigned(rest.substring(colon + 1), nullptr, 10);
        }
        const bool named = !entryProtocol->isEmpty();
        if (!named || entryProtocol->equalsAtNoCase(protocol.get(), 0)) {
            proxyHost = host;
            proxyPort = port;
            // An entry without "=" serves every protocol but does not end the search, so a later
            // entry for the protocol replaces it: "p0:80;http=p1:8080" gives p1 for "http".
            if (named) {
                break;
            }
        }
    }
    bypass = splitEntries(String::fromLatin1(texts.bypass, -1));
    return true;
}

P<IURI> CProxyManager::getProxy(const String& protocol, const String& host)
{
    String proxyHost;
    std::int32_t proxyPort = 0;
    std::vector<String> bypass;
    if (!readSystemProxy(protocol, proxyHost, proxyPort, bypass)) {
        return nullptr;
    }
    // A bypassed host ends up like one without a proxy: the caller gets null and connects
    // directly.
    if (!proxyHost->isNull() && !proxyHost->isEmpty() && isBypassed(host, bypass)) {
        proxyHost = String(null);
        proxyPort = 0;
    }
    if (proxyHost->isNull()) {
        return nullptr;
    }
    String portText = proxyPort > 0 ? orvo::toString(static_cast<int>(proxyPort)) : String(null);
    return createURIFromParts(String("tcp"), String(null), proxyHost, portText, String(null), String(null),
                              String(null));
}

// "<local>" stands for host names without a dot, so it covers "intranet" but not
// "intranet.example". Other entries are wildcard patterns.
bool CProxyManager::isBypassed(const String& host, const std::vector<String>& bypass)
{
    String hostText;
    bool converted = false;
    for (const String& entry : bypass) {
        if (entry->equalsAt("<local>", 0)) {
            if (indexOf(host, '.') < 0) {
                return true;
            }
            continue;
        }
        // The host is converted at most once, and only if there is a pattern to compare it with.
        if (!converted) {
            hostText = host.toUTF8();
            converted = true;
        }
        const String pattern = entry.toUTF8();
        if (matchesWildcard(static_cast<const char*>(pattern->getData()),
                            static_cast<const char*>(hostText->getData()))) {
            return true;
        }
    }
    return false;
}

// Compares UTF-8 bytes without regard to ASCII case; "*" stands for a run of bytes and "?" for one
// byte. With "*.lan" and "pc.lan" the rest ".lan" fails at "p" and at "c", then matches from the
// dot on.
bool CProxyManager::matchesWildcard(const char* pattern, const char* text)
{
    // The cast is needed because tolower() is undefined for negative values, which bytes above 127
    // have where char is signed.
    auto lower = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
    // The last "*" seen and the text position its rest is being tried from.
    const char* starPattern = nullptr;
    const char* starText = nullptr;
    for (;;) {
        if (*pattern == '*') {
            // A closing "*" takes whatever is left, even nothing.
            if (pattern[1] == '\0') {
                return true;
            }
            if (*text != '\0') {
                starPattern = pattern;
                starText = text;
                ++pattern;
                continue;
            }
            // A "*" with text left to match needs a byte; only an earlier
            // "*" can help.
        } else if (*pattern == '\0') {
            if (*text == '\0') {
                return true;
            }
        } else if (*text != '\0' && (*pattern == '?' || lower(*pattern) == lower(*text))) {
            ++pattern;
            ++text;
            continue;
        }
        // Try the rest after the last "*" one byte further on, up to the last
        // byte of the text (never from the end).
        if (!starPattern || starText[1] == '\0') {
            return false;
        }
        // Going back to the last "*" is enough: it can absorb any bytes that a longer match of an
        // earlier one would take.
        ++starText;
        pattern = starPattern + 1;
        text = starText;
    }
}

} // namespace orvo::net::win32
