#pragma once
// Internal: the window the library's own windows belong to.

#include <cstdint>

namespace vantel::plugin {

// The handle last given to Vantel_setFocusWindow; 0 before.
std::uintptr_t focusWindow();

} // namespace vantel::plugin
