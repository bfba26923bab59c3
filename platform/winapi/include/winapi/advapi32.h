#pragma once
// Windows stand-in: ADVAPI32 (registry, user name, security descriptors) and the
// one SECUR32 function the framework calls.

#include "winapi/base.h"

namespace winapi {

// SECUR32
constexpr int NameSamCompatible = 2;
// "HOST\user". With a too-small buffer: FALSE, ERROR_MORE_DATA, *size = units needed
// including the terminator.
BOOL GetUserNameExW(int nameFormat, LPWSTR buffer, ULONG* size);
// The login name in Latin-1. With a too-small buffer: FALSE,
// ERROR_INSUFFICIENT_BUFFER, *size = bytes needed including the terminator.
BOOL GetUserNameA(LPSTR buffer, LPDWORD size);

}  // namespace winapi
