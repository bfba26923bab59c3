#pragma once
// Internal: the table of built-in system libraries that LoadLibraryW and
// GetProcAddress serve, which other areas extend with their exports, and the
// availability switches tests use to take exports or whole libraries away.

#include "winapi/kernel32/system.h"

#include <cstddef>

namespace winapi::detail {

struct BuiltinExport {
    const char* name;
    FARPROC function;
};

template <class F> FARPROC exportOf(F function)
{
    return reinterpret_cast<FARPROC>(function);
}

// Adds exports to the built-in library `name` (lower case, "user32.dll"),
// making the library when it is new. Names and the table must live as long
// as the process. Safe during static initialisation; an export name given
// twice keeps its first function.
void registerBuiltinModule(const char* name, const BuiltinExport* exports, std::size_t count);
template <std::size_t N> void registerBuiltinModule(const char* name, const BuiltinExport (&exports)[N])
{
    registerBuiltinModule(name, exports, N);
}

// Test switches. A library made unavailable fails LoadLibraryW and
// GetModuleHandleW with ERROR_MOD_NOT_FOUND; an unavailable export fails
// GetProcAddress with ERROR_PROC_NOT_FOUND. Names compare without regard to
// the case of the library name.
void setModuleAvailable(const char* module, bool available);
void setExportAvailable(const char* module, const char* name, bool available);
void resetAvailability();

} // namespace winapi::detail
