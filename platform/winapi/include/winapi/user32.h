#pragma once
// Windows stand-in: USER32. Windows, the per-thread message queue and timers
// (user32/window.h), key state (user32/input.h), monitors and system metrics
// (user32/display.h), clipboard formats (user32/clipboard.h).

#include "winapi/user32/clipboard.h"
#include "winapi/user32/display.h"
#include "winapi/user32/input.h"
#include "winapi/user32/window.h"
