#pragma once
// KERNEL32: system.

#include "winapi/base.h"

namespace winapi {

}  // namespace winapi
