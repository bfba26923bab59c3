#include "orvo/gui/win32/NativeControl.h"

#include "orvo/Exceptions.h"
#include "orvo/gui/win32/IWin32CoreWindow.h"
#include "winapi/kernel32.h"

namespace orvo::gui::win32 {

winapi::HWND createNativeControl(IWindow* window, const char16_t* className, winapi::DWORD style,
                                 winapi::DWORD exStyle)
{
    P<IWindow> parent = window->getParentWindow();
    P<ICoreWindow> parentNative = parent ? parent->getNativeWindow() : nullptr;
    auto* parentCore = checkedCast<IWin32CoreWindow>(parentNative.get());
    if (!parentCore) {
        throw CCastError(window, typeid(IWin32CoreWindow));
    }
    style |= winapi::WS_CHILD | winapi::WS_CLIPSIBLINGS;
    if (window->isVisible()) {
        style |= winapi::WS_VISIBLE;
    }
    auto id = static_cast<winapi::INT_PTR>(parentCore->allocateChildId());
    return winapi::CreateWindowExW(exStyle, className, u"", style, 0, 0, 0, 0, parentCore->getHandle(),
                                   reinterpret_cast<winapi::HMENU>(id), winapi::GetModuleHandleW(nullptr),
                                   nullptr);
}

} // namespace orvo::gui::win32
