/*
 * Makes a control's native window by forwarding to createNativeControl without any extended style.
 */
#include "ControlWindow.h"

#include "orvo/gui/win32/NativeControl.h"

namespace orvo::gui::win32 {

winapi::HWND createControlWindow(IWindow* window, const char16_t* className, winapi::DWORD style)
{
    return createNativeControl(window, className, style, 0);
}

} // namespace orvo::gui::win32
