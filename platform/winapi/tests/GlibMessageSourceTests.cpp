/*
 * Runs a glib::MessageSource on a private GMainContext and checks how posts, messages sent across
 * threads, timers, quit codes and exceptions come through it. The window procedure finds the
 * fixture through GWLP_USERDATA and logs each message in received, which the tests compare with
 * the expected order. A test either runs loop until a message quits it or steps the context
 * without blocking. Message queues belong to threads, so the window and the fixture's source are
 * both created on the test's thread.
 */
#include "winapi/glib/MessageSource.h"
#include "winapi/user32.h"

#include "User32Tests.h"

#include <glib.h> // after the winapi headers: it defines TRUE and FALSE
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace winapi;

namespace {

// A private main context with the calling thread's queue attached.
class GlibLoop : public ::testing::Test {
protected:
    void SetUp() override
    {
        MSG msg;
        // The thread's queue outlives a single test, so leftovers, a quit included, are drained
        // before this test's source can see them.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        context = g_main_context_new();
        loop = g_main_loop_new(context, FALSE);
        source =
            std::make_unique<glib::MessageSource>(context, [this](int code) { quitCodes.push_back(code); });
        WNDCLASSW wc{};
        wc.lpfnWndProc = procedure;
        wc.lpszClassName = u"velmora.test.GlibLoop";
        RegisterClassW(&wc);
        window = CreateWindowExW(0, wc.lpszClassName, u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                                 nullptr);
        // Messages sent during CreateWindowExW come before this call, find a null pointer and go
        // to DefWindowProcW. So received holds no creation messages.
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        // A failure guard: no test may hang.
        GSource* guard = g_timeout_source_new_seconds(10);
        g_source_set_callback(
            guard,
            [](gpointer data) -> gboolean {
                auto* self = static_cast<GlibLoop*>(data);
                self->timedOut = true;
                g_main_loop_quit(self->loop);
                return G_SOURCE_REMOVE;
            },
            this, nullptr);
        g_source_attach(guard, context);
        // The context keeps its own reference, so the guard lives on until it fires or the context
        // goes away.
        g_source_unref(guard);
    }
    void TearDown() override
    {
        // The window goes first, while the fixture its procedure writes to is still whole. The
        // source goes before the context it was attached to.
        DestroyWindow(window);
        // A handler may capture locals of the test body, which are gone by now.
        glib::setErrorHandler(nullptr);
        source.reset();
        g_main_loop_unref(loop);
        g_main_context_unref(context);
    }

    void iterateUntilIdle()
    {
        // With FALSE the call does not block and returns whether it dispatched anything, so the
        // loop ends at the first pass that finds nothing ready. A timer that is not yet due does
        // not hold it up.
        while (g_main_context_iteration(context, FALSE)) {
        }
    }

    static LRESULT procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* self = reinterpret_cast<GlibLoop*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (!self)
            return DefWindowProcW(window, message, wParam, lParam);
        // Logged before the throw below, so a message whose handling throws still shows up in
        // received.
        self->received.push_back(message);
        if (message == WM_USER + 13)
            throw std::runtime_error("boom");
        // The reply depends on wParam, which lets a sender tell a real answer from a default 0:
        // wParam 1 gives 51.
        if (message == WM_USER + 50)
            return 50 + static_cast<LRESULT>(wParam);
        if (message == WM_USER + 99 || (message == WM_TIMER && self->quitOnTimer))
            g_main_loop_quit(self->loop);
        return 0;
    }

    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    std::unique_ptr<glib::MessageSource> source;
    HWND window = nullptr;
    std::vector<UINT> received;
    std::vector<int> quitCodes;
    bool quitOnTimer = false;
    bool timedOut = false;
};

using user32test::FakeClock;

} // namespace

TEST_F(GlibLoop, DispatchesPostsFromAnotherThreadAndQuitsFromOne)
{
    PostMessageW(window, WM_USER + 1, 0, 0);
    std::thread poster;
    // Post from another thread once the loop runs, so that the post has to wake it.
    GSource* starter = g_idle_source_new();
    g_source_set_callback(
        starter,
        [](gpointer data) -> gboolean {
            auto* args = static_cast<std::pair<std::thread*, HWND>*>(data);
            // Copied to a local because GLib frees args once this callback returns
            // G_SOURCE_REMOVE, and the new thread may still be running then.
            HWND target = args->second;
            *args->first = std::thread([target] {
                PostMessageW(target, WM_USER + 2, 0, 0);
                PostMessageW(target, WM_USER + 99, 0, 0);
            });
            return G_SOURCE_REMOVE;
        },
        new std::pair<std::thread*, HWND>(&poster, window),
        [](gpointer data) { delete static_cast<std::pair<std::thread*, HWND>*>(data); });
    g_source_attach(starter, context);
    g_source_unref(starter);

    g_main_loop_run(loop);
    poster.join();
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(received, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_USER + 99}));
}

TEST_F(GlibLoop, ServesMessagesSentFromAnotherThread)
{
    LRESULT result = 0;
    std::thread sender([&] {
        // This blocks until the loop on the test's thread has served the message. The post that
        // ends the loop therefore comes only after result is written.
        result = SendMessageW(window, WM_USER + 50, 1, 0);
        PostMessageW(window, WM_USER + 99, 0, 0);
    });
    g_main_loop_run(loop);
    sender.join();
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(result, 51);
    EXPECT_EQ(received, (std::vector<UINT>{WM_USER + 50, WM_USER + 99}));
}

TEST_F(GlibLoop, DispatchesTimersOfTheRealClock)
{
    quitOnTimer = true;
    SetTimer(window, 3, 5, nullptr);
    g_main_loop_run(loop);
    EXPECT_FALSE(timedOut);
    ASSERT_FALSE(received.empty());
    // Only the last entry is checked: the first WM_TIMER quits the loop, and other messages may
    // have come before it.
    EXPECT_EQ(received.back(), WM_TIMER);
}

TEST_F(GlibLoop, TimerBecomesReadyWhenTheClockReachesIt)
{
    FakeClock clock;
    SetTimer(window, 4, 1000, nullptr);
    iterateUntilIdle();
    EXPECT_TRUE(received.empty());
    // Lands exactly on the 1000 ms period, so a timer counts as due at its time and not only after
    // it. The passes that follow must deliver one WM_TIMER, not a stream.
    clock.advance(1000);
    iterateUntilIdle();
    EXPECT_EQ(received, (std::vector<UINT>{WM_TIMER}));
    KillTimer(window, 4);
}

TEST_F(GlibLoop, ExceptionsFromProceduresAreReportedAndDoNotEscape)
{
    std::vector<std::string> errors;
    glib::setErrorHandler([&](std::exception_ptr error) {
        try {
            // An exception_ptr can be looked into only by throwing it again and catching it.
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            errors.push_back(e.what());
        }
    });
    PostMessageW(window, WM_USER + 13, 0, 0);
    // This second post shows that a throw by the first does not drop the messages queued behind
    // it.
    PostMessageW(window, WM_USER + 1, 0, 0);
    EXPECT_NO_THROW(iterateUntilIdle());
    EXPECT_EQ(errors, std::vector<std::string>{"boom"});
    EXPECT_EQ(received, (std::vector<UINT>{WM_USER + 13, WM_USER + 1})) << "the batch goes on";
}

TEST_F(GlibLoop, QuitGoesToTheQuitHandlerAndBatchesAreBounded)
{
    // One message more than a batch holds: the single iteration below dispatches kBatchSize of
    // them and leaves one, plus the quit, for later passes.
    for (int i = 0; i < glib::MessageSource::kBatchSize + 1; ++i)
        PostMessageW(window, WM_USER + 1, 0, 0);
    PostQuitMessage(7);
    EXPECT_TRUE(g_main_context_iteration(context, FALSE));
    EXPECT_EQ(received.size(), static_cast<std::size_t>(glib::MessageSource::kBatchSize));
    iterateUntilIdle();
    EXPECT_EQ(received.size(), static_cast<std::size_t>(glib::MessageSource::kBatchSize + 1));
    EXPECT_EQ(quitCodes, std::vector<int>{7});
}

TEST_F(GlibLoop, SourceOfAnotherThreadDispatchesNothingHere)
{
    std::unique_ptr<glib::MessageSource> foreign;
    // The source is made on a short-lived thread and so belongs to that thread's queue, although
    // it is attached to this test's context.
    std::thread([&] { foreign = std::make_unique<glib::MessageSource>(context); }).join();
    source.reset(); // only the foreign one is attached now
    PostMessageW(window, WM_USER + 1, 0, 0);
    iterateUntilIdle();
    EXPECT_TRUE(received.empty());
    foreign.reset();
    MSG msg;
    // The post is still in this thread's queue, which proves that the foreign source left it
    // alone.
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}
