/*
 * Tests the scheduling of timers against a fake clock that starts at 1000000 ms. A test starts
 * timers, advances the clock and then calls pass(), which hands the manager a WM_TIMER message by
 * hand; the callbacks append name and time to a shared log that the checks read. Advancing comes
 * before the pass, because the pass works with the time it finds. The last test uses the default
 * clock and pumps real window messages instead.
 */
#include "orvo/win32/CTimerManager.h"
#include "orvo/win32/CWindowTimer.h"

#include <gtest/gtest.h>
#include <testsupport/FakeClock.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace orvo;
using namespace orvo::win32;

// Records each expiry of its timer as "<name>@<time>".
class Recorder : public CObject {
public:
    Recorder(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    void onTimer(ITimer* timer)
    {
        m_log.push_back(m_name + "@" + std::to_string(testsupport::FakeClock::millis()));
        // Runs after the entry is logged, so a hook that restarts or changes the timer does not
        // affect what was recorded.
        if (then) {
            then(timer);
        }
    }
    std::function<void(ITimer*)> then;

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

class TimerManagerTest : public ::testing::Test {
protected:
    // The new recorder goes to the end of the recorders, which lets a test reach it through
    // recorders.back() and set its hook.
    P<ITimer> makeTimer(const std::string& name, std::int32_t interval)
    {
        P<ITimer> timer = manager->createTimer();
        timer->setInterval(interval);
        auto recorder = createObject<Recorder>(log, name);
        gui::TMemberCallback<ITimer*> callback;
        gui::bindMemberCallback(callback, recorder.get(), &Recorder::onTimer, true);
        pushListNode(timer->getCallbacks(), callback);
        recorders.push_back(recorder);
        return timer;
    }
    // One WM_TIMER of the manager's window at the current fake time.
    void pass() { manager->onMessage(winapi::WM_TIMER, CWindowTimer::kTimerId, 0); }
    CTimer* impl(const P<ITimer>& timer) { return dynamicCast<CTimer>(timer.get()); }

    testsupport::FakeClock clock{1000000};
    std::vector<std::string> log;
    std::vector<P<Recorder>> recorders;
    P<CTimerManager> manager = createObject<CTimerManager>(&testsupport::FakeClock::millis);
};

TEST_F(TimerManagerTest, NewTimersAreStoppedRepeatingAt100)
{
    P<ITimer> timer = manager->createTimer();
    EXPECT_EQ(timer->getInterval(), 100);
    EXPECT_FALSE(timer->isRunning());
    EXPECT_FALSE(impl(timer)->isOnce());
}

TEST_F(TimerManagerTest, TimersWithTheSameDueTimeFireInStartOrder)
{
    P<ITimer> first = makeTimer("first", 50);
    P<ITimer> second = makeTimer("second", 50);
    first->startRepeating();
    second->startRepeating();
    clock.advance(50);
    pass();
    EXPECT_EQ(log, (std::vector<std::string>{"first@1000050", "second@1000050"}));
}

// At 100 ms one timer has 5 ms left and fires early, while the other has 6 and waits. The window
// timer is then armed with the minimum delay.
TEST_F(TimerManagerTest, OnlyTimersDueWithinFiveMillisecondsFire)
{
    P<ITimer> soon = makeTimer("soon", 105);
    P<ITimer> later = makeTimer("later", 106);
    soon->startOnce();
    later->startOnce();
    clock.advance(100);
    pass();
    EXPECT_EQ(log, (std::vector<std::string>{"soon@1000100"}));
    EXPECT_TRUE(later->isRunning());
    EXPECT_EQ(manager->getArmedDelay(), CTimerManager::kMinimumDelayMillis);
}

// By the time of the pass, 120 ms after the start, the timer has missed expiries at 20, 40, 60 and
// so on. It fires twice, not six times, and the next due time is counted from now, not from the
// old rhythm.
TEST_F(TimerManagerTest, LateRepeatingTimerFiresTwiceInOnePass)
{
    P<ITimer> timer = makeTimer("t", 20);
    timer->startRepeating();
    clock.advance(120);
    pass();
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(manager->getDueTime(impl(timer)), clock.now() + 25);
}

TEST_F(TimerManagerTest, OnceTimerIsStoppedInsideItsCallbackAndMayRestart)
{
    P<ITimer> timer = makeTimer("once", 30);
    std::vector<bool> runningInCallback;
    recorders.back()->then = [&](ITimer* t) {
        runningInCallback.push_back(t->isRunning());
        // Restarts on the first expiry only. The timer is already stopped when its callback runs,
        // and the pass must not undo a start made in there; the second expiry then leaves it
        // stopped.
        if (runningInCallback.size() == 1) {
            t->startOnce();
        }
    };
    timer->startOnce();
    clock.advance(30);
    pass();
    ASSERT_EQ(runningInCallback, (std::vector<bool>{false}));
    EXPECT_TRUE(timer->isRunning());
    EXPECT_EQ(manager->getDueTime(impl(timer)), clock.now() + 30);
    clock.advance(30);
    pass();
    EXPECT_EQ(runningInCallback, (std::vector<bool>{false, false}));
    EXPECT_FALSE(timer->isRunning());
}

TEST_F(TimerManagerTest, ZeroIntervalOnceTimerFiresAtTheNextPass)
{
    P<ITimer> timer = makeTimer("zero", 0);
    timer->startOnce();
    EXPECT_EQ(manager->getArmedDelay(), CTimerManager::kMinimumDelayMillis);
    pass();
    EXPECT_EQ(log.size(), 1u);
    // A second pass at the same time adds nothing, since the timer ran once and stopped.
    pass();
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(TimerManagerTest, RepeatingTimerWithoutPositiveIntervalEndsThePass)
{
    // The next expiry of such a timer never moves into the future, so a pass without a limit would
    // not return. Two expiries per pass are expected for both values.
    for (std::int32_t interval : {0, -50}) {
        log.clear();
        P<ITimer> timer = makeTimer("r", interval);
        timer->startRepeating();
        pass();
        EXPECT_EQ(log.size(), 2u) << interval;
        timer->stop();
        // A due time of -1 means that the timer is not scheduled.
        EXPECT_EQ(manager->getDueTime(impl(timer)), -1);
    }
}

TEST_F(TimerManagerTest, SetIntervalReschedulesAndStopUnschedules)
{
    P<ITimer> a = makeTimer("a", 100);
    P<ITimer> b = makeTimer("b", 200);
    a->startRepeating();
    b->startRepeating();
    clock.advance(10);
    // The new interval counts from now: set at 10 ms, it makes b due at 30 ms, not at 20 or 200.
    b->setInterval(20);
    EXPECT_EQ(manager->getDueTime(impl(b)), clock.now() + 20);
    clock.advance(20);
    pass();
    EXPECT_EQ(log, (std::vector<std::string>{"b@1000030"}));
    b->stop();
    a.release(); // a running timer that goes unschedules itself
    // Goes well past the 100 ms at which the first timer was due, so an entry left behind would
    // fire and lengthen the log. An armed delay of -1 means that no window timer is pending.
    clock.advance(200);
    pass();
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(manager->getArmedDelay(), -1);
}

TEST(TimerManagerRealTimeTest, TimerFiresThroughTheWindowTimer)
{
    auto manager = createObject<CTimerManager>();
    P<ITimer> timer = manager->createTimer();
    timer->setInterval(15);
    struct Counter : CObject {
        void onTimer(ITimer*) { ++count; }
        int count = 0;
    };
    auto counter = createObject<Counter>();
    gui::TMemberCallback<ITimer*> callback;
    gui::bindMemberCallback(callback, counter.get(), &Counter::onTimer, false);
    pushListNode(timer->getCallbacks(), callback);
    timer->startRepeating();
    while (counter->count < 3) {
        // Leaves the test when pumping reports -1 or less, instead of looping on without ever
        // reaching three expiries.
        ASSERT_GT(manager->getWindow()->pumpMessage(), -1);
    }
    timer->stop();
}

} // namespace
