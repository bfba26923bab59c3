// Menus made from templates: a module's resource templates (LoadMenuW) and
// binary templates in memory (LoadMenuIndirectW).

#include "user32/menus/Menu.h"

#include <cstring>

namespace winapi::detail {

namespace {

// Builds menus from templates in two ways: LoadMenuW finds an item tree that fill copies into a
// menu, and LoadMenuIndirectW checks a binary header before parseLevel reads the items word by
// word. Both builders recurse for a submenu and refuse levels deeper than kMostMenuLevels. A
// submenu belongs to its parent once AppendMenuW succeeds; until then the level that created it
// must destroy it on failure.
bool fill(HMENU menu, const std::vector<MenuTemplateItem>& items, int depth)
{
    if (depth > kMostMenuLevels)
        return false;
    for (const MenuTemplateItem& item : items) {
        if (item.separator) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        } else if (item.popup) {
            HMENU sub = CreatePopupMenu();
            if (!fill(sub, item.items, depth + 1) ||
                !AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), item.text.c_str())) {
                DestroyMenu(sub);
                return false;
            }
        } else {
            AppendMenuW(menu, MF_STRING, item.id, item.text.c_str());
        }
    }
    return true;
}

// Moves the caller's pointer on by two bytes. memcpy is used because the position need not be
// aligned for a WORD.
WORD readWord(const unsigned char*& at)
{
    WORD value = 0;
    std::memcpy(&value, at, sizeof value);
    at += sizeof value;
    return value;
}

std::u16string readString(const unsigned char*& at)
{
    std::u16string text;
    for (;;) {
        const WORD unit = readWord(at);
        if (!unit)
            break;
        text.push_back(static_cast<char16_t>(unit));
    }
    return text;
}

// One level of a binary template, up to its item with MF_END.
bool parseLevel(HMENU menu, const unsigned char*& at, int depth)
{
    if (depth > kMostMenuLevels)
        return false;
    for (;;) {
        const WORD flags = readWord(at);
        const bool popup = (flags & MF_POPUP) != 0;
        // A popup entry has no id word; reading one would swallow the first character of its text.
        const WORD id = popup ? 0 : readWord(at);
        const std::u16string text = readString(at);
        // Leaves out MF_END, which has the same value as MF_HILITE and would reach AppendMenuW as
        // a highlight.
        const UINT state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_MENUBARBREAK | MF_MENUBREAK);
        if (popup) {
            HMENU sub = CreatePopupMenu();
            // The nested call leaves the pointer behind the submenu's last item, so this loop goes
            // on with the next sibling.
            if (!parseLevel(sub, at, depth + 1) ||
                !AppendMenuW(menu, MF_POPUP | state, reinterpret_cast<UINT_PTR>(sub), text.c_str())) {
                DestroyMenu(sub);
                return false;
            }
        } else if (id == 0 && text.empty()) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        } else {
            AppendMenuW(menu, MF_STRING | state, id, text.c_str());
        }
        // Tested after the children: in 0x0090 "File", 0x0080 5 "Open", Open ends the submenu and
        // then File's own MF_END ends this level.
        if (flags & MF_END)
            return true;
    }
}

} // namespace

} // namespace winapi::detail

namespace winapi {

using namespace detail;

HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name)
{
    const auto items = FindMenuTemplate(instance, name);
    if (!items) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    HMENU menu = CreateMenu();
    if (!fill(menu, *items, 1)) {
        DestroyMenu(menu);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return menu;
}

HMENU LoadMenuIndirectW(const void* menuTemplate)
{
    if (!menuTemplate) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const auto* at = static_cast<const unsigned char*>(menuTemplate);
    const WORD version = readWord(at);
    const WORD offset = readWord(at);
    // Version 0 is the plain format; the extended one lays out its items differently.
    if (version != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The offset counts from the end of the two header words: 4 puts the first item at byte 8.
    at += offset;
    HMENU menu = CreateMenu();
    if (!parseLevel(menu, at, 1)) {
        DestroyMenu(menu);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return menu;
}

} // namespace winapi
