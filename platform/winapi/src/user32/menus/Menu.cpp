// HMENU objects: a table of menus by handle (handles are never reused), the
// item functions and the item-information records.

#include "user32/menus/Menu.h"

#include <algorithm>
#include <cwctype>
#include <map>

namespace winapi::detail {

namespace {

// Keeps every menu as an object in one map and finds it by handle; sub menus are linked by handle
// in both directions, down through an item's `sub` and up through `parent`. The public functions
// take the menu mutex once and then work through helpers that expect it to be held; the mutex is
// not recursive, so a helper must not call a function that locks. Most edits first locate the
// owning menu and index, then change that entry. Attaching a sub menu first passes a check on
// depth and cycles, which keeps the recursive walks bounded.
struct MenuTable {
    std::map<HMENU, MenuObject> menus;
    std::uintptr_t next = 0x00510000;
};

MenuTable& table()
{
    // Allocated once and not deleted, so the table still works for calls made during static
    // destruction.
    static auto* t = new MenuTable;
    return *t;
}

HMENU makeMenu(bool popup)
{
    std::lock_guard lock(menuMutex());
    MenuTable& t = table();
    auto handle = reinterpret_cast<HMENU>(t.next);
    // The counter only moves forward, so a stale handle cannot come to name a newer menu: the
    // first is 0x00510000, the next 0x00510004.
    t.next += 4;
    t.menus[handle].popup = popup;
    return handle;
}

// Destroys a menu with everything below it; an unknown handle is ignored, so callers that must
// report one check first.
void destroyLocked(HMENU menu, int depth)
{
    auto it = table().menus.find(menu);
    if (it == table().menus.end() || depth > kMostMenuLevels)
        return;
    // The items are moved out and the menu erased before the recursion, which changes the map
    // itself. A menu met a second time on the way down is then no longer found.
    std::vector<MenuItem> items = std::move(it->second.items);
    table().menus.erase(it);
    for (const MenuItem& item : items)
        if (item.sub)
            destroyLocked(item.sub, depth + 1);
}

// The menu holding an item and its index: by position in `menu`, or by
// command in `menu` and its sub menus (depth first).
bool locateLocked(HMENU menu, UINT item, bool byPosition, MenuObject*& owner, std::size_t& index,
                  int depth = 0)
{
    // `owner` and `index` are written only on success. The object pointer stays usable until that
    // menu is destroyed or the mutex is released.
    MenuObject* object = findMenuLocked(menu);
    if (!object || depth > kMostMenuLevels)
        return false;
    if (byPosition) {
        if (item >= object->items.size())
            return false;
        owner = object;
        index = item;
        return true;
    }
    // A sub menu is searched when its item is reached, so a command inside the sub menu at
    // position 0 wins over the same command at position 1 of this menu. Separators are passed
    // over, so their id of 0 does not match.
    for (std::size_t i = 0; i < object->items.size(); ++i) {
        const MenuItem& entry = object->items[i];
        if (!entry.sub && entry.id == item && !isSeparator(entry)) {
            owner = object;
            index = i;
            return true;
        }
        if (entry.sub && locateLocked(entry.sub, item, false, owner, index, depth + 1))
            return true;
    }
    // a sub menu's item may be found by its handle as the command
    for (std::size_t i = 0; i < object->items.size(); ++i)
        if (object->items[i].sub && reinterpret_cast<UINT_PTR>(object->items[i].sub) == item) {
            owner = object;
            index = i;
            return true;
        }
    return false;
}

// How deep the menus below `menu` go (1 for a menu without sub menus).
int heightLocked(HMENU menu, int depth = 0)
{
    const MenuObject* object = findMenuLocked(menu);
    // Past the limit the result is above 64, which makes nestsLocked refuse; a stale handle counts
    // as 0.
    if (!object || depth > kMostMenuLevels)
        return depth > kMostMenuLevels ? kMostMenuLevels + 1 : 0;
    int most = 0;
    for (const MenuItem& item : object->items)
        if (item.sub)
            most = std::max(most, heightLocked(item.sub, depth + 1));
    return 1 + most;
}

// How many menus hold `menu` above it, and whether `candidate` is among them.
int levelsAboveLocked(HMENU menu, HMENU candidate, bool& isAncestor)
{
    int levels = 0;
    // The count includes `menu` itself, so a top-level menu gives 1. The bound ends the walk at 65
    // even if the parent links form a ring. `isAncestor` is only ever set, so the caller starts it
    // at false.
    for (HMENU at = menu; at && levels <= kMostMenuLevels; ++levels) {
        if (at == candidate)
            isAncestor = true;
        const MenuObject* object = findMenuLocked(at);
        at = object ? object->parent : nullptr;
    }
    return levels;
}

// Whether `sub` may go into `menu`: a live menu, no cycle, at most 64 levels.
bool nestsLocked(HMENU menu, HMENU sub)
{
    bool ancestor = false;
    // Levels down to `menu` plus the height of `sub` give the depth of the result: a menu at level
    // 2 taking a sub menu of height 3 makes 5. `sub` equal to `menu` also counts as a cycle.
    return findMenuLocked(sub) &&
           levelsAboveLocked(menu, sub, ancestor) + heightLocked(sub) <= kMostMenuLevels && !ancestor;
}

// The item a flags-and-content pair describes (InsertMenuW, ModifyMenuW).
bool itemFromFlags(HMENU menu, UINT flags, UINT_PTR id, LPCWSTR content, MenuItem& item)
{
    item.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT);
    item.type = flags & (MF_MENUBARBREAK | MF_MENUBREAK | MF_RIGHTJUSTIFY | MF_OWNERDRAW);
    // A separator takes precedence over a bitmap, and a bitmap over text. For a bitmap `content`
    // is a handle in a pointer's place and must not be read as a string.
    if (flags & MF_SEPARATOR) {
        item.type |= MFT_SEPARATOR;
    } else if (flags & MF_BITMAP) {
        item.type |= MFT_BITMAP;
        item.bitmap = reinterpret_cast<HBITMAP>(const_cast<char16_t*>(content));
    } else if (content) {
        item.text = content;
    }
    // With MF_POPUP the id parameter carries the sub menu's handle, and the item's own id stays 0.
    if (flags & MF_POPUP) {
        item.sub = reinterpret_cast<HMENU>(id);
        if (!nestsLocked(menu, item.sub)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
    } else {
        item.id = static_cast<UINT>(id);
    }
    return true;
}

void adopt(HMENU menu, const MenuItem& item)
{
    if (item.sub)
        if (MenuObject* sub = findMenuLocked(item.sub))
            sub->parent = menu;
}

BOOL insertItem(HMENU menu, UINT position, bool byPosition, MenuItem item)
{
    MenuObject* object = findMenuLocked(menu);
    if (!object) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    MenuObject* owner = object;
    // Starts out as an append. A position past the end keeps that: position 7 in a menu of three
    // items inserts at index 3. A command found in a sub menu redirects `owner`, and the item goes
    // in there.
    std::size_t index = object->items.size();
    if (byPosition) {
        if (position < object->items.size())
            index = position;
    } else if (position != static_cast<UINT>(-1) && !locateLocked(menu, position, false, owner, index)) {
        owner = object; // an unknown command appends, as a position past the end
        index = object->items.size();
    }
    adopt(menu, item);
    owner->items.insert(owner->items.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
    return TRUE;
}

// Shared by DeleteMenu and RemoveMenu, which differ only in what becomes of the sub menu.
BOOL removeItem(HMENU menu, UINT item, UINT flags, bool destroySub)
{
    std::lock_guard lock(menuMutex());
    MenuObject* owner = nullptr;
    std::size_t index = 0;
    if (!locateLocked(menu, item, (flags & MF_BYPOSITION) != 0, owner, index))
        return FALSE;
    // The handle is copied first, because the erase ends the item it is read from.
    const HMENU sub = owner->items[index].sub;
    owner->items.erase(owner->items.begin() + static_cast<std::ptrdiff_t>(index));
    if (sub) {
        // A sub menu that is kept loses its parent link; otherwise levelsAboveLocked would still
        // count the old menu above it when it is put somewhere else.
        if (destroySub)
            destroyLocked(sub, 0);
        else if (MenuObject* kept = findMenuLocked(sub))
            kept->parent = nullptr;
    }
    return TRUE;
}

// Accepts the full record and the older one without `hbmpItem`. Callers pass 0 for a null record,
// so `cbSize` is not read through it.
bool validInfoSize(const void* info, UINT size)
{
    if (!info || (size != kMenuItemInfoSizeWithoutBitmap && size != sizeof(MENUITEMINFOW))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

// The item an information call names, or null (ERROR_MENU_ITEM_NOT_FOUND).
MenuItem* infoItemLocked(HMENU menu, UINT item, BOOL byPosition)
{
    MenuObject* owner = nullptr;
    std::size_t index = 0;
    if (!locateLocked(menu, item, byPosition != FALSE, owner, index)) {
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
        return nullptr;
    }
    return &owner->items[index];
}

// Merges type bits into the state, so that GetMenuState can report a separator or a bitmap from a
// single value.
UINT stateFlags(const MenuItem& item)
{
    return item.state | (item.type & ~MFT_STRING);
}

} // namespace

std::mutex& menuMutex()
{
    // Not deleted, for the same reason as the table it guards.
    static auto* mutex = new std::mutex;
    return *mutex;
}

// The map's nodes do not move, so the pointer survives the creation or destruction of other menus;
// ModifyMenuW relies on this when it destroys a sub menu while holding `owner`.
MenuObject* findMenuLocked(HMENU menu)
{
    auto it = table().menus.find(menu);
    return it == table().menus.end() ? nullptr : &it->second;
}

// The copy lets a caller draw or measure without holding the mutex. For a stale handle `items` is
// left as it was.
bool menuItems(HMENU menu, std::vector<MenuItem>& items)
{
    std::lock_guard lock(menuMutex());
    const MenuObject* object = findMenuLocked(menu);
    if (!object)
        return false;
    items = object->items;
    return true;
}

std::u16string menuLabel(const std::u16string& text)
{
    // Without a tab the find gives npos and the whole text is the label: "&Open\tCtrl+O" gives
    // "&Open", and menuAccelerator gives "Ctrl+O".
    return text.substr(0, text.find(u'\t'));
}

std::u16string menuAccelerator(const std::u16string& text)
{
    const std::size_t tab = text.find(u'\t');
    return tab == std::u16string::npos ? std::u16string() : text.substr(tab + 1);
}

char16_t menuMnemonic(const std::u16string& text)
{
    const std::u16string label = menuLabel(text);
    // A doubled "&" is a literal one and is skipped as a pair: "Save && E&xit" gives 'x'. The
    // bound leaves out a lone "&" at the end, which has no character after it.
    for (std::size_t i = 0; i + 1 < label.size(); ++i) {
        if (label[i] != u'&')
            continue;
        if (label[i + 1] == u'&') {
            ++i;
            continue;
        }
        return static_cast<char16_t>(std::towlower(static_cast<wint_t>(label[i + 1])));
    }
    return 0;
}

bool isSeparator(const MenuItem& item)
{
    return (item.type & MFT_SEPARATOR) != 0;
}

bool isDisabled(const MenuItem& item)
{
    return (item.state & (MF_GRAYED | MF_DISABLED)) != 0;
}

// The bold font is made once, on first use, and shared by later calls, so callers must not delete
// the result. If it cannot be made, the normal font stands in.
HFONT menuFont(bool bold)
{
    static HFONT boldFont = [] {
        LOGFONTW font{};
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
        font.lfWeight = FW_BOLD;
        return CreateFontIndirectW(&font);
    }();
    return bold && boldFont ? boldFont : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

} // namespace winapi::detail

namespace winapi {

using namespace detail;

HMENU CreateMenu()
{
    return makeMenu(false);
}

HMENU CreatePopupMenu()
{
    return makeMenu(true);
}

BOOL DestroyMenu(HMENU menu)
{
    std::lock_guard lock(menuMutex());
    // Checked here because destroyLocked says nothing about an unknown handle.
    if (!findMenuLocked(menu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    destroyLocked(menu, 0);
    return TRUE;
}

BOOL IsMenu(HMENU menu)
{
    std::lock_guard lock(menuMutex());
    return findMenuLocked(menu) ? TRUE : FALSE;
}

BOOL InsertMenuW(HMENU menu, UINT item, UINT flags, UINT_PTR id, LPCWSTR content)
{
    std::lock_guard lock(menuMutex());
    // The entry is completed before the menu is touched, so a refused sub menu changes nothing. A
    // bad `menu` is reported by insertItem.
    MenuItem entry;
    if (!itemFromFlags(menu, flags, id, content, entry))
        return FALSE;
    return insertItem(menu, item, (flags & MF_BYPOSITION) != 0, std::move(entry));
}

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR id, LPCWSTR content)
{
    // The largest UINT lies past the end of the items, which insertItem takes as an append.
    // InsertMenuW does the locking.
    return InsertMenuW(menu, static_cast<UINT>(-1), flags | MF_BYPOSITION, id, content);
}

BOOL ModifyMenuW(HMENU menu, UINT item, UINT flags, UINT_PTR id, LPCWSTR content)
{
    std::lock_guard lock(menuMutex());
    MenuObject* owner = nullptr;
    std::size_t index = 0;
    if (!locateLocked(menu, item, (flags & MF_BYPOSITION) != 0, owner, index))
        return FALSE;
    MenuItem entry;
    // Only the data value carries over; the rest of the item comes from the arguments or the
    // defaults.
    entry.data = owner->items[index].data;
    const HMENU oldSub = owner->items[index].sub;
    if (!itemFromFlags(menu, flags, id, content, entry))
        return FALSE;
    // The old sub menu goes only after the new content was accepted, and not when the call passes
    // the same handle again.
    if (oldSub && oldSub != entry.sub)
        destroyLocked(oldSub, 0);
    adopt(menu, entry);
    owner->items[index] = std::move(entry);
    return TRUE;
}

// Destroys the item's sub menu along with the item.
BOOL DeleteMenu(HMENU menu, UINT item, UINT flags)
{
    return removeItem(menu, item, flags, true);
}

// Leaves the sub menu alive, so its handle can be used again or must be destroyed by the caller.
BOOL RemoveMenu(HMENU menu, UINT item, UINT flags)
{
    return removeItem(menu, item, flags, false);
}

int GetMenuItemCount(HMENU menu)
{
    std::lock_guard lock(menuMutex());
    const MenuObject* object = findMenuLocked(menu);
    return object ? static_cast<int>(object->items.size()) : -1;
}

// -1 stands both for a position outside the menu and for an item that opens a sub menu.
UINT GetMenuItemID(HMENU menu, int position)
{
    std::lock_guard lock(menuMutex());
    const MenuObject* object = findMenuLocked(menu);
    if (!object || position < 0 || static_cast<std::size_t>(position) >= object->items.size())
        return static_cast<UINT>(-1);
    const MenuItem& item = object->items[static_cast<std::size_t>(position)];
    return item.sub ? static_cast<UINT>(-1) : item.id;
}

HMENU GetSubMenu(HMENU menu, int position)
{
    std::lock_guard lock(menuMutex());
    const MenuObject* object = findMenuLocked(menu);
    if (!object || position < 0 || static_cast<std::size_t>(position) >= object->items.size())
        return nullptr;
    return object->items[static_cast<std::size_t>(position)].sub;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags)
{
    std::lock_guard lock(menuMutex());
    MenuObject* owner = nullptr;
    std::size_t index = 0;
    if (!locateLocked(menu, item, (flags & MF_BYPOSITION) != 0, owner, index))
        return static_cast<UINT>(-1);
    const MenuItem& entry = owner->items[index];
    UINT state = stateFlags(entry);
    if (entry.sub) {
        const MenuObject* sub = findMenuLocked(entry.sub);
        const UINT count = sub ? static_cast<UINT>(std::min<std::size_t>(sub->items.size(), 0xFF)) : 0;
        // The number of sub items goes into the second byte, capped at 255, so type bits above
        // 0xFF are masked out to make room. A checked item with three sub items gives 0x300 | 0x8
        // | 0x10 = 0x318.
        state = (count << 8) | (state & 0xFF) | MF_POPUP;
    }
    return state;
}

int GetMenuStringW(HMENU menu, UINT item, LPWSTR buffer, int size, UINT flags)
{
    std::lock_guard lock(menuMutex());
    MenuObject* owner = nullptr;
    std::size_t index = 0;
    if (!locateLocked(menu, item, (flags & MF_BYPOSITION) != 0, owner, index))
        return 0;
    const std::u16string& text = owner->items[index].text;
    // Without a usable buffer the answer is the full length. This also keeps `size - 1` below from
    // wrapping at 0.
    if (!buffer || size <= 0)
        return static_cast<int>(text.size());
    // One place is kept for the terminator: "Open" with a size of 3 is stored as "Op" and returns
    // 2.
    const std::size_t count = std::min<std::size_t>(text.size(), static_cast<std::size_t>(size) - 1);
    std::copy_n(text.begin(), count, buffer);
    buffer[count] = 0;
    return static_cast<int>(count);
}

BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFOW info)
{
    if (!validInfoSize(info, info ? info->cbSize : 0))
        return FALSE;
    std::lock_guard lock(menuMutex());
    const MenuItem* found = infoItemLocked(menu, item, byPosition);
    if (!found)
        return FALSE;
    const MenuItem& entry = *found;
    const UINT mask = info->fMask;
    if (mask & (MIIM_TYPE | MIIM_FTYPE))
        info->fType = entry.type;
    if (mask & MIIM_STATE)
        info->fState = entry.state;
    // An item with a sub menu reports that handle, cut to 32 bits, in place of its id.
    if (mask & MIIM_ID)
        info->wID = entry.sub ? static_cast<UINT>(reinterpret_cast<UINT_PTR>(entry.sub)) : entry.id;
    if (mask & MIIM_SUBMENU)
        info->hSubMenu = entry.sub;
    if (mask & MIIM_CHECKMARKS) {
        info->hbmpChecked = entry.checked;
        info->hbmpUnchecked = entry.unchecked;
    }
    if (mask & MIIM_DATA)
        info->dwItemData = entry.data;
    // The shorter record ends before `hbmpItem`, so writing it there would run past the caller's
    // memory.
    if ((mask & MIIM_BITMAP) && info->cbSize == sizeof(MENUITEMINFOW))
        info->hbmpItem = entry.bitmap;
    // MIIM_TYPE asks for type and content in one, so a bitmap item answers with its handle in
    // `dwTypeData` and no text is copied.
    if ((mask & MIIM_TYPE) && (entry.type & MFT_BITMAP)) {
        info->dwTypeData = reinterpret_cast<LPWSTR>(entry.bitmap);
    } else if (mask & (MIIM_TYPE | MIIM_STRING)) {
        // `cch` goes in as the buffer's size with the terminator and comes out as the length
        // without it. With no buffer it gives the full length, so a caller can ask first and then
        // provide `cch + 1` characters.
        if (info->dwTypeData && info->cch > 0) {
            const std::size_t count = std::min<std::size_t>(entry.text.size(), info->cch - 1);
            std::copy_n(entry.text.begin(), count, info->dwTypeData);
            info->dwTypeData[count] = 0;
            info->cch = static_cast<UINT>(count);
        } else {
            info->cch = static_cast<UINT>(entry.text.size());
        }
    }
    return TRUE;
}

namespace {

// Copies the masked fields from the record into `entry`, under the mutex. The nesting check comes
// first and is the only way to fail, so a refused call leaves `entry` as it was.
BOOL applyInfo(HMENU menu, MenuItem& entry, const MENUITEMINFOW* info)
{
    const UINT mask = info->fMask;
    if (mask & MIIM_SUBMENU) {
        if (info->hSubMenu) {
            if (!nestsLocked(menu, info->hSubMenu)) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return FALSE;
            }
        }
        entry.sub = info->hSubMenu;
    }
    // Set ahead of the text, because the text step below tests the new type and gives a separator
    // none.
    if (mask & (MIIM_TYPE | MIIM_FTYPE))
        entry.type = info->fType;
    if (mask & MIIM_STATE)
        entry.state = info->fState;
    if (mask & MIIM_ID)
        entry.id = info->wID;
    if (mask & MIIM_CHECKMARKS) {
        entry.checked = info->hbmpChecked;
        entry.unchecked = info->hbmpUnchecked;
    }
    if (mask & MIIM_DATA)
        entry.data = info->dwItemData;
    if ((mask & MIIM_BITMAP) && info->cbSize == sizeof(MENUITEMINFOW))
        entry.bitmap = info->hbmpItem;
    // With MIIM_TYPE and a bitmap type `dwTypeData` is a handle, not a string. Otherwise the text
    // is read up to its terminator, `cch` is not consulted, and null empties it.
    if ((mask & MIIM_TYPE) && (info->fType & MFT_BITMAP))
        entry.bitmap = reinterpret_cast<HBITMAP>(info->dwTypeData);
    else if ((mask & (MIIM_TYPE | MIIM_STRING)) && !(entry.type & MFT_SEPARATOR))
        entry.text = info->dwTypeData ? std::u16string(info->dwTypeData) : std::u16string();
    adopt(menu, entry);
    return TRUE;
}

} // namespace

BOOL SetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOW info)
{
    if (!validInfoSize(info, info ? info->cbSize : 0))
        return FALSE;
    std::lock_guard lock(menuMutex());
    MenuItem* found = infoItemLocked(menu, item, byPosition);
    if (!found)
        return FALSE;
    // Works on a copy and writes it back only on success. `found` is still valid then, since
    // applyInfo inserts and erases no items.
    MenuItem entry = *found;
    if (!applyInfo(menu, entry, info))
        return FALSE;
    *found = std::move(entry);
    return TRUE;
}

BOOL InsertMenuItemW(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOW info)
{
    if (!validInfoSize(info, info ? info->cbSize : 0))
        return FALSE;
    std::lock_guard lock(menuMutex());
    // Fields outside the mask keep the defaults of a new item: enabled, unchecked and without
    // text.
    MenuItem entry;
    if (!applyInfo(menu, entry, info))
        return FALSE;
    return insertItem(menu, item, byPosition != FALSE, std::move(entry));
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable)
{
    std::lock_guard lock(menuMutex());
    MenuObject* owner = nullptr;
    std::size_t index = 0;
    if (!locateLocked(menu, item, (enable & MF_BYPOSITION) != 0, owner, index))
        return -1;
    MenuItem& entry = owner->items[index];
    // The result is the earlier pair of bits rather than TRUE or FALSE: 0 for an item that was
    // enabled, -1 for one not found. MF_ENABLED is 0, so passing it clears both bits.
    const UINT previous = entry.state & (MF_GRAYED | MF_DISABLED);
    entry.state = (entry.state & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return static_cast<BOOL>(previous);
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT check)
{
    std::lock_guard lock(menuMutex());
    MenuObject* owner = nullptr;
    std::size_t index = 0;
    if (!locateLocked(menu, item, (check & MF_BYPOSITION) != 0, owner, index))
        return static_cast<DWORD>(-1);
    MenuItem& entry = owner->items[index];
    // Returns the earlier check bit, MF_CHECKED or 0, so that -1 is left to mean an item that was
    // not found.
    const DWORD previous = entry.state & MF_CHECKED;
    entry.state = (entry.state & ~MF_CHECKED) | (check & MF_CHECKED);
    return previous;
}

BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags)
{
    std::lock_guard lock(menuMutex());
    const bool byPosition = (flags & MF_BYPOSITION) != 0;
    MenuObject* owner = nullptr;
    std::size_t index = 0;
    if (!locateLocked(menu, check, byPosition, owner, index))
        return FALSE;
    // The group lies in the menu that holds `check`, which may be a sub menu when searching by
    // command. With 10 to 12 and `check` 11, item 11 gets the mark and the radio type, 10 and 12
    // lose their mark, and the other items stay as they are.
    for (std::size_t i = 0; i < owner->items.size(); ++i) {
        MenuItem& entry = owner->items[i];
        const UINT key = byPosition ? static_cast<UINT>(i) : entry.id;
        if (key < first || key > last || entry.sub)
            continue;
        if (i == index) {
            entry.state |= MF_CHECKED;
            entry.type |= MFT_RADIOCHECK;
        } else {
            entry.state &= ~MF_CHECKED;
        }
    }
    return TRUE;
}

BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition)
{
    std::lock_guard lock(menuMutex());
    MenuObject* object = findMenuLocked(menu);
    if (!object)
        return FALSE;
    MenuObject* owner = nullptr;
    std::size_t index = 0;
    const bool clear = item == static_cast<UINT>(-1);
    // The default must sit directly in `menu`; a command found in a sub menu is refused by
    // comparing the owner.
    if (!clear && (!locateLocked(menu, item, byPosition != 0, owner, index) || owner != object))
        return FALSE;
    for (std::size_t i = 0; i < object->items.size(); ++i) {
        // `index` is still 0 when clearing, so `clear` is tested as well to keep item 0 from being
        // marked. Each other item loses the bit, which leaves at most one default.
        if (!clear && i == index)
            object->items[i].state |= MF_DEFAULT;
        else
            object->items[i].state &= ~MF_DEFAULT;
    }
    return TRUE;
}

UINT GetMenuDefaultItem(HMENU menu, UINT byPosition, UINT)
{
    std::lock_guard lock(menuMutex());
    const MenuObject* object = findMenuLocked(menu);
    if (!object)
        return static_cast<UINT>(-1);
    // The first marked item answers, since the insert functions can set the state on several. The
    // last parameter is ignored.
    for (std::size_t i = 0; i < object->items.size(); ++i)
        if (object->items[i].state & MF_DEFAULT)
            return byPosition ? static_cast<UINT>(i) : object->items[i].id;
    return static_cast<UINT>(-1);
}

} // namespace winapi
