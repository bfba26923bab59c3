/*
 * Turns a Windows pipe path into the path of a Unix socket file in the runtime folder.
 * socketPathForPipe strips the prefix through pipeNameOf, then pipeSocketPath builds the file name
 * from the rest alone, so equal names give equal paths. Failure comes back as an empty string with
 * the last error set.
 */
#include "pipes/PipeName.h"

#include "base/Text.h"

#include <cstdio>

#include <sys/un.h>

namespace winapi::detail {
namespace {

std::uint64_t fnv1a(const std::string& text, std::uint64_t hash)
{
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

// Leaves one byte of sun_path for the terminating NUL.
constexpr std::size_t maxSocketPath = sizeof(sockaddr_un::sun_path) - 1;

} // namespace

bool pipeNameOf(LPCWSTR path, std::u16string& name)
{
    static const char16_t prefix[] = u"\\\\.\\pipe\\";
    if (!path)
        return false;
    // A path shorter than the prefix mismatches at its terminator, so nothing past it is read.
    for (int i = 0; prefix[i]; ++i) {
        char16_t c = path[i];
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != prefix[i])
            return false;
    }
    // The array size counts the terminator; less one, it skips the 9 prefix characters.
    name = path + (sizeof(prefix) / sizeof(prefix[0]) - 1);
    return true;
}

std::string pipeSocketPath(const std::string& folder, const std::u16string& name)
{
    std::string escaped;
    for (unsigned char c : toUtf8(name)) {
        // Folds ASCII letters only, so "Foo" and "foo" share a socket.
        if (c >= 'A' && c <= 'Z')
            c = static_cast<unsigned char>(c - 'A' + 'a');
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-') {
            escaped += static_cast<char>(c);
        } else {
            // '%' is escaped too, keeping "a b" (a%20b) distinct from a literal "a%20b" (a%2520b).
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            escaped += hex;
        }
    }
    std::string path = folder + "pipe-" + escaped;
    if (path.size() <= maxSocketPath)
        return path;
    // Two FNV-1a runs with different offsets: 128 bits, so that distinct long
    // names do not meet by chance.
    char hash[33];
    std::snprintf(hash, sizeof hash, "%016llx%016llx",
                  static_cast<unsigned long long>(fnv1a(escaped, 0xcbf29ce484222325ULL)),
                  static_cast<unsigned long long>(fnv1a(escaped, 0x84222325cbf29ce4ULL)));
    // Escaped names never contain '#', so a hashed name cannot equal a plain one.
    path = folder + "pipe-#" + hash;
    return path.size() <= maxSocketPath ? path : std::string();
}

std::string socketPathForPipe(LPCWSTR path)
{
    std::u16string name;
    if (!pipeNameOf(path, name) || name.empty()) {
        SetLastError(ERROR_INVALID_NAME);
        return {};
    }
    std::string folder = runtimeFolder();
    if (folder.empty())
        return {}; // runtimeFolder set the error
    std::string socketPath = pipeSocketPath(folder, name);
    if (socketPath.empty())
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return socketPath;
}

} // namespace winapi::detail
