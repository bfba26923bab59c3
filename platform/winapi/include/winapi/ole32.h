#pragma once
// Windows stand-in: ole32. COM basics, class creation and file time
// (ole32/com.h); data objects and storage media (ole32/dataobject.h).

#include "winapi/ole32/com.h"
#include "winapi/ole32/dataobject.h"
