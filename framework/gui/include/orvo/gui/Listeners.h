#pragma once

// Listener kinds of windows. Each kind has an add (frail: the caller removes
// the listener before it dies), an add owned and a remove; notifications call
// the listeners from the last added to the first.

#include "orvo/Object.h"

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

// Mouse, touch, gesture and file-drop listeners; they receive the input events.
class IMouseCrossListener : public virtual IBase {};
class IMouseMoveListener : public virtual IBase {};
class IMouseDragListener : public virtual IBase {};
class IMouseButtonListener : public virtual IBase {};
class ITouchListener : public virtual IBase {};
class IGestureListener : public virtual IBase {};
class IFileDropListener : public virtual IBase {};

} // namespace orvo::gui
