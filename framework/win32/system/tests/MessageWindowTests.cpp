/*
 * Runs real message windows and timers, pumping their messages by hand and letting listeners
 * record what arrives. Windows ties a window to the thread that created it, so each test pumps on
 * its own thread, even where the last reference is dropped on another one.
 */
#include "orvo/Exceptions.h"
#include "orvo/win32/CMessageWindow.h"
#include "orvo/win32/CWindowTimer.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using namespace orvo;
using namespace orvo::win32;

class RecordingListener : public CObject, public virtual CMessageWindow::IMessageListener {
public:
    // The log is held by reference, so it must outlive the listener. Several listeners share one
    // log, which is what shows their order.
    RecordingListener(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name))
    {
    }
    void onMessage(std::uint32_t message, winapi::WPARAM wParam, winapi::LPARAM) override
    {
        // Other messages that reach the window are left out, so the log holds just what the test
        // posted.
        if (message == winapi::WM_USER + 1) {
            m_log.push_back(m_name + ":" + std::to_string(wParam));
        }
    }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

TEST(MessageWindowTest, ListenersHearPostedMessagesLastAddedFirst)
{
    std::vector<std::string> log;
    auto window = createObject<CMessageWindow>(nullptr);
    auto a = createObject<RecordingListener>(log, "a");
    auto b = createObject<RecordingListener>(log, "b");
    auto c = createObject<RecordingListener>(log, "c");
    window->addMessageListener(a.get());
    window->addMessageListener(b.get());
    window->addMessageListener(c.get());
    // Adding a listener twice is allowed and gives it two places in the order. Newest first, that
    // makes a, c, b, a.
    window->addMessageListener(a.get());

    ASSERT_TRUE(window->postMessage(winapi::WM_USER + 1, 7, 0));
    EXPECT_EQ(window->pumpMessage(), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"a:7", "c:7", "b:7", "a:7"}));

    log.clear();
    // One removal takes out one entry, the older one: a is still called first but no longer last.
    EXPECT_TRUE(window->removeMessageListener(a.get()));
    window->postMessage(winapi::WM_USER + 1, 8, 0);
    window->pumpMessage();
    EXPECT_EQ(log, (std::vector<std::string>{"a:8", "c:8", "b:8"}));
}

TEST(MessageWindowTest, ReleasedOnAnotherThreadIsClosedByItsOwnPump)
{
    auto window = createObject<CMessageWindow>(nullptr);
    // Read before the move below, which leaves `window` empty.
    winapi::HWND handle = window->getHandle();
    // Windows lets only the creating thread destroy a window, so the release here cannot do it
    // directly. The join comes before the loop because PeekMessageW does not wait for messages
    // that are still to come.
    std::thread([w = std::move(window)]() mutable { w.release(); }).join();
    winapi::MSG msg{};
    while (winapi::PeekMessageW(&msg, nullptr, 0, 0, winapi::PM_REMOVE)) {
        winapi::DispatchMessageW(&msg);
    }
    EXPECT_FALSE(winapi::IsWindow(handle));
}

class CountingTimerListener : public CObject, public virtual CWindowTimer::ITimerListener {
public:
    void onTimer(CWindowTimer*) override { ++count; }
    int count = 0;
};

TEST(WindowTimerTest, IntervalBelowOneIsRefused)
{
    auto timer = createObject<CWindowTimer>(nullptr, 0);
    // The constructor accepts 0, as the line above shows, but setInterval refuses it.
    for (std::int32_t interval : {0, -1, -100}) {
        EXPECT_THROW(timer->setInterval(interval), CInvalidArgError) << interval;
    }
    EXPECT_THROW(createObject<CWindowTimer>(nullptr, -5), CInvalidArgError);
}

TEST(WindowTimerTest, SetIntervalOnAStoppedTimerOnlyStores)
{
    auto timer = createObject<CWindowTimer>(nullptr, 0);
    timer->setInterval(250);
    EXPECT_EQ(timer->getInterval(), 250);
    EXPECT_FALSE(timer->isRunning());
}

TEST(WindowTimerTest, RunningTimerCallsItsListeners)
{
    auto timer = createObject<CWindowTimer>(nullptr, 5);
    auto listener = createObject<CountingTimerListener>();
    timer->addListener(listener.get());
    timer->restart();
    ASSERT_TRUE(timer->isRunning());
    while (listener->count < 3) {
        // A result of -1 means the pump failed. Stopping there keeps the loop from spinning for
        // ever on a count that no longer grows.
        ASSERT_GT(timer->pumpMessage(), -1);
    }
    timer->removeListener(listener.get());
}

} // namespace
