// SHFileOperation: deletes, to the trash or for good.
#include "base/Text.h"
#include "files/FileSystem.h"
#include "files/Trash.h"
#include "winapi/shell32.h"

#include <cerrno>

#include <sys/stat.h>

namespace winapi {

using namespace detail;

namespace {

// Returns 0 or a Windows error code. moveToTrash leaves its error in the last error, removeTree in
// errno, hence the two ways to fetch it.
int deleteItem(const std::string& given, bool toTrash)
{
    // With a slash at the end, lstat would follow a link to its folder instead of seeing the link
    // itself.
    const std::string path = withoutTrailingSlashes(given);
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return static_cast<int>(errorFromErrno(errno, path));
    if (toTrash)
        return moveToTrash(path) ? 0 : static_cast<int>(GetLastError());
    if (!removeTree(path))
        return static_cast<int>(errorFromErrno(errno, path));
    return 0;
}

} // namespace

int SHFileOperationW(LPSHFILEOPSTRUCTW operation)
{
    if (!operation || !operation->pFrom || !*operation->pFrom)
        return static_cast<int>(ERROR_INVALID_PARAMETER);
    operation->fAnyOperationsAborted = FALSE;
    if (operation->wFunc != FO_DELETE)
        return static_cast<int>(ERROR_CALL_NOT_IMPLEMENTED);
    const bool toTrash = (operation->fFlags & FOF_ALLOWUNDO) != 0;
    // The list is zero-separated and ends with an empty name: "a\0b\0\0" handles "a", then "b".
    // The first failure stops the run, and items already deleted stay deleted.
    for (LPCWSTR name = operation->pFrom; *name;) {
        std::u16string item(name);
        if (int result = deleteItem(toUtf8(item), toTrash))
            return result;
        name += item.size() + 1;
    }
    return 0;
}

int SHFileOperationA(LPSHFILEOPSTRUCTA operation)
{
    if (!operation || !operation->pFrom || !*operation->pFrom)
        return static_cast<int>(ERROR_INVALID_PARAMETER);
    // The code page is Latin-1: one byte is one code point.
    std::u16string from;
    // Copies up to the double zero. The zero appended below and the one c_str() supplies then end
    // the wide list.
    for (LPCSTR p = operation->pFrom; p[0] || p[1]; ++p)
        from += static_cast<char16_t>(static_cast<unsigned char>(*p));
    from += u'\0';
    SHFILEOPSTRUCTW wide{operation->hwnd, operation->wFunc, from.c_str(), nullptr, operation->fFlags,
                         FALSE,           nullptr,          nullptr};
    int result = SHFileOperationW(&wide);
    operation->fAnyOperationsAborted = wide.fAnyOperationsAborted;
    return result;
}

} // namespace winapi
