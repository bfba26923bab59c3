#pragma once
// Windows stand-in: msimg32's AlphaBlend, also exported by "msimg32.dll" for
// lookup by name (the toolkit looks it up and copes without it).

#include "winapi/gdi32.h"

namespace winapi {

constexpr BYTE AC_SRC_OVER = 0x00;
constexpr BYTE AC_SRC_ALPHA = 0x01;

struct BLENDFUNCTION {
    BYTE BlendOp;    // AC_SRC_OVER
    BYTE BlendFlags; // 0
    BYTE SourceConstantAlpha;
    BYTE AlphaFormat; // AC_SRC_ALPHA: the source is premultiplied with its alpha; 0: opaque
};

// Blends the source over the destination, stretching by the nearest pixel.
// With k = SourceConstantAlpha / 255 and the source's alpha as (AC_SRC_ALPHA)
// or 255, every channel and the alpha become
// src * k + dst * (255 - as * k) / 255, rounded to nearest. FALSE with
// ERROR_INVALID_PARAMETER for negative sizes, a source rectangle outside its
// bitmap, or another operation.
BOOL AlphaBlend(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, BLENDFUNCTION blend);

} // namespace winapi
