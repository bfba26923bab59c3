#pragma once

// The native half of a top-level window: an overlapped or popup window of
// its own class with an optional menu bar and icons from resource URIs, a
// shape from a mask, an opacity, the maximised state and restored rectangle
// remembered across placements, and a close that its listeners may veto.

#include "orvo/gui/CoreWindowFactories.h"
#include "orvo/gui/FrameWindow.h"
#include "orvo/gui/win32/CCoreWindow.h"

#include <cstdint>

namespace orvo::gui::win32 {

// Posted by a frame to itself after a size change: rebuild the window region.
constexpr winapi::UINT WM_CORE_UPDATE_REGION = 4445;

class CCoreFrameWindow : public CCoreWindow, public virtual ICoreFrameWindow {
public:
    static const char16_t* const kClassName;

    // CError "Error creating window." when the native window cannot be
    // made; a resource URI that does not parse (CParseError) leaves no
    // window behind.
    static P<CCoreFrameWindow> create(IFrameWindow* frame, IWin32WindowSystem* windowSystem,
                                      IValueList* options, bool skipResources);

    // Copies the portable frame's settings and listeners. Without a window
    // system (an attached frame) the opacity goes to the system directly.
    CCoreFrameWindow(IFrameWindow* frame, IWin32WindowSystem* windowSystem, winapi::HWND window,
                     bool ownsNativeWindow);
    ~CCoreFrameWindow() override;

    // ICoreFrameWindow
    void setResizable(bool resizable) override;
    void setTopMost(bool topMost) override;
    void setShapeMask(IShapeMask* mask) override;
    void setOpacity(double opacity) override;
    void setDestroyAction(IAction* action) override { m_destroyAction = action; }
    P<IAction> getDestroyAction() override { return m_destroyAction; }
    void addFrameWindowListener(IFrameWindowListener* listener) override { m_listeners.addWeak(listener); }
    void addOwnedFrameWindowListener(IFrameWindowListener* listener) override
    {
        m_listeners.addStrong(listener);
    }
    bool removeFrameWindowListener(IFrameWindowListener* listener) override
    {
        return m_listeners.removeListener(listener);
    }
    void centerOnScreen() override;
    void setMaximized(bool maximized) override;
    bool isMaximized() override { return m_maximized; }
    CRect getRestoredBounds() override { return m_restoredBounds; }

    // A maximised frame is restored first, without rectangle notifications.
    void setBounds(const CRect& bounds) override;

    // SetForegroundWindow, with the foreground thread's input attached when
    // another thread owns the foreground.
    static void bringWindowToForeground(winapi::HWND window);

protected:
    // The native window of a frame class: registers the class, creates the
    // window with the style (plus WS_CLIPCHILDREN, WS_VISIBLE when the frame
    // is visible) under the owner, and loads icon and menu unless skipped.
    // The menu bar is attached once the core window is made (attachMenuBar):
    // the core window's construction clears the bar of a portable window
    // without a menu.
    static winapi::HWND createFrameHandle(IFrameWindow* frame, const char16_t* className, winapi::DWORD style,
                                          IValueList* options, bool skipResources, winapi::HMENU* menu);
    void attachMenuBar(winapi::HMENU menu);

    bool onDestroy(winapi::LRESULT* result) override;
    bool onSize(winapi::LRESULT* result, winapi::WPARAM type) override;
    bool onWindowPosChanged(winapi::LRESULT* result, winapi::LPARAM lParam) override;
    bool handleMessage(winapi::LRESULT* result, winapi::UINT message, winapi::WPARAM wParam,
                       winapi::LPARAM lParam) override;
    void setVisibleImpl(bool visible) override;
    void bringToFrontImpl() override { bringWindowToForeground(getHandle()); }
    // At WM_CLOSE; true vetoes the close.
    virtual bool onCloseRequest();
    // Listeners from last to first: false when one vetoes (the rest are not asked).
    bool askListenersToClose();
    void tellListenersClosed();
    void applyWindowRegion(bool forced);

private:
    P<IAction> m_destroyAction;
    IFrameWindow* m_frameWindow;
    IWin32WindowSystem* m_windowSystem;
    CRect m_restoredBounds{0, 0, 0, 0};
    bool m_maximized = false;
    P<IShapeMask> m_shapeMask;
    double m_opacity = 1.0;
    TFrailArray<IFrameWindowListener> m_listeners;
};

} // namespace orvo::gui::win32
