#pragma once
// Windows stand-in: KERNEL32 system, modules and errors. Covers error texts,
// the reported Windows version (fixed: NT 6.1 SP1), modules (a table of
// built-in system DLLs, everything else through dlopen), the program's path,
// processor and memory figures and a process snapshot from /proc. No module
// enumeration, no resources; the folder functions are in kernel32/files.h.

#include "winapi/base.h"

#include <cstdarg>

namespace winapi {

constexpr DWORD ERROR_BAD_LENGTH = 24;
constexpr DWORD ERROR_MR_MID_NOT_FOUND = 317;

// Error texts
constexpr DWORD FORMAT_MESSAGE_ALLOCATE_BUFFER = 0x100;
constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x200;
constexpr DWORD FORMAT_MESSAGE_FROM_STRING = 0x400;
constexpr DWORD FORMAT_MESSAGE_FROM_HMODULE = 0x800;
constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x1000;

// The English system text of an error code, ending in "\r\n". With
// FORMAT_MESSAGE_ALLOCATE_BUFFER `buffer` is really an LPWSTR* that receives a
// block to free with LocalFree. Returns the length without terminator, or 0
// (ERROR_MR_MID_NOT_FOUND) for codes without a text. Only system texts exist.
DWORD FormatMessageW(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPWSTR buffer,
                     DWORD size, va_list* arguments);

// Version
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

struct OSVERSIONINFOW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
};
using LPOSVERSIONINFOW = OSVERSIONINFOW*;

struct OSVERSIONINFOEXW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
};

// dwOSVersionInfoSize must be the size of either struct, else FALSE with
// ERROR_INSUFFICIENT_BUFFER.
BOOL GetVersionExW(LPOSVERSIONINFOW info);
inline BOOL GetVersionExW(OSVERSIONINFOEXW* info)
{
    return GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(info));
}

// Modules
// Cast to the function's real type before calling.
using FARPROC = void (*)();

// Built-in names ("kernel32.dll", "secur32.dll", "shell32.dll", "shlwapi.dll",
// "comctl32.dll"; case-insensitive, ".dll" optional) give their functions.
// Any other "<name>.dll" loads "lib<name>.so" from the program's folder, then
// from ../lib beside it, then from the normal library path; other names are
// passed to dlopen as they are. Null with ERROR_MOD_NOT_FOUND on failure.
HMODULE LoadLibraryA(LPCSTR name);
HMODULE LoadLibraryW(LPCWSTR name);
// Null with ERROR_PROC_NOT_FOUND when the module has no such function.
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
BOOL FreeLibrary(HMODULE module);
// Null: the program's own module (a token that GetModuleFileNameW accepts).
HMODULE GetModuleHandleW(LPCWSTR name);
// The module's path. When it does not fit, the truncated path with its
// terminator, the result `size` and ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);

// What the built-in shell32, shlwapi and comctl32 report through their
// "DllGetVersion": 6.1, 6.0 and 6.0.
struct DLLVERSIONINFO {
    DWORD cbSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformID;
};
constexpr DWORD DLLVER_PLATFORM_NT = 2;
// E_INVALIDARG unless cbSize is at least sizeof(DLLVERSIONINFO).
using DLLGETVERSIONPROC = HRESULT (*)(DLLVERSIONINFO* info);

// Process and machine
DWORD GetCurrentProcessId();
// Process handles come from ShellExecuteExW. A process waited on is
// signalled once it has ended; its exit code is STILL_ACTIVE before, then its
// exit status, 128 + the signal number when a signal ended it, or the code
// given to TerminateProcess.
DWORD GetProcessId(HANDLE process);
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
// Ends the process at once (SIGKILL). FALSE with ERROR_ACCESS_DENIED once it
// has ended.
BOOL TerminateProcess(HANDLE process, UINT exitCode);

struct SYSTEM_INFO {
    WORD wProcessorArchitecture;
    WORD wReserved;
    DWORD dwPageSize;
    LPVOID lpMinimumApplicationAddress;
    LPVOID lpMaximumApplicationAddress;
    DWORD_PTR dwActiveProcessorMask;
    DWORD dwNumberOfProcessors;
    DWORD dwProcessorType;
    DWORD dwAllocationGranularity;
    WORD wProcessorLevel;
    WORD wProcessorRevision;
};
void GetSystemInfo(SYSTEM_INFO* info);

// The 32-byte record: every count saturates at 0xFFFFFFFF.
struct MEMORYSTATUS {
    DWORD dwLength;
    DWORD dwMemoryLoad;
    DWORD dwTotalPhys;
    DWORD dwAvailPhys;
    DWORD dwTotalPageFile;
    DWORD dwAvailPageFile;
    DWORD dwTotalVirtual;
    DWORD dwAvailVirtual;
};
void GlobalMemoryStatus(MEMORYSTATUS* status);

struct MEMORYSTATUSEX {
    DWORD dwLength;
    DWORD dwMemoryLoad;
    ULONGLONG ullTotalPhys;
    ULONGLONG ullAvailPhys;
    ULONGLONG ullTotalPageFile;
    ULONGLONG ullAvailPageFile;
    ULONGLONG ullTotalVirtual;
    ULONGLONG ullAvailVirtual;
    ULONGLONG ullAvailExtendedVirtual;
};
// dwLength must be sizeof(MEMORYSTATUSEX), else FALSE with ERROR_INVALID_PARAMETER.
BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* status);

constexpr UINT SEM_FAILCRITICALERRORS = 0x0001;
constexpr UINT SEM_NOOPENFILEERRORBOX = 0x8000;
// Only stored: there are no system error boxes. Returns the previous mode.
UINT SetErrorMode(UINT mode);

// The debugger output: standard error, when VELMORA_TRACE is set (not "0").
void OutputDebugStringA(LPCSTR text);
// Milliseconds of the monotonic clock, wrapping at 2^32.
DWORD GetTickCount();

// Process snapshot (Toolhelp). Close the snapshot with CloseHandle.
constexpr DWORD TH32CS_SNAPPROCESS = 0x2;

struct PROCESSENTRY32W {
    DWORD dwSize;
    DWORD cntUsage;
    DWORD th32ProcessID;
    ULONG_PTR th32DefaultHeapID;
    DWORD th32ModuleID;
    DWORD cntThreads;
    DWORD th32ParentProcessID;
    LONG pcPriClassBase;
    DWORD dwFlags;
    WCHAR szExeFile[260]; // MAX_PATH units: the program's file name, else its command name
};

// Only TH32CS_SNAPPROCESS; INVALID_HANDLE_VALUE on failure.
HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId);
// FALSE with ERROR_BAD_LENGTH when entry->dwSize is too small, ERROR_NO_MORE_FILES
// after the last process.
BOOL Process32FirstW(HANDLE snapshot, PROCESSENTRY32W* entry);
BOOL Process32NextW(HANDLE snapshot, PROCESSENTRY32W* entry);

} // namespace winapi
