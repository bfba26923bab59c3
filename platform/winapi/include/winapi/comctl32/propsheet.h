#pragma once
// Property-sheet pages: records made from a page description and freed
// again; the sheet itself is not offered.

#include "winapi/comctl32/common.h"

#include <cstddef>

namespace winapi {

struct PropSheetPageRecord;
using HPROPSHEETPAGE = PropSheetPageRecord*;

struct PROPSHEETPAGEW;
using LPFNPSPCALLBACKW = UINT (*)(HWND window, UINT message, PROPSHEETPAGEW* page);
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct PROPSHEETPAGEW {
    DWORD dwSize;
    DWORD dwFlags;
    HINSTANCE hInstance;
    LPCWSTR pszTemplate;
    HICON hIcon;
    LPCWSTR pszTitle;
    DLGPROC pfnDlgProc;
    LPARAM lParam;
    LPFNPSPCALLBACKW pfnCallback;
    UINT* pcRefParent;
    // later versions
    LPCWSTR pszHeaderTitle;
    LPCWSTR pszHeaderSubTitle;
    HANDLE hActCtx;
};
using LPCPROPSHEETPAGEW = const PROPSHEETPAGEW*;

// The first version of the record: up to pcRefParent.
constexpr DWORD PROPSHEETPAGEW_V1_SIZE = offsetof(PROPSHEETPAGEW, pcRefParent) + sizeof(UINT*);

constexpr DWORD PSP_USECALLBACK = 0x0080;  // pfnCallback gets PSPCB_ADDREF now and PSPCB_RELEASE at the end
constexpr DWORD PSP_USEREFPARENT = 0x0040; // *pcRefParent counts the live pages
constexpr UINT PSPCB_ADDREF = 0;
constexpr UINT PSPCB_RELEASE = 1;

// A copy of the description (dwSize at least the first version's size, at
// most the full one); NULL with ERROR_INVALID_PARAMETER otherwise.
HPROPSHEETPAGE CreatePropertySheetPageW(LPCPROPSHEETPAGEW page);
BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page);

} // namespace winapi
