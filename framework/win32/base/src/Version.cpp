/*
 * Answers whether the system is of the NT line and whether it has reached a given version. NT and
 * 9x systems are compared against separate thresholds, and the overload that takes a version
 * structure does so without asking the system.
 */
#include "orvo/win32/Version.h"

namespace orvo::win32 {

namespace {

bool readVersion(winapi::OSVERSIONINFOW& version)
{
    version = {};
    // GetVersionExW requires the size field to be filled before the call.
    version.dwOSVersionInfoSize = sizeof(winapi::OSVERSIONINFOW);
    return winapi::GetVersionExW(&version) != winapi::FALSE;
}

} // namespace

bool isWindowsNT()
{
    winapi::OSVERSIONINFOW version;
    return readVersion(version) && version.dwPlatformId == winapi::VER_PLATFORM_WIN32_NT;
}

bool isWindowsVersionAtLeast(std::uint32_t ntMajor, std::uint32_t ntMinor, std::int32_t w9xMajor,
                             std::int32_t w9xMinor)
{
    winapi::OSVERSIONINFOW version;
    readVersion(version);
    return isWindowsVersionAtLeast(version, ntMajor, ntMinor, w9xMajor, w9xMinor);
}

bool isWindowsVersionAtLeast(const winapi::OSVERSIONINFOW& version, std::uint32_t ntMajor,
                             std::uint32_t ntMinor, std::int32_t w9xMajor, std::int32_t w9xMinor)
{
    std::uint32_t major;
    std::uint32_t minor;
    if (version.dwPlatformId == winapi::VER_PLATFORM_WIN32_NT) {
        major = ntMajor;
        minor = ntMinor;
    } else {
        major = static_cast<std::uint32_t>(w9xMajor);
        minor = static_cast<std::uint32_t>(w9xMinor);
    }
    // A threshold of -1 becomes this value when cast, meaning no version of that line qualifies.
    constexpr std::uint32_t kNever = 0xFFFFFFFFu;
    if (major == kNever || minor == kNever) {
        return false;
    }
    // The minor number counts only when the majors are equal: 10.0 passes 6.1, but 5.0 fails 5.1.
    return version.dwMajorVersion > major ||
           (version.dwMajorVersion == major && version.dwMinorVersion >= minor);
}

} // namespace orvo::win32
