/*
 * Finds, creates and reads the key file that data protection relies on. Loading opens the file
 * and, if it is missing and creation is allowed, makes one and opens it again, so the key returned
 * is always read from the file in place. A new key is complete on disk before it gets its final
 * name, so concurrent callers end up with the same key. Checks on owner, type, size and mode use
 * the open descriptor, not the path.
 */
#include "crypt32/ProtectionKey.h"

#include "files/FileSystem.h"
#include "files/XdgFolders.h"
#include "posix/Retry.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace winapi::detail {
namespace {

// Makes the key file unless one exists. True when a key file is in place
// afterwards, whoever made it.
bool createKeyFile(const std::string& path, DWORD& error)
{
    const std::string folder = parentOf(path);
    if (!createFolders(folder)) {
        error = errorFromErrno(errno, folder);
        return false;
    }
    // The temporary file sits in the key's own folder, since a rename cannot cross file systems.
    std::string temporary = folder + "/.protection-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC); // mode 0600
    if (fd < 0) {
        error = errorFromErrno(errno, folder);
        return false;
    }
    ProtectionKey key;
    bool written = RAND_bytes(key.data(), static_cast<int>(key.size())) == 1;
    // RAND_bytes does not report through errno, so a value is set for the error conversion below.
    if (!written)
        errno = EIO;
    // fsync comes before the rename, so that the final name does not appear ahead of the key's
    // bytes after a crash.
    written = written && posix::writeAll(fd, key.data(), key.size()) && ::fsync(fd) == 0;
    OPENSSL_cleanse(key.data(), key.size());
    // Saved because close and unlink may overwrite errno.
    const int writeError = errno;
    ::close(fd);
    if (!written) {
        ::unlink(temporary.c_str());
        error = errorFromErrno(writeError, temporary);
        return false;
    }
    if (!renameNoReplace(temporary, path)) {
        const int moveError = errno;
        ::unlink(temporary.c_str());
        if (moveError != EEXIST) { // EEXIST: another caller's key is in place
            error = errorFromErrno(moveError, path);
            return false;
        }
    }
    return true;
}

} // namespace

std::string protectionKeyPath()
{
    const char* file = std::getenv("VELMORA_KEY_FILE");
    // A relative path is ignored, as its meaning would change with the working directory.
    if (file && file[0] == '/')
        return file;
    return configHome() + "/velmora/protection.key";
}

bool loadProtectionKey(bool create, ProtectionKey& key, DWORD& error)
{
    const std::string path = protectionKeyPath();
    // O_NOFOLLOW makes a link as the last path component fail with ELOOP; O_NONBLOCK keeps the
    // open from hanging on a FIFO before the file type is checked.
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && create) {
        if (!createKeyFile(path, error))
            return false;
        fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    }
    if (fd < 0) {
        error = errno == ELOOP ? ERROR_ACCESS_DENIED : errorFromErrno(errno, path);
        return false;
    }
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
        error = ERROR_ACCESS_DENIED;
    else if (st.st_size != static_cast<off_t>(key.size()))
        error = ERROR_INVALID_DATA;
    else if ((st.st_mode & 077) && ::fchmod(fd, st.st_mode & 0700) != 0)
        error = errorFromErrno(errno, path);
    else {
        // A read may return fewer bytes than asked for. If the file ends early or a read fails,
        // the partial key is wiped.
        std::size_t done = 0;
        while (done < key.size()) {
            const ssize_t n = posix::retryOnSignal(-1, ::read, fd, key.data() + done, key.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        ::close(fd);
        if (done == key.size())
            return true;
        OPENSSL_cleanse(key.data(), key.size());
        error = ERROR_INVALID_DATA;
        return false;
    }
    ::close(fd);
    return false;
}

} // namespace winapi::detail
