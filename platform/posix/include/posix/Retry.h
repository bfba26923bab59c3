#pragma once

// System calls again after a signal or a partial write. Header only; neither
// helper allocates or locks, so both may be used in a signal handler.

#include <cerrno>
#include <cstddef>

#include <unistd.h>

namespace posix {

// Calls fn(args...) until it gives something other than `fail` or fails with
// an errno other than EINTR; returns its last result, errno as it left it.
// `fail` is -1 for the system calls, nullptr for those returning a pointer.
template <typename Fail, typename Fn, typename... Args>
inline decltype(auto) retryOnSignal(const Fail& fail, Fn&& fn, Args&&... args)
{
    decltype(fn(args...)) result;
    do {
        errno = 0;
        result = fn(args...);
    } while (result == fail && errno == EINTR);
    return result;
}

// Writes the `size` bytes at `data` to the descriptor, again after a signal
// and after a partial write. False when a write fails, with its errno (EIO
// for a write that wrote nothing); `written` (when given) gets the bytes
// written in either case.
[[nodiscard]] inline bool writeAll(int fd, const void* data, std::size_t size,
                                   std::size_t* written = nullptr) noexcept
{
    const char* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    bool ok = true;
    while (done < size) {
        const ssize_t n = retryOnSignal(-1, ::write, fd, bytes + done, size - done);
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (written)
        *written = done;
    return ok;
}

} // namespace posix
