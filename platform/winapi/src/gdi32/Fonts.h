#pragma once
// Internal: fonts resolved to a face of fontconfig's face list and a size,
// with their metrics and glyphs. FreeType renders; the glyph cache holds at
// most 4 MiB, the least recently used glyphs going first. Every call may come
// from any thread (one lock over FreeType and the caches).

#include "winapi/gdi32.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace winapi::detail {

// A rendered glyph: coverage 0..255 per pixel (one-bit glyphs 0 or 255),
// placed `left` right of the pen and `top` above the baseline.
struct Glyph {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int advance = 0;
    std::vector<BYTE> coverage;
};

class FontInstance {
public:
    // Metrics in pixels, as GetTextMetricsW reports them.
    int ascent = 0;
    int descent = 0;
    int height = 0;
    int em = 0;
    int externalLeading = 0;
    int aveCharWidth = 0;
    int maxCharWidth = 0;
    int weight = FW_NORMAL;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    bool fixedPitch = false;
    BYTE family = FF_SWISS;
    // Rows below (underline) and above (strike-out) the baseline.
    int underlineOffset = 1;
    int strikeOffset = 3;
    std::u16string face; // as asked ("DejaVu Sans" for "")

    // The character's glyph, from the face or the fallback face that has it
    // (an empty glyph when none has).
    std::shared_ptr<const Glyph> glyph(char32_t c) const;
    int advance(char32_t c) const;

    std::uint32_t id = 0; // the face, size and rendering mode
};

std::shared_ptr<const FontInstance> resolveFont(const LOGFONTW& font);

// The family the alias table gives for a requested face ("" for none).
std::string aliasFamily(const std::u16string& requested);
// The glyph cache: bytes held now, and its bound.
std::size_t glyphCacheBytes();
constexpr std::size_t kGlyphCacheLimit = 4u << 20;

// Characters of UTF-16 text (lone surrogates stand for themselves).
std::u32string codePoints(const WCHAR* text, std::size_t count);

} // namespace winapi::detail
