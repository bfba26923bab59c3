/*
 * Builds a grey four-byte-per-pixel layer with a name drawn on it in white block letters, without
 * a font library. makePlaceholder fills the pixels, picks one dot size for the whole text and then
 * stamps each character's glyph, which glyphOf looks up in a constant table. No state is kept
 * between calls. PictureCache uses the result when decoding a picture throws.
 */
#include "Placeholder.h"

#include <algorithm>
#include <cctype>

namespace vantel::engine {

namespace {

// 5 x 7 glyphs, one byte per row, the low five bits from left to right.
struct Glyph {
    char c;
    unsigned char rows[7];
};

// The '?' entry has to stay last, because glyphOf returns the last entry for a character it does
// not find.
constexpr Glyph kGlyphs[] = {
    {'0', {14, 17, 19, 21, 25, 17, 14}}, {'1', {4, 12, 4, 4, 4, 4, 14}},
    {'2', {14, 17, 1, 2, 4, 8, 31}},     {'3', {31, 2, 4, 2, 1, 17, 14}},
    {'4', {2, 6, 10, 18, 31, 2, 2}},     {'5', {31, 16, 30, 1, 1, 17, 14}},
    {'6', {6, 8, 16, 30, 17, 17, 14}},   {'7', {31, 1, 2, 4, 8, 8, 8}},
    {'8', {14, 17, 17, 14, 17, 17, 14}}, {'9', {14, 17, 17, 15, 1, 2, 12}},
    {'A', {14, 17, 17, 31, 17, 17, 17}}, {'B', {30, 17, 17, 30, 17, 17, 30}},
    {'C', {14, 17, 16, 16, 16, 17, 14}}, {'D', {28, 18, 17, 17, 17, 18, 28}},
    {'E', {31, 16, 16, 30, 16, 16, 31}}, {'F', {31, 16, 16, 30, 16, 16, 16}},
    {'G', {14, 17, 16, 23, 17, 17, 15}}, {'H', {17, 17, 17, 31, 17, 17, 17}},
    {'I', {14, 4, 4, 4, 4, 4, 14}},      {'J', {7, 2, 2, 2, 2, 18, 12}},
    {'K', {17, 18, 20, 24, 20, 18, 17}}, {'L', {16, 16, 16, 16, 16, 16, 31}},
    {'M', {17, 27, 21, 21, 17, 17, 17}}, {'N', {17, 17, 25, 21, 19, 17, 17}},
    {'O', {14, 17, 17, 17, 17, 17, 14}}, {'P', {30, 17, 17, 30, 16, 16, 16}},
    {'Q', {14, 17, 17, 17, 21, 18, 13}}, {'R', {30, 17, 17, 30, 20, 18, 17}},
    {'S', {15, 16, 16, 14, 1, 1, 30}},   {'T', {31, 4, 4, 4, 4, 4, 4}},
    {'U', {17, 17, 17, 17, 17, 17, 14}}, {'V', {17, 17, 17, 17, 17, 10, 4}},
    {'W', {17, 17, 17, 21, 21, 21, 10}}, {'X', {17, 17, 10, 4, 10, 17, 17}},
    {'Y', {17, 17, 17, 10, 4, 4, 4}},    {'Z', {31, 1, 2, 4, 8, 16, 31}},
    {'.', {0, 0, 0, 0, 0, 12, 12}},      {'-', {0, 0, 0, 31, 0, 0, 0}},
    {'_', {0, 0, 0, 0, 0, 0, 31}},       {'(', {2, 4, 8, 8, 8, 4, 2}},
    {')', {8, 4, 2, 2, 2, 4, 8}},        {' ', {0, 0, 0, 0, 0, 0, 0}},
    {'?', {14, 17, 1, 2, 4, 0, 4}},
};

const Glyph& glyphOf(char c)
{
    // The cast matters: toupper on a negative char is undefined, and bytes above 127 are negative
    // where char is signed. Bytes are looked up singly, so a two-byte UTF-8 letter shows as two
    // question marks.
    c = char(std::toupper(static_cast<unsigned char>(c)));
    for (const Glyph& g : kGlyphs)
        if (g.c == c)
            return g;
    return kGlyphs[sizeof(kGlyphs) / sizeof(kGlyphs[0]) - 1];
}

} // namespace

std::shared_ptr<const Layer> makePlaceholder(const std::string& name, int width, int height)
{
    auto layer = std::make_shared<Layer>();
    layer->width = std::max(1, width);
    layer->height = std::max(1, height);
    layer->pixels.assign(std::size_t(layer->width) * layer->height * 4, 128);
    for (std::size_t i = 3; i < layer->pixels.size(); i += 4)
        layer->pixels[i] = 255;
    const std::string text = name.substr(0, 60);
    if (text.empty())
        return layer;
    // Glyph cells of 6 x 9 dots, as large as fit in 90 % of the width.
    const int cells = int(text.size());
    // A 10-character name at 1920 x 1080 gives 1728 / 60 = 28 by width and 1080 / 20 = 54 by
    // height, so a dot is 28 pixels, x0 is 120 and y0 is 442.
    const int dot = std::max(1, std::min(layer->width * 9 / 10 / (cells * 6), layer->height / 20));
    const int x0 = (layer->width - cells * 6 * dot) / 2;
    const int y0 = (layer->height - 7 * dot) / 2;
    for (int i = 0; i < cells; ++i) {
        const Glyph& g = glyphOf(text[std::size_t(i)]);
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col) {
                if (!(g.rows[row] & (16 >> col)))
                    continue;
                for (int dy = 0; dy < dot; ++dy)
                    for (int dx = 0; dx < dot; ++dx) {
                        const int x = x0 + (i * 6 + col) * dot + dx;
                        const int y = y0 + row * dot + dy;
                        // The dot never goes below 1 pixel, so 60 characters take 360 pixels; on a
                        // narrower layer x0 is negative and the text's ends are cut here.
                        if (x < 0 || y < 0 || x >= layer->width || y >= layer->height)
                            continue;
                        std::uint8_t* p = layer->pixels.data() + (std::size_t(y) * layer->width + x) * 4;
                        p[0] = p[1] = p[2] = 255;
                    }
            }
    }
    return layer;
}

} // namespace vantel::engine
