#pragma once

// Points and sizes of the toolkit, in pixels; rectangles are orvo::CRect.

#include "orvo/Rect.h"

#include <cstdint>

namespace orvo::gui {

struct CPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend constexpr bool operator==(const CPoint&, const CPoint&) = default;
};

struct CSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend constexpr bool operator==(const CSize&, const CSize&) = default;
};

} // namespace orvo::gui
