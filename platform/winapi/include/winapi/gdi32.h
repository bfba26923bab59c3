#pragma once
// Windows stand-in: GDI32.

#include "winapi/base.h"

namespace winapi {

}  // namespace winapi
