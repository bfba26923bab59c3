#pragma once
// Internal: what the window manager's own painting uses of the drawing helpers.

#include "winapi/user32/draw.h"

namespace winapi::detail {

// A system colour brush for (HBRUSH)(COLOR_x + 1), else the brush itself.
HBRUSH resolveBrush(HBRUSH brush);
void fillSolid(HDC dc, const RECT& rect, COLORREF color);
// The glyph of a caption button (DFCS_CAPTIONCLOSE .. DFCS_CAPTIONRESTORE)
// centred in the box.
void drawCaptionGlyph(HDC dc, const RECT& box, UINT kind, COLORREF color);

} // namespace winapi::detail
