/*
 * Converts between URIs and path strings, and tells whether a file can be opened. Both the
 * conversion to a path and the existence test go through uriToPath, so they refuse the same URIs
 * with the same error.
 */
#include "orvo/win32/CPathes.h"

#include "orvo/Exceptions.h"
#include "orvo/URI.h"

#include "winapi/kernel32.h"

namespace orvo::win32 {

namespace {

bool isFileURI(const IURI* uri)
{
    // Uses the URI without a null check, so callers must rule out null first, as uriToPath does.
    return uri->hasScheme(String("file")) || !uri->hasScheme();
}

// Only this machine's files: an empty host or "localhost". A path naming
// another host would reach out over the network.
bool isLocalHost(const IURI* uri)
{
    if (!uri->hasHost()) {
        return true;
    }
    String host = uri->getHost();
    // The length test, 9 for "localhost", rules out longer hosts that merely begin with it.
    return host->isEmpty() || (host->getLength() == 9 && host->equalsAtNoCase("localhost", 0));
}

bool hasZeroCharacter(const String& path)
{
    return !path->findChar(0u, 0).isNone();
}

} // namespace

String CPathes::uriToPath(const IURI* uri, bool otherURIText)
{
    if (!uri || uri->isEmpty()) {
        return String();
    }
    if (!isFileURI(uri)) {
        return otherURIText ? uri->toString() : String();
    }
    // A zero character would end the path early and name another file.
    String path = uri->getPath();
    if (!isLocalHost(uri) || (!path->isNull() && hasZeroCharacter(path))) {
        throw CURITypeNotSupportedError(uri);
    }
    return path->isNull() ? String() : path;
}

P<IURI> CPathes::pathToURI(const String& path)
{
    if (path.startsWith("/")) {
        return createURIFromParts(String("file"), path, String(), String(null), String(null), String(null),
                                  String(null));
    }
    return createURIFromParts(String(null), path, String(null), String(null), String(null), String(null),
                              String(null));
}

bool CPathes::exists(const IURI* uri)
{
    String path = uriToPath(uri, false);
    if (path->isEmpty()) {
        return false;
    }
    String wide = String(path.toUTF16())->toZeroTerminated();
    // Without the backup-semantics flag CreateFileW fails on folders, which is how they come out
    // as false.
    winapi::HANDLE handle =
        winapi::CreateFileW(static_cast<winapi::LPCWSTR>(wide->getData()), 0,
                            winapi::FILE_SHARE_READ | winapi::FILE_SHARE_WRITE | winapi::FILE_SHARE_DELETE,
                            nullptr, winapi::OPEN_EXISTING, winapi::FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == winapi::INVALID_HANDLE_VALUE) {
        return false;
    }
    winapi::CloseHandle(handle);
    return true;
}

} // namespace orvo::win32
