#pragma once
// What the common controls share: WM_NOTIFY and its header, the generic
// notification codes, the colour defaults, InitCommonControlsEx.

#include "winapi/user32.h"

namespace winapi {

constexpr UINT WM_NOTIFY = 0x004E; // wParam the sender's id, lParam an NMHDR*

struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};
using LPNMHDR = NMHDR*;

// Asked by a control of its parent (lParam NF_QUERY): NFR_ANSI makes its
// notifications narrow.
constexpr UINT WM_NOTIFYFORMAT = 0x0055;
constexpr LPARAM NF_QUERY = 3;
constexpr LRESULT NFR_ANSI = 1;
constexpr LRESULT NFR_UNICODE = 2;

constexpr UINT NM_FIRST = 0;
constexpr UINT NM_CLICK = NM_FIRST - 2;
constexpr UINT NM_DBLCLK = NM_FIRST - 3;
constexpr UINT NM_RETURN = NM_FIRST - 4;
constexpr UINT NM_RCLICK = NM_FIRST - 5;
constexpr UINT NM_RDBLCLK = NM_FIRST - 6;
constexpr UINT NM_SETFOCUS = NM_FIRST - 7;
constexpr UINT NM_KILLFOCUS = NM_FIRST - 8;

// A text the control asks its parent for when it needs it.
inline const LPWSTR LPSTR_TEXTCALLBACKW = reinterpret_cast<LPWSTR>(static_cast<INT_PTR>(-1));

constexpr COLORREF CLR_NONE = 0xFFFFFFFF;
constexpr COLORREF CLR_DEFAULT = 0xFF000000;

constexpr UINT CCM_FIRST = 0x2000;
constexpr UINT CCM_SETBKCOLOR = CCM_FIRST + 1; // lParam the colour, CLR_DEFAULT for the default

struct INITCOMMONCONTROLSEX {
    DWORD dwSize;
    DWORD dwICC;
};
using LPINITCOMMONCONTROLSEX = INITCOMMONCONTROLSEX*;
constexpr DWORD ICC_WIN95_CLASSES = 0x000000FF;

// The classes are registered already; TRUE.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init);

} // namespace winapi
