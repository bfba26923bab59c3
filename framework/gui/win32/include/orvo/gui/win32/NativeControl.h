#pragma once

// Creation of the standard controls: a child of the portable window's parent
// core window, size 0 x 0, the parent's next child id and the program's
// module; visible when the portable window is.

#include "orvo/gui/Window.h"
#include "winapi/user32.h"

namespace orvo::gui::win32 {

// CCastError, and no window made, when the parent has no Win32 core window.
// The handle is not checked.
winapi::HWND createNativeControl(IWindow* window, const char16_t* className, winapi::DWORD style,
                                 winapi::DWORD exStyle);

} // namespace orvo::gui::win32
