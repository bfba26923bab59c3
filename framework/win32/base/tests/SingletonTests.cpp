/*
 * Checks that singleton accessors create their object once, on first use, and cope with
 * contention, nesting, failure and recursion. Each case pairs a creator function with an accessor
 * defined by the macro, and the creators leave traces in globals that the tests read. Since a
 * singleton lives until the process exits, each case has its own accessor, and release order is
 * observed in a child process. The PlatformBinding tests then check which platform services are
 * shared and which are new on each call.
 */
#include "orvo/Singleton.h"

#include "TestObjects.h"

#include "orvo/MutexFactory.h"
#include "orvo/Signal.h"
#include "orvo/Thread.h"
#include "orvo/ThreadLocalStorage.h"
#include "orvo/TimeManager.h"

#include <gtest/gtest.h>
#include <testsupport/ChildProcess.h>

#include <latch>
#include <thread>
#include <vector>

namespace orvo {
namespace {

class CService : public CObject {};

std::atomic<int> contendedCreations{0};
// Slow on purpose: yielding 20 times widens the window in which a second thread could start
// another creation.
P<CService> makeContended()
{
    ++contendedCreations;
    // Give the other threads time to arrive while the creation runs.
    for (int i = 0; i < 20; ++i) {
        std::this_thread::yield();
    }
    return createObject<CService>();
}
ORVO_DEFINE_SINGLETON_ACCESSOR(CService, getContended, &makeContended)

TEST(Singleton, ThreadsAskingAtOnceGetOneObjectCreatedOnce)
{
    constexpr int kThreads = 8;
    std::latch start(kThreads);
    std::vector<CService*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            // Holds each thread until all eight have arrived, so that the first calls to the
            // accessor collide.
            start.arrive_and_wait();
            seen[static_cast<std::size_t>(i)] = getContended().get();
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // A second creation would show up here even if all threads had ended up with the same pointer.
    EXPECT_EQ(contendedCreations.load(), 1);
    ASSERT_NE(seen[0], nullptr);
    for (CService* service : seen) {
        EXPECT_EQ(service, seen[0]);
    }
    EXPECT_EQ(getContended().get(), seen[0]);
}

std::vector<const char*> creationOrder;
P<CService> makeInner()
{
    creationOrder.push_back("inner");
    return createObject<CService>();
}
ORVO_DEFINE_SINGLETON_ACCESSOR(CService, getInner, &makeInner)
P<CService> makeOuter()
{
    // The inner singleton is requested while the outer one is still being created, so creation
    // must allow nesting on one thread.
    getInner();
    creationOrder.push_back("outer");
    return createObject<CService>();
}
ORVO_DEFINE_SINGLETON_ACCESSOR(CService, getOuter, &makeOuter)

TEST(Singleton, CreatorUsingAnotherServiceWorksOnTheSameThread)
{
    // The outer one is asked for first, yet "inner" is recorded first because makeOuter() fetches
    // it before adding its own entry. The later getInner() calls create nothing, so the list stays
    // at two.
    ASSERT_TRUE(getOuter());
    ASSERT_TRUE(getInner());
    EXPECT_NE(getOuter().get(), getInner().get());
    ASSERT_EQ(creationOrder.size(), 2u);
    EXPECT_STREQ(creationOrder[0], "inner");
    EXPECT_STREQ(creationOrder[1], "outer");
}

std::atomic<int> failingCalls{0};
std::atomic<bool> failingShouldThrow{true};
P<CService> makeFailing()
{
    ++failingCalls;
    if (failingShouldThrow) {
        throw CError(String("creator failed"));
    }
    return createObject<CService>();
}
ORVO_DEFINE_SINGLETON_ACCESSOR(CService, getFailing, &makeFailing)

TEST(Singleton, CreatorThatThrowsGivesTheErrorToEveryCallerUntilItSucceeds)
{
    // A failed creation must leave the singleton uncreated, so each attempt runs the creator again
    // and failingCalls equals the attempt number.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        try {
            getFailing();
            ADD_FAILURE() << "no error on attempt " << attempt;
        } catch (const CError& error) {
            EXPECT_STREQ(error.what(), "creator failed");
        }
        EXPECT_EQ(failingCalls.load(), attempt);
    }
    // Another thread does not wait for ever either.
    std::thread other([] { EXPECT_THROW(getFailing(), CError); });
    other.join();
    failingShouldThrow = false;
    EXPECT_TRUE(getFailing());
    EXPECT_TRUE(getFailing());
    // Two failures in the loop, one on the other thread and one success make 4; the last
    // getFailing() returns the existing object without calling the creator.
    EXPECT_EQ(failingCalls.load(), 4);
}

// Declared ahead because the creator calls the accessor that the macro defines only after it.
const P<CService>& getSelfUser();
P<CService> makeSelfUser()
{
    // Expected to throw, so the createObject() call below is not reached; the error passes out
    // through the outer accessor.
    getSelfUser();
    return createObject<CService>();
}
ORVO_DEFINE_SINGLETON_ACCESSOR(CService, getSelfUser, &makeSelfUser)

TEST(Singleton, CreatorAskingForItselfFailsInsteadOfHanging)
{
    EXPECT_THROW(getSelfUser(), CError);
}

TEST(Singleton, HoldersAreReleasedInReverseOrderOfCreationWithMarkersCleared)
{
    testsupport::ChildOptions options;
    options.pipeOutput = true;
    // The holders are released while a process exits, so the order can only be seen from outside,
    // in the output of a child.
    testsupport::ChildProcess child(WIN32_TEST_HELPER, {"exit-order"}, options);
    ASSERT_TRUE(child.isStarted());
    std::string output = child.readAll();
    EXPECT_EQ(child.wait(), 0);
    // Releases mirror the creations, and ready=0 in each line shows that the marker was already
    // cleared when the object was released.
    EXPECT_EQ(output, "create first\n"
                      "create second\n"
                      "create third\n"
                      "main done\n"
                      "release third ready=0\n"
                      "release second ready=0\n"
                      "release first ready=0\n");
}

// Compares two calls of the same accessor, so a service that was created anew per call would fail.
TEST(PlatformBinding, AccessorsGiveOneObjectEach)
{
    EXPECT_EQ(getThreadManager().get(), getThreadManager().get());
    EXPECT_EQ(getTimeManager().get(), getTimeManager().get());
    EXPECT_EQ(getSignalFactory().get(), getSignalFactory().get());
    EXPECT_EQ(getMutexFactory().get(), getMutexFactory().get());
    EXPECT_EQ(getThreadLocalStorageManager().get(), getThreadLocalStorageManager().get());
    ASSERT_NE(getExceptionTextStorage(), nullptr);
    EXPECT_EQ(getExceptionTextStorage(), getExceptionTextStorage());
    EXPECT_NE(getGlobalLock().get(), nullptr);
}

TEST(PlatformBinding, EveryCallMakesANewUnlockedMutexAndANewSignal)
{
    P<IMutex> first = createMutex();
    P<IMutex> second = createMutex();
    EXPECT_NE(first.get(), second.get());
    first->lock();
    bool otherGotSecond = false;
    bool otherGotFirst = true;
    std::thread other([&] {
        // Only first is locked, so success on second and failure on first prove that the two
        // mutexes are independent and that new ones start unlocked.
        otherGotSecond = second->tryLock(0);
        if (otherGotSecond) {
            second->unlock();
        }
        otherGotFirst = first->tryLock(0);
    });
    other.join();
    first->unlock();
    EXPECT_TRUE(otherGotSecond);
    EXPECT_FALSE(otherGotFirst);

    P<ISignal> a = createSignal();
    P<ISignal> b = createSignal();
    EXPECT_NE(a.get(), b.get());
    EXPECT_FALSE(a->isSet());
    a->set();
    EXPECT_FALSE(b->isSet());
}

} // namespace
} // namespace orvo
