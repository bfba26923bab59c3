#pragma once
// USER32 touch and gestures, exported by "user32.dll" for lookup by name.
// A window registered for touch gets WM_TOUCH for each frame of contacts;
// other windows get WM_GESTURENOTIFY before a gesture sequence and WM_GESTURE
// for its steps (zoom, pan, rotate, two-finger tap, press and tap), each
// sequence framed by GID_BEGIN and GID_END. Handles are single-use: freed by
// Close…Handle or DefWindowProcW, stale ones fail. Contacts come from XInput
// touch events or the harness; at most 16 are tracked.

#include "winapi/user32/window.h"

#include <numbers>

namespace winapi {

constexpr UINT WM_GESTURE = 0x0119;       // wParam the gesture id, lParam an HGESTUREINFO
constexpr UINT WM_GESTURENOTIFY = 0x011A; // lParam a GESTURENOTIFYSTRUCT*
constexpr UINT WM_TOUCH = 0x0240;         // LOWORD(wParam) the contact count, lParam an HTOUCHINPUT

struct TouchInputHandle;
struct GestureInfoHandle;
using HTOUCHINPUT = TouchInputHandle*;
using HGESTUREINFO = GestureInfoHandle*;

constexpr ULONG TWF_FINETOUCH = 0x1;
constexpr ULONG TWF_WANTPALM = 0x2;

constexpr DWORD TOUCHEVENTF_MOVE = 0x0001;
constexpr DWORD TOUCHEVENTF_DOWN = 0x0002;
constexpr DWORD TOUCHEVENTF_UP = 0x0004;
constexpr DWORD TOUCHEVENTF_INRANGE = 0x0008;
constexpr DWORD TOUCHEVENTF_PRIMARY = 0x0010;
constexpr DWORD TOUCHINPUTMASKF_TIMEFROMSYSTEM = 0x0001;
constexpr DWORD TOUCHINPUTMASKF_EXTRAINFO = 0x0002;
constexpr DWORD TOUCHINPUTMASKF_CONTACTAREA = 0x0004;

// x and y in hundredths of a screen pixel.
struct TOUCHINPUT {
    LONG x;
    LONG y;
    HANDLE hSource;
    DWORD dwID;
    DWORD dwFlags;
    DWORD dwMask;
    DWORD dwTime;
    ULONG_PTR dwExtraInfo;
    DWORD cxContact;
    DWORD cyContact;
};
using PTOUCHINPUT = TOUCHINPUT*;

struct POINTS {
    SHORT x;
    SHORT y;
};

constexpr DWORD GF_BEGIN = 0x1;
constexpr DWORD GF_INERTIA = 0x2;
constexpr DWORD GF_END = 0x4;

constexpr DWORD GID_BEGIN = 1;
constexpr DWORD GID_END = 2;
constexpr DWORD GID_ZOOM = 3;   // ullArguments: the distance between the contacts in pixels
constexpr DWORD GID_PAN = 4;    // ullArguments: that distance with two contacts, else 0
constexpr DWORD GID_ROTATE = 5; // ullArguments: GID_ROTATE_ANGLE_TO_ARGUMENT of the turn so far
constexpr DWORD GID_TWOFINGERTAP = 6;
constexpr DWORD GID_PRESSANDTAP = 7; // ullArguments: the tap's offset, packed as POINTS

constexpr ULONGLONG GID_ROTATE_ANGLE_TO_ARGUMENT(double radians)
{
    return static_cast<ULONGLONG>((radians + 2.0 * std::numbers::pi) / (4.0 * std::numbers::pi) * 65535.0);
}
constexpr double GID_ROTATE_ANGLE_FROM_ARGUMENT(ULONGLONG argument)
{
    return static_cast<double>(argument) / 65535.0 * 4.0 * std::numbers::pi - 2.0 * std::numbers::pi;
}

// ptsLocation in screen pixels.
struct GESTUREINFO {
    UINT cbSize;
    DWORD dwFlags;
    DWORD dwID;
    HWND hwndTarget;
    POINTS ptsLocation;
    DWORD dwInstanceID;
    DWORD dwSequenceID;
    ULONGLONG ullArguments;
    UINT cbExtraArgs;
};
using PGESTUREINFO = GESTUREINFO*;

struct GESTURENOTIFYSTRUCT {
    UINT cbSize;
    DWORD dwFlags;
    HWND hwndTarget;
    POINTS ptsLocation;
    DWORD dwInstanceID;
};

// dwID 0 with GC_ALLGESTURES names every gesture.
struct GESTURECONFIG {
    DWORD dwID;
    DWORD dwWant;
    DWORD dwBlock;
};
constexpr DWORD GC_ALLGESTURES = 0x1;
constexpr DWORD GC_ZOOM = 0x1;
constexpr DWORD GC_PAN = 0x1;
constexpr DWORD GC_ROTATE = 0x1;
constexpr DWORD GC_TWOFINGERTAP = 0x1;
constexpr DWORD GC_PRESSANDTAP = 0x1;

BOOL RegisterTouchWindow(HWND window, ULONG flags);
BOOL UnregisterTouchWindow(HWND window);
// The flags given to RegisterTouchWindow (with `flags`), FALSE when not registered.
BOOL IsTouchWindow(HWND window, ULONG* flags);
// FALSE with ERROR_INVALID_PARAMETER for a wrong size or a stale handle.
BOOL GetTouchInputInfo(HTOUCHINPUT input, UINT count, PTOUCHINPUT inputs, int size);
BOOL CloseTouchInputHandle(HTOUCHINPUT input);
// cbSize must be sizeof(GESTUREINFO); FALSE with ERROR_INVALID_PARAMETER otherwise or for a stale handle.
BOOL GetGestureInfo(HGESTUREINFO gesture, PGESTUREINFO info);
BOOL CloseGestureInfoHandle(HGESTUREINFO gesture);
// Zoom, pan and press-and-tap are on by default; rotate and two-finger tap
// off until wanted. `reserved` must be 0, `size` sizeof(GESTURECONFIG).
BOOL SetGestureConfig(HWND window, DWORD reserved, UINT count, GESTURECONFIG* configs, UINT size);

} // namespace winapi
