#pragma once
// Internal: menu objects and what the bar, the popups and the templates share.
// One mutex guards every menu; it is never held while a message is sent, and
// never taken under the user state's lock.

#include "winapi/user32.h"
#include "winapi/user32/menu.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace winapi::detail {

struct MenuItem {
    UINT type = MFT_STRING;
    UINT state = 0;
    UINT id = 0;
    HMENU sub = nullptr;
    std::u16string text;
    HBITMAP bitmap = nullptr; // MIIM_BITMAP, or the content of MF_BITMAP
    HBITMAP checked = nullptr;
    HBITMAP unchecked = nullptr;
    ULONG_PTR data = 0;
};

struct MenuObject {
    bool popup = false;
    HMENU parent = nullptr; // the menu it was last put into
    std::vector<MenuItem> items;
};

constexpr int kMostMenuLevels = 64;

std::mutex& menuMutex();
// Under menuMutex: the object of a live handle, or null.
MenuObject* findMenuLocked(HMENU menu);
// A copy of a menu's items; false for a stale handle.
bool menuItems(HMENU menu, std::vector<MenuItem>& items);

// The text before and after the "\t" of an item, and its "&" mnemonic
// (lower case; 0 without one).
std::u16string menuLabel(const std::u16string& text);
std::u16string menuAccelerator(const std::u16string& text);
char16_t menuMnemonic(const std::u16string& text);
bool isSeparator(const MenuItem& item);
bool isDisabled(const MenuItem& item);

// The fonts of menus (the default item in bold).
HFONT menuFont(bool bold);

// --- the bar (MenuBar.cpp) ---

// Where the bar's items go in a band `width` pixels wide (relative to its
// top-left corner); the rows it takes.
std::vector<RECT> menuBarLayout(HMENU menu, LONG width, int* rows);
// The screen rectangles of a window's bar items (empty without a bar).
std::vector<RECT> menuBarItemRects(HWND window);
// The bar item the tracking shows hot (-1: none); the bar repaints.
void setMenuBarHot(HWND window, int item);
// The width of a label drawn with "&" prefixes.
int labelWidth(HDC dc, const std::u16string& label);

// --- tracking (PopupMenu.cpp) ---

// Bar tracking from SC_MOUSEMENU (lParam a screen point) or SC_KEYMENU
// (lParam 0 for Alt alone, else the mnemonic).
void trackMenuBar(HWND window, WPARAM command, LPARAM lParam);
// The screen rectangle of an item of an open popup of `menu`.
bool openPopupItemRect(HMENU menu, UINT position, RECT& rect);
LRESULT popupMenuProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace winapi::detail
