#pragma once
// USER32: window geometry. Rectangles and coordinate conversions, the
// non-client model shared by AdjustWindowRectEx, WM_NCCALCSIZE and hit
// testing, the SetWindowPos pipeline, show states and placement, hit testing
// of points, window regions and layered-window attributes.
//
// The non-client model, from the outside in: a frame (SM_CXSIZEFRAME with
// WS_THICKFRAME; else SM_CXFIXEDFRAME with WS_DLGFRAME, a full WS_CAPTION or
// WS_EX_DLGMODALFRAME; else SM_CXBORDER with WS_BORDER), the caption
// (SM_CYCAPTION, SM_CYSMCAPTION with WS_EX_TOOLWINDOW, when the style holds
// all of WS_CAPTION), the menu bar (one row of SM_CYMENU for a top-level window
// with a menu), the client edge (SM_CXEDGE with WS_EX_CLIENTEDGE, plus
// SM_CXBORDER with WS_EX_STATICEDGE), then the scroll bars (SM_CXVSCROLL on
// the right with WS_VSCROLL, SM_CYHSCROLL at the bottom with WS_HSCROLL),
// which WM_NCCALCSIZE takes off the client and AdjustWindowRectEx, as on
// Windows, leaves out. A minimised window has no client area.
//
// Positions of child windows are in their parent's client coordinates, of
// top-level windows in screen coordinates. Sizes are any 32-bit values; WM_SIZE
// and WM_MOVE pack them into 16 bits as on Windows. Placement rectangles are in
// the same coordinates as positions (Windows uses workspace coordinates; they
// only differ when the work area does not start at (0, 0)).

#include "winapi/gdi32.h"
#include "winapi/user32/window.h"

namespace winapi {

struct WINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
};

struct NCCALCSIZE_PARAMS {
    RECT rgrc[3];
    WINDOWPOS* lppos;
};

struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

struct WINDOWPLACEMENT {
    UINT length;
    UINT flags;
    UINT showCmd;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
};

// SetWindowPos
inline const HWND HWND_TOP = nullptr;
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(static_cast<LONG_PTR>(1));
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1));
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-2));
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
constexpr UINT SWP_NOCOPYBITS = 0x0100;
constexpr UINT SWP_NOOWNERZORDER = 0x0200;
constexpr UINT SWP_NOSENDCHANGING = 0x0400;
// Set in WM_WINDOWPOSCHANGED when the client area kept its size or position.
constexpr UINT SWP_NOCLIENTSIZE = 0x0800;
constexpr UINT SWP_NOCLIENTMOVE = 0x1000;

// WM_SIZE
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;

// WINDOWPLACEMENT::flags
constexpr UINT WPF_RESTORETOMAXIMIZED = 0x0002;

// WM_NCHITTEST
constexpr LRESULT HTERROR = -2;
constexpr LRESULT HTTRANSPARENT = -1;
constexpr LRESULT HTNOWHERE = 0;
constexpr LRESULT HTCLIENT = 1;
constexpr LRESULT HTCAPTION = 2;
constexpr LRESULT HTSYSMENU = 3;
constexpr LRESULT HTMENU = 5;
constexpr LRESULT HTHSCROLL = 6;
constexpr LRESULT HTVSCROLL = 7;
constexpr LRESULT HTMINBUTTON = 8;
constexpr LRESULT HTMAXBUTTON = 9;
constexpr LRESULT HTLEFT = 10;
constexpr LRESULT HTRIGHT = 11;
constexpr LRESULT HTTOP = 12;
constexpr LRESULT HTTOPLEFT = 13;
constexpr LRESULT HTTOPRIGHT = 14;
constexpr LRESULT HTBOTTOM = 15;
constexpr LRESULT HTBOTTOMLEFT = 16;
constexpr LRESULT HTBOTTOMRIGHT = 17;
constexpr LRESULT HTBORDER = 18;
constexpr LRESULT HTCLOSE = 20;

// WM_SIZING edges (SC_SIZE + edge)
constexpr WPARAM WMSZ_LEFT = 1;
constexpr WPARAM WMSZ_RIGHT = 2;
constexpr WPARAM WMSZ_TOP = 3;
constexpr WPARAM WMSZ_TOPLEFT = 4;
constexpr WPARAM WMSZ_TOPRIGHT = 5;
constexpr WPARAM WMSZ_BOTTOM = 6;
constexpr WPARAM WMSZ_BOTTOMLEFT = 7;
constexpr WPARAM WMSZ_BOTTOMRIGHT = 8;

// ChildWindowFromPointEx
constexpr UINT CWP_ALL = 0x0000;
constexpr UINT CWP_SKIPINVISIBLE = 0x0001;
constexpr UINT CWP_SKIPDISABLED = 0x0002;
constexpr UINT CWP_SKIPTRANSPARENT = 0x0004;

// SetLayeredWindowAttributes
constexpr DWORD LWA_COLORKEY = 0x00000001;
constexpr DWORD LWA_ALPHA = 0x00000002;

// Rectangles (right and bottom exclusive). FALSE for null arguments.
BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(LPRECT rect);
BOOL CopyRect(LPRECT destination, const RECT* source);
BOOL OffsetRect(LPRECT rect, int dx, int dy);
BOOL InflateRect(LPRECT rect, int dx, int dy);
BOOL IsRectEmpty(const RECT* rect);
BOOL EqualRect(const RECT* a, const RECT* b);
BOOL PtInRect(const RECT* rect, POINT point);
// FALSE (and an empty result) when the rectangles do not meet.
BOOL IntersectRect(LPRECT destination, const RECT* a, const RECT* b);
// The smallest rectangle holding both; empty ones are left out.
BOOL UnionRect(LPRECT destination, const RECT* a, const RECT* b);

// The window rectangle in screen coordinates; the client rectangle from
// (0, 0). FALSE with ERROR_INVALID_WINDOW_HANDLE for a dead window.
BOOL GetWindowRect(HWND window, LPRECT rect);
BOOL GetClientRect(HWND window, LPRECT rect);
// Between a window's client coordinates and the screen; the desktop's are the
// screen's. Results may be negative.
BOOL ClientToScreen(HWND window, LPPOINT point);
BOOL ScreenToClient(HWND window, LPPOINT point);
// Converts `count` points from `from`'s client coordinates to `to`'s (null:
// the screen); MAKELONG of the horizontal and vertical offsets, 0 on failure.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
// Grows a client rectangle to the window rectangle of the model above (menu
// bar: one row when `menu`; scroll bars left out).
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);

// The pipeline: WM_WINDOWPOSCHANGING with the WINDOWPOS (current values filled
// in for SWP_NOMOVE and SWP_NOSIZE; what the handler leaves there is applied,
// so a handler that does not pass the message on keeps its values; the
// default clamps top-level sizes to WM_GETMINMAXINFO), WM_NCCALCSIZE when the
// size or the frame changes, the move, z-order, show or hide and activation,
// then WM_WINDOWPOSCHANGED (whose default sends WM_MOVE and WM_SIZE). Any
// 32-bit size is taken. `after` is a sibling, HWND_TOP, HWND_BOTTOM,
// HWND_TOPMOST or HWND_NOTOPMOST. Not for the desktop (ERROR_ACCESS_DENIED).
BOOL SetWindowPos(HWND window, HWND after, int x, int y, int width, int height, UINT flags);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
// SW_HIDE .. SW_SHOWDEFAULT; the previous visibility. Minimising keeps the
// normal rectangle and puts the window at (-32000, -32000) with the size
// SM_CXMINIMIZED x SM_CYMINIMIZED (160 x 28); maximising fills the work area
// (for a child: the parent's client area) plus the frame, or what
// WM_GETMINMAXINFO answers. Owned windows are hidden and shown with their
// owner. WM_SIZE carries SIZE_RESTORED, SIZE_MINIMIZED or SIZE_MAXIMIZED.
BOOL ShowWindow(HWND window, int command);
// showCmd SW_SHOWNORMAL, SW_SHOWMINIMIZED or SW_SHOWMAXIMIZED, whatever the
// visibility; rcNormalPosition is the rectangle the window has when restored.
BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement);
// `length` must be sizeof(WINDOWPLACEMENT) (ERROR_INVALID_PARAMETER).
BOOL SetWindowPlacement(HWND window, const WINDOWPLACEMENT* placement);
BOOL IsIconic(HWND window);
BOOL IsZoomed(HWND window);
// WS_VISIBLE on the window and every ancestor.
BOOL IsWindowVisible(HWND window);
// Brings the window to the top of its siblings (activating a top-level one).
BOOL BringWindowToTop(HWND window);

// The child of `parent` at `point` (the parent's client coordinates), the
// topmost in z-order whose window rectangle and region hold it and that
// `flags` does not skip; the parent itself when no child holds it, null when
// the point lies outside the parent's client area.
HWND ChildWindowFromPointEx(HWND parent, POINT point, UINT flags);
HWND ChildWindowFromPoint(HWND parent, POINT point);
// The deepest visible, enabled window at a screen point, honouring window
// regions and HTTRANSPARENT answers of the calling thread's windows.
HWND WindowFromPoint(POINT point);

// Takes ownership of the region (in window coordinates; the handle is no
// longer valid afterwards); null removes the shape. Outside the shape the
// window is not hit. `redraw` is kept for the painting stand-in.
int SetWindowRgn(HWND window, HRGN region, BOOL redraw);
// Copies the shape into `region`; its kind, or ERROR without a shape.
int GetWindowRgn(HWND window, HRGN region);

// Needs WS_EX_LAYERED (else FALSE with ERROR_INVALID_PARAMETER); the values are
// kept and reach the display. Clearing WS_EX_LAYERED forgets them, and
// GetLayeredWindowAttributes fails until they are set again.
BOOL SetLayeredWindowAttributes(HWND window, COLORREF key, BYTE alpha, DWORD flags);
BOOL GetLayeredWindowAttributes(HWND window, COLORREF* key, BYTE* alpha, DWORD* flags);

} // namespace winapi
