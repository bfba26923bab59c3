#pragma once

// Portable menus as the window system and the core windows reach them.

#include "orvo/Object.h"

namespace orvo::gui {

class IMenuElement : public virtual IBase {
public:
    // The element's native object (null while it has none).
    virtual P<IBase> getCoreElement() = 0;
};

class IMenu : public virtual IMenuElement {};

class IWindow;

// A menu bar as its window sees it.
class IWindowMenu : public virtual IMenu {
public:
    virtual void attachWindow(IWindow* window) = 0;
    virtual void detachWindow(IWindow* window) = 0;
    // The window got a new core window: make the native menu again.
    virtual void refresh() = 0;
};

} // namespace orvo::gui
