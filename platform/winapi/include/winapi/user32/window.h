#pragma once
// USER32: window classes, windows with procedures, the window tree (parent,
// owner, z-order), window data, properties and text, the per-thread message
// queue (sent, posted and thread messages, input, WM_QUIT, timers) and its
// loops. Every thread gets its own queue on its first USER32 call; a window
// belongs to the thread that created it. Geometry, placement and hit testing
// are in user32/geometry.h, input, focus, activation and capture in
// user32/input.h. Not emulated: painting (coming with the GDI stand-in),
// cross-process messages, right-to-left layout, DPI scaling.

#include "winapi/base.h"

namespace winapi {

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
using LPMSG = MSG*;

struct WNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
};

struct WNDCLASSEXW {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
    HICON hIconSm;
};

// Passed in lParam of WM_NCCREATE and WM_CREATE.
struct CREATESTRUCTW {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
};

// A class name given as an atom instead of a text.
inline LPCWSTR MAKEINTATOM(ATOM atom)
{
    return reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(atom));
}

// Messages
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_CANCELMODE = 0x001F;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_MOUSEACTIVATE = 0x0021;
constexpr UINT WM_GETMINMAXINFO = 0x0024;
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_GETFONT = 0x0031;
constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
constexpr UINT WM_CONTEXTMENU = 0x007B;
constexpr UINT WM_GETICON = 0x007F;
constexpr UINT WM_SETICON = 0x0080;
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_NCCALCSIZE = 0x0083;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_NCPAINT = 0x0085;
constexpr UINT WM_NCACTIVATE = 0x0086;
constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
constexpr UINT WM_NCLBUTTONUP = 0x00A2;
constexpr UINT WM_NCLBUTTONDBLCLK = 0x00A3;
constexpr UINT WM_NCRBUTTONDOWN = 0x00A4;
constexpr UINT WM_NCRBUTTONUP = 0x00A5;
constexpr UINT WM_NCRBUTTONDBLCLK = 0x00A6;
constexpr UINT WM_NCMBUTTONDOWN = 0x00A7;
constexpr UINT WM_NCMBUTTONUP = 0x00A8;
constexpr UINT WM_NCMBUTTONDBLCLK = 0x00A9;
constexpr UINT WM_NCXBUTTONDOWN = 0x00AB;
constexpr UINT WM_NCXBUTTONUP = 0x00AC;
constexpr UINT WM_NCXBUTTONDBLCLK = 0x00AD;
constexpr UINT WM_KEYFIRST = 0x0100;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_DEADCHAR = 0x0103;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_SYSDEADCHAR = 0x0107;
constexpr UINT WM_UNICHAR = 0x0109;
constexpr UINT WM_KEYLAST = 0x0109;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_INITMENU = 0x0116;
constexpr UINT WM_MOUSEFIRST = 0x0200;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_XBUTTONDOWN = 0x020B;
constexpr UINT WM_XBUTTONUP = 0x020C;
constexpr UINT WM_XBUTTONDBLCLK = 0x020D;
constexpr UINT WM_MOUSEHWHEEL = 0x020E;
constexpr UINT WM_MOUSELAST = 0x020E;
constexpr UINT WM_SIZING = 0x0214;
constexpr UINT WM_CAPTURECHANGED = 0x0215;
constexpr UINT WM_MOVING = 0x0216;
constexpr UINT WM_ENTERSIZEMOVE = 0x0231;
constexpr UINT WM_EXITSIZEMOVE = 0x0232;
constexpr UINT WM_DROPFILES = 0x0233; // wParam an HDROP (shell32.h) that the receiver frees
constexpr UINT WM_NCMOUSEHOVER = 0x02A0;
constexpr UINT WM_MOUSEHOVER = 0x02A1;
constexpr UINT WM_NCMOUSELEAVE = 0x02A2;
constexpr UINT WM_MOUSELEAVE = 0x02A3;
constexpr UINT WM_THEMECHANGED = 0x031A; // the theme library came or went
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

// Command ids of dialogs and answers of message boxes
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// WM_SYSCOMMAND (the low four bits carry a detail: HTCAPTION with SC_MOVE
// for a mouse move, the WMSZ_ edge with SC_SIZE)
constexpr WPARAM SC_SIZE = 0xF000;
constexpr WPARAM SC_MOVE = 0xF010;
constexpr WPARAM SC_MINIMIZE = 0xF020;
constexpr WPARAM SC_MAXIMIZE = 0xF030;
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM SC_MOUSEMENU = 0xF090;
constexpr WPARAM SC_KEYMENU = 0xF100;
constexpr WPARAM SC_RESTORE = 0xF120;

// Class styles
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_OWNDC = 0x0020;
constexpr UINT CS_NOCLOSE = 0x0200;
constexpr UINT CS_SAVEBITS = 0x0800;

// Window styles
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;
constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_ACCEPTFILES = 0x00000010;
constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD WS_EX_STATICEDGE = 0x00020000;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
constexpr DWORD WS_EX_LAYERED = 0x00080000;
constexpr DWORD WS_EX_COMPOSITED = 0x02000000;
constexpr DWORD WS_EX_NOACTIVATE = 0x08000000;
constexpr DWORD WS_EX_OVERLAPPEDWINDOW = WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE;
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// Parent value of a message-only window: a window under the message-only root,
// never shown, hit or enumerated with the top-level windows.
inline const HWND HWND_MESSAGE = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-3));

// Window data indexes (Get/SetWindowLong[Ptr]W)
constexpr int GWL_WNDPROC = -4;
constexpr int GWLP_WNDPROC = -4;
constexpr int GWLP_HINSTANCE = -6;
constexpr int GWLP_HWNDPARENT = -8;
constexpr int GWL_ID = -12;
constexpr int GWLP_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWL_USERDATA = -21;
constexpr int GWLP_USERDATA = -21;

// PeekMessageW options
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT PM_NOYIELD = 0x0002;

// GetWindow
constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;
constexpr UINT GW_ENABLEDPOPUP = 6;

// GetAncestor
constexpr UINT GA_PARENT = 1;
constexpr UINT GA_ROOT = 2;
constexpr UINT GA_ROOTOWNER = 3;

// Errors of this area
constexpr DWORD ERROR_CONTROL_ID_NOT_FOUND = 1421;
constexpr DWORD ERROR_TLW_WITH_WSCHILD = 1406;
constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;
constexpr DWORD ERROR_WINDOW_OF_OTHER_THREAD = 1408;
constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;
constexpr DWORD ERROR_CLASS_HAS_WINDOWS = 1412;
constexpr DWORD ERROR_INVALID_INDEX = 1413;
constexpr DWORD ERROR_INVALID_THREAD_ID = 1444;

// Classes. Names compare without regard to case; a class is process-wide
// (the instance handle is kept but not part of the key). Registering a name
// twice fails with ERROR_CLASS_ALREADY_EXISTS. A null procedure means
// DefWindowProcW. cbWndExtra (0 to 4096) bytes of window data follow
// every window of the class.
ATOM RegisterClassW(const WNDCLASSW* windowClass);
ATOM RegisterClassExW(const WNDCLASSEXW* windowClass);
// Fails with ERROR_CLASS_DOES_NOT_EXIST, or ERROR_CLASS_HAS_WINDOWS while windows
// of the class exist.
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);

// Creates a window bound to the calling thread. The class procedure gets, in
// order: WM_GETMINMAXINFO (top-level windows), WM_NCCREATE (FALSE: no window,
// nothing more is sent), WM_NCCALCSIZE, WM_CREATE (-1: WM_DESTROY and
// WM_NCDESTROY follow and the result is null), WM_SIZE (SIZE_RESTORED) and
// WM_MOVE; then, with WS_VISIBLE, WM_SHOWWINDOW and the show (a top-level
// window is activated). A window created with a parent but without WS_CHILD
// is a top-level window owned by the parent's root. A child's `menu` is its
// id; a top-level window's is its menu bar. CW_USEDEFAULT places top-level
// windows in a cascade inside the work area, at three quarters of its size
// (children get 0). Sizes are not clamped to the minimum tracking size.
// Null on failure: ERROR_CANNOT_FIND_WND_CLASS, ERROR_INVALID_WINDOW_HANDLE for
// a bad parent, ERROR_TLW_WITH_WSCHILD for WS_CHILD without a parent.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// On the window's own thread only (else ERROR_ACCESS_DENIED; the desktop too).
// Owned windows go first, then the window is hidden (activation and focus
// move away), capture is released, WM_DESTROY goes to the window and then to
// its descendants, WM_NCDESTROY to the descendants and last to the window.
// Then the handle is invalid, its properties, timers and region are gone and
// messages still queued for it are dropped. A procedure may destroy its own
// window inside any message; a second DestroyWindow during the destruction
// returns TRUE and does nothing.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
// The parent of a WS_CHILD window, the owner of an owned top-level window,
// else null.
HWND GetParent(HWND window);
// The creating thread's id; 0 for an invalid window.
DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId);

// The window tree. Children are kept in z-order, the topmost first; the
// desktop's children are the top-level windows (WS_EX_TOPMOST ones above the
// others, owned windows above their owners). Null with
// ERROR_INVALID_WINDOW_HANDLE for a dead handle, without an error when the
// relation has no window.
HWND GetWindow(HWND window, UINT relation);
HWND GetAncestor(HWND window, UINT flags);
// The root whose client coordinates are screen coordinates; it belongs to no
// thread and cannot be destroyed, moved or shown.
HWND GetDesktopWindow();
// Moves `child` under `parent` (null: the desktop), keeping its position in
// the new parent's client coordinates, on top of its new siblings. Returns the
// old parent. ERROR_INVALID_PARAMETER when `parent` is `child` or one of its
// descendants.
HWND SetParent(HWND child, HWND parent);
// Whether `child` is a descendant of `parent` through WS_CHILD parents.
BOOL IsChild(HWND parent, HWND child);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);
// Every descendant, depth first in z-order (null parent: every top-level
// window and its descendants), until the callback returns FALSE. Windows made
// during the walk are not visited, windows destroyed during it are skipped.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM data);
// The top-level windows of a thread in z-order; FALSE when it has none.
BOOL EnumThreadWindows(DWORD thread, WNDENUMPROC callback, LPARAM data);
BOOL EnumWindows(WNDENUMPROC callback, LPARAM data);
// The next child of `parent` (null: the desktop, HWND_MESSAGE: the message-only
// windows) after `after` (null: from the top) whose class (name or atom) and
// text match; a null class or text matches any. Text compares without regard
// to case. Null with ERROR_FILE_NOT_FOUND when none matches.
HWND FindWindowExW(HWND parent, HWND after, LPCWSTR className, LPCWSTR windowName);
// The class name, cut to `size` - 1 units and terminated; its length.
int GetClassNameW(HWND window, LPWSTR buffer, int size);
// The child of `dialog` with the id, or null (ERROR_CONTROL_ID_NOT_FOUND).
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND window);

// Window data. GWLP_USERDATA holds a full pointer; the 32-bit forms store and
// return sign-extended 32-bit values and refuse GWL_WNDPROC (ERROR_INVALID_INDEX).
// Offsets from 0 address the class's extra bytes (ERROR_INVALID_INDEX past
// them). GWL_STYLE changes of WS_VISIBLE and WS_DISABLED change the state at
// once (without messages); frame changes need SWP_FRAMECHANGED.
// GWLP_HWNDPARENT sets a top-level window's owner (ERROR_INVALID_PARAMETER for
// a cycle) or a child's parent. Any thread may read and write them.
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value);
LONG_PTR GetWindowLongPtrW(HWND window, int index);
LONG SetWindowLongW(HWND window, int index, LONG value);
LONG GetWindowLongW(HWND window, int index);

// Properties: pointer-sized values by name (compared without regard to case;
// an atom from MAKEINTATOM names "#atom"). GetPropW and RemovePropW give null
// when absent; properties go with the window.
BOOL SetPropW(HWND window, LPCWSTR name, HANDLE data);
HANDLE GetPropW(HWND window, LPCWSTR name);
HANDLE RemovePropW(HWND window, LPCWSTR name);
using PROPENUMPROCEXW = BOOL (*)(HWND, LPWSTR, HANDLE, ULONG_PTR);
// Every property until the callback returns FALSE; the last result, or -1
// when there is none.
int EnumPropsExW(HWND window, PROPENUMPROCEXW callback, LPARAM data);

// Text through WM_SETTEXT, WM_GETTEXT and WM_GETTEXTLENGTH, whose defaults
// keep it in the window; GetWindowTextW cuts to `size` - 1 units.
BOOL SetWindowTextW(HWND window, LPCWSTR text);
int GetWindowTextW(HWND window, LPWSTR buffer, int size);
int GetWindowTextLengthW(HWND window);

// The menu bar of a top-level window (user32/menu.h); SetMenu recomputes the
// frame (SWP_FRAMECHANGED), NULL removes the bar; the old bar stays alive.
HMENU GetMenu(HWND window);
BOOL SetMenu(HWND window, HMENU menu);

// The default behaviours of every window. Notable: WM_NCCREATE keeps the
// text; WM_NCCALCSIZE and WM_NCHITTEST follow the non-client model of
// user32/geometry.h; WM_NCLBUTTONDOWN starts moving, sizing or the caption
// buttons; WM_SYSCOMMAND runs the move and size loops, closes, minimises,
// maximises and restores (SC_KEYMENU and SC_MOUSEMENU go to the menu hook
// when one is installed); WM_CLOSE destroys the window; WM_WINDOWPOSCHANGING
// clamps top-level sizes to WM_GETMINMAXINFO; WM_WINDOWPOSCHANGED sends WM_MOVE
// and WM_SIZE; WM_SETCURSOR, WM_MOUSEWHEEL, WM_MOUSEHWHEEL, WM_CONTEXTMENU and
// WM_MOUSEACTIVATE ask the parent first; WM_ACTIVATE focuses the window;
// WM_RBUTTONUP sends WM_CONTEXTMENU; WM_SYSKEYDOWN turns Alt+F4 into SC_CLOSE
// and WM_SYSKEYUP of Alt alone or F10 into SC_KEYMENU; WM_CANCELMODE releases
// the capture; WM_GETFONT gives 0; everything else 0.
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Calls any procedure (built-in ones included) with the message; 0 for null.
LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Same thread: calls the window procedure directly. Another thread: queues a
// sent message and waits until that thread's GetMessageW, PeekMessageW (or its
// own SendMessageW) has processed it; while waiting, the sender processes the
// messages sent to itself. 0 for an invalid window, or when the window or its
// thread goes away before it was processed.
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Posts to the queue of the window's thread and wakes it; any thread. A null
// window posts a thread message to the calling thread. ERROR_INVALID_WINDOW_HANDLE
// for a destroyed window.
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// ERROR_INVALID_THREAD_ID when the thread has no message queue.
BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
// WM_QUIT is returned once no posted message is left, before timers.
void PostQuitMessage(int exitCode);

// Message retrieval. Sent messages are processed first (whatever the filters),
// then posted messages in order, then input (converted to messages when it is
// retrieved: user32/input.h), then WM_QUIT (whatever the range, but never for
// a filter naming a window: it is a thread message), then WM_TIMER of due
// timers, the longest due first. `window` null: every window of the thread and
// thread messages; (HWND)-1: thread messages only; a window: it and its
// children. `first`..`last` filters by message number (both 0: no filter);
// input is only retrieved in order, so input that does not pass the filters
// waits for a retrieval that takes it. GetMessageW waits through the thread's
// wait hook (the GLib join when it is installed); it returns 0 for WM_QUIT and
// -1 for a window that is not one of the calling thread's
// (ERROR_INVALID_WINDOW_HANDLE). MSG::pt is the pointer position of the message.
BOOL GetMessageW(LPMSG message, HWND window, UINT first, UINT last);
BOOL PeekMessageW(LPMSG message, HWND window, UINT first, UINT last, UINT removeFlags);
// Waits until the queue holds something to retrieve (sent messages are
// processed meanwhile); returns at once when it already does.
BOOL WaitMessage();
// The pointer position (as MAKELONG of the coordinates) and the time of the
// last message retrieved by the calling thread.
DWORD GetMessagePos();
LONG GetMessageTime();
// Whether the procedure running on the calling thread handles a message sent
// from another thread.
BOOL InSendMessage();
// For WM_KEYDOWN and WM_SYSKEYDOWN posts WM_CHAR or WM_SYSCHAR for each
// character the key produced (the input record's characters, or those of a US
// layout for keys known only by virtual key); TRUE for every key message.
BOOL TranslateMessage(const MSG* message);
// Calls the target window's procedure; WM_TIMER with a timer procedure in lParam
// calls that procedure when it belongs to a live timer of that window and id.
LRESULT DispatchMessageW(const MSG* message);

// Timers of the calling thread. With a window (of the calling thread) the id is
// the caller's and the result is that id; setting an existing one replaces it.
// Without a window a new id is made unless `id` names an existing thread timer.
// An interval whose signed value is 0 or less is raised to 1 ms. WM_TIMER is
// generated when nothing else is pending, at most one per timer at a time.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT milliseconds, TIMERPROC procedure);
BOOL KillTimer(HWND window, UINT_PTR id);

} // namespace winapi
