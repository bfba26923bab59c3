#pragma once
// user32: window.

#include "winapi/base.h"

namespace winapi {

}  // namespace winapi
