#pragma once
// Internal: item ID lists of our own, one item holding a UTF-8 path.

#include "winapi/shell32.h"

#include <string>

namespace winapi::detail {

// A one-item list naming `path`, from the shell allocator; null when out of memory.
LPITEMIDLIST folderIdList(const std::string& path);

} // namespace winapi::detail
