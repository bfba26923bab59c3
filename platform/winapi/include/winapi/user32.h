#pragma once
// Windows stand-in: USER32. A window manager of its own: windows, the tree and
// the per-thread message queue with timers (user32/window.h), geometry,
// placement and hit testing (user32/geometry.h), input routing, key state,
// focus and capture (user32/input.h), monitors and system metrics
// (user32/display.h), clipboard formats (user32/clipboard.h). Headless until a
// display backend joins it; painting, menus and controls are not here yet.
// The test harness is winapi/test/Harness.h.

#include "winapi/user32/clipboard.h"
#include "winapi/user32/display.h"
#include "winapi/user32/geometry.h"
#include "winapi/user32/input.h"
#include "winapi/user32/window.h"
