/*
 * Checks font creation, text metrics, string widths, face names and glyph drawing on a DibCanvas.
 * A test selects its font into the device context, measures or draws, and puts the former font
 * back before it deletes its own. Metrics describe the font selected at that moment, so they have
 * to be read again once another one is selected.
 */
#include "GdiTestSupport.h"

#include "gdi32/Fonts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace winapi;
using gditest::DibCanvas;

namespace {

// Fields that are not passed stay zero, which lets the font mapper choose. The zeroed array also
// ends the face name, so a face must be shorter than LF_FACESIZE characters. The caller deletes
// the font.
HFONT makeFont(LONG height, LONG weight = FW_NORMAL, const char16_t* face = u"",
               BYTE quality = DEFAULT_QUALITY)
{
    LOGFONTW font{};
    font.lfHeight = height;
    font.lfWeight = weight;
    font.lfQuality = quality;
    std::u16string name(face);
    std::copy(name.begin(), name.end(), font.lfFaceName);
    return CreateFontIndirectW(&font);
}

// A failed call is recorded against the running test, and the caller still gets a structure to go
// on with.
TEXTMETRICW metricsOf(HDC dc)
{
    TEXTMETRICW tm{};
    EXPECT_TRUE(GetTextMetricsW(dc, &tm));
    return tm;
}

} // namespace

TEST(Gdi32Text, HeightsFollowTheSignOfLfHeight)
{
    DibCanvas canvas(4, 4);
    // A positive height asks for the whole cell, ascent plus descent; a negative one asks for the
    // character height, which leaves out the internal leading.
    HFONT cell = makeFont(20);
    HGDIOBJ old = SelectObject(canvas.dc, cell);
    TEXTMETRICW tm = metricsOf(canvas.dc);
    EXPECT_EQ(tm.tmHeight, 20);
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);

    HFONT em = makeFont(-11);
    SelectObject(canvas.dc, em);
    tm = metricsOf(canvas.dc);
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 11);
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_EQ(tm.tmWeight, FW_NORMAL);
    EXPECT_EQ(tm.tmPitchAndFamily & (TMPF_TRUETYPE | TMPF_VECTOR), TMPF_TRUETYPE | TMPF_VECTOR);

    SelectObject(canvas.dc, GetStockObject(DEFAULT_GUI_FONT));
    const TEXTMETRICW gui = metricsOf(canvas.dc);
    // tm still holds the metrics of the -11 font selected before.
    EXPECT_EQ(gui.tmHeight, tm.tmHeight) << "DEFAULT_GUI_FONT is DejaVu Sans at -11";
    SelectObject(canvas.dc, old);
    DeleteObject(cell);
    DeleteObject(em);
}

TEST(Gdi32Text, ExtentsAreSumsOfAdvances)
{
    DibCanvas canvas(4, 4);
    HFONT regular = makeFont(-13);
    HFONT bold = makeFont(-13, FW_BOLD);
    HGDIOBJ old = SelectObject(canvas.dc, regular);
    const TEXTMETRICW tm = metricsOf(canvas.dc);
    SIZE size{};
    // An empty string has no width but still the height of a line.
    EXPECT_TRUE(GetTextExtentPoint32W(canvas.dc, u"", 0, &size));
    EXPECT_EQ(size.cx, 0);
    EXPECT_EQ(size.cy, tm.tmHeight);

    const std::u16string hello = u"Hello";
    int sum = 0;
    for (char16_t c : hello) {
        INT w = 0;
        // The same first and last character asks for a single width. That these widths add up to
        // the extent means no kerning is applied between the letters.
        EXPECT_TRUE(GetCharWidth32W(canvas.dc, c, c, &w));
        sum += w;
    }
    EXPECT_TRUE(GetTextExtentPoint32W(canvas.dc, hello.data(), 5, &size));
    EXPECT_EQ(size.cx, sum);
    INT x = 0;
    GetCharWidth32W(canvas.dc, 'x', 'x', &x);
    EXPECT_EQ(tm.tmAveCharWidth, x);

    INT fit = 0;
    std::vector<INT> partial(5);
    // One pixel less than the full width leaves no room for the last letter, so four fit. The
    // partial widths are still written for all five, and the last of them is the full sum.
    EXPECT_TRUE(GetTextExtentExPointW(canvas.dc, hello.data(), 5, sum - 1, &fit, partial.data(), &size));
    EXPECT_EQ(fit, 4);
    EXPECT_EQ(partial[4], sum);

    SelectObject(canvas.dc, bold);
    SIZE boldSize{};
    GetTextExtentPoint32W(canvas.dc, hello.data(), 5, &boldSize);
    EXPECT_GT(boldSize.cx, sum);
    EXPECT_EQ(metricsOf(canvas.dc).tmWeight, FW_BOLD);
    SelectObject(canvas.dc, old);
    DeleteObject(regular);
    DeleteObject(bold);
}

TEST(Gdi32Text, FacesAreAnsweredAsAsked)
{
    DibCanvas canvas(4, 4);
    struct Case {
        const char16_t* asked;
        const char16_t* answered;
    };
    // The name asked for comes back unchanged, and only an empty one is answered with the default
    // family.
    const Case cases[] = {
        {u"Arial", u"Arial"}, {u"", u"DejaVu Sans"}, {u"MS Shell Dlg 2", u"MS Shell Dlg 2"}};
    for (const Case& c : cases) {
        HFONT font = makeFont(-11, FW_NORMAL, c.asked);
        HGDIOBJ old = SelectObject(canvas.dc, font);
        const std::u16string expected(c.answered);
        // Without a buffer the call returns the length needed, terminator included: 6 for Arial.
        EXPECT_EQ(GetTextFaceW(canvas.dc, 0, nullptr), static_cast<int>(expected.size() + 1));
        WCHAR face[LF_FACESIZE] = {};
        EXPECT_EQ(GetTextFaceW(canvas.dc, LF_FACESIZE, face), static_cast<int>(expected.size() + 1));
        EXPECT_EQ(std::u16string(face), expected);
        SelectObject(canvas.dc, old);
        DeleteObject(font);
    }
    EXPECT_EQ(detail::aliasFamily(u"Tahoma"), "dejavu sans");
    EXPECT_EQ(detail::aliasFamily(u"Helvetica"), "liberation sans");
}

TEST(Gdi32Text, TextBlendsTowardsTheTextColourAndTheCacheIsBounded)
{
    DibCanvas canvas(60, 20);
    canvas.fill(0xFFFFFFFFu);
    SetTextColor(canvas.dc, RGB(0, 0, 0));
    SetBkMode(canvas.dc, TRANSPARENT);
    EXPECT_TRUE(TextOutW(canvas.dc, 2, 2, u"Wg", 2));
    bool black = false;
    bool grey = false;
    // The canvas was filled with opaque white, so a pixel with another value was written by the
    // text and must have alpha 0. The two flags gather over the whole canvas, since full and
    // partial coverage fall on different pixels.
    for (int i = 0; i < 60 * 20; ++i) {
        const std::uint32_t p = canvas.bits[i];
        if (p == 0xFFFFFFFFu)
            continue;
        EXPECT_EQ(p >> 24, 0u);
        black |= (p & 0xFFFFFF) == 0;
        grey |= (p & 0xFF) > 0 && (p & 0xFF) < 255;
    }
    EXPECT_TRUE(black);
    EXPECT_TRUE(grey) << "grey coverage by default";

    // One-bit glyphs: only text colour, no grey.
    canvas.fill(0xFFFFFFFFu);
    HFONT sharp = makeFont(-11, FW_NORMAL, u"", NONANTIALIASED_QUALITY);
    HGDIOBJ old = SelectObject(canvas.dc, sharp);
    TextOutW(canvas.dc, 2, 2, u"Wg", 2);
    for (int i = 0; i < 60 * 20; ++i) {
        const std::uint32_t p = canvas.bits[i];
        // Black text with alpha 0 is the value 0, so a pixel is either untouched or fully covered.
        EXPECT_TRUE(p == 0xFFFFFFFFu || p == 0u) << std::hex << p;
    }
    // Opaque mode fills the cell with the background colour.
    SetBkMode(canvas.dc, OPAQUE);
    SetBkColor(canvas.dc, RGB(255, 0, 0));
    // A space has no ink, so the pixel at (0, 0) shows the background alone.
    TextOutW(canvas.dc, 0, 0, u" ", 1);
    EXPECT_EQ(canvas.at(0, 0), 0x00FF0000u);
    SelectObject(canvas.dc, old);
    DeleteObject(sharp);

    // Heights 8 to 77 in steps of 3 are 24 sizes of the same text. Each size needs glyphs of its
    // own, so a cache without a limit would grow with every round.
    for (LONG h = 8; h < 80; h += 3) {
        HFONT f = makeFont(-h);
        SelectObject(canvas.dc, f);
        TextOutW(canvas.dc, 0, 0, u"The quick brown fox jumps over the lazy dog 0123456789", 54);
        SelectObject(canvas.dc, old);
        DeleteObject(f);
    }
    EXPECT_LE(detail::glyphCacheBytes(), detail::kGlyphCacheLimit);
}
