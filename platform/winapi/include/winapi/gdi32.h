#pragma once
// Windows stand-in: GDI32. Only the device capabilities of the screen device
// contexts that GetDC (USER32) opens; no drawing yet.

#include "winapi/base.h"

namespace winapi {

constexpr int HORZSIZE = 4;
constexpr int VERTSIZE = 6;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int DESKTOPVERTRES = 117;
constexpr int DESKTOPHORZRES = 118;

// Capabilities of the primary monitor: resolution in pixels and millimetres,
// bits per pixel, one plane, dots per inch. 0 for an unknown index or context.
int GetDeviceCaps(HDC dc, int index);

} // namespace winapi
