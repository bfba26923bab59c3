/*
 * Checks per-thread storage on two levels: a manager that hands out indices and keeps a value and
 * a referenced object per thread under each, and slot objects that forward to the process-wide
 * manager. The fixture builds a fresh manager for each test, so indices start at 0 and no thread
 * has a record yet. Reference counts show when a stored object is let go: one count belongs to the
 * test's own pointer, each further one to a thread's record.
 */
#include "orvo/ThreadLocalStorage.h"

#include "TestObjects.h"

#include "orvo/Signal.h"
#include "orvo/Thread.h"

#include <gtest/gtest.h>

#include <thread>

namespace orvo {
namespace {

class ThreadLocalStorageManagerTest : public ::testing::Test {
protected:
    P<CThreadLocalStorageManager> manager = createObject<CThreadLocalStorageManager>();
};

TEST_F(ThreadLocalStorageManagerTest, ReadingWithoutRecordGivesZeroAndMakesNone)
{
    std::int32_t index = manager->allocateIndex();
    // The join comes before the count is read, so a record made by the reads would show up there.
    std::thread reader([&] {
        EXPECT_EQ(manager->getValue(index), 0);
        EXPECT_EQ(manager->getObject(index), nullptr);
    });
    reader.join();
    EXPECT_EQ(manager->getThreadRecordCount(), 0);
}

TEST_F(ThreadLocalStorageManagerTest, ValuesArePerThread)
{
    std::int32_t index = manager->allocateIndex();
    manager->setValue(index, 11);
    std::thread other([&] {
        EXPECT_EQ(manager->getValue(index), 0);
        manager->setValue(index, 22);
        EXPECT_EQ(manager->getValue(index), 22);
    });
    other.join();
    EXPECT_EQ(manager->getValue(index), 11);
    // The other thread has ended, yet its record still counts: a plain std::thread leaves its
    // record in this manager until removeThread is called.
    EXPECT_EQ(manager->getThreadRecordCount(), 2);
}

TEST_F(ThreadLocalStorageManagerTest, ObjectsAreReferencedUntilReplacedOrTheThreadIsRemoved)
{
    std::int32_t index = manager->allocateIndex();
    P<test::CTracked> first = createObject<test::CTracked>();
    P<test::CTracked> second = createObject<test::CTracked>();
    manager->setObject(index, first.get());
    // One count is the test's pointer, the other the manager's.
    EXPECT_EQ(first->getReferenceCount(), 2);
    EXPECT_EQ(manager->getObject(index), first.get());
    manager->setObject(index, second.get());
    EXPECT_EQ(first->getReferenceCount(), 1);
    EXPECT_EQ(second->getReferenceCount(), 2);
    manager->removeThread(CThreadLocalStorageManager::kCallingThread);
    EXPECT_EQ(second->getReferenceCount(), 1);
    EXPECT_EQ(manager->getObject(index), nullptr);
    EXPECT_EQ(manager->getThreadRecordCount(), 0);
    // The thread starts a new record afterwards.
    manager->setValue(index, 5);
    EXPECT_EQ(manager->getValue(index), 5);
    EXPECT_EQ(manager->getThreadRecordCount(), 1);
}

TEST_F(ThreadLocalStorageManagerTest, RecordOfAnEndedThreadIsRemovedByItsIdentifier)
{
    std::int32_t index = manager->allocateIndex();
    P<test::CTracked> value = createObject<test::CTracked>();
    std::int64_t threadId = 0;
    std::thread writer([&] {
        manager->setObject(index, value.get());
        // The identifier is taken on the writer itself. The join orders this write before the test
        // reads the variable, so no lock is needed.
        threadId = getThreadManager()->getCurrentThreadId();
    });
    writer.join();
    EXPECT_EQ(value->getReferenceCount(), 2);
    manager->removeThread(threadId);
    EXPECT_EQ(value->getReferenceCount(), 1);
    EXPECT_EQ(manager->getThreadRecordCount(), 0);
}

TEST_F(ThreadLocalStorageManagerTest, IndicesComeBackOnlyFromTheTop)
{
    for (std::int32_t expected = 0; expected < 4; ++expected) {
        EXPECT_EQ(manager->allocateIndex(), expected);
    }
    // A middle index given back is not handed out again.
    manager->freeIndex(1);
    // Index 1 lies below the top index 3, which is still in use, so the next index is 4.
    EXPECT_EQ(manager->allocateIndex(), 4);
    manager->freeIndex(2);
    // The top given back while 3 is in use lowers the next index to 4 only.
    manager->freeIndex(4);
    EXPECT_EQ(manager->allocateIndex(), 4);
    manager->freeIndex(4);
    // Giving back 3 then lowers it past the earlier 2 and 1.
    manager->freeIndex(3);
    // Now 4, 3, 2 and 1 are all free. Index 0 is still in use and stops the lowering, so counting
    // resumes at 1.
    EXPECT_EQ(manager->allocateIndex(), 1);
    EXPECT_EQ(manager->allocateIndex(), 2);
    EXPECT_EQ(manager->allocateIndex(), 3);
}

TEST_F(ThreadLocalStorageManagerTest, FreeingAnIndexClearsItInEveryThread)
{
    std::int32_t index = manager->allocateIndex();
    std::int32_t kept = manager->allocateIndex();
    P<test::CTracked> mine = createObject<test::CTracked>();
    P<test::CTracked> theirs = createObject<test::CTracked>();
    manager->setObject(index, mine.get());
    manager->setValue(kept, 9);
    P<ISignal> written = createSignal();
    P<ISignal> freed = createSignal();
    std::thread other([&] {
        manager->setObject(index, theirs.get());
        manager->setValue(index, 3);
        written->set();
        // Keeps this thread alive and its record filled until the index has been freed from the
        // main thread.
        freed->wait(-1);
        EXPECT_EQ(manager->getObject(index), nullptr);
        EXPECT_EQ(manager->getValue(index), 0);
    });
    ASSERT_TRUE(written->wait(10000));
    manager->freeIndex(index);
    EXPECT_EQ(mine->getReferenceCount(), 1);
    EXPECT_EQ(theirs->getReferenceCount(), 1);
    // The neighbouring index keeps its value: only the freed one is cleared.
    EXPECT_EQ(manager->getValue(kept), 9);
    freed->set();
    other.join();
}

TEST_F(ThreadLocalStorageManagerTest, DestroyingTheManagerReleasesEveryThreadsObjects)
{
    P<test::CTracked> value = createObject<test::CTracked>();
    std::int32_t index = manager->allocateIndex();
    std::thread writer([&] { manager->setObject(index, value.get()); });
    writer.join();
    manager->setObject(index, value.get());
    // The test's pointer, the ended writer's record and this thread's record hold one count each.
    EXPECT_EQ(value->getReferenceCount(), 3);
    // Drops the fixture's reference, which destroys the manager and with it both records, so the
    // count falls from 3 to 1.
    manager = nullptr;
    EXPECT_EQ(value->getReferenceCount(), 1);
}

TEST(ThreadLocalStorage, SlotsForwardToTheProcessManagerAndClearOnDestruction)
{
    P<test::CTracked> value = createObject<test::CTracked>();
    P<CThreadLocalStorage> slot = createObject<CThreadLocalStorage>();
    P<CThreadLocalStorage> other = createObject<CThreadLocalStorage>();
    EXPECT_NE(slot->getIndex(), other->getIndex());
    slot->setValue(-7);
    slot->setObject(value.get());
    EXPECT_EQ(slot->getValue(), -7);
    EXPECT_EQ(slot->getObject(), value.get());
    // The two slots have different indices, so a value stored through one is not seen through the
    // other.
    EXPECT_EQ(other->getValue(), 0);
    EXPECT_EQ(value->getReferenceCount(), 2);
    // Destroying the slot must clear its entry in the process manager, which itself lives on.
    slot = nullptr;
    EXPECT_EQ(value->getReferenceCount(), 1);
}

} // namespace
} // namespace orvo
