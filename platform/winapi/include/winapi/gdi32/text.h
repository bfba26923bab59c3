#pragma once
// GDI32 fonts and text. Faces come from fontconfig's face list through one
// alias table: "MS Shell Dlg", "MS Shell Dlg 2", "Tahoma", "Segoe UI", "MS
// Sans Serif", "System" and "" are DejaVu Sans; "Arial" and "Helvetica"
// Liberation Sans; "Times New Roman" Liberation Serif; "Courier New"
// Liberation Mono (each DejaVu when the Liberation face is missing); an
// installed family is itself; anything else DejaVu Sans. Font files are
// found only through fontconfig. Hinting and anti-aliasing are ours, not the
// user's fontconfig settings': light hinting with grey coverage, or one-bit
// glyphs for NONANTIALIASED_QUALITY. Characters the face lacks come from a
// fallback face that has them. Extents are sums of integer advances, without
// kerning. Glyphs are cached per face, size and rendering mode (4 MiB at
// most, the least recently used dropped).

#include "winapi/gdi32/dc.h"

namespace winapi {

struct TEXTMETRICW {
    LONG tmHeight; // tmAscent + tmDescent
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading; // tmHeight - the em height
    LONG tmExternalLeading; // from the face's line gap
    LONG tmAveCharWidth;    // the advance of "x"
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};

// tmPitchAndFamily bits
constexpr BYTE TMPF_FIXED_PITCH = 0x01; // set for variable-pitch faces
constexpr BYTE TMPF_VECTOR = 0x02;
constexpr BYTE TMPF_TRUETYPE = 0x04;

// lfHeight > 0 is the cell height (tmHeight equals it), < 0 the em height, 0
// means -11; lfWeight 0 means 400, 600 or more takes the bold face (or
// emboldened outlines); lfItalic the italic face (or slanted outlines);
// lfUnderline and lfStrikeOut draw one-pixel lines. Null with
// ERROR_INVALID_PARAMETER for a null record.
HFONT CreateFontIndirectW(const LOGFONTW* font);
HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCWSTR face);

BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);
// The face as asked ("DejaVu Sans" for an empty request), cut to `count` - 1
// and terminated; the characters copied with the NUL. A null `face`: the
// length with the NUL.
int GetTextFaceW(HDC dc, int count, LPWSTR face);
// The sum of the advances and tmHeight; an empty text gives (0, tmHeight).
BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE size);
// Also how many characters fit into `maxExtent` (when `fit` is given) and the
// extent after each character (when `extents` is given, `count` entries).
BOOL GetTextExtentExPointW(HDC dc, LPCWSTR text, int count, int maxExtent, LPINT fit, LPINT extents,
                           LPSIZE size);
// The advances of the characters first..last.
BOOL GetCharWidth32W(HDC dc, UINT first, UINT last, LPINT widths);

// Text at the reference point of the text alignment. Coverage c mixes the
// text colour into each channel, dst + (text - dst) * c / 255, and leaves
// alpha 0; in OPAQUE mode the cell box is first filled with the background
// colour.
BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count);

constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;
// ETO_OPAQUE fills `rect` with the background colour, ETO_CLIPPED clips the
// text to it; `advances` (count entries) replace the characters' own.
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                 const INT* advances);

} // namespace winapi
