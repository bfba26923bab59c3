#pragma once

// Listener kinds of windows. Each kind has an add (frail: the caller removes
// the listener before it dies), an add owned and a remove; notifications call
// the listeners from the last added to the first.

#include "orvo/gui/Events.h"
#include "orvo/gui/Touch.h"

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

class CGestureRecognizer;

// A touch sequence: began with its first frame, moved while any contact is
// down, ended with a frame whose contacts are all up. The recognizer keeps
// the sequence's thinned history.
class ITouchListener : public virtual IBase {
public:
    virtual void touchesBegan(ITouchEvent* event) = 0;
    virtual void touchesEnded(ITouchEvent* event, CGestureRecognizer* recognizer) = 0;
    virtual void touchesMoved(ITouchEvent* event, CGestureRecognizer* recognizer) = 0;
};

class IGestureListener : public virtual IBase {
public:
    // A kind the system recognises for the window only when every listener wants it.
    virtual bool wantsGesture(std::int32_t kind) = 0;
    virtual void gestureBegan(IGestureEvent* event) = 0;
    virtual void gestureEnded(IGestureEvent* event) = 0;
    virtual void gestureChanged(IGestureEvent* event) = 0;
};

} // namespace orvo::gui
