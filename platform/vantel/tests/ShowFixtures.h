#pragma once
// Shows for the renderer's tests and benchmark: pictures written with
// FreeImage and infile texts as the slideshow writer prints them.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vantel::test {

// B, G, R of pixel (x, y) of a picture being written.
using PixelFunction = std::function<void(int x, int y, std::uint8_t& b, std::uint8_t& g, std::uint8_t& r)>;

// A JPEG (quality 95, 4:4:4) or PNG of width x height; false when FreeImage
// cannot write it.
bool writeJpeg(const std::string& path, int width, int height, const PixelFunction& pixel);
bool writePng(const std::string& path, int width, int height, const PixelFunction& pixel);

// The installed data tree's filter, animations and theme folders (the build's).
std::string filterFolder();
std::string animationFolder();
std::string themeFolder();

// An infile text the way the slideshow writer prints it: one tab per level,
// "%g" numbers, tracks in the order they are added.
class InfileText {
public:
    // A picture track (special use 3 with Ken Burns values, else 2).
    InfileText& picture(int index, double start, double length, const std::string& uri,
                        const std::string& colour, bool shadow = false, double rotation = 0,
                        const double* kenBurns = nullptr);
    // A transition track: the rendering file (relative) and typed values as
    // (element, name, value) triples.
    InfileText& filter(int index, double start, double length, const std::string& src,
                       const std::vector<std::vector<std::string>>& params = {});
    InfileText& fade(int index, double start, double length, bool fadeIn, bool alpha);
    InfileText& title(int index, double start, double length, const std::string& base64);
    // Credits: a title whose "content" is "credits".
    InfileText& credits(int index, double start, double length, const std::string& base64);
    // A menu page through the authoring filter, as the disc side writes it.
    InfileText& authoring(int index, double start, double length, const std::string& base64,
                          const std::string& skinPath, bool noAlpha);
    InfileText& video(int index, double start, double length, const std::string& uri, double sourceStart);
    // The whole text; `duration` is the video track list's.
    std::string text(double duration) const;

private:
    std::string m_tracks;
};

// `path` as an escaped "file://" URI (the writers' stored form).
std::string uriOf(const std::string& path);

// Peak signal-to-noise ratio of two B,G,R,A pictures of one size over the
// colour channels, dB (99 for identical pictures).
double psnr(const std::uint8_t* a, const std::uint8_t* b, std::size_t pixels);

} // namespace vantel::test
