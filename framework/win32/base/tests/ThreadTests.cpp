/*
 * Runs methods of a job object on framework threads and checks what happens around the call: which
 * thread it runs on, who keeps the objects alive, and what is cleaned up when it returns or
 * throws. Each test binds a CJob method with start(), which also sets the thread going, and then
 * waits for the thread or for a signal. The job records what it saw, and reference counts show
 * whether the thread's storage was freed.
 */
#include "orvo/win32/CThreadManager.h"

#include "TestObjects.h"

#include "orvo/Exceptions.h"
#include "orvo/Signal.h"
#include "orvo/ThreadLocalStorage.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace orvo::win32 {
namespace {

// The function a thread runs, with what it saw.
class CJob : public test::CTracked {
public:
    using CTracked::CTracked;
    // Reports the release through a signal, so a test that no longer holds the job can still see
    // when it dies.
    ~CJob() override
    {
        if (destroyedSignal) {
            destroyedSignal->set();
        }
    }

    P<ISignal> destroyedSignal;
    P<ISignal> go = createSignal();
    std::atomic<int> runs{0};
    std::atomic<std::int64_t> threadId{0};
    // Plain pointers, not references: the test must keep both objects alive until the thread has
    // ended.
    IThreadLocalStorage* slot = nullptr;
    IBase* slotObject = nullptr;

    void run()
    {
        threadId = getThreadManager()->getCurrentThreadId();
        ++runs;
    }
    void runAfterGo()
    {
        go->wait(-1);
        ++runs;
    }
    void storeAndReturn() { slot->setObject(slotObject); }
    void fail()
    {
        // Stores first and throws afterwards, so there is something to clean up when the exception
        // escapes.
        slot->setObject(slotObject);
        throw CError(String("thread failure"));
    }
};

// With holdReference the callback keeps the job alive. Without it the caller must hold the job
// until the thread is done with it.
P<IThread> start(CJob* job, void (CJob::*function)(), bool holdReference)
{
    gui::MemberCallback callback;
    bindMemberCallback(callback, job, function, holdReference);
    return getThreadManager()->createThread(callback);
}

TEST(Thread, RunsTheCallbackOnItsOwnThread)
{
    P<CJob> job = createObject<CJob>();
    P<IThread> thread = start(job.get(), &CJob::run, false);
    thread->wait();
    EXPECT_EQ(job->runs.load(), 1);
    EXPECT_NE(job->threadId.load(), getThreadManager()->getCurrentThreadId());
    EXPECT_NE(job->threadId.load(), 0);
    // Waiting again on a thread that has ended must return instead of blocking.
    thread->wait();
}

TEST(Thread, RunningThreadOutlivesItsLastHolderAndFreesItsKeeperAtTheEnd)
{
    P<ISignal> go = createSignal();
    P<ISignal> jobDestroyed = createSignal();
    {
        P<CJob> job = createObject<CJob>();
        job->go = go;
        job->destroyedSignal = jobDestroyed;
        P<IThread> thread = start(job.get(), &CJob::runAfterGo, true);
    }
    // Neither the job nor the thread has a holder outside the thread now.
    EXPECT_FALSE(jobDestroyed->isSet());
    go->set();
    // The thread object releases the keeper when it is destroyed, after the
    // function returned.
    EXPECT_TRUE(jobDestroyed->wait(10000));
}

TEST(Thread, ThreadLocalValuesAreFreedWhenTheFunctionReturns)
{
    P<CThreadLocalStorage> slot = createObject<CThreadLocalStorage>();
    P<test::CTracked> value = createObject<test::CTracked>();
    P<CJob> job = createObject<CJob>();
    job->slot = slot.get();
    job->slotObject = value.get();
    P<IThread> thread = start(job.get(), &CJob::storeAndReturn, false);
    thread->wait();
    // No removeThread call is needed here: the thread drops its record itself, and has done so by
    // the time wait returns.
    EXPECT_EQ(value->getReferenceCount(), 1);
}

TEST(Thread, EscapingExceptionIsLoggedAndTheThreadStillCleansUp)
{
    P<CThreadLocalStorage> slot = createObject<CThreadLocalStorage>();
    P<test::CTracked> value = createObject<test::CTracked>();
    P<CJob> job = createObject<CJob>();
    job->slot = slot.get();
    job->slotObject = value.get();
    // The failure goes to the debug output, which reaches stderr when traced.
    ::setenv("VELMORA_TRACE", "1", 1);
    ::testing::internal::CaptureStderr();
    // The variable and the capture are in place before the thread starts, and the capture is read
    // only after wait, so the message cannot be missed.
    P<IThread> thread = start(job.get(), &CJob::fail, false);
    thread->wait();
    std::string log = ::testing::internal::GetCapturedStderr();
    ::unsetenv("VELMORA_TRACE");
    EXPECT_NE(log.find("thread failure"), std::string::npos) << log;
    EXPECT_EQ(value->getReferenceCount(), 1);
}

TEST(Thread, PrioritiesMapToTheWindowsScaleAndOthersToNormal)
{
    // Priorities 0 to 6 have their own Windows values; 7 and -1 lie just outside that range and
    // give 0, the same as 3.
    const std::pair<int, int> table[] = {
        {0, -15}, {1, -2}, {2, -1}, {3, 0}, {4, 1}, {5, 2}, {6, 15}, {7, 0}, {-1, 0},
    };
    for (auto [priority, windows] : table) {
        EXPECT_EQ(CThreadImpl::toWindowsPriority(priority), windows) << priority;
    }
    P<CJob> job = createObject<CJob>();
    job->go = createSignal();
    // The job blocks on go, so the thread is still running while its priority is changed.
    P<IThread> thread = start(job.get(), &CJob::runAfterGo, false);
    for (auto [priority, windows] : table) {
        EXPECT_NO_THROW(thread->setPriority(priority)) << priority;
    }
    job->go->set();
    thread->wait();
}

} // namespace
} // namespace orvo::win32
