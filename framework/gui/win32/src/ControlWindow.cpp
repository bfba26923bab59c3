#include "ControlWindow.h"

#include "orvo/Exceptions.h"
#include "orvo/Localize.h"
#include "orvo/gui/win32/IWin32CoreWindow.h"
#include "winapi/kernel32.h"

namespace orvo::gui::win32 {

winapi::HWND createControlWindow(IWindow* window, const char16_t* className, winapi::DWORD style)
{
    namespace wa = winapi;
    P<IWindow> parent = window->getParentWindow();
    P<ICoreWindow> parentNative = parent ? parent->getNativeWindow() : nullptr;
    auto* parentCore = dynamicCast<IWin32CoreWindow>(parentNative.get());
    if (!parentCore) {
        throw CCastError(parentNative ? static_cast<IBase*>(parentNative.get()) : static_cast<IBase*>(window),
                         typeid(IWin32CoreWindow));
    }
    style |= wa::WS_CHILD | wa::WS_CLIPSIBLINGS;
    if (window->isVisible()) {
        style |= wa::WS_VISIBLE;
    }
    const auto id = static_cast<wa::INT_PTR>(parentCore->allocateChildId());
    wa::HWND handle =
        wa::CreateWindowExW(0, className, u"", style, 0, 0, 0, 0, parentCore->getHandle(),
                            reinterpret_cast<wa::HMENU>(id), wa::GetModuleHandleW(nullptr), nullptr);
    if (!handle) {
        throw CError(localizeText("orvo.gui.win32.CreateWindowError", "Error creating window."));
    }
    return handle;
}

} // namespace orvo::gui::win32
