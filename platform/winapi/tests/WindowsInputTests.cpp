// Focus, activation, capture and input routing through the harness: clicks,
// double clicks, captured drags, mouse tracking, the wheel and keys.

#include "WindowsTests.h"

#include "user32/WindowManager.h"

#include <atomic>

using namespace winapi;
using namespace windowstest;

namespace {

// Every test starts from this fixture, with the pointer parked and its messages already handled.
// The tests then inject input, pump, and compare what the spies recorded.
class Input : public WindowsTest {
protected:
    void SetUp() override
    {
        WindowsTest::SetUp();
        test::moveTo(POINT{1000, 760}); // away from every window
        // Handles whatever the move above queued, so that a spy created later in a test doesn't
        // record it.
        test::pump();
    }
};

// A clock the test moves by hand.
class ManualClock {
public:
    ManualClock()
    {
        // The callback holds this object's address, so the object must stay in place while it is
        // installed; the atomic member already rules out copying it.
        test::setClock([this] { return m_now.load(); });
    }
    // Removes the callback before m_now is destroyed, so that nothing reads the time through a
    // dead object, even when a failed ASSERT leaves the test early.
    ~ManualClock() { test::setClock(nullptr); }
    void advance(std::uint64_t ms)
    {
        // The time is changed before the notice goes out, so that a reading prompted by clockMoved
        // gets the new value.
        m_now += ms;
        test::clockMoved();
    }

private:
    std::atomic<std::uint64_t> m_now{5'000'000};
};

struct Event {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Filters the spy's records by message and keeps them in the order they were recorded, whatever
// the order of ids. The result holds copies, so it stays usable after spy.clear(). With an id that
// never occurred the vector is empty, which is why callers assert the size or use at().
std::vector<Event> only(const test::MessageSpy& spy, std::initializer_list<UINT> ids)
{
    std::vector<Event> out;
    for (const auto& r : spy.records())
        if (std::find(ids.begin(), ids.end(), r.message) != ids.end())
            out.push_back(Event{r.window, r.message, r.wParam, r.lParam});
    return out;
}

} // namespace

TEST_F(Input, FocusMovesWithKillBeforeSetAndIsRefusedWhereItCannotGo)
{
    HWND frame = topLevel();
    HWND a = child(frame, RECT{0, 0, 50, 50});
    HWND b = child(frame, RECT{60, 0, 110, 50});
    // Passing WS_CHILD alone leaves out WS_VISIBLE, which makes this child the hidden candidate
    // for the focus.
    HWND hidden = child(frame, RECT{0, 60, 50, 110}, WS_CHILD);
    HWND disabled = child(frame, RECT{60, 60, 110, 110}, WS_CHILD | WS_VISIBLE | WS_DISABLED);
    SetFocus(a);
    // Spying on the class puts the messages of both children in one list, so their relative order
    // can be checked. The spy starts after SetFocus(a), so that change isn't counted.
    auto spy = test::MessageSpy::ofClass(kFrameClass);
    EXPECT_EQ(SetFocus(b), a);
    const auto focus = only(spy, {WM_KILLFOCUS, WM_SETFOCUS});
    ASSERT_EQ(focus.size(), 2u);
    EXPECT_EQ(focus[0].window, a);
    EXPECT_EQ(focus[0].message, static_cast<UINT>(WM_KILLFOCUS));
    // Each message names the other party in wParam: the loser is told who gains the focus, and the
    // winner is told who had it.
    EXPECT_EQ(reinterpret_cast<HWND>(focus[0].wParam), b);
    EXPECT_EQ(focus[1].window, b);
    EXPECT_EQ(focus[1].message, static_cast<UINT>(WM_SETFOCUS));
    EXPECT_EQ(reinterpret_cast<HWND>(focus[1].wParam), a);
    // The return value is the previous focus, here b itself. The count below stays at two because
    // setting the same focus again sends nothing.
    EXPECT_EQ(SetFocus(b), b) << "no change, no message";
    EXPECT_EQ(only(spy, {WM_KILLFOCUS, WM_SETFOCUS}).size(), 2u);

    // A refusal returns null and must leave the current focus alone, so b still has it afterwards.
    EXPECT_EQ(SetFocus(hidden), nullptr);
    EXPECT_EQ(SetFocus(disabled), nullptr);
    EXPECT_EQ(GetFocus(), b);

    spy.clear();
    // EnableWindow returns whether the window was disabled before the call, not whether the call
    // worked. That is why the first call gives false and the second, further down, gives true.
    EXPECT_FALSE(EnableWindow(frame, FALSE)) << "it was enabled";
    EXPECT_EQ(GetFocus(), nullptr) << "disabling an ancestor removes the focus";
    // The focus is taken from child b before the frame hears WM_ENABLE. The class-wide spy sees
    // both windows, so it can prove this order.
    EXPECT_EQ(spy.messages({WM_KILLFOCUS, WM_ENABLE}), (std::vector<UINT>{WM_KILLFOCUS, WM_ENABLE}));
    EXPECT_FALSE(IsWindowEnabled(frame));
    EXPECT_TRUE(EnableWindow(frame, TRUE)) << "it was disabled";
}

TEST_F(Input, CaptureChangesAreToldOnceToTheLosingWindow)
{
    HWND frame = topLevel();
    HWND a = child(frame, RECT{0, 0, 50, 50});
    HWND b = child(frame, RECT{60, 0, 110, 50});
    auto spy = test::MessageSpy::ofClass(kFrameClass);
    EXPECT_EQ(SetCapture(a), nullptr);
    EXPECT_EQ(SetCapture(b), a);
    // Capturing again with the same window returns that window and sends nothing. Four calls
    // therefore give two messages: a loses to b, then b loses to the release, where lParam is null
    // because no window takes over.
    EXPECT_EQ(SetCapture(b), b);
    EXPECT_TRUE(ReleaseCapture());
    const auto changes = only(spy, {WM_CAPTURECHANGED});
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].window, a);
    EXPECT_EQ(reinterpret_cast<HWND>(changes[0].lParam), b);
    EXPECT_EQ(changes[1].window, b);
    EXPECT_EQ(changes[1].lParam, 0);
    SetCapture(a);
    DestroyWindow(a);
    EXPECT_EQ(GetCapture(), nullptr) << "capture ends with its window";
}

TEST_F(Input, AClickOnAChildOfAnInactiveWindow)
{
    HWND frame = topLevel(RECT{100, 100, 500, 400});
    HWND button = child(frame, RECT{20, 30, 120, 60});
    HWND other = topLevel(RECT{600, 100, 800, 300});
    // The window created last is the active one. The test needs this, since a click inside an
    // already active frame would send no WM_MOUSEACTIVATE.
    ASSERT_EQ(GetActiveWindow(), other);
    test::MessageSpy spy(button);
    test::MessageSpy frameSpy(frame);
    test::click(test::clientPoint(button, 15, 12));
    test::pump();
    const auto seen =
        only(spy, {WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEACTIVATE, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP});
    std::vector<UINT> ids;
    for (const Event& e : seen)
        ids.push_back(e.message);
    // The click arrives as three inputs, a move, a press and a release, and each starts with its
    // own hit test. Only the press asks about activation, between the hit test and the cursor
    // message, so the counts are 3 + 4 + 3 = 10.
    EXPECT_EQ(ids,
              (std::vector<UINT>{WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEMOVE, WM_NCHITTEST, WM_MOUSEACTIVATE,
                                 WM_SETCURSOR, WM_LBUTTONDOWN, WM_NCHITTEST, WM_SETCURSOR, WM_LBUTTONUP}));
    const Event activate = only(spy, {WM_MOUSEACTIVATE}).at(0);
    // The child receives the question, but wParam names the top-level window that would be
    // activated. lParam packs the hit-test code in the low word and the triggering mouse message
    // in the high word.
    EXPECT_EQ(reinterpret_cast<HWND>(activate.wParam), frame);
    EXPECT_EQ(LOWORD(activate.lParam), HTCLIENT);
    EXPECT_EQ(HIWORD(activate.lParam), WM_LBUTTONDOWN);
    const Event down = only(spy, {WM_LBUTTONDOWN}).at(0);
    EXPECT_EQ(pointOf(down.lParam).x, 15);
    EXPECT_EQ(pointOf(down.lParam).y, 12);
    EXPECT_EQ(down.wParam, MK_LBUTTON);
    const Event up = only(spy, {WM_LBUTTONUP}).at(0);
    EXPECT_EQ(pointOf(up.lParam).x, 15);
    // The flags describe the buttons after the event, so a release no longer carries its own
    // button while a press does.
    EXPECT_EQ(up.wParam, 0u);
    // Index 1 is the cursor message of the press; index 0 belongs to the move before it and index
    // 2 to the release.
    const Event cursor = only(spy, {WM_SETCURSOR}).at(1);
    EXPECT_EQ(HIWORD(cursor.lParam), WM_LBUTTONDOWN);
    EXPECT_EQ(GetActiveWindow(), frame);
    const auto activated = only(frameSpy, {WM_ACTIVATE});
    ASSERT_EQ(activated.size(), 1u);
    EXPECT_EQ(LOWORD(activated[0].wParam), WA_CLICKACTIVE);
    POINT p{};
    GetCursorPos(&p);
    EXPECT_EQ(p.x, test::clientPoint(button, 15, 12).x) << "the pointer is where the last record left it";
}

TEST_F(Input, AChildShowsItsClassCursorUnderAParentWithOne)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = handlingProcedure;
    wc.hCursor = LoadCursorW(nullptr, IDC_HAND);
    wc.lpszClassName = u"velmora.test.Hand";
    RegisterClassW(&wc);
    HWND frame = topLevel(RECT{100, 100, 500, 400});
    HWND link = child(frame, RECT{20, 30, 120, 60}, WS_CHILD | WS_VISIBLE, 0, u"velmora.test.Hand");
    // The default handling offers WM_SETCURSOR to the parent first. The parent's own class cursor
    // must not settle the matter there, or the hand would never show over the child.
    test::moveTo(test::clientPoint(link, 5, 5));
    test::pump();
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND));
    // Client point (300, 200) is outside the link's rectangle, so the frame's own class cursor
    // applies again.
    test::moveTo(test::clientPoint(frame, 300, 200));
    test::pump();
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
}

TEST_F(Input, EveryButtonHasItsMessagesAndFlags)
{
    HWND frame = topLevel(RECT{100, 100, 500, 400});
    HWND area = child(frame, RECT{10, 10, 210, 210});
    struct Case {
        test::Button button;
        UINT down, up;
        WPARAM flag;
        // Stays zero for the three ordinary buttons. Both extra buttons share the same message
        // pair, and only this value in the high word of wParam tells them apart.
        WORD xbutton;
    };
    const Case cases[] = {
        {test::Button::Left, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, 0},
        {test::Button::Right, WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON, 0},
        {test::Button::Middle, WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON, 0},
        {test::Button::X1, WM_XBUTTONDOWN, WM_XBUTTONUP, MK_XBUTTON1, XBUTTON1},
        {test::Button::X2, WM_XBUTTONDOWN, WM_XBUTTONUP, MK_XBUTTON2, XBUTTON2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.down);
        test::MessageSpy spy(area);
        // The x position depends on the button's enum value, 20 pixels per step, so that the
        // clicks don't pile up on one spot.
        test::click(test::clientPoint(area, 30 + static_cast<int>(c.button) * 20, 40), c.button);
        test::pump();
        const auto down = spy.recordsOf(c.down);
        const auto up = spy.recordsOf(c.up);
        ASSERT_EQ(down.size(), 1u);
        ASSERT_EQ(up.size(), 1u);
        EXPECT_EQ(LOWORD(down[0].wParam), c.flag);
        EXPECT_EQ(HIWORD(down[0].wParam), c.xbutton);
        EXPECT_EQ(LOWORD(up[0].wParam), 0u);
        EXPECT_EQ(HIWORD(up[0].wParam), c.xbutton);
    }
    // A right click asks for a context menu, at the screen point, up the tree.
    test::MessageSpy frameSpy(frame);
    const POINT at = test::clientPoint(area, 5, 6);
    test::click(at, test::Button::Right);
    test::pump();
    // The default handling of the button release creates WM_CONTEXTMENU for the child, which
    // passes it up. The frame thus receives it with wParam still naming the child and lParam in
    // screen coordinates.
    const auto menu = frameSpy.recordsOf(WM_CONTEXTMENU);
    ASSERT_EQ(menu.size(), 1u);
    EXPECT_EQ(reinterpret_cast<HWND>(menu[0].wParam), area);
    EXPECT_EQ(pointOf(menu[0].lParam).x, at.x);
    EXPECT_EQ(pointOf(menu[0].lParam).y, at.y);
}

TEST_F(Input, DoubleClicksNeedTheClassStyleTimeAndDistance)
{
    ManualClock clock;
    struct Case {
        const char* name;
        const char16_t* className;
        std::uint64_t delay;
        LONG offset;
        // The message expected in place of the second press: a double click replaces
        // WM_LBUTTONDOWN rather than following it.
        UINT second;
    };
    const Case cases[] = {
        {"within 300 ms and 3 pixels", kClickClass, 300, 3, WM_LBUTTONDBLCLK},
        {"after 501 ms", kClickClass, 501, 0, WM_LBUTTONDOWN},
        {"5 pixels away", kClickClass, 300, 5, WM_LBUTTONDOWN},
        {"a class without CS_DBLCLKS", kFrameClass, 300, 0, WM_LBUTTONDOWN},
    };
    HWND frame = topLevel(RECT{100, 100, 600, 500});
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own window, 50 pixels high at steps of 60: row 0 covers y from 10 to
        // 60, row 1 from 70 to 120.
        HWND target =
            child(frame, RECT{10, 10 + 60 * row, 300, 60 + 60 * row}, WS_CHILD | WS_VISIBLE, 0, c.className);
        ++row;
        test::MessageSpy spy(target);
        const POINT at = test::clientPoint(target, 20, 20);
        test::click(at);
        // Both clicks are made before the pump, so the interval must come from the time of each
        // click call and not from when its messages are handled.
        clock.advance(c.delay);
        test::click(POINT{at.x + c.offset, at.y});
        test::pump();
        EXPECT_EQ(spy.messages({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONUP}),
                  (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, c.second, WM_LBUTTONUP}));
        // A full second outlasts the double-click time, so the last click of this case can't pair
        // with the first click of the next.
        clock.advance(1000);
    }
}

TEST_F(Input, ACapturedDragReportsNegativeClientPoints)
{
    HWND frame = topLevel(RECT{100, 100, 500, 400});
    // The handler only takes and releases the capture. It returns false so that the normal
    // handling of the message still runs.
    HWND canvas = child(frame, RECT{50, 50, 250, 200}, WS_CHILD | WS_VISIBLE, 0, kFrameClass,
                        [](HWND window, UINT message, WPARAM, LPARAM, LRESULT&) {
                            if (message == WM_LBUTTONDOWN)
                                SetCapture(window);
                            if (message == WM_LBUTTONUP)
                                ReleaseCapture();
                            return false;
                        });
    test::MessageSpy spy(canvas);
    // The end point lies left of and above the client area. Without the capture, the last moves
    // and the release would go to another window.
    test::drag(test::clientPoint(canvas, 10, 10), test::clientPoint(canvas, -5, -7), 3);
    test::pump();
    const auto moves = spy.recordsOf(WM_MOUSEMOVE);
    ASSERT_FALSE(moves.empty());
    // The coordinates are signed 16-bit halves of lParam: -5 travels as 0xFFFB, which a plain
    // LOWORD would read as 65531.
    EXPECT_EQ(pointOf(moves.back().lParam).x, -5);
    EXPECT_EQ(pointOf(moves.back().lParam).y, -7);
    EXPECT_EQ(moves.back().wParam, MK_LBUTTON);
    const auto up = spy.recordsOf(WM_LBUTTONUP);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(pointOf(up[0].lParam).x, -5);
    EXPECT_EQ(pointOf(up[0].lParam).y, -7);
    // Hit tests can come only from the move and the press that precede the capture; the rest of
    // the drag goes straight to the canvas.
    EXPECT_TRUE(spy.recordsOf(WM_NCHITTEST).size() <= 2u) << "no hit testing while captured";
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Input, TrackingTellsOfLeavingOnceAndOfHovering)
{
    ManualClock clock;
    HWND frame = topLevel(RECT{100, 100, 500, 400});
    HWND area = child(frame, RECT{10, 10, 110, 110});
    test::MessageSpy spy(area);
    test::moveTo(test::clientPoint(area, 50, 50));
    test::pump();
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE | TME_HOVER, area, HOVER_DEFAULT};
    ASSERT_TRUE(TrackMouseEvent(&track));
    // A query fills the record with the pending request. HOVER_DEFAULT comes back as the actual
    // time, 400 ms, which is the amount the clock is advanced by next.
    TRACKMOUSEEVENT query{sizeof query, TME_QUERY, nullptr, 0};
    ASSERT_TRUE(TrackMouseEvent(&query));
    EXPECT_EQ(query.hwndTrack, area);
    EXPECT_EQ(query.dwFlags, TME_LEAVE | TME_HOVER);
    EXPECT_EQ(query.dwHoverTime, 400u);

    // The pointer stays still while the clock reaches the hover time exactly, and that is enough
    // for one WM_MOUSEHOVER.
    clock.advance(400);
    test::pump();
    const auto hover = spy.recordsOf(WM_MOUSEHOVER);
    ASSERT_EQ(hover.size(), 1u);
    EXPECT_EQ(pointOf(hover[0].lParam).x, 50);

    test::moveTo(test::clientPoint(frame, 300, 200));
    // The second move outside shows that a request is used up by its first WM_MOUSELEAVE.
    test::moveTo(test::clientPoint(frame, 310, 200));
    test::pump();
    EXPECT_EQ(spy.recordsOf(WM_MOUSELEAVE).size(), 1u);

    // Asked while the pointer is outside: at once.
    track.dwFlags = TME_LEAVE;
    ASSERT_TRUE(TrackMouseEvent(&track));
    test::pump();
    EXPECT_EQ(spy.recordsOf(WM_MOUSELEAVE).size(), 2u);
    // Cancelled: nothing comes.
    test::moveTo(test::clientPoint(area, 50, 50));
    test::pump();
    track.dwFlags = TME_LEAVE;
    ASSERT_TRUE(TrackMouseEvent(&track));
    // TME_CANCEL needs the flag of the request it withdraws. The pointer then really leaves, yet
    // the count stays at the two from before.
    track.dwFlags = TME_LEAVE | TME_CANCEL;
    ASSERT_TRUE(TrackMouseEvent(&track));
    test::moveTo(test::clientPoint(frame, 300, 200));
    test::pump();
    EXPECT_EQ(spy.recordsOf(WM_MOUSELEAVE).size(), 2u);
    // With an eight-byte handle the record takes 24 bytes, so 16 is a mismatch and the call fails.
    track.cbSize = 16;
    EXPECT_FALSE(TrackMouseEvent(&track)) << "the size of our record";
}

TEST_F(Input, SetCursorPosMovesThePointerThroughTheRouting)
{
    HWND frame = topLevel(RECT{100, 100, 500, 400});
    test::MessageSpy spy(frame);
    ASSERT_TRUE(SetCursorPos(300, 250));
    POINT p{};
    // The new position can be read at once, before the pump; the WM_MOUSEMOVE is checked only
    // after it.
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 300);
    EXPECT_EQ(p.y, 250);
    test::pump();
    const auto moves = spy.recordsOf(WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u);
    const POINT client = pointOf(moves[0].lParam);
    POINT screen = client;
    // Converting the message's client point back to the screen keeps the test independent of the
    // frame's border and caption sizes.
    ClientToScreen(frame, &screen);
    EXPECT_EQ(screen.x, 300);
    EXPECT_EQ(screen.y, 250);
}

TEST_F(Input, TheWheelGoesToTheFocusAndOnToItsParent)
{
    HWND frame = topLevel(RECT{100, 100, 500, 400});
    HWND focused = child(frame, RECT{0, 0, 100, 100});
    HWND under = child(frame, RECT{150, 0, 250, 100});
    SetFocus(focused);
    test::MessageSpy focusSpy(focused);
    test::MessageSpy underSpy(under);
    test::MessageSpy frameSpy(frame);
    // The pointer is over one child while the focus is on its sibling, so the result shows which
    // of the two decides.
    const POINT at = test::clientPoint(under, 20, 20);
    test::wheel(at, -2);
    test::pump();
    const auto wheel = focusSpy.recordsOf(WM_MOUSEWHEEL);
    ASSERT_EQ(wheel.size(), 1u);
    // Two notches towards the user are -2 * 120 = -240. The high word alone reads 65296, so it
    // needs the cast to a signed type.
    EXPECT_EQ(static_cast<SHORT>(HIWORD(wheel[0].wParam)), -240);
    EXPECT_EQ(pointOf(wheel[0].lParam).x, at.x) << "screen coordinates";
    EXPECT_EQ(pointOf(wheel[0].lParam).y, at.y);
    EXPECT_TRUE(underSpy.recordsOf(WM_MOUSEWHEEL).empty());
    EXPECT_EQ(frameSpy.recordsOf(WM_MOUSEWHEEL).size(), 1u) << "the default passes it to the parent";
    test::wheel(at, 1, true);
    test::pump();
    const auto sideways = focusSpy.recordsOf(WM_MOUSEHWHEEL);
    ASSERT_EQ(sideways.size(), 1u);
    EXPECT_EQ(static_cast<SHORT>(HIWORD(sideways[0].wParam)), 120);
}

TEST_F(Input, KeysCarryTheirStateAndTranslateIntoCharacters)
{
    HWND window = topLevel();
    // Key state follows the messages as they are handled, so it has to be sampled inside the
    // handler. After the pump both keys are up again.
    SHORT shiftDuringA = 0, leftShiftDuringA = 0, rightShiftDuringA = 0;
    BYTE keyboard[256] = {};
    handlers()[window] = [&](HWND, UINT message, WPARAM wParam, LPARAM, LRESULT&) {
        if (message == WM_KEYDOWN && wParam == 'A') {
            shiftDuringA = GetKeyState(VK_SHIFT);
            leftShiftDuringA = GetKeyState(VK_LSHIFT);
            rightShiftDuringA = GetKeyState(VK_RSHIFT);
            GetKeyboardState(keyboard);
        }
        return false;
    };
    SetFocus(window);
    test::MessageSpy spy(window);
    test::keyDown(VK_SHIFT);
    test::keyDown('A');
    test::keyDown('A'); // auto-repeat
    test::keyUp('A');
    test::keyUp(VK_SHIFT);
    test::pump();
    const auto keys = only(spy, {WM_KEYDOWN, WM_KEYUP, WM_CHAR});
    // Each press of A, the repeat included, is followed by its own WM_CHAR, a capital because
    // Shift is down. Shift itself and the releases produce no characters.
    const std::vector<std::pair<UINT, WPARAM>> expected = {
        {WM_KEYDOWN, VK_SHIFT}, {WM_KEYDOWN, 'A'}, {WM_CHAR, 'A'},      {WM_KEYDOWN, 'A'},
        {WM_CHAR, 'A'},         {WM_KEYUP, 'A'},   {WM_KEYUP, VK_SHIFT}};
    ASSERT_EQ(keys.size(), expected.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].message, expected[i].first) << i;
        EXPECT_EQ(keys[i].wParam, expected[i].second) << i;
    }
    // The high bit of the SHORT means "down", so a held key reads as negative.
    EXPECT_LT(shiftDuringA, 0) << "the state as of the message";
    // The test presses the generic VK_SHIFT; it counts as the left key and leaves the right one
    // up.
    EXPECT_LT(leftShiftDuringA, 0);
    EXPECT_GE(rightShiftDuringA, 0);
    EXPECT_EQ(keyboard[VK_SHIFT] & 0x80, 0x80);
    EXPECT_EQ(keyboard['A'] & 0x80, 0x80);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    // In the expected list, index 1 is the first press of A, index 3 its repeat and index 5 its
    // release.
    const LPARAM firstA = keys[1].lParam;
    EXPECT_EQ(firstA & 0xFFFF, 1) << "repeat count";
    EXPECT_EQ((firstA >> 16) & 0xFF, 0x1E) << "scan code";
    EXPECT_EQ((firstA >> 30) & 1, 0) << "previous state up";
    EXPECT_EQ((keys[3].lParam >> 30) & 1, 1) << "auto-repeat: previous state down";
    // Bits 30 and 31 are both set on a release. The mask also drops any sign extension left by the
    // shift.
    EXPECT_EQ((keys[5].lParam >> 30) & 3, 3) << "key up: previous state and transition";

    spy.clear();
    test::typeText(u"hi!");
    test::pump();
    std::u16string typed;
    for (const auto& r : spy.recordsOf(WM_CHAR))
        typed.push_back(static_cast<char16_t>(r.wParam));
    EXPECT_EQ(typed, u"hi!");
    spy.clear();
    // Text given with the key replaces the usual translation: the key code is 'E', but the single
    // WM_CHAR carries 0xE9.
    test::keyDown('E', u"\u00E9"); // what a display's keymap reports
    test::keyUp('E');
    test::pump();
    ASSERT_EQ(spy.recordsOf(WM_CHAR).size(), 1u);
    EXPECT_EQ(spy.recordsOf(WM_CHAR)[0].wParam, 0xE9u);
}

TEST_F(Input, AltKeysAreSystemKeys)
{
    HWND window = topLevel();
    std::vector<WPARAM> menuCommands;
    // The hook refers to a local vector, so it is removed again before the test ends.
    detail::setMenuHook([&](HWND, WPARAM command, LPARAM) { menuCommands.push_back(command); });
    test::MessageSpy spy(window);
    test::key(VK_F10);
    test::key(VK_MENU);
    test::pump();
    // F10 is a system key even without Alt, so neither key may produce an ordinary WM_KEYDOWN.
    EXPECT_EQ(spy.messages({WM_KEYDOWN, WM_SYSKEYDOWN, WM_SYSKEYUP}),
              (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP}));
    EXPECT_EQ(menuCommands, (std::vector<WPARAM>{SC_KEYMENU, SC_KEYMENU})) << "F10 and Alt alone";
    detail::setMenuHook(nullptr);

    spy.clear();
    test::keyDown(VK_MENU);
    test::key(VK_F4);
    test::keyUp(VK_MENU);
    test::pump();
    // The first record is Alt itself and the second is F4, pressed while Alt is held.
    const auto down = spy.recordsOf(WM_SYSKEYDOWN);
    ASSERT_EQ(down.size(), 2u);
    EXPECT_EQ(down[1].wParam, static_cast<WPARAM>(VK_F4));
    EXPECT_EQ((down[1].lParam >> 29) & 1, 1) << "context code: Alt held";
    // Default handling turns Alt+F4 into SC_CLOSE, that into WM_CLOSE, and that into the window's
    // destruction. The release of Alt therefore comes after the window is gone.
    EXPECT_EQ(spy.messages({WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}),
              (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}));
    EXPECT_EQ(spy.recordsOf(WM_SYSCOMMAND)[0].wParam, SC_CLOSE);
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(Input, AClickOnADisabledOwnerActivatesItsModalWindow)
{
    HWND owner = topLevel(RECT{100, 100, 500, 400});
    HWND modal = make(WS_POPUP | WS_CAPTION | WS_VISIBLE, RECT{200, 200, 400, 300}, owner);
    // Created last, so it is active and the modal window is not. The later change of activation
    // can then only come from the click.
    HWND other = topLevel(RECT{600, 100, 800, 300});
    EnableWindow(owner, FALSE);
    ASSERT_EQ(GetActiveWindow(), other);
    test::MessageSpy spy(owner);
    // The point is near the owner's top left corner, clear of the modal window that covers part of
    // it.
    test::click(test::clientPoint(owner, 20, 20));
    test::pump();
    EXPECT_TRUE(spy.messages({WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEACTIVATE, WM_LBUTTONDOWN, WM_LBUTTONUP,
                              WM_MOUSEMOVE})
                    .empty())
        << "the disabled window gets no input";
    EXPECT_EQ(GetActiveWindow(), modal);
}

TEST_F(Input, AProcedureMayDestroyItsWindowInsideAClick)
{
    HWND frame = topLevel(RECT{100, 100, 500, 400});
    HWND doomed = child(frame, RECT{10, 10, 110, 110}, WS_CHILD | WS_VISIBLE, 0, kFrameClass,
                        [](HWND window, UINT message, WPARAM, LPARAM, LRESULT& result) {
                            if (message != WM_LBUTTONDOWN)
                                return false;
                            // The handle is dead after this line. Returning true with a result
                            // ends the handling here, so the default doesn't go on with a
                            // destroyed window.
                            DestroyWindow(window);
                            result = 0;
                            return true;
                        });
    test::MessageSpy spy(doomed);
    test::click(test::clientPoint(doomed, 5, 5));
    EXPECT_NO_THROW(test::pump());
    EXPECT_FALSE(IsWindow(doomed));
    // The click's release was injected before the pump, but its target is gone by the time it is
    // handled, so WM_NCDESTROY must be the last message seen.
    EXPECT_EQ(spy.messages({WM_LBUTTONDOWN, WM_NCDESTROY, WM_LBUTTONUP}),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_NCDESTROY}));
    EXPECT_TRUE(IsWindow(frame));
}
