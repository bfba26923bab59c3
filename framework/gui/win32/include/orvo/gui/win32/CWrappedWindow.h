#pragma once

// A native window that the toolkit did not make, brought into the portable
// window layer: toolkit windows can live inside it, and it is moved, shown,
// enabled and titled through IWindow. The native window is never destroyed
// by the wrapper. Its procedure is subclassed only while mouse, touch or
// file-drop listeners need its messages.

#include "orvo/gui/CWindow.h"
#include "orvo/gui/win32/CCoreWindow.h"

namespace orvo::gui::win32 {

class CWrappedWindow : public CWindow {
public:
    // Reads position, size, visibility and the enabled state of the window.
    CWrappedWindow(winapi::HWND window, const IValueList* properties = nullptr,
                   IWindowSystem* windowSystem = nullptr);
    ~CWrappedWindow() override;

protected:
    void makeCoreWindow() override;
    void releaseCoreWindow() override;

private:
    winapi::HWND m_window;
};

class CCoreWrappedWindow : public CCoreWindow {
public:
    CCoreWrappedWindow(IWindow* window, winapi::HWND handle) : CCoreWindow(Light{}, window, handle) {}
    ~CCoreWrappedWindow() override;

    void addMouseCrossListener(IMouseCrossListener* listener) override;
    void addOwnedMouseCrossListener(IMouseCrossListener* listener) override;
    bool removeMouseCrossListener(IMouseCrossListener* listener) override;
    void addMouseMoveListener(IMouseMoveListener* listener) override;
    void addOwnedMouseMoveListener(IMouseMoveListener* listener) override;
    bool removeMouseMoveListener(IMouseMoveListener* listener) override;
    void addMouseDragListener(IMouseDragListener* listener) override;
    void addOwnedMouseDragListener(IMouseDragListener* listener) override;
    bool removeMouseDragListener(IMouseDragListener* listener) override;
    void addMouseButtonListener(IMouseButtonListener* listener) override;
    void addOwnedMouseButtonListener(IMouseButtonListener* listener) override;
    bool removeMouseButtonListener(IMouseButtonListener* listener) override;
    void addTouchListener(ITouchListener* listener) override;
    void addOwnedTouchListener(ITouchListener* listener) override;
    bool removeTouchListener(ITouchListener* listener) override;
    void addFileDropListener(IFileDropListener* listener) override;
    void addOwnedFileDropListener(IFileDropListener* listener) override;
    bool removeFileDropListener(IFileDropListener* listener) override;

protected:
    void bringToFrontImpl() override;

private:
    // Subclasses with the first listener, gives the procedure back with the last.
    void listenersChanged(int delta);

    int m_listenerCount = 0;
};

} // namespace orvo::gui::win32
