// Move and copy. Targets are only ever put in place by one rename, so a reader
// sees either the old or the new file, never a half-written or missing one.
#include "files/FileSystem.h"
#include "winapi/kernel32/files.h"

#include <cerrno>
#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

namespace winapi {

using namespace detail;

namespace {

// Windows refuses to replace read-only files and folders.
bool isReplaceable(const struct stat& st)
{
    // A folder is never replaceable, and a regular file needs its owner write bit: mode 0644
    // passes, 0444 does not. Links and other special files pass whatever their bits are.
    return !S_ISDIR(st.st_mode) && !(S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR));
}

BOOL copyAcross(const std::string& from, const std::string& to, bool replace)
{
    // The temporary lies in the folder of `to`, so the step that puts it in place stays within one
    // file system and cannot fail with the EXDEV that led here.
    std::string temporary;
    if (!copyToTemporary(from, to, temporary))
        return failWithErrno(to);
    bool placed = replace ? ::rename(temporary.c_str(), to.c_str()) == 0 : renameNoReplace(temporary, to);
    if (!placed) {
        // The unlink below may overwrite errno, so the rename's error is kept first.
        const int error = errno;
        ::unlink(temporary.c_str());
        if (error == EEXIST)
            return fail(replace ? ERROR_ACCESS_DENIED : ERROR_ALREADY_EXISTS);
        errno = error;
        return failWithErrno(to);
    }
    ::unlink(from.c_str());
    return TRUE;
}

} // namespace

BOOL MoveFileExW(LPCWSTR fromPath, LPCWSTR toPath, DWORD flags)
{
    std::string from;
    std::string to;
    if (!posixPath(fromPath, from) || !posixPath(toPath, to))
        return FALSE;
    struct stat source;
    // lstat, so a link is moved as itself; its type decides below whether a copy may stand in for
    // the rename.
    if (::lstat(from.c_str(), &source) != 0)
        return failWithErrno(from);
    const bool replace = (flags & MOVEFILE_REPLACE_EXISTING) != 0;

    struct stat target;
    const bool targetExists = ::lstat(to.c_str(), &target) == 0;
    if (replace && targetExists && !isReplaceable(target))
        return fail(ERROR_ACCESS_DENIED);
    bool moved = replace ? ::rename(from.c_str(), to.c_str()) == 0 : renameNoReplace(from, to);
    if (moved)
        return TRUE;
    const int error = errno;
    if (error == EEXIST && !replace)
        return fail(ERROR_ALREADY_EXISTS);
    if (error == EXDEV) {
        // copyToTemporary handles regular files only, so a folder or a link on another file system
        // is refused even with MOVEFILE_COPY_ALLOWED.
        if (!(flags & MOVEFILE_COPY_ALLOWED) || !S_ISREG(source.st_mode))
            return fail(ERROR_NOT_SAME_DEVICE);
        return copyAcross(from, to, replace);
    }
    // ENOTDIR has two causes. A folder moved onto an existing file finds the target with lstat and
    // gives ERROR_ACCESS_DENIED; a file in the middle of the path makes lstat fail and goes on to
    // ERROR_PATH_NOT_FOUND.
    if (replace && (error == EISDIR || error == ENOTDIR || error == EEXIST || error == ENOTEMPTY) &&
        ::lstat(to.c_str(), &target) == 0)
        return fail(ERROR_ACCESS_DENIED);
    // The lstat above may have changed errno, which failWithErrno reads.
    errno = error;
    return failWithErrno(to);
}

BOOL MoveFileW(LPCWSTR from, LPCWSTR to)
{
    return MoveFileExW(from, to, MOVEFILE_COPY_ALLOWED);
}

BOOL CopyFileW(LPCWSTR fromPath, LPCWSTR toPath, BOOL failIfExists)
{
    std::string from;
    std::string to;
    if (!posixPath(fromPath, from) || !posixPath(toPath, to))
        return FALSE;
    struct stat source;
    // Unlike a move, a copy looks through a link: stat and the later open both reach the file it
    // points to.
    if (::stat(from.c_str(), &source) != 0)
        return failWithErrno(from);
    if (!S_ISREG(source.st_mode))
        return fail(ERROR_ACCESS_DENIED);
    struct stat target;
    if (::lstat(to.c_str(), &target) == 0) {
        if (failIfExists)
            return fail(ERROR_FILE_EXISTS);
        if (!isReplaceable(target))
            return fail(ERROR_ACCESS_DENIED);
    }
    std::string temporary;
    if (!copyToTemporary(from, to, temporary))
        return failWithErrno(to);
    // With failIfExists, renameNoReplace tests again, because a target can appear while the
    // contents are being copied.
    bool placed =
        failIfExists ? renameNoReplace(temporary, to) : ::rename(temporary.c_str(), to.c_str()) == 0;
    if (!placed) {
        const int error = errno;
        ::unlink(temporary.c_str());
        if (error == EEXIST)
            return fail(ERROR_FILE_EXISTS);
        errno = error;
        return failWithErrno(to);
    }
    return TRUE;
}

} // namespace winapi
