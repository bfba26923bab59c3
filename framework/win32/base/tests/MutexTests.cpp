/*
 * Checks the contract that process-local and named global mutexes share, then what only the named
 * kind offers. The parameterised tests run once per kind: recursion for the owner, exclusion of
 * other threads and timed waits. The later tests share one name between two objects or with a
 * child process, and let a thread end while it owns the mutex. Attempts from another thread are
 * needed throughout, because the owner's own attempts succeed.
 */
#include "orvo/win32/Mutexes.h"

#include "TestObjects.h"

#include "orvo/Signal.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/RuntimeFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

// Registered during static initialisation, so it is set up before the first test runs; GoogleTest
// takes ownership of the object.
static ::testing::Environment* const runtimeFolder =
    ::testing::AddGlobalTestEnvironment(new testsupport::RuntimeFolderEnvironment);

namespace orvo::win32 {
namespace {

// A name no other test run uses.
String uniqueMutexName(const char* topic)
{
    // The process id separates concurrent runs, and the counter separates names within one run,
    // even for the same topic.
    static std::atomic<int> counter{0};
    std::string name = std::string("velmora-test-") + topic + "-" + std::to_string(getpid()) + "-" +
                       std::to_string(counter++);
    return String::fromUTF8(name.data(), static_cast<int>(name.size()));
}

// Runs the function on another thread and waits for it.
template <class F> void onOtherThread(F function)
{
    std::thread thread(function);
    thread.join();
}

// The parameter picks the kind: true for a named global mutex, false for an unnamed one.
class MutexKinds : public ::testing::TestWithParam<bool> {
protected:
    P<IMutex> makeMutex()
    {
        CMutexFactory factory;
        return GetParam() ? factory.createGlobalMutex(uniqueMutexName("kind")) : factory.createMutex();
    }
};

TEST_P(MutexKinds, RecursiveForTheOwnerAndExclusiveForOthers)
{
    P<IMutex> mutex = makeMutex();
    mutex->lock();
    EXPECT_TRUE(mutex->tryLock(0));
    // Two acquisitions minus one unlock leave the mutex held, so the other thread must still fail;
    // only the second unlock frees it.
    mutex->unlock();
    bool other = true;
    onOtherThread([&] { other = mutex->tryLock(0); });
    EXPECT_FALSE(other);
    mutex->unlock();
    onOtherThread([&] {
        other = mutex->tryLock(0);
        // A successful attempt has to be undone on the thread that made it, since ownership
        // belongs to the thread.
        if (other) {
            mutex->unlock();
        }
    });
    EXPECT_TRUE(other);
}

TEST_P(MutexKinds, TryLockTimesOutWhileAnotherThreadHoldsIt)
{
    P<IMutex> mutex = makeMutex();
    mutex->lock();
    bool other = true;
    // The owner keeps the mutex for the whole 20 ms, so the attempt can only end by timing out.
    onOtherThread([&] { other = mutex->tryLock(20); });
    EXPECT_FALSE(other);
    mutex->unlock();
}

TEST_P(MutexKinds, TryLockWithTimeOutWaitsForTheRelease)
{
    P<IMutex> mutex = makeMutex();
    P<ISignal> held = createSignal();
    P<ISignal> release = createSignal();
    std::thread holder([&] {
        mutex->lock();
        held->set();
        release->wait(-1);
        // Let the main thread get into its wait first.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        mutex->unlock();
    });
    // Waiting for held makes sure the other thread owns the mutex before it is tried here;
    // otherwise the attempt could succeed without waiting.
    ASSERT_TRUE(held->wait(10000));
    release->set();
    // The 30 seconds are only an upper bound for slow machines; the holder unlocks about 20 ms
    // after the release signal.
    EXPECT_TRUE(mutex->tryLock(30000));
    mutex->unlock();
    holder.join();
}

INSTANTIATE_TEST_SUITE_P(Win32, MutexKinds, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Global" : "CriticalSection";
                         });

TEST(GlobalMutex, HeldByAnotherProcessTryLockZeroFails)
{
    String name = uniqueMutexName("process");
    CMutexFactory factory;
    P<IMutex> mutex = factory.createGlobalMutex(name);
    {
        testsupport::ChildOptions piped;
        piped.pipeInput = piped.pipeOutput = true;
        testsupport::ChildProcess child(WIN32_TEST_HELPER, {"hold-mutex", test::utf8(name)}, piped);
        ASSERT_TRUE(child.isStarted());
        // Reading this line first ensures the child already owns the mutex when it is tried below.
        ASSERT_EQ(child.readLine(), "locked");
        EXPECT_FALSE(mutex->tryLock(0));
        // End of input is the child's cue to finish; its exit is awaited before the mutex is tried
        // again.
        child.closeInput();
        EXPECT_EQ(child.wait(), 0);
    }
    EXPECT_TRUE(mutex->tryLock(0));
    mutex->unlock();
}

TEST(GlobalMutex, TwoObjectsOfOneNameShareTheMutex)
{
    String name = uniqueMutexName("shared");
    CMutexFactory factory;
    P<IMutex> first = factory.createGlobalMutex(name);
    P<IMutex> second = factory.createGlobalMutex(name);
    EXPECT_NE(first.get(), second.get());
    first->lock();
    // Both objects stand for one kernel mutex, so this is a second acquisition by the same thread
    // and must not block. Each lock is matched by one unlock, here through either object.
    second->lock();
    bool other = true;
    onOtherThread([&] { other = second->tryLock(0); });
    EXPECT_FALSE(other);
    second->unlock();
    first->unlock();
    onOtherThread([&] {
        other = first->tryLock(0);
        if (other) {
            first->unlock();
        }
    });
    EXPECT_TRUE(other);
}

TEST(GlobalMutex, AbandonedMutexIsTakenAndOwnedOnce)
{
    CMutexFactory factory;
    P<IMutex> mutex = factory.createGlobalMutex(uniqueMutexName("abandoned"));
    // The thread ends while owning the mutex, which Windows reports to the next waiter as
    // abandoned while still giving it ownership.
    onOtherThread([&] { mutex->lock(); });
    ASSERT_TRUE(mutex->tryLock(0));
    // One unlock must be enough: if the abandoned acquisition were counted twice, the other
    // thread's attempt below would fail.
    mutex->unlock();
    bool other = false;
    onOtherThread([&] {
        other = mutex->tryLock(0);
        if (other) {
            mutex->unlock();
        }
    });
    EXPECT_TRUE(other);
}

TEST(GlobalMutex, LockOfAnAbandonedMutexSucceeds)
{
    CMutexFactory factory;
    P<IMutex> mutex = factory.createGlobalMutex(uniqueMutexName("abandoned-lock"));
    onOtherThread([&] { mutex->lock(); });
    // An abandoned mutex is still acquired, so lock() must treat that wait result as success and
    // not as an error.
    EXPECT_NO_THROW(mutex->lock());
    mutex->unlock();
}

} // namespace
} // namespace orvo::win32
