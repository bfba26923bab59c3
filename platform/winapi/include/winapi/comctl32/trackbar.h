#pragma once
// "msctls_trackbar32": a thumb on a channel over a range (0-100 at first).
// User actions send WM_HSCROLL (horizontal) or WM_VSCROLL (TBS_VERT) to the
// parent, lParam the trackbar, wParam the code (TB_THUMBTRACK and
// TB_THUMBPOSITION with the position in the high word); the position is set
// before each is sent. TBM_ messages send nothing.

#include "winapi/comctl32/common.h"

namespace winapi {

constexpr const char16_t* TRACKBAR_CLASSW = u"msctls_trackbar32";

constexpr DWORD TBS_AUTOTICKS = 0x0001; // a tick every TBM_SETTICFREQ positions
constexpr DWORD TBS_HORZ = 0x0000;
constexpr DWORD TBS_VERT = 0x0002;
constexpr DWORD TBS_BOTTOM = 0x0000;
constexpr DWORD TBS_RIGHT = 0x0000;
constexpr DWORD TBS_TOP = 0x0004;
constexpr DWORD TBS_LEFT = 0x0004;
constexpr DWORD TBS_BOTH = 0x0008;
constexpr DWORD TBS_NOTICKS = 0x0010;
constexpr DWORD TBS_NOTHUMB = 0x0080;

constexpr UINT TBM_GETPOS = WM_USER;
constexpr UINT TBM_GETRANGEMIN = WM_USER + 1;
constexpr UINT TBM_GETRANGEMAX = WM_USER + 2;
constexpr UINT TBM_SETPOS = WM_USER + 5;      // wParam redraw, lParam the position (clamped)
constexpr UINT TBM_SETRANGE = WM_USER + 6;    // wParam redraw, lParam MAKELPARAM(min, max)
constexpr UINT TBM_SETRANGEMIN = WM_USER + 7; // wParam redraw; the position is clamped into the range
constexpr UINT TBM_SETRANGEMAX = WM_USER + 8;
constexpr UINT TBM_SETTICFREQ = WM_USER + 20;  // 0: no ticks
constexpr UINT TBM_SETPAGESIZE = WM_USER + 21; // the previous (range / 5 at first)
constexpr UINT TBM_GETPAGESIZE = WM_USER + 22;
constexpr UINT TBM_SETLINESIZE = WM_USER + 23; // the previous (1 at first)
constexpr UINT TBM_GETLINESIZE = WM_USER + 24;
constexpr UINT TBM_GETTHUMBRECT = WM_USER + 25;   // lParam RECT*
constexpr UINT TBM_GETCHANNELRECT = WM_USER + 26; // lParam RECT*

constexpr WORD TB_LINEUP = 0;
constexpr WORD TB_LINEDOWN = 1;
constexpr WORD TB_PAGEUP = 2;
constexpr WORD TB_PAGEDOWN = 3;
constexpr WORD TB_THUMBPOSITION = 4;
constexpr WORD TB_THUMBTRACK = 5;
constexpr WORD TB_TOP = 6;
constexpr WORD TB_BOTTOM = 7;
constexpr WORD TB_ENDTRACK = 8;

} // namespace winapi
