/*
 * Creates native child windows for controls under the core window of their portable parent, and
 * tests whether the common controls accept wide text. Both createNativeControl overloads end in
 * the same CreateWindowExW call, and failures surface as exceptions, never as a null handle.
 */
#include "orvo/gui/win32/NativeControl.h"

#include "orvo/Exceptions.h"
#include "orvo/Localize.h"
#include "winapi/comctl32.h"
#include "winapi/kernel32.h"

#include <typeinfo>

namespace orvo::gui::win32 {

// Uses the creation of an empty property sheet page as the test. The page is never given to a
// sheet, so it must be destroyed here.
bool wideControlTextsWork()
{
    winapi::PROPSHEETPAGEW page{};
    page.dwSize = winapi::PROPSHEETPAGEW_V1_SIZE;
    winapi::HPROPSHEETPAGE made = winapi::CreatePropertySheetPageW(&page);
    if (!made) {
        return false;
    }
    winapi::DestroyPropertySheetPage(made);
    return true;
}

P<IWin32CoreWindow> parentCoreWindow(IWindow* window)
{
    P<IWindow> parent = window->getParentWindow();
    // A missing parent and a parent without a native window both end in the same CCastError.
    P<ICoreWindow> core = parent ? parent->getNativeWindow() : nullptr;
    if (!core) {
        throw CCastError(window, typeid(IWin32CoreWindow));
    }
    return P<IWin32CoreWindow>(checkedCast<IWin32CoreWindow>(core.get()));
}

void throwCreateWindowError()
{
    throw CError(localizeText(String("orvo.gui.win32.CreateWindowError"), String("Error creating window.")));
}

winapi::HWND createNativeControl(IWindow* window, winapi::DWORD exStyle, const char16_t* className,
                                 const char16_t* windowName, winapi::DWORD style)
{
    P<IWin32CoreWindow> parent = parentCoreWindow(window);
    if (window->isVisible()) {
        style |= winapi::WS_VISIBLE;
    }
    const auto id = static_cast<winapi::INT_PTR>(parent->allocateChildId());
    // For a child window the menu argument carries the child identifier, hence the cast. The
    // window starts at 0 x 0, so it has to be sized before anything shows.
    winapi::HWND handle = winapi::CreateWindowExW(exStyle, className, windowName, style, 0, 0, 0, 0,
                                                  parent->getHandle(), reinterpret_cast<winapi::HMENU>(id),
                                                  winapi::GetModuleHandleW(nullptr), nullptr);
    if (!handle) {
        throwCreateWindowError();
    }
    return handle;
}

// Adds the child styles that the other overload leaves to its caller. Mind the order: style comes
// before exStyle here, but after it there.
winapi::HWND createNativeControl(IWindow* window, const char16_t* className, winapi::DWORD style,
                                 winapi::DWORD exStyle)
{
    return createNativeControl(window, exStyle, className, u"",
                               style | winapi::WS_CHILD | winapi::WS_CLIPSIBLINGS);
}

} // namespace orvo::gui::win32
