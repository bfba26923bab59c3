#pragma once
// GDI32 device contexts: memory contexts over a selected bitmap, and the
// window and screen contexts that USER32 opens (user32/paint.h), which are
// views of their top-level window's surface. Every context keeps its
// selected objects, colours, modes, origins, current position, clip and meta
// regions; SaveDC/RestoreDC stack them. Coordinates are logical: device =
// logical - window origin + viewport origin (MM_TEXT only). A context of a
// window that died fails every call and draws nothing. A context belongs to
// the thread that uses it.

#include "winapi/gdi32/objects.h"

namespace winapi {

constexpr int HORZSIZE = 4;
constexpr int VERTSIZE = 6;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int DESKTOPVERTRES = 117;
constexpr int DESKTOPHORZRES = 118;

// Screen and window contexts report the primary monitor (resolution in pixels
// and millimetres, bits per pixel, one plane, dots per inch); memory contexts
// 32 bits per pixel and 96 dots per inch with the monitor's sizes. 0 for an
// unknown index or context.
int GetDeviceCaps(HDC dc, int index);

// A memory context compatible with `dc` (null: the screen), holding a 1 x 1
// monochrome bitmap until one is selected. Null on failure.
HDC CreateCompatibleDC(HDC dc);
// Memory contexts only (window contexts go back with ReleaseDC); the objects
// selected into it are free again.
BOOL DeleteDC(HDC dc);

// The previously selected object of that kind; a bitmap goes only into a
// memory context and into one at a time (null otherwise). For a region:
// SelectClipRgn, and the region type as the result. Null on failure.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// OBJ_PEN, OBJ_BRUSH, OBJ_FONT, OBJ_BITMAP, OBJ_PAL.
HGDIOBJ GetCurrentObject(HDC dc, UINT type);

// The state stack: SaveDC returns the new depth (0 on failure); RestoreDC
// takes an absolute depth or a negative count back from the top (-1: the last).
int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int saved);

// Every setter returns the previous value (CLR_INVALID or 0 on failure).
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
// The colours of the stock DC_BRUSH and DC_PEN while they are selected.
COLORREF SetDCBrushColor(HDC dc, COLORREF color);
COLORREF GetDCBrushColor(HDC dc);
COLORREF SetDCPenColor(HDC dc, COLORREF color);
COLORREF GetDCPenColor(HDC dc);

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);

constexpr int R2_BLACK = 1;
constexpr int R2_NOTMERGEPEN = 2;
constexpr int R2_MASKNOTPEN = 3;
constexpr int R2_NOTCOPYPEN = 4;
constexpr int R2_MASKPENNOT = 5;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_NOTMASKPEN = 8;
constexpr int R2_MASKPEN = 9;
constexpr int R2_NOTXORPEN = 10;
constexpr int R2_NOP = 11;
constexpr int R2_MERGENOTPEN = 12;
constexpr int R2_COPYPEN = 13;
constexpr int R2_MERGEPENNOT = 14;
constexpr int R2_MERGEPEN = 15;
constexpr int R2_WHITE = 16;
// The mix of pens and brushes with the destination (R2_BLACK .. R2_WHITE).
int SetROP2(HDC dc, int mode);
int GetROP2(HDC dc);

constexpr int MM_TEXT = 1;
constexpr int MM_LOMETRIC = 2;
// Only MM_TEXT; other modes are refused with 0.
int SetMapMode(HDC dc, int mode);
int GetMapMode(HDC dc);

constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;
int SetPolyFillMode(HDC dc, int mode);
int GetPolyFillMode(HDC dc);

constexpr UINT TA_NOUPDATECP = 0;
constexpr UINT TA_UPDATECP = 1;
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;
constexpr UINT GDI_ERROR = 0xFFFFFFFF;
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);

// Origins (the previous one into `previous` when given).
BOOL SetWindowOrgEx(HDC dc, int x, int y, LPPOINT previous);
BOOL GetWindowOrgEx(HDC dc, LPPOINT origin);
BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, LPPOINT previous);
BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT previous);
BOOL GetViewportOrgEx(HDC dc, LPPOINT origin);
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT previous);
BOOL LPtoDP(HDC dc, LPPOINT points, int count);
BOOL DPtoLP(HDC dc, LPPOINT points, int count);
// The brush origin (device coordinates) of pattern brushes.
BOOL SetBrushOrgEx(HDC dc, int x, int y, LPPOINT previous);

// The current position that LineTo, PolylineTo and TA_UPDATECP text use.
BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous);
BOOL GetCurrentPositionEx(HDC dc, LPPOINT position);

// Clipping. The clip region is kept in device coordinates; the context also
// clips to its window's visible region (and, in a BeginPaint context, to the
// update region, which is no clip region: GetClipRgn answers 0 there).
// Results are region types (NULLREGION .. COMPLEXREGION), ERROR on failure.
int SelectClipRgn(HDC dc, HRGN region);              // a copy; null resets
int ExtSelectClipRgn(HDC dc, HRGN region, int mode); // RGN_AND .. RGN_COPY with the current clip
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom); // logical
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);   // logical
int OffsetClipRgn(HDC dc, int dx, int dy);                               // logical units
// The box of what can be drawn, in logical coordinates, and its type.
int GetClipBox(HDC dc, LPRECT box);
// 1 with a copy of the clip region in `region`, 0 without one, -1 on error.
int GetClipRgn(HDC dc, HRGN region);
// 1 with a copy of the meta region (an empty region when none is set), 0 on error.
int GetMetaRgn(HDC dc, HRGN region);
// The clip region becomes (meta region AND clip region); the clip is reset.
int SetMetaRgn(HDC dc);
BOOL PtVisible(HDC dc, int x, int y);
BOOL RectVisible(HDC dc, const RECT* rect);

} // namespace winapi
