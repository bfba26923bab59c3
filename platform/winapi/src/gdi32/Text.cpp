// GDI32 fonts and text: font objects, metrics, extents and text drawing
// with coverage blended towards the text colour.

#include "gdi32/Fonts.h"
#include "gdi32/Pixels.h"

#include <algorithm>
#include <vector>

namespace winapi {
namespace detail {
namespace {

// Creates fonts, measures text and draws it through a device context's selected font. Measuring
// and drawing share unitAdvances, which gives one width per UTF-16 unit, so extents and pen steps
// agree unless the caller supplies advances. TextOutW and ExtTextOutW check their arguments and go
// to drawText, which aligns the string, paints backgrounds, then draws glyphs and finally the
// underline and strike-out lines. drawGlyph clips each glyph and blends its coverage into the
// surface.
std::shared_ptr<const FontInstance> fontOf(HDC dc)
{
    auto context = dcObject(dc);
    if (!context) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return context->state.font->instance();
}

std::size_t textLength(LPCWSTR text, int count)
{
    if (!text || count <= 0)
        return 0;
    return static_cast<std::size_t>(count);
}

// The advance of each UTF-16 unit (a surrogate pair's second unit has 0).
std::vector<int> unitAdvances(const FontInstance& font, LPCWSTR text, std::size_t count)
{
    // Entries start at 0 and the second unit of a pair is skipped, so the vector can be indexed by
    // unit and still sums to the full width.
    std::vector<int> advances(count, 0);
    for (std::size_t i = 0; i < count; ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            // The units D83D DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            const char32_t full =
                0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            advances[i] = font.advance(full);
            ++i;
            continue;
        }
        // A surrogate without its partner is passed on as a character of its own.
        advances[i] = font.advance(c);
    }
    return advances;
}

// Coverage c of the text colour over a pixel: each channel
// d + (t - d) * c / 255, rounded; alpha 0.
inline std::uint32_t coverPixel(std::uint32_t d, std::uint32_t t, unsigned c)
{
    if (c >= 255)
        return t;
    const unsigned keep = 255 - c;
    std::uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        // Adding 127 before dividing rounds to nearest. With t = 255, d = 0 and c = 128 this is
        // (32640 + 127) / 255 = 128.
        const unsigned v = (((t >> shift) & 0xFF) * c + ((d >> shift) & 0xFF) * keep + 127) / 255;
        out |= v << shift;
    }
    return out;
}

void drawGlyph(Canvas& canvas, const Glyph& g, LONG penX, LONG baseline, std::uint32_t text)
{
    // The glyph's left is measured from the pen and its top upwards from the baseline, while
    // surface rows grow downwards.
    const RECT box{penX + g.left, baseline - g.top, penX + g.left + g.width, baseline - g.top + g.height};
    const RECT part = rectIntersection(box, canvas.clipBox);
    if (rectEmpty(part))
        return;
    const bool mono = canvas.surface->monochrome;
    for (LONG y = part.top; y < part.bottom; ++y) {
        std::uint32_t* row = canvas.surface->row(y);
        // Coverage is indexed from the unclipped box, so a glyph cut off at the top or left still
        // starts at the right byte.
        const BYTE* in =
            g.coverage.data() + static_cast<std::size_t>(y - box.top) * static_cast<std::size_t>(g.width);
        for (LONG x = part.left; x < part.right; ++x) {
            const unsigned c = in[x - box.left];
            // When the clip is one rectangle, clipBox has already done the work, and the per-pixel
            // test is needed only for complex clips.
            if (!c || (!canvas.simpleClip && !canvas.clip->contains(x, y)))
                continue;
            if (mono) {
                // A monochrome surface holds just two pixel values, so coverage is cut at half
                // instead of blended.
                if (c >= 128)
                    row[x] = text;
                continue;
            }
            row[x] = coverPixel(row[x], text, c);
        }
    }
    canvas.touched(part);
}

// Text at a logical point by the context's alignment; `advances` null: the
// font's. Updates the current position for TA_UPDATECP.
BOOL drawText(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, std::size_t count,
              const INT* advances)
{
    Canvas canvas;
    if (!canvas.open(dc))
        return FALSE;
    DcState& s = canvas.dc->state;
    auto font = s.font->instance();
    // Caller advances replace the font's entirely and must hold count entries, one per UTF-16
    // unit.
    std::vector<int> widths =
        advances ? std::vector<int>(advances, advances + count) : unitAdvances(*font, text, count);
    LONG width = 0;
    for (int w : widths)
        width += w;
    POINT origin{x, y};
    // With TA_UPDATECP the passed x and y are ignored in favour of the current position.
    if (s.textAlign & TA_UPDATECP)
        origin = s.position;
    // TA_CENTER contains the bit of TA_RIGHT, so the mask yields left, right or centre and the
    // result must be compared for equality. TA_BASELINE and TA_BOTTOM work the same way below.
    const UINT horizontal = s.textAlign & TA_CENTER;
    LONG left = origin.x;
    if (horizontal == TA_CENTER)
        left -= width / 2;
    else if (horizontal == TA_RIGHT)
        left -= width;
    const UINT vertical = s.textAlign & TA_BASELINE;
    LONG top = origin.y;
    if (vertical == TA_BASELINE)
        top -= font->ascent;
    else if (vertical == TA_BOTTOM)
        top -= font->height;
    // From x = 100 with width 40, left alignment moves the position to 140, right alignment to 60,
    // and centring leaves it at 100. This precedes the surface test, so the position moves even
    // when there is nothing to draw on.
    if (s.textAlign & TA_UPDATECP)
        s.position.x = horizontal == TA_RIGHT ? left : (horizontal == TA_CENTER ? origin.x : left + width);
    if (!canvas.surface)
        return TRUE;

    const bool mono = canvas.surface->monochrome;
    const std::uint32_t textPixel = mono ? monoPixelOf(s.textColor) : pixelOf(s.textColor);
    // Filled before the clip is narrowed below and before the glyphs, which must end up on top.
    if ((options & ETO_OPAQUE) && rect)
        paintRect(canvas, canvas.toSurface(*rect), solidInk(canvas, s.bkColor));
    // Declared outside the block because canvas.clip points to it for the rest of the drawing.
    // Narrowing a copy leaves the original clip unchanged.
    Rgn clipped;
    if ((options & ETO_CLIPPED) && rect) {
        clipped = *canvas.clip;
        // All three clip fields are replaced together, since drawGlyph relies on clipBox and
        // simpleClip matching the region.
        clipped.intersect(canvas.toSurface(*rect));
        canvas.clip = &clipped;
        canvas.clipBox = clipped.box();
        canvas.simpleClip = clipped.kind() != COMPLEXREGION;
    }
    // In OPAQUE mode the text cell gets the background colour, unless ETO_OPAQUE was given, which
    // takes over the filling.
    if (s.bkMode == OPAQUE && !(options & ETO_OPAQUE))
        paintRect(canvas, canvas.toSurface(RECT{left, top, left + width, top + font->height}),
                  solidInk(canvas, s.bkColor));
    const POINT start = canvas.toSurface(POINT{left, top});
    const LONG baseline = start.y + font->ascent;
    LONG pen = start.x;
    for (std::size_t i = 0; i < count; ++i) {
        char32_t c = text[i];
        const std::size_t unit = i;
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        drawGlyph(canvas, *font->glyph(c), pen, baseline, textPixel);
        // After a pair both widths count: the font's second one is 0, but caller advances may put
        // part of the step there.
        pen += widths[unit] + (i != unit ? widths[i] : 0);
    }
    const Ink line = solidInk(canvas, s.textColor);
    // The offsets run in opposite directions: the underline is placed down from the baseline, the
    // strike-out up from it. Both span the summed advances, not the glyph shapes.
    if (font->underline)
        paintSpan(canvas, baseline + font->underlineOffset, start.x, start.x + width, line);
    if (font->strikeOut)
        paintSpan(canvas, baseline - font->strikeOffset, start.x, start.x + width, line);
    return TRUE;
}

} // namespace
} // namespace detail

using namespace detail;

HFONT CreateFontIndirectW(const LOGFONTW* font)
{
    if (!font) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    LOGFONTW record = *font;
    // The caller's name may fill the whole array without a terminator, so the last unit of the
    // copy is forced to 0.
    record.lfFaceName[LF_FACESIZE - 1] = 0;
    return static_cast<HFONT>(registerHandle(std::make_shared<Font>(record)));
}

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCWSTR face)
{
    LOGFONTW font{};
    font.lfHeight = height;
    font.lfWidth = width;
    font.lfEscapement = escapement;
    font.lfOrientation = orientation;
    font.lfWeight = weight;
    // Any nonzero flag becomes 1; a bare cast to BYTE would turn 0x100 into 0.
    font.lfItalic = static_cast<BYTE>(italic ? 1 : 0);
    font.lfUnderline = static_cast<BYTE>(underline ? 1 : 0);
    font.lfStrikeOut = static_cast<BYTE>(strikeOut ? 1 : 0);
    font.lfCharSet = static_cast<BYTE>(charSet);
    font.lfOutPrecision = static_cast<BYTE>(outPrecision);
    font.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    font.lfQuality = static_cast<BYTE>(quality);
    font.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    // Longer names are cut at LF_FACESIZE - 1 units, and the zeroed record supplies the
    // terminator. A null face leaves the name zeroed.
    for (int i = 0; face && face[i] && i < LF_FACESIZE - 1; ++i)
        font.lfFaceName[i] = face[i];
    return CreateFontIndirectW(&font);
}

BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics)
{
    auto context = dcObject(dc);
    if (!context || !metrics) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto font = context->state.font->instance();
    TEXTMETRICW m{};
    m.tmHeight = font->height;
    m.tmAscent = font->ascent;
    m.tmDescent = font->descent;
    // The part of the height beyond the em size: height 20 with em 16 gives 4.
    m.tmInternalLeading = font->height - font->em;
    m.tmExternalLeading = font->externalLeading;
    m.tmAveCharWidth = font->aveCharWidth;
    m.tmMaxCharWidth = font->maxCharWidth;
    m.tmWeight = font->weight;
    m.tmDigitizedAspectX = 96;
    m.tmDigitizedAspectY = 96;
    m.tmFirstChar = 0x20;
    m.tmLastChar = 0xFFFC;
    m.tmDefaultChar = 0x1F;
    m.tmBreakChar = 0x20;
    m.tmItalic = font->italic ? 255 : 0;
    m.tmUnderlined = font->underline ? 255 : 0;
    m.tmStruckOut = font->strikeOut ? 255 : 0;
    // TMPF_FIXED_PITCH has the reverse sense of its name: the bit set means variable pitch, so
    // fixed fonts get 0.
    m.tmPitchAndFamily = static_cast<BYTE>((font->fixedPitch ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR |
                                           TMPF_TRUETYPE | font->family);
    // The character set is the one asked for in the LOGFONT, not one read from the font instance.
    m.tmCharSet = context->state.font->logFont.lfCharSet;
    *metrics = m;
    return TRUE;
}

int GetTextFaceW(HDC dc, int count, LPWSTR face)
{
    auto font = fontOf(dc);
    if (!font)
        return 0;
    const auto length = static_cast<int>(font->face.size());
    // A null buffer asks for the size, terminator included, whatever count says.
    if (!face)
        return length + 1;
    if (count <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // One unit is kept for the terminator: count 5 and a seven-unit name copy 4 units, write 0 at
    // index 4 and return 5.
    const int copied = std::min(count - 1, length);
    std::copy_n(font->face.begin(), copied, face);
    face[copied] = 0;
    return copied + 1;
}

BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE size)
{
    // The limit of 0 has no effect, because no fit pointer is passed and the size covers the whole
    // string.
    return GetTextExtentExPointW(dc, text, count, 0, nullptr, nullptr, size);
}

BOOL GetTextExtentExPointW(HDC dc, LPCWSTR text, int count, int maxExtent, LPINT fit, LPINT extents,
                           LPSIZE size)
{
    auto font = fontOf(dc);
    // A bad context also ends up as ERROR_INVALID_PARAMETER, replacing the code fontOf has set.
    if (!font || !size || count < 0 || (count > 0 && !text)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::size_t n = textLength(text, count);
    const std::vector<int> advances = unitAdvances(*font, text, n);
    LONG total = 0;
    int fitting = 0;
    for (std::size_t i = 0; i < n; ++i) {
        total += advances[i];
        // Extents are running totals, so both units of a surrogate pair receive the same value.
        if (extents)
            extents[i] = total;
        // Comparing fitting with i lets it grow only while every earlier unit fitted. Advances 5,
        // 5, 5 with a limit of 12 give totals 5, 10, 15 and a fit of 2.
        if (total <= maxExtent && fitting == static_cast<int>(i))
            fitting = static_cast<int>(i) + 1;
    }
    if (fit)
        *fit = fitting;
    *size = SIZE{total, font->height};
    return TRUE;
}

BOOL GetCharWidth32W(HDC dc, UINT first, UINT last, LPINT widths)
{
    auto font = fontOf(dc);
    // The order of first and last is tested before the unsigned subtraction, which would otherwise
    // wrap. The widths array needs last - first + 1 entries.
    if (!font || !widths || last < first || last - first > 0x10FFFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    for (UINT c = first; c <= last; ++c)
        widths[c - first] = font->advance(c);
    return TRUE;
}

BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count)
{
    // Null text is accepted with a count of 0, and the call then still goes through drawText.
    if (count < 0 || (count > 0 && !text)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return drawText(dc, x, y, 0, nullptr, text, textLength(text, count), nullptr);
}

BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                 const INT* advances)
{
    if (count > 0 && !text) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // An empty string is still passed on, so ETO_OPAQUE with a rectangle can be used just to fill
    // it.
    return drawText(dc, x, y, options, rect, text, text ? count : 0, advances);
}

} // namespace winapi
