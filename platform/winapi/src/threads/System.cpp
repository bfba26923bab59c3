/*
 * Answers Windows queries about the system and the process from Linux sources: /proc, sysinfo,
 * sysconf, getrlimit and the monotonic clock. The Windows version is not queried but fixed at 6.1
 * build 7601 with Service Pack 1. GlobalMemoryStatus is a narrower view of GlobalMemoryStatusEx,
 * with its values capped to 32 bits. The functions are independent of each other otherwise, and
 * the error mode is the only state kept between calls.
 */
#include "winapi/kernel32.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <unistd.h>

namespace winapi {
namespace {

std::atomic<UINT> g_errorMode{0};

ULONGLONG availablePhysicalMemory(const struct sysinfo& info)
{
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    unsigned long long kilobytes;
    std::string unit;
    // Reads groups of name, number and unit. A line that does not fit this pattern ends the loop,
    // and the estimate below is used instead.
    while (meminfo >> key >> kilobytes >> unit)
        if (key == "MemAvailable:")
            return kilobytes * 1024;
    // Kernels without MemAvailable get free plus buffer memory. The cast widens the sum before it
    // is multiplied by the unit.
    return (static_cast<ULONGLONG>(info.freeram) + info.bufferram) * info.mem_unit;
}

ULONGLONG processVirtualSize()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        unsigned long long kilobytes;
        // The space in the format matches whatever tabs and spaces the kernel writes. A line with
        // 20480 kB gives 20971520 bytes.
        if (std::sscanf(line.c_str(), "VmSize: %llu kB", &kilobytes) == 1)
            return kilobytes * 1024;
    }
    return 0;
}

DWORD saturate(ULONGLONG value)
{
    // Capping keeps large values large: 5 GiB becomes 4294967295, where a plain cast would wrap to
    // 1 GiB.
    return value > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(value);
}

} // namespace

BOOL GetVersionExW(LPOSVERSIONINFOW info)
{
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD size;
    // The caller may have passed either the basic or the extended structure. Both start with their
    // size, so that field alone is read before the rest is touched.
    std::memcpy(&size, info, sizeof size);
    if (size != sizeof(OSVERSIONINFOW) && size != sizeof(OSVERSIONINFOEXW)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    OSVERSIONINFOEXW version{};
    version.dwOSVersionInfoSize = size;
    version.dwMajorVersion = 6;
    version.dwMinorVersion = 1;
    version.dwBuildNumber = 7601;
    version.dwPlatformId = VER_PLATFORM_WIN32_NT;
    const char16_t servicePack[] = u"Service Pack 1";
    std::memcpy(version.szCSDVersion, servicePack, sizeof servicePack);
    version.wServicePackMajor = 1;
    version.wServicePackMinor = 0;
    version.wProductType = 1; // workstation
    // The extended structure begins with the fields of the basic one, so copying just the caller's
    // size fills either kind without writing past its end.
    std::memcpy(info, &version, size);
    return TRUE;
}

DWORD GetCurrentProcessId()
{
    return static_cast<DWORD>(::getpid());
}

void GetSystemInfo(SYSTEM_INFO* info)
{
    std::memset(info, 0, sizeof *info);
    const long page = ::sysconf(_SC_PAGESIZE);
    const long processors = ::sysconf(_SC_NPROCESSORS_ONLN);
    info->wProcessorArchitecture = sizeof(void*) == 8 ? 9 : 0; // AMD64 or x86
    info->dwPageSize = page > 0 ? static_cast<DWORD>(page) : 4096;
    info->lpMinimumApplicationAddress =
        reinterpret_cast<LPVOID>(static_cast<std::uintptr_t>(info->dwPageSize));
    info->lpMaximumApplicationAddress =
        reinterpret_cast<LPVOID>(sizeof(void*) == 8 ? 0x7FFFFFFFEFFFull : 0x7FFEFFFFull);
    info->dwNumberOfProcessors = processors > 0 ? static_cast<DWORD>(processors) : 1;
    // One bit per processor: 4 processors give (1 << 4) - 1 = 0xF. Shifting by the full width of
    // the type is undefined, so from that count on the mask is set to all ones directly.
    info->dwActiveProcessorMask = info->dwNumberOfProcessors >= sizeof(DWORD_PTR) * 8
                                      ? ~DWORD_PTR(0)
                                      : (DWORD_PTR(1) << info->dwNumberOfProcessors) - 1;
    info->dwAllocationGranularity = 65536;
}

BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* status)
{
    if (!status || status->dwLength != sizeof(MEMORYSTATUSEX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    struct sysinfo info {};
    if (::sysinfo(&info) != 0) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return FALSE;
    }
    const ULONGLONG unit = info.mem_unit ? info.mem_unit : 1;
    const ULONGLONG totalPhys = static_cast<ULONGLONG>(info.totalram) * unit;
    // The cap keeps the subtraction below from wrapping. With 16 GiB in total and 4 GiB available
    // the load is 12 * 100 / 16 = 75.
    const ULONGLONG availPhys = std::min(availablePhysicalMemory(info), totalPhys);
    status->dwMemoryLoad = totalPhys ? static_cast<DWORD>((totalPhys - availPhys) * 100 / totalPhys) : 0;
    status->ullTotalPhys = totalPhys;
    status->ullAvailPhys = availPhys;
    // The page file figures are physical memory plus swap, so they are not zero on a system
    // without swap.
    status->ullTotalPageFile = totalPhys + static_cast<ULONGLONG>(info.totalswap) * unit;
    status->ullAvailPageFile = availPhys + static_cast<ULONGLONG>(info.freeswap) * unit;

    // The process's address space: its limit, else the user half of 48 bits.
    ULONGLONG totalVirtual = sizeof(void*) == 8 ? 0x7FFFFFFF0000ull : 0x7FFE0000ull;
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        limit.rlim_cur < totalVirtual)
        totalVirtual = limit.rlim_cur;
    const ULONGLONG used = processVirtualSize();
    status->ullTotalVirtual = totalVirtual;
    // Gives 0 instead of a wrapped, huge value when usage has reached the limit.
    status->ullAvailVirtual = used < totalVirtual ? totalVirtual - used : 0;
    status->ullAvailExtendedVirtual = 0;
    return TRUE;
}

void GlobalMemoryStatus(MEMORYSTATUS* status)
{
    // Zeroed first, because the result of the call below is not checked; if it fails, the caller
    // sees zeros rather than stray values.
    MEMORYSTATUSEX ex{};
    ex.dwLength = sizeof ex;
    GlobalMemoryStatusEx(&ex);
    status->dwLength = sizeof(MEMORYSTATUS);
    status->dwMemoryLoad = ex.dwMemoryLoad;
    status->dwTotalPhys = saturate(ex.ullTotalPhys);
    status->dwAvailPhys = saturate(ex.ullAvailPhys);
    status->dwTotalPageFile = saturate(ex.ullTotalPageFile);
    status->dwAvailPageFile = saturate(ex.ullAvailPageFile);
    status->dwTotalVirtual = saturate(ex.ullTotalVirtual);
    status->dwAvailVirtual = saturate(ex.ullAvailVirtual);
}

UINT SetErrorMode(UINT mode)
{
    // Swaps in one atomic step, so concurrent callers each get the mode they replaced.
    return g_errorMode.exchange(mode);
}

void OutputDebugStringA(LPCSTR text)
{
    // Asked for each time: a debugger output nobody reads costs nothing.
    const char* trace = std::getenv("VELMORA_TRACE");
    // Writes only when the variable is set, not empty and not exactly "0".
    if (text && trace && *trace && std::strcmp(trace, "0") != 0)
        std::fputs(text, stderr);
}

DWORD GetTickCount()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const auto ms =
        static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    // The count is made in 64 bits and then cut to 32, so it wraps to 0 after about 49.7 days.
    // Unsigned subtraction of two readings still gives the right interval if less than that has
    // passed.
    return static_cast<DWORD>(ms);
}

} // namespace winapi
