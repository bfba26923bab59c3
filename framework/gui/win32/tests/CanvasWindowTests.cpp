/*
 * Tests a canvas window with its native core: painting, fonts, creation failure, and the routing
 * of mouse, key, focus, drag and drop events to virtual children. Painters and handlers append
 * what they receive to the shared g_log, which the tests compare after sending messages,
 * simulating input or calling the virtual parent directly. The fixture makes a linked host frame
 * and an unlinked canvas, so a test must call link() before it uses handle(), core(), repaint() or
 * pixel().
 */
#include "FrameTestSupport.h"
#include "orvo/Exceptions.h"
#include "orvo/gui/CCanvasWindow.h"
#include "orvo/gui/CVirtualWindowParent.h"
#include "orvo/gui/win32/CCoreCanvasWindow.h"
#include "orvo/gui/win32/CDCDraw.h"
#include "testsupport/FakeClock.h"
#include "winapi/gdi32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace orvo;
using namespace frametest;
using gui::IVirtualWindowParent;
namespace wa = winapi;

// SetUp empties this log; as a global it would otherwise carry lines from one test into the next.
std::vector<std::string> g_log;

// Implements both painter interfaces, so the log tells which overload ran: "paint" for the basic
// one, "phase n" for the extended one.
class RecordingPainter : public CObject,
                         public virtual gui::ICanvasWindowPainter,
                         public virtual gui::ICanvasWindowPainterEx {
public:
    void paint(gui::ICanvasWindow*, gui::IDraw*) override { g_log.push_back("paint"); }
    void paint(gui::ICanvasWindow*, gui::IDraw* draw, std::int32_t phase) override
    {
        g_log.push_back("phase " + std::to_string(phase));
        // Phase 1 comes just before the children. The colour set here lets a test see whether it
        // leaks into a child's draw.
        if (phase == 1) {
            draw->setColour(0x0000FF);
        }
    }
};

// Has the basic interface only, so installing it has to clear the core's extended painter.
class PlainPainter : public CObject, public virtual gui::ICanvasWindowPainter {
public:
    void paint(gui::ICanvasWindow*, gui::IDraw*) override { g_log.push_back("plain"); }
};

// A portable window that never gets a native window of its own.
class VirtualWindow : public gui::CWindow {
protected:
    void makeCoreWindow() override {}
};

// Logs "<name> <what>"; hit where its window's bounds are.
class Handler : public CObject, public virtual gui::IVirtualChildHandler {
public:
    // The window pointer is raw. The fixture's children vector holds the reference and must
    // outlast the handler.
    Handler(std::string name, gui::IWindow* window) : name(std::move(name)), window(window) {}
    void paint(gui::IDraw* draw) override
    {
        log("paint");
        // Colour and clip are copied now, since the tests want the draw's state as the child found
        // it.
        colour = draw->getColour();
        clip = draw->getClipRect();
    }
    bool hitTest(gui::CPoint point) override
    {
        // The point is in the parent's coordinates, and the ranges are half open: bounds {10, 10,
        // 50, 50} are hit from x 10 to 59, while 60 misses.
        CRect bounds = window->getBounds();
        return point.x >= bounds.x && point.x < bounds.x + bounds.width && point.y >= bounds.y &&
               point.y < bounds.y + bounds.height;
    }
    void onKey(gui::IKeyEvent* event) override { log("key " + std::to_string(event->getKeyCode())); }
    void onMouseMove(gui::IMouseMoveEvent* event) override
    {
        log("move " + std::to_string(event->getPosition().x) + "," + std::to_string(event->getPosition().y));
    }
    void onMouseButton(gui::IMouseButtonEvent* event) override
    {
        log("button " + std::to_string(event->getKind()));
    }
    void onMouseCross(gui::IMouseCrossEvent* event) override { log(event->hasLeft() ? "left" : "entered"); }
    void onDragStart(gui::IMouseDragEvent*) override { log("drag"); }
    void onDragMove(gui::IMouseDragEvent*) override { log("drag move"); }
    void onDragEnd(gui::IMouseDragEvent*, bool) override { log("drag end"); }
    void onFileDrop(gui::IFileDropEvent*) override { log("drop"); }
    void onFocusChanged(bool gained) override { log(gained ? "focus" : "blur"); }

    void log(const std::string& what) { g_log.push_back(name + " " + what); }

    std::string name;
    gui::IWindow* window;
    std::uint32_t colour = 0;
    CRect clip;
};

// Receives keys through the canvas's own callback list, as opposed to a virtual child's handler.
class KeyReceiver {
public:
    void onKey(gui::IKeyEvent* event) { keys.push_back(event->getKeyCode()); }
    std::vector<std::int32_t> keys;
};

class Canvas : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        g_log.clear();
        host = makeFrame({0, 0, 400, 300});
        host->setFrameStyle(gui::IFrameWindow::kPopup);
        host->setResizable(false);
        host->link();
        // Left unlinked, so that a test can set a painter or double buffering before the native
        // window exists.
        canvas = createObject<gui::CCanvasWindow>();
        canvas->setBounds({0, 0, 200, 100});
    }
    void TearDown() override
    {
        // Handlers go first because they hold raw pointers to the children.
        handlers.clear();
        children.clear();
    }

    void link() { host->addChild(canvas.get(), nullptr); }
    wa::HWND handle() { return handleOf(canvas.get()); }
    gui::win32::CCoreCanvasWindow* core()
    {
        // The temporary reference ends with this call; the canvas keeps the core alive. Fetch the
        // pointer anew after the core window has been recreated.
        return dynamicCast<gui::win32::CCoreCanvasWindow>(canvas->getWin32Window().get());
    }
    P<IVirtualWindowParent> parent() { return canvas->getVirtualWindowParent(); }
    void repaint()
    {
        // RDW_UPDATENOW makes the paint run before the call returns, so log and pixels can be read
        // straight afterwards.
        wa::RedrawWindow(handle(), nullptr, nullptr, wa::RDW_INVALIDATE | wa::RDW_ERASE | wa::RDW_UPDATENOW);
    }
    wa::COLORREF pixel(int x, int y)
    {
        wa::HDC dc = wa::GetDC(handle());
        wa::COLORREF colour = wa::GetPixel(dc, x, y);
        wa::ReleaseDC(handle(), dc);
        return colour;
    }
    // A virtual child of the canvas at the bounds, stacked above the earlier ones.
    Handler* addChild(const std::string& name, const CRect& bounds, std::uint32_t flags)
    {
        auto window = createObject<VirtualWindow>();
        window->setBounds(bounds);
        // The two vectors own window and handler until TearDown, which keeps the returned raw
        // pointer good for the whole test.
        children.push_back(window);
        auto handler = createObject<Handler>(name, window.get());
        handlers.push_back(handler);
        parent()->addVirtualChild(window.get(), handler.get(), flags);
        return handler.get();
    }
    // Sends the message straight to the window in client coordinates, without moving the cursor.
    void move(int x, int y) { wa::SendMessageW(handle(), wa::WM_MOUSEMOVE, 0, wa::MAKELPARAM(x, y)); }
    std::int32_t moveListeners() { return canvas->enumMouseMoveListeners()->getCount(); }

    P<gui::CFrameWindow> host;
    P<gui::CCanvasWindow> canvas;
    std::vector<P<VirtualWindow>> children;
    std::vector<P<Handler>> handlers;
};

TEST_F(Canvas, WithoutPainterAndChildrenTheEraseDoesTheWork)
{
    link();
    // An empty log means that the paint copied no bitmap, so the button-face pixel must come from
    // the erase.
    wa::test::CallLog log({"SetDIBitsToDevice", "BitBlt"});
    repaint();
    EXPECT_TRUE(log.take().empty());
    EXPECT_EQ(pixel(100, 50), wa::GetSysColor(wa::COLOR_BTNFACE));
}

TEST_F(Canvas, PaintPhasesAroundTheVirtualChildren)
{
    canvas->setPainter(createObject<RecordingPainter>().get());
    link();
    repaint();
    // Without children the extended painter is called once, with phase 0.
    EXPECT_EQ(g_log, (std::vector<std::string>{"paint", "phase 0"}));

    Handler* child = addChild("A", {10, 20, 30, 40}, 0);
    g_log.clear();
    repaint();
    // With a child, phase 1 runs before the children and phase 2 after them, so one painter can
    // draw both beneath and above.
    EXPECT_EQ(g_log, (std::vector<std::string>{"paint", "phase 1", "A paint", "phase 2"}));
    // The colour of phase 1 stays there; the child sees the clip at its own origin.
    EXPECT_NE(child->colour, 0x0000FFu);
    EXPECT_EQ(child->clip, (CRect{0, 0, 30, 40}));
}

TEST_F(Canvas, PainterReplacementRules)
{
    link();
    auto extended = createObject<RecordingPainter>();
    // Whether a painter is strong follows from the setter used, and whether it is extended is
    // worked out anew at each replacement.
    core()->setPainter(extended.get());
    EXPECT_TRUE(core()->hasExtendedPainter());
    EXPECT_TRUE(core()->getPainter().isStrong());
    core()->setPainter(createObject<PlainPainter>().get());
    EXPECT_FALSE(core()->hasExtendedPainter());
    core()->setPainter(nullptr);
    EXPECT_FALSE(core()->getPainter());
    EXPECT_FALSE(core()->hasExtendedPainter());
    core()->setFrailPainter(extended.get());
    EXPECT_FALSE(core()->getPainter().isStrong());
    // The object has several base classes whose addresses may differ, so the cast picks the one
    // that getPainter returns.
    EXPECT_EQ(core()->getPainter().get(), static_cast<gui::ICanvasWindowPainter*>(extended.get()));
    core()->setPainter(nullptr);

    // The portable canvas's frail painter reaches a new core frail.
    canvas->setFrailPainter(extended.get());
    canvas->destroyCoreWindow();
    canvas->createCoreWindow();
    EXPECT_FALSE(core()->getPainter().isStrong());
    EXPECT_TRUE(core()->hasExtendedPainter());
    // The canvas outlives the local painter, so the frail link is cut before the painter goes.
    canvas->setPainter(nullptr);
}

TEST_F(Canvas, FontMessagesStoreExactlyTheHandle)
{
    link();
    // Empties the update region first; otherwise the check after WM_SETFONT could find an area
    // left over from linking.
    repaint();
    auto font = reinterpret_cast<wa::WPARAM>(wa::GetStockObject(wa::SYSTEM_FONT));
    EXPECT_EQ(wa::SendMessageW(handle(), wa::WM_SETFONT, font, 0), 0);
    // The lParam of 0 asked for no redraw, so nothing may have become invalid.
    EXPECT_FALSE(wa::GetUpdateRect(handle(), nullptr, wa::FALSE));
    EXPECT_EQ(static_cast<wa::WPARAM>(wa::SendMessageW(handle(), 0x0031, 0, 0)), font);
    // 0x1234 is no font handle. Getting it back shows that the value is stored without a check.
    wa::SendMessageW(handle(), wa::WM_SETFONT, 0x1234, 0);
    EXPECT_EQ(wa::SendMessageW(handle(), wa::WM_GETFONT, 0, 0), 0x1234);
}

TEST_F(Canvas, AFocusedVirtualChildTakesTheKeys)
{
    link();
    KeyReceiver receiver;
    canvas->getCallbackListB()->push(
        {nullptr, false, gui::TMemberFunction<gui::IKeyEvent*>::bind(&KeyReceiver::onKey), &receiver});
    // Flags of 0 ask for no events, yet the keys arrive: focus decides here, not the flags.
    addChild("A", {0, 0, 50, 50}, 0);
    // Invisible, but focused: it still gets the keys.
    children[0]->setVisible(false);
    children[0]->setFocused(true);
    wa::SendMessageW(handle(), wa::WM_KEYDOWN, 'A', 1);
    // The message carries the virtual key 'A', 65, but the event reports 97, the code of 'a', as
    // Shift is not down.
    EXPECT_EQ(g_log, (std::vector<std::string>{"A key 97"}));
    EXPECT_TRUE(receiver.keys.empty());
    // An auto-repeat goes to the core window.
    g_log.clear();
    // The low word of lParam is the repeat count, 2 here against 1 in the first key press.
    wa::SendMessageW(handle(), wa::WM_KEYDOWN, 'A', 2);
    EXPECT_TRUE(g_log.empty());
    // Without a focused child the window's own handling runs.
    children[0]->setFocused(false);
    wa::SendMessageW(handle(), wa::WM_KEYDOWN, 'A', 1);
    EXPECT_TRUE(g_log.empty());
    EXPECT_EQ(receiver.keys, (std::vector<std::int32_t>{'a'}));
    // The receiver lives on the stack and is linked by raw pointer, so it must leave the list
    // before the test ends.
    canvas->getCallbackListB()->remove(&receiver);
}

TEST_F(Canvas, ADoubleBufferedCanvasPaintsItsBackground)
{
    canvas->setDoubleBuffered(true);
    link();
    wa::HDC dc = wa::GetDC(handle());
    // Returning 1 tells Windows that the erase is done. The paint then has to fill the background
    // itself, as the pixel checks confirm.
    EXPECT_EQ(wa::SendMessageW(handle(), wa::WM_ERASEBKGND, reinterpret_cast<wa::WPARAM>(dc), 0), 1);
    wa::ReleaseDC(handle(), dc);
    repaint();
    EXPECT_EQ(pixel(100, 50), wa::GetSysColor(wa::COLOR_BTNFACE));
    canvas->setBackgroundColour(0xFF0000);
    repaint();
    // The number arrives unchanged as a COLORREF, whose low byte is red, so this is blue.
    EXPECT_EQ(pixel(100, 50), wa::COLORREF{0xFF0000});
    // The last pixel of the 200 by 100 canvas shows that the fill reaches the right and bottom
    // edges.
    EXPECT_EQ(pixel(199, 99), wa::COLORREF{0xFF0000});
}

TEST_F(Canvas, OnlyTheTopVisibleChildIsHit)
{
    link();
    addChild("A", {10, 10, 50, 50}, IVirtualWindowParent::kMouseMove);
    addChild("B", {30, 30, 50, 50}, IVirtualWindowParent::kMouseButton);
    // This point is in both children: A covers 10 to 59 and B 30 to 79. B is on top but did not
    // ask for moves, and the move is not handed down to A.
    move(40, 40);
    EXPECT_TRUE(g_log.empty());
    wa::SendMessageW(handle(), wa::WM_LBUTTONDOWN, wa::MK_LBUTTON, wa::MAKELPARAM(40, 40));
    EXPECT_EQ(g_log, (std::vector<std::string>{"B button 0"}));
    // Hidden, B is neither hit nor painted: A gets the move, in its own coordinates.
    g_log.clear();
    children[1]->setVisible(false);
    move(40, 41);
    // A's origin 10,10 is taken off the canvas point 40,41.
    EXPECT_EQ(g_log, (std::vector<std::string>{"A move 30,31"}));
    g_log.clear();
    // paintChildren is called directly, so the log holds just what the children paint.
    checkedCast<gui::CVirtualWindowParent>(parent().get())
        ->paintChildren(createObject<gui::win32::CDCDraw>(wa::GetDC(handle()), true, handle()).get());
    EXPECT_EQ(g_log, (std::vector<std::string>{"A paint"}));
}

TEST_F(Canvas, LeaveComesBeforeEnterBeforeTheMove)
{
    link();
    const std::uint32_t flags = IVirtualWindowParent::kMouseMove | IVirtualWindowParent::kMouseCross;
    addChild("A", {0, 0, 50, 50}, flags);
    addChild("B", {60, 0, 50, 50}, flags);
    // Puts the mouse inside A; the lines this causes are dropped before the part under test.
    move(10, 10);
    g_log.clear();
    move(70, 10);
    // B starts at x 60, so the canvas point 70,10 reaches it as 10,10.
    EXPECT_EQ(g_log, (std::vector<std::string>{"A left", "B entered", "B move 10,10"}));
    g_log.clear();
    // This point is in neither child, so a leave comes without an enter.
    move(150, 80);
    EXPECT_EQ(g_log, (std::vector<std::string>{"B left"}));
}

TEST_F(Canvas, SubscriptionsFollowTheCounts)
{
    link();
    // Starts from off, so that a later true can only come from the child that wants file drops.
    canvas->setAcceptFiles(false);
    EXPECT_EQ(moveListeners(), 0);
    addChild("A", {0, 0, 10, 10}, IVirtualWindowParent::kMouseCross);
    addChild("B", {20, 0, 10, 10}, IVirtualWindowParent::kMouseMove);
    // Two children, yet one move listener: the virtual parent subscribes to the canvas itself, not
    // once for each child.
    EXPECT_EQ(moveListeners(), 1);
    EXPECT_EQ(canvas->enumMouseCrossListeners()->getCount(), 1);
    parent()->setVirtualChildFlags(handlers[0].get(), 0);
    // B still wants moves, so this subscription survives when A gives up its crossings.
    EXPECT_EQ(moveListeners(), 1);
    EXPECT_EQ(canvas->enumMouseCrossListeners()->getCount(), 0);
    parent()->setVirtualChildFlags(handlers[1].get(), 0);
    EXPECT_EQ(moveListeners(), 0);

    parent()->setVirtualChildFlags(handlers[0].get(), IVirtualWindowParent::kFileDrop);
    EXPECT_TRUE(canvas->getAcceptFiles());
    // Files dropped on the child reach it; beside it, nobody.
    ASSERT_TRUE(wa::test::dropFiles(handle(), {5, 5}, {u"/tmp/dropped.txt"}));
    ASSERT_TRUE(wa::test::dropFiles(handle(), {15, 5}, {u"/tmp/dropped.txt"}));
    wa::test::pump();
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "A drop"), 1);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "B drop"), 0);
    // A was the only child that wanted drops, so removing it takes away the listener and turns
    // file acceptance off again.
    parent()->removeVirtualChild(handlers[0].get());
    EXPECT_FALSE(canvas->getAcceptFiles());
    EXPECT_EQ(canvas->enumFileDropListeners()->getCount(), 0);
}

TEST_F(Canvas, FocusAndDragsGoOnlyWhereWanted)
{
    link();
    addChild("A", {0, 0, 50, 50}, IVirtualWindowParent::kFocus);
    addChild("B", {60, 0, 50, 50}, IVirtualWindowParent::kFocus | IVirtualWindowParent::kMouseDrag);
    parent()->setFocusedVirtualChild(handlers[0].get());
    EXPECT_EQ(g_log, (std::vector<std::string>{"A focus"}));
    g_log.clear();
    // Focusing the focused child again must stay silent, without a blur and focus pair.
    parent()->setFocusedVirtualChild(handlers[0].get());
    EXPECT_TRUE(g_log.empty());
    parent()->setFocusedVirtualChild(handlers[1].get());
    EXPECT_EQ(g_log, (std::vector<std::string>{"A blur", "B focus"}));

    g_log.clear();
    auto* virtualParent = checkedCast<gui::CVirtualWindowParent>(parent().get());
    // The drag starts at 10,10 in A, which lacks kMouseDrag, so it belongs to nobody. Moving on to
    // 70,10 does not let B pick it up; a drag has to start in B.
    virtualParent->dragStarted(
        createObject<gui::CMouseDragEvent>(canvas.get(), gui::CPoint{10, 10}, gui::CPoint{12, 10}, 0).get());
    virtualParent->dragMoved(
        createObject<gui::CMouseDragEvent>(canvas.get(), gui::CPoint{10, 10}, gui::CPoint{70, 10}, 0).get());
    EXPECT_TRUE(g_log.empty());
    virtualParent->dragStarted(
        createObject<gui::CMouseDragEvent>(canvas.get(), gui::CPoint{70, 10}, gui::CPoint{72, 10}, 0).get());
    virtualParent->dragEnded(
        createObject<gui::CMouseDragEvent>(canvas.get(), gui::CPoint{70, 10}, gui::CPoint{90, 10}, 0).get(),
        false);
    EXPECT_EQ(g_log, (std::vector<std::string>{"B drag", "B drag end"}));
}

TEST_F(Canvas, TheHoverCheckFiresOnceAfterHalfASecond)
{
    testsupport::FakeClock clock{1000};
    auto setClocks = [&] {
        wa::SYSTEMTIME time{2026, 1, 0, 1, 0, 0, 0, 0};
        // Splits the clock into seconds and milliseconds: 1499 becomes 1 and 499. Seconds are not
        // wrapped, so this holds below 60000; the test ends at 2500.
        time.wSecond = static_cast<wa::WORD>(clock.now() / 1000);
        time.wMilliseconds = static_cast<wa::WORD>(clock.now() % 1000);
        wa::test::setWallTime(&time);
        wa::test::clockMoved();
    };
    // What the child hears, paints left out.
    auto crossings = [] {
        std::vector<std::string> heard;
        for (const std::string& line : g_log) {
            if (line != "A paint") {
                heard.push_back(line);
            }
        }
        return heard;
    };
    wa::test::setClock([&] { return static_cast<std::uint64_t>(clock.now()); });
    setClocks();
    link();
    addChild("A", {0, 0, 50, 50}, IVirtualWindowParent::kMouseCross);
    // The host frame sits at 0,0, so this screen point falls inside A.
    wa::SetCursorPos(10, 10);
    wa::test::pump();
    ASSERT_EQ(crossings(), (std::vector<std::string>{"A entered"}));
    auto* virtualParent = checkedCast<gui::CVirtualWindowParent>(parent().get());
    EXPECT_TRUE(virtualParent->hasHoverTimer());
    // The child goes from under the still cursor: the check tells it.
    children[0]->setVisible(false);
    // 499 ms is one short of the half second, so the leave must not have been reported yet.
    clock.advance(499);
    setClocks();
    wa::test::pump();
    EXPECT_EQ(crossings().size(), 1u);
    // The 500th millisecond makes the check due.
    clock.advance(1);
    setClocks();
    wa::test::pump();
    EXPECT_EQ(crossings(), (std::vector<std::string>{"A entered", "A left"}));
    EXPECT_FALSE(virtualParent->hasHoverTimer());
    // With the timer gone, another full second must bring no further crossing.
    clock.advance(1000);
    setClocks();
    wa::test::pump();
    EXPECT_EQ(crossings().size(), 2u);
    // The clock function reads a local of this test, so it is taken out before that goes away.
    wa::test::setClock(nullptr);
    wa::test::setWallTime(nullptr);
}

TEST_F(Canvas, CreationFailureIsReported)
{
    wa::test::failCall("CreateWindowExW", gui::win32::CCoreCanvasWindow::kClassName, 8);
    EXPECT_THROW(link(), CError);
    // A failed creation must not leave the canvas believing that it has a core window.
    EXPECT_FALSE(canvas->hasCoreWindow());
}

} // namespace
