#pragma once
// KERNEL32: memory.

#include "winapi/base.h"

namespace winapi {

}  // namespace winapi
