#pragma once
// USER32 window contexts and the paint cycle. Each top-level window owns a
// 32-bit surface of its window size (at most 8192 x 8192; beyond that
// nothing is drawn and pixels read back as 0); a context of any window is a
// view of it: the client (or, for GetWindowDC and DCX_WINDOW, the whole
// window) ∩ every ancestor's client − the siblings above with
// WS_CLIPSIBLINGS − the children with WS_CLIPCHILDREN ∩ the window region,
// and for BeginPaint ∩ the update region. GetDC(NULL) is the screen context:
// it measures and draws nowhere.
//
// Windows keep update regions (client coordinates) with a pending erase and
// a dirty frame. WM_PAINT is synthesised on retrieval after input and
// WM_QUIT, never queued: one per window however often it was invalidated,
// parents before children, until the window is validated.

#include "winapi/gdi32.h"
#include "winapi/user32/window.h"

namespace winapi {

constexpr UINT WM_CTLCOLORMSGBOX = 0x0132;
constexpr UINT WM_CTLCOLOREDIT = 0x0133;
constexpr UINT WM_CTLCOLORLISTBOX = 0x0134;
constexpr UINT WM_CTLCOLORBTN = 0x0135;
constexpr UINT WM_CTLCOLORDLG = 0x0136;
constexpr UINT WM_CTLCOLORSCROLLBAR = 0x0137;
constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
constexpr WPARAM ICON_SMALL = 0;
constexpr WPARAM ICON_BIG = 1;

// DefWindowProcW: WM_PAINT validates; WM_ERASEBKGND fills the update region
// with the class brush (a system colour for COLOR_x + 1) and answers 1, 0
// without a brush; WM_NCPAINT draws the frame, caption and edges;
// WM_CTLCOLOR* set the system text colours and answer the window colour's
// brush for edits and list boxes, the button face's for the others;
// WM_SETICON and WM_GETICON keep the caption's icons.

constexpr DWORD DCX_WINDOW = 0x00000001;
constexpr DWORD DCX_CACHE = 0x00000002;
constexpr DWORD DCX_CLIPCHILDREN = 0x00000008;
constexpr DWORD DCX_CLIPSIBLINGS = 0x00000010;
constexpr DWORD DCX_PARENTCLIP = 0x00000020;

// A context of the client area; null for a dead window.
HDC GetDC(HWND window);
// DCX_WINDOW: the whole window; DCX_CLIPCHILDREN and DCX_CLIPSIBLINGS clip
// as the styles do. The region argument is not used.
HDC GetDCEx(HWND window, HRGN clip, DWORD flags);
// The whole window with its frame; null: the screen context.
HDC GetWindowDC(HWND window);
// 1 for a context GetDC, GetDCEx or GetWindowDC opened, 0 otherwise.
int ReleaseDC(HWND window, HDC dc);
// The window of a window context; null for others.
HWND WindowFromDC(HDC dc);

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase; // TRUE when WM_ERASEBKGND left the background to the caller
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};
using LPPAINTSTRUCT = PAINTSTRUCT*;

// Sends WM_NCPAINT when the frame is dirty and WM_ERASEBKGND when an erase is
// pending, validates the window and returns a context clipped to what was
// invalid (its only clip: GetClipRgn answers 0). Null for a dead window.
HDC BeginPaint(HWND window, LPPAINTSTRUCT paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);

// NULL: the whole client. Children are included unless the window has
// WS_CLIPCHILDREN. Hidden windows take no invalidation.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL InvalidateRgn(HWND window, HRGN region, BOOL erase);
BOOL ValidateRect(HWND window, const RECT* rect);
BOOL ValidateRgn(HWND window, HRGN region);
// TRUE when the update region is not empty; `erase` sends a pending
// WM_ERASEBKGND first.
BOOL GetUpdateRect(HWND window, LPRECT rect, BOOL erase);
// The region type; the region gets the update region (client coordinates).
int GetUpdateRgn(HWND window, HRGN region, BOOL erase);
// Sends WM_PAINT now when the update region is not empty.
BOOL UpdateWindow(HWND window);

constexpr UINT RDW_INVALIDATE = 0x0001;
constexpr UINT RDW_INTERNALPAINT = 0x0002;
constexpr UINT RDW_ERASE = 0x0004;
constexpr UINT RDW_VALIDATE = 0x0008;
constexpr UINT RDW_NOINTERNALPAINT = 0x0010;
constexpr UINT RDW_NOERASE = 0x0020;
constexpr UINT RDW_NOCHILDREN = 0x0040;
constexpr UINT RDW_ALLCHILDREN = 0x0080;
constexpr UINT RDW_UPDATENOW = 0x0100;
constexpr UINT RDW_ERASENOW = 0x0200;
constexpr UINT RDW_FRAME = 0x0400;
constexpr UINT RDW_NOFRAME = 0x0800;
// `rect` or `region` in client coordinates (neither: the whole client).
// RDW_UPDATENOW paints synchronously, children included where the flags
// take them; RDW_ERASENOW sends the pending erases.
BOOL RedrawWindow(HWND window, const RECT* rect, HRGN region, UINT flags);

} // namespace winapi
