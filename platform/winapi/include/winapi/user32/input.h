#pragma once
// user32: input.

#include "winapi/base.h"

namespace winapi {

}  // namespace winapi
