#pragma once
// Windows stand-in: USER32. A window manager of its own: windows, the tree and
// the per-thread message queue with timers (user32/window.h), geometry,
// placement and hit testing (user32/geometry.h), input routing, key state,
// focus and capture (user32/input.h), monitors and system metrics
// (user32/display.h), clipboard formats (user32/clipboard.h), window contexts
// and the paint cycle (user32/paint.h), drawing helpers and system colours
// (user32/draw.h), icons and cursors (user32/icons.h), module resources
// (user32/resources.h), the "BUTTON", "STATIC" and "EDIT" controls and the
// caret (user32/controls.h), window scroll bars (user32/scroll.h), menus
// (user32/menu.h), the message box (user32/messagebox.h), touch and gestures
// (user32/touch.h). Headless until a display backend joins it.
// The test harness is winapi/test/Harness.h.

#include "winapi/user32/clipboard.h"
#include "winapi/user32/controls.h"
#include "winapi/user32/display.h"
#include "winapi/user32/draw.h"
#include "winapi/user32/geometry.h"
#include "winapi/user32/icons.h"
#include "winapi/user32/input.h"
#include "winapi/user32/menu.h"
#include "winapi/user32/messagebox.h"
#include "winapi/user32/paint.h"
#include "winapi/user32/resources.h"
#include "winapi/user32/scroll.h"
#include "winapi/user32/touch.h"
#include "winapi/user32/window.h"
