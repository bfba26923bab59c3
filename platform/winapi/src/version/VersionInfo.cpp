// VERSION: no version resources on ELF files; the root of a version block.
#include "files/FileSystem.h"
#include "winapi/version.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace winapi {
namespace {

// The file's state as the size query reports it: ERROR_RESOURCE_TYPE_NOT_FOUND
// when it exists, else why it cannot be reached.
DWORD versionResourceError(LPCWSTR path)
{
    std::string file;
    if (!detail::posixPath(path, file))
        return ERROR_INVALID_PARAMETER;
    struct stat st;
    if (::stat(file.c_str(), &st) != 0)
        return detail::errorFromErrno(errno, file);
    return ERROR_RESOURCE_TYPE_NOT_FOUND;
}

// The header of VS_VERSIONINFO: three words, the key "VS_VERSION_INFO" with its
// terminator, padding to 32 bits, then the fixed part.
constexpr std::size_t keyOffset = 3 * sizeof(WORD);
constexpr char16_t versionKey[] = u"VS_VERSION_INFO";
constexpr std::size_t fixedOffset = (keyOffset + sizeof versionKey + 3) & ~std::size_t(3);

} // namespace

DWORD GetFileVersionInfoSizeW(LPCWSTR path, LPDWORD handle)
{
    if (handle)
        *handle = 0;
    SetLastError(versionResourceError(path));
    return 0;
}

BOOL GetFileVersionInfoW(LPCWSTR path, DWORD, DWORD size, LPVOID data)
{
    SetLastError(!data || size == 0 ? ERROR_INVALID_PARAMETER : versionResourceError(path));
    return FALSE;
}

BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, UINT* length)
{
    if (buffer)
        *buffer = nullptr;
    if (length)
        *length = 0;
    if (!block || !subBlock || !buffer || !length) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto* bytes = static_cast<const BYTE*>(block);
    WORD total = 0;
    WORD valueLength = 0;
    std::memcpy(&total, bytes, sizeof total);
    std::memcpy(&valueLength, bytes + sizeof(WORD), sizeof valueLength);
    const bool root = subBlock[0] == u'\\' && subBlock[1] == 0;
    VS_FIXEDFILEINFO fixed;
    if (!root || total < fixedOffset + sizeof fixed || valueLength != sizeof fixed ||
        std::memcmp(bytes + keyOffset, versionKey, sizeof versionKey) != 0) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return FALSE;
    }
    std::memcpy(&fixed, bytes + fixedOffset, sizeof fixed);
    if (fixed.dwSignature != VS_FFI_SIGNATURE) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return FALSE;
    }
    *buffer = const_cast<BYTE*>(bytes + fixedOffset);
    *length = sizeof fixed;
    return TRUE;
}

} // namespace winapi
