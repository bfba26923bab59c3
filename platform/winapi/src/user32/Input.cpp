// Key state (the routed input's, else the display's provider) and the
// virtual-key tables: set-1 scan codes and the characters of a US layout.

#include "user32/DisplayProvider.h"
#include "user32/WindowManager.h"

#include <memory>
#include <mutex>

namespace winapi {
namespace detail {
namespace {

// Answers key-state queries and turns virtual keys into scan codes and characters. A query looks
// first at the calling thread's input queue, where a key counts once routed input has marked it
// known, and otherwise asks a replaceable callback kept in one mutex-guarded slot.
// GetAsyncKeyState goes straight to that callback. Character translation prefers the text recorded
// with the thread's last key message; failing that, it combines the thread's modifier state with
// the US layout tables.
struct KeyStateSlot {
    std::mutex mutex;
    std::shared_ptr<const KeyStateProvider> provider;
};

// Allocated on first use and not deleted, so the mutex and provider stay usable for calls made
// during static destruction.
KeyStateSlot& keyStateSlot()
{
    static KeyStateSlot* slot = new KeyStateSlot;
    return *slot;
}

KeyState providedState(int virtualKey)
{
    // The pointer is copied under the lock and called after its release: the callback may then
    // call setKeyStateProvider without deadlock, and a replacement made meanwhile can't destroy
    // the function being run.
    std::shared_ptr<const KeyStateProvider> provider;
    {
        KeyStateSlot& slot = keyStateSlot();
        std::lock_guard lock(slot.mutex);
        provider = slot.provider;
    }
    if (!provider || virtualKey <= 0 || virtualKey > 0xFE)
        return KeyState{};
    return (*provider)(virtualKey);
}

// Down lands in the sign bit, so callers test for a negative value, and the toggle in bit 0: down
// and toggled gives 0x8001.
SHORT encode(const KeyState& state)
{
    return static_cast<SHORT>((state.down ? 0x8000 : 0) | (state.toggled ? 1 : 0));
}

struct ScanCode {
    int virtualKey;
    WORD scan;
    // Tells apart keys that share a scan code: 0x1D is left Ctrl without it and right Ctrl with
    // it.
    bool extended;
};

// Set-1 scan codes of a US keyboard.
constexpr ScanCode kScanCodes[] = {
    {VK_ESCAPE, 0x01, false},   {VK_BACK, 0x0E, false},      {VK_TAB, 0x0F, false},
    {VK_RETURN, 0x1C, false},   {VK_CONTROL, 0x1D, false},   {VK_LCONTROL, 0x1D, false},
    {VK_RCONTROL, 0x1D, true},  {VK_SHIFT, 0x2A, false},     {VK_LSHIFT, 0x2A, false},
    {VK_RSHIFT, 0x36, false},   {VK_MENU, 0x38, false},      {VK_LMENU, 0x38, false},
    {VK_RMENU, 0x38, true},     {VK_SPACE, 0x39, false},     {VK_CAPITAL, 0x3A, false},
    {VK_F1, 0x3B, false},       {VK_F2, 0x3C, false},        {VK_F3, 0x3D, false},
    {VK_F4, 0x3E, false},       {VK_F5, 0x3F, false},        {VK_F6, 0x40, false},
    {VK_F7, 0x41, false},       {VK_F8, 0x42, false},        {VK_F9, 0x43, false},
    {VK_F10, 0x44, false},      {VK_NUMLOCK, 0x45, false},   {VK_SCROLL, 0x46, false},
    {VK_HOME, 0x47, true},      {VK_UP, 0x48, true},         {VK_PRIOR, 0x49, true},
    {VK_LEFT, 0x4B, true},      {VK_RIGHT, 0x4D, true},      {VK_END, 0x4F, true},
    {VK_DOWN, 0x50, true},      {VK_NEXT, 0x51, true},       {VK_INSERT, 0x52, true},
    {VK_DELETE, 0x53, true},    {VK_F11, 0x57, false},       {VK_F12, 0x58, false},
    {VK_LWIN, 0x5B, true},      {VK_RWIN, 0x5C, true},       {VK_APPS, 0x5D, true},
    {VK_MULTIPLY, 0x37, false}, {VK_SUBTRACT, 0x4A, false},  {VK_ADD, 0x4E, false},
    {VK_DECIMAL, 0x53, false},  {VK_DIVIDE, 0x35, true},     {VK_OEM_MINUS, 0x0C, false},
    {VK_OEM_PLUS, 0x0D, false}, {VK_OEM_4, 0x1A, false},     {VK_OEM_6, 0x1B, false},
    {VK_OEM_1, 0x27, false},    {VK_OEM_7, 0x28, false},     {VK_OEM_3, 0x29, false},
    {VK_OEM_5, 0x2B, false},    {VK_OEM_COMMA, 0x33, false}, {VK_OEM_PERIOD, 0x34, false},
    {VK_OEM_2, 0x35, false},
};

// Letters by row of a US keyboard, from scan code 0x10 (Q), 0x1E (A), 0x2C (Z).
constexpr const char* kLetterRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
// Parallel to kLetterRows. D is at index 2 of the second row, so its code is 0x1E + 2 = 0x20.
constexpr WORD kLetterRowScans[] = {0x10, 0x1E, 0x2C};

struct Punctuation {
    int virtualKey;
    char16_t plain;
    char16_t shifted;
};

constexpr Punctuation kPunctuation[] = {
    {VK_OEM_1, u';', u':'},     {VK_OEM_PLUS, u'=', u'+'},   {VK_OEM_COMMA, u',', u'<'},
    {VK_OEM_MINUS, u'-', u'_'}, {VK_OEM_PERIOD, u'.', u'>'}, {VK_OEM_2, u'/', u'?'},
    {VK_OEM_3, u'`', u'~'},     {VK_OEM_4, u'[', u'{'},      {VK_OEM_5, u'\\', u'|'},
    {VK_OEM_6, u']', u'}'},     {VK_OEM_7, u'\'', u'"'},
};

// Indexed by the digit's value, zero first: '2' picks index 2, '@'.
constexpr char16_t kShiftedDigits[] = u")!@#$%^&*(";

} // namespace

void setKeyStateProvider(KeyStateProvider provider)
{
    KeyStateSlot& slot = keyStateSlot();
    std::lock_guard lock(slot.mutex);
    // An empty function is stored as a null pointer, so providedState needs just the pointer test
    // before calling.
    slot.provider = provider ? std::make_shared<const KeyStateProvider>(std::move(provider)) : nullptr;
}

SHORT threadKeyState(int virtualKey)
{
    if (virtualKey <= 0 || virtualKey > 0xFE)
        return 0;
    {
        UserState& state = userState();
        std::lock_guard lock(state.mutex);
        auto queue = queueOfLocked(currentThreadId());
        const auto key = static_cast<std::size_t>(virtualKey);
        // keyKnown separates a key recorded as up from one never recorded. Once set, this thread
        // no longer asks the provider for that key until resetInputState clears the mark.
        if (queue && queue->keyKnown[key]) {
            const BYTE k = queue->keys[key];
            return static_cast<SHORT>(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
        }
    }
    // Reached after the user state lock is released, so the provider callback doesn't run under
    // it.
    return encode(providedState(virtualKey));
}

std::pair<WORD, bool> scanCodeOf(int virtualKey)
{
    for (const ScanCode& s : kScanCodes)
        if (s.virtualKey == virtualKey)
            return {s.scan, s.extended};
    if (virtualKey >= '1' && virtualKey <= '9')
        return {static_cast<WORD>(0x02 + (virtualKey - '1')), false};
    // The zero key follows 9 on the keyboard: '9' computes to 0x0A, so '0' needs its own 0x0B.
    if (virtualKey == '0')
        return {0x0B, false};
    for (int row = 0; row < 3; ++row)
        for (int i = 0; kLetterRows[row][i]; ++i)
            if (kLetterRows[row][i] == virtualKey)
                return {static_cast<WORD>(kLetterRowScans[row] + i), false};
    if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD9) {
        // Indexed by digit. These are the navigation keys' codes without the extended flag: numpad
        // 7 gives 0x47, as VK_HOME does with it.
        constexpr WORD pad[] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
        return {pad[virtualKey - VK_NUMPAD0], false};
    }
    return {0, false};
}

std::u16string usLayoutCharacters(int virtualKey, bool shift, bool capsLock, bool control)
{
    if (virtualKey >= 'A' && virtualKey <= 'Z') {
        // Control characters count from A = 1, so Ctrl+C gives 3 whatever Shift and Caps Lock say.
        if (control)
            return std::u16string(1, static_cast<char16_t>(virtualKey - 'A' + 1));
        // Shift and Caps Lock cancel out: with both on, A gives 'a'.
        const bool upper = shift != capsLock;
        return std::u16string(1, static_cast<char16_t>(upper ? virtualKey : virtualKey + 32));
    }
    // Must come before the digit and punctuation cases, so that Ctrl+1 gives an empty string and
    // not "1".
    if (control)
        return virtualKey == VK_RETURN ? u"\n" : virtualKey == VK_BACK ? u"\x7F" : std::u16string();
    if (virtualKey >= '0' && virtualKey <= '9')
        return std::u16string(1,
                              shift ? kShiftedDigits[virtualKey - '0'] : static_cast<char16_t>(virtualKey));
    if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD9)
        return std::u16string(1, static_cast<char16_t>(u'0' + (virtualKey - VK_NUMPAD0)));
    switch (virtualKey) {
    case VK_SPACE:
        return u" ";
    case VK_RETURN:
        return u"\r";
    case VK_TAB:
        return u"\t";
    case VK_BACK:
        return u"\b";
    case VK_ESCAPE:
        return u"\x1B";
    case VK_MULTIPLY:
        return u"*";
    case VK_ADD:
        return u"+";
    case VK_SUBTRACT:
        return u"-";
    case VK_DECIMAL:
        return u".";
    case VK_DIVIDE:
        return u"/";
    default:
        break;
    }
    for (const Punctuation& p : kPunctuation)
        if (p.virtualKey == virtualKey)
            return std::u16string(1, shift ? p.shifted : p.plain);
    return std::u16string();
}

std::u16string charactersOfKeyMessage(const MSG& message)
{
    {
        UserState& state = userState();
        std::lock_guard lock(state.mutex);
        auto queue = queueOfLocked(currentThreadId());
        const MSG last = queue ? queue->lastKey : MSG{};
        // The recorded text belongs to one message, so all these fields must match; an older or
        // hand-made message falls through to the US layout. Recorded text that is empty is
        // returned as such.
        if (queue && queue->lastKeyHasCharacters && last.hwnd == message.hwnd &&
            last.message == message.message && last.wParam == message.wParam &&
            last.lParam == message.lParam && last.time == message.time)
            return queue->lastKeyCharacters;
    }
    const bool shift = threadKeyState(VK_SHIFT) < 0;
    const bool caps = (threadKeyState(VK_CAPITAL) & 1) != 0;
    const bool alt = threadKeyState(VK_MENU) < 0;
    // Ctrl together with Alt, which is how Windows presents AltGr, doesn't count as Ctrl:
    // Ctrl+Alt+A gives 'a' and not the control character 1.
    const bool control = threadKeyState(VK_CONTROL) < 0 && !alt;
    return usLayoutCharacters(static_cast<int>(message.wParam), shift, caps, control);
}

} // namespace detail

using namespace detail;

SHORT GetKeyState(int virtualKey)
{
    return threadKeyState(virtualKey);
}

SHORT GetAsyncKeyState(int virtualKey)
{
    // Bypasses the thread's queue, and the low bit stays clear.
    return static_cast<SHORT>(providedState(virtualKey).down ? 0x8000 : 0);
}

BOOL GetKeyboardState(BYTE* state)
{
    if (!state) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The buffer must hold 256 bytes. Entries 0 and 255 come out as zero because threadKeyState
    // rejects those codes.
    for (int key = 0; key < 256; ++key) {
        const SHORT s = threadKeyState(key);
        state[key] = static_cast<BYTE>((s < 0 ? 0x80 : 0) | (s & 1));
    }
    return TRUE;
}

} // namespace winapi
