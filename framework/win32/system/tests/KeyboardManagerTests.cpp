/*
 * Checks how CKeyboardManager translates between key codes, key names and Windows virtual keys,
 * and how it answers questions about key state. Two functions passed at construction supply that
 * state, and in these tests control is the only key down. Calls to them are counted in a global,
 * so a test that reads the counter sets it to zero first.
 */
#include "orvo/win32/CKeyboardManager.h"

#include <gtest/gtest.h>
#include <testsupport/StringText.h>

#include <string>

namespace {

using orvo::String;
using orvo::win32::CKeyboardManager;

using testsupport::utf8;

int keyStateCalls = 0;
winapi::SHORT controlDown(int virtualKey)
{
    ++keyStateCalls;
    // The high bit of the result means that the key is down, and callers may test it as a negative
    // SHORT.
    return virtualKey == winapi::VK_CONTROL ? static_cast<winapi::SHORT>(0x8000) : 0;
}

class KeyboardManagerTest : public ::testing::Test {
protected:
    orvo::P<CKeyboardManager> keyboard = orvo::createObject<CKeyboardManager>(&controlDown, &controlDown);
};

TEST_F(KeyboardManagerTest, NamesReadBackWithoutCase)
{
    struct Case {
        const char* name;
        int code;
    } cases[] = {{"PageDown", -6}, {"pagedown", -6}, {"PAGEDOWN", -6}, {"pAgEdOwN", -6}, {"A", 97},
                 {"a", 97},        {"F10", -40},     {"f24", -54},     {"Enter", -1},    {"Space", 32},
                 {"7", 55},        {"xy", 0},        {"", 0},          {"Escape", 27}};
    for (const Case& c : cases) {
        EXPECT_EQ(keyboard->getKeyCode(String(c.name)), c.code) << c.name;
    }
}

TEST_F(KeyboardManagerTest, CodesGiveNames)
{
    EXPECT_EQ(utf8(keyboard->getKeyName(97)), "a");
    EXPECT_EQ(utf8(keyboard->getKeyName(-40)), "F10");
    EXPECT_EQ(utf8(keyboard->getKeyName(-6)), "PageDown");
    EXPECT_EQ(utf8(keyboard->getKeyName(0xE9)), "\xC3\xA9");
    // An unknown code gives a null string, while code 0 gives one that is empty but not null.
    EXPECT_TRUE(keyboard->getKeyName(-100)->isNull());
    String empty = keyboard->getKeyName(0);
    EXPECT_FALSE(empty->isNull());
    EXPECT_TRUE(empty->isEmpty());
}

TEST_F(KeyboardManagerTest, VirtualKeysMapBothWays)
{
    EXPECT_EQ(keyboard->virtualKeyFromKey(97), 65);
    EXPECT_EQ(keyboard->keyFromVirtualKey(65), 97);
    EXPECT_EQ(keyboard->keyFromVirtualKey(13), -1);
    // Function keys count down from -31, so F24 is -31 - 23 = -54.
    EXPECT_EQ(keyboard->virtualKeyFromKey(-31), winapi::VK_F1);
    EXPECT_EQ(keyboard->virtualKeyFromKey(-54), winapi::VK_F24);
    EXPECT_EQ(keyboard->virtualKeyFromKey(200), 0);
    EXPECT_EQ(keyboard->keyFromVirtualKey(0xFF), 0);
}

TEST_F(KeyboardManagerTest, KeyStateComesFromTheVirtualKey)
{
    keyStateCalls = 0;
    // Code 200 has no virtual key, so the answer is false without asking for any state.
    EXPECT_FALSE(keyboard->isKeyDown(200));
    EXPECT_EQ(keyStateCalls, 0);
    EXPECT_TRUE(keyboard->isKeyDown(-2));
    EXPECT_TRUE(keyboard->isKeyDownAsync(-2));
    EXPECT_FALSE(keyboard->isKeyDown('s'));
    EXPECT_TRUE(keyboard->isAvailable());
}

} // namespace
