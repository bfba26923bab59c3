#pragma once

// The native half of a canvas: a child window whose content a painter
// draws, directly or into a double buffer of the window system, with the
// virtual children of its virtual window parent painted between the
// extended painter's phases 1 and 2, and keys offered to the focused
// virtual child first.

#include "orvo/gui/CVirtualWindowParent.h"
#include "orvo/gui/CanvasWindow.h"
#include "orvo/gui/CoreWindowFactories.h"
#include "orvo/gui/win32/CCoreWindow.h"

namespace orvo::gui::win32 {

class CCoreCanvasWindow : public CCoreWindow, public virtual ICoreCanvasWindow {
public:
    static const char16_t* const kClassName;

    // A child of the canvas's parent (a IWin32CoreWindow, else CCastError);
    // CError "Error creating window." when it cannot be made.
    static P<CCoreCanvasWindow> create(ICanvasWindow* canvas, IWin32WindowSystem* windowSystem);

    CCoreCanvasWindow(ICanvasWindow* canvas, IWin32WindowSystem* windowSystem, winapi::HWND window);
    ~CCoreCanvasWindow() override;

    // ICoreCanvasWindow
    void setDoubleBuffered(bool doubleBuffered) override { m_doubleBuffered = doubleBuffered; }
    void setPainter(ICanvasWindowPainter* painter) override { storePainter(painter, true); }
    void setFrailPainter(ICanvasWindowPainter* painter) override { storePainter(painter, false); }
    PFrail<ICanvasWindowPainter> getPainter() override { return m_painter; }
    // IVirtualWindowParent: the virtual window parent; nothing else.
    P<IBase> queryAttachedObject(const std::type_info& type) override;

    CVirtualWindowParent* getVirtualWindowParent() const { return m_virtualParent.get(); }
    bool hasExtendedPainter() const { return m_extendedPainter.get() != nullptr; }

protected:
    bool eraseBackground(winapi::LRESULT* result, winapi::HDC dc) override;
    bool onKey(winapi::LRESULT* result, winapi::WPARAM virtualKey, bool down, std::int32_t repeat) override;
    bool handleMessage(winapi::LRESULT* result, winapi::UINT message, winapi::WPARAM wParam,
                       winapi::LPARAM lParam) override;

private:
    void storePainter(ICanvasWindowPainter* painter, bool strong);
    void paint();
    void paintContent(IDraw* draw, std::uint32_t background);

    ICanvasWindow* m_canvas;
    IWin32WindowSystem* m_windowSystem;
    PFrail<ICanvasWindowPainter> m_painter;
    PFrail<ICanvasWindowPainterEx> m_extendedPainter;
    winapi::HFONT m_fontHandle;
    P<CVirtualWindowParent> m_virtualParent;
    bool m_doubleBuffered;
};

} // namespace orvo::gui::win32
