#include "pipes/PipeClient.h"

#include "winapi/kernel32.h"

namespace winapi::detail {

bool isPipePath(LPCWSTR path)
{
    static const char16_t prefix[] = u"\\\\.\\pipe\\";
    for (int i = 0; prefix[i]; ++i)
        if (!path || path[i] != prefix[i])
            return false;
    return true;
}

HANDLE openPipeClient(LPCWSTR, DWORD, DWORD)
{
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
}

}  // namespace winapi::detail
