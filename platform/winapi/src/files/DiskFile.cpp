/*
 * Implements the Windows file calls on POSIX descriptors. CreateFileW maps access and disposition
 * to open() flags, hands pipe paths to the pipe client and otherwise registers a DiskFile that
 * owns the descriptor. Reading, writing and flushing look the handle up as the general I/O object;
 * the calls for position, size and end of file need a DiskFile. Failures set the last error, from
 * errno where a system call failed. A mutex keeps seeking and truncating apart, as both take
 * several steps on the shared file position.
 */
#include "files/DiskFile.h"

#include "files/FileSystem.h"
#include "pipes/PipeClient.h"
#include "posix/Retry.h"
#include "winapi/kernel32/files.h"

#include <cerrno>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace winapi {
namespace detail {

// Takes over the descriptor. Device and inode are noted so that the destructor can recognise the
// file.
DiskFile::DiskFile(int fd, std::string path, bool canRead, bool canWrite, bool deleteOnClose)
    : m_fd(fd), m_path(std::move(path)), m_canRead(canRead), m_canWrite(canWrite),
      m_deleteOnClose(deleteOnClose)
{
    struct stat st;
    if (::fstat(m_fd, &st) == 0) {
        m_device = st.st_dev;
        m_inode = st.st_ino;
    }
}

DiskFile::~DiskFile()
{
    if (m_deleteOnClose) {
        // Only when the name still leads to our file: it may have been renamed
        // and replaced meanwhile.
        struct stat st;
        if (::lstat(m_path.c_str(), &st) == 0 && st.st_dev == m_device && st.st_ino == m_inode)
            ::unlink(m_path.c_str());
    }
    ::close(m_fd);
}

// Reads until `size` bytes are in or the file ends, so a short count with TRUE means end of file,
// and 0 bytes at the end is a success. On an error *done still tells how much arrived before it.
BOOL DiskFile::read(void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped)
{
    if (done)
        *done = 0;
    if (overlapped)
        return fail(ERROR_INVALID_PARAMETER);
    if (!m_canRead)
        return fail(ERROR_ACCESS_DENIED);
    if (!buffer && size > 0)
        return fail(ERROR_NOACCESS);
    auto* bytes = static_cast<char*>(buffer);
    DWORD total = 0;
    while (total < size) {
        ssize_t n = posix::retryOnSignal(-1, ::read, m_fd, bytes + total, size - total);
        if (n < 0) {
            if (done)
                *done = total;
            return failWithErrno(m_path);
        }
        if (n == 0)
            break;
        total += static_cast<DWORD>(n);
    }
    if (done)
        *done = total;
    return TRUE;
}

// *done gets the count from writeAll on failure too, so a caller can see a partial write next to
// the FALSE.
BOOL DiskFile::write(const void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped)
{
    if (done)
        *done = 0;
    if (overlapped)
        return fail(ERROR_INVALID_PARAMETER);
    if (!m_canWrite)
        return fail(ERROR_ACCESS_DENIED);
    if (!buffer && size > 0)
        return fail(ERROR_NOACCESS);
    std::size_t written = 0;
    const bool ok = posix::writeAll(m_fd, buffer, size, &written);
    if (done)
        *done = static_cast<DWORD>(written);
    return ok ? TRUE : failWithErrno(m_path);
}

BOOL DiskFile::flush()
{
    if (!m_canWrite)
        return fail(ERROR_ACCESS_DENIED);
    if (::fsync(m_fd) != 0 && errno != EINVAL && errno != EROFS) // pipes and devices cannot sync
        return failWithErrno(m_path);
    return TRUE;
}

// Works out the absolute target itself, so that a bad result is refused before the position moves.
// From FILE_END in a file of 100 bytes, -30 leads to 70, while -130 gives ERROR_NEGATIVE_SEEK.
// `position` is written on success only.
bool DiskFile::seek(LONGLONG distance, DWORD method, LONGLONG& position)
{
    std::lock_guard lock(m_positionMutex);
    LONGLONG origin = 0;
    if (method == FILE_CURRENT) {
        origin = ::lseek(m_fd, 0, SEEK_CUR);
    } else if (method == FILE_END) {
        struct stat st;
        origin = ::fstat(m_fd, &st) == 0 ? st.st_size : -1;
    } else if (method != FILE_BEGIN) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (origin < 0) {
        failWithErrno(m_path);
        return false;
    }
    // Only a positive distance can overflow, as origin is not negative here.
    if (distance > 0 && origin > std::numeric_limits<LONGLONG>::max() - distance) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    LONGLONG target = origin + distance;
    if (target < 0) {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return false;
    }
    if (::lseek(m_fd, target, SEEK_SET) < 0) {
        failWithErrno(m_path);
        return false;
    }
    position = target;
    return true;
}

bool DiskFile::size(LONGLONG& size)
{
    struct stat st;
    if (::fstat(m_fd, &st) != 0) {
        failWithErrno(m_path);
        return false;
    }
    size = st.st_size;
    return true;
}

// The current position becomes the length, so a file can grow as well as shrink: at 50 in a file
// of 20 bytes it gets 30 zero bytes added. The lock keeps a seek from moving the position between
// the two calls.
bool DiskFile::truncateHere()
{
    if (!m_canWrite) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    std::lock_guard lock(m_positionMutex);
    off_t here = ::lseek(m_fd, 0, SEEK_CUR);
    if (here < 0 || ::ftruncate(m_fd, here) != 0) {
        failWithErrno(m_path);
        return false;
    }
    return true;
}

namespace {

// Sets the error itself, so callers just return their failure value. The shared pointer keeps the
// object alive for the length of the call.
std::shared_ptr<DiskFile> diskFile(HANDLE handle)
{
    auto file = lookupHandleAs<DiskFile>(handle);
    if (!file)
        SetLastError(ERROR_INVALID_HANDLE);
    return file;
}

} // namespace
} // namespace detail

using namespace detail;

// The sharing mode, security attributes and template are ignored.
HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD disposition,
                   DWORD flagsAndAttributes, HANDLE)
{
    if (path && isPipePath(path))
        return openPipeClient(path, access, flagsAndAttributes);
    std::string file;
    if (!posixPath(path, file))
        return INVALID_HANDLE_VALUE;

    const bool canRead = (access & GENERIC_READ) != 0;
    const bool canWrite = (access & GENERIC_WRITE) != 0;
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK; // no blocking open of a FIFO
    if (canRead && canWrite)
        flags |= O_RDWR;
    else if (canWrite)
        flags |= O_WRONLY;
    else if (canRead || disposition != OPEN_EXISTING)
        flags |= O_RDONLY;
    else
        flags = O_PATH | O_CLOEXEC; // no access: attribute queries only
    if (flagsAndAttributes & FILE_FLAG_WRITE_THROUGH)
        flags |= O_DSYNC;
    // Matters only if the file is created, and the umask still applies. 0444 does not stop the
    // descriptor opened here from writing.
    const mode_t mode = (flagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;

    int fd = -1;
    bool existed = false;
    switch (disposition) {
    case CREATE_NEW:
        fd = ::open(file.c_str(), flags | O_CREAT | O_EXCL, mode);
        if (fd < 0 && errno == EEXIST) {
            SetLastError(ERROR_FILE_EXISTS);
            return INVALID_HANDLE_VALUE;
        }
        break;
    case CREATE_ALWAYS:
    case OPEN_ALWAYS: {
        const int existing = disposition == CREATE_ALWAYS ? O_TRUNC : 0;
        // Exclusive creation comes first because its EEXIST tells an existing file from a new one,
        // which the last error must report. If the file vanishes between the two opens, the loop
        // starts over, up to eight rounds in all.
        for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
            fd = ::open(file.c_str(), flags | O_CREAT | O_EXCL, mode);
            if (fd >= 0 || errno != EEXIST)
                break;
            fd = ::open(file.c_str(), flags | existing);
            existed = fd >= 0;
            if (fd < 0 && errno != ENOENT) // ENOENT: removed meanwhile, create again
                break;
        }
        break;
    }
    case OPEN_EXISTING:
        fd = ::open(file.c_str(), flags);
        break;
    case TRUNCATE_EXISTING:
        if (!canWrite) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
        }
        fd = ::open(file.c_str(), flags | O_TRUNC);
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    if (fd < 0) {
        failWithErrno(file);
        return INVALID_HANDLE_VALUE;
    }

    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        SetLastError(ERROR_ACCESS_DENIED); // folders need backup semantics on Windows
        return INVALID_HANDLE_VALUE;
    }
    // Non-blocking mode was wanted for the opening alone; later reads and writes should wait. An
    // O_PATH descriptor does not allow the change.
    if (!(flags & O_PATH))
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);

    // The name is made absolute because it is used at destruction, when the working directory may
    // be another.
    const bool deleteOnClose = (flagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE) != 0;
    HANDLE handle = registerHandle(std::make_shared<DiskFile>(fd, deleteOnClose ? absolutePath(file) : file,
                                                              canRead, canWrite, deleteOnClose));
    // Set on success too: ERROR_ALREADY_EXISTS is how callers learn that CREATE_ALWAYS or
    // OPEN_ALWAYS found a file.
    SetLastError(existed ? ERROR_ALREADY_EXISTS : NO_ERROR);
    return handle;
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD size, LPDWORD read, LPOVERLAPPED overlapped)
{
    auto object = lookupHandleAs<IoObject>(file);
    if (!object)
        return fail(ERROR_INVALID_HANDLE);
    return object->read(buffer, size, read, overlapped);
}

BOOL WriteFile(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED overlapped)
{
    auto object = lookupHandleAs<IoObject>(file);
    if (!object)
        return fail(ERROR_INVALID_HANDLE);
    return object->write(data, size, written, overlapped);
}

BOOL FlushFileBuffers(HANDLE file)
{
    auto object = lookupHandleAs<IoObject>(file);
    if (!object)
        return fail(ERROR_INVALID_HANDLE);
    return object->flush();
}

DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD method)
{
    auto object = diskFile(file);
    if (!object)
        return INVALID_SET_FILE_POINTER;
    LONGLONG move = distance;
    // The casts to DWORD keep the low half from sign-extending over the high one: high -1 and low
    // -16 join to 0xFFFFFFFFFFFFFFF0, which is -16.
    if (distanceHigh)
        move = static_cast<LONGLONG>((static_cast<ULONGLONG>(static_cast<DWORD>(*distanceHigh)) << 32) |
                                     static_cast<DWORD>(distance));
    LONGLONG position = 0;
    if (!distanceHigh) {
        // The result must fit in 32 bits: check before moving.
        LONGLONG size = 0;
        LONGLONG current = 0;
        // The largest allowed position is 0xFFFFFFFE, since 0xFFFFFFFF is the failure value
        // INVALID_SET_FILE_POINTER.
        if (method == FILE_END && object->size(size) && size + move > 0xFFFFFFFELL) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_SET_FILE_POINTER;
        }
        if (method == FILE_CURRENT && object->seek(0, FILE_CURRENT, current) &&
            current + move > 0xFFFFFFFELL) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_SET_FILE_POINTER;
        }
        if (method == FILE_BEGIN && move > 0xFFFFFFFELL) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_SET_FILE_POINTER;
        }
    }
    if (!object->seek(move, method, position))
        return INVALID_SET_FILE_POINTER;
    if (distanceHigh)
        *distanceHigh = static_cast<LONG>(static_cast<ULONGLONG>(position) >> 32);
    // With a high half given, a valid low half may equal INVALID_SET_FILE_POINTER; the cleared
    // error tells the two apart.
    SetLastError(NO_ERROR);
    return static_cast<DWORD>(position & 0xFFFFFFFF);
}

BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER newPosition, DWORD method)
{
    auto object = diskFile(file);
    if (!object)
        return FALSE;
    LONGLONG position = 0;
    if (!object->seek(distance.QuadPart, method, position))
        return FALSE;
    if (newPosition)
        newPosition->QuadPart = position;
    return TRUE;
}

DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh)
{
    auto object = diskFile(file);
    LONGLONG size = 0;
    if (!object || !object->size(size))
        return INVALID_FILE_SIZE;
    // A file of 5 GiB, 0x140000000 bytes, gives 1 here and 0x40000000 as the result.
    if (sizeHigh)
        *sizeHigh = static_cast<DWORD>(static_cast<ULONGLONG>(size) >> 32);
    // A low half of 0xFFFFFFFF looks like INVALID_FILE_SIZE; the cleared error marks it as valid.
    SetLastError(NO_ERROR);
    return static_cast<DWORD>(size & 0xFFFFFFFF);
}

BOOL GetFileSizeEx(HANDLE file, PLARGE_INTEGER size)
{
    auto object = diskFile(file);
    LONGLONG value = 0;
    if (!object || !object->size(value))
        return FALSE;
    if (!size)
        return fail(ERROR_INVALID_PARAMETER);
    size->QuadPart = value;
    return TRUE;
}

BOOL SetEndOfFile(HANDLE file)
{
    auto object = diskFile(file);
    return object && object->truncateHere() ? TRUE : FALSE;
}

} // namespace winapi
