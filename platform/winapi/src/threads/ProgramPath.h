#pragma once
// Internal: the running program's own path.

#include <string>

namespace winapi::detail {

// The target of /proc/self/exe; empty when it cannot be read.
std::string programPath();

} // namespace winapi::detail
