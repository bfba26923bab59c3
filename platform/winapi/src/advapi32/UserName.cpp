/*
 * Answers who the current user is, as "host\login" in UTF-16 or as the bare login name in Latin-1.
 * Both calls build the full name first and then compare it with the caller's buffer, so a short or
 * null buffer still learns the required size. The two differ in error code and in how they count
 * the terminator on success.
 */
#include "winapi/advapi32.h"

#include "base/Text.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace winapi {
namespace {

// The login name of the real user: the password database, else $USER, else the
// numeric uid.
std::string loginName()
{
    long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(hint > 0 ? static_cast<std::size_t>(hint) : 1024);
    for (;;) {
        struct passwd entry;
        struct passwd* found = nullptr;
        int rc = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
        // Doubles the buffer while the entry does not fit; at 1 MiB it gives up and falls through
        // to $USER.
        if (rc == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (rc == 0 && found && found->pw_name && *found->pw_name)
            return found->pw_name;
        break;
    }
    const char* user = std::getenv("USER");
    if (user && *user)
        return user;
    return std::to_string(::getuid());
}

// The short host name (up to the first dot).
std::string hostName()
{
    char name[256] = {};
    // The zeroed last byte is kept out of the call, so a truncated name is still terminated.
    if (::gethostname(name, sizeof name - 1) != 0 || !*name)
        return "localhost";
    std::string host = name;
    if (auto dot = host.find('.'); dot != std::string::npos && dot > 0)
        host.resize(dot);
    return host;
}

// UTF-8 to the fixed Latin-1 code page; code points above U+00FF become '?'.
std::string toCodePage(const std::string& utf8)
{
    std::string out;
    for (char16_t c : detail::toUtf16(utf8)) {
        // The first half of a pair is above 0xFF and has already produced the '?', so U+1F600
        // gives one '?' and not two.
        if (c >= 0xDC00 && c < 0xE000)
            continue; // second half of a pair already reported
        out += c <= 0xFF ? static_cast<char>(c) : '?';
    }
    return out;
}

} // namespace

// For "pc\ann" a short buffer reports 7, terminator included, while success reports 6 without it.
BOOL GetUserNameExW(int nameFormat, LPWSTR buffer, ULONG* size)
{
    if (!size || nameFormat != NameSamCompatible) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::u16string name = detail::toUtf16(hostName() + "\\" + loginName());
    if (!buffer || *size < name.size() + 1) {
        *size = static_cast<ULONG>(name.size() + 1);
        SetLastError(ERROR_MORE_DATA);
        return FALSE;
    }
    detail::copyOut(name, buffer, *size);
    *size = static_cast<ULONG>(name.size());
    return TRUE;
}

// Counts the terminator in both outcomes: "ann" reports 4 whether or not it fitted.
BOOL GetUserNameA(LPSTR buffer, LPDWORD size)
{
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string name = toCodePage(loginName());
    if (!buffer || *size < name.size() + 1) {
        *size = static_cast<DWORD>(name.size() + 1);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    *size = static_cast<DWORD>(name.size() + 1);
    return TRUE;
}

} // namespace winapi
