// Stores seen from other processes: values written here are read by a child
// process of this binary, and a child writes while this process writes.

#include "RegistryTestSupport.h"

#include "orvo/Exceptions.h"

namespace orvo::test {
namespace {

// Rounds for each writer and for the reading loop; the value count checked after the concurrent
// writes depends on it.
constexpr int kConcurrentWrites = 150;

// Joins prefix and number, so "child-" and 7 give "child-7".
String numbered(const char* prefix, int i)
{
    std::string name = prefix + std::to_string(i);
    return String::fromUTF8(name.data(), static_cast<int>(name.size()));
}

// The two blobs differ in both length and letter, so a read that mixes an old size with new bytes
// matches neither.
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
        // With "child-" and base 100000, round 3 stores "child-3" = 100003 and then sets "shared"
        // to "child-3". The differing bases show which process a number came from.
        store->setInt(numbered(who, i), base + i);
        store->setString("shared", numbered(who, i));
    }
}

// The child side of the tests below, chosen by the role in the environment. In an ordinary run no
// role is set and the test skips itself.
TEST(RegistryChildProcess, Role)
{
    const std::string role = childRole();
    if (role.empty())
        GTEST_SKIP() << "run by the other tests as a child process";
    if (role == "verify") {
        P<win32::CRegistryValueStore> store = createObject<win32::CRegistryValueStore>(
            winapi::HKEY_CURRENT_USER, kTestKey, IValueStore::kOpenRead);
        // A failed check here does not stop the role; it reaches the parent through the exit code.
        expectEveryType(store.get());
        // Tells the parent that the checks ran here.
        createObject<win32::CRegistryValueStore>(winapi::HKEY_CURRENT_USER, kTestKey, IValueStore::kOpenWrite)
            ->setBool("verified", true);
    } else if (role == "write") {
        childReadyAndWait();
        writeRounds("child-", 100000);
    } else if (role == "resize") {
        childReadyAndWait();
        P<win32::CRegistryValueStore> store = createObject<win32::CRegistryValueStore>(
            winapi::HKEY_CURRENT_USER, kTestKey, IValueStore::kOpenWrite);
        for (int i = 0; i < kConcurrentWrites; ++i) {
            // Even rounds write 10 bytes and odd rounds 5000, so each write after the first
            // changes the size.
            const std::string& bytes = (i % 2) ? longBlob() : shortBlob();
            store->setBinary("blob", bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        }
    } else {
        FAIL() << "unknown role " << role;
    }
}

TEST_F(RegistryStoreTest, ValuesSurviveIntoAnotherProcess)
{
    writeEveryType(openStore(IValueStore::kOpenWrite).get());
    RegistryChild child("RegistryChildProcess.Role", dbPath(), "verify", false);
    ASSERT_TRUE(child.isStarted());
    // Exit code 0 alone is not proof, because a skipped test also ends with 0; the "verified"
    // value read below shows that the role really ran.
    EXPECT_EQ(child.wait(), 0);
    bool found = false;
    EXPECT_TRUE(openStore(IValueStore::kOpenRead)->getBool("verified", false, &found));
    EXPECT_TRUE(found);
}

TEST_F(RegistryStoreTest, TwoProcessesWriteAtTheSameTime)
{
    // The key exists before either side writes.
    openStore(IValueStore::kOpenWrite)->setInt("start", 1);
    RegistryChild child("RegistryChildProcess.Role", dbPath(), "write", true);
    ASSERT_TRUE(child.isStarted());
    // Waiting until the child is up before releasing it lets both write loops start at nearly the
    // same time.
    ASSERT_TRUE(child.waitReady());
    child.release();
    writeRounds("parent-", 0);
    ASSERT_EQ(child.wait(), 0);

    P<win32::CRegistryValueStore> store = openStore(IValueStore::kOpenRead);
    for (int i = 0; i < kConcurrentWrites; ++i) {
        // The default of -1 is never written, so a lost value shows as a mismatch.
        EXPECT_EQ(store->getInt(numbered("parent-", i), -1, nullptr), i);
        EXPECT_EQ(store->getInt(numbered("child-", i), -1, nullptr), 100000 + i);
    }
    // The shared value is the last one of either writer, never a mixture.
    std::string shared = utf8(store->getString("shared", String(null), nullptr));
    const std::string last = std::to_string(kConcurrentWrites - 1);
    EXPECT_TRUE(shared == "parent-" + last || shared == "child-" + last) << shared;
    // 150 values from each writer plus "start" and "shared" make 302.
    EXPECT_EQ(store->getValueNames()->getCount(), 2 * kConcurrentWrites + 2);
}

TEST_F(RegistryStoreTest, ReadsWhileAnotherProcessResizesTheValue)
{
    // Written before the child starts, so even the first read below finds a value.
    openStore(IValueStore::kOpenWrite)->setBinary("blob", shortBlob().data(), 10);
    RegistryChild child("RegistryChildProcess.Role", dbPath(), "resize", true);
    ASSERT_TRUE(child.isStarted());
    ASSERT_TRUE(child.waitReady());
    child.release();
    P<win32::CRegistryValueStore> store = openStore(IValueStore::kOpenRead);
    for (int i = 0; i < kConcurrentWrites; ++i) {
        std::string bytes = bytesOf(store->getBinary("blob", nullptr, nullptr));
        // A missing value also fails here, since bytesOf turns null into "<null>", which equals
        // neither blob.
        ASSERT_TRUE(bytes == shortBlob() || bytes == longBlob()) << bytes.size() << " bytes";
    }
    EXPECT_EQ(child.wait(), 0);
}

} // namespace
} // namespace orvo::test
