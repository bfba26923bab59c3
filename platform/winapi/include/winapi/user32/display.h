#pragma once
// user32: display.

#include "winapi/base.h"

namespace winapi {

}  // namespace winapi
