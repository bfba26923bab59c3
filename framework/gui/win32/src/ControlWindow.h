#pragma once

// The native window of a control, made as every control's create makes it:
// a child of the parent's native window with size 0 x 0, WS_CHILD |
// WS_CLIPSIBLINGS plus the control's style, WS_VISIBLE when the portable
// window is visible, and the parent's next child identifier.

#include "orvo/gui/Window.h"
#include "winapi/user32.h"

namespace orvo::gui::win32 {

// CCastError when the parent has no Windows core window; CError ("Error
// creating window.") when CreateWindowExW fails.
winapi::HWND createControlWindow(IWindow* window, const char16_t* className, winapi::DWORD style);

} // namespace orvo::gui::win32
