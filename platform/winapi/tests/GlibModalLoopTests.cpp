// Our modal loops inside GLib's and GLib's inside ours, on the default
// context with GTK: neither starves the other, and the message source never
// dispatches behind a waiting GetMessageW.

#include "winapi/glib/MessageSource.h"
#include "winapi/test/Harness.h"
#include "winapi/user32.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h> // after the winapi headers: GLib defines TRUE and FALSE

#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

using namespace winapi;

namespace {

// Private messages from the WM_APP range. The procedure handles all of them except kEndModal,
// which modalLoop takes out of the queue itself and does not dispatch.
constexpr UINT kStartModal = WM_APP + 1;
constexpr UINT kEndModal = WM_APP + 2;
constexpr UINT kDuringModal = WM_APP + 3;
constexpr UINT kNestGlib = WM_APP + 4;
constexpr UINT kNumbered = WM_APP + 5;

// A test posts kStartModal or kNestGlib and then iterates the default context through runUntil.
// The source dispatches the post into procedure, which starts the inner loop while the outer
// iteration is still on the stack. The state fields need no locking, because helper threads only
// post messages and the fields are touched on the test's thread alone.
class GlibModal : public ::testing::Test {
public:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no DISPLAY";
        if (!gtk_init_check(nullptr, nullptr))
            GTEST_SKIP() << "the display cannot be opened";
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        // Without an argument the source goes on the default context, the one GTK and
        // g_timeout_add use as well.
        source = std::make_unique<glib::MessageSource>();
        WNDCLASSW wc{};
        wc.lpfnWndProc = procedure;
        wc.lpszClassName = u"velmora.test.GlibModal";
        RegisterClassW(&wc);
        window = CreateWindowExW(0, wc.lpszClassName, u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                                 nullptr);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    void TearDown() override
    {
        // A skipped SetUp leaves source null, and then there is no window to destroy either.
        if (!source)
            return;
        DestroyWindow(window);
        source.reset();
        // The default context outlives the test, so what is still pending runs out here and not in
        // the next test.
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
    }

    // Iterates the default context (the way wx's loop does) until `done`.
    // The guard counts from here: loading GTK's theme before can take long
    // under the sanitizers.
    template <class Done> void runUntil(Done done)
    {
        const guint guard = g_timeout_add_seconds(
            10,
            [](gpointer data) -> gboolean {
                static_cast<GlibModal*>(data)->timedOut = true;
                // The guard stays attached even after firing, so the g_source_remove at the end of
                // runUntil finds a live id. Had it removed itself, that call would complain about
                // an unknown source.
                return G_SOURCE_CONTINUE;
            },
            this);
        // Each iteration may block. The guard wakes it after 10 seconds at the latest, and the
        // condition is then looked at again.
        while (!done() && !timedOut)
            g_main_context_iteration(nullptr, TRUE);
        g_source_remove(guard);
    }

    // Our modal loop: GetMessageW until its own end message. A wait that
    // gets nothing ends the test instead of hanging it.
    void modalLoop()
    {
        ++modalDepth;
        MSG msg{};
        try {
            // GetMessageW returns 0 for WM_QUIT and -1 on an error, and both end the loop.
            while (GetMessageW(&msg, nullptr, 0, 0) > 0 && !timedOut) {
                if (msg.message == kEndModal)
                    break;
                // True only while this loop's own dispatch runs. The kDuringModal handler records
                // it, which tells a dispatch made here from one made by the message source.
                dispatchingFromModal = true;
                DispatchMessageW(&msg);
                dispatchingFromModal = false;
            }
        } catch (const test::HangError& e) {
            ADD_FAILURE() << e.what();
            // Makes the outer runUntil stop as well, once the procedure has returned.
            timedOut = true;
        }
        --modalDepth;
    }

    static LRESULT procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* self = reinterpret_cast<GlibModal*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (!self)
            return DefWindowProcW(window, message, wParam, lParam);
        switch (message) {
        case kStartModal:
            // The loop runs inside the dispatch of kStartModal, so the outer
            // g_main_context_iteration does not return before kEndModal has come.
            self->modalLoop();
            self->modalEnded = true;
            return 0;
        case kDuringModal:
            self->duringModalFromLoop.push_back(self->dispatchingFromModal);
            return 0;
        case kNumbered:
            self->numbers.push_back(static_cast<int>(wParam));
            return 0;
        case kNestGlib:
            // Only WM_TIMER quits this nested loop. The source therefore has to deliver timers
            // while one of its own dispatches, the one for kNestGlib, is still under way.
            self->nested = g_main_loop_new(nullptr, FALSE);
            SetTimer(window, 7, 5, nullptr);
            g_main_loop_run(self->nested);
            KillTimer(window, 7);
            g_main_loop_unref(self->nested);
            self->nested = nullptr;
            self->nestedEnded = true;
            return 0;
        case WM_TIMER:
            // Three ticks show that the timer keeps firing and did not just get through once.
            // Outside the nested loop the pointer is null and a tick is only counted.
            if (++self->timerTicks >= 3 && self->nested)
                g_main_loop_quit(self->nested);
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
        }
    }

    test::Harness harness;
    std::unique_ptr<glib::MessageSource> source;
    HWND window = nullptr;
    bool timedOut = false;
    int modalDepth = 0;
    bool modalEnded = false;
    bool dispatchingFromModal = false;
    std::vector<bool> duringModalFromLoop;
    std::vector<int> numbers;
    GMainLoop* nested = nullptr;
    bool nestedEnded = false;
    int timerTicks = 0;
};

// Shared by the draw handler and the ticker through a pointer to the test's stack. Both have to be
// disconnected before the test body returns.
struct Redraws {
    GlibModal* test;
    GtkWidget* area;
    int ticksInModal = 0;
    int drawsInModal = 0;
};

} // namespace

TEST_F(GlibModal, OurModalLoopKeepsGlibTimeoutsAndGtkDrawingRunning)
{
    GtkWidget* top = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* area = gtk_drawing_area_new();
    gtk_widget_set_size_request(area, 100, 80);
    gtk_container_add(GTK_CONTAINER(top), area);
    Redraws state{this, area};
    // The plus sign turns the lambda into a plain function pointer, which the cast in G_CALLBACK
    // needs.
    g_signal_connect(area, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer data) -> gboolean {
                         auto* s = static_cast<Redraws*>(data);
                         if (s->test->modalDepth > 0)
                             ++s->drawsInModal;
                         return FALSE;
                     }),
                     &state);
    gtk_widget_show_all(top);
    const guint ticker = g_timeout_add(
        10,
        [](gpointer data) -> gboolean {
            auto* s = static_cast<Redraws*>(data);
            // Ticks before the modal loop starts do not count, so both counters show only what
            // happened inside it.
            if (s->test->modalDepth == 0)
                return G_SOURCE_CONTINUE;
            ++s->ticksInModal;
            gtk_widget_queue_draw(s->area);
            // Posted once, while the modal loop is running: both that loop and the message source
            // could pick it up, and the test demands the loop.
            if (s->ticksInModal == 1)
                PostMessageW(s->test->window, kDuringModal, 0, 0);
            // The end is posted only when both counts are reached. If GLib's timeouts or GTK's
            // drawing starved, the modal loop would not end and the test would run into its hang
            // guards.
            if (s->ticksInModal >= 5 && s->drawsInModal >= 2)
                PostMessageW(s->test->window, kEndModal, 0, 0);
            return G_SOURCE_CONTINUE;
        },
        &state);

    PostMessageW(window, kStartModal, 0, 0); // dispatched by the message source
    runUntil([&] { return modalEnded; });
    // Has to happen before state leaves scope, since the ticker writes to it.
    g_source_remove(ticker);
    gtk_widget_destroy(top);

    EXPECT_FALSE(timedOut);
    EXPECT_TRUE(modalEnded);
    EXPECT_GE(state.ticksInModal, 5);
    EXPECT_GE(state.drawsInModal, 2);
    EXPECT_EQ(duringModalFromLoop, std::vector<bool>{true}) << "the loop, not the source, dispatched it";
}

TEST_F(GlibModal, GlibLoopNestedInAProcedureKeepsOurTimersFiring)
{
    PostMessageW(window, kNestGlib, 0, 0);
    runUntil([&] { return nestedEnded; });
    EXPECT_FALSE(timedOut);
    EXPECT_GE(timerTicks, 3);
}

TEST_F(GlibModal, PostsFromAnotherThreadDuringANestedLoopArriveOnceInOrder)
{
    constexpr int kCount = 1000;
    std::thread poster;
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, 1,
        [](gpointer data) -> gboolean {
            auto* args = static_cast<std::pair<GlibModal*, std::thread*>*>(data);
            GlibModal* self = args->first;
            // Checked again every millisecond until the modal loop is running, so that the posts
            // arrive during the nested loop and not before it.
            if (self->modalDepth == 0)
                return G_SOURCE_CONTINUE;
            HWND target = self->window;
            *args->second = std::thread([target] {
                for (int i = 0; i < kCount; ++i)
                    PostMessageW(target, kNumbered, static_cast<WPARAM>(i), 0);
                // Posted last by the same thread, so it stands behind all the numbers in the
                // queue. The loop has seen all 1000 before it ends.
                PostMessageW(target, kEndModal, 0, 0);
            });
            return G_SOURCE_REMOVE;
        },
        new std::pair<GlibModal*, std::thread*>(this, &poster),
        [](gpointer data) { delete static_cast<std::pair<GlibModal*, std::thread*>*>(data); });
    PostMessageW(window, kStartModal, 0, 0);
    runUntil([&] { return modalEnded; });
    // If the wait timed out before the callback started the thread, there is nothing to join, and
    // join() would throw.
    if (poster.joinable())
        poster.join();
    EXPECT_FALSE(timedOut);
    // A lost or doubled message changes the size; a swapped pair passes here and fails the
    // comparison by index below.
    ASSERT_EQ(numbers.size(), static_cast<std::size_t>(kCount));
    for (int i = 0; i < kCount; ++i)
        ASSERT_EQ(numbers[static_cast<std::size_t>(i)], i);
}
