#pragma once

// What the render tests share: a printed infile text encoded by the
// program's encoder through the disc-authoring plug-in's show renderer, the
// result decoded into frames, and test pictures.

#include <wx/filename.h>
#include <wx/image.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace rendertest {

constexpr int kWidth = 320;
constexpr int kHeight = 180;

struct Frames {
    std::vector<std::vector<std::uint8_t>> pictures;
    // Mean absolute difference of two frames per channel value.
    double difference(std::size_t a, std::size_t b) const;
};

// The video's frames as BGRA pictures of the size (kWidth x kHeight unless
// told); with frame numbers, only those frames in their order.
Frames decode(const std::string& path, int width = kWidth, int height = kHeight,
              const std::vector<int>& only = {});
// The picture text encoded at 25 frames per second and the size into the
// target file.
bool encode(const std::string& infile, const std::string& target, int width = kWidth, int height = kHeight);
// A decoded BGRA picture as an image.
wxImage imageOf(const std::vector<std::uint8_t>& bgra, int width, int height);
// A 640 x 360 PNG of the colour, darker to the left.
wxFileName writePicture(const std::filesystem::path& folder, const char* name, unsigned char r,
                        unsigned char g, unsigned char b);

} // namespace rendertest
