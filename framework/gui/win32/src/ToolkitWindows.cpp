/*
 * Helpers for the toolkit's own native windows register a window class, create a child window of a
 * class and find the Win32 window system to paint with.
 */
#include "orvo/gui/win32/ToolkitWindows.h"

#include "orvo/gui/CWindowSystemRegistry.h"
#include "orvo/gui/win32/NativeControl.h"
#include "winapi/kernel32.h"

namespace orvo::gui::win32 {

void registerToolkitClass(const char16_t* className, winapi::UINT classStyle, winapi::HBRUSH background)
{
    winapi::WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = classStyle;
    windowClass.lpfnWndProc = &winapi::DefWindowProcW;
    windowClass.hInstance = winapi::GetModuleHandleW(nullptr);
    windowClass.hCursor = winapi::LoadCursorW(nullptr, winapi::IDC_ARROW);
    windowClass.hbrBackground = background;
    windowClass.lpszClassName = className;
    // The result is dropped: registering a name again fails and leaves the first class in force.
    winapi::RegisterClassExW(&windowClass);
}

winapi::HWND createToolkitChild(IWindow* window, const char16_t* className, winapi::DWORD style)
{
    return createNativeControl(window, 0, className, u"", style);
}

IWin32WindowSystem* paintWindowSystem(IWin32WindowSystem* own, P<IWindowSystem>& holder)
{
    if (own) {
        return own;
    }
    // The caller's holder keeps the reference, because the returned pointer is raw.
    holder = orvo::gui::getWindowSystem();
    return dynamicCast<IWin32WindowSystem>(holder.get());
}

} // namespace orvo::gui::win32
