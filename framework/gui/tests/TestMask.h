/*
 * Implements the mask interface over a plain byte vector that tests fill by pixel or rectangle,
 * then hand to the code that reads masks.
 */
#pragma once

// A shape mask of bytes for the tests: width x height, row after row.

#include "orvo/gui/CMaskToRects.h"

#include <vector>

namespace guitest {

class TestMask : public orvo::CObject, public virtual orvo::gui::IMask {
public:
    TestMask(std::int32_t width, std::int32_t height, std::uint8_t value = 0)
        : width(width), height(height), bytes(std::size_t(width) * std::size_t(height), value)
    {
    }
    orvo::gui::CSize getMaskSize() const override { return {width, height}; }
    const std::uint8_t* getMaskData() const override { return bytes.data(); }
    // Coordinates are not checked; the caller keeps x and y inside the mask.
    void set(std::int32_t x, std::int32_t y, std::uint8_t value = 1)
    {
        bytes[std::size_t(y * width + x)] = value;
    }
    // Writes the default value 1, leaving bytes outside the rectangle alone.
    void fill(const orvo::CRect& rect)
    {
        for (std::int32_t y = rect.y; y < rect.y + rect.height; ++y) {
            for (std::int32_t x = rect.x; x < rect.x + rect.width; ++x) {
                set(x, y);
            }
        }
    }

    std::int32_t width;
    std::int32_t height;
    std::vector<std::uint8_t> bytes;
};

} // namespace guitest
