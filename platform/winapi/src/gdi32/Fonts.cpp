// Fonts: faces from fontconfig's face list (never its match rules, so the
// user's settings change nothing but which faces exist), sizes and metrics
// by the Windows rules, glyphs rendered by FreeType with our own hinting.

#include "gdi32/Fonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <list>
#include <map>
#include <mutex>
#include <unordered_map>

namespace winapi::detail {
namespace {

// Changes ASCII letters only and ignores the locale, so the bytes of UTF-8 names from fontconfig
// stay intact.
std::string lowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Works per UTF-16 unit: a character outside ASCII becomes one '?', or two if it is a surrogate
// pair.
std::string asciiOf(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text)
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

// One face of a font file. Its position in m_faces is its identity in renderings and in the
// fallback map, so the list must not be reordered once loaded.
struct Face {
    std::string file;
    int index = 0;
    std::vector<std::string> families; // lower case
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
    int width = FC_WIDTH_NORMAL;
    FcCharSet* charset = nullptr; // owned
    FT_Face face = nullptr;       // opened on first use
    std::map<int, FT_Size> sizes; // by pixels per em
};

// The id stands for face, size and style together (see renderingId), so these two fields identify
// one glyph image.
struct GlyphKey {
    std::uint32_t id;
    char32_t c;
    bool operator==(const GlyphKey& o) const { return id == o.id && c == o.c; }
};

struct GlyphKeyHash {
    // Code points need 21 bits at most, so with a 64-bit size_t the shifted id and the character
    // do not overlap.
    std::size_t operator()(const GlyphKey& k) const { return (std::size_t{k.id} << 21) ^ k.c; }
};

struct Rendering {
    int face = -1;
    int ppem = 11;
    bool embolden = false;
    bool slant = false;
    bool mono = false;
};

// Everything behind one lock: FreeType is not thread-safe per face.
class FontSystem {
public:
    // Not recursive. Callers outside the class take it around a whole sequence of calls, and the
    // methods here never lock it themselves.
    std::mutex mutex;

    FontSystem()
    {
        FT_Init_FreeType(&m_library);
        loadFaceList();
    }

    const std::vector<Face>& faces() const { return m_faces; }

    // Under the lock. The face of a family closest to the weight and slant
    // asked; -1 when the family is not installed.
    int findFace(const std::string& family, bool bold, bool italic) const
    {
        int best = -1;
        long bestScore = 0;
        const int weight = bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR;
        for (std::size_t i = 0; i < m_faces.size(); ++i) {
            const Face& f = m_faces[i];
            if (std::find(f.families.begin(), f.families.end(), family) == f.families.end())
                continue;
            // Fontconfig's regular is 80 and its bold 200. When upright bold is asked, an upright
            // regular face scores 120 and a bold italic one 1000, so slant outweighs weight and an
            // unusual width outweighs both.
            long score = std::abs(f.weight - weight);
            if ((f.slant != FC_SLANT_ROMAN) != italic)
                score += 1000;
            if (f.width != FC_WIDTH_NORMAL)
                score += 10000;
            // Strictly smaller, so on a tie the face earlier in the sorted list wins.
            if (best < 0 || score < bestScore) {
                best = static_cast<int>(i);
                bestScore = score;
            }
        }
        return best;
    }

    bool installed(const std::string& family) const { return findFace(family, false, false) >= 0; }

    // Under the lock: the opened face, null when FreeType cannot read it.
    FT_Face open(int index)
    {
        Face& f = m_faces[static_cast<std::size_t>(index)];
        // A failed open leaves the pointer null and is not remembered, so the next call tries
        // again.
        if (!f.face && FT_New_Face(m_library, f.file.c_str(), f.index, &f.face) != 0)
            f.face = nullptr;
        return f.face;
    }

    // Under the lock: the face activated at the size.
    FT_Face sized(int index, int ppem)
    {
        FT_Face face = open(index);
        if (!face)
            return nullptr;
        Face& f = m_faces[static_cast<std::size_t>(index)];
        auto it = f.sizes.find(ppem);
        if (it == f.sizes.end()) {
            FT_Size size = nullptr;
            if (FT_New_Size(face, &size) != 0)
                return nullptr;
            // FT_Set_Pixel_Sizes acts on the face's active size, so the new size has to be
            // activated first or another cached size would be changed.
            FT_Activate_Size(size);
            FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(ppem));
            it = f.sizes.emplace(ppem, size).first;
        }
        // A face has one active size, and another ppem may have been used since. The caller must
        // finish with the face before asking for a different size of it.
        FT_Activate_Size(it->second);
        return face;
    }

    // Under the lock: the face that draws a character the font's own face
    // lacks, -1 when none has it. DejaVu Sans first, then the list's order.
    int fallbackFor(char32_t c)
    {
        // Misses are kept as -1 too, so a character that no face has is searched for only once.
        auto it = m_fallbacks.find(c);
        if (it != m_fallbacks.end())
            return it->second;
        int found = -1;
        const int preferred = findFace("dejavu sans", false, false);
        // Asks fontconfig's character set, so searching for a face does not open font files.
        auto has = [&](int i) {
            const Face& f = m_faces[static_cast<std::size_t>(i)];
            return f.charset && FcCharSetHasChar(f.charset, static_cast<FcChar32>(c));
        };
        if (preferred >= 0 && has(preferred)) {
            found = preferred;
        } else {
            for (std::size_t i = 0; i < m_faces.size() && found < 0; ++i)
                if (m_faces[i].width == FC_WIDTH_NORMAL && m_faces[i].slant == FC_SLANT_ROMAN &&
                    has(static_cast<int>(i)))
                    found = static_cast<int>(i);
        }
        m_fallbacks.emplace(c, found);
        return found;
    }

    // Under the lock.
    std::uint32_t renderingId(const Rendering& r)
    {
        // Equal renderings share one id and therefore their cached glyphs. Ids are positions in
        // m_renderings, which only grows, so an id stays valid once given out.
        const auto key = std::make_tuple(r.face, r.ppem, r.embolden, r.slant, r.mono);
        auto it = m_ids.find(key);
        if (it != m_ids.end())
            return it->second;
        const auto id = static_cast<std::uint32_t>(m_renderings.size());
        m_renderings.push_back(r);
        m_ids.emplace(key, id);
        return id;
    }

    // Under the lock: the cached glyph, rendered on a miss.
    std::shared_ptr<const Glyph> glyph(std::uint32_t id, char32_t c)
    {
        const GlyphKey key{id, c};
        auto it = m_cache.find(key);
        if (it != m_cache.end()) {
            // Moves the entry to the front as the most recently used. Splicing keeps list
            // iterators valid, so the one stored in m_cache needs no update.
            m_lru.splice(m_lru.begin(), m_lru, it->second);
            return it->second->second;
        }
        auto glyph = render(m_renderings[id], c);
        m_lru.emplace_front(key, glyph);
        m_cache.emplace(key, m_lru.begin());
        m_bytes += costOf(*glyph);
        // Drops the least recently used glyphs, but keeps the one just added even if it alone
        // exceeds the limit. Callers that still hold a dropped glyph keep it alive through their
        // shared_ptr.
        while (m_bytes > kGlyphCacheLimit && m_lru.size() > 1) {
            auto& last = m_lru.back();
            m_bytes -= costOf(*last.second);
            // Erased from the map first, because the key is read from the list entry that goes
            // next.
            m_cache.erase(last.first);
            m_lru.pop_back();
        }
        return glyph;
    }

    std::size_t cacheBytes() const { return m_bytes; }

private:
    // Coverage takes one byte per pixel, so a 10 by 12 glyph counts 120 plus the fixed part.
    // Adding and evicting must use the same formula or m_bytes drifts.
    static std::size_t costOf(const Glyph& g) { return g.coverage.size() + sizeof(Glyph) + 64; }

    void loadFaceList()
    {
        FcInit();
        FcPattern* pattern = FcPatternCreate();
        FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_WEIGHT, FC_SLANT, FC_WIDTH, FC_FILE, FC_INDEX,
                                                FC_CHARSET, FC_OUTLINE, FC_SCALABLE, nullptr);
        // An empty pattern matches every font; the object set names the properties to return.
        FcFontSet* set = FcFontList(nullptr, pattern, objects);
        if (set) {
            for (int i = 0; i < set->nfont; ++i) {
                FcPattern* p = set->fonts[i];
                FcBool scalable = FcFalse;
                FcChar8* file = nullptr;
                // Skips fonts that cannot be scaled and entries without a file.
                if (FcPatternGetBool(p, FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable ||
                    FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch)
                    continue;
                Face f;
                f.file = reinterpret_cast<const char*>(file);
                // A property that is missing leaves its variable untouched, so the defaults of
                // Face stand.
                FcPatternGetInteger(p, FC_INDEX, 0, &f.index);
                FcPatternGetInteger(p, FC_WEIGHT, 0, &f.weight);
                FcPatternGetInteger(p, FC_SLANT, 0, &f.slant);
                FcPatternGetInteger(p, FC_WIDTH, 0, &f.width);
                FcChar8* family = nullptr;
                // A font can carry several family names; each is stored so that any of them finds
                // the face.
                for (int n = 0; FcPatternGetString(p, FC_FAMILY, n, &family) == FcResultMatch; ++n)
                    f.families.push_back(lowerAscii(reinterpret_cast<const char*>(family)));
                FcCharSet* charset = nullptr;
                // The set belongs to the pattern, which goes with the font set below; the copy
                // holds its own reference.
                if (FcPatternGetCharSet(p, FC_CHARSET, 0, &charset) == FcResultMatch)
                    f.charset = FcCharSetCopy(charset);
                m_faces.push_back(std::move(f));
            }
            FcFontSetDestroy(set);
        }
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
        // A fixed order, whatever order fontconfig lists them in.
        std::sort(m_faces.begin(), m_faces.end(), [](const Face& a, const Face& b) {
            // The index separates faces within one collection file. This order settles ties in
            // findFace and the search in fallbackFor.
            return a.file != b.file ? a.file < b.file : a.index < b.index;
        });
    }

    std::shared_ptr<const Glyph> render(const Rendering& r, char32_t c)
    {
        auto glyph = std::make_shared<Glyph>();
        int faceIndex = r.face;
        FT_Face face = sized(faceIndex, r.ppem);
        // FreeType returns index 0 for a character the face lacks.
        FT_UInt index = face ? FT_Get_Char_Index(face, c) : 0;
        if (!index) {
            const int fallback = fallbackFor(c);
            // If no other face has the character, index 0 stays and the font's own missing-glyph
            // shape is drawn.
            if (fallback >= 0 && fallback != r.face) {
                faceIndex = fallback;
                face = sized(fallback, r.ppem);
                index = face ? FT_Get_Char_Index(face, c) : 0;
            }
        }
        if (!face)
            return glyph;
        if (r.slant) {
            // The values are 16.16 fixed point: 0x366A is about 0.21, so a point 10 pixels above
            // the baseline moves right by about 2, a lean of some 12 degrees.
            FT_Matrix shear{0x10000, 0x366A, 0, 0x10000};
            FT_Set_Transform(face, &shear, nullptr);
        }
        // Embedded bitmaps are refused because shearing and emboldening need an outline.
        const FT_Int32 flags = FT_LOAD_NO_BITMAP | (r.mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_LIGHT);
        const bool loaded = FT_Load_Glyph(face, index, flags) == 0;
        // The transform stays with the face, which other renderings share, so it is reset before
        // any return.
        if (r.slant)
            FT_Set_Transform(face, nullptr, nullptr);
        if (!loaded)
            return glyph;
        FT_GlyphSlot slot = face->glyph;
        if (r.embolden)
            FT_GlyphSlot_Embolden(slot);
        // Advances are in 1/64 pixel and rounded to the nearest: 437 becomes 7. This comes after
        // emboldening, which can widen the advance, and before rendering, so the advance survives
        // a failed render.
        glyph->advance = static_cast<int>((slot->advance.x + 32) >> 6);
        if (FT_Render_Glyph(slot, r.mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0)
            return glyph;
        const FT_Bitmap& b = slot->bitmap;
        glyph->left = slot->bitmap_left;
        glyph->top = slot->bitmap_top;
        glyph->width = static_cast<int>(b.width);
        glyph->height = static_cast<int>(b.rows);
        glyph->coverage.resize(static_cast<std::size_t>(glyph->width) *
                               static_cast<std::size_t>(glyph->height));
        for (int y = 0; y < glyph->height; ++y) {
            // The pitch is signed and may exceed the width, so source rows are stepped by it while
            // the output is packed.
            const unsigned char* row = b.buffer + static_cast<std::ptrdiff_t>(y) * b.pitch;
            BYTE* out =
                glyph->coverage.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(glyph->width);
            // Monochrome bitmaps hold eight pixels per byte, leftmost in the highest bit: x 10 is
            // bit 0x20 of byte 1. Both modes end up as one byte per pixel, here 0 or 255.
            for (int x = 0; x < glyph->width; ++x)
                out[x] = b.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x / 8] & (0x80 >> (x % 8))) ? 255 : 0)
                                                            : row[x];
        }
        return glyph;
    }

    FT_Library m_library = nullptr;
    std::vector<Face> m_faces;
    std::unordered_map<char32_t, int> m_fallbacks;
    std::vector<Rendering> m_renderings;
    std::map<std::tuple<int, int, bool, bool, bool>, std::uint32_t> m_ids;
    // Most recently used first. It must be a list, since m_cache keeps iterators that have to
    // survive moves and the removal of other entries.
    std::list<std::pair<GlyphKey, std::shared_ptr<const Glyph>>> m_lru;
    std::unordered_map<GlyphKey, decltype(m_lru)::iterator, GlyphKeyHash> m_cache;
    std::size_t m_bytes = 0;
};

// The local static is initialised once even when threads race for the first call, so the face list
// is loaded on first use.
FontSystem& fonts()
{
    static FontSystem* system = new FontSystem; // FreeType stays up until the process ends
    return *system;
}

// The asked name must be lower case, as it is compared with a lowered request. Families are tried
// in order, null marking an unused place.
struct Alias {
    const char* asked;
    const char* families[2];
};

// The faces Windows programs ask for, to the faces installed here.
constexpr Alias kAliases[] = {
    {"", {"dejavu sans", nullptr}},
    {"ms shell dlg", {"dejavu sans", nullptr}},
    {"ms shell dlg 2", {"dejavu sans", nullptr}},
    {"tahoma", {"dejavu sans", nullptr}},
    {"segoe ui", {"dejavu sans", nullptr}},
    {"ms sans serif", {"dejavu sans", nullptr}},
    {"system", {"dejavu sans", nullptr}},
    {"arial", {"liberation sans", "dejavu sans"}},
    {"helvetica", {"liberation sans", "dejavu sans"}},
    {"times new roman", {"liberation serif", "dejavu serif"}},
    {"courier new", {"liberation mono", "dejavu sans mono"}},
};

// Under the lock.
std::string familyFor(FontSystem& system, const std::string& asked)
{
    // Aliases come before the installed check, so "arial" gives Liberation Sans when that is
    // present, even if a face named Arial is installed.
    for (const Alias& a : kAliases)
        if (asked == a.asked) {
            for (const char* family : a.families)
                if (family && system.installed(family))
                    return family;
            return "dejavu sans";
        }
    if (system.installed(asked))
        return asked;
    return "dejavu sans";
}

// Rounds to the nearest with halves away from zero, for a positive b: 7 / 2 gives 4 and -7 / 2
// gives -4.
long roundDiv(long long a, long long b)
{
    return static_cast<long>((2 * a + (a >= 0 ? b : -b)) / (2 * b));
}

} // namespace

std::string aliasFamily(const std::u16string& requested)
{
    FontSystem& system = fonts();
    std::lock_guard lock(system.mutex);
    return familyFor(system, lowerAscii(asciiOf(requested)));
}

std::size_t glyphCacheBytes()
{
    FontSystem& system = fonts();
    std::lock_guard lock(system.mutex);
    return system.cacheBytes();
}

// Takes the lock, so it must not be called by code that already holds it. The returned glyph stays
// valid after it leaves the cache.
std::shared_ptr<const Glyph> FontInstance::glyph(char32_t c) const
{
    FontSystem& system = fonts();
    std::lock_guard lock(system.mutex);
    return system.glyph(id, c);
}

// Goes through the glyph cache, so measuring a character also renders it on a miss.
int FontInstance::advance(char32_t c) const
{
    return glyph(c)->advance;
}

std::shared_ptr<const FontInstance> resolveFont(const LOGFONTW& font)
{
    auto instance = std::make_shared<FontInstance>();
    // The bound matters because a name that fills the whole array has no terminator.
    std::size_t length = 0;
    while (length < LF_FACESIZE && font.lfFaceName[length])
        ++length;
    // Keeps the name as requested; the family substituted for it is used only to find the face.
    instance->face.assign(font.lfFaceName, length);
    if (instance->face.empty())
        instance->face = u"DejaVu Sans";
    const bool bold = font.lfWeight >= FW_SEMIBOLD;
    const bool italic = font.lfItalic != 0;
    // A weight of 0 means no preference and is reported as normal.
    instance->weight = font.lfWeight == 0 ? FW_NORMAL : font.lfWeight;
    instance->italic = italic;
    instance->underline = font.lfUnderline != 0;
    instance->strikeOut = font.lfStrikeOut != 0;

    FontSystem& system = fonts();
    std::lock_guard lock(system.mutex);
    const std::string family =
        familyFor(system, lowerAscii(asciiOf(std::u16string(font.lfFaceName, length))));
    Rendering r;
    r.face = system.findFace(family, bold, italic);
    r.mono = font.lfQuality == NONANTIALIASED_QUALITY;
    FT_Face face = r.face >= 0 ? system.open(r.face) : nullptr;
    if (!face) {
        // No face at all: an empty font of the asked height.
        instance->height = font.lfHeight > 0 ? font.lfHeight : (font.lfHeight < 0 ? -font.lfHeight : 11);
        instance->ascent = instance->height;
        instance->em = instance->height;
        instance->id = system.renderingId(r);
        return instance;
    }
    const Face& chosen = system.faces()[static_cast<std::size_t>(r.face)];
    // Styles are synthesised only where the chosen face lacks them: a bold request that lands on a
    // regular face is emboldened, one that finds a real bold face is not.
    r.embolden = bold && chosen.weight < FC_WEIGHT_DEMIBOLD;
    r.slant = italic && chosen.slant == FC_SLANT_ROMAN;
    instance->fixedPitch = FT_IS_FIXED_WIDTH(face);
    if (family.find("mono") != std::string::npos || instance->fixedPitch)
        instance->family = FF_MODERN;
    else if (family.find("serif") != std::string::npos && family.find("sans") == std::string::npos)
        instance->family = FF_ROMAN;

    const long long upem = face->units_per_EM ? face->units_per_EM : 2048;
    long long winAscent = face->ascender;
    // FreeType gives the descender as a negative number; the sign is turned to match usWinDescent.
    long long winDescent = -face->descender;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
        winAscent = os2->usWinAscent;
        winDescent = os2->usWinDescent;
    }
    // A height of 0 is treated as -11, an em of 11 pixels.
    const LONG asked = font.lfHeight == 0 ? -11 : font.lfHeight;
    int ppem;
    if (asked > 0) {
        // A positive height is the whole cell. With ascent 1901 and descent 483 of 2048 units, 16
        // gives 14 pixels per em and ascent 13; the descent takes the remaining 3, so the sum is
        // exactly the height asked.
        ppem = static_cast<int>(std::max<long>(1, roundDiv(asked * upem, winAscent + winDescent)));
        instance->ascent = static_cast<int>(roundDiv(winAscent * ppem, upem));
        instance->ascent = std::min<int>(instance->ascent, asked);
        instance->descent = asked - instance->ascent;
    } else {
        // A negative height is the em itself. In the same font -11 gives ascent 10 and descent 3,
        // so the cell is 13 high.
        ppem = static_cast<int>(std::min<LONG>(-asked, 0x7FFF));
        instance->ascent = static_cast<int>(roundDiv(winAscent * ppem, upem));
        instance->descent = static_cast<int>(roundDiv(winDescent * ppem, upem));
    }
    // Has to be set before renderingId below, because the size is part of the key.
    r.ppem = ppem;
    instance->em = ppem;
    instance->height = instance->ascent + instance->descent;
    if (const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA))) {
        const long long gap =
            hhea->Line_Gap - ((winAscent + winDescent) - (hhea->Ascender - hhea->Descender));
        // The gap is reduced by what the cell already exceeds the hhea height: a line gap of 200
        // with cell 2384 and hhea 2300 leaves 116 units, 1 pixel at 14 per em. Negative results
        // become 0.
        instance->externalLeading = static_cast<int>(std::max<long>(0, roundDiv(gap * ppem, upem)));
    }
    instance->maxCharWidth = static_cast<int>(roundDiv(face->max_advance_width * ppem, upem));
    // The font gives the underline position as negative below the baseline; here it becomes a
    // distance downwards of at least 1 pixel.
    instance->underlineOffset =
        static_cast<int>(std::max<long>(1, roundDiv(-face->underline_position * ppem, upem)));
    // Keeps the line inside the cell: with a descent of 3 the offset is at most 2.
    if (instance->descent > 1)
        instance->underlineOffset = std::min(instance->underlineOffset, instance->descent - 1);
    // Without a usable OS/2 value the strike line sits a quarter em above the baseline, 4 pixels
    // at 14 per em.
    const long long strike = os2 && os2->yStrikeoutPosition > 0 ? os2->yStrikeoutPosition : upem / 4;
    instance->strikeOffset = static_cast<int>(std::max<long>(1, roundDiv(strike * ppem, upem)));
    instance->id = system.renderingId(r);
    // The width of 'x' serves as the average. It is fetched from the system directly, since
    // FontInstance::glyph would lock the held mutex again.
    instance->aveCharWidth = system.glyph(instance->id, U'x')->advance;
    // Allows for the extra width of emboldened strokes: 1 pixel at small sizes, 2 at 48 per em.
    if (r.embolden)
        instance->maxCharWidth += std::max(1, ppem / 24);
    return instance;
}

std::u32string codePoints(const WCHAR* text, std::size_t count)
{
    std::u32string out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const char16_t c = text[i];
        // The count is checked before the next unit is read, so a high surrogate at the end of the
        // text is not paired.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is 0x1F600.
            out.push_back(0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
            continue;
        }
        // An unpaired surrogate is passed on as its own value rather than dropped.
        out.push_back(c);
    }
    return out;
}

} // namespace winapi::detail
