// Keys from the display: the keysym table, scan codes, typed text,
// modifiers, auto-repeat and the extended keys.

#include "X11Tests.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

namespace x11test {
namespace {

using winapi::x11::detail::keyOf;

// Keys are tested at two levels. The plain tests call keyOf and typedText directly with keysyms
// and keycodes; those on X11KeyTest inject keys at the server and look at the messages that reach
// one focused window. That fixture's handler gathers characters in m_text, presses with their key
// state in m_downs and releases per virtual key in m_ups. The tests wait for a late effect of the
// input, such as a release or the typed text, before they examine the presses.
TEST(X11Keys, KeysymsAndKeycodesMapToVirtualKeysAndScanCodes)
{
    struct Case {
        unsigned long keysym;
        unsigned keycode; // evdev + 8
        int virtualKey;
        // For letters, digits and punctuation this is the keycode less 8: 38 gives 30, which is
        // 0x1E. Extended keys differ: keypad Enter has keycode 104 but shares 0x1C with Return,
        // and the extended flag tells them apart.
        WORD scanCode;
        bool extended;
    };
    // Some rows share a keycode on purpose. Keycode 79 is VK_NUMPAD0 + 7 or VK_HOME depending on
    // the keysym, while its scan code stays 0x47.
    const Case cases[] = {
        {XK_a, 38, 'A', 0x1E, false},
        {XK_A, 38, 'A', 0x1E, false},
        {XK_1, 10, '1', 0x02, false},
        {XK_F1, 67, VK_F1, 0x3B, false},
        {XK_F12, 96, VK_F12, 0x58, false},
        {XK_F24, 202, VK_F24, 0, false},
        {XK_Return, 36, VK_RETURN, 0x1C, false},
        {XK_KP_Enter, 104, VK_RETURN, 0x1C, true},
        {XK_KP_Divide, 106, VK_DIVIDE, 0x35, true},
        {XK_KP_7, 79, VK_NUMPAD0 + 7, 0x47, false},
        {XK_KP_Home, 79, VK_HOME, 0x47, false},
        {XK_Home, 110, VK_HOME, 0x47, true},
        {XK_Left, 113, VK_LEFT, 0x4B, true},
        {XK_Delete, 119, VK_DELETE, 0x53, true},
        {XK_Control_R, 105, VK_RCONTROL, 0x1D, true},
        {XK_Alt_R, 108, VK_RMENU, 0x38, true},
        {XK_Shift_L, 50, VK_LSHIFT, 0x2A, false},
        {XK_Super_L, 133, VK_LWIN, 0x5B, true},
        {XK_Menu, 135, VK_APPS, 0x5D, true},
        {XK_semicolon, 47, VK_OEM_1, 0x27, false},
        {XK_equal, 21, VK_OEM_PLUS, 0x0D, false},
        {XK_comma, 59, VK_OEM_COMMA, 0x33, false},
        {XK_apostrophe, 48, VK_OEM_7, 0x28, false},
        {XK_Caps_Lock, 66, VK_CAPITAL, 0x3A, false},
        {XK_Print, 107, VK_SNAPSHOT, 0x37, true},
        {XK_Pause, 127, VK_PAUSE, 0x45, false},
        {XK_odiaeresis, 47, 0, 0x27, false}, // no virtual key of its own
    };
    for (const Case& c : cases) {
        const auto key = keyOf(c.keysym, c.keycode);
        EXPECT_EQ(key.virtualKey, c.virtualKey) << std::hex << c.keysym;
        EXPECT_EQ(key.scanCode, c.scanCode) << std::hex << c.keysym;
        EXPECT_EQ(key.extended, c.extended) << std::hex << c.keysym;
    }
}

TEST(X11Keys, TypedTextOfLatinAndUnicodeKeysyms)
{
    EXPECT_EQ(winapi::x11::detail::typedText(XK_a, "a", 1), u"a");
    EXPECT_EQ(winapi::x11::detail::typedText(XK_udiaeresis, "\xFC", 1), u"\u00FC");
    // A Unicode keysym is 0x01000000 plus the code point, so the text comes out even with no bytes
    // given. The next one, U+1F600, lies above U+FFFF and takes two UTF-16 units.
    EXPECT_EQ(winapi::x11::detail::typedText(0x010020AC, "", 0), u"\u20AC");
    EXPECT_EQ(winapi::x11::detail::typedText(0x0101F600, "", 0), u"\U0001F600");
}

class X11KeyTest : public X11Test {
protected:
    void SetUp() override
    {
        X11Test::SetUp();
        m_window = frame(100, 100, 300, 200, RGB(255, 255, 255));
        // The handler records and returns false, so default processing still takes place.
        handlers()[m_window] = [this](HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT&) {
            if (message == WM_CHAR)
                m_text += static_cast<char16_t>(wParam);
            // The key state is read while the message is being handled, because the keys may be up
            // again by the time a test looks.
            if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN)
                m_downs.push_back({static_cast<int>(wParam), lParam, GetKeyState(VK_SHIFT) < 0,
                                   (GetKeyState(VK_CAPITAL) & 1) != 0});
            if (message == WM_KEYUP || message == WM_SYSKEYUP)
                ++m_ups[static_cast<int>(wParam)];
            return false;
        };
        SetForegroundWindow(m_window);
        SetFocus(m_window);
        // Injected keys go to the window that has the server's input focus, so the fixture waits
        // until the server itself names ours.
        ASSERT_TRUE(waitFor([&] {
            ::Window focus = 0;
            int revert = 0;
            XGetInputFocus(m_display, &focus, &revert);
            return focus == xidOf(m_window);
        }));
    }

    struct Down {
        int key;
        LPARAM lParam;
        bool shift;
        bool capsLock;
    };
    HWND m_window = nullptr;
    std::u16string m_text;
    std::vector<Down> m_downs;
    std::map<int, int> m_ups;
};

TEST_F(X11KeyTest, TypedTextArrivesAsCharacters)
{
    testsupport::typeAscii("Hello, World!");
    EXPECT_TRUE(waitFor([&] { return m_text.size() >= 13; }));
    EXPECT_EQ(m_text, u"Hello, World!");
}

TEST_F(X11KeyTest, ShiftTabGivesBothDownsWithShiftHeld)
{
    testsupport::keysymDown(XK_Shift_L);
    testsupport::pressKeysym(XK_Tab);
    testsupport::keysymUp(XK_Shift_L);
    // The Shift release is the last key event injected, so both presses are in by then.
    ASSERT_TRUE(waitFor([&] { return m_ups[VK_SHIFT] == 1; }));
    ASSERT_GE(m_downs.size(), 2u);
    // The message carries the general VK_SHIFT, although keyOf maps the same keysym to VK_LSHIFT.
    EXPECT_EQ(m_downs[0].key, VK_SHIFT);
    EXPECT_EQ(m_downs[1].key, VK_TAB);
    EXPECT_TRUE(m_downs[1].shift);
}

TEST_F(X11KeyTest, HeldKeyRepeatsWithThePreviousStateBit)
{
    // A short repeat delay on this display, so that 600 ms give repeats.
    unsigned int delay = 0, interval = 0;
    XkbGetAutoRepeatRate(m_display, XkbUseCoreKbd, &delay, &interval);
    // The first repeat comes after 200 ms and the next ones every 40 ms, so a hold of 600 ms
    // leaves room for about (600 - 200) / 40 = 10.
    XkbSetAutoRepeatRate(m_display, XkbUseCoreKbd, 200, 40);
    XSync(m_display, False);
    testsupport::keysymDown(XK_x);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
    // Used as a sleep that keeps the message loop running, so the repeats are handled while the
    // key is down.
    waitFor([&] { return std::chrono::steady_clock::now() >= until; }, 2000);
    testsupport::keysymUp(XK_x);
    ASSERT_TRUE(waitFor([&] { return m_ups['X'] == 1; }));
    XkbSetAutoRepeatRate(m_display, XkbUseCoreKbd, delay, interval);
    XSync(m_display, False);
    settle();
    ASSERT_GE(m_downs.size(), 2u);
    // Bit 30 tells whether the key was already down: clear for the first press, set for each
    // repeat.
    EXPECT_FALSE(m_downs[0].lParam & (LPARAM{1} << 30));
    for (std::size_t i = 1; i < m_downs.size(); ++i) {
        EXPECT_EQ(m_downs[i].key, 'X');
        EXPECT_TRUE(m_downs[i].lParam & (LPARAM{1} << 30));
    }
    // X by default reports a repeat as a release and a press; those releases must not come through
    // as WM_KEYUP.
    EXPECT_EQ(m_ups['X'], 1);
}

TEST_F(X11KeyTest, CapsLockOnBeforehandIsKnownOnTheFirstKey)
{
    // Caps Lock goes on while the backend is away, so only the events' state tells.
    winapi::x11::uninstall();
    winapi::test::Harness fresh; // forgets the routed key state
    testsupport::pressKeysym(XK_Caps_Lock);
    ASSERT_TRUE(winapi::x11::install());
    SetForegroundWindow(m_window);
    SetFocus(m_window);
    settle(); // the new X window is mapped and focused
    testsupport::pressKeysym(XK_q);
    // Kept and asserted later, so that Caps Lock is switched off again even if no text arrived.
    // The lock belongs to the server and would carry over to later tests.
    const bool typed = waitFor([&] { return m_text.size() == 1; });
    testsupport::pressKeysym(XK_Caps_Lock);
    ASSERT_TRUE(typed);
    EXPECT_EQ(m_text, u"Q");
    ASSERT_FALSE(m_downs.empty());
    EXPECT_EQ(m_downs[0].key, 'Q');
    EXPECT_TRUE(m_downs[0].capsLock);
}

TEST_F(X11KeyTest, KeypadEnterIsAnExtendedReturn)
{
    testsupport::pressKeysym(XK_KP_Enter);
    testsupport::pressKeysym(XK_Return);
    ASSERT_TRUE(waitFor([&] { return m_ups[VK_RETURN] == 2; }));
    ASSERT_EQ(m_downs.size(), 2u);
    // Bit 24 is the extended-key flag, the one thing here that separates keypad Enter, pressed
    // first, from Return.
    EXPECT_TRUE(m_downs[0].lParam & (LPARAM{1} << 24));
    EXPECT_FALSE(m_downs[1].lParam & (LPARAM{1} << 24));
}

} // namespace
} // namespace x11test
