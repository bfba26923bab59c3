#pragma once

#include <cstdint>

namespace orvo {

// Integer rectangle covering the columns x .. x + width - 1 and the rows
// y .. y + height - 1; a width or height below 1 makes it empty.
struct CRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    constexpr CRect() = default;
    constexpr CRect(std::int32_t left, std::int32_t top, std::int32_t w, std::int32_t h)
        : x(left), y(top), width(w), height(h)
    {
    }

    constexpr bool isEmpty() const { return width < 1 || height < 1; }

    // The rectangles share at least one column and one row; an empty one
    // shares none.
    bool intersects(const CRect& other) const;
    // The common part; all zero when there is none.
    CRect intersection(const CRect& other) const;

    friend constexpr bool operator==(const CRect&, const CRect&) = default;
};

} // namespace orvo
