/*
 * Feeds simulated contacts to windows and checks the gesture and touch messages that come out.
 * Contacts are queued with touchDown, touchMove and touchUp, and a pump then delivers them, so
 * what is queued between two pumps forms one frame. The fixture's window records the gestures it
 * receives as steps, which the tests compare in order of arrival; other windows install handlers
 * of their own. Time comes from a variable in the fixture, so a test decides how long a touch
 * lasts. Later tests cover the harness itself: handle counts, forced failures, hidden exports and
 * the call log.
 */
#include "WindowsTests.h"

#include "winapi/kernel32.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

using namespace windowstest;

namespace {

// One received message, copied out while its handle is still open. For WM_GESTURENOTIFY just the
// message number is set.
struct Step {
    UINT message;
    DWORD id;
    DWORD flags;
    ULONGLONG arguments;
    HWND target;
    POINTS location;
};

class TouchTest : public WindowsTest {
protected:
    void SetUp() override
    {
        WindowsTest::SetUp();
        // The clock reads the fixture's variable, so time stands still unless a test changes it.
        // The lambda holds this and must not be called after the fixture is gone.
        test::setClock([this] { return now; });
        window = topLevel(RECT{100, 100, 500, 400}, WS_OVERLAPPEDWINDOW | WS_VISIBLE, recorder());
        // Delivers the messages caused by creating the window before a test starts to send
        // contacts.
        test::pump();
    }

    // Makes the handler for the main window. Returning false passes the message on to default
    // processing; returning true ends it with the given result.
    Handler recorder()
    {
        return [this](HWND, UINT message, WPARAM, LPARAM lParam, LRESULT& result) {
            if (message == WM_GESTURENOTIFY) {
                steps.push_back(Step{message, 0, 0, 0, nullptr, {}});
                return false;
            }
            if (message != WM_GESTURE)
                return false;
            GESTUREINFO info{};
            // The size must be set first, as the call uses it to check the record.
            info.cbSize = sizeof info;
            EXPECT_TRUE(GetGestureInfo(reinterpret_cast<HGESTUREINFO>(lParam), &info));
            steps.push_back(
                Step{message, info.dwID, info.dwFlags, info.ullArguments, info.hwndTarget, info.ptsLocation});
            // The message is reported as handled, so default processing will not free the handle
            // and it has to be closed here.
            CloseGestureInfoHandle(reinterpret_cast<HGESTUREINFO>(lParam));
            result = 0;
            return true;
        };
    }

    // Keeps the order of arrival, so front() and back() of the result are the first and last
    // message of that gesture.
    std::vector<Step> gestures(DWORD id) const
    {
        std::vector<Step> of;
        for (const Step& s : steps)
            if (s.message == WM_GESTURE && s.id == id)
                of.push_back(s);
        return of;
    }

    void want(DWORD id)
    {
        // The second field lists what to turn on and the third what to turn off. Rotation and the
        // two-finger tap stay silent in these tests until they are turned on this way.
        GESTURECONFIG config{id, 1, 0};
        ASSERT_TRUE(SetGestureConfig(window, 0, 1, &config, sizeof config));
    }

    // Both contacts in one frame each call.
    void twoContacts(POINT a, POINT b, bool down = false)
    {
        if (down) {
            test::touchDown(1, a.x, a.y);
            test::touchDown(2, b.x, b.y);
        } else {
            test::touchMove(1, a.x, a.y);
            test::touchMove(2, b.x, b.y);
        }
        test::pump();
    }
    void liftBoth()
    {
        test::touchUp(1);
        test::touchUp(2);
        test::pump();
    }

    // The time served to the code under test; a test adds to it to let time pass.
    std::uint64_t now = 1000;
    HWND window = nullptr;
    std::vector<Step> steps;
};

} // namespace

TEST_F(TouchTest, ContactsMovingApartZoom)
{
    twoContacts({250, 250}, {350, 250}, true);
    // Each round moves both contacts 5 outward, so the distance grows from 100 to 200 while the
    // midpoint stays at (300, 250).
    for (int k = 1; k <= 10; ++k)
        twoContacts({250 - 5 * k, 250}, {350 + 5 * k, 250});
    liftBoth();

    ASSERT_GE(steps.size(), 5u);
    // The order is fixed: the notification, GID_BEGIN, the zoom messages, then GID_END. The size
    // check above keeps the indexing valid.
    EXPECT_EQ(steps[0].message, WM_GESTURENOTIFY);
    EXPECT_EQ(steps[1].id, GID_BEGIN);
    EXPECT_EQ(steps[1].flags, GF_BEGIN);
    EXPECT_EQ(steps.back().id, GID_END);
    EXPECT_EQ(steps.back().flags, GF_END);
    const std::vector<Step> zooms = gestures(GID_ZOOM);
    ASSERT_GE(zooms.size(), 3u);
    EXPECT_EQ(zooms.front().flags, GF_BEGIN);
    EXPECT_EQ(zooms.back().flags, GF_END);
    // The first and last zoom messages carry the begin and end flags, so the loop looks at those
    // between them, whose distance must grow strictly.
    for (std::size_t i = 1; i + 1 < zooms.size(); ++i) {
        EXPECT_EQ(zooms[i].flags, 0u);
        EXPECT_GT(zooms[i].arguments, zooms[i - 1].arguments);
    }
    // The argument is the distance between the contacts: 400 - 200 = 200. The location is their
    // midpoint.
    EXPECT_EQ(zooms.back().arguments, 200u);
    EXPECT_EQ(zooms.back().location.x, 300);
    EXPECT_EQ(zooms.back().location.y, 250);
    EXPECT_EQ(zooms.back().target, window);
    EXPECT_TRUE(gestures(GID_ROTATE).empty());
}

TEST_F(TouchTest, QuarterTurnRotatesWhenWanted)
{
    want(GID_ROTATE);
    const double r = 50;
    // Places the contacts at opposite ends of a line of length 100 around (300, 250). Screen y
    // grows downward, so dy is subtracted for contact 2 and a growing angle turns
    // counter-clockwise: at 90 degrees it sits at (300, 200).
    auto at = [&](double angle, bool down) {
        const auto dx = static_cast<LONG>(std::lround(r * std::cos(angle)));
        const auto dy = static_cast<LONG>(std::lround(r * std::sin(angle)));
        twoContacts({300 - dx, 250 + dy}, {300 + dx, 250 - dy}, down);
    };
    at(0, true);
    // Ten steps of 9 degrees make the quarter turn.
    for (int k = 1; k <= 10; ++k)
        at(std::numbers::pi / 2 * k / 10, false);
    liftBoth();
    const std::vector<Step> turns = gestures(GID_ROTATE);
    ASSERT_GE(turns.size(), 2u);
    EXPECT_EQ(turns.front().flags, GF_BEGIN);
    EXPECT_EQ(turns.back().flags, GF_END);
    EXPECT_EQ(turns.back().arguments, GID_ROTATE_ANGLE_TO_ARGUMENT(std::numbers::pi / 2));
    // The angle range from -2π to 2π is mapped onto 0 to 65535: (π/2 + 2π) / 4π is 0.625, and
    // 0.625 * 65535 is 40959 after rounding down.
    EXPECT_EQ(turns.back().arguments, 40959u);
    // The distance between the contacts stays about 100 throughout, so no zoom may be reported.
    EXPECT_TRUE(gestures(GID_ZOOM).empty());
}

TEST_F(TouchTest, OneContactPansAndTapsNeedTheirConfiguration)
{
    test::touchDown(1, 200, 200);
    test::pump();
    for (int k = 1; k <= 5; ++k) {
        test::touchMove(1, 200 + 10 * k, 200);
        test::pump();
    }
    test::touchUp(1);
    test::pump();
    const std::vector<Step> pans = gestures(GID_PAN);
    ASSERT_GE(pans.size(), 2u);
    // Five moves of 10 from x = 200 end at 250, and the last pan message must report that point.
    EXPECT_EQ(pans.back().location.x, 250);

    // A short two-contact touch: nothing until wanted.
    steps.clear();
    twoContacts({250, 250}, {300, 250}, true);
    liftBoth();
    EXPECT_TRUE(gestures(GID_TWOFINGERTAP).empty());
    want(GID_TWOFINGERTAP);
    twoContacts({250, 250}, {300, 250}, true);
    // Lets a little time pass between touching and lifting, short enough for the touch still to
    // count as a tap.
    now += 100;
    liftBoth();
    const std::vector<Step> taps = gestures(GID_TWOFINGERTAP);
    // A tap has no course to follow, so it consists of just a begin and an end message.
    ASSERT_EQ(taps.size(), 2u);
    EXPECT_EQ(taps[0].flags, GF_BEGIN);
    EXPECT_EQ(taps[1].flags, GF_END);

    // A hold plus a tap.
    steps.clear();
    // The first contact gets a pump of its own so that it is already down when the second arrives;
    // that sets this apart from a two-finger tap.
    test::touchDown(1, 200, 200);
    test::pump();
    test::touchDown(2, 240, 210);
    test::pump();
    test::touchUp(2);
    test::pump();
    test::touchUp(1);
    test::pump();
    const std::vector<Step> pressTaps = gestures(GID_PRESSANDTAP);
    ASSERT_EQ(pressTaps.size(), 2u);
    // The argument packs the offset of the tap from the held contact: x 240 - 200 = 40 in the low
    // word, y 210 - 200 = 10 in the high word.
    EXPECT_EQ(pressTaps[0].arguments, 40u | (10u << 16));
    EXPECT_EQ(steps.back().id, GID_END);
}

TEST_F(TouchTest, UnhandledGesturesGoToTheParent)
{
    // The child covers both contacts and has no recorder, so the steps can only come from the
    // parent that receives the message next.
    HWND inner = child(window, RECT{50, 50, 350, 250});
    twoContacts({250, 250}, {350, 250}, true);
    twoContacts({230, 250}, {370, 250});
    liftBoth();
    const std::vector<Step> zooms = gestures(GID_ZOOM);
    ASSERT_FALSE(zooms.empty());
    // The target still names the child under the contacts, not the parent that handled the
    // message.
    EXPECT_EQ(zooms.front().target, inner);
}

TEST_F(TouchTest, TouchWindowsGetFramesOfContacts)
{
    HWND pad = topLevel(RECT{600, 100, 900, 400});
    ASSERT_TRUE(RegisterTouchWindow(pad, 0));
    // Starts at a value other than the expected 0, so that the check shows the call wrote it.
    ULONG flags = 99;
    EXPECT_TRUE(IsTouchWindow(pad, &flags));
    EXPECT_EQ(flags, 0u);
    std::vector<std::vector<TOUCHINPUT>> frames;
    HTOUCHINPUT kept = nullptr;
    handlers()[pad] = [&](HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT&) {
        if (message != WM_TOUCH)
            return false;
        auto handle = reinterpret_cast<HTOUCHINPUT>(lParam);
        // The low word of wParam is the number of contacts in the frame.
        std::vector<TOUCHINPUT> inputs(LOWORD(wParam));
        TOUCHINPUT one{};
        SetLastError(0);
        // A wrong record size must fail without using up the handle, since the correct call after
        // it still has to succeed.
        EXPECT_FALSE(GetTouchInputInfo(handle, 1, &one, sizeof(TOUCHINPUT) - 4));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
        EXPECT_TRUE(
            GetTouchInputInfo(handle, static_cast<UINT>(inputs.size()), inputs.data(), sizeof(TOUCHINPUT)));
        frames.push_back(inputs);
        // Kept so that the test can try the handle again once the message is done.
        kept = handle;
        return false; // DefWindowProcW frees the handle
    };
    // Three pumps make three frames: both contacts down, one moved, both lifted.
    test::touchDown(7, 650, 150);
    test::touchDown(8, 700, 180);
    test::pump();
    test::touchMove(8, 710, 190);
    test::pump();
    test::touchUp(7);
    test::touchUp(8);
    test::pump();
    ASSERT_EQ(frames.size(), 3u);
    ASSERT_EQ(frames[0].size(), 2u);
    // The mask picks out the two flags of interest. The first contact down is the primary one; the
    // second must not carry that flag.
    EXPECT_EQ(frames[0][0].dwFlags & (TOUCHEVENTF_DOWN | TOUCHEVENTF_PRIMARY),
              TOUCHEVENTF_DOWN | TOUCHEVENTF_PRIMARY);
    EXPECT_EQ(frames[0][1].dwFlags & (TOUCHEVENTF_DOWN | TOUCHEVENTF_PRIMARY), TOUCHEVENTF_DOWN);
    // Touch coordinates are in hundredths of a pixel, so 650 becomes 65000.
    EXPECT_EQ(frames[0][0].x, 65000);
    EXPECT_EQ(frames[0][0].y, 15000);
    EXPECT_EQ(frames[0][0].dwID, 7u);
    // Contact 8 is still the second entry although it alone moved: contact 7 is down and stays in
    // the frame.
    EXPECT_EQ(frames[1][1].dwFlags & TOUCHEVENTF_MOVE, TOUCHEVENTF_MOVE);
    EXPECT_EQ(frames[1][1].x, 71000);
    EXPECT_EQ(frames[2][0].dwFlags & TOUCHEVENTF_UP, TOUCHEVENTF_UP);
    EXPECT_TRUE(steps.empty()); // no gestures for a touch window
    TOUCHINPUT stale{};
    SetLastError(0);
    // Default processing freed the handle when the message ended, so reading through it now must
    // fail.
    EXPECT_FALSE(GetTouchInputInfo(kept, 1, &stale, sizeof stale));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(UnregisterTouchWindow(pad));
    EXPECT_FALSE(IsTouchWindow(pad, nullptr));
}

TEST_F(TouchTest, AtMostSixteenContactsAreTracked)
{
    for (DWORD id = 1; id <= 16; ++id)
        EXPECT_TRUE(test::touchDown(id, 150 + static_cast<int>(id), 150));
    // The seventeenth contact is refused while sixteen are down. So are a second down for an id in
    // use and a move for an id that never went down.
    EXPECT_FALSE(test::touchDown(17, 200, 200));
    EXPECT_FALSE(test::touchDown(3, 200, 200)); // already down
    EXPECT_FALSE(test::touchMove(40, 200, 200));
    for (DWORD id = 1; id <= 16; ++id)
        test::touchUp(id);
    test::pump();
    // Lifting the contacts and pumping frees their places, so the id refused before is now
    // accepted.
    EXPECT_TRUE(test::touchDown(17, 200, 200));
    test::touchUp(17);
    test::pump();
}

TEST_F(TouchTest, ExportsAreLookedUpByNameAndCanBeSwitchedOff)
{
    const char* names[] = {"RegisterTouchWindow", "GetTouchInputInfo",      "CloseTouchInputHandle",
                           "GetGestureInfo",      "CloseGestureInfoHandle", "SetGestureConfig"};
    HMODULE user32 = LoadLibraryW(u"User32.dll");
    ASSERT_NE(user32, nullptr);
    for (const char* name : names)
        EXPECT_NE(GetProcAddress(user32, name), nullptr) << name;
    // Hides one export from lookup by name, so code that probes for it sees an older system. Other
    // names in the module remain available.
    test::setExportAvailable("user32.dll", "GetTouchInputInfo", false);
    EXPECT_EQ(GetProcAddress(LoadLibraryW(u"User32.dll"), "GetTouchInputInfo"), nullptr);
    EXPECT_NE(GetProcAddress(user32, "SetGestureConfig"), nullptr);
    GESTURECONFIG config{GID_ZOOM, 1, 0};
    // The second argument is reserved and must be 0, and the size must be exactly that of
    // GESTURECONFIG, which 16 is not.
    EXPECT_FALSE(SetGestureConfig(window, 1, 1, &config, sizeof config));
    EXPECT_FALSE(SetGestureConfig(window, 0, 1, &config, 16));
}

TEST_F(TouchTest, RecordsSentThroughTheHarnessAndTheirHandles)
{
    HWND pad = topLevel(RECT{600, 100, 900, 400});
    // -1 is no possible count, so it would show that the handler never ran.
    int openInHandler = -1;
    BOOL read = FALSE;
    TOUCHINPUT seen{};
    GESTUREINFO gesture{};
    handlers()[pad] = [&](HWND, UINT message, WPARAM, LPARAM lParam, LRESULT& result) {
        // Counted while the message is being delivered, when its own handle should be the one
        // open.
        openInHandler = test::openTouchHandles();
        if (message == WM_TOUCH) {
            read = GetTouchInputInfo(reinterpret_cast<HTOUCHINPUT>(lParam), 1, &seen, sizeof seen);
            result = 5;
            return true; // kept open: the harness frees it
        }
        if (message == WM_GESTURE) {
            gesture.cbSize = sizeof gesture;
            read = GetGestureInfo(reinterpret_cast<HGESTUREINFO>(lParam), &gesture);
            result = 6;
            return true;
        }
        return false;
    };
    TOUCHINPUT input{};
    input.x = 12345;
    input.dwID = 9;
    input.dwFlags = TOUCHEVENTF_MOVE;
    // The send returns the handler's result. The handler left the handle open, so the count is 1
    // inside it and back to 0 after the send.
    EXPECT_EQ(test::sendTouchInput(pad, {input}), 5);
    EXPECT_TRUE(read);
    EXPECT_EQ(seen.x, 12345);
    EXPECT_EQ(seen.dwID, 9u);
    EXPECT_EQ(openInHandler, 1);
    EXPECT_EQ(test::openTouchHandles(), 0);

    GESTUREINFO info{sizeof(GESTUREINFO), GF_BEGIN, GID_ROTATE, pad, {30, 40}, 0, 0, 32767, 0};
    EXPECT_EQ(test::sendGesture(pad, info), 6);
    EXPECT_TRUE(read);
    EXPECT_EQ(gesture.ullArguments, 32767u);
    EXPECT_EQ(gesture.ptsLocation.y, 40);
    EXPECT_EQ(test::openTouchHandles(), 0);

    // The failure switch: the call fails, the handle stays until closed.
    test::failCall("GetTouchInputInfo", ERROR_INVALID_HANDLE);
    SetLastError(0);
    test::sendTouchInput(pad, {input});
    // The earlier message set this to TRUE, so FALSE shows that the handler ran again and its read
    // failed. The error code must still be there after the send has returned and freed the handle.
    EXPECT_FALSE(read);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(openInHandler, 1);
    EXPECT_EQ(test::openTouchHandles(), 0);
}

TEST_F(TouchTest, TheLastAcceptedGestureConfigurationIsKept)
{
    // Records calls to the named functions from here on, so it is created before the first of
    // them.
    test::CallLog log({"SetGestureConfig", "RegisterTouchWindow"});
    EXPECT_TRUE(test::lastGestureConfig(window).empty());
    GESTURECONFIG configs[] = {{GID_ZOOM, GC_ZOOM, 0}, {GID_PAN, 6, 24}};
    ASSERT_TRUE(SetGestureConfig(window, 0, 2, configs, sizeof(GESTURECONFIG)));
    std::vector<GESTURECONFIG> kept = test::lastGestureConfig(window);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[1].dwID, GID_PAN);
    EXPECT_EQ(kept[1].dwWant, 6u);
    EXPECT_EQ(kept[1].dwBlock, 24u);
    // 99 is no gesture id, so the call is refused and the two entries accepted earlier stay in
    // force.
    GESTURECONFIG bad{99, 1, 0};
    EXPECT_FALSE(SetGestureConfig(window, 0, 1, &bad, sizeof bad));
    EXPECT_EQ(test::lastGestureConfig(window).size(), 2u);
    EXPECT_TRUE(RegisterTouchWindow(window, TWF_WANTPALM));
    std::vector<std::pair<std::string, long long>> calls;
    for (const test::CallLog::Call& call : log.take())
        calls.emplace_back(call.function, call.argument);
    // The refused call is logged as well. The number beside SetGestureConfig is its count of
    // entries, 2 and then 1; beside RegisterTouchWindow it is the flags.
    EXPECT_EQ(calls,
              (std::vector<std::pair<std::string, long long>>{
                  {"SetGestureConfig", 2}, {"SetGestureConfig", 1}, {"RegisterTouchWindow", TWF_WANTPALM}}));
}
