#pragma once
// Windows stand-in: WINMM.

#include "winapi/base.h"

namespace winapi {

}  // namespace winapi
