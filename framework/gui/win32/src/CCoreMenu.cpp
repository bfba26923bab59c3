/*
 * Mirrors a tree of portable menus, items and separators in native Win32 menus. Native entries are
 * addressed by position, and that position is the element's index in its portable parent, so both
 * sides must hold the same entries in the same order. The create functions insert a blank native
 * entry first, then build the core object, which registers with its parent and fills in the
 * details. Top-level menus also keep the records that turn a command identifier back into an item
 * and that remember which children to enable again.
 */
#include "orvo/gui/win32/CCoreMenu.h"

#include "orvo/Exceptions.h"
#include "orvo/gui/CWindowSystemRegistry.h"
#include "orvo/gui/Image.h"
#include "orvo/gui/Window.h"
#include "orvo/gui/win32/CDIBDraw.h"
#include "orvo/gui/win32/IWin32WindowSystem.h"
#include "orvo/win32/WideText.h"

#include <algorithm>

namespace orvo::gui::win32 {

namespace {

// The returned pointer is borrowed from the reference placed in keep, so the caller must hold keep
// for as long as it uses the pointer.
IWin32WindowSystem* win32WindowSystem(P<IWindowSystem>& keep)
{
    keep = getWindowSystem();
    auto* system = checkedCast<IWin32WindowSystem>(keep.get());
    return system;
}

// Windows reads the structure version from cbSize. Calls that do not touch the bitmap field pass
// the shorter size.
winapi::MENUITEMINFOW itemInfo(winapi::UINT mask, winapi::UINT size = sizeof(winapi::MENUITEMINFOW))
{
    winapi::MENUITEMINFOW info{};
    info.cbSize = size;
    info.fMask = mask;
    return info;
}

// Deletes the element's native item in its parent by position (a sub menu's
// native menu goes with it) and takes it off the parent's records; the
// parent's core menu, null when there is none.
P<IWin32CoreMenu> deleteNativeItem(IMenuElement* element, bool* deleted = nullptr)
{
    P<IMenu> parentMenu = element->getParent();
    P<IBase> parentCore = parentMenu ? parentMenu->getCoreElement() : nullptr;
    P<IWin32CoreMenu> parent(dynamicCast<IWin32CoreMenu>(parentCore.get()));
    if (!parent) {
        return nullptr;
    }
    // The element must still be listed in its portable parent here, or its native position is
    // unknown and only the parent's record is removed.
    const std::int32_t index = parentMenu->indexOf(element);
    if (index >= 0 &&
        winapi::DeleteMenu(parent->getHandle(), static_cast<winapi::UINT>(index), winapi::MF_BYPOSITION) &&
        deleted) {
        *deleted = true;
    }
    parent->removeChild(element);
    return parent;
}

} // namespace

CCoreMenu::CCoreMenu(IMenu* menu, winapi::HMENU handle) : m_menu(menu), m_handle(handle) {}

// The system's record goes before the handle does. A handle already destroyed together with its
// parent's entry must not be destroyed again.
CCoreMenu::~CCoreMenu()
{
    if (m_handle) {
        P<IWindowSystem> keep;
        if (auto* system = dynamicCast<IWin32WindowSystem>((keep = getWindowSystem()).get())) {
            system->removeMenuRecord(m_menu);
        }
        if (!m_handleDestroyed) {
            winapi::DestroyMenu(m_handle);
        }
    }
}

// Throws instead of returning null, so callers use the result without a check.
P<IWin32CoreMenu> CCoreMenu::parentCoreOf(IMenuElement* element)
{
    P<IMenu> parent = element->getParent();
    P<IBase> core = parent ? parent->getCoreElement() : nullptr;
    auto* menu = checkedCast<IWin32CoreMenu>(core.get());
    if (!menu) {
        throw CCastError(element, typeid(IWin32CoreMenu));
    }
    return menu;
}

// Called by the create functions after construction, because setEnabled is overridden and a call
// from the base constructor would not reach the derived version. The menu joins its parent before
// its state is set, since a disabled top-level parent looks for the child's record when told the
// state.
void CCoreMenu::attach()
{
    P<IWindowSystem> keep;
    win32WindowSystem(keep)->addMenuRecord(m_menu, m_handle);
    if (m_menu->getParent()) {
        parentCoreOf(m_menu)->addChild(m_menu);
    }
    setEnabled(m_menu->isEnabled());
    setText(m_menu->getText());
}

// A menu without a parent has no entry that could show a text.
void CCoreMenu::setText(const String& text)
{
    if (m_menu->getParent()) {
        parentCoreOf(m_menu)->setItemText(m_menu, text);
    }
}

void CCoreMenu::setItemEnabled(IMenuElement* element, bool enabled)
{
    setNativeItemEnabled(element, enabled);
}

void CCoreMenu::setNativeItemEnabled(IMenuElement* element, bool enabled)
{
    const std::int32_t index = m_menu->indexOf(element);
    if (index < 0) {
        return;
    }
    winapi::MENUITEMINFOW info = itemInfo(winapi::MIIM_STATE, winapi::kMenuItemInfoSizeWithoutBitmap);
    // The current state is read first so that other bits, such as a check mark, survive the
    // change.
    winapi::GetMenuItemInfoW(m_handle, static_cast<winapi::UINT>(index), winapi::TRUE, &info);
    if (enabled) {
        info.fState &= ~winapi::MFS_GRAYED;
    } else {
        info.fState |= winapi::MFS_GRAYED;
    }
    winapi::SetMenuItemInfoW(m_handle, static_cast<winapi::UINT>(index), winapi::TRUE, &info);
    menuChanged();
}

void CCoreMenu::setItemText(IMenuElement* element, const String& text)
{
    const std::int32_t index = m_menu->indexOf(element);
    if (index < 0) {
        return;
    }
    // Windows takes a single ampersand as the mark of a keyboard mnemonic and hides it. Doubling
    // it makes "Save & Exit", passed as "Save && Exit", appear as written.
    orvo::win32::WideText wide(text->isNull() ? String("") : text.replace("&", "&&"));
    winapi::MENUITEMINFOW info = itemInfo(winapi::MIIM_TYPE);
    info.fType = winapi::MFT_STRING;
    info.dwTypeData = const_cast<char16_t*>(wide.get());
    winapi::SetMenuItemInfoW(m_handle, static_cast<winapi::UINT>(index), winapi::TRUE, &info);
    menuChanged();
}

void CCoreMenu::setItemBitmap(IMenuElement* element, IWin32Bitmap* bitmap)
{
    const std::int32_t index = m_menu->indexOf(element);
    if (index < 0 || !bitmap) {
        return;
    }
    winapi::MENUITEMINFOW info = itemInfo(winapi::MIIM_BITMAP);
    // The menu stores only the handle, so whoever sets a bitmap has to keep it alive while the
    // entry shows it.
    info.hbmpItem = bitmap->getHandle();
    winapi::SetMenuItemInfoW(m_handle, static_cast<winapi::UINT>(index), winapi::TRUE, &info);
    menuChanged();
}

void CCoreMenu::setItemId(IMenuElement* element, std::int32_t identifier)
{
    const std::int32_t index = m_menu->indexOf(element);
    if (index < 0) {
        return;
    }
    winapi::MENUITEMINFOW info = itemInfo(winapi::MIIM_ID, winapi::kMenuItemInfoSizeWithoutBitmap);
    info.wID = static_cast<winapi::UINT>(identifier);
    winapi::SetMenuItemInfoW(m_handle, static_cast<winapi::UINT>(index), winapi::TRUE, &info);
    menuChanged();
}

// The portable menu must already be in its parent, whose index decides where the entry goes. With
// MF_POPUP the identifier argument carries the sub menu's handle, and the text stays blank until
// attach sets it.
P<CCoreSubMenu> CCoreSubMenu::create(IMenuElement* element)
{
    auto* menu = checkedCast<IMenu>(element);
    P<IWin32CoreMenu> parent = parentCoreOf(menu);
    winapi::HMENU handle = winapi::CreatePopupMenu();
    winapi::InsertMenuW(parent->getHandle(), static_cast<winapi::UINT>(menu->getParent()->indexOf(menu)),
                        winapi::MF_BYPOSITION | winapi::MF_POPUP, reinterpret_cast<winapi::UINT_PTR>(handle),
                        u"");
    P<CCoreSubMenu> core = createObject<CCoreSubMenu>(menu, handle);
    core->attach();
    return core;
}

// Deleting the entry also destroys the popup handle, so the base destructor is told to leave it
// alone. If the entry could not be deleted, the base destructor still frees the handle.
CCoreSubMenu::~CCoreSubMenu()
{
    bool deleted = false;
    deleteNativeItem(portableMenu(), &deleted);
    if (deleted) {
        handleDestroyed();
    }
}

// Goes through the parent's setItemEnabled, so that a disabled top-level menu can note the wish
// instead of showing it at once.
void CCoreSubMenu::setEnabled(bool enabled)
{
    if (portableMenu()->getParent()) {
        parent()->setItemEnabled(portableMenu(), enabled);
    }
}

// Disabling greys the children that are enabled and marks them; enabling brings back the marked
// ones only. With A enabled and B disabled, just A is marked, so B is still grey afterwards unless
// setItemEnabled marked it in the meantime.
void CCoreTopLevelMenu::setEnabled(bool enabled)
{
    for (ChildRecord& record : m_children) {
        if (enabled) {
            if (record.restore) {
                record.restore = false;
                setNativeItemEnabled(record.element, true);
            }
        } else if (record.element->isEnabled()) {
            setNativeItemEnabled(record.element, false);
            record.restore = true;
        }
    }
}

// Numbers only count up, so a released one is not given to the next item. Zero would not work for
// a popup, where it means that nothing was chosen.
std::int32_t CCoreTopLevelMenu::allocateItemId(IMenuItem* item)
{
    const std::int32_t identifier = m_nextId++;
    m_items.push_back({item, identifier});
    return identifier;
}

// True only if an identifier record was found; an item without one is taken off the child records
// instead.
bool CCoreTopLevelMenu::releaseItemId(IMenuItem* item)
{
    auto it =
        std::find_if(m_items.begin(), m_items.end(), [item](const ItemRecord& r) { return r.item == item; });
    if (it == m_items.end()) {
        removeChild(item);
        return false;
    }
    m_items.erase(it);
    return true;
}

void CCoreTopLevelMenu::addChild(IBase* element)
{
    auto* child = checkedCast<IMenuElement>(element);
    if (!child) {
        throw CInvalidArgError("element", "addChild", this, nullptr);
    }
    m_children.push_back({child, false});
    // A child added to a disabled menu is greyed at once. Its restore mark starts out false and is
    // set when the child's attach reports its own enabled state.
    if (!portableMenu()->isEnabled()) {
        setNativeItemEnabled(child, false);
    }
}

void CCoreTopLevelMenu::removeChild(IBase* element)
{
    auto* child = checkedCast<IMenuElement>(element);
    auto it = std::find_if(m_children.begin(), m_children.end(),
                           [child](const ChildRecord& r) { return r.element == child; });
    if (it != m_children.end()) {
        m_children.erase(it);
    }
}

// Unknown identifiers are ignored. The item is held by a reference and the loop is left right
// after the call, because the handler may remove the item and change the list being walked.
void CCoreTopLevelMenu::dispatchCommand(std::int32_t identifier)
{
    for (const ItemRecord& record : m_items) {
        if (record.identifier == identifier) {
            P<IMenuItem> item(record.item);
            item->notifyChosen();
            return;
        }
    }
}

// While the whole menu is disabled the entry stays grey, and only what should happen on enabling
// is recorded.
void CCoreTopLevelMenu::setItemEnabled(IMenuElement* element, bool enabled)
{
    if (portableMenu()->isEnabled()) {
        setNativeItemEnabled(element, enabled);
        return;
    }
    for (ChildRecord& record : m_children) {
        if (record.element == element) {
            record.restore = enabled;
        }
    }
}

P<CCoreWindowMenu> CCoreWindowMenu::create(IMenuElement* element)
{
    auto* menu = checkedCast<IWindowMenu>(element);
    P<CCoreWindowMenu> core = createObject<CCoreWindowMenu>(menu, winapi::CreateMenu());
    core->attach();
    return core;
}

// Windows does not redraw a menu bar by itself after a change. A menu that has no window yet has
// nothing to redraw.
void CCoreWindowMenu::menuChanged()
{
    if (P<IWindow> window = m_windowMenu->getWindow()) {
        P<ICoreWindow> core = window->getWin32Window();
        if (auto* native = dynamicCast<IWin32CoreWindow>(core.get())) {
            winapi::DrawMenuBar(native->getHandle());
        }
    }
}

P<CCorePopupMenu> CCorePopupMenu::create(IMenuElement* element)
{
    auto* menu = checkedCast<IMenu>(element);
    P<CCorePopupMenu> core = createObject<CCorePopupMenu>(menu, winapi::CreatePopupMenu());
    core->attach();
    return core;
}

// The point is relative to the window's client area and is converted to screen coordinates.
// TPM_RETURNCMD makes the call wait and return the chosen identifier instead of sending a command
// message, so the dispatch happens here; 0 means the menu was dismissed.
void CCorePopupMenu::show(IWindow* window, CPoint point)
{
    P<ICoreWindow> core = window->getWin32Window();
    auto* owner = checkedCast<IWin32CoreWindow>(core.get());
    if (!owner) {
        throw CCastError(window, typeid(IWin32CoreWindow));
    }
    winapi::POINT screen{point.x, point.y};
    winapi::ClientToScreen(owner->getHandle(), &screen);
    const winapi::BOOL chosen =
        winapi::TrackPopupMenu(getHandle(), winapi::TPM_RETURNCMD | winapi::TPM_NONOTIFY, screen.x, screen.y,
                               0, owner->getHandle(), nullptr);
    if (chosen != 0) {
        dispatchCommand(static_cast<std::int32_t>(chosen));
    }
}

P<CCoreMenuItem> CCoreMenuItem::create(IMenuElement* element)
{
    auto* item = checkedCast<IMenuItem>(element);
    P<IWin32CoreMenu> parent = CCoreMenu::parentCoreOf(item);
    winapi::InsertMenuW(parent->getHandle(), static_cast<winapi::UINT>(item->getParent()->indexOf(item)),
                        winapi::MF_BYPOSITION, 0, u"");
    P<CCoreMenuItem> core = createObject<CCoreMenuItem>(item);
    core->attach();
    return core;
}

// The order matters: the child record must exist before setEnabled, which may have to mark it, and
// the text comes before the image because writing the text sets the entry's type anew.
void CCoreMenuItem::attach()
{
    P<IWin32CoreMenu> parent = CCoreMenu::parentCoreOf(m_item);
    const std::int32_t identifier = parent->allocateItemId(m_item);
    parent->addChild(m_item);
    parent->setItemId(m_item, identifier);
    setText(m_item->getText());
    setImage(m_item->getImage().get());
    setEnabled(m_item->isEnabled());
}

CCoreMenuItem::~CCoreMenuItem()
{
    // Without a Win32 parent there is no entry to delete and no identifier to give back.
    if (P<IWin32CoreMenu> parent = deleteNativeItem(m_item)) {
        parent->releaseItemId(m_item);
    }
}

void CCoreMenuItem::setEnabled(bool enabled)
{
    CCoreMenu::parentCoreOf(m_item)->setItemEnabled(m_item, enabled);
}

void CCoreMenuItem::setText(const String& text)
{
    P<IWin32CoreMenu> parent = CCoreMenu::parentCoreOf(m_item);
    parent->setItemText(m_item, text);
    // Writing the text replaces the entry's type data, so the picture is set again afterwards.
    if (m_bitmap) {
        parent->setItemBitmap(m_item, m_bitmap.get());
    }
}

void CCoreMenuItem::setImage(IImage* image)
{
    P<IWin32Bitmap> bitmap;
    // A Win32 bitmap is used as it is, and other images are rendered into one. The m_bitmap
    // reference keeps the handle valid for the menu.
    if (auto* own = dynamicCast<IWin32Bitmap>(image)) {
        bitmap = own;
    } else if (image) {
        bitmap = renderImageToBitmap(image);
    }
    if (bitmap) {
        m_bitmap = bitmap;
    }
    CCoreMenu::parentCoreOf(m_item)->setItemBitmap(m_item, bitmap.get());
}

// A separator takes no identifier, text or state, so it is only listed as a child and needs no
// attach step.
P<CCoreMenuSeparator> CCoreMenuSeparator::create(IMenuElement* element)
{
    P<IWin32CoreMenu> parent = CCoreMenu::parentCoreOf(element);
    winapi::InsertMenuW(parent->getHandle(),
                        static_cast<winapi::UINT>(element->getParent()->indexOf(element)),
                        winapi::MF_BYPOSITION | winapi::MF_SEPARATOR, 0, nullptr);
    P<CCoreMenuSeparator> core = createObject<CCoreMenuSeparator>(element);
    parent->addChild(element);
    return core;
}

CCoreMenuSeparator::~CCoreMenuSeparator()
{
    deleteNativeItem(m_separator);
}

} // namespace orvo::gui::win32
