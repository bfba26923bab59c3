#pragma once

// A hidden window that receives messages on the thread that created it and
// hands each one to its listeners. Timers, posted requests and notifications
// of the framework arrive this way.

#include "orvo/ListenerList.h"

#include "winapi/user32.h"

#include <cstdint>

namespace orvo::win32 {

class CMessageWindow : public CObject {
public:
    class IMessageListener : public virtual IBase {
    public:
        virtual void onMessage(std::uint32_t message, winapi::WPARAM wParam, winapi::LPARAM lParam) = 0;
    };

    // The window class of every message window.
    static const char16_t* const kWindowClassName;

    // Creates the window on the calling thread, which then owns it and must
    // pump its messages. Throws CError when the window cannot be created.
    explicit CMessageWindow(winapi::HWND parent = nullptr);
    // Destroys the window. Released on another thread, the window is closed
    // by its own thread's next pump instead; no message reaches this object
    // after the destructor has begun.
    ~CMessageWindow() override;

    winapi::HWND getHandle() const noexcept { return m_window; }

    // Calls every listener, last added first, then the default procedure,
    // whose result it returns. Listeners cannot consume a message.
    virtual winapi::LRESULT handleMessage(std::uint32_t message, winapi::WPARAM wParam,
                                          winapi::LPARAM lParam);

    // Adds without a reference: remove the listener before it goes. A
    // listener added twice is called twice.
    void addMessageListener(IMessageListener* listener);
    bool removeMessageListener(IMessageListener* listener);

    // Any thread.
    winapi::BOOL postMessage(std::uint32_t message, winapi::WPARAM wParam, winapi::LPARAM lParam);
    // Waits for one message of this window and dispatches it, then answers
    // 1; WM_QUIT (0) or an error (-1, also for a window that is gone) is
    // returned without dispatching. The owning thread only.
    int pumpMessage();

private:
    static winapi::LRESULT windowProcedure(winapi::HWND window, winapi::UINT message, winapi::WPARAM wParam,
                                           winapi::LPARAM lParam);

    winapi::HWND m_window = nullptr;
    TFrailArray<IMessageListener> m_listeners;
};

} // namespace orvo::win32
