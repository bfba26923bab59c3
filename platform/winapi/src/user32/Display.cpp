// Monitors, the work area, system metrics and screen device contexts.

#include "user32/DisplayProvider.h"
#include "user32/WindowManager.h"

#include "winapi/user32/display.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <mutex>

namespace winapi {
namespace detail {
namespace {

// The lock guards only the pointer. The provider behind it is const and shared, so a reader can
// copy the pointer and make the call with the lock released.
struct DisplayState {
    std::mutex mutex;
    std::shared_ptr<const DisplayProvider> provider;
};

DisplayState& displayState()
{
    static DisplayState* state = new DisplayState;
    return *state;
}

// A monitor handle is this base plus the position in the current list, so the second monitor is
// 0x30001. The base keeps the first handle from being null.
constexpr std::uintptr_t kMonitorBase = 0x30000;

HMONITOR monitorHandle(std::size_t index)
{
    return reinterpret_cast<HMONITOR>(kMonitorBase + index);
}

LONG area(const RECT& r)
{
    return std::max<LONG>(0, r.right - r.left) * std::max<LONG>(0, r.bottom - r.top);
}

// Rectangles that don't overlap, or only touch at an edge, give all zeros.
RECT intersect(const RECT& a, const RECT& b)
{
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (r.right <= r.left || r.bottom <= r.top)
        r = RECT{0, 0, 0, 0};
    return r;
}

// Falls back to the first monitor when none is marked.
std::size_t primaryIndex(const std::vector<MonitorDescription>& monitors)
{
    for (std::size_t i = 0; i < monitors.size(); ++i)
        if (monitors[i].primary)
            return i;
    return 0;
}

// Distance from a point to a rectangle, squared (0 inside).
long long distance2(const RECT& r, POINT p)
{
    // Right and bottom edges are exclusive. For a monitor from 0 to 1920, x = 1919 gives 0 and x =
    // 1920 gives 1, so a total of 0 means the point is inside.
    long long dx = p.x < r.left ? r.left - p.x : (p.x >= r.right ? p.x - r.right + 1 : 0);
    long long dy = p.y < r.top ? r.top - p.y : (p.y >= r.bottom ? p.y - r.bottom + 1 : 0);
    return dx * dx + dy * dy;
}

// Chooses a monitor for a point that lies on none. Equal distances go to the lower index, and
// flags other than these two give null. The list must not be empty.
HMONITOR fallback(const std::vector<MonitorDescription>& monitors, POINT point, DWORD flags)
{
    if (flags == MONITOR_DEFAULTTOPRIMARY)
        return monitorHandle(primaryIndex(monitors));
    if (flags == MONITOR_DEFAULTTONEAREST) {
        std::size_t best = 0;
        for (std::size_t i = 1; i < monitors.size(); ++i)
            if (distance2(monitors[i].monitor, point) < distance2(monitors[best].monitor, point))
                best = i;
        return monitorHandle(best);
    }
    return nullptr;
}

} // namespace

MonitorDescription defaultMonitor()
{
    MonitorDescription m;
    m.monitor = RECT{0, 0, 1920, 1080};
    m.work = m.monitor;
    m.primary = true;
    m.bitsPerPixel = 24;
    m.dotsPerInch = 96;
    // The millimetre sizes follow from 96 dpi: 1920 / 96 * 25.4 is 508, and 1080 / 96 * 25.4 is
    // 285.75, rounded to 286.
    m.widthMm = 508;
    m.heightMm = 286;
    m.device = u"\\\\.\\DISPLAY1";
    return m;
}

void setDisplayProvider(DisplayProvider provider)
{
    DisplayState& state = displayState();
    std::lock_guard lock(state.mutex);
    state.provider = provider ? std::make_shared<const DisplayProvider>(std::move(provider)) : nullptr;
}

std::vector<MonitorDescription> currentMonitors()
{
    // This copy keeps the provider alive during the call even if another thread replaces it, and
    // lets it run without the lock.
    std::shared_ptr<const DisplayProvider> provider;
    {
        DisplayState& state = displayState();
        std::lock_guard lock(state.mutex);
        provider = state.provider;
    }
    std::vector<MonitorDescription> monitors;
    if (provider)
        monitors = (*provider)();
    if (monitors.empty())
        monitors.push_back(defaultMonitor());
    // The first marked monitor stays primary and the marks on others are cleared, so callers can
    // count on exactly one.
    const std::size_t primary = primaryIndex(monitors);
    for (std::size_t i = 0; i < monitors.size(); ++i)
        monitors[i].primary = i == primary;
    return monitors;
}

} // namespace detail

using namespace detail;

BOOL EnumDisplayMonitors(HDC, LPCRECT clip, MONITORENUMPROC callback, LPARAM data)
{
    if (!callback) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto monitors = currentMonitors();
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        RECT r = monitors[i].monitor;
        // With a clip rectangle the callback receives only the overlapping part, and monitors
        // without any overlap are skipped.
        if (clip) {
            r = intersect(r, *clip);
            if (area(r) == 0)
                continue;
        }
        // The callback ends the enumeration by returning 0.
        if (!callback(monitorHandle(i), nullptr, &r, data))
            break;
    }
    return TRUE;
}

BOOL GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info)
{
    if (!info || (info->cbSize != sizeof(MONITORINFO) && info->cbSize != sizeof(MONITORINFOEXW))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto monitors = currentMonitors();
    const auto value = reinterpret_cast<std::uintptr_t>(monitor);
    // The lower bound is tested first because the unsigned subtraction would wrap for smaller
    // values. Null fails here too.
    if (value < kMonitorBase || value - kMonitorBase >= monitors.size()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const MonitorDescription& m = monitors[value - kMonitorBase];
    info->rcMonitor = m.monitor;
    info->rcWork = m.work;
    info->dwFlags = m.primary ? MONITORINFOF_PRIMARY : 0;
    // The caller's cbSize tells which structure was passed; only the larger one has room for the
    // device name, which is cut to fit with its terminator.
    if (info->cbSize == sizeof(MONITORINFOEXW)) {
        auto* ex = static_cast<MONITORINFOEXW*>(info);
        std::size_t n = std::min<std::size_t>(m.device.size(), CCHDEVICENAME - 1);
        std::copy_n(m.device.begin(), n, ex->szDevice);
        ex->szDevice[n] = 0;
    }
    return TRUE;
}

HMONITOR MonitorFromPoint(POINT point, DWORD flags)
{
    const auto monitors = currentMonitors();
    for (std::size_t i = 0; i < monitors.size(); ++i)
        if (distance2(monitors[i].monitor, point) == 0)
            return monitorHandle(i);
    return fallback(monitors, point, flags);
}

// Prefers the monitor with the largest overlap, then the one containing the rectangle's centre,
// and leaves the rest to the flags.
HMONITOR MonitorFromRect(LPCRECT rect, DWORD flags)
{
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const auto monitors = currentMonitors();
    std::size_t best = 0;
    LONG bestArea = 0;
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        LONG a = area(intersect(monitors[i].monitor, *rect));
        // The strict comparison lets the earlier monitor win when overlaps are equal.
        if (a > bestArea) {
            best = i;
            bestArea = a;
        }
    }
    if (bestArea > 0)
        return monitorHandle(best);
    POINT centre{rect->left + (rect->right - rect->left) / 2, rect->top + (rect->bottom - rect->top) / 2};
    // An empty rectangle overlaps nothing and has no useful centre, so its top left corner stands
    // for it. The loop below then still finds the monitor it lies on.
    if (rect->right <= rect->left || rect->bottom <= rect->top)
        centre = POINT{rect->left, rect->top};
    for (std::size_t i = 0; i < monitors.size(); ++i)
        if (distance2(monitors[i].monitor, centre) == 0)
            return monitorHandle(i);
    return fallback(monitors, centre, flags);
}

HMONITOR MonitorFromWindow(HWND window, DWORD flags)
{
    RECT rect{};
    {
        // The window lock ends with this scope: MonitorFromRect calls the display provider, which
        // must run without USER32 locks held. An unknown window gives null whatever the flags are.
        LockedWindow w(window);
        if (!w)
            return nullptr;
        rect = screenWindowRectLocked(*w);
    }
    return MonitorFromRect(&rect, flags);
}

} // namespace winapi
