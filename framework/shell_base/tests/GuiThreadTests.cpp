/*
 * Checks the helpers that tell the GUI thread from others, pass a worker's call to the GUI thread,
 * and refuse work off it. Off-thread parts go through onWorker, which joins before it returns, so
 * plain locals can be shared without locks. A handed-over call waits until the test drains the
 * events through wxTheApp, so an application object must exist.
 */
#include "wxutil/GuiThread.h"

#include <gtest/gtest.h>
#include <wx/app.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

// Runs `body` on a worker thread and waits for it.
template <class Body> void onWorker(Body body)
{
    std::thread worker(body);
    worker.join();
}

TEST(GuiThread, TheTestsMainThreadIsTheGuiThreadAndAWorkerIsNot)
{
    EXPECT_TRUE(wxutil::isGuiThread());
    // Starts as the opposite of the expected answer, so the check also fails if the worker never
    // wrote it.
    bool onGui = true;
    onWorker([&] { onGui = wxutil::isGuiThread(); });
    EXPECT_FALSE(onGui);
}

TEST(GuiThread, AWorkersCallIsHandedToTheGuiThread)
{
    wxEvtHandler handler;
    int calls = 0;
    bool ranOnGui = false;
    const auto call = [&] {
        ++calls;
        ranOnGui = wxutil::isGuiThread();
    };

    // On the GUI thread nothing is handed over: the caller goes on.
    EXPECT_FALSE(wxutil::handOverToGuiThread(handler, call));
    // Draining here shows that nothing was queued along with the false result.
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(calls, 0);

    bool handedOver = false;
    onWorker([&] { handedOver = wxutil::handOverToGuiThread(handler, call); });
    EXPECT_TRUE(handedOver);
    EXPECT_EQ(calls, 0); // not before the GUI thread takes its events
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(ranOnGui);
}

TEST(GuiThread, ACallHandedToAHandlerThatIsGoneIsDropped)
{
    auto handler = std::make_unique<wxEvtHandler>();
    bool ran = false;
    onWorker([&] { EXPECT_TRUE(wxutil::handOverToGuiThread(*handler, [&] { ran = true; })); });
    handler.reset();
    wxTheApp->ProcessPendingEvents();
    EXPECT_FALSE(ran);
}

std::string g_assertion;

void recordAssertion(const wxString&, int, const wxString&, const wxString&, const wxString& message)
{
    g_assertion = message.utf8_string();
}

TEST(GuiThread, WhatMustRunOnTheGuiThreadFailsLoudlyElsewhere)
{
    EXPECT_NO_THROW(wxutil::requireGuiThread("painting the list"));

    g_assertion.clear();
    // The handler is process-wide, so the previous one goes back once the worker has ended.
    const wxAssertHandler_t previous = wxSetAssertHandler(recordAssertion);
    std::string thrown;
    onWorker([&] {
        // An exception leaving a thread's function ends the program, so only its text is carried
        // out.
        try {
            wxutil::requireGuiThread("painting the list");
        } catch (const std::logic_error& error) {
            thrown = error.what();
        }
    });
    wxSetAssertHandler(previous);
    EXPECT_EQ(thrown, "painting the list off the GUI thread");
    EXPECT_EQ(g_assertion, "painting the list off the GUI thread");
}

} // namespace
