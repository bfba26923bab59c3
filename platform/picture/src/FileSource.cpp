/*
 * Serves a chosen list of a file's byte ranges as one stream. FreeImage's callbacks recover the
 * object from the handle and go through read, seek and tell; read maps the stream position to a
 * file offset and hands it to readFile, which copies from one cached block or reads the
 * descriptor. Position and block are shared by all users of the object, and keepOnly rewinds the
 * stream.
 */
#include "FileSource.h"

#include "posix/Retry.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <unistd.h>

namespace picture {

namespace {
constexpr std::size_t kBlock = 64 * 1024;
}

FileSource::FileSource(int fd, std::uint64_t fileSize) : m_fd(fd), m_fileSize(fileSize), m_block(kBlock)
{
    m_io.read_proc = &FileSource::readProc;
    m_io.write_proc = &FileSource::writeProc;
    m_io.seek_proc = &FileSource::seekProc;
    m_io.tell_proc = &FileSource::tellProc;
    keepOnly({Range{0, fileSize}});
}

FileSource::~FileSource()
{
    ::close(m_fd);
}

std::size_t FileSource::readFile(std::uint64_t offset, void* out, std::size_t bytes)
{
    auto* target = static_cast<std::uint8_t*>(out);
    std::size_t done = 0;
    while (done < bytes && offset < m_fileSize) {
        // m_blockLength starts at 0, so the first pass matches nothing. A full block at 65536,
        // asked for 100 bytes at 131000, gives its last 72, and the loop fetches the rest.
        if (offset >= m_blockOffset && offset < m_blockOffset + m_blockLength) {
            const std::size_t at = std::size_t(offset - m_blockOffset);
            const std::size_t n = std::min(bytes - done, m_blockLength - at);
            std::memcpy(target + done, m_block.data() + at, n);
            done += n;
            offset += n;
            continue;
        }
        if (bytes - done >= kBlock) {
            // Large reads go straight into the caller's buffer.
            const ssize_t n =
                posix::retryOnSignal(-1, ::pread, m_fd, target + done, bytes - done, off_t(offset));
            if (n <= 0)
                break;
            done += std::size_t(n);
            offset += std::uint64_t(n);
            continue;
        }
        const ssize_t n = posix::retryOnSignal(-1, ::pread, m_fd, m_block.data(), kBlock, off_t(offset));
        if (n <= 0)
            break;
        m_blockOffset = offset;
        m_blockLength = std::size_t(n);
    }
    return done;
}

void FileSource::keepOnly(std::vector<Range> ranges)
{
    m_ranges = std::move(ranges);
    m_starts.clear();
    m_streamSize = 0;
    for (const Range& range : m_ranges) {
        // Lengths 2, 10 and 5 give starts 0, 2 and 12 and a stream of 17 bytes; the ascending
        // starts are what read searches.
        m_starts.push_back(m_streamSize);
        m_streamSize += range.length;
    }
    m_position = 0;
}

std::size_t FileSource::read(void* out, std::size_t bytes)
{
    auto* target = static_cast<std::uint8_t*>(out);
    std::size_t done = 0;
    while (done < bytes && m_position < m_streamSize) {
        // The range holding the position.
        const auto next = std::upper_bound(m_starts.begin(), m_starts.end(), m_position);
        // The last start not beyond the position: with starts 0, 2 and 12, position 2 is in range
        // 1. An empty range shares its start with the next and is passed over, so n is never 0.
        const std::size_t index = std::size_t(next - m_starts.begin()) - 1;
        const std::uint64_t into = m_position - m_starts[index];
        const std::size_t n =
            std::size_t(std::min<std::uint64_t>(bytes - done, m_ranges[index].length - into));
        const std::size_t got = readFile(m_ranges[index].offset + into, target + done, n);
        done += got;
        m_position += got;
        if (got < n)
            break;
    }
    return done;
}

bool FileSource::seek(std::int64_t offset, int origin)
{
    std::int64_t base = 0;
    if (origin == SEEK_CUR)
        base = std::int64_t(m_position);
    else if (origin == SEEK_END)
        base = std::int64_t(m_streamSize);
    else if (origin != SEEK_SET)
        return false;
    // Refuses a target before 0 or beyond INT64_MAX. One past the stream's end is accepted, and
    // read then gives nothing.
    if ((offset < 0 && base < -offset) || (offset > 0 && offset > INT64_MAX - base))
        return false;
    m_position = std::uint64_t(base + offset);
    return true;
}

unsigned DLL_CALLCONV FileSource::readProc(void* buffer, unsigned size, unsigned count, fi_handle handle)
{
    if (size == 0 || count == 0)
        return 0;
    auto* source = static_cast<FileSource*>(handle);
    const std::uint64_t wanted = std::uint64_t(size) * count;
    // Whole items only: 10 bytes at size 4 count as 2, though the position has moved by 10.
    return unsigned(source->read(buffer, std::size_t(wanted)) / size);
}

unsigned DLL_CALLCONV FileSource::writeProc(void*, unsigned, unsigned, fi_handle)
{
    return 0;
}

int DLL_CALLCONV FileSource::seekProc(fi_handle handle, long offset, int origin)
{
    return static_cast<FileSource*>(handle)->seek(offset, origin) ? 0 : -1;
}

long DLL_CALLCONV FileSource::tellProc(fi_handle handle)
{
    const std::uint64_t position = static_cast<FileSource*>(handle)->tell();
    // long can be narrower than the position, so the result is capped, not wrapped.
    return position > std::uint64_t(LONG_MAX) ? LONG_MAX : long(position);
}

} // namespace picture
