/*
 * Runs portable windows against a real X server and drives them with synthetic pointer and
 * keyboard input. The fixture builds a top-level window with three coloured children, laid out in
 * a row by a small manager and listed in a tab order. Input and painting arrive asynchronously, so
 * the tests poll with waitFor until the expected state appears instead of checking right after an
 * action. Pointer positions are first converted from client to screen coordinates.
 */
#include "CTestWindow.h"
#include "orvo/gui/win32/CWindowSystem.h"
#include "testsupport/XTestInput.h"
#include "winapi/test/Harness.h"
#include "winapi/x11/Backend.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace orvo;
using guitest::CTestWindow;
namespace wa = winapi;

// Places the items of its group side by side with a gap, below a strip of
// `top` pixels, each at its layout hints' size; records what it is asked.
class RowManager : public CObject, public virtual gui::ILayoutManager {
public:
    void attach(gui::ILayoutClient* attached) override
    {
        // A bare pointer that follows the attachment: it is null after a detach, and doLayout uses
        // it unchecked, so a layout needs an attached client.
        client = attached;
        calls.push_back(attached ? "attach" : "detach");
    }
    void resetLayoutFlags() override { calls.push_back("reset"); }
    bool refineLayoutHints(std::int32_t) override { return false; }
    void finishLayout() override {}
    void placeAt(gui::CPoint) override {}
    void setLayoutHints(const gui::LayoutHints&) override {}
    gui::LayoutHints computeLayoutHints(std::int32_t) override { return {}; }
    bool hasSizeConstraint() override { return false; }
    void constrainSize(gui::LayoutHints*) override {}
    void doLayout(const CRect& area) override
    {
        calls.push_back("layout");
        // Starts 10 pixels in and moves on by the width plus 10, so three items 120 wide land at x
        // 10, 140 and 270.
        std::int32_t x = area.x + 10;
        for (std::int32_t i = 0; i < client->getItemCount(); ++i) {
            P<gui::ILayoutItem> item = client->getItem(i);
            gui::LayoutHints hints = item->getLayoutHints();
            // Passes only the corner; the item takes its size from its own hints.
            item->placeAt({x, area.y + top});
            x += hints.width + 10;
        }
    }

    gui::ILayoutClient* client = nullptr;
    std::int32_t top = 40;
    std::vector<std::string> calls;
};

class Drags : public CObject, public virtual gui::IMouseDragListener {
public:
    void dragStarted(gui::IMouseDragEvent*) override { lines.push_back("started"); }
    void dragMoved(gui::IMouseDragEvent*) override
    {
        // Folds a run of moves into one line, because the number of motion events for one drag is
        // not fixed.
        if (lines.empty() || lines.back() != "moved") {
            lines.push_back("moved");
        }
    }
    void dragEnded(gui::IMouseDragEvent*, bool cancelled) override
    {
        lines.push_back(cancelled ? "cancelled" : "ended");
    }
    std::vector<std::string> lines;
};

struct Wheel {
    void onWheel(gui::IMouseWheelEvent* event) { deltas.push_back(event->getDelta()); }
    std::vector<double> deltas;
};

class WindowX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion in SetUp skips the test body, so no test runs without the X11 backend
        // or synthetic input.
        ASSERT_TRUE(wa::x11::install());
        ASSERT_TRUE(testsupport::xtestAvailable());
        system = createObject<gui::win32::CWindowSystem>();
        top = CTestWindow::createTopLevel(system.get(), {200, 150, 420, 220});
        top->setBackgroundColour(0xE0E0E0);
        top->getObservableProperties()->setString("window-caption", "24");
        const std::uint32_t colours[] = {0x3050D0, 0x30A030, 0xD05030};
        for (std::uint32_t colour : colours) {
            P<CTestWindow> child = createObject<CTestWindow>();
            child->setBackgroundColour(colour);
            child->setLayoutHints({120, 150, true, true});
            // The child holds the tab order as its parent object while the order lists the child,
            // a cycle that TearDown has to break.
            child->setParentObject(order.get());
            top->addChild(child.get(), nullptr);
            order->windows.push_back(P<gui::IWindow>(child.get()));
            children.push_back(child);
        }
        // Set before the first layout; linking alone does not lay out, so doLayout is called once
        // explicitly.
        top->setLayout(manager.get());
        top->link();
        top->doLayout();
        // Later input is aimed at screen positions, so the window has to be on screen before a
        // test begins.
        ASSERT_TRUE(waitFor([&] { return wa::IsWindowVisible(top->handle()) != 0; }));
    }
    void TearDown() override
    {
        // The windows hold their parent object.
        order->windows.clear();
        children.clear();
        top = nullptr;
        // Handles messages left over from destroying the windows while the backend is still
        // installed.
        wa::test::pump();
        wa::x11::uninstall();
    }

    bool waitFor(const std::function<bool()>& done) { return guitest::runUntil(system.get(), done); }
    wa::POINT screen(CTestWindow* window, int x, int y)
    {
        return wa::test::clientPoint(window->handle(), x, y);
    }

    wa::test::Harness harness;
    P<gui::win32::CWindowSystem> system;
    P<CTestWindow> top;
    std::vector<P<CTestWindow>> children;
    P<RowManager> manager = createObject<RowManager>();
    P<guitest::CTabOrder> order = createObject<guitest::CTabOrder>();
};

TEST_F(WindowX11, ATreeOfWindowsLaidOutByItsManager)
{
    // Exactly one layout: neither adding the children nor linking started another.
    EXPECT_EQ(manager->calls, (std::vector<std::string>{"attach", "layout"}));
    EXPECT_EQ(children[0]->getBounds(), CRect(10, 40, 120, 150));
    EXPECT_EQ(children[2]->getBounds(), CRect(270, 40, 120, 150));
    wa::RECT rect{};
    wa::GetWindowRect(children[1]->handle(), &rect);
    // The window rectangle is in screen coordinates, so the expected corner 140,40 is converted
    // from top's client area first.
    wa::POINT origin = screen(top.get(), 140, 40);
    EXPECT_EQ(rect.left, origin.x);
    EXPECT_EQ(rect.right - rect.left, 120);
    // Reads the middle of a 120 by 150 child. The device context has to be released each time, as
    // the polling below calls this repeatedly.
    auto pixel = [&](CTestWindow* window) {
        wa::HDC dc = wa::GetDC(window->handle());
        wa::COLORREF colour = wa::GetPixel(dc, 60, 75);
        wa::ReleaseDC(window->handle(), dc);
        return colour;
    };
    EXPECT_TRUE(waitFor([&] {
        return pixel(children[0].get()) == 0x3050D0u && pixel(children[1].get()) == 0x30A030u &&
               pixel(children[2].get()) == 0xD05030u;
    }));
    std::filesystem::create_directories(VELMORA_SCREENSHOTS);
    // The macro must be a string literal, since it is joined with the file name at compile time.
    EXPECT_TRUE(wa::test::snapshotWindow(top->handle(), VELMORA_SCREENSHOTS "/portable_window_tree.png"));
}

TEST_F(WindowX11, ARealDragInsideAChild)
{
    P<Drags> drags = createObject<Drags>();
    children[0]->addMouseDragListener(drags.get());
    wa::POINT from = screen(children[0].get(), 20, 20);
    auto last = [&](const char* line) { return !drags->lines.empty() && drags->lines.back() == line; };
    testsupport::pointerTo(from.x, from.y);
    testsupport::buttonDown(1);
    testsupport::pointerTo(from.x + 30, from.y + 20);
    // Waits for the start before moving again, so that the two movements are not handled as one.
    EXPECT_TRUE(waitFor([&] { return last("started"); }));
    testsupport::pointerTo(from.x + 60, from.y + 40);
    EXPECT_TRUE(waitFor([&] { return last("moved"); }));
    testsupport::buttonUp(1);
    EXPECT_TRUE(waitFor([&] { return last("ended"); }));
    EXPECT_EQ(drags->lines, (std::vector<std::string>{"started", "moved", "ended"}));
    children[0]->removeMouseDragListener(drags.get());
}

TEST_F(WindowX11, TheCaptionStripDragsTheTopLevelWindow)
{
    wa::RECT before{};
    wa::GetWindowRect(top->handle(), &before);
    // The point 200,10 is above the row of children, which begins at y 40, so the press lands on
    // top itself.
    wa::POINT from = screen(top.get(), 200, 10);
    testsupport::dragFromTo(from.x, from.y, from.x + 50, from.y + 30);
    wa::RECT after{};
    EXPECT_TRUE(waitFor([&] {
        wa::GetWindowRect(top->handle(), &after);
        return after.left == before.left + 50 && after.top == before.top + 30;
    }));
}

TEST_F(WindowX11, TabAndShiftTabFromTheKeyboard)
{
    // Keys go to the foreground window, so top is activated before a child takes the focus.
    wa::SetForegroundWindow(top->handle());
    children[0]->setFocus();
    ASSERT_TRUE(waitFor([&] { return children[0]->hasFocus(); }));
    testsupport::pressKeysym(XK_Tab);
    EXPECT_TRUE(waitFor([&] { return children[1]->hasFocus(); }));
    testsupport::pressKeysym(XK_Tab);
    EXPECT_TRUE(waitFor([&] { return children[2]->hasFocus(); }));
    testsupport::keysymDown(XK_Shift_L);
    testsupport::pressKeysym(XK_Tab);
    // Released before the check, so Shift is not left pressed for later tests, even if the wait
    // fails.
    testsupport::keysymUp(XK_Shift_L);
    EXPECT_TRUE(waitFor([&] { return children[1]->hasFocus(); }));
}

TEST_F(WindowX11, TheWheelOverAChildReachesCallbackListA)
{
    Wheel wheel;
    children[2]->getCallbackListA()->push(
        {nullptr, false, gui::TMemberFunction<gui::IMouseWheelEvent*>::bind(&Wheel::onWheel), &wheel});
    wa::SetForegroundWindow(top->handle());
    children[2]->setFocus();
    wa::POINT over = screen(children[2].get(), 40, 40);
    testsupport::pointerTo(over.x, over.y);
    testsupport::turnWheel(false);
    testsupport::turnWheel(false);
    testsupport::turnWheel(true);
    // Waits for three events before comparing, so a late one cannot make the list look short.
    EXPECT_TRUE(waitFor([&] { return wheel.deltas.size() == 3; }));
    // Two turns with false give 1.0 each and the turn with true gives -1.0, in the order sent.
    EXPECT_EQ(wheel.deltas, (std::vector<double>{1.0, 1.0, -1.0}));
}

} // namespace
