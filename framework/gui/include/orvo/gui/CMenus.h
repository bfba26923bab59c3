#pragma once

// Plain portable menus: a tree of menus, sub menus, items and separators
// that keeps its native halves in step. A top-level menu makes its native
// tree when first asked for it (getCoreElement, a window showing the bar,
// show); elements added later get theirs at once.

#include "orvo/gui/Menu.h"

#include <vector>

namespace orvo::gui {

// How a portable menu links its elements and their native halves.
class IMenuElementLink : public virtual IBase {
public:
    // Not counted: the menu holds its elements.
    virtual void setParentMenu(IMenu* parent) = 0;
    virtual void makeCoreElement() = 0;
    virtual void dropCoreElement() = 0;
};

class CMenuItem : public CObject, public virtual IMenuItem, public virtual IMenuElementLink {
public:
    explicit CMenuItem(const String& text = "") : m_text(text) {}

    P<IBase> getCoreElement() override { return m_core; }
    void setEnabled(bool enabled) override;
    bool isEnabled() override { return m_enabled; }
    P<IMenu> getParent() override { return m_parent; }
    void setText(const String& text) override;
    String getText() override { return m_text; }
    void setImage(IImage* image) override;
    P<IImage> getImage() override { return m_image; }
    MenuItemCallbackList* getChosenCallbacks() override { return &m_callbacks; }
    void notifyChosen() override;

    void setParentMenu(IMenu* parent) override { m_parent = parent; }
    void makeCoreElement() override;
    void dropCoreElement() override;

private:
    IMenu* m_parent = nullptr;
    bool m_enabled = true;
    String m_text;
    P<IImage> m_image;
    P<IBase> m_core;
    MenuItemCallbackList m_callbacks;
};

class CMenuSeparator : public CObject, public virtual IMenuElement, public virtual IMenuElementLink {
public:
    P<IBase> getCoreElement() override { return m_core; }
    void setEnabled(bool enabled) override;
    bool isEnabled() override { return m_enabled; }
    P<IMenu> getParent() override { return m_parent; }

    void setParentMenu(IMenu* parent) override { m_parent = parent; }
    void makeCoreElement() override;
    void dropCoreElement() override { m_core = nullptr; }

private:
    IMenu* m_parent = nullptr;
    bool m_enabled = true;
    P<IBase> m_core;
};

// What every menu kind shares: the text, the state and the elements.
class CMenu : public CObject, public virtual IMenu, public virtual IMenuElementLink {
public:
    explicit CMenu(const String& text) : m_text(text) {}
    ~CMenu() override;

    P<IBase> getCoreElement() override { return m_core; }
    void setEnabled(bool enabled) override;
    bool isEnabled() override { return m_enabled; }
    P<IMenu> getParent() override { return m_parent; }
    void setText(const String& text) override;
    String getText() override { return m_text; }
    std::int32_t indexOf(IMenuElement* element) override;
    std::int32_t getCount() override { return static_cast<std::int32_t>(m_elements.size()); }
    void insertElement(std::int32_t index, IMenuElement* element) override;
    void addElement(IMenuElement* element) override { insertElement(-1, element); }
    bool removeElement(IMenuElement* element) override;

    void setParentMenu(IMenu* parent) override { m_parent = parent; }
    // This menu's native half, then its elements' in order.
    void makeCoreElement() override;
    // The elements' native halves, last first, then this menu's.
    void dropCoreElement() override;

protected:
    virtual P<IBase> makeOwnCore() = 0;
    // Top-level menus: the native tree, made when missing.
    void ensureCore();

private:
    IMenu* m_parent = nullptr;
    bool m_enabled = true;
    String m_text;
    std::vector<P<IMenuElement>> m_elements;
    P<IBase> m_core;
};

class CSubMenu : public CMenu {
public:
    explicit CSubMenu(const String& text = "") : CMenu(text) {}
    ~CSubMenu() override { dropCoreElement(); }

protected:
    P<IBase> makeOwnCore() override;
};

class CWindowMenu : public CMenu, public virtual IWindowMenu {
public:
    CWindowMenu() : CMenu("") {}
    // The native tree goes while this object is whole.
    ~CWindowMenu() override { dropCoreElement(); }

    P<IBase> getCoreElement() override;
    void attachWindow(IWindow* window) override;
    void detachWindow(IWindow* window) override;
    // Makes the native tree again and shows it in the window.
    void refresh() override;
    P<IWindow> getWindow() override;

protected:
    P<IBase> makeOwnCore() override;

private:
    // Not counted: the window holds its menu.
    IWindow* m_window = nullptr;
};

class CPopupMenu : public CMenu, public virtual IPopupMenu {
public:
    CPopupMenu() : CMenu("") {}
    ~CPopupMenu() override { dropCoreElement(); }

    P<IBase> getCoreElement() override;
    void show(IWindow* window, CPoint point) override;

protected:
    P<IBase> makeOwnCore() override;
};

} // namespace orvo::gui
