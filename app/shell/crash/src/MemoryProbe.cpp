/*
 * Reads the process's own memory through system calls, so that a bad address becomes an error
 * return and not a signal. readMemory tries process_vm_readv first and turns to a pipe only when
 * that call is missing or forbidden. The pipe's two descriptors are the only shared state, so
 * initMemoryProbe has to run beforehand; until then the fallback returns false.
 */
#include "MemoryProbe.h"

#include "posix/Retry.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

namespace crashhandler {

namespace {

std::atomic<int> probeRead{-1};
std::atomic<int> probeWrite{-1};

// write(2) reports EFAULT instead of faulting; the bytes then come back
// through the pipe.
bool readThroughPipe(std::uintptr_t address, void* target, std::size_t count)
{
    const int in = probeRead.load();
    const int out = probeWrite.load();
    if (in < 0 || out < 0)
        return false;
    auto* bytes = static_cast<unsigned char*>(target);
    while (count) {
        // Each chunk is read back before the next is written, so the pipe never has to hold more
        // than 512 bytes of one call: 1200 bytes go as 512, 512 and 176.
        const std::size_t chunk = count < 512 ? count : 512;
        const ssize_t n =
            posix::retryOnSignal(-1, ::write, out, reinterpret_cast<const void*>(address), chunk);
        if (n <= 0)
            return false;
        std::size_t got = 0;
        while (got < static_cast<std::size_t>(n)) {
            const ssize_t r =
                posix::retryOnSignal(-1, ::read, in, bytes + got, static_cast<std::size_t>(n) - got);
            if (r <= 0)
                return false;
            got += static_cast<std::size_t>(r);
        }
        bytes += n;
        address += static_cast<std::uintptr_t>(n);
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

void initMemoryProbe()
{
    if (probeRead.load() >= 0)
        return;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        probeRead.store(fds[0]);
        probeWrite.store(fds[1]);
    }
}

bool readMemory(std::uintptr_t address, void* target, std::size_t count)
{
    if (count == 0)
        return true;
    // A range that wraps round is refused: 0xFFFFFFFFFFFFFFF0 plus 0x20 gives 0x10.
    if (address + count < address)
        return false;
    iovec local{target, count};
    iovec remote{reinterpret_cast<void*>(address), count};
    const ssize_t n = ::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0);
    // A short count means that the range is only partly readable, which counts as failure even
    // though the target may already hold some bytes.
    if (n == static_cast<ssize_t>(count))
        return true;
    if (n < 0 && (errno == ENOSYS || errno == EPERM))
        return readThroughPipe(address, target, count);
    return false;
}

} // namespace crashhandler
