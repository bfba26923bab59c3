#pragma once
// Internal: what the window manager needs of GDI regions. A region's shape
// crosses between the areas as its y-x banded rectangles.

#include "winapi/gdi32.h"

#include <optional>
#include <vector>

namespace winapi::detail {

using RegionRects = std::vector<RECT>;

// The rectangles of the region behind `region`; nullopt when it is none.
std::optional<RegionRects> regionRects(HRGN region);
// Takes the region over: its rectangles are returned and the handle is
// deleted, so that a later use of it fails cleanly instead of changing what
// the new owner holds. nullopt when `region` is no region.
std::optional<RegionRects> takeRegion(HRGN region);
// Replaces the region's shape; the region's kind (NULLREGION, SIMPLEREGION,
// COMPLEXREGION), or ERROR (0) when `region` is no region.
int assignRegion(HRGN region, const RegionRects& rects);
// Whether the point lies in one of the rectangles.
bool rectsContain(const RegionRects& rects, LONG x, LONG y);

} // namespace winapi::detail
