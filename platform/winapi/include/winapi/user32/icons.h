#pragma once
// USER32 icons and cursors. An icon or cursor holds a 32-bit colour bitmap
// (with or without alpha) or none, a one-bit mask and a hot spot; a
// monochrome one has no colour bitmap and a mask of double height (AND over
// XOR). The system icons (IDI_*) and cursors (IDC_*) are drawn images of
// ours, one shared handle each, as are images loaded with LR_SHARED: on
// those DestroyIcon and DestroyCursor are a harmless FALSE.

#include "winapi/gdi32.h"
#include "winapi/user32/input.h"

namespace winapi {

struct ICONINFO {
    BOOL fIcon; // FALSE: a cursor
    DWORD xHotspot;
    DWORD yHotspot;
    HBITMAP hbmMask;
    HBITMAP hbmColor;
};
using PICONINFO = ICONINFO*;

inline const LPCWSTR IDC_UPARROW = MAKEINTRESOURCEW(32516);
inline const LPCWSTR IDC_APPSTARTING = MAKEINTRESOURCEW(32650);
inline const LPCWSTR IDC_HELP = MAKEINTRESOURCEW(32651);

inline const LPCWSTR IDI_APPLICATION = MAKEINTRESOURCEW(32512);
inline const LPCWSTR IDI_HAND = MAKEINTRESOURCEW(32513);
inline const LPCWSTR IDI_ERROR = IDI_HAND;
inline const LPCWSTR IDI_QUESTION = MAKEINTRESOURCEW(32514);
inline const LPCWSTR IDI_EXCLAMATION = MAKEINTRESOURCEW(32515);
inline const LPCWSTR IDI_WARNING = IDI_EXCLAMATION;
inline const LPCWSTR IDI_ASTERISK = MAKEINTRESOURCEW(32516);
inline const LPCWSTR IDI_INFORMATION = IDI_ASTERISK;
inline const LPCWSTR IDI_WINLOGO = MAKEINTRESOURCEW(32517);
inline const LPCWSTR IDI_SHIELD = MAKEINTRESOURCEW(32518);

// Copies the bitmaps. Null (ERROR_INVALID_PARAMETER) without a mask.
HICON CreateIconIndirect(PICONINFO info);
// Copies of the bitmaps, which the caller deletes.
BOOL GetIconInfo(HICON icon, PICONINFO info);
HICON CopyIcon(HICON icon);
BOOL DestroyIcon(HICON icon);
BOOL DestroyCursor(HCURSOR cursor);

// A null instance: the system icons at 32 x 32; else the module's resource.
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);

constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT IMAGE_ICON = 1;
constexpr UINT IMAGE_CURSOR = 2;
constexpr UINT LR_DEFAULTCOLOR = 0x00000000;
constexpr UINT LR_LOADFROMFILE = 0x00000010;
constexpr UINT LR_DEFAULTSIZE = 0x00000040;
constexpr UINT LR_SHARED = 0x00008000;
constexpr UINT LR_COPYDELETEORG = 0x00000008;
// Icons and cursors from module resources or, with LR_LOADFROMFILE, from ICO
// and CUR files with BMP or PNG entries: the entry of the asked size, else
// the next larger, else the largest, scaled. A size of 0 is the entry's own,
// or SM_CXICON x SM_CYICON with LR_DEFAULTSIZE. Bitmaps from BMP or PNG
// resources and files (32 bits, straight alpha kept). LR_SHARED gives one
// handle per module, name and size. Null on failure: ERROR_INVALID_DATA for
// a malformed file (more than 64 entries, entries beyond the file, sizes
// above 256), ERROR_FILE_NOT_FOUND, ERROR_RESOURCE_NAME_NOT_FOUND.
HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int width, int height, UINT flags);
// A copy of an icon, cursor or bitmap at a new size (0: the same).
HANDLE CopyImage(HANDLE image, UINT type, int width, int height, UINT flags);

constexpr UINT DI_MASK = 0x0001;
constexpr UINT DI_IMAGE = 0x0002;
constexpr UINT DI_NORMAL = 0x0003;
constexpr UINT DI_DEFAULTSIZE = 0x0008;
// Alpha icons are blended; others AND the mask, then XOR the image. A size of
// 0 is the icon's own (SM_CXICON with DI_DEFAULTSIZE); other sizes stretch.
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT step, HBRUSH background,
                UINT flags);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);

} // namespace winapi
