#pragma once
// USER32 window scroll bars: the non-client bars of WS_HSCROLL and
// WS_VSCROLL, 17 pixels thick. Each keeps a range (0 to 100 until set), a
// page and a position; the position stays within min to max - page + 1. A
// bar whose page covers its range hides itself (its style bit cleared, the
// client grows) unless SIF_DISABLENOSCROLL shows it disabled. A press on a
// bar tracks it and sends WM_HSCROLL or WM_VSCROLL to the window itself with
// lParam null: arrows and the track repeat after 400 ms every 50 ms while
// held, the thumb sends SB_THUMBTRACK per move (HIWORD the position) and
// SB_THUMBPOSITION at the release, and every press ends with SB_ENDSCROLL.

#include "winapi/user32/window.h"

namespace winapi {

constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_CTL = 2;
constexpr int SB_BOTH = 3;

constexpr WORD SB_LINEUP = 0;
constexpr WORD SB_LINELEFT = 0;
constexpr WORD SB_LINEDOWN = 1;
constexpr WORD SB_LINERIGHT = 1;
constexpr WORD SB_PAGEUP = 2;
constexpr WORD SB_PAGELEFT = 2;
constexpr WORD SB_PAGEDOWN = 3;
constexpr WORD SB_PAGERIGHT = 3;
constexpr WORD SB_THUMBPOSITION = 4;
constexpr WORD SB_THUMBTRACK = 5;
constexpr WORD SB_TOP = 6;
constexpr WORD SB_LEFT = 6;
constexpr WORD SB_BOTTOM = 7;
constexpr WORD SB_RIGHT = 7;
constexpr WORD SB_ENDSCROLL = 8;

constexpr UINT SIF_RANGE = 0x0001;
constexpr UINT SIF_PAGE = 0x0002;
constexpr UINT SIF_POS = 0x0004;
constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
constexpr UINT SIF_TRACKPOS = 0x0010;
constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

constexpr UINT ESB_ENABLE_BOTH = 0x0000;
constexpr UINT ESB_DISABLE_LTUP = 0x0001;
constexpr UINT ESB_DISABLE_RTDN = 0x0002;
constexpr UINT ESB_DISABLE_BOTH = 0x0003;

struct SCROLLINFO {
    UINT cbSize;
    UINT fMask;
    int nMin;
    int nMax;
    UINT nPage;
    int nPos;
    int nTrackPos; // the thumb's position while it is dragged
};
using LPSCROLLINFO = SCROLLINFO*;
using LPCSCROLLINFO = const SCROLLINFO*;

// SB_HORZ or SB_VERT; the new position (0 for a bad argument).
int SetScrollInfo(HWND window, int bar, LPCSCROLLINFO info, BOOL redraw);
BOOL GetScrollInfo(HWND window, int bar, LPSCROLLINFO info);
// The previous position.
int SetScrollPos(HWND window, int bar, int position, BOOL redraw);
int GetScrollPos(HWND window, int bar);
BOOL SetScrollRange(HWND window, int bar, int minimum, int maximum, BOOL redraw);
BOOL GetScrollRange(HWND window, int bar, LPINT minimum, LPINT maximum);
// Sets or clears WS_HSCROLL / WS_VSCROLL (SB_BOTH: both); the client follows
// with WM_NCCALCSIZE and WM_SIZE.
BOOL ShowScrollBar(HWND window, int bar, BOOL show);
// ESB_ flags for the arrows of one bar or both; FALSE when nothing changed.
BOOL EnableScrollBar(HWND window, UINT bars, UINT arrows);

} // namespace winapi
