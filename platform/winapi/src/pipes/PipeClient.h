#pragma once
// Internal: how CreateFileW opens the client end of a named pipe.

#include "winapi/base.h"

namespace winapi::detail {

// True when `path` names a pipe ("\\.\pipe\NAME").
bool isPipePath(LPCWSTR path);
// Opens the client end of a pipe for CreateFileW; INVALID_HANDLE_VALUE with the
// last error set (ERROR_FILE_NOT_FOUND, ERROR_PIPE_BUSY, ...) on failure.
HANDLE openPipeClient(LPCWSTR path, DWORD access, DWORD flags);

} // namespace winapi::detail
