// The core window's touch and gesture handlers.

#include "orvo/gui/NotifySnapshot.h"
#include "orvo/gui/win32/CCoreWindow.h"
#include "orvo/gui/win32/TouchEvents.h"
#include "winapi/kernel32.h"

#include <type_traits>
#include <vector>

namespace orvo::gui::win32 {

namespace {

constexpr std::int32_t kRecognizerHistory = 10;
// Single-finger vertical and horizontal pan; no gutter, no inertia.
constexpr winapi::DWORD kPanWant = 6;
constexpr winapi::DWORD kPanBlock = 24;

// Maps the 16-bit argument of a rotate gesture linearly onto -2π to 2π radians: 0 gives about
// -6.283, and 65535 gives 4π - 2π, about 6.283.
double rotationAngle(std::uint32_t argument)
{
    return argument / 65535.0 * 4.0 * 3.14159265 - 6.2831853;
}

} // namespace

void CCoreWindow::loadTouchFunctions()
{
    m_touchFunctions = {};
    winapi::HMODULE user32 = winapi::LoadLibraryW(u"User32.dll");
    if (!user32) {
        return;
    }
    // The parameter is a reference to the member, so its type has to lose the reference before it
    // can serve as the pointer type to cast to.
    auto lookup = [user32](auto& function, const char* name) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
            winapi::GetProcAddress(user32, name));
    };
    lookup(m_touchFunctions.getTouchInputInfo, "GetTouchInputInfo");
    lookup(m_touchFunctions.closeTouchInputHandle, "CloseTouchInputHandle");
    lookup(m_touchFunctions.registerTouchWindow, "RegisterTouchWindow");
    lookup(m_touchFunctions.getGestureInfo, "GetGestureInfo");
    lookup(m_touchFunctions.closeGestureInfoHandle, "CloseGestureInfoHandle");
    lookup(m_touchFunctions.setGestureConfig, "SetGestureConfig");
}

void CCoreWindow::registerTouchWindow()
{
    // Does nothing until the export, the native window and at least one touch listener are all
    // there. It therefore has to run again when the last of them arrives, whether that is the
    // window or the listener.
    if (m_touchFunctions.registerTouchWindow && m_window && m_touchListeners.getCount() > 0) {
        m_touchFunctions.registerTouchWindow(m_window, 0);
    }
}

// Turns one touch message into one event and drives the listener sequence: touchesBegan on the
// first message, touchesMoved while a finger is down, and touchesEnded once all reported touches
// are up. The first message also gets a moved or ended call right after began.
bool CCoreWindow::onTouch(winapi::LRESULT*, winapi::WPARAM wParam, winapi::LPARAM lParam)
{
    using namespace winapi;
    // Both functions are required up front, because a handle that is read here must also be closed
    // here.
    if (!m_touchFunctions.getTouchInputInfo || !m_touchFunctions.closeTouchInputHandle) {
        return false;
    }
    auto handle = reinterpret_cast<HTOUCHINPUT>(lParam);
    P<CTouchEvent> event = createObject<CTouchEvent>();
    // Stays true only if every touch added to the event is an up.
    bool allUp = true;
    {
        // At most 65,535 records, freed on leaving the block.
        const UINT count = LOWORD(wParam);
        std::vector<TOUCHINPUT> inputs(count);
        // A zero count or a failed read adds no touches, but the handle is still closed below.
        if (count != 0 && m_touchFunctions.getTouchInputInfo(handle, count, inputs.data(),
                                                             static_cast<int>(sizeof(TOUCHINPUT)))) {
            for (const TOUCHINPUT& input : inputs) {
                std::int32_t phase = 0;
                if (input.dwFlags & TOUCHEVENTF_UP) {
                    phase = ITouch::kUp;
                } else if (input.dwFlags & TOUCHEVENTF_DOWN) {
                    phase = ITouch::kDown;
                } else if (input.dwFlags & TOUCHEVENTF_MOVE) {
                    phase = ITouch::kMove;
                } else {
                    // Records with none of the three flags are left out and do not affect allUp.
                    continue;
                }
                if (phase != ITouch::kUp) {
                    allUp = false;
                }
                // Touch coordinates are hundredths of a pixel, but ScreenToClient takes whole
                // pixels. The whole part is converted and the fraction added back: with the client
                // area starting at screen x 100, an input of 12345 becomes 123, then 23, then
                // 23.45.
                POINT whole{input.x / 100, input.y / 100};
                ScreenToClient(m_window, &whole);
                const double x = whole.x + (input.x / 100.0 - input.x / 100);
                const double y = whole.y + (input.y / 100.0 - input.y / 100);
                double width = 1.0;
                double height = 1.0;
                // The contact size is valid only when the mask says so; otherwise the touch counts
                // as 1 x 1.
                if (input.dwMask & TOUCHINPUTMASKF_CONTACTAREA) {
                    width = input.cxContact / 100.0;
                    height = input.cyContact / 100.0;
                }
                P<CTouch> touch =
                    createObject<CTouch>(x, y, static_cast<std::int32_t>(input.dwID), phase, width, height);
                event->addTouch(touch.get());
            }
        }
        m_touchFunctions.closeTouchInputHandle(handle);
    }
    if (event->getCount() == 0) {
        return false;
    }
    event->sortTouches();
    // The local reference keeps the recognizer usable for touchesEnded after the member has been
    // cleared.
    P<CGestureRecognizer> recognizer = m_gestureRecognizer;
    if (!recognizer) {
        recognizer = createObject<CGestureRecognizer>(kRecognizerHistory);
        m_gestureRecognizer = recognizer;
        // The recognizer is stored and updated before listeners hear of it, so a touch message
        // that arrives during touchesBegan finds the sequence already started.
        recognizer->update(event.get());
        notifySnapshot(m_touchListeners,
                       [&](ITouchListener* listener) { listener->touchesBegan(event.get()); });
    } else {
        recognizer->update(event.get());
    }
    if (!allUp) {
        notifySnapshot(m_touchListeners, [&](ITouchListener* listener) {
            listener->touchesMoved(event.get(), recognizer.get());
        });
        return false;
    }
    // The sequence ends; a message that listeners cause starts the next one.
    if (m_gestureRecognizer == recognizer) {
        m_gestureRecognizer = nullptr;
    }
    notifySnapshot(m_touchListeners,
                   [&](ITouchListener* listener) { listener->touchesEnded(event.get(), recognizer.get()); });
    return false;
}

// Tells Windows which gestures to send, asking the listeners anew each time the notification
// arrives. Zoom, rotate and pan are enabled only if no listener declines them.
bool CCoreWindow::onGestureNotify(winapi::LRESULT*, winapi::WPARAM, winapi::LPARAM)
{
    using namespace winapi;
    if (!m_touchFunctions.setGestureConfig) {
        return false;
    }
    std::vector<GESTURECONFIG> configs;
    // Without this test an empty list would count as unanimous, since wanted starts out true, and
    // every kind would be switched on.
    if (m_gestureListeners.getCount() > 0) {
        // The first listener that does not want the kind decides.
        auto everyoneWants = [this](std::int32_t kind) {
            bool wanted = true;
            notifySnapshot(m_gestureListeners, [&](IGestureListener* listener) {
                wanted = wanted && listener->wantsGesture(kind);
            });
            return wanted;
        };
        if (everyoneWants(kGestureZoom)) {
            configs.push_back({GID_ZOOM, GC_ZOOM, 0});
        }
        if (everyoneWants(kGestureRotate)) {
            configs.push_back({GID_ROTATE, GC_ROTATE, 0});
        }
        if (everyoneWants(kGesturePan)) {
            configs.push_back({GID_PAN, kPanWant, kPanBlock});
        }
    }
    if (configs.empty()) {
        // Keeps the array from being empty, so the call below always passes at least one record.
        configs.push_back({0, 0, 0});
    }
    m_touchFunctions.setGestureConfig(m_window, 0, static_cast<UINT>(configs.size()), configs.data(),
                                      sizeof(GESTURECONFIG));
    return false;
}

// Translates one gesture message into began, changed or ended calls. Changes are measured against
// the previous message, whose point and argument are kept in members between calls, so listeners
// get step-by-step values and not totals since the gesture began.
bool CCoreWindow::onGesture(winapi::LRESULT*, winapi::WPARAM, winapi::LPARAM lParam)
{
    using namespace winapi;
    if (!m_touchFunctions.getGestureInfo || !m_touchFunctions.closeGestureInfoHandle) {
        return false;
    }
    auto handle = reinterpret_cast<HGESTUREINFO>(lParam);
    GESTUREINFO info{};
    // GetGestureInfo requires the structure size to be filled in beforehand.
    info.cbSize = sizeof(GESTUREINFO);
    const BOOL read = m_touchFunctions.getGestureInfo(handle, &info);
    // Closed before the result is tested, so that a failed read does not skip it.
    m_touchFunctions.closeGestureInfoHandle(handle);
    if (!read) {
        return false;
    }
    const CPoint location{info.ptsLocation.x, info.ptsLocation.y};
    // The low 32 bits hold the finger distance for a zoom and the encoded angle for a rotation.
    const auto argument = static_cast<std::uint32_t>(info.ullArguments & 0xFFFFFFFFu);
    const bool begin = info.dwFlags == GF_BEGIN;
    const bool end = info.dwFlags == GF_END;
    std::int32_t kind = 0;
    switch (info.dwID) {
    case GID_ZOOM:
        kind = kGestureZoom;
        break;
    case GID_PAN:
        kind = kGesturePan;
        break;
    case GID_ROTATE:
        kind = kGestureRotate;
        break;
    case GID_TWOFINGERTAP:
        kind = kGestureTwoFingerTap;
        break;
    case GID_PRESSANDTAP:
        kind = kGesturePressAndTap;
        break;
    default:
        return false;
    }
    // Taps have no running state, so they leave the remembered point and argument alone.
    const bool remembers = kind == kGestureZoom || kind == kGesturePan || kind == kGestureRotate;
    if (remembers && (begin || end)) {
        // Nothing of an earlier gesture is measured against.
        m_hasGesturePoint = false;
        m_hasGestureArgument = false;
    }
    // These neutral values are what listeners see at begin, at end and for taps: scale 1 and
    // rotation 0.
    CPoint position;
    CPoint offset;
    double scale = 1.0;
    double rotation = 0.0;
    auto rememberPoint = [this, location] {
        m_lastGesturePoint = location;
        m_hasGesturePoint = true;
    };
    auto rememberArgument = [this, argument] {
        m_lastGestureArgument = argument;
        m_hasGestureArgument = true;
    };
    // Begin only stores the starting values; the first update is then measured against them.
    if (begin) {
        if (kind == kGestureZoom || kind == kGesturePan) {
            rememberPoint();
        }
        if (kind == kGestureZoom || kind == kGestureRotate) {
            rememberArgument();
        }
    } else if (!end) {
        if (kind == kGestureZoom) {
            const CPoint last = m_hasGesturePoint ? m_lastGesturePoint : location;
            // The centre lies halfway between the last two points: (100, 200) followed by (110,
            // 220) gives (105, 210). With no earlier point it is the current location.
            position = {(location.x + last.x) / 2, (location.y + last.y) / 2};
            // A zero distance can't be a divisor, so scale stays 1. Otherwise a distance going
            // from 200 to 300 gives 1.5.
            if (m_hasGestureArgument && m_lastGestureArgument != 0) {
                scale = static_cast<double>(argument) / static_cast<double>(m_lastGestureArgument);
            }
            rememberPoint();
            rememberArgument();
        } else if (kind == kGesturePan) {
            if (m_hasGesturePoint) {
                offset = {location.x - m_lastGesturePoint.x, location.y - m_lastGesturePoint.y};
            }
            rememberPoint();
        } else if (kind == kGestureRotate) {
            position = location;
            if (m_hasGestureArgument) {
                // The -2π shift cancels in the subtraction: going from 4369 to 8738 gives 4369 /
                // 65535 * 4π, about 0.838 radians.
                rotation = rotationAngle(argument) - rotationAngle(m_lastGestureArgument);
            }
            rememberPoint();
            rememberArgument();
        }
    }
    auto notify = [&](void (IGestureListener::*step)(IGestureEvent*)) {
        notifySnapshot(m_gestureListeners, [&](IGestureListener* listener) {
            // Each listener gets an event of its own, so changes one makes to it do not reach the
            // next.
            P<CGestureEvent> event = createObject<CGestureEvent>(kind);
            event->setPosition(position);
            event->setOffset(offset);
            event->setScale(scale);
            event->setRotation(rotation);
            (listener->*step)(event.get());
        });
    };
    if (begin) {
        notify(&IGestureListener::gestureBegan);
    } else if (end) {
        notify(&IGestureListener::gestureEnded);
    }
    // Taps report a change with every message, the others only with their updates.
    if (!remembers || (!begin && !end)) {
        notify(&IGestureListener::gestureChanged);
    }
    return false;
}

} // namespace orvo::gui::win32
