#pragma once

// Tests of the running Windows version.

#include "winapi/kernel32.h"

#include <cstdint>

namespace orvo::win32 {

// True on the NT platform.
bool isWindowsNT();

// True when the running system is at least major.minor of its platform: the
// NT pair on NT, the 9x pair otherwise; -1 in the chosen pair means never on
// that platform.
bool isWindowsVersionAtLeast(std::uint32_t ntMajor, std::uint32_t ntMinor, std::int32_t w9xMajor,
                             std::int32_t w9xMinor);

// The same test for a given version record.
bool isWindowsVersionAtLeast(const winapi::OSVERSIONINFOW& version, std::uint32_t ntMajor,
                             std::uint32_t ntMinor, std::int32_t w9xMajor, std::int32_t w9xMinor);

} // namespace orvo::win32
