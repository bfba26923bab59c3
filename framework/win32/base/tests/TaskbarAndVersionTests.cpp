/*
 * Checks the version comparison against made-up systems, then against the running one, and that a
 * missing taskbar object is tolerated. The table drives the overload that takes a version
 * structure, so systems other than the current one can be tested.
 */
#include "orvo/win32/CTaskbarList.h"
#include "orvo/win32/Version.h"

#include "orvo/SmartPointers.h"

#include <gtest/gtest.h>

namespace orvo::win32 {
namespace {

winapi::OSVERSIONINFOW version(winapi::DWORD platform, winapi::DWORD major, winapi::DWORD minor)
{
    winapi::OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    info.dwPlatformId = platform;
    info.dwMajorVersion = major;
    info.dwMinorVersion = minor;
    return info;
}

TEST(Version, ThresholdsPerPlatform)
{
    constexpr winapi::DWORD kNT = winapi::VER_PLATFORM_WIN32_NT;
    // Any platform id other than NT selects the 9x thresholds.
    constexpr winapi::DWORD k9x = 1;
    struct Case {
        winapi::OSVERSIONINFOW system;
        std::uint32_t ntMajor, ntMinor;
        std::int32_t w9xMajor, w9xMinor;
        bool expected;
    };
    // Each row gives the system, the NT threshold, the 9x threshold and the result. For example,
    // 4.90 on 9x against 4, 90 passes as the majors match and 90 >= 90, while 4.10 fails; the last
    // row disables NT with 0xFFFFFFFF, so even 6.1 fails.
    const Case table[] = {
        {version(kNT, 5, 1), 5, 1, -1, -1, true},   // XP
        {version(kNT, 5, 0), 5, 1, -1, -1, false},  // 2000
        {version(k9x, 4, 90), 5, 1, -1, -1, false}, // Me: never on 9x
        {version(k9x, 4, 10), 5, 0, 4, 90, false},  // 98
        {version(k9x, 4, 90), 5, 0, 4, 90, true},   // Me
        {version(kNT, 6, 1), 6, 0, -1, -1, true},   // 7
        {version(kNT, 10, 0), 6, 0, -1, -1, true},  {version(kNT, 10, 0), 6, 1, -1, -1, true},
        {version(kNT, 5, 2), 6, 0, -1, -1, false},  {version(kNT, 6, 1), 0xFFFFFFFF, 0, 4, 0, false},
    };
    for (const Case& c : table) {
        EXPECT_EQ(isWindowsVersionAtLeast(c.system, c.ntMajor, c.ntMinor, c.w9xMajor, c.w9xMinor), c.expected)
            << c.system.dwPlatformId << " " << c.system.dwMajorVersion << "." << c.system.dwMinorVersion
            << " vs " << c.ntMajor << "." << c.ntMinor << " / " << c.w9xMajor << "." << c.w9xMinor;
    }
}

TEST(Version, RunningSystemIsAModernNT)
{
    EXPECT_TRUE(isWindowsNT());
    // This overload asks the system itself, so the results depend on the version reported where
    // the tests run.
    EXPECT_TRUE(isWindowsVersionAtLeast(5, 1, -1, -1));
    EXPECT_TRUE(isWindowsVersionAtLeast(6, 1, -1, -1));
}

TEST(TaskbarList, NoTaskbarObjectIsRegistered)
{
    // Construction must succeed even without a registered taskbar object; its absence shows only
    // in isAvailable().
    EXPECT_FALSE(createObject<CTaskbarList>(nullptr)->isAvailable());
}

} // namespace
} // namespace orvo::win32
