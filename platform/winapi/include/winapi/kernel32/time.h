#pragma once
// KERNEL32: time.

#include "winapi/base.h"

namespace winapi {

}  // namespace winapi
