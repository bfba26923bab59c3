#pragma once
// USER32: window classes, windows with procedures, the per-thread message queue
// (sent, posted and thread messages, WM_QUIT) and window timers. Every thread gets
// its own queue on its first USER32 call; a window belongs to the thread that
// created it. Windows are not drawn: there is no painting, input or z-order yet.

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
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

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
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_LAYERED = 0x00080000;
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// Parent value of a message-only window (treated as no parent).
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

// Errors of this area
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
// DefWindowProcW.
ATOM RegisterClassW(const WNDCLASSW* windowClass);
ATOM RegisterClassExW(const WNDCLASSEXW* windowClass);
// Fails with ERROR_CLASS_DOES_NOT_EXIST, or ERROR_CLASS_HAS_WINDOWS while windows
// of the class exist.
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);

// Creates a window bound to the calling thread and sends it WM_NCCREATE (FALSE
// aborts) and WM_CREATE (-1 aborts) with a CREATESTRUCTW. Null on failure:
// ERROR_CANNOT_FIND_WND_CLASS, ERROR_INVALID_WINDOW_HANDLE for a bad parent.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// On the window's own thread only (else ERROR_ACCESS_DENIED). Sends WM_DESTROY,
// destroys the child windows, sends WM_NCDESTROY; then the handle is invalid,
// its timers are gone and messages still queued for it are dropped.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
HWND GetParent(HWND window);
// The creating thread's id; 0 for an invalid window.
DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId);

// Window data. GWLP_USERDATA holds a full pointer; the 32-bit forms store and
// return sign-extended 32-bit values and refuse GWL_WNDPROC (ERROR_INVALID_INDEX).
// Any thread may read and write them.
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value);
LONG_PTR GetWindowLongPtrW(HWND window, int index);
LONG SetWindowLongW(HWND window, int index, LONG value);
LONG GetWindowLongW(HWND window, int index);

// WM_NCCREATE gives TRUE, WM_CLOSE destroys the window, everything else 0.
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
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
// then posted messages in order, then WM_QUIT (whatever the range, but never
// for a filter naming a window: it is a thread message), then WM_TIMER of due
// timers, the longest due first. `window` null: every window of the thread and thread
// messages; (HWND)-1: thread messages only; a window: it and its children.
// `first`..`last` filters by message number (both 0: no filter).
// GetMessageW waits; it returns 0 for WM_QUIT and -1 for a window that is not
// one of the calling thread's (ERROR_INVALID_WINDOW_HANDLE).
BOOL GetMessageW(LPMSG message, HWND window, UINT first, UINT last);
BOOL PeekMessageW(LPMSG message, HWND window, UINT first, UINT last, UINT removeFlags);
// Nothing to translate: returns FALSE.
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
