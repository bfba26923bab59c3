/*
 * Tests the CSystem facade: its defaults, its sub system registry, and the work step that runs
 * workers, posted actions and idle callbacks. Calling work runs one step by hand, with workers
 * first, then actions, then the idle callbacks if something was handled. The message loop runs the
 * same step from the work timer and returns once a quit is requested. Tests mostly record the
 * order of calls in local variables that the hooks capture by reference.
 */
#include "TestActions.h"

#include "orvo/Exceptions.h"
#include "orvo/win32/CSystem.h"

#include "winapi/kernel32.h"

#include <gtest/gtest.h>
#include <testsupport/StringText.h>

#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace orvo;
using namespace orvo::win32;

using test::action;
using testsupport::utf8;

class CountingWorker : public CObject, public virtual IWorker {
public:
    void work() override
    {
        // Raised before the hook runs, so a hook can compare `count` with the number of the
        // current run.
        ++count;
        if (then) {
            then();
        }
    }
    std::int64_t getLastWorkTime() override { return 0; }
    std::int32_t getInterval() override { return interval; }
    void addManager(IWorkerManager*) override {}
    bool removeManager(IWorkerManager*) override { return true; }
    int count = 0;
    std::int32_t interval = 0;
    std::function<void()> then;
};

class SystemFacadeTest : public ::testing::Test {
protected:
    P<CSystem> system = createObject<CSystem>();
};

TEST_F(SystemFacadeTest, StartsWithItsDefaults)
{
    EXPECT_EQ(utf8(system->getLineSeparator()), "\r\n");
    EXPECT_EQ(system->getIntegerValue(), 0);
    system->setIntegerValue(42);
    EXPECT_EQ(system->getIntegerValue(), 42);
    EXPECT_FALSE(system->isQuitRequested());
    // Callers add their callbacks directly to this list, so each call must return the same object
    // and not a copy.
    EXPECT_EQ(&system->getIdleCallbacks(), &system->getIdleCallbacks());
    EXPECT_EQ(system->getInterval(), 0);
    EXPECT_EQ(system->getLastWorkTime(), 0);
    EXPECT_EQ(system->getWorkTimer()->getInterval(), CSystem::kWorkIntervalMillis);
    EXPECT_TRUE(system->getWorkTimer()->isRunning());
    EXPECT_GE(system->getProcessorCount(), 1);
    EXPECT_EQ(system->getCurrentProcessId(), winapi::GetCurrentProcessId());
    MemoryStatus memory;
    EXPECT_GT(system->getMemoryStatus(memory).totalPhysical, 0u);
    EXPECT_FALSE(system->isTouchInputReady());
}

TEST_F(SystemFacadeTest, WorkersDoNotChangeTheWorkInterval)
{
    auto worker = createObject<CountingWorker>();
    worker->interval = 7;
    system->addOwnedWorker(worker.get());
    EXPECT_EQ(system->getWorkTimer()->getInterval(), CSystem::kWorkIntervalMillis);
    system->work();
    EXPECT_EQ(worker->count, 1);
    system->removeWorker(worker.get());
    system->work();
    EXPECT_EQ(worker->count, 1);
}

TEST_F(SystemFacadeTest, SubSystemsAreFoundByTypeWithoutCase)
{
    auto first = createObject<CountingWorker>();
    auto second = createObject<CountingWorker>();
    system->registerSubSystem(String("Audio"), first.get());
    system->registerSubSystem(String("audio"), second.get());
    // Both objects share one type because case is ignored, and the one registered first is found.
    // The cast is needed because the IBase part of the object may lie at another address than the
    // object itself.
    EXPECT_EQ(system->findSubSystem(String("AUDIO")).get(), static_cast<IBase*>(first.get()));
    EXPECT_EQ(system->getSubSystems(String("audio"))->getCount(), 2);
    EXPECT_TRUE(system->unregisterSubSystem(String("Audio"), first.get()));
    EXPECT_FALSE(system->unregisterSubSystem(String("Audio"), first.get()));
    EXPECT_EQ(system->getSubSystem(String("audio")).get(), static_cast<IBase*>(second.get()));
    // A null type matches whatever type the object was registered under.
    EXPECT_TRUE(system->unregisterSubSystem(String(null), second.get()));
    EXPECT_FALSE(system->findSubSystem(String("audio")));
}

TEST_F(SystemFacadeTest, MissingSubSystemThrowsWithItsType)
{
    EXPECT_FALSE(system->findSubSystem(String("Video")));
    try {
        system->getSubSystem(String("Video"));
        // Reached only when nothing was thrown. Unlike findSubSystem, which returns an empty
        // pointer, getSubSystem treats a missing type as an error.
        FAIL() << "no error";
    } catch (const CNoSuchObjectError& error) {
        EXPECT_EQ(std::string(error.what()), "No sub system of type Video was found.");
    }
}

TEST_F(SystemFacadeTest, ActionsRunInPostingOrderAndTheirOwnPostsInTheSameStep)
{
    std::vector<int> order;
    system->postAction(action([&] {
                           // The inner action is posted while the first one runs, so it queues
                           // behind the second. A single work call still runs all three, giving 1,
                           // 2, 3.
                           order.push_back(1);
                           system->postAction(action([&] { order.push_back(3); }).get());
                       }).get());
    system->postAction(action([&] { order.push_back(2); }).get());
    system->work();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(SystemFacadeTest, ActionsFromTwoThreadsRunInTheOrderTheyWerePosted)
{
    std::mutex postingLock;
    std::vector<int> posted;
    std::vector<int> ran;
    auto poster = [&](int base) {
        for (int n = 0; n < 100; ++n) {
            // The lock covers both the note in `posted` and the post itself. Without it the other
            // thread could slip in between the two, and the lists would differ although the queue
            // kept its order.
            std::lock_guard<std::mutex> guard(postingLock);
            posted.push_back(base + n);
            // The id is copied into the action, because `base` and `n` no longer exist when it
            // runs.
            system->postAction(action([&ran, id = base + n] { ran.push_back(id); }).get());
        }
    };
    std::thread a(poster, 0);
    std::thread b(poster, 1000);
    a.join();
    b.join();
    // The actions run here on the test's own thread after both joins, so `ran` needs no lock.
    system->work();
    EXPECT_EQ(ran, posted);
}

TEST_F(SystemFacadeTest, ThrowingActionLeavesTheStepAndTheRestWaits)
{
    std::vector<int> order;
    system->postAction(action([&] { throw std::runtime_error("boom"); }).get());
    system->postAction(action([&] { order.push_back(2); }).get());
    // The exception leaves work, and the second action has not run yet. The throwing action is
    // already out of the queue, so the next step starts with the second one.
    EXPECT_THROW(system->work(), std::runtime_error);
    EXPECT_TRUE(order.empty());
    system->work();
    EXPECT_EQ(order, (std::vector<int>{2}));
}

struct IdleCounter : CObject {
    void onIdle() { ++count; }
    int count = 0;
};

TEST_F(SystemFacadeTest, IdleCallbacksRunAfterAStepThatHandledSomething)
{
    auto counter = createObject<IdleCounter>();
    gui::MemberCallback callback;
    gui::bindMemberCallback(callback, counter.get(), &IdleCounter::onIdle, true);
    pushListNode(system->getIdleCallbacks(), callback);
    // With no action waiting, the step handles nothing and the idle callback is not called.
    system->work();
    EXPECT_EQ(counter->count, 0);
    // An action that does nothing still counts as handled work.
    system->postAction(action([] {}).get());
    system->work();
    EXPECT_EQ(counter->count, 1);
}

TEST_F(SystemFacadeTest, RequestQuitFromAnotherThreadEndsTheMessageLoop)
{
    // The request may come before the loop starts or while it waits, and the loop must return in
    // both cases.
    std::thread quitter([&] { system->requestQuit(); });
    system->runMessageLoop();
    quitter.join();
    EXPECT_TRUE(system->isQuitRequested());
}

TEST_F(SystemFacadeTest, PostedQuitMessageEndsTheMessageLoop)
{
    // The quit message goes into the calling thread's queue, the same one the loop reads below.
    // The loop turns it into a lasting quit request, so running the loop again returns at once.
    winapi::PostQuitMessage(0);
    system->runMessageLoop();
    EXPECT_TRUE(system->isQuitRequested());
    system->runMessageLoop(); // returns at once
}

TEST_F(SystemFacadeTest, MessageLoopCallsIdleCallbacksBeforeWaiting)
{
    auto counter = createObject<IdleCounter>();
    gui::MemberCallback callback;
    gui::bindMemberCallback(callback, counter.get(), &IdleCounter::onIdle, true);
    pushListNode(system->getIdleCallbacks(), callback);
    // The first idle call posts a message; the second, after it was handled,
    // asks to quit.
    auto window = createObject<CMessageWindow>(nullptr);
    struct Driver : CObject {
        CSystem* system = nullptr;
        CMessageWindow* window = nullptr;
        int calls = 0;
        void onIdle()
        {
            if (++calls == 1) {
                // The window was created on this thread, so its message lands in the queue that
                // the loop is reading and wakes it.
                window->postMessage(winapi::WM_USER + 5, 0, 0);
            } else {
                system->requestQuit();
            }
        }
    };
    auto driver = createObject<Driver>();
    driver->system = system.get();
    driver->window = window.get();
    gui::MemberCallback driverCallback;
    gui::bindMemberCallback(driverCallback, driver.get(), &Driver::onIdle, true);
    pushListNode(system->getIdleCallbacks(), driverCallback);
    system->runMessageLoop();
    EXPECT_EQ(driver->calls, 2);
    // Both callbacks sit in the same list, so each idle round calls both and their counts agree.
    EXPECT_EQ(counter->count, 2);
}

TEST_F(SystemFacadeTest, WorkTimerRunsTheStep)
{
    auto worker = createObject<CountingWorker>();
    system->addWorker(worker.get());
    // The quit is requested during the second timed step, so the loop must return before a third
    // run: the count is exactly 2.
    worker->then = [&] {
        if (worker->count == 2) {
            system->requestQuit();
        }
    };
    system->runMessageLoop();
    EXPECT_EQ(worker->count, 2);
    system->removeWorker(worker.get());
}

TEST_F(SystemFacadeTest, WorkersRunNewestFirstWithoutTheSystemLock)
{
    std::vector<int> order;
    auto first = createObject<CountingWorker>();
    auto second = createObject<CountingWorker>();
    first->then = [&] { order.push_back(1); };
    // Another thread posts while the worker runs and the worker waits for it:
    // this would never end if the step held the system lock around workers.
    second->then = [&] {
        order.push_back(2);
        std::thread poster([&] { system->postAction(action([&] { order.push_back(3); }).get()); });
        // The join makes sure that the action is queued before the first worker runs. It still
        // comes last, because the actions of a step run after its workers.
        poster.join();
    };
    system->addWorker(first.get());
    system->addWorker(second.get());
    system->work();
    EXPECT_EQ(order, (std::vector<int>{2, 1, 3}));
    // The hooks refer to locals of this test, while the system lives until the fixture is
    // destroyed, so the workers are taken out first.
    system->removeWorker(second.get());
    system->removeWorker(first.get());
}

} // namespace
