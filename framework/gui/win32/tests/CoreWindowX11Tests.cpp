/*
 * Moves the real X pointer with XTest over native windows and checks what a core window makes of
 * it. The fixture brings the X11 backend up before a test and takes it down afterwards. A test
 * wraps a native frame and a portable test window in a core window, then alternates pointer moves
 * with waits that run the window system until the wanted state shows. The waits are needed because
 * X events reach the program some time after the move.
 */
#include "CTestWindow.h"
#include "orvo/gui/win32/CCoreWindow.h"
#include "orvo/gui/win32/CWindowSystem.h"
#include "testsupport/XTestInput.h"
#include "winapi/test/Harness.h"
#include "winapi/x11/Backend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

namespace {

using namespace orvo;
namespace wa = winapi;

struct Cross : CObject, virtual gui::IMouseCrossListener {
    void mouseCrossed(gui::IMouseCrossEvent*) override {}
};

class CoreWindowX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests run only with
        // both the backend and XTest in place.
        ASSERT_TRUE(wa::x11::install());
        ASSERT_TRUE(testsupport::xtestAvailable());
    }
    void TearDown() override
    {
        wa::test::pump();
        wa::x11::uninstall();
    }

    bool waitFor(gui::win32::CWindowSystem* system, const std::function<bool()>& done)
    {
        return guitest::runUntil(system, done);
    }

    // Being a member, it is built before SetUp and destroyed after TearDown, so it outlives the
    // backend.
    wa::test::Harness harness;
};

TEST_F(CoreWindowX11, TheRealPointerOverAChildAndOffTheWindow)
{
    P<gui::win32::CWindowSystem> system = createObject<gui::win32::CWindowSystem>();
    wa::HWND frame = wa::CreateWindowExW(0, u"STATIC", u"", wa::WS_POPUP | wa::WS_VISIBLE | wa::WS_BORDER,
                                         150, 120, 300, 200, nullptr, nullptr, nullptr, nullptr);
    wa::HWND button = wa::CreateWindowExW(0, u"BUTTON", u"Inside", wa::WS_CHILD | wa::WS_VISIBLE, 20, 20, 120,
                                          40, frame, nullptr, nullptr, nullptr);
    P<guitest::CTestWindow> portable = createObject<guitest::CTestWindow>();
    P<Cross> listener = createObject<Cross>();
    portable->addMouseCrossListener(listener.get());
    P<gui::win32::CCoreWindow> core =
        createObject<gui::win32::CCoreWindow>(portable.get(), system.get(), frame, true);
    wa::test::pump();

    // On screen this is about (200, 170): the frame's corner (150, 120), the child's offset (20,
    // 20) and (30, 30), plus the frame's border.
    wa::POINT onButton{30, 30};
    wa::ClientToScreen(button, &onButton);
    testsupport::pointerTo(onButton.x, onButton.y);
    EXPECT_TRUE(waitFor(system.get(), [&] { return core->isMouseInside(); }));
    testsupport::pointerTo(700, 600);
    // Tells something only after the wait above, since a window never entered is not inside
    // either.
    EXPECT_TRUE(waitFor(system.get(), [&] { return !core->isMouseInside(); }));
    core = nullptr;
}

TEST_F(CoreWindowX11, AToolTipOfTwoLinesWhereThePointerRests)
{
    P<gui::win32::CWindowSystem> system = createObject<gui::win32::CWindowSystem>();
    // A window that takes the pointer (a static control lets it through).
    wa::WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &wa::DefWindowProcW;
    windowClass.lpszClassName = u"GuiToolTipTest";
    windowClass.hbrBackground = static_cast<wa::HBRUSH>(wa::GetStockObject(wa::WHITE_BRUSH));
    wa::RegisterClassW(&windowClass);
    wa::HWND frame =
        wa::CreateWindowExW(0, u"GuiToolTipTest", u"", wa::WS_POPUP | wa::WS_VISIBLE | wa::WS_BORDER, 150,
                            120, 300, 200, nullptr, nullptr, nullptr, nullptr);
    P<guitest::CTestWindow> portable = createObject<guitest::CTestWindow>();
    // Set before the core window exists, so construction itself must make the tip window asserted
    // below.
    portable->setToolTip(u"First line\nSecond line");
    P<gui::win32::CCoreWindow> core =
        createObject<gui::win32::CCoreWindow>(portable.get(), system.get(), frame, true);
    wa::HWND tip = core->getToolTipWindow();
    ASSERT_NE(tip, nullptr);
    wa::test::pump();
    testsupport::pointerTo(300, 220);
    ASSERT_TRUE(waitFor(system.get(), [&] { return wa::IsWindowVisible(tip) != 0; }));
    wa::RECT twoLines{};
    wa::GetWindowRect(tip, &twoLines);
    // Paints at once if an update is pending, so the pixel and the snapshot do not catch an
    // unpainted tip.
    wa::UpdateWindow(tip);
    wa::HDC dc = wa::GetWindowDC(tip);
    EXPECT_EQ(wa::GetPixel(dc, 2, 2), wa::GetSysColor(wa::COLOR_INFOBK));
    wa::ReleaseDC(tip, dc);
    std::filesystem::create_directories(VELMORA_SCREENSHOTS);
    EXPECT_TRUE(wa::test::snapshotWindow(tip, VELMORA_SCREENSHOTS "/core_window_tooltip.png"));

    testsupport::pointerTo(700, 600);
    ASSERT_TRUE(waitFor(system.get(), [&] { return wa::IsWindowVisible(tip) == 0; }));
    // Changed while the tip is hidden: the same window must take the new text and shrink to it.
    core->setToolTip(u"One line");
    EXPECT_EQ(core->getToolTipWindow(), tip);
    testsupport::pointerTo(310, 220);
    ASSERT_TRUE(waitFor(system.get(), [&] { return wa::IsWindowVisible(tip) != 0; }));
    wa::RECT oneLine{};
    wa::GetWindowRect(tip, &oneLine);
    EXPECT_LT(oneLine.bottom - oneLine.top, twoLines.bottom - twoLines.top);

    // An empty text destroys the tip window rather than hiding it.
    core->setToolTip(u"");
    EXPECT_FALSE(wa::IsWindow(tip));
    core = nullptr;
}

} // namespace
