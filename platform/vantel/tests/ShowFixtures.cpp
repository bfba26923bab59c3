/*
 * Builds the inputs for rendering tests and measures how close two pictures are. Picture files are
 * coloured pixel by pixel through a callback, with FreeImage doing the encoding. Show texts come
 * from a builder whose calls append finished track elements to one string and return the builder,
 * so calls can be chained; text() then wraps that string in the outer elements. The builder
 * inserts strings unescaped, so a path should pass through uriOf() before it is added as a URI.
 */
#include "ShowFixtures.h"

#include <FreeImage.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace vantel::test {

namespace {

// A failed allocation returns false before any pixel is asked for; after that the smart pointer
// unloads the bitmap, whether or not the save succeeds.
bool writePicture(const std::string& path, int width, int height, const PixelFunction& pixel,
                  FREE_IMAGE_FORMAT format, int flags)
{
    std::unique_ptr<FIBITMAP, decltype(&FreeImage_Unload)> bitmap(FreeImage_Allocate(width, height, 24),
                                                                  &FreeImage_Unload);
    if (!bitmap)
        return false;
    for (int y = 0; y < height; ++y) {
        BYTE* row = FreeImage_GetScanLine(bitmap.get(), height - 1 - y);
        // At 24 bits a pixel takes three bytes; the FI_RGBA constants give the channel offsets,
        // which depend on the platform's byte order.
        for (int x = 0; x < width; ++x)
            pixel(x, y, row[x * 3 + FI_RGBA_BLUE], row[x * 3 + FI_RGBA_GREEN], row[x * 3 + FI_RGBA_RED]);
    }
    return FreeImage_Save(format, bitmap.get(), path.c_str(), flags) != 0;
}

// "%g" keeps six significant digits and drops trailing zeros: 2.0 gives "2" and 1234.5678 gives
// "1234.57".
std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Leaves the track element open; the caller must append the closing tag after its content.
std::string trackHead(int index, double start, double length)
{
    return "\t\t<track duration=\"" + number(length) + "\" start=\"" + number(start) + "\" index=\"" +
           std::to_string(index) + "\">\n";
}

// The element's name carries the value's type. `value` must already be valid inside a quoted XML
// attribute.
std::string param(const std::string& element, const std::string& name, const std::string& value)
{
    return "\t\t\t\t<" + element + " name=\"" + name + "\" value=\"" + value + "\" />\n";
}

} // namespace

bool writeJpeg(const std::string& path, int width, int height, const PixelFunction& pixel)
{
    // Quality and subsampling share one flags word. Full chroma resolution keeps the colours of
    // neighbouring pixels from being averaged together.
    return writePicture(path, width, height, pixel, FIF_JPEG, 95 | JPEG_SUBSAMPLING_444);
}

bool writePng(const std::string& path, int width, int height, const PixelFunction& pixel)
{
    // PNG is lossless, so the colours set by the callback survive the encoding unchanged.
    return writePicture(path, width, height, pixel, FIF_PNG, 0);
}

std::string filterFolder()
{
    return std::string(VANTEL_DATA_DIR) + "/filter";
}

std::string animationFolder()
{
    return std::string(VANTEL_DATA_DIR) + "/animations";
}

std::string themeFolder()
{
    return std::string(VANTEL_DATA_DIR) + "/themes";
}

// `kenBurns` is null or points to at least six numbers; it decides both the rendering file and
// whether the six extra values are written.
InfileText& InfileText::picture(int index, double start, double length, const std::string& uri,
                                const std::string& colour, bool shadow, double rotation,
                                const double* kenBurns)
{
    m_tracks += trackHead(index, start, length);
    m_tracks += "\t\t\t<filter duration=\"" + number(length) + "\" src=\"" +
                (kenBurns ? "kenburns/kenburns.render" : "picture/picture.render") + "\">\n";
    m_tracks += param("boolean", "enableshadow", shadow ? "1" : "0");
    m_tracks += param("float", "rotation", number(rotation));
    m_tracks += param("string", "color", colour);
    m_tracks += param("uri", "first", uri);
    if (kenBurns) {
        // This order is the array's layout: {0, 0, 1, 0.5, 0.5, 2} writes startz as 1 and endz as
        // 2.
        const char* names[] = {"startx", "starty", "startz", "endx", "endy", "endz"};
        for (int i = 0; i < 6; ++i)
            m_tracks += param("float", names[i], number(kenBurns[i]));
    }
    m_tracks += "\t\t\t</filter>\n\t\t</track>\n";
    return *this;
}

InfileText& InfileText::filter(int index, double start, double length, const std::string& src,
                               const std::vector<std::vector<std::string>>& params)
{
    m_tracks += trackHead(index, start, length);
    m_tracks += "\t\t\t<filter duration=\"" + number(length) + "\" src=\"" + src + "\"";
    if (params.empty()) {
        m_tracks += " />\n\t\t</track>\n";
        return *this;
    }
    m_tracks += ">\n";
    // at() throws std::out_of_range when an entry has fewer than three strings; strings after the
    // third are ignored.
    for (const auto& p : params)
        m_tracks += param(p.at(0), p.at(1), p.at(2));
    m_tracks += "\t\t\t</filter>\n\t\t</track>\n";
    return *this;
}

// Both flags travel as the words "true" and "false" in string elements, whereas picture() writes
// its shadow flag as "1" or "0" in a boolean element.
InfileText& InfileText::fade(int index, double start, double length, bool fadeIn, bool alpha)
{
    return filter(
        index, start, length, "fade/fade.render",
        {{"string", "fadein", fadeIn ? "true" : "false"}, {"string", "alphafade", alpha ? "true" : "false"}});
}

// The base64 alphabet has no XML markup characters, so the data can stand as element text without
// escaping.
InfileText& InfileText::title(int index, double start, double length, const std::string& base64)
{
    m_tracks += trackHead(index, start, length);
    m_tracks +=
        "\t\t\t<filter duration=\"" + number(length) + "\" src=\"subtitlefilter/filter_subtitle.filter\">\n";
    m_tracks += "\t\t\t\t<passthrough name=\"plugindata\">" + base64 + "</passthrough>\n";
    m_tracks += "\t\t\t</filter>\n\t\t</track>\n";
    return *this;
}

// Uses the same filter as title(), so the "content" value is what tells the two apart in the text.
InfileText& InfileText::credits(int index, double start, double length, const std::string& base64)
{
    m_tracks += trackHead(index, start, length);
    m_tracks +=
        "\t\t\t<filter duration=\"" + number(length) + "\" src=\"subtitlefilter/filter_subtitle.filter\">\n";
    m_tracks += "\t\t\t\t<passthrough name=\"plugindata\">" + base64 + "</passthrough>\n";
    m_tracks += param("string", "content", "credits");
    m_tracks += "\t\t\t</filter>\n\t\t</track>\n";
    return *this;
}

InfileText& InfileText::authoring(int index, double start, double length, const std::string& base64,
                                  const std::string& skinPath, bool noAlpha)
{
    m_tracks += trackHead(index, start, length);
    m_tracks += "\t\t\t<filter duration=\"" + number(length) +
                "\" src=\"authoringfilter/filter_authoring.filter\">\n";
    m_tracks += param("string", "skinpath", skinPath);
    m_tracks += "\t\t\t\t<passthrough name=\"plugindata\">" + base64 + "</passthrough>\n";
    m_tracks += param("boolean", "noalpha", noAlpha ? "1" : "0");
    m_tracks += "\t\t\t</filter>\n\t\t</track>\n";
    return *this;
}

// `start` is a place on the show's timeline, `sourceStart` one in the source: 10 and 3 write
// start="10" on the track and starttime="3" on the video element.
InfileText& InfileText::video(int index, double start, double length, const std::string& uri,
                              double sourceStart)
{
    m_tracks += trackHead(index, start, length);
    m_tracks += "\t\t\t<video duration=\"" + number(length) + "\" starttime=\"" + number(sourceStart) +
                "\" src=\"" + uri + "\" />\n\t\t</track>\n";
    return *this;
}

// Leaves the collected tracks untouched, so it can be called again after more are added.
// `duration` is not compared with where the tracks end.
std::string InfileText::text(double duration) const
{
    return "<infile>\n\t<videotracklist duration=\"" + number(duration) + "\" id=\"movietrack0\">\n" +
           m_tracks + "\t</videotracklist>\n</infile>\n";
}

std::string uriOf(const std::string& path)
{
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file://";
    // Bytes are taken as unsigned because isalnum() must not get a negative value and the shifted
    // byte indexes the hex digits.
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~')
            uri += char(c);
        else
            uri += std::string("%") + hex[c >> 4] + hex[c & 15];
    }
    return uri;
}

double psnr(const std::uint8_t* a, const std::uint8_t* b, std::size_t pixels)
{
    double sum = 0;
    for (std::size_t i = 0; i < pixels; ++i)
        for (int c = 0; c < 3; ++c) {
            // Pixels are four bytes apart, but the fourth, alpha, stays out of the sum.
            const double d = double(a[i * 4 + c]) - double(b[i * 4 + c]);
            sum += d * d;
        }
    const double mse = sum / (double(pixels) * 3);
    // Identical pictures would divide by zero, hence the fixed 99. A mean squared error of 1 gives
    // about 48.1 dB. `pixels` must be above zero for the mean to exist.
    return mse <= 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

} // namespace vantel::test
