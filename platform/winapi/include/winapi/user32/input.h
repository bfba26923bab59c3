#pragma once
// USER32: input. Raw input records (from the display backend or the test
// harness, winapi/test/Harness.h) go through one routing path: mouse input to
// the capture window, else to the deepest visible, enabled window under the
// point (WM_NCHITTEST asked, window regions honoured; input over a disabled
// top-level window is dropped and its enabled owned window activated), with
// WM_MOUSEACTIVATE on a press in an inactive window and WM_SETCURSOR before
// every message; keys to the focus window, else as WM_SYSKEY* to the active
// window. Records are turned into messages when retrieved, in order after
// posted messages. Focus, activation, foreground and capture are one state for
// the whole process, as if every thread's input were attached.

#include "winapi/user32/geometry.h"

namespace winapi {

// Virtual keys
constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_MBUTTON = 0x04;
constexpr int VK_XBUTTON1 = 0x05;
constexpr int VK_XBUTTON2 = 0x06;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_PAUSE = 0x13;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_SNAPSHOT = 0x2C;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_LWIN = 0x5B;
constexpr int VK_RWIN = 0x5C;
constexpr int VK_APPS = 0x5D;
constexpr int VK_SLEEP = 0x5F;
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_NUMPAD9 = 0x69;
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SUBTRACT = 0x6D;
constexpr int VK_DECIMAL = 0x6E;
constexpr int VK_DIVIDE = 0x6F;
constexpr int VK_F1 = 0x70;
constexpr int VK_F2 = 0x71;
constexpr int VK_F3 = 0x72;
constexpr int VK_F4 = 0x73;
constexpr int VK_F5 = 0x74;
constexpr int VK_F6 = 0x75;
constexpr int VK_F7 = 0x76;
constexpr int VK_F8 = 0x77;
constexpr int VK_F9 = 0x78;
constexpr int VK_F10 = 0x79;
constexpr int VK_F11 = 0x7A;
constexpr int VK_F12 = 0x7B;
constexpr int VK_F13 = 0x7C;
constexpr int VK_F14 = 0x7D;
constexpr int VK_F15 = 0x7E;
constexpr int VK_F16 = 0x7F;
constexpr int VK_F17 = 0x80;
constexpr int VK_F18 = 0x81;
constexpr int VK_F19 = 0x82;
constexpr int VK_F20 = 0x83;
constexpr int VK_F21 = 0x84;
constexpr int VK_F22 = 0x85;
constexpr int VK_F23 = 0x86;
constexpr int VK_F24 = 0x87;
constexpr int VK_NUMLOCK = 0x90;
constexpr int VK_SCROLL = 0x91;
constexpr int VK_LSHIFT = 0xA0;
constexpr int VK_RSHIFT = 0xA1;
constexpr int VK_LCONTROL = 0xA2;
constexpr int VK_RCONTROL = 0xA3;
constexpr int VK_LMENU = 0xA4;
constexpr int VK_RMENU = 0xA5;
constexpr int VK_BROWSER_BACK = 0xA6;
constexpr int VK_BROWSER_FORWARD = 0xA7;
constexpr int VK_BROWSER_REFRESH = 0xA8;
constexpr int VK_BROWSER_STOP = 0xA9;
constexpr int VK_BROWSER_SEARCH = 0xAA;
constexpr int VK_BROWSER_FAVORITES = 0xAB;
constexpr int VK_BROWSER_HOME = 0xAC;
constexpr int VK_VOLUME_MUTE = 0xAD;
constexpr int VK_VOLUME_DOWN = 0xAE;
constexpr int VK_VOLUME_UP = 0xAF;
constexpr int VK_MEDIA_NEXT_TRACK = 0xB0;
constexpr int VK_MEDIA_PREV_TRACK = 0xB1;
constexpr int VK_MEDIA_STOP = 0xB2;
constexpr int VK_MEDIA_PLAY_PAUSE = 0xB3;
constexpr int VK_LAUNCH_MAIL = 0xB4;
constexpr int VK_LAUNCH_MEDIA_SELECT = 0xB5;
constexpr int VK_LAUNCH_APP1 = 0xB6;
constexpr int VK_LAUNCH_APP2 = 0xB7;
constexpr int VK_OEM_PLUS = 0xBB;
constexpr int VK_OEM_COMMA = 0xBC;
constexpr int VK_OEM_MINUS = 0xBD;
constexpr int VK_OEM_PERIOD = 0xBE;
constexpr int VK_PACKET = 0xE7; // a key record that only carries characters
constexpr int VK_OEM_1 = 0xBA;
constexpr int VK_OEM_2 = 0xBF;
constexpr int VK_OEM_3 = 0xC0;
constexpr int VK_OEM_4 = 0xDB;
constexpr int VK_OEM_5 = 0xDC;
constexpr int VK_OEM_6 = 0xDD;
constexpr int VK_OEM_7 = 0xDE;

// Key and button flags of mouse messages (LOWORD of wParam)
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;
constexpr WPARAM MK_XBUTTON1 = 0x0020;
constexpr WPARAM MK_XBUTTON2 = 0x0040;
// HIWORD of wParam of WM_XBUTTON*
constexpr WORD XBUTTON1 = 0x0001;
constexpr WORD XBUTTON2 = 0x0002;
constexpr short WHEEL_DELTA = 120;

// WM_ACTIVATE (LOWORD of wParam; HIWORD: the window is minimised)
constexpr WORD WA_INACTIVE = 0;
constexpr WORD WA_ACTIVE = 1;
constexpr WORD WA_CLICKACTIVE = 2;
// WM_MOUSEACTIVATE answers
constexpr LRESULT MA_ACTIVATE = 1;
constexpr LRESULT MA_ACTIVATEANDEAT = 2;
constexpr LRESULT MA_NOACTIVATE = 3;
constexpr LRESULT MA_NOACTIVATEANDEAT = 4;

// Key state as of the message the thread retrieved last: high bit
// (negative result) while the key is down, low bit while a toggle key (Caps
// Lock, Num Lock, Scroll Lock) is on. VK_SHIFT, VK_CONTROL and VK_MENU and
// their left and right codes, and the mouse buttons, follow the routed input.
// Keys that no routed input has reported yet answer the display's state (the
// provider the GUI glue installs; without one no key is down).
SHORT GetKeyState(int virtualKey);
// The display's state now: high bit while the key is down; the "pressed since
// the last call" bit is never set.
SHORT GetAsyncKeyState(int virtualKey);
// GetKeyState of all 256 keys (0x80 down, 0x01 toggled).
BOOL GetKeyboardState(BYTE* state);

// Enabled state. EnableWindow returns whether the window was disabled before,
// sends WM_ENABLE when the state changes; disabling removes the focus from
// the window and its descendants and releases their capture. A disabled
// window gets no mouse or keyboard input.
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);

// Focus: WM_KILLFOCUS (wParam: the new window) to the old one, then
// WM_SETFOCUS (wParam: the old one); a window whose top-level window is not
// active activates it first. Refused (null, nothing changes) for hidden or
// disabled windows. Returns the previous focus; null removes the focus.
HWND SetFocus(HWND window);
HWND GetFocus();
// Activation of top-level windows (a child stands for its root):
// WM_NCACTIVATE and WM_ACTIVATE (WA_INACTIVE, lParam the new window) to the
// old one, WM_ACTIVATEAPP when no window of ours was or will be active, the
// window brought to the top, WM_NCACTIVATE and WM_ACTIVATE (WA_ACTIVE, lParam
// the old one) to the new one. Refused (null) for disabled windows.
HWND SetActiveWindow(HWND window);
HWND GetActiveWindow();
// The active window is the foreground window; SetForegroundWindow activates
// and raises it.
BOOL SetForegroundWindow(HWND window);
HWND GetForegroundWindow();
// Input is always attached: TRUE.
BOOL AttachThreadInput(DWORD attach, DWORD attachTo, BOOL doAttach);

// Capture: every mouse message goes to the capture window, in its client
// coordinates (packed as signed 16-bit values, negative outside). The window
// losing it gets WM_CAPTURECHANGED with lParam the new capture (nothing when
// it does not change). Capture ends when its window is destroyed.
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetCapture();

// The pointer: GetCursorPos agrees with the last input record retrieved (or
// set); SetCursorPos moves it (a mouse move goes through the routing).
BOOL GetCursorPos(LPPOINT point);
BOOL SetCursorPos(int x, int y);
inline LPCWSTR MAKEINTRESOURCEW(WORD id)
{
    return reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(id));
}
inline const LPCWSTR IDC_ARROW = MAKEINTRESOURCEW(32512);
inline const LPCWSTR IDC_IBEAM = MAKEINTRESOURCEW(32513);
inline const LPCWSTR IDC_WAIT = MAKEINTRESOURCEW(32514);
inline const LPCWSTR IDC_CROSS = MAKEINTRESOURCEW(32515);
inline const LPCWSTR IDC_SIZENWSE = MAKEINTRESOURCEW(32642);
inline const LPCWSTR IDC_SIZENESW = MAKEINTRESOURCEW(32643);
inline const LPCWSTR IDC_SIZEWE = MAKEINTRESOURCEW(32644);
inline const LPCWSTR IDC_SIZENS = MAKEINTRESOURCEW(32645);
inline const LPCWSTR IDC_SIZEALL = MAKEINTRESOURCEW(32646);
inline const LPCWSTR IDC_NO = MAKEINTRESOURCEW(32648);
inline const LPCWSTR IDC_HAND = MAKEINTRESOURCEW(32649);
// The system cursors (a null instance and an IDC_ value, user32/icons.h):
// one shared handle per shape, drawn 32 x 32 images with their hot spots;
// else the module's cursor resource. Null with ERROR_RESOURCE_NAME_NOT_FOUND.
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
// The cursor shown while the pointer is over our windows; returns the previous one.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();

// Mouse tracking. TME_LEAVE: one WM_MOUSELEAVE when the pointer leaves the
// window's client area, at once when it already is outside; TME_HOVER: one
// WM_MOUSEHOVER (client point in lParam) when the pointer rests for the
// hover time (HOVER_DEFAULT: 400 ms) within SM_CXMOUSEHOVER x SM_CYMOUSEHOVER
// pixels; TME_CANCEL ends the given kinds, TME_QUERY fills the structure with
// what is tracked. cbSize must be sizeof(TRACKMOUSEEVENT). One window is
// tracked at a time. Also exported by "user32.dll" for lookup by name.
struct TRACKMOUSEEVENT {
    DWORD cbSize;
    DWORD dwFlags;
    HWND hwndTrack;
    DWORD dwHoverTime;
};
constexpr DWORD TME_HOVER = 0x00000001;
constexpr DWORD TME_LEAVE = 0x00000002;
constexpr DWORD TME_QUERY = 0x40000000;
constexpr DWORD TME_CANCEL = 0x80000000;
constexpr DWORD HOVER_DEFAULT = 0xFFFFFFFF;
BOOL TrackMouseEvent(TRACKMOUSEEVENT* track);

// The double-click time: 500 ms unless the harness changes it.
UINT GetDoubleClickTime();

} // namespace winapi
