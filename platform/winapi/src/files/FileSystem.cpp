/*
 * Supplies the path, error, copy and delete steps on which the Windows-style file functions are
 * built. Paths come in through posixPath as UTF-8, and the helpers that touch the disk report
 * failure as false with errno set, which failWithErrno then turns into a Windows last error. This
 * makes errno the state shared between the steps, so it is saved around cleanup calls and has to
 * be read before another system call can change it. Copying and replacing are separate:
 * copyToTemporary prepares a complete file beside the target, and the caller renames it into place
 * or unlinks it.
 */
#include "files/FileSystem.h"

#include "base/Text.h"
#include "posix/Retry.h"
#include "winapi/kernel32/files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace winapi::detail {

bool posixPath(LPCWSTR path, std::string& out)
{
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (!*path) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    // Reached only for a non-empty path; on failure `out` keeps its old value.
    out = toUtf8(path);
    return true;
}

DWORD errorFromErrno(int error, const std::string& path)
{
    switch (error) {
    case 0:
        return NO_ERROR;
    // The stat here can change errno, so a caller that still needs the original value must keep
    // its own copy.
    case ENOENT: {
        struct stat st;
        std::string parent = parentOf(path);
        return ::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? ERROR_FILE_NOT_FOUND
                                                                       : ERROR_PATH_NOT_FOUND;
    }
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return ERROR_DISK_FULL;
    case EROFS:
        return ERROR_WRITE_PROTECT;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case EXDEV:
        return ERROR_NOT_SAME_DEVICE;
    case ELOOP:
        return ERROR_CANT_RESOLVE_FILENAME;
    case EBUSY:
    case ETXTBSY:
        return ERROR_SHARING_VIOLATION;
    case EINVAL:
    case ESPIPE:
        return ERROR_INVALID_PARAMETER;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EPIPE:
        return ERROR_BROKEN_PIPE;
    default:
        return ERROR_GEN_FAILURE;
    }
}

BOOL failWithErrno(const std::string& path)
{
    // errno is passed by value before the function's own stat can overwrite it. Nothing that may
    // set errno should run between the failed call and this one.
    SetLastError(errorFromErrno(errno, path));
    return FALSE;
}

BOOL fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

std::string withoutTrailingSlashes(std::string path)
{
    // The size test keeps "/" from becoming empty; an empty path stays empty.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::vector<std::string> absoluteEntries(const std::string& list)
{
    std::vector<std::string> entries;
    std::size_t start = 0;
    // `<=` lets the part after the last ':' be handled even when it is empty, and start = end + 1
    // then ends the loop. "/a::b:/c" gives "/a" and "/c".
    while (start <= list.size()) {
        std::size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        std::string folder = list.substr(start, end - start);
        if (!folder.empty() && folder[0] == '/')
            entries.push_back(std::move(folder));
        start = end + 1;
    }
    return entries;
}

std::string parentOf(const std::string& path)
{
    std::string p = withoutTrailingSlashes(path);
    std::size_t slash = p.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    // Stripping again handles doubled slashes: "/a//b" is cut to "/a/" and then gives "/a".
    return withoutTrailingSlashes(p.substr(0, slash));
}

std::string nameOf(const std::string& path)
{
    std::string p = withoutTrailingSlashes(path);
    std::size_t slash = p.rfind('/');
    // For "/" the result is empty, since nothing follows the slash; removeTree relies on this to
    // refuse the root.
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string absolutePath(const std::string& path)
{
    std::string full = path;
    if (full.empty() || full[0] != '/') {
        // getcwd with a null buffer allocates the result with malloc, hence the free deleter. If
        // it fails, the path is taken relative to the root.
        std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
        full = std::string(cwd ? cwd.get() : "/") + "/" + full;
    }
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= full.size()) {
        std::size_t end = full.find('/', start);
        if (end == std::string::npos)
            end = full.size();
        std::string name = full.substr(start, end - start);
        // ".." drops the name before it, and at the root it has no effect: "/a/./b/../c" becomes
        // "/a/c" and "/../x" becomes "/x".
        if (name == "..") {
            if (!names.empty())
                names.pop_back();
        } else if (!name.empty() && name != ".") {
            names.push_back(std::move(name));
        }
        start = end + 1;
    }
    std::string out;
    for (const std::string& name : names)
        out += "/" + name;
    return out.empty() ? "/" : out;
}

bool createFolders(const std::string& path)
{
    // Starting at index 1 skips the leading slash, so the root is not created. "/a/b" makes "/a"
    // first; then find returns npos and substr yields the whole path for the last round.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    // mkdir also reports EEXIST when a file has the name, so the loop's success does not prove
    // that the path is a folder.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

bool renameNoReplace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // Only these two errors mean that the flag is not supported. Others, EEXIST among them, are
    // the real answer and go to the caller.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // The file system cannot rename without replacing.
    struct stat st;
    if (::lstat(from.c_str(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode)) {
        // link fails with EEXIST if `to` is present, so testing and creating are one step. Folders
        // cannot be hard-linked and skip this.
        if (::link(from.c_str(), to.c_str()) == 0) {
            ::unlink(from.c_str());
            return true;
        }
        // EPERM and ENOTSUP tell that hard links are not available here; any other error is final.
        if (errno != EPERM && errno != ENOTSUP)
            return false;
    }
    if (::lstat(to.c_str(), &st) == 0) {
        // A successful lstat sets no error, so EEXIST is set by hand for the callers that test for
        // it.
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

namespace {

// Closes the descriptor on every way out of a scope. A negative value is a failed open and is left
// alone; copying is disabled because two owners would close the same number twice.
struct FileDescriptor {
    int fd = -1;
    explicit FileDescriptor(int f) : fd(f) {}
    ~FileDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
};

bool copyContents(int in, int out)
{
    std::vector<char> buffer(128 * 1024);
    for (;;) {
        ssize_t n = posix::retryOnSignal(-1, ::read, in, buffer.data(), buffer.size());
        if (n < 0)
            return false;
        // read returns 0 only at the end of the file here, as the buffer is never empty.
        if (n == 0)
            return true;
        if (!posix::writeAll(out, buffer.data(), static_cast<std::size_t>(n)))
            return false;
    }
}

} // namespace

bool copyToTemporary(const std::string& from, const std::string& to, std::string& temporary)
{
    // O_NONBLOCK keeps the open from waiting for a writer when `from` is a FIFO, so that the type
    // check below can reject it. The flag is cleared once the file is known to be regular.
    FileDescriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (in.fd < 0)
        return false;
    struct stat st;
    if (::fstat(in.fd, &st) != 0)
        return false;
    if (!S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    ::fcntl(in.fd, F_SETFL, 0);

    // The cut leaves room for the additions: 1 dot, at most 100 bytes and the 7 of ".XXXXXX" make
    // 108, below the usual limit of 255 for a name.
    std::string name = nameOf(to).substr(0, 100);
    std::string pattern = parentOf(to) + "/." + name + ".XXXXXX";
    // mkostemp writes the chosen name over the X's in `pattern`, which from here on is the real
    // path to unlink or return. The file starts with mode 0600, so other users cannot open it
    // while it is being filled.
    FileDescriptor out(::mkostemp(pattern.data(), O_CLOEXEC));
    if (out.fd < 0)
        return false;
    // The mask drops the set-user-ID, set-group-ID and sticky bits; fchmod is not subject to the
    // umask, so the other bits arrive unchanged.
    bool ok = copyContents(in.fd, out.fd) && ::fchmod(out.fd, st.st_mode & 0777) == 0;
    if (ok) {
        // The times are set after the last write, because writing would move the modification time
        // again.
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(out.fd, times);
        // The data must reach the disk before the caller's rename, or a crash could leave the
        // final name on an incomplete file.
        ok = ::fsync(out.fd) == 0;
    }
    if (!ok) {
        int error = errno;
        ::unlink(pattern.c_str());
        errno = error;
        return false;
    }
    temporary = pattern;
    return true;
}

namespace {

// Works depth first: a folder's children go before the folder itself, each named relative to its
// open parent. One descriptor stays open for each level of depth.
bool removeAt(int folder, const std::string& name)
{
    struct stat st;
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (!S_ISDIR(st.st_mode))
        return ::unlinkat(folder, name.c_str(), 0) == 0;

    // If the name became a link after the check above, O_NOFOLLOW makes this open fail instead of
    // leading into another folder.
    int fd = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    // On success the stream owns fd and closedir closes it; only the failure path has to close it
    // directly.
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    // Names are collected before anything is removed, so that the deletions do not disturb the
    // running readdir.
    std::vector<std::string> children;
    while (dirent* entry = ::readdir(dir)) {
        std::string child = entry->d_name;
        if (child != "." && child != "..")
            children.push_back(std::move(child));
    }
    bool ok = true;
    for (const std::string& child : children) {
        if (!removeAt(::dirfd(dir), child)) {
            ok = false;
            break;
        }
    }
    // closedir may change errno, which still has to report the child that failed.
    int error = errno;
    ::closedir(dir);
    if (!ok) {
        errno = error;
        return false;
    }
    return ::unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0;
}

} // namespace

bool removeTree(const std::string& path)
{
    std::string target = withoutTrailingSlashes(path);
    std::string name = nameOf(target);
    // "." and ".." do not name an entry in the parent that could be removed: "/tmp/x/.." would
    // mean "/tmp" itself.
    if (target == "/" || name == "." || name == ".." || name.empty()) {
        errno = EINVAL;
        return false;
    }
    // Links in the parent part of the path are followed; the protection against links starts with
    // the last name.
    FileDescriptor parent(::open(parentOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parent.fd < 0)
        return false;
    return removeAt(parent.fd, name);
}

DWORD attributesOf(const struct ::stat& st)
{
    if (S_ISLNK(st.st_mode))
        return FILE_ATTRIBUTE_REPARSE_POINT;
    if (S_ISDIR(st.st_mode))
        return FILE_ATTRIBUTE_DIRECTORY;
    // Only the owner's write bit counts: 0644 is normal, while 0464 is read-only although the
    // group may write.
    return (st.st_mode & S_IWUSR) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
}

DWORD giveText(const std::u16string& text, LPWSTR buffer, DWORD size)
{
    // `size` counts the terminator: "abc" needs 4, so size 3 returns 4 and writes nothing. A null
    // buffer asks for the size in the same way.
    if (!buffer || size <= text.size())
        return static_cast<DWORD>(text.size() + 1);
    return copyOut(text, buffer, size);
}

FILETIME fileTimeOf(long long seconds, long nanoseconds)
{
    constexpr long long epochDifference = 11644473600LL; // 1601-01-01 to 1970-01-01
    // The POSIX epoch itself, 0 seconds, becomes 116444736000000000 ticks. Times before 1601 would
    // be negative and are raised to 0 before the unsigned split into two halves.
    long long ticks = (seconds + epochDifference) * 10000000LL + nanoseconds / 100;
    if (ticks < 0)
        ticks = 0;
    auto value = static_cast<unsigned long long>(ticks);
    return FILETIME{static_cast<DWORD>(value & 0xFFFFFFFF), static_cast<DWORD>(value >> 32)};
}

} // namespace winapi::detail
