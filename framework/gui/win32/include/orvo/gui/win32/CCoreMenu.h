#pragma once

// Native menus mirroring a portable menu tree: menu bars (CreateMenu),
// context menus and sub menus (CreatePopupMenu), string items and
// separators, each inserted at its portable position. The top-level menus
// hand out the command identifiers of their whole tree and turn a chosen one
// back into the portable item's notification. Texts show "&" literally.
// GUI thread only.

#include "orvo/gui/win32/CDIBDraw.h"
#include "orvo/gui/win32/IWin32CoreMenu.h"

#include <vector>

namespace orvo::gui::win32 {

class CCoreMenu : public CObject, public virtual IWin32CoreMenu {
public:
    CCoreMenu(IMenu* menu, winapi::HMENU handle);
    ~CCoreMenu() override;

    winapi::HMENU getHandle() override { return m_handle; }
    void setText(const String& text) override;
    void setItemEnabled(IMenuElement* element, bool enabled) override;
    void setItemText(IMenuElement* element, const String& text) override;
    void setItemBitmap(IMenuElement* element, IWin32Bitmap* bitmap) override;
    void setItemId(IMenuElement* element, std::int32_t identifier) override;

    // The core menu of an element's portable parent; CCastError without one.
    static P<IWin32CoreMenu> parentCoreOf(IMenuElement* element);

protected:
    // Registers the handle with the window system, joins the parent and takes
    // the portable state; called once the object is complete.
    void attach();
    // The native change of setItemEnabled, whatever the menu's state.
    void setNativeItemEnabled(IMenuElement* element, bool enabled);
    IMenu* portableMenu() const { return m_menu; }
    // Forgets the handle: the parent's DeleteMenu destroyed it.
    void handleDestroyed() { m_handleDestroyed = true; }

private:
    IMenu* m_menu;
    winapi::HMENU m_handle;
    bool m_handleDestroyed = false;
};

class CCoreSubMenu : public CCoreMenu, public virtual ICoreSubMenu {
public:
    static P<CCoreSubMenu> create(IMenuElement* element);
    CCoreSubMenu(IMenu* menu, winapi::HMENU handle) : CCoreMenu(menu, handle) {}
    ~CCoreSubMenu() override;

    void setEnabled(bool enabled) override;
    std::int32_t allocateItemId(IMenuItem* item) override { return parent()->allocateItemId(item); }
    bool releaseItemId(IMenuItem* item) override { return parent()->releaseItemId(item); }
    void addChild(IBase*) override { menuChanged(); }
    void removeChild(IBase*) override { menuChanged(); }
    void dispatchCommand(std::int32_t identifier) override { parent()->dispatchCommand(identifier); }
    void menuChanged() override { parent()->menuChanged(); }

private:
    P<IWin32CoreMenu> parent() { return parentCoreOf(portableMenu()); }
};

class CCoreTopLevelMenu : public CCoreMenu {
public:
    struct ItemRecord {
        IMenuItem* item;
        std::int32_t identifier;
    };
    struct ChildRecord {
        IMenuElement* element;
        // Enable this child when the menu is enabled again.
        bool restore;
    };

    CCoreTopLevelMenu(IMenu* menu, winapi::HMENU handle) : CCoreMenu(menu, handle) {}

    void setEnabled(bool enabled) override;
    std::int32_t allocateItemId(IMenuItem* item) override;
    bool releaseItemId(IMenuItem* item) override;
    void addChild(IBase* element) override;
    void removeChild(IBase* element) override;
    void dispatchCommand(std::int32_t identifier) override;
    void setItemEnabled(IMenuElement* element, bool enabled) override;

private:
    std::vector<ItemRecord> m_items;
    std::vector<ChildRecord> m_children;
    std::int32_t m_nextId = 1000;
};

class CCoreWindowMenu : public CCoreTopLevelMenu, public virtual ICoreWindowMenu {
public:
    static P<CCoreWindowMenu> create(IMenuElement* element);
    CCoreWindowMenu(IWindowMenu* menu, winapi::HMENU handle)
        : CCoreTopLevelMenu(menu, handle), m_windowMenu(menu)
    {
    }
    void menuChanged() override;

private:
    IWindowMenu* m_windowMenu;
};

class CCorePopupMenu : public CCoreTopLevelMenu, public virtual ICorePopupMenu {
public:
    static P<CCorePopupMenu> create(IMenuElement* element);
    CCorePopupMenu(IMenu* menu, winapi::HMENU handle) : CCoreTopLevelMenu(menu, handle) {}
    void menuChanged() override {}
    // CCastError when the window has no Win32 core window.
    void show(IWindow* window, CPoint point) override;
};

class CCoreMenuItem : public CObject, public virtual ICoreMenuItem {
public:
    static P<CCoreMenuItem> create(IMenuElement* element);
    explicit CCoreMenuItem(IMenuItem* item) : m_item(item) {}
    ~CCoreMenuItem() override;

    void setEnabled(bool enabled) override;
    void setText(const String& text) override;
    void setImage(IImage* image) override;
    // The bitmap the item shows, or null.
    IWin32Bitmap* getBitmap() const { return m_bitmap.get(); }

private:
    void attach();

    IMenuItem* m_item;
    P<IWin32Bitmap> m_bitmap;
};

class CCoreMenuSeparator : public CObject, public virtual ICoreMenuSeparator {
public:
    static P<CCoreMenuSeparator> create(IMenuElement* element);
    explicit CCoreMenuSeparator(IMenuElement* separator) : m_separator(separator) {}
    ~CCoreMenuSeparator() override;
    void setEnabled(bool) override {}

private:
    IMenuElement* m_separator;
};

} // namespace orvo::gui::win32
