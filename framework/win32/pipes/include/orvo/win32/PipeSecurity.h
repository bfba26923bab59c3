#pragma once
// The access list of pipe instances and the security descriptor made from it.
#include "orvo/String.h"
#include "winapi/advapi32.h"
#include <cstdint>

namespace orvo::win32 {

// One entry of a pipe's access list.
struct PipeAccessEntry {
    // 0 built-in administrators, 1 authenticated users, 2 anonymous logon,
    // 3 built-in guests; any other code names no account.
    std::int32_t trustee;
    // False makes a deny entry.
    bool allow;
    // 8 all (the others are then ignored), else 1 read, 2 write, 4 execute.
    std::int32_t rights;
};

// The list every pipe instance gets: authenticated users and built-in
// administrators, both allowed everything. On this platform the pipe is
// guarded by its private folder and the peer checks; the list is kept for
// its text.
extern const PipeAccessEntry kPipeAccessList[2];

// The descriptor text, "D:" followed by one "(A;OICI;GA;;;AU)" form per entry.
String buildPipeSecurityText(const PipeAccessEntry* entries, std::int32_t count);
// The self-relative descriptor for the entries (free it with LocalFree), or
// null when the system refuses the text.
winapi::PSECURITY_DESCRIPTOR buildPipeSecurityDescriptor(const PipeAccessEntry* entries, std::int32_t count);

} // namespace orvo::win32
