#pragma once
// Internal: the kernel object behind a file handle from CreateFileW.

#include "base/KernelObject.h"

#include <mutex>
#include <string>

#include <sys/types.h>

namespace winapi::detail {

class DiskFile : public IoObject {
public:
    // Takes ownership of `fd`. With `deleteOnClose` the file at `path` is
    // removed when the object goes away, if it still is the file opened.
    DiskFile(int fd, std::string path, bool canRead, bool canWrite, bool deleteOnClose);
    ~DiskFile() override;
    DiskFile(const DiskFile&) = delete;
    DiskFile& operator=(const DiskFile&) = delete;

    BOOL read(void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) override;
    BOOL write(const void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) override;
    BOOL flush() override;

    // Moves the position by `distance` from `method`'s origin; false with the
    // last error set (ERROR_NEGATIVE_SEEK before the start).
    bool seek(LONGLONG distance, DWORD method, LONGLONG& position);
    bool size(LONGLONG& size);
    bool truncateHere();

private:
    int m_fd;
    std::string m_path;
    bool m_canRead;
    bool m_canWrite;
    bool m_deleteOnClose;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    std::mutex m_positionMutex; // seek computes from the current position
};

} // namespace winapi::detail
