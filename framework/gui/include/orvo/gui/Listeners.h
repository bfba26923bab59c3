#pragma once

// Listener kinds of windows. Each kind has an add (frail: the caller removes
// the listener before it dies), an add owned and a remove; notifications call
// the listeners from the last added to the first.

#include "orvo/gui/Events.h"

namespace orvo {

class IObjectDestructListener : public virtual IBase {
public:
    virtual void objectDestroyed(IBase* object) = 0;
};

} // namespace orvo

namespace orvo::gui {

class IWindow;

// The window gained or lost the keyboard focus (IWindow::hasFocus tells which).
class IWindowFocusListener : public virtual IBase {
public:
    virtual void windowFocusChanged(IWindow* window) = 0;
};

// The window moved or changed its size.
class IWindowRectListener : public virtual IBase {
public:
    virtual void windowRectChanged(IWindow* window) = 0;
};

class IMouseCrossListener : public virtual IBase {
public:
    virtual void mouseCrossed(IMouseCrossEvent* event) = 0;
};

class IMouseMoveListener : public virtual IBase {
public:
    virtual void mouseMoved(IMouseMoveEvent* event) = 0;
};

// A drag begins with the first move after a press, without a threshold.
class IMouseDragListener : public virtual IBase {
public:
    virtual void dragStarted(IMouseDragEvent* event) = 0;
    virtual void dragMoved(IMouseDragEvent* event) = 0;
    // Cancelled: another window took the mouse capture.
    virtual void dragEnded(IMouseDragEvent* event, bool cancelled) = 0;
};

class IMouseButtonListener : public virtual IBase {
public:
    virtual void mouseButton(IMouseButtonEvent* event) = 0;
};

class IFileDropListener : public virtual IBase {
public:
    virtual void filesDropped(IFileDropEvent* event) = 0;
};

// The window was shown or hidden (IWindow::isVisible tells which).
class IWindowVisibilityListener : public virtual IBase {
public:
    virtual void visibilityChanged(IWindow* window) = 0;
};

// The window got a core window (linked) or is about to lose it (unlinked).
class IWindowDisplayLinkListener : public virtual IBase {
public:
    virtual void linked(IWindow* window) = 0;
    virtual void unlinked(IWindow* window) = 0;
};

// Touch and gesture listeners; they receive the touch events.
class ITouchListener : public virtual IBase {};
class IGestureListener : public virtual IBase {};

} // namespace orvo::gui
