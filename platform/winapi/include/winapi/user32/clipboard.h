#pragma once
// user32: clipboard.

#include "winapi/base.h"

namespace winapi {

}  // namespace winapi
