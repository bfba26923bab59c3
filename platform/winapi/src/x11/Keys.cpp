// X keys to Windows keys: the virtual key from the key's level-0 keysym (the
// key labelled "A" is 'A' whatever the modifiers), the set-1 scan code from
// the evdev keycode, the characters from what the keymap typed.

#include "x11/X11Backend.h"

#include <X11/keysym.h>

#include <algorithm>
#include <array>

namespace winapi::x11::detail {
namespace {

struct KeysymKey {
    unsigned long keysym;
    int virtualKey;
};

// Keysyms that are not letters, digits or function keys, sorted by keysym.
constexpr KeysymKey kKeys[] = {
    {XK_space, VK_SPACE},
    {XK_apostrophe, VK_OEM_7},
    {XK_comma, VK_OEM_COMMA},
    {XK_minus, VK_OEM_MINUS},
    {XK_period, VK_OEM_PERIOD},
    {XK_slash, VK_OEM_2},
    {XK_semicolon, VK_OEM_1},
    {XK_equal, VK_OEM_PLUS},
    {XK_bracketleft, VK_OEM_4},
    {XK_backslash, VK_OEM_5},
    {XK_bracketright, VK_OEM_6},
    {XK_grave, VK_OEM_3},
    {XK_ISO_Left_Tab, VK_TAB},
    {XK_BackSpace, VK_BACK},
    {XK_Tab, VK_TAB},
    {XK_Return, VK_RETURN},
    {XK_Pause, VK_PAUSE},
    {XK_Scroll_Lock, VK_SCROLL},
    {XK_Sys_Req, VK_SNAPSHOT},
    {XK_Escape, VK_ESCAPE},
    {XK_Home, VK_HOME},
    {XK_Left, VK_LEFT},
    {XK_Up, VK_UP},
    {XK_Right, VK_RIGHT},
    {XK_Down, VK_DOWN},
    {XK_Prior, VK_PRIOR},
    {XK_Next, VK_NEXT},
    {XK_End, VK_END},
    {XK_Print, VK_SNAPSHOT},
    {XK_Insert, VK_INSERT},
    {XK_Menu, VK_APPS},
    {XK_Num_Lock, VK_NUMLOCK},
    {XK_KP_Enter, VK_RETURN},
    {XK_KP_Home, VK_HOME},
    {XK_KP_Left, VK_LEFT},
    {XK_KP_Up, VK_UP},
    {XK_KP_Right, VK_RIGHT},
    {XK_KP_Down, VK_DOWN},
    {XK_KP_Prior, VK_PRIOR},
    {XK_KP_Next, VK_NEXT},
    {XK_KP_End, VK_END},
    {XK_KP_Insert, VK_INSERT},
    {XK_KP_Delete, VK_DELETE},
    {XK_KP_Multiply, VK_MULTIPLY},
    {XK_KP_Add, VK_ADD},
    {XK_KP_Subtract, VK_SUBTRACT},
    {XK_KP_Decimal, VK_DECIMAL},
    {XK_KP_Divide, VK_DIVIDE},
    {XK_Shift_L, VK_LSHIFT},
    {XK_Shift_R, VK_RSHIFT},
    {XK_Control_L, VK_LCONTROL},
    {XK_Control_R, VK_RCONTROL},
    {XK_Caps_Lock, VK_CAPITAL},
    {XK_Meta_L, VK_LMENU},
    {XK_Meta_R, VK_RMENU},
    {XK_Alt_L, VK_LMENU},
    {XK_Alt_R, VK_RMENU},
    {XK_Super_L, VK_LWIN},
    {XK_Super_R, VK_RWIN},
    {XK_Delete, VK_DELETE},
};

static_assert(std::is_sorted(std::begin(kKeys), std::end(kKeys),
                             [](const KeysymKey& a, const KeysymKey& b) { return a.keysym < b.keysym; }));

// Evdev codes above the set-1 block that the block does not cover: the
// extended keys and their set-1 codes.
struct ExtendedCode {
    unsigned int evdev;
    WORD scanCode;
};
constexpr ExtendedCode kExtended[] = {
    {96, 0x1C},  // keypad Enter
    {97, 0x1D},  // right Control
    {98, 0x35},  // keypad Divide
    {99, 0x37},  // Print
    {100, 0x38}, // right Alt
    {102, 0x47}, // Home
    {103, 0x48}, // Up
    {104, 0x49}, // Page Up
    {105, 0x4B}, // Left
    {106, 0x4D}, // Right
    {107, 0x4F}, // End
    {108, 0x50}, // Down
    {109, 0x51}, // Page Down
    {110, 0x52}, // Insert
    {111, 0x53}, // Delete
    {125, 0x5B}, // left Super
    {126, 0x5C}, // right Super
    {127, 0x5D}, // Menu
};

int virtualKeyOf(unsigned long keysym)
{
    if (keysym >= XK_a && keysym <= XK_z)
        return static_cast<int>('A' + (keysym - XK_a));
    if (keysym >= XK_A && keysym <= XK_Z)
        return static_cast<int>('A' + (keysym - XK_A));
    if (keysym >= XK_0 && keysym <= XK_9)
        return static_cast<int>('0' + (keysym - XK_0));
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9)
        return VK_NUMPAD0 + static_cast<int>(keysym - XK_KP_0);
    if (keysym >= XK_F1 && keysym <= XK_F24)
        return VK_F1 + static_cast<int>(keysym - XK_F1);
    const auto* end = std::end(kKeys);
    const auto* it = std::lower_bound(std::begin(kKeys), end, keysym,
                                      [](const KeysymKey& k, unsigned long s) { return k.keysym < s; });
    return it != end && it->keysym == keysym ? it->virtualKey : 0;
}

} // namespace

KeyCode keyOf(unsigned long levelZeroKeysym, unsigned int keycode)
{
    KeyCode key;
    key.virtualKey = virtualKeyOf(levelZeroKeysym);
    const unsigned int evdev = keycode >= 8 ? keycode - 8 : 0;
    if (evdev == 119) { // Pause: the set-1 code of its Ctrl+Num Lock sequence
        key.scanCode = 0x45;
    } else if (evdev >= 1 && evdev <= 88) {
        key.scanCode = static_cast<WORD>(evdev);
    } else {
        for (const ExtendedCode& e : kExtended)
            if (e.evdev == evdev) {
                key.scanCode = e.scanCode;
                key.extended = true;
            }
    }
    return key;
}

std::u16string typedText(unsigned long keysym, const char* latin1, int length)
{
    std::u16string text;
    // Keysyms beyond Latin-1 carry their code point.
    if (keysym >= 0x01000100 && keysym <= 0x0110FFFF) {
        const char32_t c = static_cast<char32_t>(keysym - 0x01000000);
        if (c < 0x10000) {
            text += static_cast<char16_t>(c);
        } else {
            text += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            text += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
        return text;
    }
    for (int i = 0; i < length; ++i)
        text += static_cast<char16_t>(static_cast<unsigned char>(latin1[i]));
    return text;
}

} // namespace winapi::x11::detail
