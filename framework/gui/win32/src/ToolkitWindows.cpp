#include "orvo/gui/win32/ToolkitWindows.h"

#include "orvo/Exceptions.h"
#include "orvo/Localize.h"
#include "orvo/gui/CWindowSystemRegistry.h"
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
    winapi::RegisterClassExW(&windowClass);
}

void throwCreateWindowError()
{
    throw CError(localizeText("orvo.gui.win32.CreateWindowError", "Error creating window."));
}

winapi::HWND createToolkitChild(IWindow* window, const char16_t* className, winapi::DWORD style)
{
    P<IWindow> parent = window->getParentWindow();
    P<ICoreWindow> parentNative = parent ? parent->getNativeWindow() : nullptr;
    auto* parentCore = checkedCast<IWin32CoreWindow>(parentNative.get());
    if (window->isVisible()) {
        style |= winapi::WS_VISIBLE;
    }
    auto id = static_cast<winapi::INT_PTR>(parentCore->allocateChildId());
    winapi::HWND handle = winapi::CreateWindowExW(
        0, className, u"", style, 0, 0, 0, 0, parentCore->getHandle(), reinterpret_cast<winapi::HMENU>(id),
        winapi::GetModuleHandleW(nullptr), nullptr);
    if (!handle) {
        throwCreateWindowError();
    }
    return handle;
}

IWin32WindowSystem* paintWindowSystem(IWin32WindowSystem* own, P<IWindowSystem>& holder)
{
    if (own) {
        return own;
    }
    holder = orvo::gui::getWindowSystem();
    return dynamicCast<IWin32WindowSystem>(holder.get());
}

} // namespace orvo::gui::win32
