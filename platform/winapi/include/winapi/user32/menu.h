#pragma once
// USER32 menus: HMENU objects (items with an id or a sub menu; strings with
// "&" mnemonics and "\t" accelerator text, separators, bitmaps; states and
// item data), menu templates of module resources, the menu bar of a
// top-level window (in its non-client area, SM_CYMENU per row, wrapping to
// more rows when it is wider than the window) and popup tracking. Popups are
// windows of the class "#32768". Tracking is a modal loop on GetMessageW with
// the capture: WM_ENTERMENULOOP, WM_INITMENU once, WM_INITMENUPOPUP before
// each popup shows, WM_MENUSELECT on every highlight (0xFFFF and null when
// tracking ends), WM_UNINITMENUPOPUP, WM_EXITMENULOOP; a choice posts
// WM_COMMAND (HIWORD 0, LOWORD the id, lParam 0) to the owner after the loop.
// Menus nest at most 64 levels deep.

#include "winapi/user32/resources.h"
#include "winapi/user32/window.h"

#include <cstddef>

namespace winapi {

constexpr DWORD ERROR_INVALID_MENU_HANDLE = 1401;
constexpr DWORD ERROR_POPUP_ALREADY_ACTIVE = 1446;
constexpr DWORD ERROR_MENU_ITEM_NOT_FOUND = 1456;

constexpr UINT WM_MENUSELECT = 0x011F;
constexpr UINT WM_MENUCHAR = 0x0120;
constexpr UINT WM_INITMENUPOPUP = 0x0117;
constexpr UINT WM_UNINITMENUPOPUP = 0x0125;
constexpr UINT WM_ENTERMENULOOP = 0x0211; // wParam TRUE for TrackPopupMenu
constexpr UINT WM_EXITMENULOOP = 0x0212;

constexpr UINT MF_INSERT = 0x0000;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_BITMAP = 0x0004;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010; // the id is the sub menu
constexpr UINT MF_MENUBARBREAK = 0x0020;
constexpr UINT MF_MENUBREAK = 0x0040;
constexpr UINT MF_HILITE = 0x0080;
constexpr UINT MF_OWNERDRAW = 0x0100;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MF_DEFAULT = 0x1000;
constexpr UINT MF_RIGHTJUSTIFY = 0x4000;
constexpr UINT MF_END = 0x0080; // the last item of a template level

constexpr UINT MFT_STRING = MF_STRING;
constexpr UINT MFT_BITMAP = MF_BITMAP;
constexpr UINT MFT_MENUBARBREAK = MF_MENUBARBREAK;
constexpr UINT MFT_MENUBREAK = MF_MENUBREAK;
constexpr UINT MFT_OWNERDRAW = MF_OWNERDRAW;
constexpr UINT MFT_RADIOCHECK = 0x0200;
constexpr UINT MFT_SEPARATOR = MF_SEPARATOR;
constexpr UINT MFT_RIGHTJUSTIFY = MF_RIGHTJUSTIFY;
constexpr UINT MFS_ENABLED = 0x0000;
constexpr UINT MFS_UNCHECKED = 0x0000;
constexpr UINT MFS_GRAYED = 0x0003;
constexpr UINT MFS_DISABLED = MFS_GRAYED;
constexpr UINT MFS_CHECKED = MF_CHECKED;
constexpr UINT MFS_HILITE = MF_HILITE;
constexpr UINT MFS_DEFAULT = MF_DEFAULT; // drawn bold

constexpr UINT MIIM_STATE = 0x0001;
constexpr UINT MIIM_ID = 0x0002;
constexpr UINT MIIM_SUBMENU = 0x0004;
constexpr UINT MIIM_CHECKMARKS = 0x0008;
constexpr UINT MIIM_TYPE = 0x0010;
constexpr UINT MIIM_DATA = 0x0020;
constexpr UINT MIIM_STRING = 0x0040;
constexpr UINT MIIM_BITMAP = 0x0080;
constexpr UINT MIIM_FTYPE = 0x0100;

constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_TOPALIGN = 0x0000;
constexpr UINT TPM_VCENTERALIGN = 0x0010;
constexpr UINT TPM_BOTTOMALIGN = 0x0020;
constexpr UINT TPM_NONOTIFY = 0x0080;  // sends none of the notifications
constexpr UINT TPM_RETURNCMD = 0x0100; // returns the id (0 dismissed), posts nothing

// One record for the sizes with and without hbmpItem: cbSize is either
// kMenuItemInfoSizeWithoutBitmap or sizeof(MENUITEMINFOW).
struct MENUITEMINFOW {
    UINT cbSize;
    UINT fMask;
    UINT fType;
    UINT fState;
    UINT wID;
    HMENU hSubMenu;
    HBITMAP hbmpChecked;
    HBITMAP hbmpUnchecked;
    ULONG_PTR dwItemData;
    LPWSTR dwTypeData;
    UINT cch;
    HBITMAP hbmpItem; // a 32-bit premultiplied DIB, drawn in the check column
};
using LPMENUITEMINFOW = MENUITEMINFOW*;
using LPCMENUITEMINFOW = const MENUITEMINFOW*;
constexpr UINT kMenuItemInfoSizeWithoutBitmap = offsetof(MENUITEMINFOW, hbmpItem);

struct TPMPARAMS {
    UINT cbSize;
    RECT rcExclude; // screen area the popup keeps clear of
};
using LPTPMPARAMS = TPMPARAMS*;

HMENU CreateMenu();
HMENU CreatePopupMenu();
// Sub menus too; FALSE for a stale or foreign handle.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);

// `item` is an id (MF_BYCOMMAND, searched in sub menus too) or a position
// (MF_BYPOSITION; -1 appends). With MF_POPUP `id` is the sub menu.
BOOL InsertMenuW(HMENU menu, UINT item, UINT flags, UINT_PTR id, LPCWSTR content);
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR id, LPCWSTR content);
BOOL ModifyMenuW(HMENU menu, UINT item, UINT flags, UINT_PTR id, LPCWSTR content);
// Destroys the item's sub menu; RemoveMenu keeps it.
BOOL DeleteMenu(HMENU menu, UINT item, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT item, UINT flags);

int GetMenuItemCount(HMENU menu);             // -1 for a bad handle
UINT GetMenuItemID(HMENU menu, int position); // -1 for sub menus and bad positions
HMENU GetSubMenu(HMENU menu, int position);
UINT GetMenuState(HMENU menu, UINT item, UINT flags); // -1 when not found
int GetMenuStringW(HMENU menu, UINT item, LPWSTR buffer, int size, UINT flags);
BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFOW info);
BOOL SetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOW info);
BOOL InsertMenuItemW(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOW info);
// The previous state (MF_GRAYED, MF_DISABLED or MF_CHECKED bits), -1 when not found.
BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable);
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);
// Checks `check` with a radio mark and clears the others of first to last.
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);
BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition);
UINT GetMenuDefaultItem(HMENU menu, UINT byPosition, UINT flags);
// Screen rectangle of an item of the window's bar or of an open popup.
BOOL GetMenuItemRect(HWND window, HMENU menu, UINT position, LPRECT rect);
// The position at a screen point, -1 when none.
int MenuItemFromPoint(HWND window, HMENU menu, POINT screen);

// A menu made from a module's template (by id or name; resources.h).
HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name);
// A menu from a binary template: a header (version 0, header size 0), then
// per item WORD flags (MF_POPUP, MF_END, states), WORD id for commands, and
// the NUL-terminated text; a popup's items follow it up to the one with MF_END.
HMENU LoadMenuIndirectW(const void* menuTemplate);

BOOL DrawMenuBar(HWND window);

// Tracks a popup at a screen point (placed inside the work area: flipped to
// the other side of the point when it would not fit). Without TPM_RETURNCMD
// TRUE when the menu was shown; FALSE for a bad menu or owner, or while
// another menu is tracked.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* ignored);
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS params);
// Ends the menu loop of the calling thread.
BOOL EndMenu();

} // namespace winapi
