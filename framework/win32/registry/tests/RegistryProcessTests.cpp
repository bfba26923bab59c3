// Stores seen from other processes: values written here are read by a child
// process of this program, and a child writes while this process writes.

#include "RegistryTestSupport.h"

#include "orvo/Exceptions.h"

namespace orvo::test {
namespace {

// Rounds for each writer, and also the number of reads in the resize test.
constexpr int kConcurrentWrites = 150;

// numbered("child-", 7) gives "child-7"; used both as a value name and as the text of the shared
// value.
String numbered(const char* prefix, int i)
{
    std::string name = prefix + std::to_string(i);
    return String::fromUTF8(name.data(), static_cast<int>(name.size()));
}

const std::string& shortBlob()
{
    static const std::string bytes(10, 'a');
    return bytes;
}

const std::string& longBlob()
{
    static const std::string bytes(5000, 'b');
    return bytes;
}

// Writes its numbered values and, on every round, the shared value.
void writeRounds(const char* who, std::int32_t base)
{
    P<win32::CRegistryValueStore> store = createObject<win32::CRegistryValueStore>(
        winapi::HKEY_CURRENT_USER, kTestKey, IValueStore::kOpenWrite);
    for (int i = 0; i < kConcurrentWrites; ++i) {
        // Names differ by prefix and numbers by base, so the two writers meet only on "shared".
        store->setInt(numbered(who, i), base + i);
        store->setString("shared", numbered(who, i));
    }
}

// For the child roles, which run outside the fixture and so cannot use its openStore.
P<win32::CRegistryValueStore> openTestKey(std::uint8_t flags)
{
    return createObject<win32::CRegistryValueStore>(winapi::HKEY_CURRENT_USER, kTestKey, flags);
}

} // namespace

// Run in child processes by the tests below.
TESTSUPPORT_CHILD_ROLE(registry_verify)
{
    // Throws or failed expectations aside, this reads through a handle of its own, so the values
    // must have reached the store's file.
    expectEveryType(openTestKey(IValueStore::kOpenRead).get());
    // Tells the parent that the checks ran here.
    openTestKey(IValueStore::kOpenWrite)->setBool("verified", true);
    return 0;
}

TESTSUPPORT_CHILD_ROLE(registry_write)
{
    // Holds the child until the parent calls release, so that both start writing at about the same
    // time.
    testsupport::childReadyAndWait();
    writeRounds("child-", 100000);
    return 0;
}

TESTSUPPORT_CHILD_ROLE(registry_resize)
{
    testsupport::childReadyAndWait();
    P<win32::CRegistryValueStore> store = openTestKey(IValueStore::kOpenWrite);
    for (int i = 0; i < kConcurrentWrites; ++i) {
        // Even rounds write 10 bytes and odd rounds 5000, so the size changes with each write. The
        // last round, 149, leaves the long value.
        const std::string& bytes = (i % 2) ? longBlob() : shortBlob();
        store->setBinary("blob", bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    }
    return 0;
}

namespace {

TEST_F(RegistryStoreTest, ValuesSurviveIntoAnotherProcess)
{
    writeEveryType(openStore(IValueStore::kOpenWrite).get());
    // Not gated: the child may read at once, so the values are written before it starts.
    testsupport::ChildProcess child = registryChild("registry_verify", dbPath(), false);
    ASSERT_TRUE(child.isStarted());
    EXPECT_EQ(child.wait(), 0);
    bool found = false;
    // The default is false, so true can only come from the child's write.
    EXPECT_TRUE(openStore(IValueStore::kOpenRead)->getBool("verified", false, &found));
    EXPECT_TRUE(found);
}

TEST_F(RegistryStoreTest, TwoProcessesWriteAtTheSameTime)
{
    // The key exists before either side writes.
    openStore(IValueStore::kOpenWrite)->setInt("start", 1);
    testsupport::ChildProcess child = registryChild("registry_write", dbPath(), true);
    ASSERT_TRUE(child.isStarted());
    ASSERT_TRUE(child.waitReady());
    child.release();
    writeRounds("parent-", 0);
    // The child must have finished before its values are counted and compared.
    ASSERT_EQ(child.wait(), 0);

    P<win32::CRegistryValueStore> store = openStore(IValueStore::kOpenRead);
    for (int i = 0; i < kConcurrentWrites; ++i) {
        // The default -1 lies outside both number ranges (0 to 149 and 100000 to 100149), so a
        // lost write shows up.
        EXPECT_EQ(store->getInt(numbered("parent-", i), -1, nullptr), i);
        EXPECT_EQ(store->getInt(numbered("child-", i), -1, nullptr), 100000 + i);
    }
    // The shared value is the last one of either writer, never a mixture.
    std::string shared = utf8(store->getString("shared", String(null), nullptr));
    const std::string last = std::to_string(kConcurrentWrites - 1);
    EXPECT_TRUE(shared == "parent-" + last || shared == "child-" + last) << shared;
    // 150 names from each writer plus "start" and "shared" make 302.
    EXPECT_EQ(store->getValueNames()->getCount(), 2 * kConcurrentWrites + 2);
}

TEST_F(RegistryStoreTest, ReadsWhileAnotherProcessResizesTheValue)
{
    // Gives the parent a value to find even if it reads before the child's first write.
    openStore(IValueStore::kOpenWrite)->setBinary("blob", shortBlob().data(), 10);
    testsupport::ChildProcess child = registryChild("registry_resize", dbPath(), true);
    ASSERT_TRUE(child.isStarted());
    ASSERT_TRUE(child.waitReady());
    child.release();
    P<win32::CRegistryValueStore> store = openStore(IValueStore::kOpenRead);
    for (int i = 0; i < kConcurrentWrites; ++i) {
        // A read that misses the value yields "<null>", which matches neither blob and fails the
        // check below.
        std::string bytes = bytesOf(store->getBinary("blob", nullptr, nullptr));
        // Either whole value is right at this point; a cut or mixed one is not. This exercises the
        // retry in readRaw.
        ASSERT_TRUE(bytes == shortBlob() || bytes == longBlob()) << bytes.size() << " bytes";
    }
    EXPECT_EQ(child.wait(), 0);
}

} // namespace
} // namespace orvo::test
