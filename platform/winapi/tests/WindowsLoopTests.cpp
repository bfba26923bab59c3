// Loops: the move and size loops, caption buttons, the retrieval order, the
// blocking wait (idle hook, hang deadline, wait sources) and the harness's
// switches.

#include "WindowsTests.h"

#include "base/KernelObject.h"
#include "user32/MessageQueue.h"
#include "user32/UserState.h"

#include <chrono>
#include <future>
#include <thread>

#include <poll.h>
#include <unistd.h>

using namespace winapi;
using namespace windowstest;

namespace {

// Queues simulated mouse, keyboard and timer input for windows on the harness screen, then lets
// test::pump or a retrieval call work through it. Handlers passed at creation and message spies
// note what reaches a window procedure, and the assertions compare that with the final rectangles,
// capture and return values. Input waits in the queue until something retrieves it, so a whole
// gesture can be laid down before the modal loop that consumes it starts. Handlers refer to locals
// of the test body, while clocks, hooks, deadlines and monitors are set through the harness.
class Loops : public WindowsTest {
protected:
    void SetUp() override
    {
        // The base goes first because it sets the 1024 x 768 screen, on which (1000, 760) is a
        // real point, and registers the window classes.
        WindowsTest::SetUp();
        // Parks the pointer below the work area, which ends at 738, and clear of the windows made
        // here, so that no stray mouse message reaches them. Even a maximised window, whose frame
        // hangs over by 4, stops at 742.
        test::moveTo(POINT{1000, 760});
        // Drains the pointer move, or it would turn up in tests that count what GetMessageW
        // returns.
        test::pump();
    }
};

LONG widthOf(const RECT& r)
{
    return r.right - r.left;
}

} // namespace

// The press at (300, 110) lies 10 below the window's top edge, in the caption. The drag covers 30
// across and 20 down, so {100, 100, 500, 400} must end as {130, 120, 530, 420} with its size
// unchanged.
TEST_F(Loops, DraggingTheCaptionMovesTheWindow)
{
    bool capturedDuringLoop = false;
    HWND window = topLevel(RECT{100, 100, 500, 400}, WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                           [&](HWND w, UINT message, WPARAM, LPARAM, LRESULT&) {
                               // Capture is held just for the length of the loop, so it has to be
                               // sampled from inside the procedure. After the pump it is already
                               // gone.
                               if (message == WM_MOVING)
                                   capturedDuringLoop = GetCapture() == w;
                               return false;
                           });
    // Attached after creation, so the messages of creating and showing the window are not
    // recorded.
    test::MessageSpy spy(window);
    test::drag(POINT{300, 110}, POINT{330, 130}, 3);
    test::pump();
    const auto loop = spy.messages({WM_ENTERSIZEMOVE, WM_MOVING, WM_EXITSIZEMOVE});
    // Stops the test here if the loop never ran, since front() and back() need a filled vector.
    ASSERT_GE(loop.size(), 3u);
    EXPECT_EQ(loop.front(), static_cast<UINT>(WM_ENTERSIZEMOVE));
    EXPECT_EQ(loop.back(), static_cast<UINT>(WM_EXITSIZEMOVE));
    // One WM_MOVING for each of the three steps of the drag.
    EXPECT_EQ(spy.recordsOf(WM_MOVING).size(), 3u);
    // The low four bits of an SC_ command carry the hit-test code: 0xF010 with HTCAPTION, 2, gives
    // 0xF012. Comparing with plain SC_MOVE would fail.
    EXPECT_EQ(spy.recordsOf(WM_SYSCOMMAND).at(0).wParam, SC_MOVE | HTCAPTION);
    EXPECT_EQ(windowRect(window), (RECT{130, 120, 530, 420}));
    EXPECT_TRUE(capturedDuringLoop);
    EXPECT_EQ(GetCapture(), nullptr);
}

// The move by (40, 40) is undone by Escape, so the starting rectangle must return. The release
// comes after the loop has ended and must not move the window again.
TEST_F(Loops, EscapePutsTheWindowBack)
{
    HWND window = topLevel(RECT{100, 100, 500, 400});
    // All four inputs are queued before the pump. The move loop runs inside the pump and would
    // otherwise wait for an Escape that nobody can send.
    test::press(POINT{300, 110});
    test::moveTo(POINT{340, 150});
    test::key(VK_ESCAPE);
    test::release(POINT{340, 150});
    test::pump();
    EXPECT_EQ(windowRect(window), (RECT{100, 100, 500, 400}));
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Loops, SizingFollowsTheEdgeWithinTheTrackingLimits)
{
    std::vector<WPARAM> edges;
    // Stores wParam of WM_SIZING, which names the edge being dragged, and passes the message on so
    // that sizing goes ahead.
    HWND window = topLevel(RECT{100, 100, 500, 400}, WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                           [&](HWND, UINT message, WPARAM wParam, LPARAM, LRESULT&) {
                               if (message == WM_SIZING)
                                   edges.push_back(wParam);
                               return false;
                           });
    // Grabs the right edge 2 inside its 500. The pointer travels 50, so the edge goes to 550 and
    // keeps its distance of 2 from the pointer.
    test::drag(POINT{498, 250}, POINT{548, 250}, 2);
    test::pump();
    EXPECT_EQ(windowRect(window), (RECT{100, 100, 550, 400}));
    ASSERT_FALSE(edges.empty());
    EXPECT_EQ(edges.front(), WMSZ_RIGHT);

    // Unlimited, the edge would follow by 428 to 122 and leave a width of 22. The tracking limit
    // holds it at 136.
    test::drag(POINT{548, 250}, POINT{120, 250}, 2);
    test::pump();
    EXPECT_EQ(widthOf(windowRect(window)), 136) << "the minimum tracking width";

    // The keyboard: SC_SIZE without an edge, arrows pick one and move it.
    SetFocus(window);
    // The keys must be waiting before SC_SIZE is sent, because SendMessageW returns only when the
    // sizing loop has ended, and Return is what ends it. The two Down presses together take the
    // bottom edge from 400 to 416.
    test::key(VK_DOWN);
    test::key(VK_DOWN);
    test::key(VK_RETURN);
    SendMessageW(window, WM_SYSCOMMAND, SC_SIZE, 0);
    EXPECT_EQ(windowRect(window).bottom, 400 + 16);
}

// Points are measured from the window's right edge at 500: 490 hits the close button and 470 the
// maximise button, both 15 below the top.
TEST_F(Loops, CaptionButtonsAndDoubleClicks)
{
    HWND window = topLevel(RECT{100, 100, 500, 400});
    test::click(POINT{470, 115}); // the maximise button
    test::pump();
    EXPECT_TRUE(IsZoomed(window));
    // The top is read back instead of taken as 0, because a maximised frame hangs over the screen
    // edge. With a top of -4 the double click lands at y 11, still in the caption.
    const RECT maximized = windowRect(window);
    // The frame class has no CS_DBLCLKS, yet this works: double clicks outside the client area are
    // reported whatever the class style.
    test::doubleClick(POINT{300, maximized.top + 15});
    test::pump();
    EXPECT_FALSE(IsZoomed(window));
    EXPECT_EQ(windowRect(window), (RECT{100, 100, 500, 400}));

    test::press(POINT{490, 115}); // the close button, released elsewhere: nothing
    // A caption button acts on release and only if the pointer is still over it, so this press
    // must leave the window alive.
    test::release(POINT{300, 250});
    test::pump();
    EXPECT_TRUE(IsWindow(window));
    // No handler is set, so the close request reaches DefWindowProcW, which destroys the window.
    test::click(POINT{490, 115});
    test::pump();
    EXPECT_FALSE(IsWindow(window));
}

// Makes one message of each kind pending at once, then takes them out one by one. Five GetMessageW
// calls give six entries, because the sent message is delivered to the procedure inside the first
// call and is not returned.
TEST_F(Loops, RetrievalOrderWithEverythingPending)
{
    // A frozen clock keeps the timer from coming due while the rest is being set up.
    test::setClock([] { return std::uint64_t{7'000'000}; });
    std::vector<std::string> order;
    HWND window = topLevel(RECT{100, 100, 500, 400}, WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                           [&](HWND, UINT message, WPARAM, LPARAM, LRESULT&) {
                               if (message == WM_USER + 1)
                                   order.push_back("sent");
                               return false;
                           });
    SetFocus(window);
    SetTimer(window, 9, 1, nullptr);
    PostMessageW(window, WM_USER + 2, 0, 0);
    test::keyDown('Q');
    PostQuitMessage(3);
    const DWORD thread = detail::currentThreadId();
    // The send must come from another thread: on the window's own thread it would call the
    // procedure directly and never enter the queue. The sender stays blocked until the first
    // GetMessageW below.
    std::thread sender([window] { SendMessageW(window, WM_USER + 1, 0, 0); });
    // Wait until the sent message sits in the queue (a failure guard, not a timing).
    for (int i = 0; i < 100000; ++i) {
        {
            auto& state = detail::userState();
            // The sender fills the queue under this mutex. The inner block gives it up before the
            // yield, or the sender could not get in.
            std::lock_guard lock(state.mutex);
            auto queue = detail::queueOfLocked(thread);
            if (queue && !queue->sent.empty())
                break;
        }
        std::this_thread::yield();
    }
    // The clock moves past the timer's due time.
    test::setClock([] { return std::uint64_t{7'000'100}; });
    MSG msg{};
    for (int i = 0; i < 5; ++i) {
        // The result is ignored, since WM_QUIT makes it 0 and the timer is still to come after
        // that.
        GetMessageW(&msg, nullptr, 0, 0);
        switch (msg.message) {
        case WM_PAINT: // the window was just shown; painting validates
            order.push_back("paint");
            // Nothing is dispatched here, so the update region has to be emptied by hand. WM_PAINT
            // would otherwise return on each call and hold back the timer, which ranks below it.
            ValidateRect(msg.hwnd, nullptr);
            break;
        case WM_USER + 2:
            order.push_back("posted");
            break;
        case WM_KEYDOWN:
            order.push_back("input");
            break;
        case WM_QUIT:
            order.push_back("quit");
            break;
        case WM_TIMER:
            order.push_back("timer");
            break;
        default:
            // An unexpected message shows up by number in the failed comparison instead of
            // vanishing.
            order.push_back("other " + std::to_string(msg.message));
        }
    }
    sender.join();
    EXPECT_EQ(order, (std::vector<std::string>{"sent", "posted", "input", "quit", "paint", "timer"}));
    KillTimer(window, 9);
    // Lets go of Q so that the key does not stay down in the keyboard state.
    test::keyUp('Q');
    test::pump();
}

// A filter that does not match must leave the input where it is: the key survives the mouse peek,
// and the mouse move survives the later key peek.
TEST_F(Loops, FiltersTakeInputByKind)
{
    HWND window = topLevel(RECT{100, 100, 500, 400});
    SetFocus(window);
    test::keyDown('K');
    MSG msg{};
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE));
    // PM_NOREMOVE leaves the key in the queue, which is why the next peek finds it again.
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_TRUE(PeekMessageW(&msg, window, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    test::moveTo(test::clientPoint(window, 10, 10));
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_MOUSEMOVE));
    const POINT at = test::clientPoint(window, 10, 10);
    // The position belongs to the last message retrieved, in screen coordinates with x in the low
    // word and y in the high word.
    EXPECT_EQ(GetMessagePos(), MAKELONG(at.x, at.y));
    EXPECT_EQ(static_cast<DWORD>(GetMessageTime()), msg.time);
    test::keyUp('K');
    test::pump();
}

// Nothing will arrive in either part, so each wait must run into the 200 ms deadline and throw a
// HangError that carries the loop's name.
TEST_F(Loops, TheHangDeadlineNamesTheWaitingLoop)
{
    test::setHangDeadline(std::chrono::milliseconds(200));
    {
        // The name holds for this block only, so the move loop below is reported under its own.
        detail::LoopName name("test loop");
        MSG msg{};
        try {
            GetMessageW(&msg, nullptr, 0, 0);
            ADD_FAILURE() << "the wait returned";
        } catch (const test::HangError& e) {
            EXPECT_NE(std::string(e.what()).find("test loop"), std::string::npos) << e.what();
        }
    }
    // A move loop that never sees its release.
    HWND window = topLevel(RECT{100, 100, 500, 400});
    test::MessageSpy spy(window);
    test::press(POINT{300, 110});
    try {
        test::pump();
        ADD_FAILURE() << "the loop ended";
    } catch (const test::HangError& e) {
        EXPECT_NE(std::string(e.what()).find("move loop"), std::string::npos) << e.what();
    }
    // The exception left through the loop's frames, so unwinding must have released the capture
    // and sent WM_EXITSIZEMOVE once.
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(spy.recordsOf(WM_EXITSIZEMOVE).size(), 1u) << "the loop cleaned up";
    test::release(POINT{300, 110});
    test::pump();
}

// A posted message whose handler sends another gives two records: the posted one at depth 0 and
// the sent one, nested in it, at depth 1.
TEST_F(Loops, TheSpyTellsPostedFromSentAndTheNesting)
{
    HWND window = topLevel();
    handlers()[window] = [](HWND w, UINT message, WPARAM, LPARAM, LRESULT&) {
        if (message == WM_USER + 1)
            SendMessageW(w, WM_USER + 2, 0, 0);
        return false;
    };
    test::pump(); // the first paint
    test::MessageSpy spy(window);
    PostMessageW(window, WM_USER + 1, 5, 6);
    test::pump();
    const auto records = spy.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].message, static_cast<UINT>(WM_USER + 1));
    EXPECT_TRUE(records[0].posted);
    EXPECT_EQ(records[0].depth, 0);
    EXPECT_EQ(records[0].wParam, 5u);
    EXPECT_EQ(records[0].lParam, 6);
    EXPECT_EQ(records[1].message, static_cast<UINT>(WM_USER + 2));
    EXPECT_FALSE(records[1].posted);
    EXPECT_EQ(records[1].depth, 1);
}

// Two 800 x 600 monitors side by side make a virtual screen 1600 wide. The first one loses 30 at
// the bottom to its work area.
TEST_F(Loops, MonitorsOfTheHarness)
{
    test::setMonitors(
        {{RECT{0, 0, 800, 600}, RECT{0, 0, 800, 570}}, {RECT{800, 0, 1600, 600}, RECT{800, 0, 1600, 600}}});
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 1600);
    // The window lies on the second monitor but still maximises on the primary. The work area {0,
    // 0, 800, 570} grows by a frame of 4 on each side to {-4, -4, 804, 574}.
    HWND maximized = topLevel(RECT{900, 100, 1000, 200});
    ShowWindow(maximized, SW_MAXIMIZE);
    EXPECT_EQ(windowRect(maximized), (RECT{-4, -4, 804, 574})) << "the primary monitor's work area";
}

// The handler runs a message loop of its own, and SendMessageW cannot return before that loop
// ends. With the queue empty, the idle hook is the one to post the message that ends it.
TEST_F(Loops, TheIdleHookActsInsideAModalLoop)
{
    int loopsEnded = 0;
    HWND window = topLevel(RECT{100, 100, 500, 400}, WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                           [&](HWND w, UINT message, WPARAM, LPARAM, LRESULT& result) {
                               if (message != WM_USER + 1)
                                   return false;
                               MSG msg{};
                               while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
                                   if (msg.message == WM_USER + 2)
                                       break;
                                   // Other messages, such as the first paint, still have to be
                                   // dispatched, or the queue would never run dry and the hook
                                   // would not be reached.
                                   DispatchMessageW(&msg);
                               }
                               ++loopsEnded;
                               result = 0;
                               return true;
                           });
    test::setIdleHook([window] { PostMessageW(window, WM_USER + 2, 0, 0); });
    SendMessageW(window, WM_USER + 1, 0, 0);
    // Taken out before the window goes, or later waits would keep posting to it.
    test::setIdleHook(nullptr);
    EXPECT_EQ(loopsEnded, 1);
}

TEST_F(Loops, WaitsWakeForPostsSourcesAndTellSentFromOtherThreads)
{
    HWND window = topLevel();
    // Each flag starts at the opposite of what is expected, so a handler that never ran fails the
    // test.
    BOOL inSendHere = TRUE, inSendThere = FALSE;
    handlers()[window] = [&](HWND, UINT message, WPARAM, LPARAM, LRESULT&) {
        if (message == WM_USER + 3)
            inSendHere = InSendMessage();
        // Runs on the window's thread even for the other thread's send, so the flag needs no lock.
        if (message == WM_USER + 4)
            inSendThere = InSendMessage();
        return false;
    };
    SendMessageW(window, WM_USER + 3, 0, 0);
    std::thread sender([window] { SendMessageW(window, WM_USER + 4, 0, 0); });
    MSG msg{};
    // The peek itself may handle the send: the flag is read after it, or the
    // wait would be for a message that has already come.
    while (!PeekMessageW(&msg, nullptr, WM_USER + 5, WM_USER + 5, PM_REMOVE) && !inSendThere)
        WaitMessage();
    sender.join();
    EXPECT_FALSE(inSendHere);
    EXPECT_TRUE(inSendThere);

    // A descriptor the default wait polls: its callback runs inside GetMessageW.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // The callback must read the byte, or the descriptor would stay readable and be reported
    // again. The post is what satisfies the filtered GetMessageW below.
    const int id = detail::addWaitSource(fds[0], POLLIN, [&](short) {
        char c = 0;
        EXPECT_EQ(::read(fds[0], &c, 1), 1);
        PostMessageW(window, WM_USER + 6, static_cast<WPARAM>(c), 0);
    });
    std::thread writer([&] { EXPECT_EQ(::write(fds[1], "x", 1), 1); });
    ASSERT_GT(GetMessageW(&msg, window, WM_USER + 6, WM_USER + 6), 0);
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>('x'));
    writer.join();
    // Removed before the descriptors are closed, so that no later wait polls a closed one.
    detail::removeWaitSource(id);
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST_F(Loops, FailureSwitchesAndTheFixedWallTime)
{
    // The failure is tied to one function and one class name. Passing the error 0 further down
    // switches it off again.
    test::failCall("CreateWindowExW", kClickClass, ERROR_NOT_ENOUGH_MEMORY);
    SetLastError(0);
    EXPECT_EQ(CreateWindowExW(0, kClickClass, u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    HWND other = make(WS_POPUP, RECT{0, 0, 1, 1});
    EXPECT_NE(other, nullptr) << "only the named class fails";
    test::failCall("CreateWindowExW", kClickClass, 0);
    EXPECT_NE(make(WS_POPUP, RECT{0, 0, 1, 1}, nullptr, 0, kClickClass), nullptr);

    // The fields run year, month, day of week, day, hour, so this is noon on 29 February 2024. The
    // leap day checks the conversion to FILETIME and back.
    SYSTEMTIME noon{2024, 2, 0, 29, 12, 0, 0, 0};
    test::setWallTime(&noon);
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    SYSTEMTIME back{};
    ASSERT_TRUE(FileTimeToSystemTime(&now, &back));
    EXPECT_EQ(back.wYear, 2024);
    EXPECT_EQ(back.wDay, 29);
    EXPECT_EQ(back.wHour, 12);
}
