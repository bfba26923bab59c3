#pragma once
// Windows stand-in: ADVAPI32.

#include "winapi/base.h"

namespace winapi {

}  // namespace winapi
