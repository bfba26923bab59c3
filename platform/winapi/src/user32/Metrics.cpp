// The system metrics table, system parameters and the double-click time.

#include "base/FailureSwitches.h"
#include "user32/DisplayProvider.h"
#include "user32/WindowManager.h"

#include "winapi/user32/display.h"

#include <algorithm>
#include <limits>
#include <map>
#include <mutex>

namespace winapi {
namespace detail {
namespace {

// Answers metric and parameter queries from an override map, the monitor list and a fixed table.
// GetSystemMetrics tries the overrides first, derives screen sizes from currentMonitors and hands
// the remaining indexes to fixedMetric. The overrides and the double-click time share one
// Overrides object behind its own mutex, held just for a single lookup or store.
// SystemParametersInfoW does not consult them; it returns the primary work area or built-in
// values.
struct FixedMetric {
    int index;
    int value;
};

// The metrics that do not depend on the monitors.
constexpr FixedMetric kFixedMetrics[] = {
    {SM_CXVSCROLL, 17},
    {SM_CYHSCROLL, 17},
    {SM_CYCAPTION, 23},
    {SM_CXBORDER, 1},
    {SM_CYBORDER, 1},
    {SM_CXFIXEDFRAME, 3},
    {SM_CYFIXEDFRAME, 3},
    {SM_CYVTHUMB, 17},
    {SM_CXHTHUMB, 17},
    {SM_CXICON, 32},
    {SM_CYICON, 32},
    {SM_CXCURSOR, 32},
    {SM_CYCURSOR, 32},
    {SM_CYMENU, 20},
    {SM_MOUSEPRESENT, 1},
    {SM_CYVSCROLL, 17},
    {SM_CXHSCROLL, 17},
    {SM_SWAPBUTTON, 0},
    {SM_CXMIN, 112},
    {SM_CYMIN, 27},
    {SM_CXSIZE, 23},
    {SM_CYSIZE, 23},
    {SM_CXSIZEFRAME, 4},
    {SM_CYSIZEFRAME, 4},
    {SM_CXMINTRACK, 136},
    {SM_CYMINTRACK, 39},
    {SM_CXDOUBLECLK, 4},
    {SM_CYDOUBLECLK, 4},
    {SM_CMOUSEBUTTONS, 5},
    {SM_CXEDGE, 2},
    {SM_CYEDGE, 2},
    {SM_CXSMICON, 16},
    {SM_CYSMICON, 16},
    {SM_CYSMCAPTION, 17},
    {SM_CXSMSIZE, 17},
    {SM_CYSMSIZE, 17},
    {SM_CXMINIMIZED, 160},
    {SM_CYMINIMIZED, 28},
    {SM_CXDRAG, 4},
    {SM_CYDRAG, 4},
    {SM_CXMENUCHECK, 13},
    {SM_CYMENUCHECK, 13},
    {SM_MOUSEWHEELPRESENT, 1},
    {SM_SAMEDISPLAYFORMAT, 1},
    {SM_CXFOCUSBORDER, 1},
    {SM_CYFOCUSBORDER, 1},
    {SM_DIGITIZER, 0},
    {SM_MAXIMUMTOUCHES, 0},
};

// Serves both as the initial value and as what clearMetricOverrides puts back.
constexpr UINT kDoubleClickTime = 500;

struct Overrides {
    std::mutex mutex; // a leaf lock: taken under the user state's lock
    std::map<int, int> metrics;
    UINT doubleClickTime = kDoubleClickTime;
};

// The object is allocated once and never deleted, so it stays usable while static destructors run.
Overrides& overrides()
{
    static Overrides* o = new Overrides;
    return *o;
}

// Leaves `value` untouched when there is no override. The lock is released on return, so callers
// may go on to fixedMetric, which takes the same non-recursive mutex again.
bool overridden(int index, int& value)
{
    Overrides& o = overrides();
    std::lock_guard lock(o.mutex);
    auto it = o.metrics.find(index);
    if (it == o.metrics.end())
        return false;
    value = it->second;
    return true;
}

// Falls back to the first monitor when none is marked primary. The list must not be empty, and the
// result refers into it, so the list has to outlive the reference.
const MonitorDescription& primaryOf(const std::vector<MonitorDescription>& monitors)
{
    for (const auto& m : monitors)
        if (m.primary)
            return m;
    return monitors.front();
}

// The bounding box of the monitors, which may start at negative coordinates: monitors spanning 0
// to 1920 and -1280 to 0 give left -1280 and right 1920. Needs at least one monitor.
RECT virtualScreen(const std::vector<MonitorDescription>& monitors)
{
    RECT all{std::numeric_limits<LONG>::max(), std::numeric_limits<LONG>::max(),
             std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::min()};
    for (const auto& m : monitors) {
        all.left = std::min(all.left, m.monitor.left);
        all.top = std::min(all.top, m.monitor.top);
        all.right = std::max(all.right, m.monitor.right);
        all.bottom = std::max(all.bottom, m.monitor.bottom);
    }
    return all;
}

} // namespace

// An index in neither the overrides nor the table gives 0. That includes the monitor-dependent
// ones such as SM_CXSCREEN, which have to be asked of GetSystemMetrics.
int fixedMetric(int index)
{
    int value = 0;
    if (overridden(index, value))
        return value;
    for (const FixedMetric& m : kFixedMetrics)
        if (m.index == index)
            return m.value;
    return 0;
}

// Any index can be overridden, also a monitor-dependent one. Overriding a table metric carries
// into the values derived from it: a new SM_CYCAPTION also changes SM_CYFULLSCREEN.
void setMetricOverride(int index, int value)
{
    Overrides& o = overrides();
    std::lock_guard lock(o.mutex);
    o.metrics[index] = value;
}

void setDoubleClickTimeOverride(UINT milliseconds)
{
    Overrides& o = overrides();
    std::lock_guard lock(o.mutex);
    o.doubleClickTime = milliseconds;
}

void clearMetricOverrides()
{
    Overrides& o = overrides();
    std::lock_guard lock(o.mutex);
    o.metrics.clear();
    o.doubleClickTime = kDoubleClickTime;
}

// The monitor list is a temporary that lives until the end of the return statement, long enough
// for the RECT to be copied out. Metric overrides have no effect here.
RECT primaryMonitorRect()
{
    return primaryOf(currentMonitors()).monitor;
}

RECT primaryWorkArea()
{
    return primaryOf(currentMonitors()).work;
}

} // namespace detail

using namespace detail;

int GetSystemMetrics(int index)
{
    int value = 0;
    if (overridden(index, value))
        return value;
    switch (index) {
    case SM_CXSCREEN:
    case SM_CYSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CYFULLSCREEN:
    case SM_CXMAXIMIZED:
    case SM_CYMAXIMIZED: {
        // Kept in a local because `primary`, `screen` and `work` below are references into it.
        const auto monitors = currentMonitors();
        const MonitorDescription& primary = primaryOf(monitors);
        const RECT& screen = primary.monitor;
        const RECT& work = primary.work;
        switch (index) {
        case SM_CXSCREEN:
            return screen.right - screen.left;
        case SM_CYSCREEN:
            return screen.bottom - screen.top;
        case SM_CXFULLSCREEN:
            return work.right - work.left;
        case SM_CYFULLSCREEN:
            // The work area less one caption: a height of 1040 gives 1040 - 23 = 1017.
            return work.bottom - work.top - fixedMetric(SM_CYCAPTION);
        case SM_CXMAXIMIZED:
            // A maximised window hangs its sizing frame over both sides, so a work area 1920 wide
            // gives 1920 + 2 * 4 = 1928.
            return work.right - work.left + 2 * fixedMetric(SM_CXSIZEFRAME);
        default:
            return work.bottom - work.top + 2 * fixedMetric(SM_CYSIZEFRAME);
        }
    }
    case SM_XVIRTUALSCREEN:
    case SM_YVIRTUALSCREEN:
    case SM_CXVIRTUALSCREEN:
    case SM_CYVIRTUALSCREEN:
    case SM_CXMAXTRACK:
    case SM_CYMAXTRACK: {
        const RECT all = virtualScreen(currentMonitors());
        switch (index) {
        case SM_XVIRTUALSCREEN:
            return all.left;
        case SM_YVIRTUALSCREEN:
            return all.top;
        case SM_CXVIRTUALSCREEN:
            return all.right - all.left;
        case SM_CYVIRTUALSCREEN:
            return all.bottom - all.top;
        case SM_CXMAXTRACK:
            // Frame and edge on both sides of the whole desktop: 1920 + 2 * (4 + 2) = 1932.
            return all.right - all.left + 2 * (fixedMetric(SM_CXSIZEFRAME) + fixedMetric(SM_CXEDGE));
        default:
            return all.bottom - all.top + 2 * (fixedMetric(SM_CYSIZEFRAME) + fixedMetric(SM_CYEDGE));
        }
    }
    case SM_CMONITORS:
        return static_cast<int>(currentMonitors().size());
    default:
        return fixedMetric(index);
    }
}

UINT GetDoubleClickTime()
{
    Overrides& o = overrides();
    std::lock_guard lock(o.mutex);
    return o.doubleClickTime;
}

// The second and fourth arguments are ignored. An unknown action is refused before `param` is
// looked at, so it reports ERROR_INVALID_SPI_VALUE even with a null pointer.
BOOL SystemParametersInfoW(UINT action, UINT, LPVOID param, UINT)
{
    UINT value = 0;
    switch (action) {
    case SPI_GETWORKAREA:
        if (!param) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // Asked after the null check, so a null `param` reports ERROR_INVALID_PARAMETER even when
        // a failure has been requested.
        if (const DWORD code = requestedFailure("SystemParametersInfoW", u"SPI_GETWORKAREA")) {
            SetLastError(code);
            return FALSE;
        }
        *static_cast<RECT*>(param) = primaryWorkArea();
        return TRUE;
    case SPI_GETMOUSEHOVERWIDTH:
    case SPI_GETMOUSEHOVERHEIGHT:
        value = 4;
        break;
    case SPI_GETMOUSEHOVERTIME:
        value = 400;
        break;
    case SPI_GETWHEELSCROLLLINES:
    case SPI_GETWHEELSCROLLCHARS:
        value = 3;
        break;
    default:
        SetLastError(ERROR_INVALID_SPI_VALUE);
        return FALSE;
    }
    // The actions that reach this point all write one UINT, so `param` must point to room for
    // that.
    if (!param) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *static_cast<UINT*>(param) = value;
    return TRUE;
}

} // namespace winapi
