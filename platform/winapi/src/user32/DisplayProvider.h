#pragma once
// Internal: where monitors and key state come from. The GUI glue installs
// providers that ask the display server; without them there is one fixed
// monitor and no key is down.

#include "winapi/user32/window.h"

#include <functional>
#include <string>
#include <vector>

namespace winapi::detail {

struct MonitorDescription {
    RECT monitor;
    RECT work;
    bool primary;
    int bitsPerPixel;
    int dotsPerInch;
    int widthMm;
    int heightMm;
    std::u16string device;
};

// Called afresh by every monitor query, from any thread, without USER32 locks held.
using DisplayProvider = std::function<std::vector<MonitorDescription>()>;
// Null restores the built-in single monitor.
void setDisplayProvider(DisplayProvider provider);
// The monitors, never empty, exactly one of them primary.
std::vector<MonitorDescription> currentMonitors();
// The built-in monitor: 1920x1080, 24 bits per pixel, 96 dpi.
MonitorDescription defaultMonitor();

struct KeyState {
    bool down = false;
    bool toggled = false;
};
// Called from any thread with a virtual-key code.
using KeyStateProvider = std::function<KeyState(int virtualKey)>;
// Null: no key is down.
void setKeyStateProvider(KeyStateProvider provider);

} // namespace winapi::detail
