#pragma once

// The native side of every menu: its handle, the command identifiers of the
// items below a top-level menu and the native item operations, addressed by
// the portable element (its position is asked of the portable menu).

#include "orvo/gui/CoreControls.h"
#include "orvo/gui/Menu.h"
#include "winapi/user32.h"

#include <cstdint>

namespace orvo::gui::win32 {

class IWin32Bitmap;

class IWin32CoreMenu : public virtual ICoreMenu {
public:
    virtual winapi::HMENU getHandle() = 0;
    // From 1000 up, never reused, handed out by the top-level menu.
    virtual std::int32_t allocateItemId(IMenuItem* item) = 0;
    virtual bool releaseItemId(IMenuItem* item) = 0;
    // CCastError when the element is no IMenuElement.
    virtual void addChild(IBase* element) = 0;
    virtual void removeChild(IBase* element) = 0;
    // The item with this command identifier was chosen; unknown ones are ignored.
    virtual void dispatchCommand(std::int32_t identifier) = 0;
    virtual void setItemEnabled(IMenuElement* element, bool enabled) = 0;
    virtual void setItemText(IMenuElement* element, const String& text) = 0;
    // Null leaves the bitmap the item shows.
    virtual void setItemBitmap(IMenuElement* element, IWin32Bitmap* bitmap) = 0;
    virtual void setItemId(IMenuElement* element, std::int32_t identifier) = 0;
    // The native menu changed: a menu bar is drawn again.
    virtual void menuChanged() = 0;
};

} // namespace orvo::gui::win32
