#pragma once

// A picture file as FreeImage reads it: the open descriptor, seen through
// a list of the file's byte ranges (all of it, or a JPEG without its
// metadata segments) as one seekable stream.

#include <FreeImage.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace picture {

struct Range {
    std::uint64_t offset = 0; // in the file
    std::uint64_t length = 0;
};

class FileSource {
public:
    FileSource(int fd, std::uint64_t fileSize);
    ~FileSource();
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    std::uint64_t fileSize() const { return m_fileSize; }
    // Up to `bytes` bytes of the file at `offset`; fewer at its end or
    // after a read error.
    std::size_t readFile(std::uint64_t offset, void* out, std::size_t bytes);

    // The stream is these ranges in order (at first: the whole file);
    // position 0.
    void keepOnly(std::vector<Range> ranges);
    std::uint64_t streamSize() const { return m_streamSize; }

    FreeImageIO* io() { return &m_io; }
    fi_handle handle() { return this; }
    // Stream reads for our own decoders.
    std::size_t read(void* out, std::size_t bytes);
    bool seek(std::int64_t offset, int origin);
    std::uint64_t tell() const { return m_position; }

private:
    static unsigned DLL_CALLCONV readProc(void* buffer, unsigned size, unsigned count, fi_handle handle);
    static unsigned DLL_CALLCONV writeProc(void* buffer, unsigned size, unsigned count, fi_handle handle);
    static int DLL_CALLCONV seekProc(fi_handle handle, long offset, int origin);
    static long DLL_CALLCONV tellProc(fi_handle handle);

    int m_fd;
    std::uint64_t m_fileSize;
    std::vector<Range> m_ranges;
    std::vector<std::uint64_t> m_starts; // stream position of each range
    std::uint64_t m_streamSize = 0;
    std::uint64_t m_position = 0;
    FreeImageIO m_io{};
    // The last block read from the file.
    std::vector<std::uint8_t> m_block;
    std::uint64_t m_blockOffset = 0;
    std::size_t m_blockLength = 0;
};

} // namespace picture
