#pragma once
// ole32: com.

#include "winapi/base.h"

namespace winapi {

}  // namespace winapi
