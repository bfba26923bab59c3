// Monitors and key state for the USER32 stand-in, taken from GDK. GDK may only
// be called on the GUI thread, so other threads read what the GUI thread saw
// last; key state on X11 comes from a private connection that any thread may use.

#include "winapi/glib/GdkProviders.h"

#include "base/KernelObject.h"
#include "user32/DisplayProvider.h"
#include "winapi/user32/input.h"
#include "winapi/x11/Backend.h"

#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_X11
#include <X11/XF86keysym.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>
#endif

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace winapi::glib {
namespace {

// One row of the table below. A key counts as down when either of its keysyms is held, so VK_SHIFT
// answers for both shift keys while VK_LSHIFT has the left one alone.
struct Keysyms {
    int virtualKey;
    unsigned long first;
    unsigned long second; // 0: none
};

#ifdef GDK_WINDOWING_X11
// Virtual keys to the keysyms that produce them. Digits and letters are added
// by keysymsOf.
const Keysyms kKeysyms[] = {
    {VK_BACK, XK_BackSpace, 0},
    {VK_TAB, XK_Tab, XK_ISO_Left_Tab},
    {VK_RETURN, XK_Return, XK_KP_Enter},
    {VK_SHIFT, XK_Shift_L, XK_Shift_R},
    {VK_CONTROL, XK_Control_L, XK_Control_R},
    {VK_MENU, XK_Alt_L, XK_Alt_R},
    {VK_LSHIFT, XK_Shift_L, 0},
    {VK_RSHIFT, XK_Shift_R, 0},
    {VK_LCONTROL, XK_Control_L, 0},
    {VK_RCONTROL, XK_Control_R, 0},
    {VK_LMENU, XK_Alt_L, 0},
    {VK_RMENU, XK_Alt_R, 0},
    {VK_PAUSE, XK_Pause, 0},
    {VK_CAPITAL, XK_Caps_Lock, 0},
    {VK_ESCAPE, XK_Escape, 0},
    {VK_SPACE, XK_space, 0},
    {VK_PRIOR, XK_Prior, XK_KP_Prior},
    {VK_NEXT, XK_Next, XK_KP_Next},
    {VK_END, XK_End, XK_KP_End},
    {VK_HOME, XK_Home, XK_KP_Home},
    {VK_LEFT, XK_Left, XK_KP_Left},
    {VK_UP, XK_Up, XK_KP_Up},
    {VK_RIGHT, XK_Right, XK_KP_Right},
    {VK_DOWN, XK_Down, XK_KP_Down},
    {VK_INSERT, XK_Insert, XK_KP_Insert},
    {VK_DELETE, XK_Delete, XK_KP_Delete},
    {VK_LWIN, XK_Super_L, 0},
    {VK_RWIN, XK_Super_R, 0},
    {VK_APPS, XK_Menu, 0},
    {VK_SLEEP, XF86XK_Sleep, 0},
    {VK_MULTIPLY, XK_KP_Multiply, 0},
    {VK_ADD, XK_KP_Add, 0},
    {VK_SUBTRACT, XK_KP_Subtract, 0},
    {VK_DECIMAL, XK_KP_Decimal, 0},
    {VK_DIVIDE, XK_KP_Divide, 0},
    {VK_NUMLOCK, XK_Num_Lock, 0},
    {VK_SCROLL, XK_Scroll_Lock, 0},
    {VK_BROWSER_BACK, XF86XK_Back, 0},
    {VK_BROWSER_FORWARD, XF86XK_Forward, 0},
    {VK_BROWSER_REFRESH, XF86XK_Refresh, 0},
    {VK_BROWSER_STOP, XF86XK_Stop, 0},
    {VK_BROWSER_SEARCH, XF86XK_Search, 0},
    {VK_BROWSER_FAVORITES, XF86XK_Favorites, 0},
    {VK_BROWSER_HOME, XF86XK_HomePage, 0},
    {VK_VOLUME_MUTE, XF86XK_AudioMute, 0},
    {VK_VOLUME_DOWN, XF86XK_AudioLowerVolume, 0},
    {VK_VOLUME_UP, XF86XK_AudioRaiseVolume, 0},
    {VK_MEDIA_NEXT_TRACK, XF86XK_AudioNext, 0},
    {VK_MEDIA_PREV_TRACK, XF86XK_AudioPrev, 0},
    {VK_MEDIA_STOP, XF86XK_AudioStop, 0},
    {VK_MEDIA_PLAY_PAUSE, XF86XK_AudioPlay, 0},
    {VK_LAUNCH_MAIL, XF86XK_Mail, 0},
    {VK_LAUNCH_MEDIA_SELECT, XF86XK_AudioMedia, 0},
    {VK_LAUNCH_APP1, XF86XK_Launch0, 0},
    {VK_LAUNCH_APP2, XF86XK_Launch1, 0},
    {VK_OEM_PLUS, XK_equal, XK_plus},
    {VK_OEM_COMMA, XK_comma, 0},
    {VK_OEM_MINUS, XK_minus, 0},
    {VK_OEM_PERIOD, XK_period, 0},
};

// Tries the ranges that can be computed first and then searches kKeysyms. A virtual key found in
// neither gives an empty list, which provideKeyState reports as not down.
std::vector<unsigned long> keysymsOf(int vk)
{
    // Digits have the same number as virtual key, character and keysym: '5' is 0x35 in all three.
    if (vk >= '0' && vk <= '9')
        return {static_cast<unsigned long>(vk)};
    // Letters map to the lower-case keysym, the one an unshifted key produces: 'C' gives 0x43 -
    // 0x41 + 0x61 = 0x63, which is XK_c.
    if (vk >= 'A' && vk <= 'Z')
        return {static_cast<unsigned long>(vk - 'A' + XK_a)};
    // Both sides number the keypad digits in a row, so the offset carries over: VK_NUMPAD3 becomes
    // XK_KP_0 + 3. The function keys below work the same way, VK_F5 giving XK_F1 + 4.
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
        return {static_cast<unsigned long>(XK_KP_0 + vk - VK_NUMPAD0)};
    if (vk >= VK_F1 && vk <= VK_F24)
        return {static_cast<unsigned long>(XK_F1 + vk - VK_F1)};
    for (const Keysyms& k : kKeysyms)
        if (k.virtualKey == vk)
            return k.second ? std::vector<unsigned long>{k.first, k.second}
                            : std::vector<unsigned long>{k.first};
    return {};
}
#endif

// What the two providers share. Calls on the GUI thread refresh it before they read; calls on
// other threads read the last snapshot. The fields are read and written under the mutex.
struct GdkState {
    // Recursive: GDK may emit a monitor signal while it is being asked.
    std::recursive_mutex mutex;
    // The thread that called installGdkProviders; calls into GDK from the providers are limited to
    // it.
    DWORD guiThread = 0;
    // Holds a reference of ours. Null means that the providers are not installed.
    GdkDisplay* display = nullptr;
    // Both handler ids are kept so that removeGdkProviders can disconnect exactly these handlers.
    gulong addedHandler = 0;
    gulong removedHandler = 0;
    std::vector<detail::MonitorDescription> monitors; // as the GUI thread saw them last
    // Stands in for real key state when there is no keyConnection.
    GdkModifierType modifiers = GdkModifierType(0);
    bool capsLock = false;
    bool numLock = false;
    bool scrollLock = false;
#ifdef GDK_WINDOWING_X11
    Display* keyConnection = nullptr; // ours, used under the mutex from any thread
#endif
};

// Allocated once and not freed, so a thread that still asks during process exit finds a live
// mutex.
GdkState& gdkState()
{
    static GdkState* state = new GdkState;
    return *state;
}

// On the GUI thread.
std::vector<detail::MonitorDescription> queryMonitors(GdkDisplay* display)
{
    std::vector<detail::MonitorDescription> monitors;
    GdkScreen* screen = gdk_display_get_default_screen(display);
    GdkVisual* visual = screen ? gdk_screen_get_system_visual(screen) : nullptr;
    // Without a screen or visual to ask, 24 bits per pixel are reported.
    const int depth = visual ? gdk_visual_get_depth(visual) : 24;
    const int count = gdk_display_get_n_monitors(display);
    for (int i = 0; i < count; ++i) {
        GdkMonitor* monitor = gdk_display_get_monitor(display, i);
        // A monitor that is gone by now is skipped, but its index stays used: if the second of
        // three is missing, the others are still DISPLAY1 and DISPLAY3.
        if (!monitor)
            continue;
        GdkRectangle geometry{};
        GdkRectangle work{};
        gdk_monitor_get_geometry(monitor, &geometry);
        gdk_monitor_get_workarea(monitor, &work);
        detail::MonitorDescription m;
        // RECT wants the right and bottom edges, which lie just outside the area: x 1920 with
        // width 1280 gives left 1920 and right 3200.
        m.monitor = RECT{geometry.x, geometry.y, geometry.x + geometry.width, geometry.y + geometry.height};
        m.work = RECT{work.x, work.y, work.x + work.width, work.y + work.height};
        m.primary = gdk_monitor_is_primary(monitor);
        m.bitsPerPixel = depth;
        // 96 is the Windows resolution at 100 percent, so a scale factor of 2 gives 192. The lower
        // bound of 1 keeps the result from becoming zero.
        m.dotsPerInch = 96 * std::max(1, gdk_monitor_get_scale_factor(monitor));
        m.widthMm = gdk_monitor_get_width_mm(monitor);
        m.heightMm = gdk_monitor_get_height_mm(monitor);
        // With the escapes resolved the first monitor is \\.\DISPLAY1. The text is plain ASCII, so
        // the next line can convert it character by character.
        const std::string name = "\\\\.\\DISPLAY" + std::to_string(i + 1);
        m.device.assign(name.begin(), name.end());
        monitors.push_back(m);
    }
    return monitors;
}

// On the GUI thread, under the mutex.
void refreshLocked(GdkState& state)
{
    // The list is replaced as a whole, so monitors that were unplugged disappear from it. If there
    // is no keymap, the modifiers and lock flags keep their earlier values.
    state.monitors = queryMonitors(state.display);
    GdkKeymap* keymap = gdk_keymap_get_for_display(state.display);
    if (keymap) {
        state.modifiers = static_cast<GdkModifierType>(gdk_keymap_get_modifier_state(keymap));
        state.capsLock = gdk_keymap_get_caps_lock_state(keymap);
        state.numLock = gdk_keymap_get_num_lock_state(keymap);
        state.scrollLock = gdk_keymap_get_scroll_lock_state(keymap);
    }
}

// Serves both signals. It ignores which monitor came or went and reads all of them again, which
// keeps the snapshot current for other threads even if the GUI thread asks for nothing.
void onMonitorsChanged(GdkDisplay*, GdkMonitor*, gpointer)
{
    GdkState& state = gdkState();
    std::lock_guard lock(state.mutex);
    if (state.display)
        refreshLocked(state);
}

// Returns a copy made under the mutex, so the caller can use it while the GUI thread replaces the
// list. Before installation and after removal the list is empty.
std::vector<detail::MonitorDescription> provideMonitors()
{
    GdkState& state = gdkState();
    std::lock_guard lock(state.mutex);
    if (state.display && detail::currentThreadId() == state.guiThread)
        refreshLocked(state);
    return state.monitors;
}

// The masks do not tell left from right, so VK_LSHIFT and VK_RSHIFT both read as down while either
// shift is held. Alt is taken to be Mod1. Keys without a mask, such as letters, read as up.
bool modifierDown(GdkModifierType modifiers, int vk)
{
    switch (vk) {
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT:
        return modifiers & GDK_SHIFT_MASK;
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL:
        return modifiers & GDK_CONTROL_MASK;
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU:
        return modifiers & GDK_MOD1_MASK;
    case VK_LBUTTON:
        return modifiers & GDK_BUTTON1_MASK;
    // X and GDK count the middle button as 2 and the right one as 3.
    case VK_MBUTTON:
        return modifiers & GDK_BUTTON2_MASK;
    case VK_RBUTTON:
        return modifiers & GDK_BUTTON3_MASK;
    default:
        return false;
    }
}

// Combines two sources: the toggle state comes from the snapshot, the down state from the X server
// if keyConnection is open and from the modifier masks otherwise. Without a display the default
// KeyState is returned.
detail::KeyState provideKeyState(int vk)
{
    GdkState& state = gdkState();
    std::lock_guard lock(state.mutex);
    detail::KeyState result;
    if (!state.display)
        return result;
    if (detail::currentThreadId() == state.guiThread)
        refreshLocked(state);
    result.toggled = (vk == VK_CAPITAL && state.capsLock) || (vk == VK_NUMLOCK && state.numLock) ||
                     (vk == VK_SCROLL && state.scrollLock);
#ifdef GDK_WINDOWING_X11
    if (state.keyConnection) {
        // Mouse buttons are not part of the keyboard map, so they are read from the pointer's
        // mask. XQueryPointer needs room for all its results although just the mask is used.
        if (vk == VK_LBUTTON || vk == VK_MBUTTON || vk == VK_RBUTTON) {
            Window root, child;
            int rootX, rootY, x, y;
            unsigned int mask = 0;
            XQueryPointer(state.keyConnection, DefaultRootWindow(state.keyConnection), &root, &child, &rootX,
                          &rootY, &x, &y, &mask);
            const unsigned int bit = vk == VK_LBUTTON   ? Button1Mask
                                     : vk == VK_MBUTTON ? Button2Mask
                                                        : Button3Mask;
            result.down = (mask & bit) != 0;
            return result;
        }
        // One bit for each of 256 keycodes. Keycode 38, for example, is bit 6 of byte 4, since 38
        // / 8 = 4 and 38 % 8 = 6.
        char keys[32] = {};
        XQueryKeymap(state.keyConnection, keys);
        for (unsigned long keysym : keysymsOf(vk)) {
            // Zero means that no key on this keyboard produces the keysym; it must not be looked
            // up as a keycode.
            const KeyCode code = XKeysymToKeycode(state.keyConnection, keysym);
            if (code && (keys[code / 8] & (1 << (code % 8))))
                result.down = true;
        }
        return result;
    }
#endif
    // Reached without an X connection, for example on Wayland.
    result.down = modifierDown(state.modifiers, vk);
    return result;
}

} // namespace

// Must be called on the GUI thread, because the calling thread is recorded as such. The state is
// filled before the providers are set, so their first caller on any thread finds a snapshot.
// Without a default display it returns false and leaves an earlier installation in place.
bool installGdkProviders()
{
    GdkDisplay* display = gdk_display_get_default();
    if (!display)
        return false;
    // A repeated installation would otherwise leave the old handlers, display reference and key
    // connection behind.
    removeGdkProviders();
    {
        GdkState& state = gdkState();
        std::lock_guard lock(state.mutex);
        state.display = GDK_DISPLAY(g_object_ref(display));
        state.guiThread = detail::currentThreadId();
        state.addedHandler =
            g_signal_connect(display, "monitor-added", G_CALLBACK(onMonitorsChanged), nullptr);
        state.removedHandler =
            g_signal_connect(display, "monitor-removed", G_CALLBACK(onMonitorsChanged), nullptr);
#ifdef GDK_WINDOWING_X11
        // If this connection cannot be opened the pointer stays null and provideKeyState falls
        // back to the modifier masks.
        if (GDK_IS_X11_DISPLAY(display))
            state.keyConnection = XOpenDisplay(gdk_display_get_name(display));
#endif
        refreshLocked(state);
    }
    detail::setDisplayProvider(provideMonitors);
    detail::setKeyStateProvider(provideKeyState);
    return true;
}

// Can be called when nothing is installed. The providers are unset first to turn new callers away;
// one that is already inside either finishes before the mutex is taken here or then finds a null
// display.
void removeGdkProviders()
{
    detail::setDisplayProvider(nullptr);
    detail::setKeyStateProvider(nullptr);
    GdkState& state = gdkState();
    std::lock_guard lock(state.mutex);
    if (!state.display)
        return;
    // The handlers go while our reference still keeps the display alive.
    g_signal_handler_disconnect(state.display, state.addedHandler);
    g_signal_handler_disconnect(state.display, state.removedHandler);
    g_object_unref(state.display);
    state.display = nullptr;
    state.monitors.clear();
#ifdef GDK_WINDOWING_X11
    // Closed under the mutex, so no other thread can be in the middle of a query on it.
    if (state.keyConnection)
        XCloseDisplay(state.keyConnection);
    state.keyConnection = nullptr;
#endif
}

// Succeeds just when GDK runs on X11 and x11::install() does. On another windowing system it
// returns false.
bool installDisplayBackend()
{
    GdkDisplay* display = gdk_display_get_default();
    if (!display)
        return false;
#ifdef GDK_WINDOWING_X11
    if (GDK_IS_X11_DISPLAY(display))
        return x11::install();
#endif
    // std::exchange returns the old value, so the message is logged on the first such call and not
    // again.
    static bool told = false;
    if (!std::exchange(told, true))
        g_message("the toolkit does not run on X11 (set GDK_BACKEND=x11): our windows stay off-screen");
    return false;
}

void removeDisplayBackend()
{
    x11::uninstall();
}

} // namespace winapi::glib
