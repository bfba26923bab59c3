// GDI32 device capabilities: screen and window contexts report the primary
// monitor, memory contexts their own depth.

#include "gdi32/DeviceContext.h"
#include "user32/DisplayProvider.h"

#include "winapi/gdi32.h"

namespace winapi {

int GetDeviceCaps(HDC dc, int index)
{
    const detail::DcKind kind = detail::dcKind(dc);
    if (kind == detail::DcKind::None)
        return 0;
    const auto monitors = detail::currentMonitors();
    // The list must hold at least one monitor. The first serves when none is flagged as primary.
    const detail::MonitorDescription* primary = &monitors.front();
    for (const auto& m : monitors)
        if (m.primary)
            primary = &m;
    const LONG width = primary->monitor.right - primary->monitor.left;
    const LONG height = primary->monitor.bottom - primary->monitor.top;
    const bool memory = kind == detail::DcKind::Memory;
    // Extents and millimetres come from the primary monitor even for a memory context. Depth and
    // dots per inch do not: there they are fixed at 32 and 96, so they stay the same when the
    // monitor changes.
    switch (index) {
    case HORZRES:
    case DESKTOPHORZRES:
        return width;
    case VERTRES:
    case DESKTOPVERTRES:
        return height;
    case HORZSIZE:
        return primary->widthMm;
    case VERTSIZE:
        return primary->heightMm;
    case BITSPIXEL:
        return memory ? 32 : primary->bitsPerPixel;
    case PLANES:
        return 1;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return memory ? 96 : primary->dotsPerInch;
    default:
        // An unknown index gives 0 without setting the last error.
        return 0;
    }
}

} // namespace winapi
