#pragma once
// GDI32 regions: y-x banded rectangle lists over pixman's 32-bit regions, in
// whole pixels; right and bottom are exclusive, inverted corners are put in
// order.

#include "winapi/gdi32/objects.h"

namespace winapi {

// Region kinds (results of the region calls); ERROR is a failure.
constexpr int ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;

// An elliptic region holds the pixels whose centres lie in the ellipse
// inscribed in the box.
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
HRGN CreateEllipticRgnIndirect(const RECT* rect);
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);
// `destination` may be one of the sources; `second` is unused for RGN_COPY.
// The destination's kind, or ERROR (ERROR_INVALID_HANDLE) for a bad handle or mode.
int CombineRgn(HRGN destination, HRGN first, HRGN second, int mode);
int OffsetRgn(HRGN region, int dx, int dy);
BOOL PtInRegion(HRGN region, int x, int y);
// Whether any pixel of the rectangle lies in the region.
BOOL RectInRegion(HRGN region, const RECT* rect);
BOOL EqualRgn(HRGN a, HRGN b);
// The bounding box ((0, 0, 0, 0) for an empty region) and the region's kind.
int GetRgnBox(HRGN region, RECT* box);

constexpr DWORD RDH_RECTANGLES = 1;

// 32 bytes, as on Windows.
struct RGNDATAHEADER {
    DWORD dwSize; // sizeof(RGNDATAHEADER)
    DWORD iType;  // RDH_RECTANGLES
    DWORD nCount; // rectangles in Buffer
    DWORD nRgnSize;
    RECT rcBound;
};

struct RGNDATA {
    RGNDATAHEADER rdh;
    char Buffer[1]; // nCount RECTs, y-x banded
};

struct XFORM {
    float eM11;
    float eM12;
    float eM21;
    float eM22;
    float eDx;
    float eDy;
};

// The region as a header and its rectangles in y-x banded order (top to
// bottom, left to right). With a null `data` or a `size` too small for them:
// the size needed (0 on failure); otherwise the size written.
DWORD GetRegionData(HRGN region, DWORD size, RGNDATA* data);
// A region of the rectangles of a RGNDATA of `size` bytes; only a null
// transform. Null (ERROR_INVALID_PARAMETER) for a header that is not one, a
// count beyond what `size` holds, or a transform.
HRGN ExtCreateRegion(const XFORM* transform, DWORD size, const RGNDATA* data);

} // namespace winapi
