#pragma once

// The Windows operations of the window system: enter/leave tracking, the
// brush cache, menu records and the optional user32 and uxtheme entry
// points, each with a fixed answer when the system lacks it.

#include "orvo/gui/Menu.h"
#include "orvo/gui/WindowSystem.h"
#include "orvo/gui/win32/IWin32CoreWindow.h"
#include "orvo/gui/win32/Win32Resources.h"

#include <cstdint>

namespace orvo::gui::win32 {

// A uxtheme theme handle.
using HTHEME = winapi::HANDLE;

class CDoubleBuffer;

class IWin32WindowSystem : public virtual IWindowSystem {
public:
    // The tracking list of the enter/leave polling (not counted, duplicates
    // allowed; the core window removes itself before it goes).
    virtual void addCoreWindow(IWin32CoreWindow* window) = 0;
    virtual void removeCoreWindow(IWin32CoreWindow* window) = 0;
    // The shared solid brush of the colour; any thread.
    virtual P<IWin32Brush> getBrush(winapi::COLORREF colour) = 0;
    // A pooled double buffer at least as large as the target's clip (each side
    // at least 1), prepared for the target; GUI thread only.
    virtual P<CDoubleBuffer> acquireDoubleBuffer(winapi::HWND window, IDraw* target) = 0;
    // Resets the buffer and pools it; the pool keeps the last three.
    virtual void releaseDoubleBuffer(CDoubleBuffer* buffer) = 0;
    // Native menu handles to portable menus (the menu is not counted); GUI
    // thread only.
    virtual void addMenuRecord(IMenu* menu, winapi::HMENU handle) = 0;
    virtual bool removeMenuRecord(IMenu* menu) = 0;
    virtual P<IMenu> findMenuRecord(winapi::HMENU handle) = 0;

    // Nothing when TrackMouseEvent is missing.
    virtual void trackMouseEvent(winapi::HWND window, winapi::DWORD flags, winapi::DWORD hoverTime) = 0;
    virtual void trackMouseLeave(winapi::HWND window) = 0;
    // False when SetLayeredWindowAttributes is missing.
    virtual bool setLayeredWindowAttributes(winapi::HWND window, winapi::COLORREF key, std::uint8_t alpha,
                                            winapi::DWORD flags) = 0;

    // The uxtheme calls, all there or all missing: then null, E_FAIL or false.
    virtual HTHEME openThemeData(winapi::HWND window, const char16_t* classList) = 0;
    virtual winapi::HRESULT drawThemeBackground(HTHEME theme, winapi::HDC dc, int part, int state,
                                                const winapi::RECT* rect, const winapi::RECT* clip) = 0;
    virtual bool isThemeBackgroundPartiallyTransparent(HTHEME theme, int part, int state) = 0;
    virtual winapi::HRESULT getThemeBackgroundContentRect(HTHEME theme, winapi::HDC dc, int part, int state,
                                                          const winapi::RECT* bounds,
                                                          winapi::RECT* content) = 0;
    virtual winapi::HRESULT getThemeBackgroundExtent(HTHEME theme, winapi::HDC dc, int part, int state,
                                                     const winapi::RECT* content, winapi::RECT* extent) = 0;
    virtual winapi::HRESULT drawThemeText(HTHEME theme, winapi::HDC dc, int part, int state,
                                          const char16_t* text, int count, winapi::DWORD flags,
                                          winapi::DWORD flags2, const winapi::RECT* rect) = 0;
    virtual winapi::HRESULT closeThemeData(HTHEME theme) = 0;
};

} // namespace orvo::gui::win32
