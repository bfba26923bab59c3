// InternetQueryOptionA: the per-connection proxy settings from the
// environment's proxy variables.
#include "winapi/wininet.h"

#include "winapi/kernel32.h"
#include "winapi/kernel32/memory.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace winapi {
namespace {

// The first variable of the two that is set (an empty one counts as unset).
std::optional<std::string> variable(const char* lower, const char* upper)
{
    for (const char* name : {lower, upper}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return std::string(value);
    }
    return std::nullopt;
}

std::string_view trimmed(std::string_view text)
{
    const char* blanks = " \t\r\n";
    std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    std::size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// "host[:port]" of a proxy variable's value, without scheme, user
// information and path; nothing when no host is left or the value holds
// characters that would break the server text's entries.
std::optional<std::string> proxyAuthority(std::string_view value)
{
    value = trimmed(value);
    if (std::size_t scheme = value.find("://"); scheme != std::string_view::npos)
        value = value.substr(scheme + 3);
    value = value.substr(0, value.find_first_of("/?#"));
    // The last "@" ends the user information (a password may hold "@").
    if (std::size_t at = value.rfind('@'); at != std::string_view::npos)
        value = value.substr(at + 1);
    if (!value.empty() && value.back() == ':')
        value.remove_suffix(1);
    if (value.empty() || value.front() == ':')
        return std::nullopt;
    for (unsigned char c : value) {
        if (c <= ' ' || c == 0x7f || c == ';' || c == '=' || c == ',')
            return std::nullopt;
    }
    return std::string(value);
}

std::string serverText()
{
    std::string text;
    auto add = [&](const char* protocol, const char* lower, const char* upper) {
        std::optional<std::string> value = variable(lower, upper);
        if (!value)
            return;
        std::optional<std::string> authority = proxyAuthority(*value);
        if (!authority)
            return;
        if (!text.empty())
            text += ';';
        text += protocol;
        text += '=';
        text += *authority;
    };
    add("http", "http_proxy", "HTTP_PROXY");
    add("https", "https_proxy", "HTTPS_PROXY");
    return text;
}

std::string bypassText()
{
    std::optional<std::string> value = variable("no_proxy", "NO_PROXY");
    if (!value)
        return {};
    std::string text;
    auto add = [&](std::string_view entry) {
        if (!text.empty())
            text += ';';
        text += entry;
    };
    std::string_view rest(*value);
    while (!rest.empty()) {
        std::size_t comma = rest.find(',');
        std::string_view entry = trimmed(rest.substr(0, comma));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        if (entry.empty())
            continue;
        if (entry == "*") {
            add(entry);
        } else if (entry.front() == '.') {
            add("*" + std::string(entry));
        } else {
            add(entry);
            // A domain also covers its subdomains; a single-label name or an
            // address stands for itself.
            bool address = entry.find_first_not_of("0123456789.:[]") == std::string_view::npos;
            if (entry.find('.') != std::string_view::npos && !address)
                add("*." + std::string(entry));
        }
    }
    return text;
}

// A GlobalAlloc copy of the text; null for an empty one. False when memory
// ran out.
bool globalCopy(const std::string& text, LPSTR& out)
{
    out = nullptr;
    if (text.empty())
        return true;
    void* block = GlobalAlloc(GMEM_FIXED, text.size() + 1);
    if (!block)
        return false;
    std::memcpy(block, text.c_str(), text.size() + 1);
    out = static_cast<LPSTR>(block);
    return true;
}

BOOL fail(DWORD code)
{
    SetLastError(code);
    return FALSE;
}

} // namespace

BOOL InternetQueryOptionA(HINTERNET internet, DWORD option, LPVOID buffer, LPDWORD bufferLength)
{
    if (internet)
        return fail(ERROR_INVALID_HANDLE);
    if (option != INTERNET_OPTION_PER_CONNECTION_OPTION)
        return fail(ERROR_INTERNET_INVALID_OPTION);
    if (!buffer || !bufferLength)
        return fail(ERROR_INVALID_PARAMETER);
    if (*bufferLength < sizeof(INTERNET_PER_CONN_OPTION_LISTA)) {
        *bufferLength = sizeof(INTERNET_PER_CONN_OPTION_LISTA);
        return fail(ERROR_INSUFFICIENT_BUFFER);
    }
    auto* list = static_cast<INTERNET_PER_CONN_OPTION_LISTA*>(buffer);
    if (list->dwSize != sizeof(INTERNET_PER_CONN_OPTION_LISTA) || list->pszConnection ||
        (list->dwOptionCount > 0 && !list->pOptions))
        return fail(ERROR_INVALID_PARAMETER);
    for (DWORD i = 0; i < list->dwOptionCount; ++i) {
        DWORD o = list->pOptions[i].dwOption;
        if (o != INTERNET_PER_CONN_FLAGS && o != INTERNET_PER_CONN_PROXY_SERVER &&
            o != INTERNET_PER_CONN_PROXY_BYPASS) {
            list->dwOptionError = i;
            return fail(ERROR_INVALID_PARAMETER);
        }
    }
    const std::string server = serverText();
    const std::string bypass = bypassText();
    const DWORD flags = server.empty() ? PROXY_TYPE_DIRECT : (PROXY_TYPE_PROXY | PROXY_TYPE_DIRECT);
    // Every text option gets a block of its own. They are all made first, so
    // a failure leaves the caller's list as it was.
    std::vector<LPSTR> texts(list->dwOptionCount, nullptr);
    for (DWORD i = 0; i < list->dwOptionCount; ++i) {
        DWORD o = list->pOptions[i].dwOption;
        if (o == INTERNET_PER_CONN_FLAGS)
            continue;
        if (!globalCopy(o == INTERNET_PER_CONN_PROXY_SERVER ? server : bypass, texts[i])) {
            for (LPSTR text : texts) {
                if (text)
                    GlobalFree(text);
            }
            return fail(ERROR_NOT_ENOUGH_MEMORY);
        }
    }
    for (DWORD i = 0; i < list->dwOptionCount; ++i) {
        INTERNET_PER_CONN_OPTIONA& entry = list->pOptions[i];
        if (entry.dwOption == INTERNET_PER_CONN_FLAGS)
            entry.Value.dwValue = flags;
        else
            entry.Value.pszValue = texts[i];
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

} // namespace winapi
