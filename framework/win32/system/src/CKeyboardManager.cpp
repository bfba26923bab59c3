/*
 * Translates between the framework's key codes, Windows virtual keys and readable key names, and
 * reports whether a key is down. The constructor fills four lookup maps through addKey, and the
 * other methods only read them. Characters have positive codes equal to their character value,
 * other keys mostly negative ones, and 0 stands for no key. Key state comes from two functions
 * handed to the constructor, which take virtual keys, so each query translates its code first.
 */
#include "orvo/win32/CKeyboardManager.h"

#include <cstdio>

namespace orvo::win32 {

using namespace winapi;

namespace {

struct KeyEntry {
    std::int32_t code;
    std::int32_t virtualKey;
    const char* name;
};

// Codes and virtual keys must each stay unique, since both serve as lookup keys. The negative
// codes here cover -1 to -21 and -60 to -77, which leaves -31 to -54 free for the function keys
// added in the constructor.
constexpr KeyEntry kKeyTable[] = {
    {8, VK_BACK, "Backspace"},
    {9, VK_TAB, "Tab"},
    {27, VK_ESCAPE, "Escape"},
    {32, VK_SPACE, "Space"},
    {-1, VK_RETURN, "Enter"},
    {-2, VK_CONTROL, "Control"},
    {-3, VK_SHIFT, "Shift"},
    {-4, VK_MENU, "Alt"},
    {-5, VK_PAUSE, "Pause"},
    {-6, VK_NEXT, "PageDown"},
    {-7, VK_PRIOR, "PageUp"},
    {-8, VK_END, "End"},
    {-9, VK_HOME, "Home"},
    {-10, VK_LEFT, "LeftArrow"},
    {-11, VK_RIGHT, "RightArrow"},
    {-12, VK_UP, "UpArrow"},
    {-13, VK_DOWN, "DownArrow"},
    {-14, VK_INSERT, "Insert"},
    {-15, VK_DELETE, "Delete"},
    {-18, VK_OEM_PLUS, "Add"},
    {-19, VK_OEM_MINUS, "Subtract"},
    {-20, VK_ADD, "NumpadAdd"},
    {-21, VK_SUBTRACT, "NumpadSubtract"},
    {-16, VK_APPS, "Applications"},
    {-17, VK_SLEEP, "Sleep"},
    {-60, VK_BROWSER_BACK, "BrowserBack"},
    {-61, VK_BROWSER_FORWARD, "BrowserForward"},
    {-62, VK_BROWSER_REFRESH, "BrowserRefresh"},
    {-63, VK_BROWSER_STOP, "BrowserStop"},
    {-64, VK_BROWSER_SEARCH, "BrowserSearch"},
    {-65, VK_BROWSER_FAVORITES, "Favorites"},
    {-66, VK_BROWSER_HOME, "BrowserHome"},
    {-67, VK_VOLUME_MUTE, "VolumeMute"},
    {-68, VK_VOLUME_DOWN, "VolumeDown"},
    {-69, VK_VOLUME_UP, "VolumeUp"},
    {-70, VK_MEDIA_NEXT_TRACK, "MediaNext"},
    {-71, VK_MEDIA_PREV_TRACK, "MediaPrev"},
    {-72, VK_MEDIA_STOP, "MediaStop"},
    {-73, VK_MEDIA_PLAY_PAUSE, "MediaPlayPause"},
    {-74, VK_LAUNCH_MAIL, "Mail"},
    {-75, VK_LAUNCH_MEDIA_SELECT, "MediaSelect"},
    {-76, VK_LAUNCH_APP1, "LaunchApp1"},
    {-77, VK_LAUNCH_APP2, "LaunchApp2"},
};

} // namespace

CKeyboardManager::CKeyboardManager(KeyStateFunction keyState, KeyStateFunction asyncKeyState)
    : m_keyState(keyState), m_asyncKeyState(asyncKeyState)
{
    for (const KeyEntry& key : kKeyTable) {
        addKey(key.code, key.virtualKey, String(key.name));
    }
    for (int n = 1; n <= 24; ++n) {
        // Four characters hold the longest name, "F24", and its terminator.
        char name[4];
        std::snprintf(name, sizeof(name), "F%d", n);
        // F1 gets code -31 and virtual key VK_F1; F24 gets -54 and VK_F1 + 23.
        addKey(-30 - n, VK_F1 + n - 1, String::fromLatin1Text(name));
    }
    for (int digit = '0'; digit <= '9'; ++digit) {
        // A null name keeps digits and letters out of the name maps; getKeyName and getKeyCode
        // derive their names from the character itself.
        addKey(digit, digit, String(null));
    }
    for (int letter = 'a'; letter <= 'z'; ++letter) {
        // The code is the lower-case letter, while Windows numbers letter keys by their capitals:
        // 'a' is code 97 and virtual key 65.
        addKey(letter, letter - 'a' + 'A', String(null));
    }
}

void CKeyboardManager::addKey(std::int32_t code, std::int32_t virtualKey, const String& name)
{
    m_codeByVirtualKey.put(virtualKey, code);
    m_virtualKeyByCode.put(code, virtualKey);
    if (!name->isNull()) {
        // Stored in lower case so that getKeyCode ignores case, while the map by code keeps the
        // spelling for display.
        m_codeByName.put(name.toLowerCase(), code);
        m_nameByCode.put(code, name);
    }
}

bool CKeyboardManager::isKeyDown(std::int32_t code)
{
    std::int32_t virtualKey = virtualKeyFromKey(code);
    // The state function sets the top bit of its signed result for a pressed key, which makes it
    // negative. A code without a virtual key counts as not pressed.
    return virtualKey != 0 && m_keyState(virtualKey) < 0;
}

bool CKeyboardManager::isKeyDownAsync(std::int32_t code)
{
    std::int32_t virtualKey = virtualKeyFromKey(code);
    return virtualKey != 0 && m_asyncKeyState(virtualKey) < 0;
}

String CKeyboardManager::getKeyName(std::int32_t code)
{
    if (code == 0) {
        return String();
    }
    // The named keys must be tried before the character fallback: code 32 gives "Space" rather
    // than a blank, while 97 has no entry and gives "a".
    if (auto* node = m_nameByCode.find(code)) {
        return node->value;
    }
    if (code > 0) {
        char32_t character = static_cast<char32_t>(code);
        return String::fromUTF32(&character, 1);
    }
    // A negative code without a table entry has no character to fall back on.
    return String(null);
}

std::int32_t CKeyboardManager::getKeyCode(const String& name)
{
    String lower = name.toLowerCase();
    if (auto* node = m_codeByName.find(lower)) {
        return node->value;
    }
    // An unlisted single character is its own code, so "A" becomes 97. Such a code need not have a
    // virtual key, in which case isKeyDown returns false for it.
    if (lower->getLength() == 1) {
        return static_cast<std::int32_t>(lower->charAt(0));
    }
    return 0;
}

std::int32_t CKeyboardManager::keyFromVirtualKey(std::int32_t virtualKey)
{
    auto* node = m_codeByVirtualKey.find(virtualKey);
    return node ? node->value : 0;
}

std::int32_t CKeyboardManager::virtualKeyFromKey(std::int32_t code)
{
    auto* node = m_virtualKeyByCode.find(code);
    return node ? node->value : 0;
}

} // namespace orvo::win32
