#pragma once

// Which key deletion the registry store uses: the whole subtree on NT.

namespace orvo::win32 {

bool isNTPlatformForRegistry();

} // namespace orvo::win32
