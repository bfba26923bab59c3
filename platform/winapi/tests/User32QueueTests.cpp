/*
 * Exercises a thread's message queue through the public calls: posting, filtered peeks, WM_QUIT,
 * thread messages, and sends within and across threads. The fixture's window belongs to the test
 * thread, so posts to it land in the queue that the test itself reads. PumpThread supplies a
 * second thread with its own window and message loop where a send needs a live receiver. Where the
 * order between threads matters, promises or waitForSentMessages hold one side until the other has
 * reached a known state.
 */
#include "User32Tests.h"

#include <future>
#include <map>

using namespace winapi;
using namespace user32test;

namespace {

using Queue = RecordingWindowTest;

// A thread that owns a recording window and pumps its queue until WM_QUIT.
class PumpThread {
public:
    PumpThread()
    {
        std::promise<void> ready;
        auto readyFuture = ready.get_future();
        m_thread = std::thread([this, &ready] {
            m_id = detail::currentThreadId();
            m_window = createRecordingWindow(&recorder);
            ready.set_value();
            MSG msg;
            // GetMessageW gives 0 for WM_QUIT and -1 for an error, so comparing with > 0 ends the
            // loop on both.
            while (GetMessageW(&msg, nullptr, 0, 0) > 0)
                DispatchMessageW(&msg);
            // A window can only be destroyed by the thread that created it, so this happens here
            // and not in the destructor.
            DestroyWindow(m_window);
        });
        // Returns once m_id and m_window are set; the promise also makes those writes visible
        // here, so the accessors need no lock.
        readyFuture.wait();
    }
    ~PumpThread()
    {
        // PostQuitMessage would reach only the calling thread's queue, so WM_QUIT is posted by
        // thread id. The join then keeps recorder alive until the window that points to it is
        // gone.
        PostThreadMessageW(m_id, WM_QUIT, 0, 0);
        m_thread.join();
    }
    HWND window() const { return m_window; }
    DWORD id() const { return m_id; }

    // Filled by the pump thread and read by the test. Set reply before sending, as the procedure
    // reads it without a lock.
    Recorder recorder;

private:
    std::thread m_thread;
    HWND m_window = nullptr;
    DWORD m_id = 0;
};

} // namespace

TEST_F(Queue, PostsFromOtherThreadsArriveInOrderPerSender)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 250;
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t)
        senders.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i)
                EXPECT_TRUE(PostMessageW(window, WM_USER + 1, t, i));
        });
    // Maps each sender number (wParam) to the lParam expected next from it. A new key starts at 0,
    // so sender 2 must deliver 0, 1, 2 up to 249, however the four streams interleave.
    std::map<WPARAM, LPARAM> next;
    MSG msg;
    for (int received = 0; received < kThreads * kPerThread; ++received) {
        ASSERT_GT(GetMessageW(&msg, nullptr, 0, 0), 0);
        ASSERT_EQ(msg.hwnd, window);
        ASSERT_EQ(msg.message, WM_USER + 1);
        EXPECT_EQ(msg.lParam, next[msg.wParam]++) << "sender " << msg.wParam;
    }
    for (auto& s : senders)
        s.join();
    // The loop took exactly 4 * 250 = 1000 messages, so anything left would be a duplicate.
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(Queue, GetMessageWaitsForAPostFromAnotherThread)
{
    std::thread sender([&] { PostMessageW(window, WM_USER + 7, 1, 2); });
    MSG msg{};
    ASSERT_EQ(GetMessageW(&msg, window, 0, 0), TRUE);
    EXPECT_EQ(msg.message, WM_USER + 7);
    EXPECT_EQ(msg.wParam, 1u);
    EXPECT_EQ(msg.lParam, 2);
    sender.join();
    // The recorder's reply is still 0, and that is what the dispatch hands back.
    EXPECT_EQ(DispatchMessageW(&msg), 0);
    EXPECT_FALSE(TranslateMessage(&msg));
    // Creation messages are absent because createRecordingWindow attaches the recorder only after
    // the window exists.
    ASSERT_EQ(recorder.ids(), (std::vector<UINT>{WM_USER + 7}));
}

// A post that lands while a thread's first wait is about to begin still wakes it.
TEST_F(Queue, PostJustBeforeTheFirstWaitIsNotLost)
{
    // Each round uses a new thread, so the race with a first wait is run 500 times with varying
    // timing.
    for (int round = 0; round < 500; ++round) {
        std::promise<DWORD> started;
        std::thread waiter([&] {
            MSG msg;
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE); // makes the queue
            // Signalled only after the peek, since a post to a thread without a queue would fail.
            started.set_value(detail::currentThreadId());
            EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), TRUE);
            EXPECT_EQ(msg.message, WM_USER + 3u);
        });
        ASSERT_TRUE(PostThreadMessageW(started.get_future().get(), WM_USER + 3, 0, 0));
        waiter.join();
    }
}

TEST_F(Queue, FiltersByWindowAndRange)
{
    Recorder otherLog;
    HWND other = createRecordingWindow(&otherLog);
    HWND child = createRecordingWindow(nullptr, window, WS_CHILD);
    PostMessageW(other, WM_USER + 1, 0, 0);
    PostMessageW(nullptr, WM_USER + 2, 0, 0); // a thread message
    PostMessageW(child, WM_USER + 3, 0, 0);
    PostMessageW(window, WM_USER + 4, 0, 0);
    PostMessageW(window, WM_APP, 0, 0);

    struct Case {
        HWND filter;
        UINT first, last;
        UINT expected;
    };
    // The filter value -1 selects only messages whose window is null.
    const HWND threadOnly = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1));
    // PM_NOREMOVE leaves all five messages in place, so the cases do not affect each other and
    // each expects the earliest match. With the filter `window`, +1 (another window) and +2 (no
    // window) are skipped, and the child's +3 comes before the window's own +4.
    for (const Case& c : {Case{window, 0, 0, WM_USER + 3}, // children pass their parent's filter
                          Case{window, WM_USER + 4, WM_APP, WM_USER + 4}, Case{other, 0, 0, WM_USER + 1},
                          Case{threadOnly, 0, 0, WM_USER + 2}, Case{nullptr, WM_APP, WM_APP, WM_APP},
                          Case{nullptr, WM_USER + 3, WM_USER, WM_USER + 1}}) { // first > last: no range
        MSG msg{};
        ASSERT_TRUE(PeekMessageW(&msg, c.filter, c.first, c.last, PM_NOREMOVE));
        EXPECT_EQ(msg.message, c.expected);
    }
    MSG msg{};
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_USER + 5, WM_USER + 9, PM_REMOVE));
    ASSERT_TRUE(PeekMessageW(&msg, window, WM_USER + 4, WM_USER + 4, PM_REMOVE));
    EXPECT_FALSE(PeekMessageW(&msg, window, WM_USER + 4, WM_USER + 4, PM_REMOVE)) << "removed";
    // Five were posted and one was removed above; the failed peeks took nothing.
    EXPECT_EQ(drainQueue(), 4);
    DestroyWindow(other);
}

TEST_F(Queue, InvalidWindowFilterFails)
{
    HWND dead = createRecordingWindow(nullptr);
    DestroyWindow(dead);
    MSG msg;
    SetLastError(0);
    // An error is -1 and not 0, so a caller can tell it from WM_QUIT.
    EXPECT_EQ(GetMessageW(&msg, dead, 0, 0), -1);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    // This window is alive, unlike the one above, but a thread can read only its own queue.
    PumpThread other;
    EXPECT_FALSE(PeekMessageW(&msg, other.window(), 0, 0, PM_REMOVE)) << "another thread's window";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(Queue, QuitComesAfterPostedMessagesAndEndsGetMessage)
{
    // Called before the post, yet the quit is delivered after it: it is held back until no posted
    // message is left.
    PostQuitMessage(3);
    PostMessageW(window, WM_USER, 0, 0);
    MSG msg;
    ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, WM_USER);
    EXPECT_FALSE(PeekMessageW(&msg, window, 0, 0, PM_NOREMOVE)) << "WM_QUIT is no message of a window";
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE)) << "but passes any range";
    EXPECT_EQ(msg.message, WM_QUIT);
    // The peek above used PM_NOREMOVE, so the quit is still pending and is consumed here.
    EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), FALSE);
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) << "one WM_QUIT per PostQuitMessage";

    PostMessageW(nullptr, WM_QUIT, 0, 0); // a posted WM_QUIT also ends GetMessage
    EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), FALSE);
}

TEST_F(Queue, DestroyedWindowDropsItsMessagesAndRefusesPosts)
{
    Recorder otherLog;
    HWND other = createRecordingWindow(&otherLog);
    for (int i = 0; i < 3; ++i)
        PostMessageW(window, WM_USER + i, 0, 0);
    PostMessageW(other, WM_USER + 9, 0, 0);
    // Drops the three messages queued for this window but must leave the one for `other`, which
    // the peek below then finds first.
    DestroyWindow(window);
    SetLastError(0);
    EXPECT_FALSE(PostMessageW(window, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, other);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    DestroyWindow(other);
}

TEST_F(Queue, ThreadMessages)
{
    SetLastError(0);
    EXPECT_FALSE(PostThreadMessageW(0x7FFFFFF0, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
    EXPECT_TRUE(PostThreadMessageW(detail::currentThreadId(), WM_USER + 5, 8, 9));
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, nullptr);
    EXPECT_EQ(msg.message, WM_USER + 5);
    EXPECT_EQ(DispatchMessageW(&msg), 0) << "a thread message has no procedure";
}

TEST_F(Queue, SendToTheSameThreadCallsTheProcedureDirectly)
{
    recorder.reply = 42;
    EXPECT_EQ(SendMessageW(window, WM_USER + 1, 0, 0), 42);
    // The message is logged although nothing has pumped the queue, so the procedure ran inside
    // SendMessageW.
    ASSERT_EQ(recorder.messages().size(), 1u);
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(Queue, SendToAnotherThreadRunsThereAndReturnsItsResult)
{
    PumpThread target;
    target.recorder.reply = 1234;
    // The target sits in GetMessageW, which runs the sent message during its wait. The send
    // returns only after the procedure has, so the log can be read at once.
    EXPECT_EQ(SendMessageW(target.window(), WM_USER + 2, 5, 6), 1234);
    auto got = target.recorder.messages();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, WM_USER + 2);
    EXPECT_EQ(got[0].wParam, 5u);
    EXPECT_EQ(got[0].thread, target.id());
}

TEST_F(Queue, SentMessagesAreProcessedBeforePostedOnes)
{
    std::promise<HWND> created;
    std::promise<void> posted;
    DWORD targetId = 0;
    Recorder targetLog;
    std::thread target([&] {
        targetId = detail::currentThreadId();
        created.set_value(createRecordingWindow(&targetLog));
        posted.get_future().wait();
        // Keeps the target from peeking until both messages are pending. If it peeked earlier, it
        // could take the post alone and log +1 before +2.
        ASSERT_TRUE(waitForSentMessages(targetId));
        MSG msg;
        // The first peek runs the sent message before it returns the posted one, which also
        // releases the sender.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    });
    HWND targetWindow = created.get_future().get();
    PostMessageW(targetWindow, WM_USER + 1, 0, 0);
    posted.set_value();
    SendMessageW(targetWindow, WM_USER + 2, 0, 0);
    target.join();
    EXPECT_EQ(targetLog.ids(), (std::vector<UINT>{WM_USER + 2, WM_USER + 1}));
}

namespace {
// A window procedure cannot capture variables, so the test passes its window through this global,
// set before the send that needs it.
HWND g_replyWindow = nullptr;
// Sends back to the thread that is itself blocked in SendMessageW. Adding 1 to the nested reply
// shows in the outer result that both calls completed.
LRESULT forwardingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER + 1)
        return SendMessageW(g_replyWindow, WM_USER + 2, 0, 0) + 1;
    return DefWindowProcW(window, message, wParam, lParam);
}
} // namespace

TEST_F(Queue, WaitingSenderServesMessagesSentBack)
{
    recorder.reply = 10;
    g_replyWindow = window;
    PumpThread target;
    // Replaces the recording procedure, so target.recorder sees none of the messages that follow.
    SetWindowLongPtrW(target.window(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(forwardingProcedure));
    // The nested send returns the recorder's 10 and the procedure adds 1. If the waiting sender
    // did not serve incoming sends, both threads would wait forever.
    EXPECT_EQ(SendMessageW(target.window(), WM_USER + 1, 0, 0), 11);
    auto got = recorder.messages();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, WM_USER + 2);
    EXPECT_EQ(got[0].thread, detail::currentThreadId()) << "run by the waiting sender";
}

TEST_F(Queue, SenderIsReleasedWhenTheTargetThreadEnds)
{
    std::promise<HWND> created;
    std::thread target([&] {
        DWORD self = detail::currentThreadId();
        created.set_value(createRecordingWindow(nullptr));
        // The thread may end only once the send is pending; otherwise the send could find the
        // window already gone and the release of a waiting sender would go untested.
        ASSERT_TRUE(waitForSentMessages(self));
    }); // ends without pumping
    HWND targetWindow = created.get_future().get();
    // No procedure ran, so the result is 0.
    EXPECT_EQ(SendMessageW(targetWindow, WM_USER, 0, 0), 0);
    target.join();
    EXPECT_FALSE(IsWindow(targetWindow));
}
