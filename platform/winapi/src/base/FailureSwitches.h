#pragma once
// Internal: failure switches. A test names a function (and, where the function
// serves many kinds, a detail such as a window class or "class/message") under
// which the call answers its documented failure with the given error code.
// Only the harness sets them; the areas ask at the top of the calls that have one.

#include "winapi/base.h"

#include <string>
#include <string_view>
#include <vector>

namespace winapi::detail {

// The error code the call must fail with, or 0 when it is to work. A switch
// without a detail matches every detail of that function. Cheap when none is set.
DWORD requestedFailure(std::string_view function, std::u16string_view detail = {});

// `code` 0 removes the switch.
void setRequestedFailure(std::string function, std::u16string detail, DWORD code);
void clearRequestedFailures();

// Call log: while a harness CallLog names the function, each call is recorded
// with one telling argument (a row count, a mode). Cheap when none is on.
void noteCall(std::string_view function, long long argument);
struct CallRecord {
    std::string function;
    long long argument;
};
void setCallLog(std::vector<std::string> functions);
std::vector<CallRecord> takeCallLog();

} // namespace winapi::detail
