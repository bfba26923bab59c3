/*
 * Passes a window handle to the plug-in's exported Vantel_setFocusWindow, loading the library for
 * the call and releasing it afterwards; a missing library or export throws CWXError.
 */
#include "vantel/wx/handler/FocusWindow.h"

#include "graphics/WXError.h"
#include "vantel/vantel.h"
#include "winapi/kernel32.h"

namespace vantel::wx::handler {

void setFocusWindow(std::uintptr_t window)
{
    winapi::HMODULE module = winapi::LoadLibraryW(u"vantelplugin.dll");
    if (!module) {
        throw wxutil::CWXError("Could not load vantelplugin.dll");
    }
    auto function = reinterpret_cast<VantelSetFocusWindowFunction>(
        winapi::GetProcAddress(module, "Vantel_setFocusWindow"));
    if (!function) {
        // The load above succeeded, so its reference must be given back before the throw.
        winapi::FreeLibrary(module);
        throw wxutil::CWXError("Could not find function in dll: Functionname: Vantel_setFocusWindow");
    }
    function(window);
    winapi::FreeLibrary(module);
}

} // namespace vantel::wx::handler
