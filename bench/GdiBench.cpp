// Cost of the GDI stand-in's hot paths against a peer doing the same work on
// the same buffers, timed in the same run:
//   BitBlt SRCCOPY 1920 x 1080 window -> memory  vs a row-wise memcpy     (aim <= 1.3)
//   AlphaBlend 1920 x 1080 premultiplied         vs pixman OVER           (aim <= 1.2)
//   FillRect of 10,000 small rectangles          vs pixman_fill           (aim <= 1.5)
//   TextOutW of 2,000 twenty-character strings   vs FreeType, no caching  (aim <= 1.0)
//
//   gdi_bench
//
// Each line gives both times (best of five) and their ratio.
#include "BestOfFive.h"
#include "winapi/msimg32.h"
#include "winapi/user32.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace winapi;

// The peers compute addresses from this width: pixel (x, y) sits at index kWidth * y + x, which
// holds because the rows of a 32-bit bitmap need no padding.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

using bench::bestSeconds;
using bench::report;

// A 32-bit bitmap selected into a memory DC of its own, with its pixels also exposed through bits.
// GDI calls draw through dc while the peers write to the same memory. The pointer is valid only as
// long as the bitmap exists.
struct Dib {
    Dib(int width, int height)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        // A negative height asks for a top-down bitmap, so row 0 comes first in memory. With a
        // positive height the rows would be stored bottom up and the peers' indexing would hit the
        // wrong ones.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* pixels = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
        bits = static_cast<std::uint32_t*>(pixels);
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bitmap);
    }
    ~Dib()
    {
        // The original bitmap goes back into the DC first, so that ours is no longer selected
        // anywhere when it is deleted.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    HBITMAP bitmap;
    std::uint32_t* bits;
    HDC dc;
    HGDIOBJ old;
};

// Resolves the family name through fontconfig, which needs both substitution steps before
// matching, and returns the path of the closest match. An empty string means that no match or no
// file name was found; benchText then leaves out the comparison.
std::string dejaVuFile()
{
    FcInit();
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string file;
    FcChar8* path = nullptr;
    // The path belongs to the matched pattern, so it is copied into the string before that pattern
    // is destroyed.
    if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
        file = reinterpret_cast<const char*>(path);
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return file;
}

void benchBlit()
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"velmora.bench.Gdi";
    RegisterClassW(&wc);
    // A popup without border or caption has a client area of the full window size, so the blit
    // reads kWidth by kHeight pixels from it.
    HWND window = CreateWindowExW(0, wc.lpszClassName, u"", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight,
                                  nullptr, nullptr, nullptr, nullptr);
    HDC source = GetDC(window);
    Dib target(kWidth, kHeight);
    const double ours = bestSeconds([&] { BitBlt(target.dc, 0, 0, kWidth, kHeight, source, 0, 0, SRCCOPY); });
    ReleaseDC(window, source);
    DestroyWindow(window);
    std::vector<std::uint32_t> from(std::size_t{kWidth} * kHeight, 0x11223344u);
    std::vector<std::uint32_t> to(from.size());
    // Copies 1080 rows of 7680 bytes each, the same amount of pixel data that the blit moves.
    const double peer = bestSeconds([&] {
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(to.data() + std::size_t{kWidth} * y, from.data() + std::size_t{kWidth} * y,
                        kWidth * 4);
    });
    report("BitBlt SRCCOPY window -> memory", ours, peer, 1.3);
}

void benchAlphaBlend()
{
    Dib source(kWidth, kHeight);
    Dib target(kWidth, kHeight);
    // Alpha runs through 0 to 255 again and again, and each colour channel is a fraction of it, so
    // no channel exceeds its alpha and the pixels are valid premultiplied ones. For i = 100 the
    // channels are alpha 100, red 50, green 33 and blue 25.
    for (std::size_t i = 0; i < std::size_t{kWidth} * kHeight; ++i) {
        const std::uint32_t a = i % 256;
        source.bits[i] = (a << 24) | ((a / 2) << 16) | ((a / 3) << 8) | (a / 4);
        target.bits[i] = 0xFF336699u;
    }
    // A constant alpha of 255 adds no fading, so only the per-pixel alpha counts and the operation
    // matches pixman's plain OVER.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    const double ours = bestSeconds(
        [&] { AlphaBlend(target.dc, 0, 0, kWidth, kHeight, source.dc, 0, 0, kWidth, kHeight, blend); });
    // pixman works directly on the memory of the two bitmaps, with the stride given in bytes. The
    // images are released while source and target still exist.
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, source.bits, kWidth * 4);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, target.bits, kWidth * 4);
    const double peer = bestSeconds([&] {
        pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    });
    pixman_image_unref(src);
    pixman_image_unref(dst);
    report("AlphaBlend premultiplied", ours, peer, 1.2);
}

void benchFillRect()
{
    Dib target(kWidth, kHeight);
    std::vector<RECT> rects;
    // The start points stay below 1904 and 1064, and the sizes are at most 15 by 13, so right ends
    // at 1918 and bottom at 1076 at the latest. pixman_fill does no clipping and depends on this.
    // For i = 100 the rectangle starts at (1796, 1044) and is 8 by 4.
    for (int i = 0; i < 10000; ++i) {
        const LONG x = (i * 37) % (kWidth - 16);
        const LONG y = (i * 53) % (kHeight - 16);
        rects.push_back(RECT{x, y, x + 4 + i % 12, y + 4 + i % 10});
    }
    HBRUSH brush = CreateSolidBrush(RGB(10, 200, 30));
    const double ours = bestSeconds([&] {
        for (const RECT& r : rects)
            FillRect(target.dc, &r, brush);
    });
    DeleteObject(brush);
    // Uses the brush's colour, 10, 200, 30, written as 0A C8 1E. The stride for pixman_fill counts
    // 32-bit words, hence kWidth and not kWidth * 4.
    const double peer = bestSeconds([&] {
        for (const RECT& r : rects)
            pixman_fill(target.bits, kWidth, 32, r.left, r.top, r.right - r.left, r.bottom - r.top,
                        0x000AC81Eu);
    });
    report("FillRect x 10,000", ours, peer, 1.5);
}

void benchText()
{
    Dib target(kWidth, kHeight);
    std::vector<std::u16string> strings;
    // The letters advance by 3 modulo 26, so the 20 characters of a string all differ, and the
    // start moves by 7 from string to string. String 1 begins with h, k, n; the set repeats after
    // 26 strings.
    for (int i = 0; i < 2000; ++i) {
        std::u16string s;
        for (int c = 0; c < 20; ++c)
            s.push_back(static_cast<char16_t>(u'a' + (i * 7 + c * 3) % 26));
        strings.push_back(s);
    }
    // The font has to be selected before the metrics are read, since they describe the DC's
    // current font. The peer takes its size and baseline from them.
    SelectObject(target.dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(target.dc, TRANSPARENT);
    TEXTMETRICW tm{};
    GetTextMetricsW(target.dc, &tm);
    // Lays the strings out in 8 columns 200 pixels apart and 60 rows 16 pixels apart. After 480
    // strings the grid starts over, so string 487 is drawn at (1400, 0) on top of string 7.
    const double ours = bestSeconds([&] {
        for (std::size_t i = 0; i < strings.size(); ++i)
            TextOutW(target.dc, static_cast<int>(i % 8) * 200, static_cast<int>(i / 8 % 60) * 16,
                     strings[i].data(), 20);
    });

    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    FT_Face face = nullptr;
    const std::string file = dejaVuFile();
    // An empty path skips FT_New_Face altogether. In either case no face was opened, so only the
    // library has to be released.
    if (file.empty() || FT_New_Face(library, file.c_str(), 0, &face)) {
        std::printf("TextOutW: no DejaVu Sans for the peer\n");
        FT_Done_FreeType(library);
        return;
    }
    // Height without internal leading is the em size in pixels, which is what FreeType expects
    // here; the width of 0 means the same as the height.
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(tm.tmHeight - tm.tmInternalLeading));
    const double peer = bestSeconds([&] {
        for (std::size_t i = 0; i < strings.size(); ++i) {
            int penX = static_cast<int>(i % 8) * 200;
            // TextOutW places the top of the character cell at y, while FreeType positions glyphs
            // from the baseline, so the ascent is added.
            const int baseline = static_cast<int>(i / 8 % 60) * 16 + tm.tmAscent;
            for (char16_t c : strings[i]) {
                // Loads and renders the glyph anew for each character, which is the uncached work
                // the comparison calls for. A non-zero result is an error; that character is left
                // out and does not move the pen.
                if (FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT))
                    continue;
                const FT_GlyphSlot g = face->glyph;
                for (unsigned row = 0; row < g->bitmap.rows; ++row) {
                    // bitmap_top counts upwards from the baseline to the glyph's first row, while
                    // y grows downwards, hence the subtraction.
                    const int y = baseline - g->bitmap_top + static_cast<int>(row);
                    if (y < 0 || y >= kHeight)
                        continue;
                    for (unsigned col = 0; col < g->bitmap.width; ++col) {
                        const int x = penX + g->bitmap_left + static_cast<int>(col);
                        // Rows are addressed by pitch, because FreeType may store them wider than
                        // the visible width.
                        const unsigned coverage = g->bitmap.buffer[row * g->bitmap.pitch + col];
                        if (x >= 0 && x < kWidth && coverage)
                            target.bits[std::size_t{kWidth} * y + x] = coverage;
                    }
                }
                // The advance is in 1/64 pixel, so the shift drops the fraction: 576 becomes 9
                // pixels.
                penX += static_cast<int>(g->advance.x >> 6);
            }
        }
    });
    // The face has to go first, since releasing the library also destroys the faces opened from
    // it.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    report("TextOutW 2,000 x 20 characters", ours, peer, 1.0);
}

} // namespace

int main()
{
    benchBlit();
    benchAlphaBlend();
    benchFillRect();
    benchText();
    return 0;
}
