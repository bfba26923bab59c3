#pragma once
// Internal: where the socket of a named pipe lives.

#include "winapi/base.h"

#include <string>

namespace winapi::detail {

// The NAME of "\\.\pipe\NAME" ("pipe" in any case; NAME may be empty);
// false when `path` is no local pipe path.
bool pipeNameOf(LPCWSTR path, std::u16string& name);

// The socket file for pipe NAME inside `folder` (which ends with '/'):
// "pipe-" and NAME in UTF-8 with ASCII letters in lower case and every byte
// other than [a-z0-9._-] written as %XX, so that the name is one file name
// that cannot leave the folder. When that path does not fit into sun_path,
// "pipe-#" and a 128-bit hash of the escaped name. Empty when even that does
// not fit.
std::string pipeSocketPath(const std::string& folder, const std::u16string& name);

// pipeNameOf and pipeSocketPath in the runtime folder; empty with the last
// error set (ERROR_INVALID_NAME, ERROR_FILENAME_EXCED_RANGE, ERROR_ACCESS_DENIED).
std::string socketPathForPipe(LPCWSTR path);

} // namespace winapi::detail
