#pragma once

// The hand-over of the focus window to the disc-authoring plug-in.
// Interim: the process-wide plug-in binding of vantel::wx::handler replaces
// this file.

#include <cstdint>

namespace vantel::wx::handler {

// Passes the native window handle (0 for none) to the plug-in's
// Vantel_setFocusWindow, found by name in "vantelplugin.dll".
// wxutil::CWXError when the library or the function is missing. GUI thread.
void setFocusWindow(std::uintptr_t window);

} // namespace vantel::wx::handler
