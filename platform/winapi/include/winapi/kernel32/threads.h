#pragma once
// Windows stand-in: KERNEL32 threads, synchronisation and thread-local storage
// over pthreads. Covers recursive critical sections, mutexes (named ones are
// flock locks shared with other processes), threads with waitable handles and
// exit codes, sleeps and TLS indices. No suspension, APCs or real priorities.

#include "winapi/base.h"

namespace winapi {

// Critical sections: recursive for the owning thread. The storage holds a
// pthread mutex; the struct must not be copied or moved once initialised.
struct CRITICAL_SECTION {
    alignas(16) unsigned char opaque[64];
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;

void InitializeCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);
void EnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);
// Never waits: TRUE when the calling thread now owns the section.
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);

// Mutexes. A named mutex is one object per name in this process (a second
// CreateMutexW gives another handle to it and ERROR_ALREADY_EXISTS) and a lock
// file in the private runtime folder across processes. Waits return
// WAIT_ABANDONED when the owning thread ended without releasing it; the caller
// then owns it. A mutex whose owning process died is simply free again.
// `initialOwner` counts only when the call creates the mutex.
HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name);
// FALSE with ERROR_NOT_OWNER when the calling thread does not own the mutex.
BOOL ReleaseMutex(HANDLE mutex);

// Threads. The handle is signalled when the thread has ended.
using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID parameter);
constexpr DWORD STILL_ACTIVE = 259;
constexpr DWORD CREATE_SUSPENDED = 0x4;

// Starts `start(parameter)` at once; `stackSize` 0 means the default. Returns
// null on failure (ERROR_NOT_ENOUGH_MEMORY, or ERROR_INVALID_PARAMETER for
// CREATE_SUSPENDED, which is not supported).
HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD flags, LPDWORD threadId);
// The C runtime's form: the handle as an integer, 0 with errno (EAGAIN, EINVAL)
// and the last error set on failure. Close the handle with CloseHandle.
std::uintptr_t _beginthreadex(void* security, unsigned stackSize, unsigned (*start)(void*), void* argument,
                              unsigned flags, unsigned* threadId);
// STILL_ACTIVE while the thread runs, then the value its routine returned.
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
DWORD GetCurrentThreadId();

constexpr int THREAD_PRIORITY_IDLE = -15;
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;
// Checks the handle and the value and records the priority; the scheduler is
// not changed (raising it would need privileges).
BOOL SetThreadPriority(HANDLE thread, int priority);

// Sleep(0) yields the processor. Waits are never alertable here.
void Sleep(DWORD milliseconds);
DWORD SleepEx(DWORD milliseconds, BOOL alertable);

// Thread-local storage over pthread keys. A freed index reads as null in every
// thread when it is handed out again.
constexpr DWORD TLS_OUT_OF_INDEXES = 0xFFFFFFFF;
DWORD TlsAlloc();
BOOL TlsFree(DWORD index);
BOOL TlsSetValue(DWORD index, LPVOID value);
// Sets the last error to ERROR_SUCCESS on success, so that a null value can be
// told from a bad index (ERROR_INVALID_PARAMETER).
LPVOID TlsGetValue(DWORD index);

} // namespace winapi
