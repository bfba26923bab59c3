// Gestures from frames of contacts: zoom, pan, rotate, two-finger tap and
// press and tap, each sequence framed by GID_BEGIN and GID_END; the gesture
// configuration of windows.

#include "user32/touch/Touch.h"

#include "base/FailureSwitches.h"
#include "user32/WindowManager.h"
#include "winapi/test/Harness.h"
#include "winapi/user32.h"

#include <cmath>
#include <map>
#include <mutex>
#include <numbers>

namespace winapi::detail {

namespace {

// Turns successive contact frames of a window into WM_GESTURE messages. recognizeGestures keeps
// one Session between frames: a frame without a lifted contact goes to track, which measures
// against a stored reference, while a frame with a lift may become a tap, then ends the running
// gesture and takes a new reference. Both paths open the sequence through begin and wrap their
// data in a handle through send. Once no contact is down, GID_END closes a sequence that was begun
// and the session is reset. SetGestureConfig edits the per-window Wants that the next frame reads.
constexpr double kMoveThreshold = 8.0;  // pixels before a pan or zoom starts
constexpr double kTurnThreshold = 0.15; // radians before a rotation starts
constexpr double kTapSlop = 4.0;        // pixels a tap may move
constexpr DWORD kTapMilliseconds = 500; // longest two-finger tap

// The initial values apply to a window without a configuration: rotation and the two-finger tap
// have to be asked for.
struct Wants {
    bool zoom = true;
    bool pan = true;
    bool rotate = false;
    bool twoFingerTap = false;
    bool pressAndTap = true;
};

// The gesture sequence of the current contacts.
struct Session {
    HWND window = nullptr;
    bool begun = false;
    DWORD gesture = 0; // in progress, 0 for none
    DWORD startTime = 0;
    std::size_t mostContacts = 0;
    // Sticky for the session: a contact that strayed beyond kTapSlop and came back still rules out
    // a tap.
    bool moved = false;
    bool tapped = false;
    // The reference the current gesture is measured from, and its last values.
    double startDistance = 0;
    double startAngle = 0;
    POINT startCentre{};
    POINT location{};
    ULONGLONG arguments = 0;
    std::size_t referenceCount = 0;
};

// Guards the two maps below. It is not recursive, so it must not be held while a message is sent:
// the handler may call SetGestureConfig.
std::mutex g_mutex;
std::map<HWND, Wants> g_wants;
std::map<HWND, std::vector<GESTURECONFIG>> g_configs; // the last accepted call's records
Session g_session;
DWORD g_instance = 0;
DWORD g_sequence = 0;

// Returns a copy, so the lock is gone before any message goes out; a change made by a handler
// therefore counts from the next frame. Uses find so that a lookup adds no entry.
Wants wantsOf(HWND window)
{
    std::lock_guard lock(g_mutex);
    auto it = g_wants.find(window);
    return it == g_wants.end() ? Wants{} : it->second;
}

double distanceOf(POINT a, POINT b)
{
    return std::hypot(static_cast<double>(b.x - a.x), static_cast<double>(b.y - a.y));
}

// Counter-clockwise on the screen is positive.
double angleOf(POINT a, POINT b)
{
    // Screen y grows downwards, hence a.y - b.y: from (0,0) to (0,-10), straight up, gives
    // atan2(10, 0), a quarter turn of about +1.57.
    return std::atan2(static_cast<double>(a.y - b.y), static_cast<double>(b.x - a.x));
}

POINT centreOf(POINT a, POINT b)
{
    return POINT{(a.x + b.x) / 2, (a.y + b.y) / 2};
}

POINTS shortPoint(POINT p)
{
    return POINTS{static_cast<SHORT>(p.x), static_cast<SHORT>(p.y)};
}

// Sends synchronously, so the handle has to live only for this call. The instance number stays the
// same through a sequence, while the sequence number rises with each message.
void send(HWND window, DWORD id, DWORD flags, POINT location, ULONGLONG arguments)
{
    GESTUREINFO info{};
    info.cbSize = sizeof info;
    info.dwFlags = flags;
    info.dwID = id;
    info.hwndTarget = window;
    info.ptsLocation = shortPoint(location);
    info.dwInstanceID = g_instance;
    info.dwSequenceID = ++g_sequence;
    info.ullArguments = arguments;
    HGESTUREINFO handle = makeGestureInfo(info);
    SendMessageW(window, WM_GESTURE, id, reinterpret_cast<LPARAM>(handle));
    // Asks first because the handler or the default processing may have closed it, and a second
    // close would set ERROR_INVALID_HANDLE.
    if (gestureHandleOpen(handle))
        CloseGestureInfoHandle(handle); // single-use: gone after the message in any case
}

// Does nothing after the first call of a session, so callers can put it before any send. The new
// instance number must be set before the notification, which carries it.
void begin(Session& s, POINT location)
{
    if (s.begun)
        return;
    s.begun = true;
    ++g_instance;
    GESTURENOTIFYSTRUCT notify{sizeof notify, 0, s.window, shortPoint(location), g_instance};
    SendMessageW(s.window, WM_GESTURENOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
    // The notification handler may have destroyed the window.
    if (IsWindow(s.window))
        send(s.window, GID_BEGIN, GF_BEGIN, location, 0);
}

// Repeats the last location and arguments, since the contacts may already have changed. Without a
// gesture in progress it sends nothing.
void endGesture(Session& s)
{
    if (s.gesture && IsWindow(s.window))
        send(s.window, s.gesture, GF_END, s.location, s.arguments);
    s.gesture = 0;
}

void reference(Session& s, const std::vector<POINT>& points)
{
    s.referenceCount = points.size();
    if (points.size() >= 2) {
        s.startDistance = distanceOf(points[0], points[1]);
        s.startAngle = angleOf(points[0], points[1]);
        s.startCentre = centreOf(points[0], points[1]);
    } else if (!points.empty()) {
        s.startCentre = points[0];
    }
}

// Starts or continues the gesture the current points make.
void track(Session& s, const std::vector<POINT>& points, const Wants& wants)
{
    // A changed number of contacts moves the centre without any finger moving: one at (100,100)
    // joined by one at (200,100) shifts it 50 pixels, well over the pan threshold. So this frame
    // only sets a new reference.
    if (points.size() != s.referenceCount) {
        endGesture(s);
        reference(s, points);
        return;
    }
    if (points.size() == 2) {
        const double distance = distanceOf(points[0], points[1]);
        double turn = angleOf(points[0], points[1]) - s.startAngle;
        // Angles jump at half a turn: from 3.1 to -3.1 the difference is -6.2, which becomes about
        // 0.08 here instead of passing for a large rotation.
        while (turn > std::numbers::pi)
            turn -= 2 * std::numbers::pi;
        while (turn < -std::numbers::pi)
            turn += 2 * std::numbers::pi;
        const POINT centre = centreOf(points[0], points[1]);
        const double shift = distanceOf(centre, s.startCentre);
        DWORD gesture = s.gesture;
        // The choice is made once and then kept until the number of contacts changes. Zoom is
        // tested first: if the distance grows from 100 to 110 it wins, even when the centre has
        // moved 20 pixels too.
        if (!gesture) {
            if (wants.zoom && std::abs(distance - s.startDistance) > kMoveThreshold)
                gesture = GID_ZOOM;
            else if (wants.rotate && std::abs(turn) > kTurnThreshold)
                gesture = GID_ROTATE;
            else if (wants.pan && shift > kMoveThreshold)
                gesture = GID_PAN;
        }
        if (!gesture)
            return;
        s.location = centre;
        s.arguments = gesture == GID_ZOOM || gesture == GID_PAN
                          ? static_cast<ULONGLONG>(std::lround(distance))
                          : GID_ROTATE_ANGLE_TO_ARGUMENT(turn);
        // Must be read before s.gesture is set, or GF_BEGIN would never be sent.
        const bool first = s.gesture == 0;
        s.gesture = gesture;
        begin(s, centre);
        send(s.window, gesture, first ? GF_BEGIN : 0, s.location, s.arguments);
    } else if (points.size() == 1 && wants.pan) {
        // The threshold only holds back the start; a running pan also reports positions close to
        // the reference.
        if (!s.gesture && distanceOf(points[0], s.startCentre) <= kMoveThreshold)
            return;
        const bool first = s.gesture == 0;
        s.gesture = GID_PAN;
        s.location = points[0];
        s.arguments = 0;
        begin(s, points[0]);
        send(s.window, GID_PAN, first ? GF_BEGIN : 0, s.location, 0);
    }
}

// A gesture of one step: a GF_BEGIN and a GF_END message.
void tap(Session& s, DWORD id, POINT location, ULONGLONG arguments)
{
    endGesture(s);
    begin(s, location);
    send(s.window, id, GF_BEGIN, location, arguments);
    send(s.window, id, GF_END, location, arguments);
}

} // namespace

void recognizeGestures(HWND window, const std::vector<Contact>& contacts, DWORD time)
{
    Session& s = g_session;
    if (s.window != window) {
        s = Session{};
        s.window = window;
        s.startTime = time;
    }
    const Wants wants = wantsOf(window);
    std::vector<POINT> down;
    std::size_t ups = 0;
    for (const Contact& c : contacts) {
        if (distanceOf(c.point, c.downAt) > kTapSlop)
            s.moved = true;
        if (c.change == ContactChange::Up)
            ++ups;
        else
            down.push_back(c.point);
    }
    s.mostContacts = std::max(s.mostContacts, contacts.size());
    if (ups == 0) {
        track(s, down, wants);
    } else {
        // At most one tap per session: tapped stays set until all contacts are up.
        if (contacts.size() == 2 && !s.moved && !s.tapped) {
            // The contact still down is the held one. If both went up, contacts[1] counts as held,
            // which makes no difference to a centre or a distance.
            const Contact& held = contacts[0].change == ContactChange::Up ? contacts[1] : contacts[0];
            const Contact& other = &held == &contacts[0] ? contacts[1] : contacts[0];
            // Unsigned subtraction, so the elapsed time stays right when the tick count wraps
            // around to zero.
            if (ups == 2 && wants.twoFingerTap && time - s.startTime <= kTapMilliseconds) {
                tap(s, GID_TWOFINGERTAP, centreOf(held.point, other.point),
                    static_cast<ULONGLONG>(std::lround(distanceOf(held.point, other.point))));
                s.tapped = true;
            } else if (ups == 1 && wants.pressAndTap) {
                // Offset of the tapping finger, x in the low word and y in the next. Held at
                // (100,100) with a tap at (90,120) gives (-10,20), packed as 65526 | 20 << 16. The
                // USHORT casts keep the sign of x from filling the upper bits.
                const POINTS offset{static_cast<SHORT>(other.point.x - held.point.x),
                                    static_cast<SHORT>(other.point.y - held.point.y)};
                tap(s, GID_PRESSANDTAP, held.point,
                    static_cast<ULONGLONG>(static_cast<USHORT>(offset.x)) |
                        (static_cast<ULONGLONG>(static_cast<USHORT>(offset.y)) << 16));
                s.tapped = true;
            }
        }
        endGesture(s);
        // The remaining contacts start afresh, so a gesture they go on to make is measured from
        // here.
        reference(s, down);
    }
    if (down.empty()) {
        if (s.begun && IsWindow(window))
            send(window, GID_END, GF_END, contacts.empty() ? POINT{} : contacts.back().point, 0);
        // Also clears the window, so the next frame takes a new start time even for the same
        // window.
        s = Session{};
    }
}

// Drops the session without sending GF_END or GID_END. The instance and sequence counters run on.
void forgetGestures()
{
    g_session = Session{};
    std::lock_guard lock(g_mutex);
    g_wants.clear();
    g_configs.clear();
}

} // namespace winapi::detail

namespace winapi {

using namespace detail;

BOOL SetGestureConfig(HWND window, DWORD reserved, UINT count, GESTURECONFIG* configs, UINT size)
{
    noteCall("SetGestureConfig", count);
    if (!IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // A null array is accepted when count is zero; the wants then keep their values.
    if (reserved != 0 || size != sizeof(GESTURECONFIG) || (count && !configs)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard lock(g_mutex);
    // Starts from the defaults on the first call; later calls build on what earlier ones set.
    Wants& wants = g_wants[window];
    for (UINT i = 0; i < count; ++i) {
        const GESTURECONFIG& c = configs[i];
        // A bit in neither mask leaves the setting alone; a bit in both ends up blocked, because
        // dwBlock is applied last.
        auto apply = [&c](bool& want, DWORD bit) {
            if (c.dwWant & bit)
                want = true;
            if (c.dwBlock & bit)
                want = false;
        };
        switch (c.dwID) {
        // An ID of zero addresses all five gestures through the one GC_ALLGESTURES bit.
        case 0:
            for (bool* w : {&wants.zoom, &wants.pan, &wants.rotate, &wants.twoFingerTap, &wants.pressAndTap})
                apply(*w, GC_ALLGESTURES);
            break;
        case GID_ZOOM:
            apply(wants.zoom, GC_ZOOM);
            break;
        case GID_PAN:
            apply(wants.pan, GC_PAN);
            break;
        case GID_ROTATE:
            apply(wants.rotate, GC_ROTATE);
            break;
        case GID_TWOFINGERTAP:
            apply(wants.twoFingerTap, GC_TWOFINGERTAP);
            break;
        case GID_PRESSANDTAP:
            apply(wants.pressAndTap, GC_PRESSANDTAP);
            break;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    }
    // Reached only when no record had an unknown ID. Replaces the previous records instead of
    // adding to them.
    g_configs[window].assign(configs, configs + count);
    return TRUE;
}

} // namespace winapi

namespace winapi::test {

// Gives a copy, empty for a window without an accepted call.
std::vector<GESTURECONFIG> lastGestureConfig(HWND window)
{
    std::lock_guard lock(detail::g_mutex);
    auto it = detail::g_configs.find(window);
    return it == detail::g_configs.end() ? std::vector<GESTURECONFIG>{} : it->second;
}

} // namespace winapi::test
