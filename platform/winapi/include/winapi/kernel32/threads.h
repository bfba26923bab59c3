#pragma once
// KERNEL32: threads.

#include "winapi/base.h"

namespace winapi {

}  // namespace winapi
