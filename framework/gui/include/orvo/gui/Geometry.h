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

// What a layout item asks for: fresh hints are (0, 0, true, true); hints of
// two sources combine by the larger width and height and both flags.
struct LayoutHints {
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool horizontalFlag = true;
    bool verticalFlag = true;
    friend constexpr bool operator==(const LayoutHints&, const LayoutHints&) = default;

    static constexpr LayoutHints combine(const LayoutHints& a, const LayoutHints& b)
    {
        return {a.width > b.width ? a.width : b.width, a.height > b.height ? a.height : b.height,
                a.horizontalFlag && b.horizontalFlag, a.verticalFlag && b.verticalFlag};
    }
};

} // namespace orvo::gui
