#pragma once

// The classes behind the stream manager and the paths service; their
// creators are declared with the rest of the binding.

#include "orvo/StreamManager.h"
#include "orvo/win32/CDiskStream.h"
#include "orvo/win32/CPathes.h"
#include "orvo/win32/PlatformBinding.h"
