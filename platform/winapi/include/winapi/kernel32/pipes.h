#pragma once
// KERNEL32: pipes.

#include "winapi/base.h"

namespace winapi {

}  // namespace winapi
