/*
 * Checks the RegistryKey wrapper: parsing of key names, opening on demand, typed values,
 * enumeration and deletion. Except for the parsing test, each test starts on a fresh store, so a
 * key must be created before values can be set. Some values are written through one object and
 * read through another, which shows that they reached the store. Failures come back as false or as
 * an empty result, with the reason in lastError().
 */
#include "RegistryTestSupport.h"

#include "winapi/RegistryKey.h"

#include <gtest/gtest.h>

using namespace winapi;

namespace {

using RegistryKeyTest = registrytest::RegistryFixture;

const std::u16string AppPath = u"Software\\Maker\\Program";

} // namespace

TEST(RegistryKeyName, RootNamesAreParsed)
{
    struct Case {
        std::u16string_view name;
        HKEY root;
        std::u16string path;
    };
    // Long and short root names are accepted, whatever their case. An unrecognised root gives a
    // null root and also drops the path, so "HKEY_CLASSES_ROOT\x" ends up like an empty name.
    const Case cases[] = {
        {u"HKEY_CURRENT_USER\\Software\\X", HKEY_CURRENT_USER, u"Software\\X"},
        {u"hkey_local_machine\\Software", HKEY_LOCAL_MACHINE, u"Software"},
        {u"HKCU", HKEY_CURRENT_USER, u""},
        {u"HKLM\\A\\B", HKEY_LOCAL_MACHINE, u"A\\B"},
        {u"HKEY_CLASSES_ROOT\\x", nullptr, u""},
        {u"", nullptr, u""},
    };
    for (const auto& c : cases) {
        RegistryKey key = RegistryKey::fromName(c.name);
        EXPECT_EQ(key.root(), c.root);
        EXPECT_EQ(key.path(), c.path);
    }
    // The name is built from the root and not from the input, so the short form comes back long.
    EXPECT_EQ(RegistryKey::fromName(u"HKCU\\Software\\X").name(), u"HKEY_CURRENT_USER\\Software\\X");
    // A key without a root refuses each operation by returning false.
    RegistryKey nothing;
    EXPECT_FALSE(nothing.exists());
    EXPECT_FALSE(nothing.create());
    EXPECT_FALSE(nothing.setValue(u"x", std::int32_t{1}));
}

TEST_F(RegistryKeyTest, CreateExistsAndTypedValues)
{
    RegistryKey key(HKEY_CURRENT_USER, AppPath);
    EXPECT_FALSE(key.exists());
    EXPECT_FALSE(key.open(RegistryKey::Mode::Read));
    EXPECT_EQ(key.lastError(), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    ASSERT_TRUE(key.create());
    EXPECT_TRUE(key.exists());

    ASSERT_TRUE(key.setValue(u"halv.language", u"de"));
    ASSERT_TRUE(key.setValue(u"empty", std::u16string_view()));
    // The argument type selects the overload and with it the stored type, hence the spelled-out
    // widths.
    ASSERT_TRUE(key.setValue(u"halv.autosaveinterval", std::int32_t{-5}));
    ASSERT_TRUE(key.setValue(u"big", std::int64_t{1} << 40));
    ASSERT_TRUE(key.setValue(u"halv.password", std::vector<BYTE>{1, 0, 2}));

    RegistryKey reader(HKEY_CURRENT_USER, AppPath);
    std::u16string text;
    ASSERT_TRUE(reader.queryValue(u"HALV.LANGUAGE", text));
    EXPECT_EQ(text, u"de");
    ASSERT_TRUE(reader.queryValue(u"empty", text));
    EXPECT_EQ(text, u"");
    std::int32_t small = 0;
    ASSERT_TRUE(reader.queryValue(u"halv.autosaveinterval", small));
    EXPECT_EQ(small, -5);
    std::int64_t wide = 0;
    ASSERT_TRUE(reader.queryValue(u"big", wide));
    EXPECT_EQ(wide, std::int64_t{1} << 40);
    // Widening keeps the sign: the result is -5 and not 4294967291.
    ASSERT_TRUE(reader.queryValue(u"halv.autosaveinterval", wide)); // a DWORD widens
    EXPECT_EQ(wide, -5);
    std::vector<BYTE> bytes;
    ASSERT_TRUE(reader.queryValue(u"halv.password", bytes));
    EXPECT_EQ(bytes, (std::vector<BYTE>{1, 0, 2}));

    EXPECT_EQ(reader.valueType(u"halv.language"), REG_SZ);
    EXPECT_EQ(reader.valueType(u"missing"), REG_NONE);
    EXPECT_TRUE(reader.hasValue(u"big"));
    EXPECT_FALSE(reader.hasValue(u"missing"));
    // Wrong types are refused rather than misread.
    EXPECT_FALSE(reader.queryValue(u"big", small));
    EXPECT_FALSE(reader.queryValue(u"halv.password", text));
    EXPECT_FALSE(reader.queryValue(u"missing", text));
    // Holds the error of the latest call, here the missing name, not that of the type mismatches
    // before it.
    EXPECT_EQ(reader.lastError(), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
}

TEST_F(RegistryKeyTest, TextWithoutTerminatorIsRead)
{
    HKEY raw = createKey(AppPath);
    const char16_t chars[] = u"path";
    // The 8 bytes are the four units of "path" without the terminator, so the reader must go by
    // the stored size. The null name addresses the default value, which is read back below under
    // the empty name.
    ASSERT_EQ(RegSetValueExW(raw, nullptr, 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(chars), 8),
              static_cast<LONG>(ERROR_SUCCESS));
    RegistryKey key = RegistryKey::fromName(u"HKEY_CURRENT_USER\\" + AppPath);
    std::u16string text;
    ASSERT_TRUE(key.hasValue(u""));
    ASSERT_TRUE(key.queryValue(u"", text));
    EXPECT_EQ(text, u"path");
}

TEST_F(RegistryKeyTest, ReadOnlyKeyRefusesWritesButLazyOpenUpgrades)
{
    RegistryKey setup(HKEY_CURRENT_USER, AppPath);
    ASSERT_TRUE(setup.create());

    RegistryKey readOnly(HKEY_CURRENT_USER, AppPath);
    // An explicit open in read mode is binding: a later write fails and does not reopen the key.
    ASSERT_TRUE(readOnly.open(RegistryKey::Mode::Read));
    EXPECT_FALSE(readOnly.setValue(u"x", std::int32_t{1}));
    EXPECT_EQ(readOnly.lastError(), static_cast<LONG>(ERROR_ACCESS_DENIED));

    RegistryKey lazy(HKEY_CURRENT_USER, AppPath);
    EXPECT_FALSE(lazy.hasValue(u"x")); // opens for reading
    // This object chose read access by itself, so it may reopen the key with write access when a
    // setter needs it.
    EXPECT_TRUE(lazy.setValue(u"x", std::int32_t{1}));
    EXPECT_TRUE(lazy.deleteValue(u"x"));
    EXPECT_FALSE(lazy.deleteValue(u"x"));
    EXPECT_EQ(lazy.lastError(), static_cast<LONG>(ERROR_FILE_NOT_FOUND));

    RegistryKey missing(HKEY_CURRENT_USER, u"Software\\Nobody");
    EXPECT_FALSE(missing.setValue(u"x", std::int32_t{1})); // setters do not create keys
    EXPECT_FALSE(missing.exists());
}

TEST_F(RegistryKeyTest, NamesAndDeletion)
{
    RegistryKey key(HKEY_CURRENT_USER, AppPath);
    ASSERT_TRUE(key.create());
    ASSERT_TRUE(key.setValue(u"b", std::int32_t{1}));
    ASSERT_TRUE(key.setValue(u"A", std::int32_t{2}));
    // Too long for a small fixed buffer, so the enumeration has to cope with names of any such
    // length.
    const std::u16string longName(2500, u'x');
    ASSERT_TRUE(key.setValue(longName, std::int32_t{3}));
    for (const char16_t* sub : {u"Sub2", u"sub1"}) {
        RegistryKey child(HKEY_CURRENT_USER, AppPath + u"\\" + sub + u"\\Deeper");
        ASSERT_TRUE(child.create());
    }
    EXPECT_EQ(key.valueNames(), (std::vector<std::u16string>{u"A", u"b", longName}));
    // Sorted without regard to case. By code unit "Sub2" would come first, since S is smaller than
    // s.
    EXPECT_EQ(key.subKeyNames(), (std::vector<std::u16string>{u"sub1", u"Sub2"}));
    EXPECT_TRUE(key.hasSubKey(u"SUB1"));

    // The subkey still contains "Deeper", so this removes a whole subtree, which RegDeleteKeyW
    // would refuse.
    EXPECT_TRUE(key.deleteKey(u"sub1"));
    EXPECT_FALSE(key.hasSubKey(u"sub1"));
    EXPECT_EQ(key.subKeyNames(), std::vector<std::u16string>{u"Sub2"});

    // Also closes the object, but leaves the parent key in place.
    EXPECT_TRUE(key.deleteSelf());
    EXPECT_FALSE(key.isOpen());
    EXPECT_FALSE(key.exists());
    EXPECT_TRUE(RegistryKey(HKEY_CURRENT_USER, u"Software\\Maker").exists());
    EXPECT_FALSE(key.deleteSelf());
    EXPECT_EQ(key.lastError(), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(RegistryKey(HKEY_CURRENT_USER, u"").deleteSelf()); // never a root
    EXPECT_TRUE(key.valueNames().empty());
}
