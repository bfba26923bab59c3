#pragma once
// Shared helpers of the USER32 tests: a window class whose procedure records
// every message, a fixture with such a window, a replaceable clock, and waits
// on queue state.

#include "winapi/user32.h"

#include "base/KernelObject.h"
#include "user32/Clock.h"
#include "user32/UserState.h"

#include <gtest/gtest.h>
#include <testsupport/FakeClock.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

namespace user32test {

using namespace winapi;

struct Recorded {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD thread;
};

// Messages a window received; its address sits in the window's user data.
class Recorder {
public:
    void add(UINT message, WPARAM wParam, LPARAM lParam)
    {
        std::lock_guard lock(m_mutex);
        m_messages.push_back({message, wParam, lParam, detail::currentThreadId()});
    }
    std::vector<Recorded> messages() const
    {
        std::lock_guard lock(m_mutex);
        return m_messages;
    }
    std::vector<UINT> ids() const
    {
        std::vector<UINT> ids;
        for (const auto& m : messages())
            ids.push_back(m.message);
        return ids;
    }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_messages.clear();
    }
    LRESULT reply = 0; // returned for messages from WM_USER on

private:
    mutable std::mutex m_mutex;
    std::vector<Recorded> m_messages;
};

inline LRESULT recordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* recorder = reinterpret_cast<Recorder*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (recorder) {
        recorder->add(message, wParam, lParam);
        if (message >= WM_USER)
            return recorder->reply;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

inline constexpr const char16_t* kRecordingClass = u"velmora.test.Recording";

inline void registerRecordingClass()
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = recordingProcedure;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<LONG_PTR>(5));
    wc.lpszClassName = kRecordingClass;
    RegisterClassW(&wc); // fails harmlessly after the first time
}

// A hidden window of the calling thread that records its messages.
inline HWND createRecordingWindow(Recorder* recorder, HWND parent = nullptr, DWORD style = WS_POPUP)
{
    registerRecordingClass();
    HWND window =
        CreateWindowExW(0, kRecordingClass, u"", style, 0, 0, 0, 0, parent, nullptr, nullptr, nullptr);
    if (window)
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(recorder));
    return window;
}

// Removes everything pending on the calling thread's queue.
inline int drainQueue()
{
    int count = 0;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        ++count;
    return count;
}

// A test with a recording window of the test thread; the queue is drained
// before and after.
class RecordingWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        drainQueue();
        window = createRecordingWindow(&recorder);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override
    {
        if (IsWindow(window))
            DestroyWindow(window);
        drainQueue();
    }

    Recorder recorder;
    HWND window = nullptr;
};

// Replaces the message clock with the shared fake clock for the life of a
// test; a move wakes the threads that wait for timers.
class FakeClock : public testsupport::FakeClock {
public:
    FakeClock()
    {
        detail::setClock([] { return static_cast<std::uint64_t>(testsupport::FakeClock::millis()); });
        onMove = [] { detail::notifyClockChanged(); };
    }
    ~FakeClock() { detail::setClock(nullptr); }
};

// Waits (as a failure guard, up to 10 s) until `condition` holds under the
// queues' lock.
template <class Condition> bool waitForState(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        {
            auto& state = detail::userState();
            std::lock_guard lock(state.mutex);
            if (condition(state))
                return true;
        }
        std::this_thread::yield();
    }
    return false;
}

// Waits until `count` messages have been sent to thread `thread` and not yet processed.
inline bool waitForSentMessages(DWORD thread, std::size_t count = 1)
{
    return waitForState([&](detail::UserState&) {
        auto queue = detail::queueOfLocked(thread);
        return queue && queue->sent.size() >= count;
    });
}

} // namespace user32test
