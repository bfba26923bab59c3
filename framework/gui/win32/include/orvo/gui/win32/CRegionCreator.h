#pragma once

// Shaped windows: the region of a mask's set pixels, built from the mask's
// rectangles in blocks that ExtCreateRegion accepts, with a slower union of
// single rectangles as fallback.

#include "orvo/SmartPointers.h"
#include "orvo/gui/CMaskToRects.h"
#include "winapi/gdi32.h"

#include <vector>

namespace orvo::gui::win32 {

class CRegionCreator : public CObject {
public:
    // Rectangles per ExtCreateRegion call.
    static constexpr std::size_t kBlockSize = 4094;

    // True with a null region for a fully set mask (no shape), true with the
    // region otherwise, false with null for an empty mask or a GDI failure.
    // The region is the caller's.
    static bool createRegion(winapi::HRGN& region, const IMask& mask);

private:
    // False when the mask is fully set.
    bool collect(const IMask& mask);
    winapi::HRGN buildRegion();
    winapi::HRGN buildRegionByRects();

    CMaskToRects m_maskToRects;
    std::vector<winapi::RECT> m_rects;
};

} // namespace orvo::gui::win32
