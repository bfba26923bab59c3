#pragma once

// Reads and writes on pipe handles for the pipe tests, straight through the
// handle table's I/O objects.

#include "base/KernelObject.h"

#include "winapi/kernel32.h"

#include <cstddef>
#include <string>

namespace winapi::pipetest {

inline constexpr DWORD messagePipe = PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT;

inline BOOL pipeRead(HANDLE h, void* buffer, DWORD size, DWORD* done)
{
    auto io = detail::lookupHandleAs<detail::IoObject>(h);
    return io ? io->read(buffer, size, done, nullptr) : FALSE;
}

inline BOOL pipeWrite(HANDLE h, const void* data, std::size_t size)
{
    auto io = detail::lookupHandleAs<detail::IoObject>(h);
    DWORD done = 0;
    return io && io->write(data, static_cast<DWORD>(size), &done, nullptr) && done == size;
}

inline BOOL pipeWrite(HANDLE h, const std::string& data)
{
    return pipeWrite(h, data.data(), data.size());
}

// Reads one whole message in message read mode, 64 KiB at a time.
inline std::string readMessage(HANDLE h)
{
    std::string out;
    char buffer[65536];
    DWORD done = 0;
    BOOL ok;
    while (!(ok = pipeRead(h, buffer, sizeof buffer, &done)) && GetLastError() == ERROR_MORE_DATA)
        out.append(buffer, done);
    if (!ok)
        return "read failed: " + std::to_string(GetLastError());
    return out.append(buffer, done);
}

} // namespace winapi::pipetest
