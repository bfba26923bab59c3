#pragma once

// What the toolkit's own window classes share: their registration, the
// child window of a portable window's parent, the creation error, and the
// window system that lends a paint its double buffer.

#include "orvo/gui/Window.h"
#include "orvo/gui/win32/IWin32WindowSystem.h"
#include "orvo/gui/win32/NativeControl.h"
#include "winapi/user32.h"

namespace orvo::gui::win32 {

// RegisterClassExW with DefWindowProcW, the program's module and the arrow
// cursor; registered again on every creation, the failure for an existing
// class ignored.
void registerToolkitClass(const char16_t* className, winapi::UINT classStyle, winapi::HBRUSH background);

// A 0 x 0 child of the portable window's parent's native window (a
// IWin32CoreWindow, else CCastError) with the parent's next child id, the
// style plus WS_VISIBLE when the portable window is visible; never null.
winapi::HWND createToolkitChild(IWindow* window, const char16_t* className, winapi::DWORD style);

// The window system of a core window, else the process-wide one (kept in
// `holder` for the length of the paint); null when neither is a Windows one.
IWin32WindowSystem* paintWindowSystem(IWin32WindowSystem* own, P<IWindowSystem>& holder);

} // namespace orvo::gui::win32
