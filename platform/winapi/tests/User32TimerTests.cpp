/*
 * Checks when timers become due, in what order they are delivered and which procedure a dispatch
 * calls. The Timers fixture swaps the message clock for a fake one, so a test moves time with
 * advance and the next peek reports whatever is due at that exact millisecond. takeTimers collects
 * the ids of those WM_TIMER messages and leaves other posted messages queued. The final test
 * stands outside the fixture and waits on the real clock.
 */
#include "User32Tests.h"

#include <future>

using namespace winapi;
using namespace user32test;

namespace {

class Timers : public RecordingWindowTest {
protected:
    // The timer ids of the WM_TIMER messages that PM_REMOVE peeks give now.
    std::vector<UINT_PTR> takeTimers(HWND filter = nullptr)
    {
        std::vector<UINT_PTR> ids;
        MSG msg;
        while (PeekMessageW(&msg, filter, WM_TIMER, WM_TIMER, PM_REMOVE)) {
            // Not a given despite the filter: WM_QUIT passes any message range.
            EXPECT_EQ(msg.message, WM_TIMER);
            ids.push_back(msg.wParam);
            // The fake clock stands still in this loop, so a timer that stayed due would otherwise
            // hang the test instead of failing it.
            if (ids.size() > 100)
                break; // a timer that never stops being due
        }
        return ids;
    }

    // As a fixture member it outlives TearDown, so the window is destroyed while the fake clock is
    // still installed.
    FakeClock clock;
};

using Ids = std::vector<UINT_PTR>;

// Shared by several tests, so each sets it to 0 before it dispatches.
int g_timerProcCalls = 0;
void countingTimerProc(HWND, UINT message, UINT_PTR, DWORD)
{
    EXPECT_EQ(message, WM_TIMER);
    ++g_timerProcCalls;
}

} // namespace

TEST_F(Timers, FireOnceWhenDueAndCoalesceMissedExpiries)
{
    EXPECT_EQ(SetTimer(window, 17, 100, nullptr), 17u);
    clock.advance(99);
    EXPECT_EQ(takeTimers(), Ids{});
    clock.advance(1);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, window);
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(msg.wParam, 17u);
    EXPECT_EQ(msg.lParam, 0);
    EXPECT_EQ(msg.time, static_cast<DWORD>(clock.now()));
    EXPECT_EQ(takeTimers(), Ids{});

    // Now at 650 ms: the expiries at 200, 300, 400, 500 and 600 merge into one message. Had the
    // timer restarted from the moment it was read, it would next be due at 750, not 700.
    clock.advance(550); // five more expiries pass unseen
    EXPECT_EQ(takeTimers(), Ids{17}) << "at most one pending per timer";
    clock.advance(49); // the timer keeps its phase: next at 700
    EXPECT_EQ(takeTimers(), Ids{});
    clock.advance(1);
    EXPECT_EQ(takeTimers(), Ids{17});
}

TEST_F(Timers, ComeAfterPostedMessagesAndQuit)
{
    SetTimer(window, 1, 10, nullptr);
    clock.advance(10);
    // The timer is already due before this post and the quit, yet it is delivered after both.
    PostMessageW(window, WM_USER, 0, 0);
    PostQuitMessage(0);
    std::vector<UINT> order;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        order.push_back(msg.message);
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_QUIT, WM_TIMER}));
}

TEST_F(Timers, DueTimersComeInDueOrderThenCreationOrder)
{
    // Created first but due last, at 30. Timers 1 and 2 are both due at 20, so their creation
    // order decides. At 30 neither has expired a second time, so each id appears once.
    SetTimer(window, 3, 30, nullptr);
    SetTimer(window, 1, 20, nullptr);
    SetTimer(window, 2, 20, nullptr);
    clock.advance(30);
    EXPECT_EQ(takeTimers(), (Ids{1, 2, 3}));
}

TEST_F(Timers, RangeFilterLeavesOtherMessagesAndNoRemoveKeepsTheTimerDue)
{
    SetTimer(window, 9, 10, nullptr);
    PostMessageW(window, WM_USER, 0, 0);
    clock.advance(10);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, window, WM_TIMER, WM_TIMER, PM_NOREMOVE));
    EXPECT_EQ(msg.wParam, 9u);
    // The peek with PM_NOREMOVE did not use up the expiry, so the same one is delivered here.
    EXPECT_EQ(takeTimers(window), Ids{9});
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER);
}

TEST_F(Timers, KillTimerRemovesThePendingMessage)
{
    SetTimer(window, 4, 10, nullptr);
    // Two expiries have passed unread by now; killing the timer must leave neither behind.
    clock.advance(20);
    EXPECT_TRUE(KillTimer(window, 4));
    EXPECT_EQ(takeTimers(), Ids{});
    SetLastError(0);
    EXPECT_FALSE(KillTimer(window, 4));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(Timers, DestroyingTheWindowEndsItsTimers)
{
    SetTimer(window, 4, 10, nullptr);
    clock.advance(10);
    DestroyWindow(window);
    // The timer was due but not yet read when its window went away.
    EXPECT_EQ(takeTimers(), Ids{});
    SetLastError(0);
    EXPECT_EQ(SetTimer(window, 4, 10, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(Timers, SettingAnExistingTimerRestartsIt)
{
    SetTimer(window, 5, 100, nullptr);
    clock.advance(90);
    // The same window and id replace the old timer: the new one is due at 90 + 50 = 140. Nothing
    // at 139 shows that the old expiry at 100 is gone.
    SetTimer(window, 5, 50, nullptr);
    clock.advance(49);
    EXPECT_EQ(takeTimers(), Ids{});
    clock.advance(1);
    EXPECT_EQ(takeTimers(), Ids{5});
}

TEST_F(Timers, NonPositiveIntervalsAreRaisedToOneMillisecond)
{
    // As signed 32-bit values the last two are negative. Taken as unsigned they would mean waits
    // of weeks, about 49 and 24 days.
    for (UINT interval : {0u, static_cast<UINT>(-5), 0x80000000u}) {
        SCOPED_TRACE(interval);
        SetTimer(window, 6, interval, nullptr);
        EXPECT_EQ(takeTimers(), Ids{}) << "not due at once";
        clock.advance(1);
        EXPECT_EQ(takeTimers(), Ids{6}) << "due after 1 ms, and a drain loop ends";
        clock.advance(1);
        EXPECT_EQ(takeTimers(), Ids{6});
        KillTimer(window, 6);
    }
}

TEST_F(Timers, ThreadTimersGetFreshIdsAndDispatchCallsTheirProcedure)
{
    UINT_PTR a = SetTimer(nullptr, 0, 10, countingTimerProc);
    UINT_PTR b = SetTimer(nullptr, 0, 10, countingTimerProc);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);
    // Setting the id again restarts it with 20 ms, so at 10 ms only b is due and the peek below
    // must return b.
    EXPECT_EQ(SetTimer(nullptr, a, 20, countingTimerProc), a) << "an existing id is kept";
    clock.advance(10);
    g_timerProcCalls = 0;
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, nullptr);
    EXPECT_EQ(msg.wParam, b);
    EXPECT_EQ(msg.lParam, reinterpret_cast<LPARAM>(&countingTimerProc));
    DispatchMessageW(&msg);
    EXPECT_EQ(g_timerProcCalls, 1);

    EXPECT_TRUE(KillTimer(nullptr, a));
    EXPECT_TRUE(KillTimer(nullptr, b));
    // The message still carries the procedure's address in lParam, but its timer has been killed,
    // so dispatching it must do nothing.
    DispatchMessageW(&msg);
    EXPECT_EQ(g_timerProcCalls, 1) << "no procedure of a dead timer is called";
}

TEST_F(Timers, WindowTimerProcedureIsCalledInsteadOfTheWindowProcedure)
{
    SetTimer(window, 8, 10, countingTimerProc);
    clock.advance(10);
    g_timerProcCalls = 0;
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    DispatchMessageW(&msg);
    EXPECT_EQ(g_timerProcCalls, 1);
    EXPECT_EQ(recorder.ids(), std::vector<UINT>{});

    // A posted WM_TIMER naming some address calls nothing.
    PostMessageW(window, WM_TIMER, 8, reinterpret_cast<LPARAM>(&drainQueue));
    // Timer 8 is next due at 20 and the clock still reads 10, so this is the posted message. Its
    // id matches a live timer, but its lParam is not that timer's procedure.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    DispatchMessageW(&msg);
    EXPECT_EQ(g_timerProcCalls, 1);
}

TEST_F(Timers, MovingTheClockWakesABlockedGetMessage)
{
    std::promise<DWORD> started;
    std::promise<UINT> received;
    std::thread waiter([&] {
        HWND own = createRecordingWindow(nullptr);
        SetTimer(own, 2, 3'600'000, nullptr); // an hour of the real clock
        started.set_value(detail::currentThreadId());
        MSG msg{};
        GetMessageW(&msg, nullptr, 0, 0);
        received.set_value(msg.message);
        DestroyWindow(own);
    });
    const DWORD thread = started.get_future().get();
    // Waits until the thread is really blocked. If the clock moved earlier, GetMessageW would find
    // the timer due on entry and the wake-up would not be tested.
    ASSERT_TRUE(waitForState([&](detail::UserState&) {
        auto queue = detail::queueOfLocked(thread);
        return queue && queue->waiters > 0;
    }));
    // Moving the fake clock runs its onMove hook, which notifies the threads waiting on timers.
    clock.advance(3'600'000);
    auto result = received.get_future();
    if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Without this the thread would stay in GetMessageW and the join below would never return.
        PostThreadMessageW(thread, WM_QUIT, 0, 0); // unblock it, then fail
        ADD_FAILURE() << "GetMessageW did not see the clock move";
    } else {
        EXPECT_EQ(result.get(), WM_TIMER);
    }
    waiter.join();
}

// Uses no fixture, so no fake clock is installed and only the passing of 5 real milliseconds can
// end the wait.
TEST(TimersRealClock, GetMessageWaitsForTheTimer)
{
    HWND window = createRecordingWindow(nullptr);
    SetTimer(window, 1, 5, nullptr);
    MSG msg;
    ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(msg.wParam, 1u);
    DestroyWindow(window);
}
