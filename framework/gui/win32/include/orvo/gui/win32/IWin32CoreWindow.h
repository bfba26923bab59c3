#pragma once

// The Windows operations of a core window and the message handlers that may
// consume its messages before its own handling.

#include "orvo/gui/CoreWindow.h"
#include "winapi/user32.h"

#include <cstdint>

namespace orvo::gui::win32 {

class IWin32MessageHandler : public virtual IBase {
public:
    // True consumes the message; *result is then the window procedure's answer.
    virtual bool handleWin32Message(ICoreWindow* window, winapi::LRESULT* result, winapi::UINT message,
                                    winapi::WPARAM wParam, winapi::LPARAM lParam) = 0;
};

class IWin32CoreWindow : public virtual ICoreWindow {
public:
    // Null once the window got WM_DESTROY.
    virtual winapi::HWND getHandle() = 0;
    // The next control id for a child: 1001, 1002, ...
    virtual std::int32_t allocateChildId() = 0;
    // Tells the mouse cross listeners when the state changes.
    virtual void setMouseInside(bool inside) = 0;
    virtual void addMessageHandler(IWin32MessageHandler* handler) = 0;
    virtual void addOwnedMessageHandler(IWin32MessageHandler* handler) = 0;
    virtual bool removeMessageHandler(IWin32MessageHandler* handler) = 0;
    // While set, window-rect listeners hear of a user's move or size once, at
    // its end.
    virtual void setStateFlag(bool defer) = 0;
    virtual bool getStateFlag() = 0;
};

} // namespace orvo::gui::win32
