// The other process of the pipe tests: opens the client end of the pipe named
// by argv[1] (UTF-8), sends "hello <pid>" and the number of sockets it holds
// (1 when nothing leaked across exec), then echoes every message back in
// message read mode until the server goes. Exit code 0 when the server closed
// the pipe, 2 when opening failed, 3 on any other pipe error.

#include "base/KernelObject.h"
#include "base/Text.h"
#include "pipes/PipeClient.h"

#include "winapi/kernel32.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

using namespace winapi;

namespace {

bool writeMessage(detail::IoObject& pipe, const std::string& text)
{
    DWORD done = 0;
    return pipe.write(text.data(), static_cast<DWORD>(text.size()), &done, nullptr) && done == text.size();
}

int countSockets()
{
    int count = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        std::error_code linkError;
        auto target = std::filesystem::read_symlink(entry.path(), linkError);
        if (!linkError && target.string().rfind("socket:", 0) == 0)
            ++count;
    }
    return count;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    std::u16string path = detail::toUtf16(argv[1]);
    HANDLE handle = detail::openPipeClient(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0);
    while (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_PIPE_BUSY &&
           WaitNamedPipeW(path.c_str(), 5000))
        handle = detail::openPipeClient(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0);
    if (handle == INVALID_HANDLE_VALUE)
        return 2;
    DWORD mode = PIPE_READMODE_MESSAGE;
    auto pipe = detail::lookupHandleAs<detail::IoObject>(handle);
    if (!pipe || !SetNamedPipeHandleState(handle, &mode, nullptr, nullptr))
        return 3;
    if (!writeMessage(*pipe, "hello " + std::to_string(::getpid())) ||
        !writeMessage(*pipe, std::to_string(countSockets())))
        return 3;

    std::vector<char> buffer(4096);
    for (;;) {
        std::string message;
        DWORD done = 0;
        BOOL ok;
        while (!(ok = pipe->read(buffer.data(), static_cast<DWORD>(buffer.size()), &done, nullptr)) &&
               GetLastError() == ERROR_MORE_DATA)
            message.append(buffer.data(), done);
        if (!ok)
            return GetLastError() == ERROR_BROKEN_PIPE ? 0 : 3;
        message.append(buffer.data(), done);
        if (!writeMessage(*pipe, message))
            return 3;
    }
}
