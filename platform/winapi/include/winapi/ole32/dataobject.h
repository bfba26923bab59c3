#pragma once
// ole32: dataobject.

#include "winapi/base.h"

namespace winapi {

}  // namespace winapi
