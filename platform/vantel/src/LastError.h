#pragma once
// Internal: the calling thread's last error.

#include <cstdint>
#include <string>

namespace vantel::plugin {

// Makes a new error the thread's last error; never throws (without memory it
// becomes a fixed out-of-memory error).
void setLastError(std::int32_t code, const std::string& message, const std::string& what,
                  std::int32_t additionalCode = 0) noexcept;

} // namespace vantel::plugin
