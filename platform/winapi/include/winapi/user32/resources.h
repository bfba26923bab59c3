#pragma once
// USER32 module resources. Each module handle (GetModuleHandleW(NULL) is the
// program's) has a registry of icons, cursors, bitmaps and menu templates,
// found by id (MAKEINTRESOURCEW or "#101") or by name without regard to case.
// It is filled from code or from a resource script:
//
//   ICON 1 "app.ico"
//   CURSOR grab "grab.cur"
//   BITMAP 10 "logo.png"
//   MENU 101 { POPUP "&File" { MENUITEM "&Open\tCtrl+O", 1001  MENUITEM SEPARATOR
//                              MENUITEM "E&xit", 1002 } }
//
// Names in quotes or bare, ids as numbers, files relative to the script's
// folder, "//" comments; BEGIN and END stand for the braces. Icons and
// cursors hold ICO / CUR files, bitmaps BMP or PNG files.

#include "winapi/user32/input.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace winapi {

inline const LPCWSTR RT_CURSOR = MAKEINTRESOURCEW(1);
inline const LPCWSTR RT_BITMAP = MAKEINTRESOURCEW(2);
inline const LPCWSTR RT_ICON = MAKEINTRESOURCEW(3);
inline const LPCWSTR RT_MENU = MAKEINTRESOURCEW(4);
inline const LPCWSTR RT_GROUP_CURSOR = MAKEINTRESOURCEW(12);
inline const LPCWSTR RT_GROUP_ICON = MAKEINTRESOURCEW(14);

struct HRSRC__;
using HRSRC = HRSRC__*;

// One item of a menu template: a command, a separator or a popup.
struct MenuTemplateItem {
    std::u16string text; // with its "&" prefixes and "\t" accelerator text
    UINT id = 0;
    bool separator = false;
    bool popup = false;
    std::vector<MenuTemplateItem> items; // of a popup
};

// Ours: registers a resource (a copy of the bytes; RT_GROUP_ICON for icon
// files, RT_GROUP_CURSOR for cursor files, RT_BITMAP). A later one of the same
// type and name replaces it. FALSE for a null name or type.
BOOL AddModuleResource(HMODULE module, LPCWSTR type, LPCWSTR name, const void* data, DWORD size);
BOOL AddModuleMenu(HMODULE module, LPCWSTR name, std::vector<MenuTemplateItem> items);
// Ours: reads a resource script into the module's registry; false with
// `error` naming the line ("line 3: ...") on a syntax error or a file that
// cannot be read; nothing is registered then.
bool LoadResourceScript(HMODULE module, std::string_view script, const std::string& folder,
                        std::string* error);
// The menu template of a name, or null (the controls' LoadMenuW uses it).
std::shared_ptr<const std::vector<MenuTemplateItem>> FindMenuTemplate(HMODULE module, LPCWSTR name);

// Null with ERROR_RESOURCE_TYPE_NOT_FOUND or ERROR_RESOURCE_NAME_NOT_FOUND.
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL resource);
DWORD SizeofResource(HMODULE module, HRSRC resource);

} // namespace winapi
