#pragma once
// Windows stand-in: WININET, the one query of the system's proxy settings
// (InternetQueryOptionA with INTERNET_OPTION_PER_CONNECTION_OPTION), answered
// from the environment as the usual proxy variables give it:
//
// - server text: "http=HOST[:PORT]" from http_proxy (else HTTP_PROXY) and
//   "https=HOST[:PORT]" from https_proxy (else HTTPS_PROXY), joined with ";".
//   A value is a URL "scheme://[user:password@]host[:port][/...]" or
//   "host[:port]"; user and password never reach the text. A value without
//   a host, or with blanks, controls, ";", "=" or "," in it, is ignored.
//   None: no text.
// - bypass text: no_proxy (else NO_PROXY) with its commas turned into ";",
//   each entry trimmed, empty ones dropped: "*" stays, ".example.org" becomes
//   "*.example.org", a domain name N with a "." becomes "N;*.N", a name
//   without one ("localhost") and an address stay as they are. None: no text.
// - flags: PROXY_TYPE_PROXY | PROXY_TYPE_DIRECT with a server text, else
//   PROXY_TYPE_DIRECT.
//
// Texts are zero-terminated 8-bit text, the variables' bytes as they stand,
// allocated with GlobalAlloc for the caller to free with GlobalFree. No
// sessions, no connection names, no other options.

#include "winapi/base.h"

namespace winapi {

using HINTERNET = void*;

constexpr DWORD INTERNET_OPTION_PER_CONNECTION_OPTION = 75;

constexpr DWORD INTERNET_PER_CONN_FLAGS = 1;
constexpr DWORD INTERNET_PER_CONN_PROXY_SERVER = 2;
constexpr DWORD INTERNET_PER_CONN_PROXY_BYPASS = 3;
constexpr DWORD INTERNET_PER_CONN_AUTOCONFIG_URL = 4;
constexpr DWORD INTERNET_PER_CONN_AUTODISCOVERY_FLAGS = 5;

constexpr DWORD PROXY_TYPE_DIRECT = 0x1;
constexpr DWORD PROXY_TYPE_PROXY = 0x2;
constexpr DWORD PROXY_TYPE_AUTO_PROXY_URL = 0x4;
constexpr DWORD PROXY_TYPE_AUTO_DETECT = 0x8;

struct INTERNET_PER_CONN_OPTIONA {
    DWORD dwOption;
    union {
        DWORD dwValue;
        LPSTR pszValue;
        FILETIME ftValue;
    } Value;
};
using LPINTERNET_PER_CONN_OPTIONA = INTERNET_PER_CONN_OPTIONA*;

// dwSize is sizeof(INTERNET_PER_CONN_OPTION_LISTA) on this platform.
struct INTERNET_PER_CONN_OPTION_LISTA {
    DWORD dwSize;
    LPSTR pszConnection;
    DWORD dwOptionCount;
    DWORD dwOptionError;
    LPINTERNET_PER_CONN_OPTIONA pOptions;
};
using LPINTERNET_PER_CONN_OPTION_LISTA = INTERNET_PER_CONN_OPTION_LISTA*;

// Only a null handle, option 75 and a list of the size above for the local
// connection (no connection name), whose options are among 1 to 3 (a text
// option without a setting gets null). FALSE with ERROR_INVALID_PARAMETER
// (dwOptionError naming an unknown option), ERROR_INVALID_HANDLE for a handle,
// ERROR_INTERNET_INVALID_OPTION for another option, ERROR_INSUFFICIENT_BUFFER
// for a short buffer length (which is then set), ERROR_NOT_ENOUGH_MEMORY.
// Nothing is handed out on failure.
BOOL InternetQueryOptionA(HINTERNET internet, DWORD option, LPVOID buffer, LPDWORD bufferLength);

constexpr DWORD ERROR_INTERNET_INVALID_OPTION = 12009;

} // namespace winapi
