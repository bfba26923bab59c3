// The framework's GUI-thread machinery inside a real wx application: wx's
// own loop (and a modal dialog's) runs the work step, actions and timers.

#include "TestActions.h"

#include "orvo/KeyTriggerManager.h"
#include "orvo/Timer.h"
#include "orvo/win32/CSystem.h"
#include "orvo/wxglue/GuiThreadGlue.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/wx.h>

#include <glib.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

// Xlib's macros (None, Bool, Status ...) clash with wx and GoogleTest: last.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using namespace orvo;
using Clock = std::chrono::steady_clock;

// Set by main once wx has started; it stays false without a display or when wxEntryStart fails,
// and the tests then skip.
bool wxReady = false;

// GTEST_SKIP returns from the function it stands in, so this belongs in the test body itself;
// inside a helper it would leave only the helper and the test would go on.
#define REQUIRE_WX()                                                                                         \
    if (!wxReady) {                                                                                          \
        GTEST_SKIP() << "needs a display (DISPLAY is not set)";                                              \
    }

using test::action;

// Runs wx's event loop until exit() or, as a failure guard, 10 s.
class LoopRunner {
public:
    // True when exit() ended the loop, false when the guard did.
    bool run()
    {
        // An exit() made before run() is forgotten here, so callbacks have to call it from inside
        // the loop.
        m_exited = false;
        guint guard = g_timeout_add(10000, &LoopRunner::onGuard, this);
        m_loop.Run();
        // When the guard ended the loop, onGuard has already dropped its source by returning
        // G_SOURCE_REMOVE, and the id must not be removed a second time.
        if (m_exited) {
            g_source_remove(guard);
        }
        return m_exited;
    }
    void exit()
    {
        m_exited = true;
        m_loop.ScheduleExit();
    }

private:
    // Leaves m_exited false, which is how run() tells a timeout from a proper exit().
    static gboolean onGuard(gpointer self)
    {
        static_cast<LoopRunner*>(self)->m_loop.ScheduleExit();
        return G_SOURCE_REMOVE;
    }

    wxGUIEventLoop m_loop;
    bool m_exited = false;
};

// Hands the work step to a lambda of the test. Set onWork before adding the worker, since calling
// an empty std::function throws.
class Worker : public CObject, public virtual IWorker {
public:
    void work() override { onWork(); }
    std::int64_t getLastWorkTime() override { return 0; }
    std::int32_t getInterval() override { return 0; }
    void addManager(IWorkerManager*) override {}
    bool removeManager(IWorkerManager*) override { return true; }
    std::function<void()> onWork;
};

// Gives a timer callback an object to bind to; as with Worker, onFire must be set before the timer
// can fire.
struct TimerCounter : CObject {
    void onTimer(ITimer*) { onFire(); }
    std::function<void()> onFire;
};

// Each call pushes one more binding onto the timer's list. The counter has to be created by the
// test and kept alive there while the timer runs.
void addCallback(ITimer* timer, TimerCounter* counter)
{
    gui::TMemberCallback<ITimer*> callback;
    gui::bindMemberCallback(callback, counter, &TimerCounter::onTimer, true);
    pushListNode(timer->getCallbacks(), callback);
}

TEST(WxLoopTest, WorkStepRunsAtItsInterval)
{
    REQUIRE_WX();
    LoopRunner loop;
    std::vector<Clock::time_point> steps;
    auto worker = createObject<Worker>();
    worker->onWork = [&] {
        steps.push_back(Clock::now());
        if (steps.size() == 5) {
            loop.exit();
        }
    };
    getSystem()->addWorker(worker.get());
    EXPECT_TRUE(loop.run());
    // The lambda refers to locals of this test, so the worker leaves the system before they go out
    // of scope.
    getSystem()->removeWorker(worker.get());
    ASSERT_EQ(steps.size(), 5u);
    // Steps driven by the timer never come early and missed expiries are
    // coalesced, so step n comes more than n - 1 intervals after the first
    // (a late step may be followed closely by one on time).
    for (std::size_t n = 2; n < steps.size(); ++n) {
        // With n = 2 the gap must exceed 90 ms, with n = 4 it must exceed 270 ms. The cast keeps
        // the duration's arithmetic signed.
        EXPECT_GT(steps[n] - steps[0], static_cast<int>(n - 1) * std::chrono::milliseconds(90)) << n;
    }
}

TEST(WxLoopTest, ActionsFromTwoThreadsRunInPostingOrderOnTheGuiThread)
{
    REQUIRE_WX();
    LoopRunner loop;
    std::mutex postingLock;
    std::vector<int> posted;
    std::vector<int> ran;
    std::thread::id guiThread = std::this_thread::get_id();
    bool allOnGuiThread = true;
    auto poster = [&](int base) {
        for (int n = 0; n < 50; ++n) {
            // One lock covers both the record and the post. Otherwise the other thread could post
            // in between, and posted would no longer show the true queue order.
            std::lock_guard<std::mutex> guard(postingLock);
            posted.push_back(base + n);
            getSystem()->postAction(action([&, id = base + n] {
                                        ran.push_back(id);
                                        allOnGuiThread =
                                            allOnGuiThread && std::this_thread::get_id() == guiThread;
                                        // Two threads with 50 actions each make 100, so the last
                                        // action to run ends the loop.
                                        if (ran.size() == 100) {
                                            loop.exit();
                                        }
                                    }).get());
        }
    };
    // The bases keep the ids apart: 0 to 49 from one thread, 1000 to 1049 from the other.
    std::thread a(poster, 0);
    std::thread b(poster, 1000);
    // Both threads are done before the loop starts, so posting must not depend on a running loop,
    // and posted can be read below without the lock.
    a.join();
    b.join();
    EXPECT_TRUE(loop.run());
    EXPECT_EQ(ran, posted);
    EXPECT_TRUE(allOnGuiThread);
}

TEST(WxLoopTest, ThrowingActionIsReportedAndTheLoopGoesOn)
{
    REQUIRE_WX();
    LoopRunner loop;
    int reported = 0;
    wxglue::setExceptionHandler([&](std::exception_ptr) { ++reported; });
    getSystem()->postAction(action([] { throw std::runtime_error("boom"); }).get());
    // Queued behind the throwing action, so the loop reaches it only if it survived the exception;
    // otherwise the guard ends the run and run() gives false.
    getSystem()->postAction(action([&] { loop.exit(); }).get());
    EXPECT_TRUE(loop.run());
    // The handler holds a reference to reported and must be gone before the test returns.
    wxglue::setExceptionHandler(nullptr);
    EXPECT_EQ(reported, 1);
}

TEST(WxLoopTest, TimersWithOneIntervalFireInStartOrder)
{
    REQUIRE_WX();
    LoopRunner loop;
    std::vector<int> order;
    P<ITimer> first = getTimerManager()->createTimer();
    P<ITimer> second = getTimerManager()->createTimer();
    auto firstCounter = createObject<TimerCounter>();
    auto secondCounter = createObject<TimerCounter>();
    firstCounter->onFire = [&] { order.push_back(1); };
    // Only the second timer ends the loop. Were it to fire first, order would begin with 2 and the
    // comparison would fail.
    secondCounter->onFire = [&] {
        order.push_back(2);
        loop.exit();
    };
    addCallback(first.get(), firstCounter.get());
    addCallback(second.get(), secondCounter.get());
    first->setInterval(30);
    second->setInterval(30);
    first->startOnce();
    second->startOnce();
    EXPECT_TRUE(loop.run());
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(WxLoopTest, ModalDialogKeepsFrameworkTimersRunning)
{
    REQUIRE_WX();
    wxDialog dialog(nullptr, wxID_ANY, "modal");
    P<ITimer> timer = getTimerManager()->createTimer();
    auto counter = createObject<TimerCounter>();
    int ticks = 0;
    int workSteps = 0;
    auto worker = createObject<Worker>();
    worker->onWork = [&] { ++workSteps; };
    getSystem()->addWorker(worker.get());
    // Ends the dialog once; a slow run may see the guard below end it first.
    counter->onFire = [&] {
        // The third tick comes after about 120 ms, but the dialog stays open for further ticks
        // until a work step has run too. EndModal is valid only while the dialog is modal.
        if (++ticks >= 3 && workSteps > 0 && dialog.IsModal()) {
            dialog.EndModal(wxID_OK);
        }
    };
    addCallback(timer.get(), counter.get());
    timer->setInterval(40);
    timer->startRepeating();
    guint guard = g_timeout_add(
        10000,
        [](gpointer d) -> gboolean {
            auto* modal = static_cast<wxDialog*>(d);
            if (modal->IsModal()) {
                modal->EndModal(wxID_CANCEL);
            }
            return G_SOURCE_REMOVE;
        },
        &dialog);
    int result = dialog.ShowModal();
    // Timer and worker are stopped before the counters and the dialog their lambdas refer to are
    // destroyed.
    timer->stop();
    getSystem()->removeWorker(worker.get());
    // After wxID_CANCEL the guard has fired and removed itself; only after wxID_OK is its source
    // still there to remove.
    if (result == wxID_OK) {
        g_source_remove(guard);
    }
    EXPECT_EQ(result, wxID_OK);
    EXPECT_GE(ticks, 3);
}

TEST(WxLoopTest, DirectWorkStepLetsGtkProcessPendingEvents)
{
    REQUIRE_WX();
    bool idleRan = false;
    g_idle_add(
        [](gpointer flag) -> gboolean {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &idleRan);
    // No loop runs in this test, so the idle callback can set the flag only if work() itself
    // dispatches GTK's pending events.
    getSystem()->work();
    EXPECT_TRUE(idleRan);
}

class Combination : public CObject, public virtual IKeyCombination {
public:
    std::int32_t getKeyCount() override { return 2; }
    std::int32_t getKey(std::int32_t index) override { return index == 0 ? -2 : 's'; }
};

// A one-step trigger that is also the target of its own callback: the test binds onFired into the
// trigger's own list.
class ControlSTrigger : public CObject, public virtual IKeyTrigger {
public:
    bool isEnabled() override { return true; }
    std::int32_t getStepCount() override { return 1; }
    P<IKeyCombination> getStep(std::int32_t) override { return createObject<Combination>(); }
    std::int64_t getTimeout() override { return 1000; }
    KeyTriggerCallbackList& getCallbacks() override { return callbacks; }
    void onFired(IKeyTrigger*) { onFire(); }
    KeyTriggerCallbackList callbacks;
    std::function<void()> onFire;
};

TEST(WxLoopTest, ControlSTriggerFiresFromTheKeyboard)
{
    REQUIRE_WX();
    // A connection of the test's own, apart from the toolkit's, used to send the fake key events.
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    int eventBase, errorBase, major, minor;
    if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
        // The skip below returns at once, so the connection is closed first.
        XCloseDisplay(display);
        GTEST_SKIP() << "the display has no XTest extension";
    }
    LoopRunner loop;
    auto trigger = createObject<ControlSTrigger>();
    int fired = 0;
    trigger->onFire = [&] {
        ++fired;
        loop.exit();
    };
    gui::TMemberCallback<IKeyTrigger*> callback;
    gui::bindMemberCallback(callback, trigger.get(), &ControlSTrigger::onFired, false);
    pushListNode(trigger->callbacks, callback);
    auto manager = createObject<CKeyTriggerManager>(true);
    manager->addTrigger(trigger.get());
    getSystem()->addWorker(manager.get());

    // XTest takes key codes, which depend on the keyboard mapping, so they are looked up from the
    // key symbols.
    KeyCode control = XKeysymToKeycode(display, XK_Control_L);
    KeyCode s = XKeysymToKeycode(display, XK_s);
    XTestFakeKeyEvent(display, control, True, 0);
    XTestFakeKeyEvent(display, s, True, 0);
    // Xlib buffers requests; without the flush the presses might not reach the server while the
    // loop runs.
    XFlush(display);
    bool exited = loop.run();
    // The keys stay down for the whole run and are released whatever its outcome, so that they do
    // not remain pressed on the display.
    XTestFakeKeyEvent(display, s, False, 0);
    XTestFakeKeyEvent(display, control, False, 0);
    XFlush(display);
    XCloseDisplay(display);
    getSystem()->removeWorker(manager.get());
    manager->removeTrigger(trigger.get());

    EXPECT_TRUE(exited);
    EXPECT_EQ(fired, 1);
}

TEST(WxLoopTest, RequestQuitFromAWorkerThreadEndsTheMessageLoop)
{
    REQUIRE_WX();
    // A system object of its own keeps the quit request away from the shared one that the other
    // tests use.
    auto system = createObject<win32::CSystem>();
    // The request may come before or after the loop starts, and the loop has to end in both cases.
    std::thread quitter([&] { system->requestQuit(); });
    system->runMessageLoop();
    quitter.join();
    EXPECT_TRUE(system->isQuitRequested());
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const char* display = std::getenv("DISPLAY");
    if (display && *display) {
        // Without an application object wxEntryStart would set up a console one.
        wxApp::SetInstance(new wxApp);
    }
    // The glue goes in after wx has started and comes out before wxEntryCleanup. If the start
    // fails, the tests still run and those needing wx skip.
    if (display && *display && wxEntryStart(argc, argv)) {
        wxTheApp->CallOnInit();
        wxReady = true;
        wxglue::installGuiThreadGlue();
    }
    int result = RUN_ALL_TESTS();
    if (wxReady) {
        wxglue::removeGuiThreadGlue();
        wxEntryCleanup();
    }
    return result;
}
