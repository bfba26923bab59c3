/*
 * Sends simulated mouse, keyboard, wheel and file drop input to a top-level window and its child,
 * and compares what the listeners recorded with the expected events. The fixture builds both
 * windows and registers one recorder on the child; tests add further listeners where they need
 * them. Simulated input is queued, so a test calls pump before it looks at the results, while
 * messages passed to SendMessageW are handled at once. Points are given relative to a window's
 * client area and converted before use. Listeners that a test adds to the top-level window are
 * removed by that test.
 */
#include "CTestWindow.h"
#include "orvo/Exceptions.h"
#include "orvo/gui/win32/CWindowSystem.h"
#include "winapi/test/Harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace orvo;
using guitest::CTestWindow;
namespace wa = winapi;

// The leading space lets positions be appended straight to an event name; a caller that starts a
// line with one strips it.
std::string at(gui::CPoint point)
{
    return " " + std::to_string(point.x) + "," + std::to_string(point.y);
}

// Records every mouse event as a line.
class Events : public CObject,
               public virtual gui::IMouseButtonListener,
               public virtual gui::IMouseDragListener,
               public virtual gui::IMouseMoveListener,
               public virtual gui::IMouseCrossListener {
public:
    void mouseButton(gui::IMouseButtonEvent* event) override
    {
        // Indexed by the event's kind, so the order must match the values 0 to 3.
        static const char* const kinds[] = {"pressed", "released", "clicked", "double-clicked"};
        lines.push_back(std::string(kinds[event->getKind()]) + " " + std::to_string(event->getButton()));
    }
    void dragStarted(gui::IMouseDragEvent* event) override
    {
        lines.push_back("dragStarted" + at(event->getStartPosition()) + at(event->getPosition()));
        // The capture is noted inside the callback, because it is gone again by the time a test
        // can look.
        captured.push_back(wa::GetCapture());
    }
    void dragMoved(gui::IMouseDragEvent* event) override
    {
        lines.push_back("dragMoved" + at(event->getPosition()));
        captured.push_back(wa::GetCapture());
    }
    void dragEnded(gui::IMouseDragEvent* event, bool cancelled) override
    {
        lines.push_back(std::string(cancelled ? "dragCancelled" : "dragEnded") + at(event->getPosition()));
    }
    void mouseMoved(gui::IMouseMoveEvent*) override { lines.push_back("moved"); }
    void mouseCrossed(gui::IMouseCrossEvent* event) override
    {
        lines.push_back(event->hasLeft() ? "left" : "entered");
    }
    // Without the moves and crossings.
    std::vector<std::string> buttonsAndDrags() const
    {
        std::vector<std::string> out;
        for (const auto& line : lines) {
            if (line != "moved" && line != "entered" && line != "left") {
                out.push_back(line);
            }
        }
        return out;
    }

    std::vector<std::string> lines;
    std::vector<wa::HWND> captured;
};

// A plain object without a listener interface: its methods are bound as callbacks in the window's
// callback lists.
class Receiver {
public:
    void onWheel(gui::IMouseWheelEvent* event) { deltas.push_back(event->getDelta()); }
    void onKey(gui::IKeyEvent* event) { keys.push_back({event->getKind(), event->getKeyCode()}); }
    std::vector<double> deltas;
    // Pairs of kind and key code, where kind 0 is a key going down and 1 a key going up.
    std::vector<std::pair<std::int32_t, std::int32_t>> keys;
};

// Records each file drop as the point and the URIs, and runs `onDrop`.
class Drops : public CObject, public virtual gui::IFileDropListener {
public:
    // Several listeners can share one log, which then shows the order in which they were called.
    explicit Drops(std::vector<std::string>* log = nullptr, std::string name = "") : log(log), name(name) {}
    void filesDropped(gui::IFileDropEvent* event) override
    {
        std::string line = at(event->getPosition()).substr(1);
        P<IArray> files = event->getFiles();
        for (std::int32_t i = 0; i < files->getCount(); ++i) {
            String uri = dynamicCast<IURI>(files->get(i))->toString().toUTF8();
            line += std::string(" ") + static_cast<const char*>(uri->getData());
        }
        drops.push_back(line);
        // A bare pointer, kept for comparison and not as a reference.
        source = event->getSource().get();
        if (log) {
            log->push_back(name);
        }
        // Runs last, so the drop is already recorded if the action throws or changes the listener
        // list.
        if (onDrop) {
            onDrop();
        }
    }
    std::vector<std::string>* log;
    std::string name;
    std::vector<std::string> drops;
    IBase* source = nullptr;
    std::function<void()> onDrop;
};

// The HDROP blocks of the WM_DROPFILES that a window got.
std::vector<wa::HGLOBAL> dropsOf(const wa::test::MessageSpy& spy)
{
    std::vector<wa::HGLOBAL> blocks;
    for (const wa::test::SpyRecord& record : spy.recordsOf(wa::WM_DROPFILES)) {
        // The wParam of WM_DROPFILES is the drop handle itself.
        blocks.push_back(reinterpret_cast<wa::HGLOBAL>(record.wParam));
    }
    return blocks;
}

bool isLiveBlock(wa::HGLOBAL block)
{
    // GlobalSize returns 0 both for an invalid handle and for an empty block, and only the error
    // code tells them apart. It is cleared first so that an older error is not mistaken for this
    // call's.
    wa::SetLastError(0);
    return wa::GlobalSize(block) != 0 || wa::GetLastError() != wa::ERROR_INVALID_HANDLE;
}

class Input : public ::testing::Test {
protected:
    void SetUp() override
    {
        system = createObject<gui::win32::CWindowSystem>();
        top = CTestWindow::createTopLevel(system.get(), {100, 100, 400, 300});
        child = createObject<CTestWindow>();
        // The child covers 20 to 140 across and 40 to 120 down in its parent. Tests choose points
        // inside or outside this area on purpose.
        child->setBounds({20, 40, 120, 80});
        top->addChild(child.get(), nullptr);
        top->link();
        child->addMouseButtonListener(events.get());
        child->addMouseDragListener(events.get());
        child->addMouseMoveListener(events.get());
        child->addMouseCrossListener(events.get());
        // Handles the messages left over from setting up the windows before a test sends its own.
        wa::test::pump();
    }
    void TearDown() override
    {
        child->removeMouseButtonListener(events.get());
        child->removeMouseDragListener(events.get());
        child->removeMouseMoveListener(events.get());
        child->removeMouseCrossListener(events.get());
        top = nullptr;
        child = nullptr;
    }
    wa::POINT inChild(int x, int y) { return wa::test::clientPoint(child->handle(), x, y); }

    // Declared first, so it is constructed before the window system and the windows and destroyed
    // after them.
    wa::test::Harness harness;
    P<gui::win32::CWindowSystem> system;
    P<CTestWindow> top;
    P<CTestWindow> child;
    P<Events> events = createObject<Events>();
};

TEST_F(Input, AClickAndADoubleClick)
{
    wa::test::click(inChild(10, 10));
    wa::test::pump();
    EXPECT_EQ(events->buttonsAndDrags(), (std::vector<std::string>{"pressed 0", "released 0", "clicked 0"}));
    events->lines.clear();
    wa::test::doubleClick(inChild(10, 10), wa::test::Button::Right);
    wa::test::pump();
    std::vector<std::string> lines = events->buttonsAndDrags();
    ASSERT_GE(lines.size(), 5u);
    // The first three lines belong to the first click of the pair. The double click is reported
    // right after the second press, before its release.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.begin() + 5),
              (std::vector<std::string>{"pressed 1", "double-clicked 1"}));
}

TEST_F(Input, ADragHoldsTheCaptureFromTheFirstMoveToTheRelease)
{
    wa::test::press(inChild(10, 10));
    wa::test::pump();
    // A press alone does not take the capture; the first move with the button down does.
    EXPECT_EQ(wa::GetCapture(), nullptr);
    wa::test::moveTo(inChild(20, 15));
    wa::test::moveTo(inChild(30, 20));
    wa::test::release(inChild(30, 20));
    wa::test::pump();
    // The start carries two positions, where the button went down and where the pointer is now. A
    // drag does not suppress the click, and its end comes after both button events.
    EXPECT_EQ(events->buttonsAndDrags(),
              (std::vector<std::string>{"pressed 0", "dragStarted 10,10 20,15", "dragMoved 30,20",
                                        "released 0", "clicked 0", "dragEnded 30,20"}));
    ASSERT_EQ(events->captured.size(), 2u);
    // Entry 1 was noted during dragMoved, when the child must hold the capture.
    EXPECT_EQ(events->captured[1], child->handle());
    EXPECT_EQ(wa::GetCapture(), nullptr);
}

TEST_F(Input, ACaptureTakenMidDragCancelsIt)
{
    wa::test::press(inChild(10, 10));
    wa::test::moveTo(inChild(20, 10));
    // The drag has to be under way before the capture is taken, so the queue is emptied here.
    wa::test::pump();
    // Giving the capture to another window sends WM_CAPTURECHANGED to the child, which ends its
    // drag as cancelled. Releasing it at once lets the button release go to the window under the
    // pointer again.
    wa::SetCapture(top->handle());
    wa::ReleaseCapture();
    wa::test::release(inChild(20, 10));
    wa::test::pump();
    // The cancelled drag reports its last position and gets no dragEnded, but the button events
    // still arrive.
    EXPECT_EQ(events->buttonsAndDrags(),
              (std::vector<std::string>{"pressed 0", "dragStarted 10,10 20,10", "dragCancelled 20,10",
                                        "released 0", "clicked 0"}));
}

TEST_F(Input, MovesOutsideDuringADragAreDragEventsOnly)
{
    wa::test::press(inChild(10, 10));
    wa::test::moveTo(inChild(20, 10));
    wa::test::pump();
    events->lines.clear();
    wa::test::moveTo(inChild(-15, 100));
    wa::test::pump();
    // Compares the unfiltered lines, so a stray "moved" or "left" would fail here. The position
    // stays relative to the child and may be negative or beyond its size.
    EXPECT_EQ(events->lines, (std::vector<std::string>{"dragMoved -15,100"}));
    // The pointer is outside once the drag is over.
    wa::test::release(inChild(-15, 100));
    wa::test::pump();
    EXPECT_EQ(events->lines.back(), "left");
}

TEST_F(Input, TheCaptionStripMovesTheTopLevelWindow)
{
    top->getObservableProperties()->setString("window-caption", "24");
    top->addMouseButtonListener(events.get());
    // Drags by 30,10 in two steps from the given height and returns how far the window moved. The
    // column 200 is clear of the child, which ends at 140.
    auto dragFrom = [&](int y) {
        events->lines.clear();
        wa::RECT before{};
        wa::GetWindowRect(top->handle(), &before);
        // Converted once before the press: the window may move during the drag, and later
        // conversions would move with it.
        wa::POINT start = wa::test::clientPoint(top->handle(), 200, y);
        wa::test::press(start);
        wa::test::moveTo({start.x + 15, start.y + 5});
        wa::test::moveTo({start.x + 30, start.y + 10});
        wa::test::release({start.x + 30, start.y + 10});
        wa::test::pump();
        wa::RECT after{};
        wa::GetWindowRect(top->handle(), &after);
        return std::make_pair(after.left - before.left, after.top - before.top);
    };
    // Height 10 is inside the strip of 24, so the window follows the pointer by the full distance.
    EXPECT_EQ(dragFrom(10), std::make_pair(30, 10));
    ASSERT_FALSE(events->lines.empty());
    EXPECT_EQ(events->lines.front(), "pressed 0");
    // Height 30 is below the strip, so the same gesture stays an ordinary click and the window
    // does not move.
    EXPECT_EQ(dragFrom(30), std::make_pair(0, 0));
    EXPECT_EQ(events->buttonsAndDrags(), (std::vector<std::string>{"pressed 0", "released 0", "clicked 0"}));

    // A child's strip moves the top-level window too.
    child->getObservableProperties()->setString("window-caption", "10");
    wa::RECT before{};
    wa::GetWindowRect(top->handle(), &before);
    // Height 5 is inside the child's strip of 10.
    wa::POINT start = inChild(30, 5);
    wa::test::press(start);
    wa::test::moveTo({start.x + 20, start.y + 20});
    wa::test::release({start.x + 20, start.y + 20});
    wa::test::pump();
    wa::RECT after{};
    wa::GetWindowRect(top->handle(), &after);
    EXPECT_EQ(after.left - before.left, 20);
    EXPECT_EQ(after.top - before.top, 20);

    // A value that is no number: an ordinary click, said once in the log.
    top->getObservableProperties()->setString("window-caption", "abc");
    setenv("VELMORA_TRACE", "1", 1);
    testing::internal::CaptureStderr();
    std::pair<int, int> moved = dragFrom(10);
    // A second drag, to show that the bad value is not logged again.
    dragFrom(12);
    std::string log = testing::internal::GetCapturedStderr();
    unsetenv("VELMORA_TRACE");
    EXPECT_EQ(moved, std::make_pair(0, 0));
    std::size_t lines = 0;
    // Counts the occurrences by searching on from one past the previous hit.
    for (std::size_t at = log.find("window-caption"); at != std::string::npos;
         at = log.find("window-caption", at + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, 1u);
    top->removeMouseButtonListener(events.get());
}

TEST_F(Input, MessagesWithoutAnEventAreLeftAlone)
{
    wa::HWND handle = child->handle();
    // The high word of wParam names the extra button. There is no third one, so no event may come
    // of it; the second is reported below as button 4.
    wa::SendMessageW(handle, wa::WM_XBUTTONDOWN, wa::MAKEWPARAM(0, 3), wa::MAKELPARAM(5, 5));
    EXPECT_TRUE(events->lines.empty());
    wa::SendMessageW(handle, wa::WM_XBUTTONDOWN, wa::MAKEWPARAM(0, 2), wa::MAKELPARAM(5, 5));
    EXPECT_EQ(events->buttonsAndDrags(), (std::vector<std::string>{"pressed 4"}));

    Receiver receiver;
    child->getCallbackListB()->push(
        {nullptr, false, gui::TMemberFunction<gui::IKeyEvent*>::bind(&Receiver::onKey), &receiver});
    // The low word of lParam is the repeat count. With a count of 2 no event is reported, with 1
    // it is.
    wa::SendMessageW(handle, wa::WM_KEYDOWN, 'A', 2);
    EXPECT_TRUE(receiver.keys.empty());
    wa::SendMessageW(handle, wa::WM_KEYDOWN, 'A', 1);
    // Bits 30 and 31 are set as in a real WM_KEYUP: the key was down before and is now being
    // released.
    wa::SendMessageW(handle, wa::WM_KEYUP, 'A', 1 | (3u << 30));
    EXPECT_EQ(receiver.keys, (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 'a'}, {1, 'a'}}));
}

TEST_F(Input, TabAndShiftTabFollowTheParentObject)
{
    P<guitest::CTabOrder> order = createObject<guitest::CTabOrder>();
    std::vector<P<CTestWindow>> windows;
    for (int i = 0; i < 4; ++i) {
        P<CTestWindow> window = createObject<CTestWindow>();
        // Placed to the right of the child and 40 apart, so the windows of 30 height do not
        // overlap.
        window->setBounds({200, 10 + 40 * i, 100, 30});
        top->addChild(window.get(), nullptr);
        window->setParentObject(order.get());
        order->windows.push_back(P<gui::IWindow>(window.get()));
        windows.push_back(window);
    }
    // Windows 1 and 2 are unusable for different reasons, one disabled and one hidden. Going back
    // from 3 must pass both and land on 0, and going forward from 0 must end on 3.
    windows[1]->setEnabled(false);
    windows[2]->setVisible(false);
    windows[3]->setFocus();
    ASSERT_EQ(wa::GetFocus(), windows[3]->handle());
    wa::test::keyDown(wa::VK_SHIFT);
    wa::test::key(wa::VK_TAB);
    wa::test::keyUp(wa::VK_SHIFT);
    wa::test::pump();
    EXPECT_EQ(wa::GetFocus(), windows[0]->handle());
    EXPECT_TRUE(windows[0]->hasFocus());
    wa::test::key(wa::VK_TAB);
    wa::test::pump();
    EXPECT_EQ(wa::GetFocus(), windows[3]->handle());
    // Without a parent object Tab goes nowhere.
    child->setFocus();
    wa::test::key(wa::VK_TAB);
    wa::test::pump();
    EXPECT_EQ(wa::GetFocus(), child->handle());
    // The windows hold their parent object.
    order->windows.clear();
}

TEST_F(Input, TheWheelReachesCallbackListA)
{
    Receiver receiver;
    child->getCallbackListA()->push(
        {nullptr, false, gui::TMemberFunction<gui::IMouseWheelEvent*>::bind(&Receiver::onWheel), &receiver});
    // Wheel messages go to the focused window, so the child takes the focus as well as lying under
    // the pointer.
    child->setFocus();
    wa::test::wheel(inChild(10, 10), 2);
    wa::test::wheel(inChild(10, 10), -1);
    wa::test::pump();
    double total = 0;
    // Only the sum is fixed, 2 - 1 = 1, since the number of events that carry the notches is left
    // open.
    for (double delta : receiver.deltas) {
        total += delta;
    }
    EXPECT_DOUBLE_EQ(total, 1.0);
    EXPECT_FALSE(receiver.deltas.empty());
}

TEST_F(Input, EnterAndLeaveComeOnceEach)
{
    wa::test::moveTo(inChild(10, 10));
    wa::test::moveTo(inChild(12, 10));
    wa::test::pump();
    wa::test::moveTo(wa::test::clientPoint(top->handle(), 300, 250));
    wa::test::pump();
    // Entering is reported before the first move, and the second move inside brings no further
    // crossing.
    EXPECT_EQ(events->lines, (std::vector<std::string>{"entered", "moved", "moved", "left"}));
}

TEST_F(Input, DroppedFilesReachTheListenersAsURIs)
{
    P<Drops> drops = createObject<Drops>();
    child->addFileDropListener(drops.get());
    // Attached before the first drop, so that the handles of all the child's drops can be checked
    // at the end.
    wa::test::MessageSpy spy(child->handle());

    // A window that stops accepting files before the drop arrives only
    // finishes it.
    child->setAcceptFiles(true);
    // The drop is accepted and queued here, but the window stops accepting before pump delivers
    // it.
    ASSERT_TRUE(wa::test::dropFiles(child->handle(), {10, 12}, {u"/tmp/a.png"}));
    child->setAcceptFiles(false);
    wa::test::pump();
    EXPECT_TRUE(drops->drops.empty());
    EXPECT_FALSE(wa::test::dropFiles(child->handle(), {10, 12}, {u"/tmp/a.png"}));

    child->setAcceptFiles(true);
    ASSERT_TRUE(wa::test::dropFiles(child->handle(), {10, 12},
                                    {u"/home/me/Mes vid\u00e9os/\u00e9t\u00e9 #1.png", u"/tmp/b.ogg"}));
    wa::test::pump();
    // The space and the # are escaped, as a bare # would start a fragment, while the accented
    // letters stay as they are. Both files arrive in one event.
    EXPECT_EQ(drops->drops, (std::vector<std::string>{"10,12 file:///home/me/Mes%20vid\u00e9os/"
                                                      "\u00e9t\u00e9%20%231.png file:///tmp/b.ogg"}));
    EXPECT_EQ(drops->source, static_cast<IBase*>(static_cast<gui::IWindow*>(child.get())));

    // Dropped on the frame: no point.
    top->addFileDropListener(drops.get());
    top->setAcceptFiles(true);
    drops->drops.clear();
    ASSERT_TRUE(wa::test::dropFiles(top->handle(), {-2, -2}, {u"/tmp/c.png"}));
    wa::test::pump();
    // The reported point is -1,-1 whatever the real one was, here -2,-2.
    EXPECT_EQ(drops->drops, (std::vector<std::string>{"-1,-1 file:///tmp/c.png"}));

    // A listener that throws: the drop is finished all the same.
    top->removeFileDropListener(drops.get());
    drops->onDrop = [] { throw CError("listener failed"); };
    ASSERT_TRUE(wa::test::dropFiles(child->handle(), {3, 4}, {u"/tmp/d.png"}));
    wa::test::pump();
    // The list still holds the drop on the frame, and the second entry was recorded before the
    // listener threw.
    EXPECT_EQ(drops->drops.size(), 2u);

    std::vector<wa::HGLOBAL> blocks = dropsOf(spy);
    // Three drops reached the child: the one it no longer wanted, the one with two files and the
    // one whose listener threw. The refused drop sent no message, and the drop on the frame went
    // to the other window.
    ASSERT_EQ(blocks.size(), 3u);
    for (wa::HGLOBAL block : blocks) {
        // Whoever handles WM_DROPFILES must free the block, and that has to hold on each of these
        // paths.
        EXPECT_FALSE(isLiveBlock(block));
    }
    child->removeFileDropListener(drops.get());
}

TEST_F(Input, FileDropListenersLastAddedFirstAndRemovedDuringTheWalk)
{
    std::vector<std::string> calls;
    P<Drops> first = createObject<Drops>(&calls, "first");
    P<Drops> last = createObject<Drops>(&calls, "last");
    child->addFileDropListener(first.get());
    // Held by the window alone: freed once it is removed.
    P<Drops> owned = createObject<Drops>(&calls, "owned");
    // Keeps the address to name the listener later without holding a reference to it.
    Drops* ownedEntry = owned.get();
    child->addOwnedFileDropListener(owned.get());
    owned = nullptr;
    child->addFileDropListener(last.get());
    child->setAcceptFiles(true);
    ASSERT_TRUE(wa::test::dropFiles(child->handle(), {1, 1}, {u"/tmp/a.png"}));
    wa::test::pump();
    EXPECT_EQ(calls, (std::vector<std::string>{"last", "owned", "first"}));

    calls.clear();
    // The first listener called removes the next one in line, which frees it in the middle of the
    // walk. The walk must neither call it nor stop there, but go on to "first".
    last->onDrop = [&] { EXPECT_TRUE(child->removeFileDropListener(ownedEntry)); };
    ASSERT_TRUE(wa::test::dropFiles(child->handle(), {1, 1}, {u"/tmp/a.png"}));
    wa::test::pump();
    EXPECT_EQ(calls, (std::vector<std::string>{"last", "first"}));
    child->removeFileDropListener(first.get());
    child->removeFileDropListener(last.get());
}

} // namespace
