/*
 * Moves a file or folder into a trash folder by renaming it, next to a small info file that
 * records where it came from and when. Because a rename cannot cross file systems, moveToTrash
 * picks the home trash for items on the same device and otherwise a per-user folder at the top of
 * the item's own file system. The info file is created first and so claims the name; the item
 * follows, and the claim is withdrawn if the move fails. Helpers report through errno, which
 * moveToTrash turns into the last error.
 */
#include "files/Trash.h"

#include "files/FileSystem.h"
#include "files/XdgFolders.h"
#include "posix/Retry.h"

#include <cerrno>
#include <cstdio>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace winapi::detail {
namespace {

// Creates `folder` (mode 0700) when missing; an existing one must be a real
// folder (not a link) of ours.
bool ensureOwnFolder(const std::string& folder)
{
    // Creating first and accepting EEXIST leaves no gap between a test and the creation; what is
    // already there is then examined.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st;
    if (::lstat(folder.c_str(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
        // lstat succeeded, so errno has to be set by hand for the caller.
        errno = EACCES;
        return false;
    }
    return true;
}

// Creates missing parents from the top down. Parents that exist are taken as they are, links
// included; the stricter test applies to the folder itself and those created here. The root is its
// own parent, which ends the recursion.
bool ensureFolders(const std::string& folder)
{
    std::string parent = parentOf(folder);
    struct stat st;
    if (parent != folder && ::stat(parent.c_str(), &st) != 0 && !ensureFolders(parent))
        return false;
    return ensureOwnFolder(folder);
}

// Percent-escapes every byte but unreserved characters and '/'.
std::string escapePath(const std::string& path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~' || c == '/') {
            out += static_cast<char>(c);
        } else {
            // Works on bytes, so a blank becomes %20 and a two-byte "é" becomes %C3%A9.
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// At most `limit` bytes of `text`, not cutting a UTF-8 sequence.
std::string truncateUtf8(const std::string& text, std::size_t limit)
{
    if (text.size() <= limit)
        return text;
    std::size_t end = limit;
    // `text[end]` is the first byte cut off. If it continues a character, the cut moves back to
    // where that character starts: with limit 200 and a two-byte character at 199, 199 bytes
    // remain.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

// "name", then "name.2.ext", "name.3.ext", ...
std::string candidateName(const std::string& name, int attempt)
{
    // Leaves room for the number and ".trashinfo" within the usual 255-byte limit: 200 + 6 + 10 is
    // 216.
    std::string base = truncateUtf8(name, 200);
    if (attempt == 1)
        return base;
    std::size_t dot = base.rfind('.');
    // A leading dot starts a hidden name, not an extension: ".profile" gives ".profile.2", while
    // "a.tar.gz" gives "a.tar.2.gz".
    if (dot == 0 || dot == std::string::npos)
        dot = base.size();
    return base.substr(0, dot) + "." + std::to_string(attempt) + base.substr(dot);
}

// The highest folder above `path` on the same file system.
std::string topOfFileSystem(const std::string& path, dev_t device)
{
    // Climbs until the parent lies on another device: with a disk mounted at /mnt/usb,
    // "/mnt/usb/a/b" gives "/mnt/usb".
    std::string top = parentOf(path);
    for (;;) {
        if (top == "/")
            return top;
        std::string up = parentOf(top);
        struct stat st;
        if (::stat(up.c_str(), &st) != 0 || st.st_dev != device)
            return top;
        top = up;
    }
}

bool trashInto(const std::string& trash, const std::string& item, const std::string& recordedPath)
{
    if (!ensureFolders(trash) || !ensureOwnFolder(trash + "/files") || !ensureOwnFolder(trash + "/info"))
        return false;

    char date[32];
    std::time_t now = std::time(nullptr);
    struct tm local;
    ::localtime_r(&now, &local);
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    const std::string info =
        "[Trash Info]\nPath=" + escapePath(recordedPath) + "\nDeletionDate=" + date + "\n";

    const std::string name = nameOf(item);
    for (int attempt = 1; attempt <= 10000; ++attempt) {
        const std::string candidate = candidateName(name, attempt);
        const std::string infoPath = trash + "/info/" + candidate + ".trashinfo";
        // O_EXCL makes creation fail if the name is taken, so two processes cannot claim the same
        // one.
        int fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return false;
        bool written = posix::writeAll(fd, info.data(), info.size()) && ::fsync(fd) == 0;
        // Saved at once, since close() may change errno.
        int error = errno;
        ::close(fd);
        if (written && renameNoReplace(item, trash + "/files/" + candidate))
            return true;
        // If the info was written, the rename failed and errno is its own; otherwise the saved
        // error counts.
        error = written ? errno : error;
        ::unlink(infoPath.c_str());
        // EEXIST means "files" already holds that name without an info file, so the next candidate
        // is tried. Other errors end the search.
        if (error != EEXIST) {
            errno = error;
            return false;
        }
    }
    errno = EEXIST;
    return false;
}

} // namespace

std::string homeTrashFolder()
{
    return dataHome() + "/Trash";
}

bool moveToTrash(const std::string& path)
{
    const std::string item = absolutePath(path);
    struct stat st;
    if (::lstat(item.c_str(), &st) != 0) {
        failWithErrno(item);
        return false;
    }
    if (item == "/") {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }

    const std::string home = homeTrashFolder();
    struct stat trash;
    if (ensureFolders(home) && ::stat(home.c_str(), &trash) == 0 && trash.st_dev == st.st_dev) {
        // The added slash keeps a neighbour such as "Trash2" from being taken for something inside
        // the trash.
        if (item == home || item.rfind(home + "/", 0) == 0) {
            SetLastError(ERROR_ACCESS_DENIED); // the trash itself
            return false;
        }
        if (trashInto(home, item, item))
            return true;
        failWithErrno(item);
        return false;
    }

    // Another file system: its own trash folder at its top, with paths relative to it.
    const std::string top = topOfFileSystem(item, st.st_dev);
    // An empty prefix for the root avoids a double slash: "/.Trash-1000" for user 1000.
    const std::string own = (top == "/" ? "" : top) + "/.Trash-" + std::to_string(::getuid());
    if (item == own || item.rfind(own + "/", 0) == 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    // Drops the top and its slash: "/mnt/usb/a/b" under "/mnt/usb" is recorded as "a/b". The root
    // is itself the slash, so one character goes.
    const std::string relative = item.substr(top == "/" ? 1 : top.size() + 1);
    if (trashInto(own, item, relative))
        return true;
    failWithErrno(item);
    return false;
}

} // namespace winapi::detail
