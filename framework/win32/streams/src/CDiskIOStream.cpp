/*
 * Reads, writes and positions files on disk through one Win32 file handle per stream. The
 * constructor of CDiskIOStream turns the URI into a path, opens the file and publishes the handle
 * in m_handle, where INVALID_HANDLE_VALUE means closed. Reads, writes and size queries lock the
 * mutex, fetch the handle through requireOpen and turn a failed system call into an exception;
 * position queries and seeks do the same through movePointer. CDiskInStream and CDiskOutStream
 * each hold a CDiskIOStream opened with one access right and pass calls on to it.
 */
#include "orvo/win32/CDiskStream.h"

#include "orvo/Exceptions.h"
#include "orvo/MutexFactory.h"
#include "orvo/MutexLock.h"
#include "orvo/Pathes.h"
#include "orvo/win32/SystemError.h"
#include "orvo/win32/Version.h"

#include <algorithm>

namespace orvo::win32 {

namespace {

[[noreturn]] void throwInvalidArgument()
{
    throw CInvalidArgError(String(), String(), nullptr, nullptr);
}

// Must run straight after the failed call, because the next system call on this thread may replace
// the last error code.
[[noreturn]] void throwSystemError()
{
    throwLastError(winapi::GetLastError(), String(null), P<IBase>());
}

// A URI without scheme counts as a file, so relative references from pathToURI can be opened too.
bool isFileURI(const IURI* uri)
{
    return uri->hasScheme(String("file")) || !uri->hasScheme();
}

} // namespace

winapi::DWORD CDiskIOStream::toShareFlags(std::int32_t shareMode, bool canShareDelete)
{
    switch (shareMode) {
    case kShareNone:
        return 0;
    case kShareRead:
        return winapi::FILE_SHARE_READ;
    case kShareAll:
        // With canShareDelete false, kShareAll gives read and write sharing only, so the flag is
        // not passed to a system that lacks it.
        return winapi::FILE_SHARE_READ | winapi::FILE_SHARE_WRITE |
               (canShareDelete ? winapi::FILE_SHARE_DELETE : 0);
    default:
        throwInvalidArgument();
    }
}

winapi::DWORD CDiskIOStream::toCreationDisposition(std::int32_t creation)
{
    switch (creation) {
    case kOpenExisting:
        return winapi::OPEN_EXISTING;
    case kCreateOrTruncate:
        return winapi::CREATE_ALWAYS;
    case kOpenOrCreate:
        return winapi::OPEN_ALWAYS;
    default:
        throwInvalidArgument();
    }
}

CDiskIOStream::CDiskIOStream(const IURI* uri, std::int32_t shareMode, std::int32_t creation,
                             std::uint32_t access, bool deleteOnClose)
    : m_handle(winapi::INVALID_HANDLE_VALUE), m_uri(uri ? uri->clone() : nullptr)
{
    // The paths service also names the file in the errors below.
    const P<IPathes>& pathes = getPathes();
    // The initializer list has already run by now, which is why it tests uri for null itself
    // before cloning.
    if (!uri || !isFileURI(uri) || !uri->hasPath()) {
        throw CFileNotFoundError(uri);
    }
    // Both codes are checked before the file is touched, so a bad argument cannot create or
    // truncate anything.
    winapi::DWORD shareFlags = toShareFlags(shareMode, isWindowsVersionAtLeast(5, 0, -1, -1));
    winapi::DWORD disposition = toCreationDisposition(creation);
    winapi::DWORD accessFlags = 0;
    if (access & kDiskRead) {
        accessFlags |= winapi::GENERIC_READ;
    }
    if (access & kDiskWrite) {
        accessFlags |= winapi::GENERIC_WRITE;
    }
    // The wide-character call needs UTF-16 text, and the local variable keeps that text alive
    // while CreateFileW reads it.
    String path = pathes->uriToPath(uri, true).toUTF16();
    winapi::DWORD flags =
        winapi::FILE_ATTRIBUTE_NORMAL | (deleteOnClose ? winapi::FILE_FLAG_DELETE_ON_CLOSE : 0);
    winapi::HANDLE handle = winapi::CreateFileW(static_cast<winapi::LPCWSTR>(path->getData()), accessFlags,
                                                shareFlags, nullptr, disposition, flags, nullptr);
    if (handle == winapi::INVALID_HANDLE_VALUE) {
        // Read at once and kept, since the code decides between the two kinds of error below.
        winapi::DWORD code = winapi::GetLastError();
        if (code == winapi::ERROR_FILE_NOT_FOUND || code == winapi::ERROR_PATH_NOT_FOUND) {
            throw CFileNotFoundError(uri);
        }
        throwLastError(code, String(null), P<IBase>());
    }
    // The destructor does not run when a constructor throws, so the handle has to be closed here
    // if the mutex cannot be made. m_handle is set only after that, as the last step.
    try {
        m_mutex = createMutex();
    } catch (...) {
        winapi::CloseHandle(handle);
        throw;
    }
    m_handle.store(handle);
}

// Takes no mutex, so no other thread may still be using the stream. After close the exchange
// yields INVALID_HANDLE_VALUE and the handle is not closed twice.
CDiskIOStream::~CDiskIOStream()
{
    winapi::HANDLE handle = m_handle.exchange(winapi::INVALID_HANDLE_VALUE);
    if (handle != winapi::INVALID_HANDLE_VALUE) {
        winapi::CloseHandle(handle);
    }
}

// Callers hold the mutex, which keeps close from invalidating the returned handle while they use
// it.
winapi::HANDLE CDiskIOStream::requireOpen() const
{
    winapi::HANDLE handle = m_handle.load();
    if (handle == winapi::INVALID_HANDLE_VALUE) {
        throw CStreamClosedError();
    }
    return handle;
}

std::int64_t CDiskIOStream::movePointer(std::int64_t distance, winapi::DWORD method) const
{
    CMutexLock lock(m_mutex);
    winapi::HANDLE handle = requireOpen();
    // SetFilePointer takes the distance in two halves: 4294967301 becomes high 1 and low 5, and -1
    // becomes high -1 with all low bits set.
    auto low = static_cast<winapi::LONG>(static_cast<std::uint32_t>(distance & 0xFFFFFFFF));
    auto high = static_cast<winapi::LONG>(distance >> 32);
    winapi::DWORD result = winapi::SetFilePointer(handle, low, &high, method);
    // The failure value is also a valid low half, for example at position 4294967295, so only a
    // nonzero last error proves a failure.
    if (result == winapi::INVALID_SET_FILE_POINTER && winapi::GetLastError() != 0) {
        throwSystemError();
    }
    // SetFilePointer has put the upper half of the new position into high. The result is unsigned,
    // so a low half above 2147483647 does not spill into the upper bits.
    return (static_cast<std::int64_t>(high) << 32) | result;
}

std::int64_t CDiskIOStream::getPosition() const
{
    // Moving by zero from the current place changes nothing and returns the position.
    return movePointer(0, winapi::FILE_CURRENT);
}

std::int64_t CDiskIOStream::getSize() const
{
    CMutexLock lock(m_mutex);
    winapi::HANDLE handle = requireOpen();
    winapi::DWORD high = 0;
    winapi::DWORD low = winapi::GetFileSize(handle, &high);
    // As in movePointer, a low half of all ones is an error only together with a nonzero last
    // error.
    if (low == winapi::INVALID_FILE_SIZE && winapi::GetLastError() != 0) {
        throwSystemError();
    }
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(high) << 32) | low);
}

// Reads just the atomic handle, so it need not wait for a long read or write on another thread.
bool CDiskIOStream::isClosed() const
{
    return m_handle.load() == winapi::INVALID_HANDLE_VALUE;
}

void CDiskIOStream::close()
{
    // Waits for a running operation to finish before its handle goes away. Closing again does
    // nothing.
    CMutexLock lock(m_mutex);
    winapi::HANDLE handle = m_handle.exchange(winapi::INVALID_HANDLE_VALUE);
    if (handle != winapi::INVALID_HANDLE_VALUE) {
        winapi::CloseHandle(handle);
    }
}

// Works after close as well, since the URI was cloned at construction.
P<IURI> CDiskIOStream::getURI() const
{
    return m_uri;
}

void CDiskIOStream::copyTo(IOutStream* output, void* buffer, std::int32_t bufferSize)
{
    copyStream(this, output, buffer, bufferSize);
}

// Repeats read until count bytes have arrived. With 6 bytes left and a count of 10, the first read
// gives 6, the next gives 0 and the exception follows. The mutex is taken for each read, not for
// the whole loop.
void CDiskIOStream::readFully(void* buffer, std::int32_t count)
{
    auto* out = static_cast<unsigned char*>(buffer);
    std::int32_t done = 0;
    while (done < count) {
        std::int32_t n = read(out + done, count - done);
        if (n == 0) {
            throw CEndOfStreamError();
        }
        done += n;
    }
}

std::int32_t CDiskIOStream::read(void* buffer, std::int32_t count)
{
    CMutexLock lock(m_mutex);
    winapi::HANDLE handle = requireOpen();
    // Comes after requireOpen, so a closed stream throws even for an empty read. It also keeps a
    // negative count from turning into a huge unsigned one.
    if (count <= 0) {
        return 0;
    }
    winapi::DWORD done = 0;
    if (!winapi::ReadFile(handle, buffer, static_cast<winapi::DWORD>(count), &done, nullptr)) {
        throwSystemError();
    }
    // At the end of the file ReadFile succeeds with zero bytes, and readFully relies on that 0.
    return static_cast<std::int32_t>(done);
}

std::int32_t CDiskIOStream::readAvailable(void* buffer, std::int32_t count)
{
    return read(buffer, count);
}

void CDiskIOStream::skipFully(std::int32_t count)
{
    seekBy(count);
}

std::int32_t CDiskIOStream::skip(std::int32_t count)
{
    // Held over size, position and seek so that they belong together; the nested calls lock again,
    // which needs the recursive mutex.
    CMutexLock lock(m_mutex);
    requireOpen();
    // With size 100, position 90 and count 25 this gives 10; at position 120 the difference of -20
    // becomes 0. A negative count is raised to 0 because clamp requires its lower bound not to
    // exceed the upper one.
    std::int64_t n = std::clamp<std::int64_t>(getSize() - getPosition(), 0, std::max<std::int32_t>(count, 0));
    seekBy(n);
    return static_cast<std::int32_t>(n);
}

std::int32_t CDiskIOStream::skipAvailable(std::int32_t count)
{
    return skip(count);
}

bool CDiskIOStream::isAtEnd() const
{
    // The position can lie beyond the end after a seek, hence the comparison with >=. The two
    // values are taken under separate locks, so on a shared stream the answer is a snapshot.
    return getPosition() >= getSize();
}

void CDiskIOStream::writeFrom(IInStream* input, void* buffer, std::int32_t bufferSize)
{
    copyStream(input, this, buffer, bufferSize);
}

void CDiskIOStream::write(const void* data, std::int32_t count)
{
    CMutexLock lock(m_mutex);
    winapi::HANDLE handle = requireOpen();
    // An empty write does nothing, but on a closed stream requireOpen has already thrown.
    if (count <= 0) {
        return;
    }
    winapi::DWORD done = 0;
    if (!winapi::WriteFile(handle, data, static_cast<winapi::DWORD>(count), &done, nullptr)) {
        throwSystemError();
    }
}

std::int32_t CDiskIOStream::writeAvailable(const void* data, std::int32_t count)
{
    write(data, count);
    return count;
}

void CDiskIOStream::flush()
{
    CMutexLock lock(m_mutex);
    winapi::HANDLE handle = requireOpen();
    if (!winapi::FlushFileBuffers(handle)) {
        throwSystemError();
    }
}

// The marker holds only a number and no tie to the stream, so it can be used for several resets.
P<IStreamMarker> CDiskIOStream::mark()
{
    return P<IStreamMarker>(new CMarker(getPosition()), takeOver);
}

void CDiskIOStream::reset(IStreamMarker* marker)
{
    if (!marker) {
        throwInvalidArgument();
    }
    // Only markers that carry a position are accepted; another stream type's marker ends in
    // CCastError before the pointer moves.
    IMarker* own = dynamicCast<IMarker>(marker);
    if (!own) {
        throw CCastError(marker, typeid(IMarker));
    }
    seekTo(own->getPosition());
}

void CDiskIOStream::seekTo(std::int64_t offset)
{
    movePointer(offset, winapi::FILE_BEGIN);
}

// The offset is added to the end: with size 100, -10 leads to position 90.
void CDiskIOStream::seekFromEnd(std::int64_t offset)
{
    movePointer(offset, winapi::FILE_END);
}

void CDiskIOStream::seekBy(std::int64_t offset)
{
    movePointer(offset, winapi::FILE_CURRENT);
}

// The one-way streams forward to their member.

CDiskInStream::CDiskInStream(const IURI* uri, std::int32_t shareMode)
    : m_stream(uri, shareMode, kOpenExisting, kDiskRead, false)
{
}

std::int64_t CDiskInStream::getPosition() const
{
    return m_stream.getPosition();
}

std::int64_t CDiskInStream::getSize() const
{
    return m_stream.getSize();
}

bool CDiskInStream::isClosed() const
{
    return m_stream.isClosed();
}

void CDiskInStream::close()
{
    m_stream.close();
}

P<IURI> CDiskInStream::getURI() const
{
    return m_stream.getURI();
}

// Passes this object itself to copyStream as the source instead of forwarding to m_stream.
void CDiskInStream::copyTo(IOutStream* output, void* buffer, std::int32_t bufferSize)
{
    copyStream(this, output, buffer, bufferSize);
}

void CDiskInStream::readFully(void* buffer, std::int32_t count)
{
    m_stream.readFully(buffer, count);
}

std::int32_t CDiskInStream::read(void* buffer, std::int32_t count)
{
    return m_stream.read(buffer, count);
}

std::int32_t CDiskInStream::readAvailable(void* buffer, std::int32_t count)
{
    return m_stream.readAvailable(buffer, count);
}

void CDiskInStream::skipFully(std::int32_t count)
{
    m_stream.skipFully(count);
}

std::int32_t CDiskInStream::skip(std::int32_t count)
{
    return m_stream.skip(count);
}

std::int32_t CDiskInStream::skipAvailable(std::int32_t count)
{
    return m_stream.skipAvailable(count);
}

bool CDiskInStream::isAtEnd() const
{
    return m_stream.isAtEnd();
}

// The marker comes from CDiskIOStream, the type that reset of the member expects.
P<IStreamMarker> CDiskInStream::mark()
{
    return m_stream.mark();
}

void CDiskInStream::reset(IStreamMarker* marker)
{
    m_stream.reset(marker);
}

void CDiskInStream::seekTo(std::int64_t offset)
{
    m_stream.seekTo(offset);
}

void CDiskInStream::seekFromEnd(std::int64_t offset)
{
    m_stream.seekFromEnd(offset);
}

void CDiskInStream::seekBy(std::int64_t offset)
{
    m_stream.seekBy(offset);
}

// The member opens the file while it is being constructed, so its exceptions leave this
// constructor unchanged.
CDiskOutStream::CDiskOutStream(const IURI* uri, std::int32_t shareMode, std::int32_t creation,
                               bool deleteOnClose)
    : m_stream(uri, shareMode, creation, kDiskWrite, deleteOnClose)
{
}

std::int64_t CDiskOutStream::getPosition() const
{
    return m_stream.getPosition();
}

std::int64_t CDiskOutStream::getSize() const
{
    return m_stream.getSize();
}

bool CDiskOutStream::isClosed() const
{
    return m_stream.isClosed();
}

void CDiskOutStream::close()
{
    m_stream.close();
}

P<IURI> CDiskOutStream::getURI() const
{
    return m_stream.getURI();
}

// Here this object is the destination, so the caller's buffer carries the data from input to it.
void CDiskOutStream::writeFrom(IInStream* input, void* buffer, std::int32_t bufferSize)
{
    copyStream(input, this, buffer, bufferSize);
}

void CDiskOutStream::write(const void* data, std::int32_t count)
{
    m_stream.write(data, count);
}

std::int32_t CDiskOutStream::writeAvailable(const void* data, std::int32_t count)
{
    return m_stream.writeAvailable(data, count);
}

void CDiskOutStream::flush()
{
    m_stream.flush();
}

P<IStreamMarker> CDiskOutStream::mark()
{
    return m_stream.mark();
}

void CDiskOutStream::reset(IStreamMarker* marker)
{
    m_stream.reset(marker);
}

void CDiskOutStream::seekTo(std::int64_t offset)
{
    m_stream.seekTo(offset);
}

void CDiskOutStream::seekFromEnd(std::int64_t offset)
{
    m_stream.seekFromEnd(offset);
}

void CDiskOutStream::seekBy(std::int64_t offset)
{
    m_stream.seekBy(offset);
}

} // namespace orvo::win32
