/*
 * Translates between Windows virtual keys, framework key codes and key names through hash tables,
 * one for each direction of lookup, and reads key states through two replaceable functions.
 * Callers pass framework codes while those functions expect virtual keys, so a state query has to
 * translate its code first.
 */
#pragma once

#include "orvo/HashTable.h"
#include "orvo/KeyboardManager.h"

#include "winapi/user32.h"

namespace orvo::win32 {

class IWin32KeyboardManager : public virtual IKeyboardManager {
public:
    // 0 when the tables have none.
    virtual std::int32_t keyFromVirtualKey(std::int32_t virtualKey) = 0;
    virtual std::int32_t virtualKeyFromKey(std::int32_t code) = 0;
};

class CKeyboardManager : public CObject, public virtual IWin32KeyboardManager {
public:
    // Where key states come from: GetKeyState and GetAsyncKeyState, or a
    // replacement in tests.
    using KeyStateFunction = winapi::SHORT (*)(int virtualKey);

    explicit CKeyboardManager(KeyStateFunction keyState = &winapi::GetKeyState,
                              KeyStateFunction asyncKeyState = &winapi::GetAsyncKeyState);

    bool isKeyDown(std::int32_t code) override;
    bool isAvailable() override { return true; }
    bool isKeyDownAsync(std::int32_t code) override;
    String getKeyName(std::int32_t code) override;
    std::int32_t getKeyCode(const String& name) override;
    std::int32_t keyFromVirtualKey(std::int32_t virtualKey) override;
    std::int32_t virtualKeyFromKey(std::int32_t code) override;

private:
    void addKey(std::int32_t code, std::int32_t virtualKey, const String& name);

    // GetKeyState sets the top bit of its SHORT for a held key, which makes the value negative,
    // and the low bit for a toggled one: 1 means toggled but up, so non-zero alone does not mean
    // down.
    KeyStateFunction m_keyState;
    KeyStateFunction m_asyncKeyState;
    TSimpleHashTable<std::int32_t, std::int32_t> m_codeByVirtualKey{0, 0.8, 2.0};
    TSimpleHashTable<std::int32_t, std::int32_t> m_virtualKeyByCode{0, 0.8, 2.0};
    TSimpleHashTable<String, std::int32_t> m_codeByName{0, 0.8, 2.0};
    TSimpleHashTable<std::int32_t, String> m_nameByCode{0, 0.8, 2.0};
};

} // namespace orvo::win32
