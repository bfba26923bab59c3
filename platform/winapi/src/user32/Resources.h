#pragma once
// Internal: the bytes of a module resource, for LoadImageW.

#include "winapi/user32/resources.h"

#include <vector>

namespace winapi::detail {

// The resource's bytes (they live as long as the process), or null.
const std::vector<BYTE>* findResourceData(HMODULE module, LPCWSTR name, LPCWSTR type);

} // namespace winapi::detail
