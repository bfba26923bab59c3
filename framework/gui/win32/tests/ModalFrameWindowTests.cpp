/*
 * Checks how a modal frame window runs its own message loop, which result it returns and when its
 * owner is enabled again. runModal() blocks, so run() starts a thread timer whose callback,
 * stepTimer(), is dispatched by that very loop and hands g_step a rising step number; the test
 * acts from inside the run that way. The fixture gives the modal window an enabled owner and a
 * default result of 3, so any other result must come from endModal().
 */
#include "FrameTestSupport.h"
#include "orvo/gui/CFrameWindow.h"
#include "orvo/gui/win32/CCoreModalFrameWindow.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace orvo;
using namespace frametest;
namespace wa = winapi;

// The steps a test takes inside the modal loop, one per expiry of a 10 ms
// thread timer: the step number from 1.
std::function<void(int)> g_step;
// Reset for each test but not for each run, so a nested run goes on counting where the outer one
// was.
int g_stepCount = 0;

void stepTimer(wa::HWND, wa::UINT, wa::UINT_PTR, wa::DWORD)
{
    if (g_step) {
        // Calling a copy keeps the function alive even if g_step is replaced or cleared while it
        // runs.
        auto step = g_step;
        // The count goes up before the call, so a step that starts a nested loop sees the next
        // number there and not its own again.
        step(++g_stepCount);
    }
}

class ModalFrameWindow : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        owner = makeFrame({50, 50, 500, 400});
        owner->link();
        modal = createObject<gui::CModalFrameWindow>(nullptr, system.get());
        modal->setBounds({100, 100, 200, 120});
        modal->setOwnerWindow(owner.get());
        modal->setDefaultResult(3);
        g_stepCount = 0;
    }
    void TearDown() override
    {
        // Non-zero only if run() was left before its own clean-up, for example by an exception out
        // of runModal().
        if (timer) {
            wa::KillTimer(nullptr, timer);
        }
        g_step = nullptr;
    }

    // Runs the modal window with the steps.
    std::int32_t run(std::function<void(int)> steps)
    {
        // The step has to be in place before the timer starts, and the timer before runModal(),
        // since nothing else would end the loop.
        g_step = std::move(steps);
        timer = wa::SetTimer(nullptr, 0, 10, &stepTimer);
        std::int32_t result = modal->runModal();
        wa::KillTimer(nullptr, timer);
        timer = 0;
        g_step = nullptr;
        return result;
    }

    wa::HWND ownerHandle() { return handleOf(owner.get()); }

    bool ownerBackInFront()
    {
        // Both the portable flag and the native state are compared, because either could be
        // restored without the other.
        return owner->isEnabled() && wa::IsWindowEnabled(ownerHandle()) &&
               wa::GetForegroundWindow() == ownerHandle() && wa::GetFocus() == ownerHandle();
    }

    P<gui::CFrameWindow> owner;
    P<gui::CModalFrameWindow> modal;
    wa::UINT_PTR timer = 0;
};

TEST_F(ModalFrameWindow, ARunDisablesTheOwnerUntilEndModal)
{
    bool ownerEnabledDuringRun = true;
    std::int32_t result = run([&](int) {
        // Read inside the loop, as the owner is enabled again by the time run() returns.
        ownerEnabledDuringRun = wa::IsWindowEnabled(ownerHandle()) != 0;
        modal->endModal(7);
    });
    EXPECT_EQ(result, 7);
    EXPECT_FALSE(ownerEnabledDuringRun);
    EXPECT_TRUE(ownerBackInFront());
}

TEST_F(ModalFrameWindow, TheCloseBoxEndsWithTheDefaultResult)
{
    wa::HWND window = nullptr;
    std::int32_t result = run([&](int step) {
        if (step == 1) {
            window = handleOf(modal.get());
            // Posted rather than sent, so the close is handled by the modal loop after this step
            // has returned.
            wa::PostMessageW(window, wa::WM_CLOSE, 0, 0);
        }
    });
    EXPECT_EQ(result, 3);
    EXPECT_FALSE(wa::IsWindow(window));
    EXPECT_TRUE(ownerBackInFront());
}

TEST_F(ModalFrameWindow, AVetoKeepsTheRunGoing)
{
    std::vector<std::string> log;
    auto listener = createObject<RecordingFrameListener>(1, &log);
    listener->agrees = false;
    modal->addFrameWindowListener(listener.get());
    bool stillDisabled = false;
    std::int32_t result = run([&](int step) {
        if (step == 1) {
            // Sent, so the listener has already refused when the step ends. Step 2 can only happen
            // if the loop survived that.
            wa::SendMessageW(handleOf(modal.get()), wa::WM_CLOSE, 0, 0);
        } else if (step == 2) {
            stillDisabled = !wa::IsWindowEnabled(ownerHandle()) && modal->hasCoreWindow();
            modal->endModal(5);
        }
    });
    EXPECT_EQ(result, 5);
    EXPECT_TRUE(stillDisabled);
    // A single entry shows that endModal(5) did not ask the listener; only the close did.
    EXPECT_EQ(log, (std::vector<std::string>{"ask 1"}));
    modal->removeFrameWindowListener(listener.get());
}

// The 7 given before the run is forgotten: the loop still reaches step 2 and returns the 8 given
// there.
TEST_F(ModalFrameWindow, AnEndBeforeTheRunDoesNotEndIt)
{
    modal->link();
    modal->endModal(7);
    int steps = 0;
    std::int32_t result = run([&](int step) {
        steps = step;
        if (step == 2) {
            modal->endModal(8);
        }
    });
    EXPECT_EQ(result, 8);
    EXPECT_EQ(steps, 2);
}

// Hiding enables the owner within the call, but the loop itself goes on until endModal() supplies
// the result in step 2.
TEST_F(ModalFrameWindow, HidingGivesTheOwnerBackAtOnce)
{
    bool enabledAfterHide = false;
    std::int32_t result = run([&](int step) {
        if (step == 1) {
            modal->setVisible(false);
            enabledAfterHide = wa::IsWindowEnabled(ownerHandle()) != 0;
        } else if (step == 2) {
            modal->endModal(4);
        }
    });
    EXPECT_TRUE(enabledAfterHide);
    EXPECT_EQ(result, 4);
    EXPECT_TRUE(ownerBackInFront());
}

TEST_F(ModalFrameWindow, DestroyingTheWindowEndsTheRun)
{
    std::int32_t result = run([&](int step) {
        if (step == 1) {
            wa::DestroyWindow(handleOf(modal.get()));
        }
    });
    EXPECT_EQ(result, 3);
    EXPECT_TRUE(ownerBackInFront());
    // A window that cannot be shown any more answers at once.
    P<gui::ICoreModalFrameWindow> core =
        checkedCast<gui::ICoreModalFrameWindowFactory>(
            system->getCoreWindowFactory(gui::factory::kCoreModalFrameWindow).get())
            ->create(modal.get(), nullptr, false);
    // The native window is gone before runModal() is called. No step timer runs here, so the call
    // has to return by itself with the default result.
    wa::DestroyWindow(checkedCast<gui::win32::IWin32CoreWindow>(core.get())->getHandle());
    EXPECT_EQ(core->runModal(), 3);
}

// Step 1 starts a second run of the same window, and step 2 then arrives inside that inner loop.
// Its single endModal(2) ends both runs, and the owner stays disabled until the outer one is over.
TEST_F(ModalFrameWindow, ANestedRunLeavesTheOwnerToTheOuterOne)
{
    bool disabledAfterInner = false;
    std::int32_t inner = -1;
    std::int32_t result = run([&](int step) {
        if (step == 1) {
            inner = modal->runModal();
            disabledAfterInner = !wa::IsWindowEnabled(ownerHandle());
        } else if (step == 2) {
            modal->endModal(2);
        }
    });
    EXPECT_EQ(inner, 2);
    EXPECT_EQ(result, 2);
    EXPECT_TRUE(disabledAfterInner);
    EXPECT_TRUE(ownerBackInFront());
}

TEST_F(ModalFrameWindow, APopupModalFrameHasNoSystemMenu)
{
    modal->setFrameStyle(gui::IFrameWindow::kPopup);
    modal->link();
    auto style = static_cast<wa::DWORD>(wa::GetWindowLongW(handleOf(modal.get()), wa::GWL_STYLE));
    EXPECT_TRUE(style & wa::WS_POPUP);
    EXPECT_FALSE(style & wa::WS_SYSMENU);

    P<gui::CFrameWindow> popup = makeFrame({0, 0, 100, 100});
    popup->setFrameStyle(gui::IFrameWindow::kPopup);
    popup->link();
    // An ordinary frame in popup style keeps its system menu, so its absence above belongs to the
    // modal kind.
    EXPECT_TRUE(wa::GetWindowLongW(handleOf(popup.get()), wa::GWL_STYLE) & wa::WS_SYSMENU);
}

} // namespace
