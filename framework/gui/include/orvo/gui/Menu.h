#pragma once

// Portable menus as the window system, the core windows and the native menu
// elements reach them: a tree of menus, sub menus, items and separators.

#include "orvo/CallbackList.h"
#include "orvo/Object.h"
#include "orvo/SmartPointers.h"
#include "orvo/String.h"
#include "orvo/gui/Geometry.h"
#include "orvo/gui/Image.h"

#include <cstdint>

namespace orvo::gui {

class IMenu;
class IMenuItem;
class IWindow;

class IMenuElement : public virtual IBase {
public:
    // The element's native object (null while it has none).
    virtual P<IBase> getCoreElement() = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() = 0;
    // Null for a top-level menu.
    virtual P<IMenu> getParent() = 0;
};

class IMenu : public virtual IMenuElement {
public:
    // A top-level menu's text is not shown.
    virtual void setText(const String& text) = 0;
    virtual String getText() = 0;
    // The element's position, -1 when it is not in this menu.
    virtual std::int32_t indexOf(IMenuElement* element) = 0;
    virtual std::int32_t getCount() = 0;
    // Inserts before `index` (-1 or the count appends); the element must have
    // no parent yet.
    virtual void insertElement(std::int32_t index, IMenuElement* element) = 0;
    virtual void addElement(IMenuElement* element) = 0;
    // False when the element is not in this menu.
    virtual bool removeElement(IMenuElement* element) = 0;
};

// Called with the item when it was chosen; the most recently linked first.
using MenuItemCallbackList = TCallbackList<IMenuItem*>;

class IMenuItem : public virtual IMenuElement {
public:
    virtual void setText(const String& text) = 0;
    virtual String getText() = 0;
    // Null: none (the native item keeps the last bitmap it showed).
    virtual void setImage(IImage* image) = 0;
    virtual P<IImage> getImage() = 0;
    virtual MenuItemCallbackList* getChosenCallbacks() = 0;
    // The item was chosen: its callbacks run.
    virtual void notifyChosen() = 0;
};

// A menu bar as its window sees it.
class IWindowMenu : public virtual IMenu {
public:
    virtual void attachWindow(IWindow* window) = 0;
    virtual void detachWindow(IWindow* window) = 0;
    // The window got a new core window: make the native menu again.
    virtual void refresh() = 0;
    // The window that shows the bar, or null.
    virtual P<IWindow> getWindow() = 0;
};

// A context menu.
class IPopupMenu : public virtual IMenu {
public:
    // Modal until an item is chosen or the menu dismissed; the point in the
    // window's client coordinates.
    virtual void show(IWindow* window, CPoint point) = 0;
};

} // namespace orvo::gui
