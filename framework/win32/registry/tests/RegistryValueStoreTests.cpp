/*
 * Exercises the registry store within one process, on the fresh registry file that the fixture
 * sets up for each test. Typed round trips go through the store alone, while writeForeign and
 * storedForm use the registry functions directly, to produce values the store would not write and
 * to check the exact form of those it does. A table of such foreign values fixes which reads are
 * found, missing or errors. The remaining tests cover stores without a key, access rights,
 * sub-stores, removal and name lists. Most of them write through one store and read through
 * another, so the result comes from the registry and not from the object.
 */
#include "RegistryTestSupport.h"

#include "orvo/Exceptions.h"
#include "orvo/win32/SystemError.h"

#include <cstring>
#include <functional>
#include <set>
#include <vector>

namespace orvo::test {
namespace {

using win32::CRegistryValueStore;

// Uses up the enumeration: to list the names again, a new one must be fetched from the store.
std::vector<std::string> namesOf(const P<IConstEnum>& names)
{
    std::vector<std::string> result;
    while (names->hasNext()) {
        PC<IBase> name = names->next();
        // The enumeration hands out const base objects, while String takes a non-const IString
        // pointer, hence the two casts.
        result.push_back(utf8(String(const_cast<IString*>(dynamicCast<IString>(name.get())))));
    }
    return result;
}

// Stores raw bytes the way another program could.
void writeForeign(const char16_t* name, winapi::DWORD type, const std::vector<std::uint8_t>& bytes)
{
    winapi::HKEY key = nullptr;
    // Creates the key if no store has done so yet. A failed assertion leaves only this helper, not
    // the test that called it.
    ASSERT_EQ(winapi::RegCreateKeyExW(winapi::HKEY_CURRENT_USER, kTestKey, 0, nullptr,
                                      winapi::REG_OPTION_NON_VOLATILE, winapi::KEY_ALL_ACCESS, nullptr, &key,
                                      nullptr),
              0);
    EXPECT_EQ(
        winapi::RegSetValueExW(key, name, 0, type, bytes.data(), static_cast<winapi::DWORD>(bytes.size())),
        0);
    winapi::RegCloseKey(key);
}

// Type and size of a value as the registry holds it.
std::pair<winapi::DWORD, winapi::DWORD> storedForm(const char16_t* name)
{
    winapi::HKEY key = nullptr;
    // EXPECT and not ASSERT, because gtest's fatal assertions work only in functions that return
    // void.
    EXPECT_EQ(winapi::RegOpenKeyExW(winapi::HKEY_CURRENT_USER, kTestKey, 0, winapi::KEY_READ, &key), 0);
    winapi::DWORD type = 0;
    winapi::DWORD size = 0;
    // A null data pointer asks for type and size alone.
    EXPECT_EQ(winapi::RegQueryValueExW(key, name, nullptr, &type, nullptr, &size), 0);
    winapi::RegCloseKey(key);
    return {type, size};
}

TEST_F(RegistryStoreTest, EveryTypeRoundTripsThroughAFreshStore)
{
    // The writing store is a temporary and is gone after this statement, so the check below works
    // on a newly opened key.
    writeEveryType(openStore(IValueStore::kOpenRead | IValueStore::kOpenWrite).get());
    expectEveryType(openStore(IValueStore::kOpenRead).get());
}

TEST_F(RegistryStoreTest, ValuesHaveTheirRegistryForm)
{
    writeEveryType(openStore(IValueStore::kOpenWrite).get());
    struct Case {
        const char16_t* name;
        winapi::DWORD type;
        winapi::DWORD size;
    };
    // The sizes follow from the stored forms: an empty string is one zero unit of 2 bytes, a bool
    // takes a whole 4-byte word, and "block" has 5 characters with no terminator.
    const Case cases[] = {
        {u"empty", winapi::REG_SZ, 2},      {u"int", winapi::REG_DWORD, 4},
        {u"yes", winapi::REG_DWORD, 4},     {u"int64", winapi::REG_QWORD, 8},
        {u"double", winapi::REG_BINARY, 8}, {u"bytes", winapi::REG_BINARY, sizeof kBytes},
        {u"block", winapi::REG_BINARY, 5},
    };
    for (const Case& c : cases) {
        // Reads behind the store's back, as a getter would hide a wrong type by giving its
        // default.
        auto [type, size] = storedForm(c.name);
        EXPECT_EQ(type, c.type) << utf8(c.name);
        EXPECT_EQ(size, c.size) << utf8(c.name);
    }
    // The text's UTF-16 units and one terminator.
    EXPECT_EQ(storedForm(u"text").second,
              static_cast<winapi::DWORD>(textValue().toUTF16()->getDataSize() + 2));
}

TEST_F(RegistryStoreTest, BoolIsStoredAsZeroOrOne)
{
    openStore(IValueStore::kOpenWrite)->setBool("flag", true);
    // Reading the flag as an int shows the stored number itself, which getBool would reduce to
    // zero or nonzero. The default -1 marks a missing value.
    EXPECT_EQ(openStore(IValueStore::kOpenRead)->getInt("flag", -1, nullptr), 1);
    openStore(IValueStore::kOpenWrite)->setBool("flag", false);
    EXPECT_EQ(openStore(IValueStore::kOpenRead)->getInt("flag", -1, nullptr), 0);
}

// Missing means that the default comes back with found set to false; Throws is for a value too
// large for the expected type.
enum class Outcome { Found, Missing, Throws };

// One stored value and what a typed read makes of it. Results are compared as text so that one
// table can hold all the types.
struct ForeignCase {
    const char* label;
    winapi::DWORD type;
    std::vector<std::uint8_t> bytes;
    // Reads the value "v" with a recognisable default and returns it as text.
    std::function<std::string(IValueStore*, bool*)> read;
    Outcome outcome;
    // Left empty for Throws, where no result is compared.
    std::string expected; // the value read, also the default when missing
};

// The default -7 is not stored by any row, so it identifies a miss.
std::string readInt(IValueStore* s, bool* f)
{
    return std::to_string(s->getInt("v", -7, f));
}
std::string readInt64(IValueStore* s, bool* f)
{
    return std::to_string(s->getInt64("v", -7, f));
}
std::string readBool(IValueStore* s, bool* f)
{
    return s->getBool("v", false, f) ? "true" : "false";
}
// Gives six decimals, as std::to_string does, so the expected texts in the table are built with
// the same function.
std::string readDouble(IValueStore* s, bool* f)
{
    return std::to_string(s->getDouble("v", -7.5, f));
}
std::string readString(IValueStore* s, bool* f)
{
    return utf8(s->getString("v", "default", f));
}
// The fallback holds bytes of its own, which tells a miss ("default") from a found value of zero
// bytes ("").
std::string readBinary(IValueStore* s, bool* f)
{
    P<IMemoryBlock> fallback = createMemoryBlock();
    fallback->assign("default", 7);
    return bytesOf(s->getBinary("v", fallback, f));
}

// The bytes of the number as they lie in memory: on a little-endian machine 1 becomes a 1 followed
// by seven zeros.
std::vector<std::uint8_t> le64(std::uint64_t v)
{
    std::vector<std::uint8_t> bytes(8);
    std::memcpy(bytes.data(), &v, 8);
    return bytes;
}

// Adds no terminator; rows that need one append it to the text. "abc" alone gives 6 bytes.
std::vector<std::uint8_t> utf16Bytes(const std::u16string& text)
{
    std::vector<std::uint8_t> bytes(text.size() * 2);
    std::memcpy(bytes.data(), text.data(), bytes.size());
    return bytes;
}

TEST_F(RegistryStoreTest, ValuesWrittenByOtherProgramsAreReadByTypeAndSize)
{
    // A value that a double represents exactly, stored once under the right type and once as a
    // qword.
    const double half = 0.5;
    std::vector<std::uint8_t> halfBytes(8);
    std::memcpy(halfBytes.data(), &half, 8);
    // Size is tested before type. A qword does not fit the 4-byte buffer of getInt and throws,
    // whereas 4 binary bytes fit and are rejected by their type as missing. A value that is too
    // short is missing too. In the dword row FE FF FF FF is 0xFFFFFFFE, read as -2. Strings and
    // binary data have no expected size, so a wrong type is simply a miss and none of their rows
    // throws.
    const ForeignCase cases[] = {
        {"int of 4 binary bytes", winapi::REG_BINARY, {1, 0, 0, 0}, readInt, Outcome::Missing, "-7"},
        {"int of a qword", winapi::REG_QWORD, le64(1), readInt, Outcome::Throws, ""},
        {"int of a 2-byte dword", winapi::REG_DWORD, {1, 0}, readInt, Outcome::Missing, "-7"},
        {"int of a dword", winapi::REG_DWORD, {0xFE, 0xFF, 0xFF, 0xFF}, readInt, Outcome::Found, "-2"},
        {"int64 of a dword", winapi::REG_DWORD, {1, 0, 0, 0}, readInt64, Outcome::Missing, "-7"},
        {"int64 of 8 binary bytes", winapi::REG_BINARY, le64(1), readInt64, Outcome::Missing, "-7"},
        {"bool of 7", winapi::REG_DWORD, {7, 0, 0, 0}, readBool, Outcome::Found, "true"},
        {"bool of a qword", winapi::REG_QWORD, le64(1), readBool, Outcome::Throws, ""},
        {"double of 4 binary bytes",
         winapi::REG_BINARY,
         {0, 0, 0, 0},
         readDouble,
         Outcome::Missing,
         std::to_string(-7.5)},
        {"double of 16 binary bytes", winapi::REG_BINARY, std::vector<std::uint8_t>(16), readDouble,
         Outcome::Throws, ""},
        {"double of a qword", winapi::REG_QWORD, halfBytes, readDouble, Outcome::Missing,
         std::to_string(-7.5)},
        {"double of 8 binary bytes", winapi::REG_BINARY, halfBytes, readDouble, Outcome::Found,
         std::to_string(0.5)},
        {"string of 0 bytes", winapi::REG_SZ, {}, readString, Outcome::Missing, "default"},
        {"string of 1 byte", winapi::REG_SZ, {'a'}, readString, Outcome::Missing, "default"},
        {"string of the terminator", winapi::REG_SZ, {0, 0}, readString, Outcome::Found, ""},
        {"string without terminator", winapi::REG_SZ, utf16Bytes(u"abc"), readString, Outcome::Found, "abc"},
        {"string with terminator", winapi::REG_SZ, utf16Bytes(std::u16string(u"abc") + u'\0'), readString,
         Outcome::Found, "abc"},
        {"string of an expandable string", winapi::REG_EXPAND_SZ, utf16Bytes(std::u16string(u"x") + u'\0'),
         readString, Outcome::Missing, "default"},
        {"string of binary bytes", winapi::REG_BINARY, {'a', 0}, readString, Outcome::Missing, "default"},
        {"binary of a string", winapi::REG_SZ, {'a', 0}, readBinary, Outcome::Missing, "default"},
        {"binary of no bytes", winapi::REG_BINARY, {}, readBinary, Outcome::Found, ""},
        {"binary of many bytes", winapi::REG_BINARY, std::vector<std::uint8_t>(70000, 'z'), readBinary,
         Outcome::Found, std::string(70000, 'z')},
    };
    for (const ForeignCase& c : cases) {
        SCOPED_TRACE(c.label);
        // All rows share the name "v", so each write replaces the type and bytes of the row
        // before.
        writeForeign(u"v", c.type, c.bytes);
        P<CRegistryValueStore> store = openStore(IValueStore::kOpenRead);
        // Starts as the opposite of the expected answer, so a getter that leaves the flag
        // untouched fails the check.
        bool found = c.outcome != Outcome::Found;
        if (c.outcome == Outcome::Throws) {
            // Three results fail here: no exception, a file-not-found error, or another error with
            // a different text.
            try {
                c.read(store.get(), &found);
                ADD_FAILURE() << "no error";
            } catch (const CFileNotFoundError&) {
                ADD_FAILURE() << "a larger value is not a missing one";
            } catch (const CError& error) {
                // The error type is general, so the text is what ties it to ERROR_MORE_DATA.
                EXPECT_EQ(utf8(error.getText()), utf8(win32::getSystemErrorText(winapi::ERROR_MORE_DATA)));
            }
            continue;
        }
        EXPECT_EQ(c.read(store.get(), &found), c.expected);
        EXPECT_EQ(found, c.outcome == Outcome::Found);
        // The found flag is optional.
        EXPECT_EQ(c.read(store.get(), nullptr), c.expected);
    }
}

TEST_F(RegistryStoreTest, MissingValuesGiveTheirDefaults)
{
    P<CRegistryValueStore> store = openStore(IValueStore::kOpenRead | IValueStore::kOpenWrite);
    bool found = true;
    // The key exists and only the value is missing; the case without a key has its own test below.
    EXPECT_EQ(store->getInt("absent", 42, &found), 42);
    EXPECT_FALSE(found);
    found = true;
    // A null default must come back as null and not as an empty string.
    EXPECT_TRUE(store->getString("absent", String(null), &found)->isNull());
    EXPECT_FALSE(found);
    found = true;
    EXPECT_FALSE(store->getBinary("absent", nullptr, &found));
    EXPECT_FALSE(found);
    EXPECT_FALSE(store->hasValue("absent"));
}

TEST_F(RegistryStoreTest, StoreOnAMissingKeyHasNoKey)
{
    // Without kOpenWrite a missing key is not created and the constructor does not throw.
    P<CRegistryValueStore> store = openStore(IValueStore::kOpenRead, u"Software\\Velmora\\Missing");
    EXPECT_FALSE(store->hasOpenKey());
    EXPECT_FALSE(store->getValueNames()->hasNext());
    EXPECT_FALSE(store->getKeyNames()->hasNext());
    EXPECT_FALSE(store->hasValue("x"));
    EXPECT_FALSE(store->hasKey("x"));
    bool found = true;
    EXPECT_EQ(store->getInt64("x", 5, &found), 5);
    EXPECT_FALSE(found);
    // Even write access yields no sub-store here, since there is no open key to create it under.
    EXPECT_FALSE(store->openSubStore("x", IValueStore::kOpenRead | IValueStore::kOpenWrite));
    // A write without a key must report denied access, unlike the removals below, which report a
    // missing file.
    try {
        store->setInt("x", 1);
        ADD_FAILURE() << "write without a key";
    } catch (const CFileNotFoundError&) {
        ADD_FAILURE() << "access denied expected";
    } catch (const CError& error) {
        EXPECT_EQ(utf8(error.getText()), utf8(win32::getSystemErrorText(winapi::ERROR_ACCESS_DENIED)));
    }
    EXPECT_THROW(store->removeValue("x"), CFileNotFoundError);
    EXPECT_THROW(store->removeKey("x"), CFileNotFoundError);
    // Nothing was created.
    EXPECT_FALSE(openStore(IValueStore::kOpenRead, u"Software\\Velmora")->hasKey("Missing"));
}

TEST_F(RegistryStoreTest, ReadOnlyStoreRefusesWrites)
{
    openStore(IValueStore::kOpenWrite)->setInt("x", 1);
    P<CRegistryValueStore> store = openStore(IValueStore::kOpenRead);
    EXPECT_TRUE(store->hasOpenKey());
    // The key was opened with KEY_READ only, so the registry itself refuses the write.
    EXPECT_THROW(store->setInt("x", 2), CError);
    // The refused write has left the old value in place.
    EXPECT_EQ(store->getInt("x", 0, nullptr), 1);
}

TEST_F(RegistryStoreTest, WriteCreatesEveryMissingLevel)
{
    // The fixture starts with a fresh file, so the levels above C are missing as well and have to
    // be created on the way.
    P<CRegistryValueStore> deep = openStore(IValueStore::kOpenWrite, u"Software\\Velmora\\A\\B\\C");
    deep->setInt("x", 3);
    // Looks at a middle level by itself, not just at the full path.
    EXPECT_TRUE(openStore(IValueStore::kOpenRead, u"Software\\Velmora\\A")->hasKey("B"));
    EXPECT_EQ(openStore(IValueStore::kOpenRead, u"Software\\Velmora\\A\\B\\C")->getInt("x", 0, nullptr), 3);
}

TEST_F(RegistryStoreTest, SubStores)
{
    P<CRegistryValueStore> store = openStore(IValueStore::kOpenRead | IValueStore::kOpenWrite);
    // Opening for reading gives null for a missing sub-key, and the next line checks that the
    // attempt has not created it.
    EXPECT_FALSE(store->openSubStore("child", IValueStore::kOpenRead));
    EXPECT_FALSE(store->hasKey("child"));

    P<IValueStore> child = store->openSubStore("child", IValueStore::kOpenRead | IValueStore::kOpenWrite);
    ASSERT_TRUE(child);
    EXPECT_TRUE(store->hasKey("child"));
    child->setString("name", "value");
    // Puts a key below the child, so that the removal further down has a subtree to delete. It is
    // opened for writing only, which is enough for setInt.
    P<IValueStore> grandChild = child->openSubStore("grand", IValueStore::kOpenWrite);
    ASSERT_TRUE(grandChild);
    grandChild->setInt("n", 1);

    // Registry key names ignore case, so this opens the same key as "child".
    P<IValueStore> again = store->openSubStore("CHILD", IValueStore::kOpenRead);
    ASSERT_TRUE(again);
    EXPECT_EQ(utf8(again->getString("name", String(null), nullptr)), "value");

    // child, grandChild and again still hold open handles here; the key must nevertheless be gone
    // for new lookups.
    store->removeKey("child");
    EXPECT_FALSE(store->hasKey("child"));
    EXPECT_FALSE(store->openSubStore("child", IValueStore::kOpenRead));
    // Removing a key that does not exist is an error, not a silent success.
    EXPECT_THROW(store->removeKey("child"), CFileNotFoundError);
}

TEST_F(RegistryStoreTest, RemoveValue)
{
    P<CRegistryValueStore> store = openStore(IValueStore::kOpenRead | IValueStore::kOpenWrite);
    store->setInt("x", 1);
    EXPECT_TRUE(store->hasValue("x"));
    store->removeValue("x");
    EXPECT_FALSE(store->hasValue("x"));
    // The second removal throws because the value is gone, although the key is still open.
    EXPECT_THROW(store->removeValue("x"), CFileNotFoundError);
}

TEST_F(RegistryStoreTest, NameListsInRegistryOrder)
{
    P<CRegistryValueStore> store = openStore(IValueStore::kOpenRead | IValueStore::kOpenWrite);
    // Written out of order and in mixed case, with a different type each, as neither may affect
    // the listing.
    store->setInt("beta", 1);
    store->setString("Alpha", "a");
    store->setBinary("gamma", "g", 1);
    for (const char* key : {"zulu", "Echo", "delta"})
        ASSERT_TRUE(store->openSubStore(key, IValueStore::kOpenWrite));
    // Names come back sorted without regard to case. A comparison by character code would put
    // "Echo" before "delta" in the key list below.
    EXPECT_EQ(namesOf(store->getValueNames()), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
    EXPECT_EQ(namesOf(store->getKeyNames()), (std::vector<std::string>{"delta", "Echo", "zulu"}));
    // The three sub-keys are not counted among the values.
    EXPECT_EQ(store->getValueNames()->getCount(), 3);
}

TEST_F(RegistryStoreTest, LongNamesAreListed)
{
    P<CRegistryValueStore> store = openStore(IValueStore::kOpenRead | IValueStore::kOpenWrite);
    // Both lengths exceed the 2048-unit minimum of listNames, so its buffer must grow with the
    // longest name: to 10001 units for the values and 4201 for the keys.
    const std::string longValue(5000, 'v');
    const std::string longKey(2100, 'k');
    store->setInt(String::fromUTF8(longValue.data(), static_cast<int>(longValue.size())), 1);
    store->setInt("short", 2);
    ASSERT_TRUE(store->openSubStore(String::fromUTF8(longKey.data(), static_cast<int>(longKey.size())),
                                    IValueStore::kOpenWrite));
    // Compares the full names, so one that was cut short or left out would show.
    EXPECT_EQ(namesOf(store->getValueNames()), (std::vector<std::string>{"short", longValue}));
    EXPECT_EQ(namesOf(store->getKeyNames()), (std::vector<std::string>{longKey}));
}

TEST_F(RegistryStoreTest, ReservedOperationsDoNothing)
{
    P<CRegistryValueStore> store = openStore(IValueStore::kOpenRead | IValueStore::kOpenWrite);
    store->setInt("x", 1);
    store->reservedOperation1();
    store->reservedOperation2();
    // One value goes in before the calls and the same single name must come out after them.
    EXPECT_EQ(namesOf(store->getValueNames()), std::vector<std::string>{"x"});
}

} // namespace
} // namespace orvo::test
