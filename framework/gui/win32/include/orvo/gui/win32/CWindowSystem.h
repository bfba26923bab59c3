#pragma once

// The Windows window system: factory table, brush cache, the twelve standard
// cursors, the default GUI font, menu records, the optional user32 and
// uxtheme entry points, and a work step on its own window timer that also
// tells tracked core windows whether the mouse is inside them. It is a
// worker of the system facade. One per process (getWindowSystem); the GUI
// thread makes and drives it.

#include "orvo/Array.h"
#include "orvo/SimpleArray.h"
#include "orvo/gui/CWindowSystemBase.h"
#include "orvo/gui/win32/IWin32WindowSystem.h"
#include "orvo/win32/CMessageWindow.h"
#include "orvo/win32/CWindowTimer.h"

#include <vector>

namespace orvo::gui::win32 {

class CWindowSystem : public CWindowSystemBase,
                      public virtual orvo::win32::CMessageWindow::IMessageListener,
                      public virtual orvo::win32::CWindowTimer::ITimerListener,
                      public virtual IWin32WindowSystem {
public:
    // A solid brush shared per colour through the cache. Its last release
    // runs under the window system's lock, so the cache never hands out a
    // brush that is being destroyed; it may outlive the window system.
    class CBrush : public CObject, public virtual IWin32Brush {
    public:
        CBrush(CWindowSystem* windowSystem, winapi::COLORREF colour);
        ~CBrush() override;

        void release() override;
        winapi::HBRUSH getHandle() override { return m_brush; }
        winapi::COLORREF getColour() const { return m_colour; }

    private:
        friend class CWindowSystem;
        CWindowSystem* m_windowSystem;
        // The window system's lock, kept for releases after it is gone.
        P<IMutex> m_lock;
        winapi::COLORREF m_colour;
        winapi::HBRUSH m_brush;
    };

    struct MenuRecord {
        IMenu* menu = nullptr;
        winapi::HMENU handle = nullptr;
    };

    // Throws the message window's CError when it cannot be made.
    CWindowSystem();
    ~CWindowSystem() override;

    // Registers every core-window factory there is.
    void registerFactories();

    // The work timer's period for a worker-manager interval: 0 gives 100,
    // below 20 gives 20.
    static std::int32_t timerIntervalFor(std::int32_t managerInterval);
    std::int32_t getTimerInterval() const { return m_workTimer->getInterval(); }

    P<IMouseCursor> getMouseCursor(std::int32_t kind) override;
    P<IFont> getDefaultFont() override;
    P<IDragDropOperation> createDragDropOperation(IMultiFormatData* data, std::int32_t button,
                                                  std::int32_t allowedEffects) override;
    CSize getScreenSize() override;
    CPoint getCursorPosition() override;
    CRect getWorkArea() override;
    // Fully transparent.
    P<IImageDraw> createImageDraw(CSize size) override;
    P<CDoubleBuffer> acquireDoubleBuffer(winapi::HWND window, IDraw* target) override;
    void releaseDoubleBuffer(CDoubleBuffer* buffer) override;
    std::size_t getPooledDoubleBufferCount() const { return m_doubleBuffers.size(); }

    // Lets the workers work, then updates the tracked windows' mouse state.
    void work() override;
    void workersChanged(IWorker* worker) override;

    void addCoreWindow(IWin32CoreWindow* window) override;
    void removeCoreWindow(IWin32CoreWindow* window) override;
    P<IWin32Brush> getBrush(winapi::COLORREF colour) override;
    void addMenuRecord(IMenu* menu, winapi::HMENU handle) override;
    bool removeMenuRecord(IMenu* menu) override;
    P<IMenu> findMenuRecord(winapi::HMENU handle) override;
    void trackMouseEvent(winapi::HWND window, winapi::DWORD flags, winapi::DWORD hoverTime) override;
    void trackMouseLeave(winapi::HWND window) override;
    bool setLayeredWindowAttributes(winapi::HWND window, winapi::COLORREF key, std::uint8_t alpha,
                                    winapi::DWORD flags) override;
    HTHEME openThemeData(winapi::HWND window, const char16_t* classList) override;
    winapi::HRESULT drawThemeBackground(HTHEME theme, winapi::HDC dc, int part, int state,
                                        const winapi::RECT* rect, const winapi::RECT* clip) override;
    bool isThemeBackgroundPartiallyTransparent(HTHEME theme, int part, int state) override;
    winapi::HRESULT getThemeBackgroundContentRect(HTHEME theme, winapi::HDC dc, int part, int state,
                                                  const winapi::RECT* bounds, winapi::RECT* content) override;
    winapi::HRESULT getThemeBackgroundExtent(HTHEME theme, winapi::HDC dc, int part, int state,
                                             const winapi::RECT* content, winapi::RECT* extent) override;
    winapi::HRESULT drawThemeText(HTHEME theme, winapi::HDC dc, int part, int state, const char16_t* text,
                                  int count, winapi::DWORD flags, winapi::DWORD flags2,
                                  const winapi::RECT* rect) override;
    winapi::HRESULT closeThemeData(HTHEME theme) override;

    void onMessage(std::uint32_t message, winapi::WPARAM wParam, winapi::LPARAM lParam) override;
    void onTimer(orvo::win32::CWindowTimer* timer) override;

protected:
    // Also sets the work timer's period.
    void updateInterval() override;

private:
    using TrackMouseEventFunction = winapi::BOOL (*)(winapi::TRACKMOUSEEVENT*);
    using SetLayeredWindowAttributesFunction = winapi::BOOL (*)(winapi::HWND, winapi::COLORREF, winapi::BYTE,
                                                                winapi::DWORD);
    using OpenThemeDataFunction = HTHEME (*)(winapi::HWND, const char16_t*);
    using DrawThemeBackgroundFunction = winapi::HRESULT (*)(HTHEME, winapi::HDC, int, int,
                                                            const winapi::RECT*, const winapi::RECT*);
    using IsThemeBackgroundPartiallyTransparentFunction = winapi::BOOL (*)(HTHEME, int, int);
    using ThemeRectFunction = winapi::HRESULT (*)(HTHEME, winapi::HDC, int, int, const winapi::RECT*,
                                                  winapi::RECT*);
    using DrawThemeTextFunction = winapi::HRESULT (*)(HTHEME, winapi::HDC, int, int, const char16_t*, int,
                                                      winapi::DWORD, winapi::DWORD, const winapi::RECT*);
    using CloseThemeDataFunction = winapi::HRESULT (*)(HTHEME);

    void loadOptionalFunctions();
    void loadStandardCursors();
    void updateMouseInside();
    void removeBrush(CBrush* brush);

    orvo::win32::CMessageWindow m_messageWindow;
    P<orvo::win32::CWindowTimer> m_workTimer;
    TSimpleArray<IWin32CoreWindow*> m_coreWindows;
    TSimpleArray<CBrush*> m_brushes;
    TSimpleArray<MenuRecord> m_menuRecords;
    TrackMouseEventFunction m_trackMouseEvent = nullptr;
    SetLayeredWindowAttributesFunction m_setLayeredWindowAttributes = nullptr;
    OpenThemeDataFunction m_openThemeData = nullptr;
    DrawThemeBackgroundFunction m_drawThemeBackground = nullptr;
    IsThemeBackgroundPartiallyTransparentFunction m_isThemeBackgroundPartiallyTransparent = nullptr;
    ThemeRectFunction m_getThemeBackgroundContentRect = nullptr;
    ThemeRectFunction m_getThemeBackgroundExtent = nullptr;
    DrawThemeTextFunction m_drawThemeText = nullptr;
    CloseThemeDataFunction m_closeThemeData = nullptr;
    P<IArray> m_standardCursors;
    P<IFont> m_defaultFont;
    std::vector<P<CDoubleBuffer>> m_doubleBuffers;
};

} // namespace orvo::gui::win32
