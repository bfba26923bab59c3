#pragma once

// Creation of the native controls: a child of the parent's core window, size
// 0 x 0, visible when the portable window is, with the parent's next child
// identifier and the program's module handle.

#include "orvo/ValueList.h"
#include "orvo/gui/Window.h"
#include "orvo/gui/win32/IWin32CoreWindow.h"
#include "orvo/gui/win32/IWin32WindowSystem.h"

namespace orvo::gui::win32 {

// The parent's core window; CCastError when the window has no parent or the
// parent's core window is not a Win32 one.
P<IWin32CoreWindow> parentCoreWindow(IWindow* window);

// Whether the wide property-sheet call takes a first-version page: the
// common controls that pass texts use the narrow messages when it does not.
bool wideControlTextsWork();

// The new control under the parent's core window; WS_VISIBLE is added for a
// visible window. A refused creation raises "Error creating window.".
winapi::HWND createNativeControl(IWindow* window, winapi::DWORD exStyle, const char16_t* className,
                                 const char16_t* windowName, winapi::DWORD style);

// The standard controls' form: WS_CHILD | WS_CLIPSIBLINGS added, no title.
winapi::HWND createNativeControl(IWindow* window, const char16_t* className, winapi::DWORD style,
                                 winapi::DWORD exStyle);

// "Error creating window." as the toolkit raises it.
[[noreturn]] void throwCreateWindowError();

} // namespace orvo::gui::win32
