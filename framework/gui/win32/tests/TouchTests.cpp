/*
 * Checks how touch and gesture messages sent to a native window become calls on touch and gesture
 * listeners. The fixture makes a window whose own procedure is nativeProc, and attach() puts a
 * core window on it. A message reaches the core window first, which reads it, notifies its
 * listeners and passes it on to nativeProc, where it is noted in g_passed. Recording listeners
 * keep what they were told for the tests to compare. What must be in place when the core window is
 * built, such as listeners on the portable window or missing system functions, has to be set up
 * before attach().
 */
#include "CTestWindow.h"
#include "orvo/gui/CGestureRecognizer.h"
#include "orvo/gui/win32/CCoreWindow.h"
#include "orvo/gui/win32/CWindowSystem.h"
#include "orvo/gui/win32/TouchEvents.h"
#include "winapi/test/Harness.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace orvo;
using guitest::CTestWindow;
using orvo::gui::CGestureRecognizer;
using orvo::gui::ITouch;
using orvo::gui::ITouchEvent;
using orvo::gui::win32::CCoreWindow;
using orvo::gui::win32::CGestureEvent;
using orvo::gui::win32::CTouch;
using orvo::gui::win32::CTouchEvent;
namespace wa = winapi;

// What reached the window's own procedure, with the touch and gesture
// handles still open at that moment.
struct Passed {
    wa::UINT message;
    int openHandles;
};
// Global because a window procedure is a plain function without access to the fixture. SetUp
// empties it for each test.
std::vector<Passed> g_passed;

// The handles are counted before DefWindowProcW runs, since the default handling may close them
// itself and hide what the core window left open.
wa::LRESULT nativeProc(wa::HWND window, wa::UINT message, wa::WPARAM wParam, wa::LPARAM lParam)
{
    if (message == wa::WM_TOUCH || message == wa::WM_GESTURE || message == wa::WM_GESTURENOTIFY) {
        g_passed.push_back({message, wa::test::openTouchHandles()});
    }
    return wa::DefWindowProcW(window, message, wParam, lParam);
}

std::vector<wa::UINT> passedMessages()
{
    std::vector<wa::UINT> messages;
    for (const Passed& p : g_passed) {
        messages.push_back(p.message);
    }
    return messages;
}

// Joins the ids in the event's own order, so the text also shows the sorting: touches 3 and 7 give
// "3,7", and an event without touches gives an empty string.
std::string ids(ITouchEvent* event)
{
    std::string text;
    for (std::int32_t i = 0; i < event->getCount(); ++i) {
        text += (i ? "," : "") + std::to_string(event->getTouch(i)->getId());
    }
    return text;
}

// Logs each call as a word and the ids it came with. touchesBegan gets no recognizer, so after it
// recognizer_ still holds the one from an earlier call.
class RecordingTouchListener : public CObject, public virtual gui::ITouchListener {
public:
    void touchesBegan(ITouchEvent* event) override
    {
        calls.push_back("began " + ids(event));
        last = event;
        // Runs after the call is recorded, so the entry exists even if the callback removes this
        // listener.
        if (onCall) {
            onCall();
        }
    }
    void touchesEnded(ITouchEvent* event, CGestureRecognizer* recognizer) override
    {
        calls.push_back("ended " + ids(event));
        last = event;
        recognizer_ = recognizer;
    }
    void touchesMoved(ITouchEvent* event, CGestureRecognizer* recognizer) override
    {
        calls.push_back("moved " + ids(event));
        last = event;
        recognizer_ = recognizer;
    }

    std::vector<std::string> calls;
    P<ITouchEvent> last;
    P<CGestureRecognizer> recognizer_;
    std::function<void()> onCall;
};

// The values are copied out of the event during the call, so a test can compare all steps at the
// end.
struct GestureStep {
    std::string step;
    std::int32_t kind;
    gui::CPoint position;
    gui::CPoint offset;
    double scale;
    double rotation;
};

// Wants each gesture kind except those given to the constructor, and notes each kind it is asked
// about, in order.
class RecordingGestureListener : public CObject, public virtual gui::IGestureListener {
public:
    explicit RecordingGestureListener(std::vector<std::int32_t> unwanted = {})
        : m_unwanted(std::move(unwanted))
    {
    }
    bool wantsGesture(std::int32_t kind) override
    {
        asked.push_back(kind);
        return std::find(m_unwanted.begin(), m_unwanted.end(), kind) == m_unwanted.end();
    }
    void gestureBegan(gui::IGestureEvent* event) override { record("began", event); }
    void gestureEnded(gui::IGestureEvent* event) override { record("ended", event); }
    void gestureChanged(gui::IGestureEvent* event) override { record("changed", event); }

    std::vector<GestureStep> steps;
    std::vector<std::int32_t> asked;
    std::function<void()> onCall;
    // Not owned, and null when the order between listeners is of no interest. Several listeners
    // can share one vector, which must outlive their notifications.
    std::vector<std::string>* order = nullptr;
    std::string name;

private:
    void record(const char* step, gui::IGestureEvent* event)
    {
        steps.push_back({step, event->getKind(), event->getPosition(), event->getOffset(), event->getScale(),
                         event->getRotation()});
        if (order) {
            order->push_back(name);
        }
        // Comes last because the callback may drop the last reference to this listener; no member
        // is touched after it.
        if (onCall) {
            onCall();
        }
    }
    std::vector<std::int32_t> m_unwanted;
};

// Holds a real window at (100, 100) and the objects for a core window, which is not made until a
// test calls attach().
class Touch : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_passed.clear();
        wa::WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &nativeProc;
        windowClass.lpszClassName = u"GuiTouchTest";
        wa::RegisterClassW(&windowClass);
        system = createObject<gui::win32::CWindowSystem>();
        // A popup without a border has its client area at the window's corner, so screen (160,
        // 140) is client (60, 40).
        window = wa::CreateWindowExW(0, u"GuiTouchTest", u"", wa::WS_POPUP | wa::WS_VISIBLE, 100, 100, 300,
                                     200, nullptr, nullptr, nullptr, nullptr);
        portable = createObject<CTestWindow>();
        wa::test::pump();
    }
    void TearDown() override
    {
        // The core window is let go before its native window is destroyed.
        core = nullptr;
        if (wa::IsWindow(window)) {
            wa::DestroyWindow(window);
        }
    }

    // Separate from SetUp so that a test can first add listeners to the portable window, start a
    // call log or hide system functions.
    void attach() { core = createObject<CCoreWindow>(portable.get(), system.get(), window, false); }

    // A gesture step as the system sends it.
    void gesture(wa::DWORD id, wa::DWORD flags, wa::SHORT x, wa::SHORT y, wa::ULONGLONG arguments = 0)
    {
        wa::GESTUREINFO info{};
        info.cbSize = sizeof info;
        info.dwFlags = flags;
        info.dwID = id;
        info.hwndTarget = window;
        info.ptsLocation = {x, y};
        info.ullArguments = arguments;
        wa::test::sendGesture(window, info);
    }

    // Coordinates are in hundredths of a pixel on the screen: 15000 is pixel 150, or 50 within the
    // client area. dwMask stays 0, so the contact size is not marked as valid.
    static wa::TOUCHINPUT input(wa::DWORD id, wa::DWORD flags, wa::LONG x, wa::LONG y)
    {
        wa::TOUCHINPUT record{};
        record.x = x;
        record.y = y;
        record.dwID = id;
        record.dwFlags = flags;
        return record;
    }

    // Declared first, so it is built before the other members and destroyed after them.
    wa::test::Harness harness;
    P<gui::win32::CWindowSystem> system;
    P<CTestWindow> portable;
    P<CCoreWindow> core;
    wa::HWND window = nullptr;
};

} // namespace

TEST(TouchEvent, TouchesSortByIdAndAreFoundById)
{
    P<CTouchEvent> event = createObject<CTouchEvent>();
    // Added as 7 and then 3, so the expected "3,7" can only come from the sort.
    event->addTouch(createObject<CTouch>(1.5, 2.75, 7, ITouch::kDown, 1.0, 1.0).get());
    event->addTouch(createObject<CTouch>(-3.5, 4.0, 3, ITouch::kMove, 2.0, 3.0).get());
    event->sortTouches();
    EXPECT_EQ(ids(event.get()), "3,7");
    EXPECT_EQ(event->getTouchById(7)->getY(), 2.75);
    EXPECT_EQ(event->getTouchById(4), nullptr);
    P<ITouch> touch = event->getTouch(0);
    EXPECT_EQ(touch->getPoint(), (gui::CPoint{-3, 4})); // truncated toward zero
    EXPECT_EQ(touch->getPhase(), ITouch::kMove);
    EXPECT_EQ(touch->getHeight(), 3.0);

    // A later touch with the same id takes the index entry; the sort is stable.
    event->addTouch(createObject<CTouch>(9.0, 9.0, 3, ITouch::kUp, 1.0, 1.0).get());
    event->sortTouches();
    EXPECT_EQ(ids(event.get()), "3,3,7");
    EXPECT_EQ(event->getTouch(0)->getPhase(), ITouch::kMove);
    EXPECT_EQ(event->getTouchById(3)->getPhase(), ITouch::kUp);
}

// Neutral values are those that change nothing when applied: a factor of 1.0, no offset and no
// rotation.
TEST(TouchEvent, GestureEventsStartNeutral)
{
    P<CGestureEvent> event = createObject<CGestureEvent>(gui::kGesturePan);
    EXPECT_EQ(event->getKind(), gui::kGesturePan);
    EXPECT_EQ(event->getPosition(), gui::CPoint{});
    EXPECT_EQ(event->getOffset(), gui::CPoint{});
    EXPECT_EQ(event->getScale(), 1.0);
    EXPECT_EQ(event->getRotation(), 0.0);
}

TEST(GestureRecognizer, KeepsTheFirstAndTheLatestEventsThinnedFromTheMiddle)
{
    P<CGestureRecognizer> recognizer = createObject<CGestureRecognizer>(10);
    EXPECT_TRUE(recognizer->isIdle());
    std::vector<P<CTouchEvent>> events;
    for (int i = 0; i < 11; ++i) {
        events.push_back(createObject<CTouchEvent>());
        recognizer->update(events.back().get());
    }
    EXPECT_FALSE(recognizer->isIdle());
    ASSERT_EQ(recognizer->getEventCount(), 10);
    std::vector<ITouchEvent*> expected;
    // With a limit of 10, the eleventh update has to push one event out, and it is the one at
    // index 5. Events 0 to 4 keep the start of the sequence and 6 to 10 its latest part.
    for (int i = 0; i < 11; ++i) {
        if (i != 5) {
            expected.push_back(events[static_cast<std::size_t>(i)].get());
        }
    }
    for (std::int32_t i = 0; i < 10; ++i) {
        // Compares pointers: the recognizer hands back the same event objects it was given.
        EXPECT_EQ(recognizer->getEvent(i).get(), expected[static_cast<std::size_t>(i)]) << i;
    }
}

TEST_F(Touch, ContactsMakeOneSequenceFromFirstDownToAllUp)
{
    wa::test::CallLog log({"RegisterTouchWindow"});
    P<RecordingTouchListener> listener = createObject<RecordingTouchListener>();
    // Added to the portable window before attach(), so the core window finds it when it is built
    // and registers for touch at once.
    portable->addTouchListener(listener.get());
    attach();
    EXPECT_EQ(log.take("RegisterTouchWindow"), (std::vector<long long>{0}));

    // Both contacts go down before the pump and so arrive in one frame, which makes a single
    // "began" with both ids.
    wa::test::touchDown(7, 150, 130);
    wa::test::touchDown(3, 160, 140);
    wa::test::pump();
    EXPECT_EQ(listener->calls, (std::vector<std::string>{"began 3,7", "moved 3,7"}));
    P<ITouch> first = listener->last->getTouch(0);
    EXPECT_EQ(first->getX(), 60.0); // client coordinates
    EXPECT_EQ(first->getY(), 40.0);
    EXPECT_EQ(first->getPhase(), ITouch::kDown);
    EXPECT_EQ(first->getWidth(), 1.0);
    // The "began" and the "moved" of the first frame carry the same event, so the history holds
    // one event and not two.
    EXPECT_EQ(listener->recognizer_->getEventCount(), 1);

    wa::test::touchMove(7, 155, 135);
    wa::test::pump();
    // Lifting 3 while 7 is down does not end the sequence. The frame is reported as a move that
    // still lists the lifted contact.
    wa::test::touchUp(3);
    wa::test::pump();
    EXPECT_EQ(listener->calls.back(), "moved 3,7"); // 7 is still down
    wa::test::touchUp(7);
    wa::test::pump();
    EXPECT_EQ(listener->calls,
              (std::vector<std::string>{"began 3,7", "moved 3,7", "moved 3,7", "moved 3,7", "ended 7"}));
    // One event for each frame: the downs, the move, the lift of 3 and the lift of 7.
    EXPECT_EQ(listener->recognizer_->getEventCount(), 4);

    // The next contact starts a new sequence with a new history.
    P<CGestureRecognizer> ended = listener->recognizer_;
    wa::test::touchDown(5, 200, 200);
    wa::test::pump();
    EXPECT_EQ(listener->calls[5], "began 5");
    EXPECT_NE(listener->recognizer_.get(), ended.get());
    EXPECT_EQ(listener->recognizer_->getEventCount(), 1);
    wa::test::touchUp(5);
    wa::test::pump();
    // Every message went on to the window's own procedure.
    EXPECT_EQ(passedMessages(), std::vector<wa::UINT>(6, wa::WM_TOUCH));
}

TEST_F(Touch, RecordsBecomeClientTouches)
{
    P<RecordingTouchListener> listener = createObject<RecordingTouchListener>();
    attach();
    core->addTouchListener(listener.get());
    // From hundredths of a screen pixel to client pixels: 12345 is 123.45, less the window's left
    // edge at 100 gives 23.45, and 20050 gives 200.5 - 100 = 100.5.
    wa::TOUCHINPUT area = input(2, wa::TOUCHEVENTF_DOWN, 12345, 20050);
    // The mask marks the contact size as valid. It is in hundredths too, so 250 by 1000 becomes
    // 2.5 by 10.
    area.dwMask = wa::TOUCHINPUTMASKF_CONTACTAREA;
    area.cxContact = 250;
    area.cyContact = 1000;
    wa::test::sendTouchInput(window, {input(9, wa::TOUCHEVENTF_INRANGE, 100, 100), area,
                                      input(1, wa::TOUCHEVENTF_UP | wa::TOUCHEVENTF_MOVE, 15000, 15000)});
    ASSERT_EQ(listener->calls, (std::vector<std::string>{"began 1,2", "moved 1,2"}));
    P<ITouch> touch = listener->last->getTouchById(2);
    EXPECT_DOUBLE_EQ(touch->getX(), 23.45);
    EXPECT_DOUBLE_EQ(touch->getY(), 100.5);
    EXPECT_EQ(touch->getWidth(), 2.5);
    EXPECT_EQ(touch->getHeight(), 10.0);
    // The record had both the up and the move flag; up wins.
    EXPECT_EQ(listener->last->getTouchById(1)->getPhase(), ITouch::kUp);
    EXPECT_EQ(listener->last->getTouchById(9), nullptr); // no phase: skipped
    // The handle was closed before the message went on.
    ASSERT_EQ(g_passed.size(), 1u);
    EXPECT_EQ(g_passed[0].openHandles, 0);

    // A frame of inputs without a phase is no event.
    wa::test::sendTouchInput(window, {input(9, wa::TOUCHEVENTF_INRANGE, 100, 100)});
    EXPECT_EQ(listener->calls.size(), 2u);
}

TEST_F(Touch, AFailedReadMakesNoEventAndClosesTheHandle)
{
    P<RecordingTouchListener> listener = createObject<RecordingTouchListener>();
    attach();
    core->addTouchListener(listener.get());
    // Set before the input is sent, so that reading this frame's records fails.
    wa::test::failCall("GetTouchInputInfo", wa::ERROR_INVALID_PARAMETER);
    wa::test::sendTouchInput(window, {input(1, wa::TOUCHEVENTF_DOWN, 15000, 15000)});
    EXPECT_TRUE(listener->calls.empty());
    // The message still goes on to the window's procedure, and with no handle left open, just as
    // after a successful read.
    ASSERT_EQ(g_passed.size(), 1u);
    EXPECT_EQ(g_passed[0].openHandles, 0);
}

TEST_F(Touch, TheWindowIsRegisteredAfterEachAddAndNeverUnregistered)
{
    wa::test::CallLog log({"RegisterTouchWindow"});
    attach();
    EXPECT_TRUE(log.take("RegisterTouchWindow").empty());
    EXPECT_FALSE(wa::IsTouchWindow(window, nullptr));
    P<RecordingTouchListener> listener = createObject<RecordingTouchListener>();
    // take() empties the log, so each check below sees just the calls made since the one before.
    core->addTouchListener(listener.get());
    EXPECT_EQ(log.take("RegisterTouchWindow").size(), 1u);
    EXPECT_TRUE(wa::IsTouchWindow(window, nullptr));
    EXPECT_TRUE(core->removeTouchListener(listener.get()));
    EXPECT_TRUE(log.take("RegisterTouchWindow").empty());
    EXPECT_TRUE(wa::IsTouchWindow(window, nullptr));
    // Registers once more although the window is already a touch window: the call is tied to
    // adding a listener, not to the window's state.
    core->addOwnedTouchListener(createObject<RecordingTouchListener>().get());
    EXPECT_EQ(log.take("RegisterTouchWindow").size(), 1u);
}

TEST_F(Touch, WithoutTheEntryPointsTheMessagesPassOn)
{
    for (const char* name : {"GetTouchInputInfo", "CloseTouchInputHandle", "RegisterTouchWindow",
                             "GetGestureInfo", "CloseGestureInfoHandle", "SetGestureConfig"}) {
        // Hidden before attach(), so the core window is built on a system that lacks them.
        wa::test::setExportAvailable("user32.dll", name, false);
    }
    wa::test::CallLog log({"RegisterTouchWindow", "SetGestureConfig"});
    P<RecordingTouchListener> touches = createObject<RecordingTouchListener>();
    portable->addTouchListener(touches.get());
    attach();
    P<RecordingGestureListener> gestures = createObject<RecordingGestureListener>();
    core->addGestureListener(gestures.get());
    // Adding a touch listener would normally register the window; here the log must stay empty.
    core->addTouchListener(createObject<RecordingTouchListener>().get());

    wa::test::sendTouchInput(window, {input(1, wa::TOUCHEVENTF_DOWN, 15000, 15000)});
    wa::SendMessageW(window, wa::WM_GESTURENOTIFY, 0, 0);
    gesture(wa::GID_ZOOM, wa::GF_BEGIN, 150, 150, 200);
    EXPECT_TRUE(touches->calls.empty());
    EXPECT_TRUE(gestures->steps.empty());
    EXPECT_TRUE(gestures->asked.empty());
    EXPECT_TRUE(log.take().empty());
    EXPECT_EQ(passedMessages(), (std::vector<wa::UINT>{wa::WM_TOUCH, wa::WM_GESTURENOTIFY, wa::WM_GESTURE}));
    // Nobody closed the handles: they reached the window's procedure open.
    EXPECT_EQ(g_passed[0].openHandles, 1);
    // Entry 1 is the gesture notification, which carries no handle, so just the touch and the
    // gesture are checked. A count of 1 here also means that the touch handle from before is gone.
    EXPECT_EQ(g_passed[2].openHandles, 1);
}

TEST_F(Touch, GestureStepsReportScalePositionOffsetAndRotation)
{
    attach();
    P<RecordingGestureListener> listener = createObject<RecordingGestureListener>();
    core->addGestureListener(listener.get());

    gesture(wa::GID_ZOOM, wa::GF_BEGIN, 100, 100, 200);
    // The scale is the new distance over the remembered one, 300 / 200 = 1.5. The position is the
    // midpoint of this point and the last: (100 + 200) / 2 = 150 and (100 + 151) / 2 = 125,
    // rounded down and not shifted by the window's corner.
    gesture(wa::GID_ZOOM, 0, 200, 151, 300);
    gesture(wa::GID_ZOOM, wa::GF_END, 200, 151, 300);
    gesture(wa::GID_PAN, wa::GF_BEGIN, 10, 10);
    // The offset is the way from the last point: (15 - 10, 30 - 10) = (5, 20).
    gesture(wa::GID_PAN, 0, 15, 30);
    gesture(wa::GID_ROTATE, wa::GF_BEGIN, 50, 60, 32767);
    gesture(wa::GID_ROTATE, 0, 55, 66, 49151);
    // A tap comes as one message but is reported as two steps. With the begin flag these are
    // "began" and "changed"; the press and tap below has the end flag and gives "ended" and
    // "changed".
    gesture(wa::GID_TWOFINGERTAP, wa::GF_BEGIN, 1, 2);
    gesture(wa::GID_PRESSANDTAP, wa::GF_END, 3, 4);
    // This id belongs to no gesture kind and makes no step, so ten messages give eleven steps:
    // three for zoom and two each for pan, rotate and the two taps.
    gesture(wa::GID_BEGIN, wa::GF_BEGIN, 3, 4);

    // The rotation argument spreads two full turns either way over 0 to 65535, so a difference of
    // 49151 - 32767 = 16384 is about a quarter of four pi. The short value of pi matters: a more
    // exact one would differ by some 4e-9, far over the 1e-12 allowed below.
    const double halfTurn = 16384 / 65535.0 * 4 * 3.14159265;
    ASSERT_EQ(listener->steps.size(), 11u);
    struct Expected {
        const char* step;
        std::int32_t kind;
        gui::CPoint position;
        gui::CPoint offset;
        double scale;
        double rotation;
    };
    const Expected expected[] = {
        {"began", gui::kGestureZoom, {}, {}, 1.0, 0.0},
        {"changed", gui::kGestureZoom, {150, 125}, {}, 1.5, 0.0},
        {"ended", gui::kGestureZoom, {}, {}, 1.0, 0.0},
        {"began", gui::kGesturePan, {}, {}, 1.0, 0.0},
        {"changed", gui::kGesturePan, {}, {5, 20}, 1.0, 0.0},
        {"began", gui::kGestureRotate, {}, {}, 1.0, 0.0},
        {"changed", gui::kGestureRotate, {55, 66}, {}, 1.0, halfTurn},
        {"began", gui::kGestureTwoFingerTap, {}, {}, 1.0, 0.0},
        {"changed", gui::kGestureTwoFingerTap, {}, {}, 1.0, 0.0},
        {"ended", gui::kGesturePressAndTap, {}, {}, 1.0, 0.0},
        {"changed", gui::kGesturePressAndTap, {}, {}, 1.0, 0.0},
    };
    for (std::size_t i = 0; i < 11; ++i) {
        const GestureStep& s = listener->steps[i];
        EXPECT_EQ(s.step, expected[i].step) << i;
        EXPECT_EQ(s.kind, expected[i].kind) << i;
        EXPECT_EQ(s.position, expected[i].position) << i;
        EXPECT_EQ(s.offset, expected[i].offset) << i;
        EXPECT_DOUBLE_EQ(s.scale, expected[i].scale) << i;
        EXPECT_NEAR(s.rotation, expected[i].rotation, 1e-12) << i;
    }
    EXPECT_NEAR(halfTurn, 3.14164, 1e-5);
    // Every handle was closed before the message went on.
    ASSERT_EQ(g_passed.size(), 10u);
    for (const Passed& p : g_passed) {
        EXPECT_EQ(p.openHandles, 0);
    }
}

// Follows what is remembered from step to step: a begin sets it, a change compares with it and
// replaces it, and an end clears it.
TEST_F(Touch, StepsWithNothingRememberedAreNeutral)
{
    attach();
    P<RecordingGestureListener> listener = createObject<RecordingGestureListener>();
    core->addGestureListener(listener.get());
    gesture(wa::GID_ZOOM, 0, 100, 100, 300); // before any begin
    gesture(wa::GID_ZOOM, wa::GF_BEGIN, 100, 100, 0);
    gesture(wa::GID_ZOOM, 0, 100, 100, 300); // from distance 0
    gesture(wa::GID_ZOOM, 0, 100, 100, 450); // the new distance was remembered
    gesture(wa::GID_ZOOM, wa::GF_END, 100, 100, 450);
    gesture(wa::GID_PAN, 0, 40, 50); // after the end
    gesture(wa::GID_ROTATE, 0, 7, 8, 49151);
    gesture(wa::GID_PAN, wa::GF_BEGIN, 40, 50);
    gesture(wa::GID_ZOOM, 0, 100, 100, 600); // the pan's begin left no distance
    ASSERT_EQ(listener->steps.size(), 9u);
    // Entry i belongs to the i-th gesture sent above. Just index 3 has a usable earlier distance,
    // 450 / 300 = 1.5. Index 2 follows a distance of 0, which can't be divided by, and so stays at
    // 1.0.
    const double scales[] = {1.0, 1.0, 1.0, 1.5, 1.0, 1.0, 1.0, 1.0, 1.0};
    for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_DOUBLE_EQ(listener->steps[i].scale, scales[i]) << i;
    }
    EXPECT_EQ(listener->steps[5].offset, gui::CPoint{});
    EXPECT_EQ(listener->steps[6].rotation, 0.0);
    // Without a remembered angle the rotation is 0, but the step still reports its own point.
    EXPECT_EQ(listener->steps[6].position, (gui::CPoint{7, 8}));
    // The zoom has no earlier distance but does find the pan's point: (40 + 100) / 2 = 70 and (50
    // + 100) / 2 = 75.
    EXPECT_EQ(listener->steps[8].position, (gui::CPoint{70, 75})); // midpoint with the pan's point
}

TEST_F(Touch, TheGestureConfigurationIsWhatEveryListenerWants)
{
    attach();
    // The configuration is worked out anew at each notification, so a change of listeners shows in
    // the next call.
    auto notify = [this] {
        wa::SendMessageW(window, wa::WM_GESTURENOTIFY, 0, 0);
        return wa::test::lastGestureConfig(window);
    };
    // No listener: one empty record.
    std::vector<wa::GESTURECONFIG> configs = notify();
    ASSERT_EQ(configs.size(), 1u);
    EXPECT_EQ(configs[0].dwID, 0u);
    EXPECT_EQ(configs[0].dwWant, 0u);

    P<RecordingGestureListener> panOnly = createObject<RecordingGestureListener>(
        std::vector<std::int32_t>{gui::kGestureZoom, gui::kGestureRotate});
    core->addGestureListener(panOnly.get());
    configs = notify();
    // Refused kinds get no record at all; they are not listed as blocked.
    ASSERT_EQ(configs.size(), 1u);
    EXPECT_EQ(configs[0].dwID, wa::GID_PAN);
    EXPECT_EQ(configs[0].dwWant, 6u);
    EXPECT_EQ(configs[0].dwBlock, 24u);
    // Kinds are asked about in a fixed order, zoom, rotate, pan, and the records come in that
    // order too.
    EXPECT_EQ(panOnly->asked,
              (std::vector<std::int32_t>{gui::kGestureZoom, gui::kGestureRotate, gui::kGesturePan}));

    // Listeners that disagree on zoom: zoom is left out; the last added is
    // asked first and its no decides.
    EXPECT_TRUE(core->removeGestureListener(panOnly.get()));
    P<RecordingGestureListener> all = createObject<RecordingGestureListener>();
    P<RecordingGestureListener> noZoom =
        createObject<RecordingGestureListener>(std::vector<std::int32_t>{gui::kGestureZoom});
    core->addGestureListener(all.get());
    core->addGestureListener(noZoom.get());
    configs = notify();
    ASSERT_EQ(configs.size(), 2u);
    EXPECT_EQ(configs[0].dwID, wa::GID_ROTATE);
    EXPECT_EQ(configs[0].dwWant, wa::GC_ROTATE);
    EXPECT_EQ(configs[1].dwID, wa::GID_PAN);
    // Zoom is missing here because noZoom, asked first, had already refused it and the question
    // went no further.
    EXPECT_EQ(all->asked, (std::vector<std::int32_t>{gui::kGestureRotate, gui::kGesturePan}));

    EXPECT_TRUE(core->removeGestureListener(noZoom.get()));
    configs = notify();
    ASSERT_EQ(configs.size(), 3u);
    EXPECT_EQ(configs[0].dwID, wa::GID_ZOOM);
    EXPECT_EQ(configs[0].dwWant, wa::GC_ZOOM);
    EXPECT_EQ(configs[0].dwBlock, 0u);
    EXPECT_EQ(configs[1].dwID, wa::GID_ROTATE);
    EXPECT_EQ(configs[2].dwID, wa::GID_PAN);
}

// With just a gesture listener the window is not registered for touch, so the contacts arrive as
// gesture messages instead.
TEST_F(Touch, ContactsOfAWindowWithoutTouchListenersBecomeGestures)
{
    attach();
    P<RecordingGestureListener> listener = createObject<RecordingGestureListener>();
    core->addGestureListener(listener.get());
    wa::test::touchDown(1, 150, 200);
    wa::test::touchDown(2, 250, 200);
    wa::test::pump();
    // Each round moves both contacts outward by 10, so they are 100 + 20 * k apart, 200 after the
    // fifth.
    for (int k = 1; k <= 5; ++k) {
        wa::test::touchMove(1, 150 - 10 * k, 200);
        wa::test::touchMove(2, 250 + 10 * k, 200);
        wa::test::pump();
    }
    wa::test::touchUp(1);
    wa::test::touchUp(2);
    wa::test::pump();
    ASSERT_GE(listener->steps.size(), 3u);
    EXPECT_EQ(listener->steps.front().step, "began");
    EXPECT_EQ(listener->steps.back().step, "ended");
    double scale = 1.0;
    for (const GestureStep& s : listener->steps) {
        EXPECT_EQ(s.kind, gui::kGestureZoom);
        // Each step's scale is relative to the step before, so the product is the scale of the
        // whole gesture. "began" and "ended" add a factor of 1.
        scale *= s.scale;
    }
    // The full ratio is 2; the lower bound leaves room for a gesture that begins only after part
    // of the movement.
    EXPECT_GT(scale, 1.5); // the contacts moved from 100 to 200 pixels apart
    EXPECT_EQ(wa::test::lastGestureConfig(window).size(), 3u);
}

TEST_F(Touch, ListenersThatRemoveThemselvesOrOthersDuringANotification)
{
    attach();
    std::vector<std::string> order;
    P<RecordingGestureListener> first = createObject<RecordingGestureListener>();
    P<RecordingGestureListener> second = createObject<RecordingGestureListener>();
    P<RecordingGestureListener> third = createObject<RecordingGestureListener>();
    for (auto [listener, name] :
         {std::pair{first.get(), "first"}, {second.get(), "second"}, {third.get(), "third"}}) {
        listener->order = &order;
        listener->name = name;
        core->addGestureListener(listener);
    }
    // The last added removes itself and the first one, and drops its own last reference.
    RecordingGestureListener* raw = third.get();
    // raw is captured by value because third is cleared inside the callback. Clearing it comes
    // last, since the callback itself is stored in the listener being let go. The notifying code
    // has to keep the listener alive until the call returns.
    third->onCall = [&, raw] {
        core->removeGestureListener(raw);
        core->removeGestureListener(first.get());
        third = nullptr;
    };
    gesture(wa::GID_PAN, wa::GF_BEGIN, 1, 1);
    // The last added is notified first. "first" was removed before its turn came, so it is skipped
    // in the round already running.
    EXPECT_EQ(order, (std::vector<std::string>{"third", "second"}));
    gesture(wa::GID_PAN, wa::GF_END, 1, 1);
    EXPECT_EQ(order.back(), "second");
    // Two names from the begin and one from the end, when "second" is the only listener left.
    EXPECT_EQ(order.size(), 3u);

    // A touch listener that removes itself in touchesBegan still gets nothing more.
    P<RecordingTouchListener> leaving = createObject<RecordingTouchListener>();
    P<RecordingTouchListener> staying = createObject<RecordingTouchListener>();
    core->addTouchListener(staying.get());
    // Added last and so called first, which means its removal happens while staying is still
    // waiting for its turn.
    core->addTouchListener(leaving.get());
    leaving->onCall = [&] { core->removeTouchListener(leaving.get()); };
    wa::test::sendTouchInput(window, {input(1, wa::TOUCHEVENTF_DOWN, 15000, 15000)});
    EXPECT_EQ(leaving->calls, (std::vector<std::string>{"began 1"}));
    // The one frame gives both calls; removing the other listener costs this one neither of them.
    EXPECT_EQ(staying->calls, (std::vector<std::string>{"began 1", "moved 1"}));
}
