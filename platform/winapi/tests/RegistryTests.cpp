/*
 * Tests the registry calls over their SQLite store, from single values to several processes
 * writing at once. The fixture gives each of its tests a new store file and closes the handles it
 * handed out; the helpers below write, query and enumerate through the public calls. One table of
 * typed values serves both setAll and expectAll, so that one process can write it and another
 * verify it. Child processes run this same program in a named role, and where a race is wanted
 * they are held at a gate and released once all are ready.
 */
#include "RegistryTestSupport.h"

#include "base/Text.h"

#include "winapi/advapi32.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>

using namespace winapi;
using registrytest::RegistryFixture;

namespace {

// The calls return a signed LONG. This typed copy saves the cast that the other error constants
// need in comparisons.
constexpr LONG Ok = ERROR_SUCCESS;

std::vector<BYTE> bytesOf(const void* data, std::size_t size)
{
    // Takes the bytes as they lie in memory, so integers keep the host's byte order, which is also
    // how the calls receive them.
    const auto* p = static_cast<const BYTE*>(data);
    return std::vector<BYTE>(p, p + size);
}

std::vector<BYTE> text(const std::u16string& s, bool terminator = true)
{
    // Sizes are in bytes, and the terminator counts: "abcdef" gives (6 + 1) * 2 = 14 bytes, or 12
    // without it.
    return bytesOf(s.c_str(), (s.size() + (terminator ? 1 : 0)) * sizeof(char16_t));
}

// The data holds the exact bytes to store, including any terminator; an empty name stands for the
// key's default value.
struct TypedValue {
    const char16_t* name;
    DWORD type;
    std::vector<BYTE> data;
};

// One value of every type the registry stores, shared with the child process test.
std::vector<TypedValue> everyType()
{
    // The bytes within each number differ, so a swapped or shortened copy cannot pass.
    const std::uint32_t dword = 0xDEADBEEF;
    const std::uint64_t qword = 0x0123456789ABCDEFull;
    // The literal adds one more null to the two written out, which gives the empty string that
    // ends a REG_MULTI_SZ list. That makes 9 units, and sizeof passes all 18 bytes.
    const char16_t multi[] = u"one\0two\0";
    return {
        {u"text", REG_SZ, text(u"Grüße, мир ☺")},
        {u"empty text", REG_SZ, text(u"")},
        {u"expand", REG_EXPAND_SZ, text(u"%HOME%/x")},
        {u"binary", REG_BINARY, {0, 1, 2, 0xFF, 0, 0x80}},
        {u"empty binary", REG_BINARY, {}},
        {u"dword", REG_DWORD, bytesOf(&dword, 4)},
        {u"multi", REG_MULTI_SZ, bytesOf(multi, sizeof multi)},
        {u"qword", REG_QWORD, bytesOf(&qword, 8)},
        {u"", REG_SZ, text(u"the default value")},
    };
}

void setAll(HKEY key)
{
    // The vector of the empty binary value may have a null data pointer. With a size of 0 that
    // must be accepted; with a larger size it is an error. A failed assertion leaves only this
    // function, not the calling test.
    for (const auto& v : everyType())
        ASSERT_EQ(RegSetValueExW(key, v.name, 0, v.type, v.data.data(), static_cast<DWORD>(v.data.size())),
                  Ok)
            << detail::toUtf8(v.name);
}

void expectAll(HKEY key)
{
    for (const auto& v : everyType()) {
        SCOPED_TRACE(detail::toUtf8(v.name));
        DWORD type = 0;
        DWORD size = 0;
        // Without a buffer, the call reports only the type and the size needed.
        ASSERT_EQ(RegQueryValueExW(key, v.name, nullptr, &type, nullptr, &size), Ok);
        EXPECT_EQ(type, v.type);
        ASSERT_EQ(size, v.data.size());
        // The buffer is 4 bytes too large on purpose: the call has to return the size of the
        // value, not that of the buffer. The spare bytes also keep the pointer valid for values of
        // size 0.
        std::vector<BYTE> data(size + 4, 0xAA);
        DWORD capacity = static_cast<DWORD>(data.size());
        ASSERT_EQ(RegQueryValueExW(key, v.name, nullptr, &type, data.data(), &capacity), Ok);
        EXPECT_EQ(capacity, v.data.size());
        data.resize(capacity);
        EXPECT_EQ(data, v.data);
    }
}

DWORD queryDword(HKEY key, const char16_t* name)
{
    DWORD value = 0;
    DWORD size = sizeof value;
    // A failed query marks the test as failed but does not stop it.
    EXPECT_EQ(RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size), Ok);
    return value;
}

LONG setDword(HKEY key, const std::u16string& name, DWORD value)
{
    return RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                          sizeof value);
}

std::vector<std::u16string> valueNames(HKEY key)
{
    std::vector<std::u16string> names;
    char16_t buffer[256];
    for (DWORD i = 0;; ++i) {
        // Goes in as the capacity with terminator and comes back as the name length without it, so
        // it must be set again for each call.
        DWORD length = 256;
        LONG rc = RegEnumValueW(key, i, buffer, &length, nullptr, nullptr, nullptr, nullptr);
        // Any error ends the loop, so it cannot run forever. The index after the last value gives
        // ERROR_NO_MORE_ITEMS; a name of 256 units or more would end the loop early and fail the
        // check.
        if (rc != Ok) {
            EXPECT_EQ(rc, static_cast<LONG>(ERROR_NO_MORE_ITEMS));
            break;
        }
        names.emplace_back(buffer, length);
    }
    return names;
}

std::vector<std::u16string> keyNames(HKEY key)
{
    std::vector<std::u16string> names;
    char16_t buffer[256];
    for (DWORD i = 0;; ++i) {
        DWORD length = 256;
        // Works like the loop over the values, with the same meaning of the length going in and
        // out.
        LONG rc = RegEnumKeyExW(key, i, buffer, &length, nullptr, nullptr, nullptr, nullptr);
        if (rc != Ok) {
            EXPECT_EQ(rc, static_cast<LONG>(ERROR_NO_MORE_ITEMS));
            break;
        }
        names.emplace_back(buffer, length);
    }
    return names;
}

using RegistryValues = RegistryFixture;
using RegistryKeys = RegistryFixture;
using RegistryDelete = RegistryFixture;
using RegistryStoreFile = RegistryFixture;

} // namespace

TEST_F(RegistryValues, EveryTypeRoundTrips)
{
    HKEY key = createKey(u"Software\\Test\\Types");
    setAll(key);
    expectAll(key);
}

TEST_F(RegistryValues, DefaultValueHasNullOrEmptyName)
{
    HKEY key = createKey(u"Software\\Test");
    // With all outputs null this only asks whether the value exists. A new key has no default
    // value until one is set.
    EXPECT_EQ(RegQueryValueExW(key, nullptr, nullptr, nullptr, nullptr, nullptr),
              static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    ASSERT_EQ(setDword(key, u"", 7), Ok);
    EXPECT_EQ(queryDword(key, nullptr), 7u);
    // The literal supplies the bytes 9, 0, 0, 0, which is the number 9 in little-endian order.
    // Writing with a null name and reading with an empty one shows that both mean the same value.
    ASSERT_EQ(RegSetValueExW(key, nullptr, 0, REG_DWORD, reinterpret_cast<const BYTE*>("\x09\0\0\0"), 4), Ok);
    EXPECT_EQ(queryDword(key, u""), 9u);
}

TEST_F(RegistryValues, SizeProtocol)
{
    HKEY key = createKey(u"Software\\Test");
    const auto stored = text(u"abcdef"); // 7 units with the terminator
    ASSERT_EQ(RegSetValueExW(key, u"s", 0, REG_SZ, stored.data(), static_cast<DWORD>(stored.size())), Ok);

    DWORD type = 0, size = 0;
    ASSERT_EQ(RegQueryValueExW(key, u"s", nullptr, &type, nullptr, &size), Ok);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 14u);

    BYTE small[4];
    size = sizeof small;
    type = 0;
    // A buffer that is too small still yields the type and the needed size, so a caller can
    // enlarge it to 14 bytes and repeat the call.
    EXPECT_EQ(RegQueryValueExW(key, u"s", nullptr, &type, small, &size), static_cast<LONG>(ERROR_MORE_DATA));
    EXPECT_EQ(size, 14u);
    EXPECT_EQ(type, REG_SZ);

    BYTE exact[14];
    size = sizeof exact;
    EXPECT_EQ(RegQueryValueExW(key, u"s", nullptr, nullptr, exact, &size), Ok);
    EXPECT_EQ(std::vector<BYTE>(exact, exact + 14), stored);

    EXPECT_EQ(RegQueryValueExW(key, u"missing", nullptr, &type, nullptr, &size),
              static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    // A buffer without a size pointer is refused, as its capacity would be unknown. Leaving out
    // both is allowed.
    EXPECT_EQ(RegQueryValueExW(key, u"s", nullptr, nullptr, exact, nullptr),
              static_cast<LONG>(ERROR_INVALID_PARAMETER));
}

TEST_F(RegistryValues, DataIsStoredAsGiven)
{
    HKEY key = createKey(u"Software\\Test");
    // A REG_SZ without terminator and an odd-sized one stay as written.
    const auto unterminated = text(u"abc", false);
    // Stores three units without a terminator, and then a single byte, half a unit. The store
    // neither adds a terminator nor rounds the size up, so readers of text must not rely on
    // either.
    ASSERT_EQ(RegSetValueExW(key, u"raw", 0, REG_SZ, unterminated.data(), 6), Ok);
    ASSERT_EQ(RegSetValueExW(key, u"odd", 0, REG_SZ, unterminated.data(), 1), Ok);
    DWORD size = 0;
    ASSERT_EQ(RegQueryValueExW(key, u"raw", nullptr, nullptr, nullptr, &size), Ok);
    EXPECT_EQ(size, 6u);
    ASSERT_EQ(RegQueryValueExW(key, u"odd", nullptr, nullptr, nullptr, &size), Ok);
    EXPECT_EQ(size, 1u);
    // Overwriting changes type and data.
    ASSERT_EQ(setDword(key, u"raw", 3), Ok);
    DWORD type = 0;
    ASSERT_EQ(RegQueryValueExW(key, u"raw", nullptr, &type, nullptr, &size), Ok);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(size, 4u);
    // A null pointer that claims 4 bytes is reported as an error and not read.
    EXPECT_EQ(RegSetValueExW(key, u"bad", 0, REG_BINARY, nullptr, 4), static_cast<LONG>(ERROR_NOACCESS));
}

TEST_F(RegistryValues, NamesIgnoreCaseAndKeepIt)
{
    HKEY key = createKey(u"Software\\Test");
    ASSERT_EQ(setDword(key, u"MixedCase", 1), Ok);
    ASSERT_EQ(setDword(key, u"MIXEDCASE", 2), Ok); // the same value
    EXPECT_EQ(queryDword(key, u"mixedcase"), 2u);
    // Folding must cover letters outside ASCII too, here Ä and ä.
    ASSERT_EQ(setDword(key, u"Ärger", 3), Ok);
    EXPECT_EQ(queryDword(key, u"äRGER"), 3u);
    // The later write changed the number to 2 but not the spelling: the name stays as it was first
    // written.
    EXPECT_EQ(valueNames(key), (std::vector<std::u16string>{u"MixedCase", u"Ärger"}));
}

TEST_F(RegistryValues, SqlTextInNamesIsJustText)
{
    // The quote would end a string literal if names were pasted into SQL statements. Such names
    // must work like any others for keys and values.
    const std::u16string evil = u"a'; DROP TABLE keys;--";
    HKEY key = createKey(u"Software\\" + evil + u"\\x\" OR 1=1 --");
    ASSERT_EQ(setDword(key, evil, 5), Ok);
    ASSERT_EQ(setDword(key, u"'); DELETE FROM vals; --", 6), Ok);
    EXPECT_EQ(queryDword(key, evil.c_str()), 5u);
    EXPECT_EQ(queryDword(key, u"'); DELETE FROM vals; --"), 6u);
    // Differs from the created path only in case, so the lookup has to match it with all its
    // special characters.
    HKEY again = openKey(u"Software\\" + evil + u"\\X\" or 1=1 --", KEY_READ);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(valueNames(again).size(), 2u);
    // A percent sign is a wildcard for LIKE; here it must match only a key that really has this
    // name.
    EXPECT_EQ(openKey(u"Software\\%", KEY_READ, ERROR_FILE_NOT_FOUND), nullptr);
}

TEST_F(RegistryValues, AccessRightsOfTheHandle)
{
    createKey(u"Software\\Test");
    HKEY reader = openKey(u"Software\\Test", KEY_READ);
    // Rights belong to the handle and are fixed when it is opened. The value does not exist yet,
    // so the delete below also shows that access is checked before existence.
    EXPECT_EQ(setDword(reader, u"x", 1), static_cast<LONG>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(RegDeleteValueW(reader, u"x"), static_cast<LONG>(ERROR_ACCESS_DENIED));

    HKEY writer = openKey(u"Software\\Test", KEY_WRITE);
    EXPECT_EQ(setDword(writer, u"x", 1), Ok);
    // KEY_WRITE does not include the right to query, so this handle cannot read back what it has
    // just written; the read handle can.
    EXPECT_EQ(RegQueryValueExW(writer, u"x", nullptr, nullptr, nullptr, nullptr),
              static_cast<LONG>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(queryDword(reader, u"x"), 1u);

    HKEY probe = openKey(u"Software\\Test", KEY_QUERY_VALUE);
    char16_t name[16];
    DWORD length = 16;
    // KEY_QUERY_VALUE alone does not allow listing subkeys.
    EXPECT_EQ(RegEnumKeyExW(probe, 0, name, &length, nullptr, nullptr, nullptr, nullptr),
              static_cast<LONG>(ERROR_ACCESS_DENIED));
}

TEST_F(RegistryValues, ManyThreadsLoseNothing)
{
    HKEY key = createKey(u"Software\\Threads");
    // Both are constant expressions, so the lambda can use them without capturing them. The loop
    // variable t has to be captured by value because it changes while the threads run.
    constexpr int Threads = 4, PerThread = 100;
    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t)
        workers.emplace_back([key, t] {
            for (int i = 0; i < PerThread; ++i)
                ASSERT_EQ(
                    setDword(key, detail::toUtf16("t" + std::to_string(t) + "-" + std::to_string(i)), i), Ok);
        });
    // All workers must have ended before the count is taken.
    for (auto& w : workers)
        w.join();
    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                               nullptr, nullptr, nullptr),
              Ok);
    // The names run from t0-0 to t3-99 without duplicates, so a lost write makes the count fall
    // below 400.
    EXPECT_EQ(values, static_cast<DWORD>(Threads * PerThread));
}

TEST_F(RegistryKeys, CreateMakesTheWholePath)
{
    EXPECT_EQ(openKey(u"Software\\A\\B\\C", KEY_READ, ERROR_FILE_NOT_FOUND), nullptr);
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\A\\B\\C", 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key, &disposition),
              Ok);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    RegCloseKey(key);
    // Another case and a trailing backslash still lead to the existing key, and the disposition
    // says that nothing was created.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"software\\a\\b\\c\\", 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_READ, nullptr, &key, &disposition),
              Ok);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    RegCloseKey(key);
    EXPECT_NE(openKey(u"SOFTWARE\\a\\B", KEY_READ), nullptr);

    HKEY parent = openKey(u"Software", KEY_READ);
    // Keeps the spelling used at creation, though the key was later opened as "a".
    EXPECT_EQ(keyNames(parent), std::vector<std::u16string>{u"A"});
    // Unlike the trailing backslash above, a leading one is refused.
    EXPECT_EQ(openKey(u"\\Software", KEY_READ, ERROR_BAD_PATHNAME), nullptr);
}

TEST_F(RegistryKeys, RootsAreSeparate)
{
    HKEY user = createKey(u"Software\\Same");
    HKEY machine = createKey(u"Software\\Same", HKEY_LOCAL_MACHINE);
    // The same path under two roots must give two keys, so the second write may not change the
    // first value.
    ASSERT_EQ(setDword(user, u"v", 1), Ok);
    ASSERT_EQ(setDword(machine, u"v", 2), Ok);
    EXPECT_EQ(queryDword(user, u"v"), 1u);
    EXPECT_EQ(queryDword(machine, u"v"), 2u);
}

TEST_F(RegistryKeys, RelativeOpenAndHandles)
{
    HKEY base = createKey(u"Software\\Base");
    HKEY child = nullptr;
    ASSERT_EQ(RegCreateKeyExW(base, u"Child", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr), Ok);
    ASSERT_EQ(setDword(child, u"v", 4), Ok);
    HKEY same = nullptr;
    // A null subkey opens the same key once more. The new handle is independent: closing it leaves
    // `child` usable.
    ASSERT_EQ(RegOpenKeyExW(child, nullptr, 0, KEY_READ, &same), Ok);
    EXPECT_EQ(queryDword(same, u"v"), 4u);
    EXPECT_EQ(RegCloseKey(same), Ok);
    // A closed handle must be recognised as invalid, both by a second close and by a query.
    EXPECT_EQ(RegCloseKey(same), static_cast<LONG>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(RegCloseKey(child), Ok);
    EXPECT_EQ(RegQueryValueExW(child, u"v", nullptr, nullptr, nullptr, nullptr),
              static_cast<LONG>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), Ok); // predefined keys stay usable
    EXPECT_NE(openKey(u"Software\\Base\\Child", KEY_READ), nullptr);
}

TEST_F(RegistryKeys, InfoAndEnumeration)
{
    HKEY key = createKey(u"Software\\Enum");
    for (const char16_t* name : {u"beta", u"Alpha", u"gamma"})
        ASSERT_EQ(setDword(key, name, 1), Ok);
    const auto big = std::vector<BYTE>(100, 7);
    ASSERT_EQ(RegSetValueExW(key, u"delta-longest", 0, REG_BINARY, big.data(), 100), Ok);
    for (const char16_t* name : {u"Zulu", u"echo", u"Bravo-key"})
        createKey(std::u16string(u"Software\\Enum\\") + name);

    DWORD subKeys = 0, maxSub = 0, values = 0, maxName = 0, maxData = 0, classLength = 0;
    // Name lengths are counted in characters without the terminator, the data size in bytes. No
    // class was given for the key, so its length comes back as 0.
    ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, &classLength, nullptr, &subKeys, &maxSub, nullptr, &values,
                               &maxName, &maxData, nullptr, nullptr),
              Ok);
    EXPECT_EQ(subKeys, 3u);
    EXPECT_EQ(maxSub, 9u); // "Bravo-key"
    EXPECT_EQ(values, 4u);
    EXPECT_EQ(maxName, 13u); // "delta-longest"
    EXPECT_EQ(maxData, 100u);
    EXPECT_EQ(classLength, 0u);

    // Enumeration is alphabetical without regard to case, not in the order of creation: "beta" was
    // written before "Alpha" but comes after it.
    EXPECT_EQ(valueNames(key), (std::vector<std::u16string>{u"Alpha", u"beta", u"delta-longest", u"gamma"}));
    EXPECT_EQ(keyNames(key), (std::vector<std::u16string>{u"Bravo-key", u"echo", u"Zulu"}));

    // A name buffer without room for the terminator.
    char16_t name[5];
    // "Alpha" has 5 units, so a buffer of 5 lacks room for the terminator and the call fails.
    DWORD length = 5;
    EXPECT_EQ(RegEnumValueW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr),
              static_cast<LONG>(ERROR_MORE_DATA));
    // Exactly enough, 5 units and the terminator; the length comes back as 5.
    length = 6;
    char16_t fits[6];
    DWORD type = 0, size = 0;
    EXPECT_EQ(RegEnumValueW(key, 0, fits, &length, nullptr, &type, nullptr, &size), Ok);
    EXPECT_EQ(length, 5u);
    EXPECT_EQ(std::u16string(fits), u"Alpha");
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(size, 4u);
    length = 9;
    EXPECT_EQ(RegEnumKeyExW(key, 0, fits, &length, nullptr, nullptr, nullptr, nullptr),
              static_cast<LONG>(ERROR_MORE_DATA));
    length = 6;
    // Indexes start at 0, so 3 is the first one past the three subkeys, just as 4 is for the four
    // values below.
    EXPECT_EQ(RegEnumKeyExW(key, 3, fits, &length, nullptr, nullptr, nullptr, nullptr),
              static_cast<LONG>(ERROR_NO_MORE_ITEMS));
    EXPECT_EQ(RegEnumValueW(key, 4, fits, &length, nullptr, nullptr, nullptr, nullptr),
              static_cast<LONG>(ERROR_NO_MORE_ITEMS));
}

TEST_F(RegistryKeys, LongValueNamesAreEnumerated)
{
    HKEY key = createKey(u"Software\\Long");
    // Such names do not fit the 256-unit buffer of valueNames(), so this test sizes its own from
    // the reported maximum.
    const std::u16string longName(3000, u'n');
    ASSERT_EQ(setDword(key, longName + u"1", 1), Ok);
    ASSERT_EQ(setDword(key, longName + u"2", 2), Ok);
    DWORD maxName = 0;
    ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &maxName,
                               nullptr, nullptr, nullptr),
              Ok);
    EXPECT_EQ(maxName, 3001u);
    // The maximum leaves out the terminator: a 3001-unit name needs 3002 units.
    std::u16string buffer(maxName + 1, u'\0');
    DWORD length = static_cast<DWORD>(buffer.size());
    // Index 1 is the name ending in 2, as the two names differ only in their last character.
    ASSERT_EQ(RegEnumValueW(key, 1, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr), Ok);
    EXPECT_EQ(buffer.substr(0, length), longName + u"2");
}

TEST_F(RegistryDelete, ValueAndKeyRules)
{
    HKEY key = createKey(u"Software\\Del");
    ASSERT_EQ(setDword(key, u"v", 1), Ok);
    EXPECT_EQ(RegDeleteValueW(key, u"V"), Ok);
    EXPECT_EQ(RegDeleteValueW(key, u"v"), static_cast<LONG>(ERROR_FILE_NOT_FOUND));

    createKey(u"Software\\Del\\Sub\\Leaf");
    // RegDeleteKeyW refuses a key that still has subkeys, so a tree has to go from the leaves
    // upwards, as in the calls below.
    EXPECT_EQ(RegDeleteKeyW(key, u"Sub"), static_cast<LONG>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(RegDeleteKeyW(key, u"Sub\\Leaf"), Ok);
    EXPECT_EQ(RegDeleteKeyW(key, u"Sub\\Leaf"), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(RegDeleteKeyW(key, u"sub"), Ok);
    EXPECT_EQ(keyNames(key), std::vector<std::u16string>{});
    // An empty or null subkey means the root itself, which neither delete call may remove.
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u""), static_cast<LONG>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(SHDeleteKeyW(HKEY_LOCAL_MACHINE, nullptr), static_cast<LONG>(ERROR_ACCESS_DENIED));
}

TEST_F(RegistryDelete, TreeDeleteRemovesEverythingBelow)
{
    HKEY leaf = createKey(u"Software\\Tree\\A\\B\\C");
    ASSERT_EQ(setDword(leaf, u"v", 1), Ok);
    // Shares its first letters with the deleted key but is not below it. A delete that matched
    // paths by their text prefix alone would take it too.
    HKEY sibling = createKey(u"Software\\TreeSibling");
    ASSERT_EQ(setDword(sibling, u"v", 2), Ok);

    EXPECT_EQ(SHDeleteKeyW(HKEY_CURRENT_USER, u"software\\tree"), Ok);
    EXPECT_EQ(openKey(u"Software\\Tree", KEY_READ, ERROR_FILE_NOT_FOUND), nullptr);
    EXPECT_EQ(SHDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Tree"), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(queryDword(sibling, u"v"), 2u);
    // A new key of the same name starts empty.
    HKEY fresh = createKey(u"Software\\Tree\\A\\B\\C");
    // The value set on the old leaf must not reappear in the new key at the same path.
    EXPECT_EQ(valueNames(fresh), std::vector<std::u16string>{});
}

TEST_F(RegistryDelete, OpenHandleOfADeletedKey)
{
    HKEY key = createKey(u"Software\\Gone\\Child");
    HKEY parent = openKey(u"Software\\Gone", KEY_ALL_ACCESS);
    // Two handles stay open across the delete, one for the key named and one for a key below it.
    // Both must answer ERROR_KEY_DELETED from now on.
    ASSERT_EQ(SHDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Gone"), Ok);
    const LONG deleted = static_cast<LONG>(ERROR_KEY_DELETED);
    EXPECT_EQ(setDword(key, u"v", 1), deleted);
    EXPECT_EQ(RegQueryValueExW(key, u"v", nullptr, nullptr, nullptr, nullptr), deleted);
    char16_t name[8];
    DWORD length = 8;
    EXPECT_EQ(RegEnumValueW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr), deleted);
    EXPECT_EQ(RegQueryInfoKeyW(parent, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr),
              deleted);
    HKEY child = nullptr;
    // Creating a subkey through the handle of a deleted key must fail, or the child would have no
    // parent. The output handle stays null.
    EXPECT_EQ(RegCreateKeyExW(parent, u"Child", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr),
              deleted);
    EXPECT_EQ(child, nullptr);
    // Re-created under the same name, it is a different key.
    createKey(u"Software\\Gone\\Child");
    // The old handle belongs to the deleted key and not to its path, so it must not reach the new
    // key.
    EXPECT_EQ(setDword(key, u"v", 1), deleted);
    // The handle of a deleted key can still be closed, and the caller still has to do so.
    EXPECT_EQ(RegCloseKey(key), Ok);
}

TEST_F(RegistryStoreFile, CorruptFileIsAnErrorNotACrash)
{
    {
        // The inner block closes the stream, so the bytes are in the file before the store is
        // used.
        std::ofstream out(dbPath(), std::ios::binary | std::ios::trunc);
        out << std::string(4096, 'x');
    }
    detail::RegistryStore::setPath(dbPath());
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              static_cast<LONG>(ERROR_CANTOPEN));
    EXPECT_EQ(key, nullptr);
    // A predefined root needs no open call, but querying it still needs the store and so reports
    // the same error.
    EXPECT_EQ(RegQueryValueExW(HKEY_CURRENT_USER, u"x", nullptr, nullptr, nullptr, nullptr),
              static_cast<LONG>(ERROR_CANTOPEN));
}

TEST_F(RegistryStoreFile, MissingFolderIsAnError)
{
    detail::RegistryStore::setPath(dbPath() + ".missing/registry.db");
    // The null output pointer is reported as a bad parameter even though the store could not be
    // opened either, so the argument error wins.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, nullptr),
              static_cast<LONG>(ERROR_INVALID_PARAMETER));
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, &key),
              static_cast<LONG>(ERROR_CANTOPEN));
}

TEST_F(RegistryStoreFile, FileIsPrivateAndInWalMode)
{
    // Makes the store create its file, which the checks below need.
    createKey(u"Software");
    struct stat st;
    ASSERT_EQ(::stat(dbPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::ifstream in(dbPath(), std::ios::binary);
    char header[20] = {};
    in.read(header, sizeof header);
    // The header text is 15 characters followed by a null, so only those 15 are compared.
    EXPECT_EQ(std::string(header, 15), "SQLite format 3");
    EXPECT_EQ(header[18], 2); // write version 2: WAL
}

TEST(RegistryStorePath, EnvironmentAndDefault)
{
    testsupport::TempDir dir;
    const char* savedXdg = std::getenv("XDG_CONFIG_HOME");
    // Copied, because the changes to the environment below may invalidate the pointer from getenv.
    // The pointer itself is used later only to tell "not set" from "set".
    const std::string xdg = savedXdg ? savedXdg : "";
    ::unsetenv("VELMORA_REGISTRY_DB");
    ::setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    detail::RegistryStore::setPath("");
    EXPECT_EQ(detail::RegistryStore::configuredPath(), dir.file("velmora/registry.db"));
    ::setenv("VELMORA_REGISTRY_DB", dir.file("other.db").c_str(), 1);
    // The variable takes precedence over the default below XDG_CONFIG_HOME. No setPath call lies
    // between the two checks, so the environment is consulted again for the second one.
    EXPECT_EQ(detail::RegistryStore::configuredPath(), dir.file("other.db"));
    ::unsetenv("VELMORA_REGISTRY_DB");
    // The default folder is created private on first use.
    HKEY key = nullptr;
    // A null subkey opens the root itself. That is enough to make the store create its folder and
    // file.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, nullptr, 0, KEY_READ, &key), Ok);
    RegCloseKey(key);
    struct stat st;
    ASSERT_EQ(::stat(dir.file("velmora").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Restores the exact earlier state: a variable that was not set is removed, not set to an
    // empty text.
    if (savedXdg)
        ::setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    // There is no fixture here to do this in a TearDown, so the test itself moves the store away
    // from the default path before later tests run.
    detail::RegistryStore::setPath(dir.file("after-test.db"));
}

// --- Across processes -------------------------------------------------------

// Run in child processes by the tests below.
TESTSUPPORT_CHILD_ROLE(registry_verify_types)
{
    HKEY key = nullptr;
    // No fixture runs in the child; it finds the parent's store through the VELMORA_REGISTRY_DB
    // variable set by registryChild.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Test\\Types", 0, KEY_READ, &key), Ok);
    if (key) {
        expectAll(key);
        RegCloseKey(key);
    }
    return 0;
}

// Writes 500 values named after its argument once the parent lets it go.
TESTSUPPORT_CHILD_ROLE(registry_writer)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Shared\\Many", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              Ok);
    // The key is opened before the gate, so after the release the writers compete only in writing.
    // The child reports ready even if the open failed, so the parent is not left waiting for it.
    testsupport::childReadyAndWait();
    for (int i = 0; key && i < 500; ++i) {
        EXPECT_EQ(setDword(key, detail::toUtf16(arguments.at(0) + std::to_string(i)), static_cast<DWORD>(i)),
                  Ok);
    }
    RegCloseKey(key);
    return 0;
}

// Opens the store only once the parent lets it go, so that many processes
// open the same new file at once; writes one value named after its argument.
TESTSUPPORT_CHILD_ROLE(registry_opener)
{
    testsupport::childReadyAndWait();
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Shared\\Openers", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              Ok);
    if (key) {
        EXPECT_EQ(setDword(key, detail::toUtf16(arguments.at(0)), 1), Ok);
        RegCloseKey(key);
    }
    return 0;
}

TEST_F(RegistryValues, ProcessesOpeningANewStoreAtOnceAllGetIt)
{
    // A race: a few rounds, each on a new file, make a miss unlikely.
    constexpr int Rounds = 4, Children = 16;
    for (int round = 0; round < Rounds; ++round) {
        // The first round uses the fixture's own file, because the check after the loop reads
        // through this process, whose store is at dbPath(). Later rounds append -1 to -3 to get
        // new files.
        const std::string path = round == 0 ? dbPath() : dbPath() + "-" + std::to_string(round);
        std::vector<testsupport::ChildProcess> children;
        for (int i = 0; i < Children; ++i) {
            children.push_back(
                registrytest::registryChild("registry_opener", {"opener-" + std::to_string(i)}, path, true));
        }
        // Needs its own loop: all 16 children must stand at the gate before the first is released,
        // or the early ones would open the file without competition.
        for (auto& child : children)
            ASSERT_TRUE(child.waitReady());
        for (auto& child : children)
            child.release();
        for (auto& child : children)
            EXPECT_EQ(child.wait(), 0) << "round " << round;
    }

    HKEY key = openKey(u"Software\\Shared\\Openers", KEY_READ);
    ASSERT_NE(key, nullptr);
    // Each child wrote one value, so a missing name points to the child that failed to get the
    // store.
    for (int i = 0; i < Children; ++i)
        EXPECT_EQ(queryDword(key, detail::toUtf16("opener-" + std::to_string(i)).c_str()), 1u);
}

TEST_F(RegistryValues, EveryTypeSurvivesIntoANewProcess)
{
    HKEY key = createKey(u"Software\\Test\\Types");
    setAll(key);
    // Needs no gate, since all values are written before the child starts. The parent keeps its
    // handle open meanwhile, so the child must see the data of a store still in use.
    testsupport::ChildProcess child =
        registrytest::registryChild("registry_verify_types", {}, dbPath(), false);
    ASSERT_TRUE(child.isStarted());
    EXPECT_EQ(child.wait(), 0);
}

TEST_F(RegistryValues, TwoProcessesWritingAtOnceLoseNothing)
{
    // Both children wait until both are running.
    testsupport::ChildProcess first =
        registrytest::registryChild("registry_writer", {"first-"}, dbPath(), true);
    testsupport::ChildProcess second =
        registrytest::registryChild("registry_writer", {"second-"}, dbPath(), true);
    ASSERT_TRUE(first.waitReady());
    ASSERT_TRUE(second.waitReady());
    first.release();
    second.release();
    EXPECT_EQ(first.wait(), 0);
    EXPECT_EQ(second.wait(), 0);

    // Opened without creating it: the key exists only because the children made it, and both have
    // ended by now.
    HKEY key = openKey(u"Software\\Shared\\Many", KEY_READ);
    ASSERT_NE(key, nullptr);
    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                               nullptr, nullptr, nullptr),
              Ok);
    // The prefixes keep the two sets of 500 names apart, so each lost write lowers the sum of
    // 1000.
    EXPECT_EQ(values, 1000u);
    // Checks a sample of 14 values from each writer, at 0, 37, 74 and so on up to 481.
    for (int i = 0; i < 500; i += 37) {
        EXPECT_EQ(queryDword(key, detail::toUtf16("first-" + std::to_string(i)).c_str()),
                  static_cast<DWORD>(i));
        EXPECT_EQ(queryDword(key, detail::toUtf16("second-" + std::to_string(i)).c_str()),
                  static_cast<DWORD>(i));
    }
}
