#pragma once
// Windows stand-in: KERNEL32. Kernel objects live in a process-wide handle table;
// CloseHandle releases the table's reference. Waitable objects (events, mutexes,
// threads, processes) share one wait protocol, so WaitForMultipleObjects can mix them.
// The functions are grouped by topic in the headers under winapi/kernel32/.

#include "winapi/base.h"

namespace winapi {

BOOL CloseHandle(HANDLE handle);

// Events
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCWSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// Waits
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_ABANDONED = 0x80;
constexpr DWORD WAIT_ABANDONED_0 = 0x80;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);

} // namespace winapi

#include "winapi/kernel32/files.h"
#include "winapi/kernel32/memory.h"
#include "winapi/kernel32/pipes.h"
#include "winapi/kernel32/system.h"
#include "winapi/kernel32/threads.h"
#include "winapi/kernel32/time.h"
