#include "halv/SafeFileWriter.h"

#include "posix/Retry.h"

#include <wx/filename.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace halv {

namespace {

wxString reason(const char* step, const wxString& path, int errorNumber)
{
    return wxString::Format("%s \"%s\": %s", step, path, wxString::FromUTF8(std::strerror(errorNumber)));
}

// Closes the descriptor and removes the temporary file unless released.
class TemporaryFile {
public:
    TemporaryFile(int fd, std::string path) : m_fd(fd), m_path(std::move(path)) {}
    ~TemporaryFile()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        if (!m_path.empty()) {
            ::unlink(m_path.c_str());
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int fd() const { return m_fd; }
    // close(2) with its result; the descriptor is gone either way.
    int close()
    {
        const int result = ::close(m_fd);
        m_fd = -1;
        return result;
    }
    void keep() { m_path.clear(); }

private:
    int m_fd;
    std::string m_path;
};

} // namespace

wxString safeWriteTemporaryPath(const wxString& path)
{
    const wxFileName target(path);
    return wxFileName(target.GetPath(), "." + target.GetFullName() + ".tmp").GetFullPath();
}

bool writeFileSafely(const wxString& path, const std::string& bytes, wxString& error)
{
    const wxFileName target(path);
    if (!target.IsOk() || target.GetFullName().empty()) {
        error = "no file name in \"" + path + "\"";
        return false;
    }
    const wxString folder = target.GetPath().empty() ? wxString(".") : target.GetPath();
    const std::string targetPath = path.utf8_string();
    const std::string temporaryPath = safeWriteTemporaryPath(path).utf8_string();

    // A temporary file left by a killed save goes first. O_EXCL with
    // O_NOFOLLOW never writes through a link someone placed there.
    if (::unlink(temporaryPath.c_str()) != 0 && errno != ENOENT && errno != ENOTDIR) {
        error = reason("cannot remove the old temporary file", wxString::FromUTF8(temporaryPath), errno);
        return false;
    }
    mode_t mode = 0666;
    struct stat existing {};
    const bool replacing = ::stat(targetPath.c_str(), &existing) == 0;
    if (replacing) {
        mode = existing.st_mode & 07777;
    }
    const int fd = ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
        error = reason("cannot create", wxString::FromUTF8(temporaryPath), errno);
        return false;
    }
    TemporaryFile temporary(fd, temporaryPath);
    if (replacing) {
        // The umask narrowed the mode of the new file; the old one's counts.
        ::fchmod(fd, mode);
    }
    if (!posix::writeAll(fd, bytes.data(), bytes.size())) {
        const int errorNumber = errno;
        error = reason("cannot write", wxString::FromUTF8(temporaryPath), errorNumber);
        return false;
    }
    if (::fsync(fd) != 0) {
        error = reason("cannot flush", wxString::FromUTF8(temporaryPath), errno);
        return false;
    }
    if (temporary.close() != 0) {
        error = reason("cannot close", wxString::FromUTF8(temporaryPath), errno);
        return false;
    }
    if (::rename(temporaryPath.c_str(), targetPath.c_str()) != 0) {
        error = reason("cannot replace", path, errno);
        return false;
    }
    temporary.keep();
    const int folderFd = ::open(folder.utf8_string().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) {
        error = reason("cannot open the folder", folder, errno);
        return false;
    }
    const int synced = ::fsync(folderFd);
    const int syncError = errno;
    ::close(folderFd);
    // Some file systems cannot flush a folder; the rename is then as durable
    // as they make it.
    if (synced != 0 && syncError != EINVAL && syncError != ENOTSUP) {
        error = reason("cannot flush the folder", folder, syncError);
        return false;
    }
    return true;
}

} // namespace halv
