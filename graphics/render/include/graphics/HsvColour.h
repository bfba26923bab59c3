#pragma once

// Colours between R,G,B bytes and hue, saturation and value in 0..1.

#include <cstdint>

namespace graphics {

// Hue 0 for greys; always true.
bool rgbToHsv(std::uint8_t red, std::uint8_t green, std::uint8_t blue, double& hue, double& saturation,
              double& value);
// A hue of 1 counts as 0; components truncated to bytes. Always true.
bool hsvToRgb(double hue, double saturation, double value, std::uint8_t& red, std::uint8_t& green,
              std::uint8_t& blue);

} // namespace graphics
