#pragma once
// Internal: how many threads the renderer uses.

#include <cstdint>
#include <thread>

namespace vantel::plugin {

// The cores the process may use, 1 to 16.
std::int32_t renderThreadCount();

} // namespace vantel::plugin
