#pragma once
// USER32: monitors, the work area, system metrics and screen device contexts.
// Monitors come from a provider that the GUI glue installs from the display
// server; without a display there is one primary 1920x1080 monitor, 24 bits per
// pixel, 96 dpi, whose work area is the whole monitor.

#include "winapi/user32/window.h"

namespace winapi {

// GetSystemMetrics
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_XVIRTUALSCREEN = 76;
constexpr int SM_YVIRTUALSCREEN = 77;
constexpr int SM_CXVIRTUALSCREEN = 78;
constexpr int SM_CYVIRTUALSCREEN = 79;
constexpr int SM_CMONITORS = 80;
constexpr int SM_DIGITIZER = 94;
constexpr int SM_MAXIMUMTOUCHES = 95;

// Screen size of the primary monitor, the virtual screen and the monitor count;
// SM_DIGITIZER and SM_MAXIMUMTOUCHES give 0 (no touch input); other indexes 0.
int GetSystemMetrics(int index);

constexpr UINT SPI_GETWORKAREA = 0x0030;
constexpr DWORD ERROR_INVALID_SPI_VALUE = 1439;

// SPI_GETWORKAREA: the primary monitor's work area into the RECT at `param`.
// Other actions fail with ERROR_INVALID_SPI_VALUE.
BOOL SystemParametersInfoW(UINT action, UINT uiParam, LPVOID param, UINT winIni);

constexpr int CCHDEVICENAME = 32;
constexpr DWORD MONITORINFOF_PRIMARY = 0x00000001;
constexpr DWORD MONITOR_DEFAULTTONULL = 0x00000000;
constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 0x00000001;
constexpr DWORD MONITOR_DEFAULTTONEAREST = 0x00000002;

struct MONITORINFO {
    DWORD cbSize;
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags;
};
using LPMONITORINFO = MONITORINFO*;

struct MONITORINFOEXW : MONITORINFO {
    WCHAR szDevice[CCHDEVICENAME];
};

using MONITORENUMPROC = BOOL (*)(HMONITOR, HDC, LPRECT, LPARAM);

// Calls `callback` for every monitor (that meets `clip` when given) with the
// monitor rectangle, until it returns FALSE. `dc` is treated as the screen.
// Monitor handles stay valid while the monitor set does not change.
BOOL EnumDisplayMonitors(HDC dc, LPCRECT clip, MONITORENUMPROC callback, LPARAM data);
// cbSize must be sizeof(MONITORINFO) or sizeof(MONITORINFOEXW); szDevice is filled
// for the latter.
BOOL GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info);
HMONITOR MonitorFromPoint(POINT point, DWORD flags);
HMONITOR MonitorFromRect(LPCRECT rect, DWORD flags);
// By the rectangle the window was created with.
HMONITOR MonitorFromWindow(HWND window, DWORD flags);

// A device context of the screen (any window gives the same); release it with
// ReleaseDC, which returns 1, or 0 for a context that is not open.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);

} // namespace winapi
