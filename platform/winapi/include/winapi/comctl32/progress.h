#pragma once
// "msctls_progress32": a bar filled (pos - min) / (max - min) of its inner
// width (inside a one-pixel frame), truncated; range 0-100 at first.
// Positions are clamped into the range; nothing is sent to the parent.

#include "winapi/comctl32/common.h"

namespace winapi {

constexpr const char16_t* PROGRESS_CLASSW = u"msctls_progress32";

constexpr DWORD PBS_SMOOTH = 0x01;
constexpr DWORD PBS_VERTICAL = 0x04; // fills from the bottom
constexpr DWORD PBS_MARQUEE = 0x08;  // a moving block instead of the position

constexpr UINT PBM_SETRANGE = WM_USER + 1; // lParam MAKELPARAM(min, max), 16 bits; the old range the same way
constexpr UINT PBM_SETPOS = WM_USER + 2;   // the previous position
constexpr UINT PBM_DELTAPOS = WM_USER + 3; // the previous position
constexpr UINT PBM_SETSTEP = WM_USER + 4;  // the previous step (10 at first)
constexpr UINT PBM_STEPIT = WM_USER + 5;   // past the maximum starts again at the minimum
constexpr UINT PBM_SETRANGE32 = WM_USER + 6; // wParam min, lParam max
constexpr UINT PBM_GETRANGE =
    WM_USER + 7; // wParam TRUE: the minimum, else the maximum; fills lParam's PBRANGE
constexpr UINT PBM_GETPOS = WM_USER + 8;
constexpr UINT PBM_SETBARCOLOR = WM_USER + 9; // CLR_DEFAULT: COLOR_HIGHLIGHT; the previous
constexpr UINT PBM_SETMARQUEE = WM_USER + 10; // wParam on, lParam the step time (0: 30 ms)
constexpr UINT PBM_SETBKCOLOR = CCM_SETBKCOLOR;

struct PBRANGE {
    int iLow;
    int iHigh;
};

} // namespace winapi
