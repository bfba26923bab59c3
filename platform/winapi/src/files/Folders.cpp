// Folders, attributes, deletes and the process's folders.
#include "base/Text.h"
#include "files/FileSystem.h"
#include "winapi/kernel32/files.h"

#include <cerrno>
#include <cstdlib>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace winapi {

using namespace detail;

DWORD GetTempPathW(DWORD size, LPWSTR buffer)
{
    std::string folder = privateTempFolder();
    if (folder.empty())
        return 0; // the last error says why
    return giveText(toUtf16(folder), buffer, size);
}

DWORD GetCurrentDirectoryW(DWORD size, LPWSTR buffer)
{
    std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
    if (!cwd) {
        failWithErrno(".");
        return 0;
    }
    return giveText(toUtf16(cwd.get()), buffer, size);
}

DWORD GetFullPathNameW(LPCWSTR path, DWORD size, LPWSTR buffer, LPWSTR* filePart)
{
    std::string given;
    if (!posixPath(path, given))
        return 0;
    std::string full = absolutePath(given);
    // absolutePath drops a trailing slash, so it is put back here: "a/" in "/home/u" gives
    // "/home/u/a/". The root already ends in one.
    const bool folder = given.back() == '/' && full != "/";
    if (folder)
        full += '/';
    std::u16string text = toUtf16(full);
    DWORD result = giveText(text, buffer, size);
    // Equality means that the text was copied: a buffer that is too small returns at least size()
    // + 1. In that case filePart is not touched.
    if (filePart && result == text.size()) {
        // The text begins with '/', so a slash is always found.
        std::size_t slash = text.rfind(u'/');
        *filePart = folder || full == "/" ? nullptr : buffer + slash + 1;
    }
    return result;
}

UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size)
{
    // The root stands in for the Windows folder: a size of 2 or more returns 1, a smaller one
    // returns the needed 2.
    return giveText(u"/", buffer, size);
}

DWORD GetLogicalDrives()
{
    // For this function 0 is also the failure value; clearing the last error marks it as "no
    // drives".
    SetLastError(NO_ERROR);
    return 0;
}

UINT GetDriveTypeA(LPCSTR)
{
    // The argument is ignored, in line with GetLogicalDrives reporting no drives.
    return DRIVE_NO_ROOT_DIR;
}

BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES)
{
    std::string folder;
    if (!posixPath(path, folder))
        return FALSE;
    // Makes a single level, and the umask narrows the mode; createFolders, in contrast, makes
    // parents and uses 0700.
    if (::mkdir(folder.c_str(), 0777) == 0)
        return TRUE;
    if (errno == ENOENT)
        return fail(ERROR_PATH_NOT_FOUND); // the new name itself is missing by nature
    return failWithErrno(folder);
}

BOOL RemoveDirectoryW(LPCWSTR path)
{
    std::string folder;
    if (!posixPath(path, folder))
        return FALSE;
    folder = withoutTrailingSlashes(folder);
    // rmdir rejects a path that ends in "/.", so such endings are peeled off: "/a/b/./" becomes
    // "/a/b/." and then "/a/b". The size test leaves "/." as it is.
    while (folder.size() > 2 && folder.compare(folder.size() - 2, 2, "/.") == 0)
        folder = withoutTrailingSlashes(folder.substr(0, folder.size() - 2));
    if (::rmdir(folder.c_str()) == 0)
        return TRUE;
    const int error = errno;
    struct stat st;
    // ENOTDIR may concern the last name or an earlier one. If lstat finds a non-folder, the last
    // name is at fault; for "/file/x" lstat fails and the general mapping gives
    // ERROR_PATH_NOT_FOUND.
    if (error == ENOTDIR && ::lstat(folder.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
        return fail(ERROR_DIRECTORY);
    // POSIX allows either error for a folder with entries, and errorFromErrno would turn EEXIST
    // into ERROR_ALREADY_EXISTS.
    if (error == EEXIST || error == ENOTEMPTY)
        return fail(ERROR_DIR_NOT_EMPTY);
    errno = error;
    return failWithErrno(folder);
}

DWORD GetFileAttributesW(LPCWSTR path)
{
    std::string file;
    if (!posixPath(path, file))
        return INVALID_FILE_ATTRIBUTES;
    struct stat st;
    if (::lstat(file.c_str(), &st) != 0) {
        failWithErrno(file);
        return INVALID_FILE_ATTRIBUTES;
    }
    if (!S_ISLNK(st.st_mode))
        return attributesOf(st);
    struct stat target;
    // The second look goes through the link, so a link to a folder reports both the directory and
    // the reparse point attribute.
    if (::stat(file.c_str(), &target) != 0)
        return FILE_ATTRIBUTE_REPARSE_POINT; // a dangling link
    DWORD attributes = attributesOf(target) | FILE_ATTRIBUTE_REPARSE_POINT;
    // FILE_ATTRIBUTE_NORMAL is valid only on its own, so a link to a writable file reports just
    // the reparse point.
    return attributes & ~FILE_ATTRIBUTE_NORMAL;
}

BOOL SetFileAttributesW(LPCWSTR path, DWORD attributes)
{
    std::string file;
    if (!posixPath(path, file))
        return FALSE;
    struct stat st;
    if (::lstat(file.c_str(), &st) != 0)
        return failWithErrno(file);
    if (S_ISLNK(st.st_mode) || S_ISDIR(st.st_mode))
        return TRUE; // links have no permissions of their own; folders ignore read-only
    // Setting read-only takes away all write bits, but clearing it gives back only the owner's:
    // 0664 becomes 0444 and then 0644.
    mode_t mode = st.st_mode & 07777;
    if (attributes & FILE_ATTRIBUTE_READONLY)
        mode &= ~static_cast<mode_t>(0222);
    else
        mode |= S_IWUSR;
    // An unchanged mode needs no chmod, so the call also succeeds for a user who does not own the
    // file.
    if (mode == (st.st_mode & 07777))
        return TRUE;
    if (::fchmodat(AT_FDCWD, file.c_str(), mode, AT_SYMLINK_NOFOLLOW) == 0)
        return TRUE;
    if (errno == EOPNOTSUPP)
        return TRUE; // became a link meanwhile: leave its target alone
    return failWithErrno(file);
}

BOOL DeleteFileW(LPCWSTR path)
{
    std::string file;
    if (!posixPath(path, file))
        return FALSE;
    struct stat st;
    // lstat makes the checks below apply to a link itself: a link to a folder or to a read-only
    // file can be deleted, and its target stays.
    if (::lstat(file.c_str(), &st) != 0)
        return failWithErrno(file);
    if (S_ISDIR(st.st_mode))
        return fail(ERROR_ACCESS_DENIED);
    if (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR))
        return fail(ERROR_ACCESS_DENIED); // read-only files are kept, as on Windows
    if (::unlink(file.c_str()) != 0)
        return failWithErrno(file);
    return TRUE;
}

} // namespace winapi
