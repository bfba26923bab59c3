/*
 * Checks a Windows-style kernel32 and COM layer running on a POSIX host: version records, module
 * loading, machine figures, process snapshots and class creation. Expected values are either fixed
 * constants or facts read a second way from the host, through getpid, sysconf, clock_gettime and
 * /proc/self/exe. Failure checks often clear the last-error code first, so that a code left by an
 * earlier call cannot satisfy them. Module load counts and the error mode belong to the process
 * rather than to one test, so a load left open or a mode left changed would be seen by later
 * tests.
 */
#include "base/Text.h"
#include "winapi/kernel32.h"
#include "winapi/ole32/com.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>

#include <unistd.h>

using namespace winapi;

// Callers write these sizes into the record's first field, so a change of padding or type width
// would break the calls below. 276 is five 4-byte fields plus 128 UTF-16 units (20 + 256); the
// extended record adds 8 bytes.
static_assert(sizeof(OSVERSIONINFOW) == 276);
static_assert(sizeof(OSVERSIONINFOEXW) == 284);
static_assert(sizeof(DLLVERSIONINFO) == 20);
// 32 bytes leave room for eight 4-byte fields, so the memory amounts here have 32 bits and have to
// saturate on larger machines.
static_assert(sizeof(MEMORYSTATUS) == 32);

namespace {

// Finds the program's path without going through the module functions, so it can serve as the
// expected value for them. read_symlink throws if the link cannot be read.
std::string programPath()
{
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

} // namespace

TEST(Version, BothRecordSizesReportNt61ServicePack1)
{
    OSVERSIONINFOW info{};
    // The size must be set before the call, because it tells the function which record the caller
    // passed.
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(GetVersionExW(&info));
    EXPECT_EQ(info.dwOSVersionInfoSize, 276u);
    EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
    EXPECT_EQ(info.dwMajorVersion, 6u);
    EXPECT_EQ(info.dwMinorVersion, 1u);
    EXPECT_EQ(info.dwBuildNumber, 7601u);
    // Building the string from the array stops at the first zero unit, so this also requires the
    // text to be terminated.
    EXPECT_EQ(std::u16string(info.szCSDVersion), u"Service Pack 1");

    OSVERSIONINFOEXW ex{};
    // 284 instead of 276 asks for the extended record, which carries the service pack as numbers
    // as well.
    ex.dwOSVersionInfoSize = sizeof ex;
    ex.wReserved = 0x5A;
    ASSERT_TRUE(GetVersionExW(&ex));
    EXPECT_EQ(ex.dwMajorVersion, 6u);
    EXPECT_EQ(ex.wServicePackMajor, 1);
    EXPECT_EQ(ex.wServicePackMinor, 0);

    OSVERSIONINFOW wrong{};
    // 100 matches neither record size. The call has to fail and leave the other fields alone, so
    // the major version stays 0.
    wrong.dwOSVersionInfoSize = 100;
    SetLastError(0);
    EXPECT_FALSE(GetVersionExW(&wrong));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(wrong.dwMajorVersion, 0u);
}

TEST(Modules, BuiltInSystemModulesExportTheirFunctions)
{
    struct Case {
        const char* module;
        const char* function;
    };
    // The spellings vary in case, and one has no extension: "KERNEL32.DLL" and "kernel32" must
    // both reach the same built-in module.
    const Case cases[] = {
        {"secur32.dll", "GetUserNameExW"},
        {"KERNEL32.DLL", "TzSpecificLocalTimeToSystemTime"},
        {"kernel32", "SystemTimeToTzSpecificLocalTime"},
        {"Shell32.dll", "DllGetVersion"},
    };
    for (const Case& c : cases) {
        HMODULE module = LoadLibraryA(c.module);
        ASSERT_NE(module, nullptr) << c.module;
        EXPECT_NE(GetProcAddress(module, c.function), nullptr) << c.module;
        SetLastError(0);
        EXPECT_EQ(GetProcAddress(module, "NoSuchFunction"), nullptr) << c.module;
        EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND) << c.module;
        EXPECT_TRUE(FreeLibrary(module)) << c.module;
    }
    HMODULE kernel32 = LoadLibraryW(u"kernel32.dll");
    // The looked-up address must equal the directly linked one, so a caller gets the same function
    // by either route.
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(kernel32, "TzSpecificLocalTimeToSystemTime")),
              reinterpret_cast<void*>(&TzSpecificLocalTimeToSystemTime));
}

TEST(Modules, ShellModulesReportTheirVersions)
{
    struct Case {
        const char16_t* module;
        DWORD major, minor;
    };
    // The versions differ by module: shell32 reports 6.1, the other two 6.0.
    for (const Case& c :
         {Case{u"shell32.dll", 6, 1}, Case{u"shlwapi.dll", 6, 0}, Case{u"COMCTL32.dll", 6, 0}}) {
        HMODULE module = LoadLibraryW(c.module);
        ASSERT_NE(module, nullptr);
        auto getVersion = reinterpret_cast<DLLGETVERSIONPROC>(GetProcAddress(module, "DllGetVersion"));
        ASSERT_NE(getVersion, nullptr);
        DLLVERSIONINFO info{};
        // DllGetVersion reads cbSize to learn how much it may fill in, so it is set before the
        // call.
        info.cbSize = sizeof info;
        EXPECT_EQ(getVersion(&info), S_OK);
        EXPECT_EQ(info.dwMajorVersion, c.major);
        EXPECT_EQ(info.dwMinorVersion, c.minor);
        EXPECT_EQ(info.dwPlatformID, DLLVER_PLATFORM_NT);
        DLLVERSIONINFO small{};
        // 8 is less than the 20 bytes of the record, so the call is refused, as it is for a null
        // pointer.
        small.cbSize = 8;
        EXPECT_EQ(getVersion(&small), E_INVALIDARG);
        EXPECT_EQ(getVersion(nullptr), E_INVALIDARG);
        FreeLibrary(module);
    }
}

TEST(Modules, OtherDllNamesLoadOurLibrariesByFileName)
{
    // The three spellings lead to one file: the name is matched without regard to case, ".dll" is
    // optional, and "threadsprobe" becomes libthreadsprobe.so.
    for (const char16_t* name : {u"threadsprobe.dll", u"ThreadsProbe.DLL", u"threadsprobe"}) {
        HMODULE module = LoadLibraryW(name);
        ASSERT_NE(module, nullptr) << detail::toUtf8(name);
        auto answer = reinterpret_cast<int (*)()>(GetProcAddress(module, "threadsProbeAnswer"));
        ASSERT_NE(answer, nullptr);
        // Calling through the pointer proves that it leads to the function in the probe library,
        // not merely that it is non-null.
        EXPECT_EQ(answer(), 42);
        SetLastError(0);
        EXPECT_EQ(GetProcAddress(module, "missing"), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);

        WCHAR path[4096];
        const DWORD length = GetModuleFileNameW(module, path, 4096);
        ASSERT_GT(length, 0u);
        // The string is built from the returned length, so this also checks that the length
        // excludes the terminator. The name reported is the host file's, not the one passed to
        // LoadLibraryW.
        EXPECT_TRUE(std::u16string(path, length).ends_with(u"/libthreadsprobe.so"));
        EXPECT_TRUE(FreeLibrary(module));
    }
}

TEST(Modules, FailuresGiveWindowsCodes)
{
    for (const char16_t* name : {u"nosuchmodule.dll", u"nosuchlibrary.so", u"/nonexistent/dir/x.dll", u""}) {
        SetLastError(0);
        EXPECT_EQ(LoadLibraryW(name), nullptr) << detail::toUtf8(name);
        // An empty name is a bad argument, while a name that leads to no library is a missing
        // module; *name is zero just for the empty one.
        EXPECT_EQ(GetLastError(), *name ? ERROR_MOD_NOT_FOUND : ERROR_INVALID_PARAMETER)
            << detail::toUtf8(name);
    }
    HMODULE module = LoadLibraryW(u"threadsprobe.dll");
    ASSERT_NE(module, nullptr);
    // A pointer value this small is an ordinal and not the address of a string, so it must be
    // refused without being read as text.
    EXPECT_EQ(GetProcAddress(module, reinterpret_cast<LPCSTR>(1)), nullptr); // ordinal
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    EXPECT_TRUE(FreeLibrary(module));
    SetLastError(0);
    // The free above dropped the last load, so the handle is now unknown to both FreeLibrary and
    // GetProcAddress. This holds only if no earlier test left a load of the probe library open.
    EXPECT_FALSE(FreeLibrary(module));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(GetProcAddress(module, "threadsProbeAnswer"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(Modules, LoadsAreCountedUntilTheLastFree)
{
    HMODULE first = LoadLibraryW(u"threadsprobe.dll");
    HMODULE second = LoadLibraryW(u"threadsprobe.dll");
    ASSERT_NE(first, nullptr);
    // A second load returns the same handle and raises its count to 2. The first free brings it to
    // 1, where lookups still work; the second brings it to 0, and a third fails.
    EXPECT_EQ(first, second);
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_NE(GetProcAddress(second, "threadsProbeAnswer"), nullptr);
    EXPECT_TRUE(FreeLibrary(second));
    EXPECT_FALSE(FreeLibrary(second));
}

TEST(Modules, ProgramFileNameTruncatesWithTerminator)
{
    // Converted to UTF-16 because the function counts 16-bit units, not the bytes of the host
    // path.
    const std::u16string expected = detail::toUtf16(programPath());
    // The loop below uses a buffer of 4 units and expects truncation, so the path must be longer
    // than that.
    ASSERT_GT(expected.size(), 4u);
    EXPECT_NE(GetModuleHandleW(nullptr), nullptr);

    WCHAR path[4096];
    const DWORD length = GetModuleFileNameW(nullptr, path, 4096);
    EXPECT_EQ(length, expected.size());
    EXPECT_EQ(std::u16string(path), expected);
    EXPECT_EQ(GetModuleFileNameW(GetModuleHandleW(nullptr), path, 4096), expected.size());

    // With a path of 20 units, a size of 20 has no room for the terminator: 19 units and a zero
    // are written, 20 is returned and the error is set. Size 1 leaves just the terminator.
    for (DWORD size : {static_cast<DWORD>(expected.size()), 4u, 1u}) {
        // The extra unit past the stated size is a marker; if it changes, the function wrote
        // beyond the buffer it was given.
        std::u16string buffer(size + 1, u'#');
        SetLastError(0);
        EXPECT_EQ(GetModuleFileNameW(nullptr, buffer.data(), size), size);
        EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
        EXPECT_EQ(std::u16string(buffer.c_str()), expected.substr(0, size - 1));
        EXPECT_EQ(buffer[size], u'#');
    }
    EXPECT_EQ(GetModuleFileNameW(nullptr, path, 0), 0u);
}

TEST(System, ProcessAndMachineFigures)
{
    EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(::getpid()));
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    EXPECT_EQ(info.dwNumberOfProcessors, static_cast<DWORD>(::sysconf(_SC_NPROCESSORS_ONLN)));
    EXPECT_EQ(info.dwPageSize, static_cast<DWORD>(::sysconf(_SC_PAGESIZE)));

    MEMORYSTATUSEX ex{};
    ex.dwLength = sizeof ex;
    ASSERT_TRUE(GlobalMemoryStatusEx(&ex));
    EXPECT_GT(ex.ullTotalPhys, 0u);
    EXPECT_LE(ex.ullAvailPhys, ex.ullTotalPhys);
    // The page file total counts physical memory too, so it cannot be the smaller of the two.
    EXPECT_GE(ex.ullTotalPageFile, ex.ullTotalPhys);
    EXPECT_LE(ex.ullAvailVirtual, ex.ullTotalVirtual);
    EXPECT_LE(ex.dwMemoryLoad, 100u);

    MEMORYSTATUS status{};
    GlobalMemoryStatus(&status);
    EXPECT_EQ(status.dwLength, 32u);
    // Clamps to 32 bits instead of cutting off the high bits: 16 GiB becomes 0xFFFFFFFF, where a
    // plain cast would give 0.
    const auto saturated = [](ULONGLONG v) {
        return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(v);
    };
    // Totals are compared and available amounts are not, since those can change between the two
    // calls.
    EXPECT_EQ(status.dwTotalPhys, saturated(ex.ullTotalPhys));
    EXPECT_EQ(status.dwTotalVirtual, saturated(ex.ullTotalVirtual));

    MEMORYSTATUSEX wrong{};
    // 32 is the size of the older MEMORYSTATUS, which the extended call must not accept.
    wrong.dwLength = 32;
    SetLastError(0);
    EXPECT_FALSE(GlobalMemoryStatusEx(&wrong));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(System, ErrorModeReturnsThePreviousMode)
{
    // Setting a mode is also the way to read the old one, so the next call both checks the value
    // (0x0001 | 0x8000) and clears it. The original is put back because the mode is shared by the
    // process.
    const UINT original = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    EXPECT_EQ(SetErrorMode(0), 0x8001u);
    SetErrorMode(original);
}

TEST(System, TickCountIsTheMonotonicClockInMilliseconds)
{
    auto monotonicMs = [] {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        // Seconds are widened to 64 bits before multiplying, and the sum is then cut to 32 bits,
        // so it wraps after about 49.7 days like the tick count.
        return static_cast<DWORD>(static_cast<std::uint64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000);
    };
    // The two clock readings must enclose the tick count. Across a wrap, with before 0xFFFFFFFE,
    // ticks 1 and after 2, the differences are 3 and 4 and the check still holds.
    const DWORD before = monotonicMs();
    const DWORD ticks = GetTickCount();
    const DWORD after = monotonicMs();
    // Differences modulo 2^32, as callers compute them.
    EXPECT_LE(static_cast<DWORD>(ticks - before), static_cast<DWORD>(after - before));
}

TEST(ProcessSnapshot, ContainsThisProcessWithItsParentAndName)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    ASSERT_NE(snapshot, INVALID_HANDLE_VALUE);
    PROCESSENTRY32W entry{};
    // The size must be in place before the first call, and the loop checks that it survives each
    // step.
    entry.dwSize = sizeof entry;
    bool found = false;
    int count = 0;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        ++count;
        if (entry.th32ProcessID == static_cast<DWORD>(::getpid())) {
            found = true;
            EXPECT_EQ(entry.th32ParentProcessID, static_cast<DWORD>(::getppid()));
            EXPECT_EQ(detail::toUtf8(entry.szExeFile),
                      std::filesystem::path(programPath()).filename().string());
            EXPECT_GE(entry.cntThreads, 1u);
        }
        EXPECT_EQ(entry.dwSize, sizeof entry);
    }
    // The loop ends on a failed call, and this code tells a normal end of the list from a real
    // error. Asking again past the end keeps failing.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(found);
    EXPECT_GE(count, 1);
    EXPECT_FALSE(Process32NextW(snapshot, &entry));

    // First starts over.
    EXPECT_TRUE(Process32FirstW(snapshot, &entry));
    entry.dwSize = 556; // the 32-bit record is too small here
    SetLastError(0);
    EXPECT_FALSE(Process32FirstW(snapshot, &entry));
    EXPECT_EQ(GetLastError(), ERROR_BAD_LENGTH);
    EXPECT_TRUE(CloseHandle(snapshot));
    // The proper size is restored so that the next failure can come only from the closed handle.
    entry.dwSize = sizeof entry;
    EXPECT_FALSE(Process32FirstW(snapshot, &entry));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

    EXPECT_EQ(CreateToolhelp32Snapshot(0x8, 0), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(Com, NoClassIsRegistered)
{
    // Starts as a non-null value so that the check below can see the failing call reset it to
    // null.
    void* taskbar = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3, &taskbar),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(taskbar, nullptr);
    EXPECT_EQ(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3, nullptr),
              E_POINTER);
    // The first field and the last byte are spot checks that the identifiers were laid out in the
    // right order.
    EXPECT_EQ(CLSID_TaskbarList.Data1, 0x56FDF344u);
    EXPECT_EQ(IID_ITaskbarList3.Data4[7], 0xAF);
    EXPECT_FALSE(CLSID_TaskbarList == IID_ITaskbarList3);
}
