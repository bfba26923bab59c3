#pragma once
// KERNEL32: files.

#include "winapi/base.h"

namespace winapi {

}  // namespace winapi
