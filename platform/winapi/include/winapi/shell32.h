#pragma once
// Windows stand-in: SHELL32.

#include "winapi/base.h"

namespace winapi {

}  // namespace winapi
