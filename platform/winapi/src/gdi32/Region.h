#pragma once
// Internal: regions as values, and what the window manager needs of GDI
// region objects. A shape crosses between the areas as a Rgn or as its y-x
// banded rectangles.

#include "winapi/gdi32.h"

#include <pixman.h>

#include <optional>
#include <vector>

namespace winapi::detail {

using RegionRects = std::vector<RECT>;

// A region value over pixman's 32-bit regions (copyable, not shared).
class Rgn {
public:
    Rgn();
    explicit Rgn(const RECT& rect);
    explicit Rgn(const RegionRects& rects);
    ~Rgn();
    Rgn(const Rgn& other);
    Rgn& operator=(const Rgn& other);
    Rgn(Rgn&& other) noexcept;
    Rgn& operator=(Rgn&& other) noexcept;

    bool empty() const;
    int kind() const; // NULLREGION, SIMPLEREGION or COMPLEXREGION
    RECT box() const; // (0, 0, 0, 0) when empty
    bool contains(LONG x, LONG y) const;
    bool overlaps(const RECT& rect) const;
    bool operator==(const Rgn& other) const;
    RegionRects rects() const;
    // The rectangles, valid until the region changes.
    const pixman_box32_t* boxes(int& count) const;

    Rgn& unite(const Rgn& other);
    Rgn& unite(const RECT& rect);
    Rgn& intersect(const Rgn& other);
    Rgn& intersect(const RECT& rect);
    Rgn& subtract(const Rgn& other);
    Rgn& subtract(const RECT& rect);
    Rgn& exclusiveOr(const Rgn& other);
    Rgn& translate(LONG dx, LONG dy);
    void clear();

    pixman_region32_t* raw() { return &m_region; }
    const pixman_region32_t* raw() const { return &m_region; }

private:
    pixman_region32_t m_region;
};

// The region behind a handle; nullopt when it is none.
std::optional<Rgn> regionOf(HRGN region);
// Replaces the region's shape; its kind, or ERROR when `region` is none.
int assignRegion(HRGN region, const Rgn& shape);
int assignRegion(HRGN region, const RegionRects& rects);
// A new region object holding the shape.
HRGN createRegion(const Rgn& shape);

// The rectangles of the region behind `region`; nullopt when it is none.
std::optional<RegionRects> regionRects(HRGN region);
// Takes the region over: its rectangles are returned and the handle is
// deleted, so that a later use of it fails cleanly instead of changing what
// the new owner holds. nullopt when `region` is no region.
std::optional<RegionRects> takeRegion(HRGN region);
// Whether the point lies in one of the rectangles.
bool rectsContain(const RegionRects& rects, LONG x, LONG y);

// Rectangle helpers: right and bottom exclusive.
inline bool rectEmpty(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}
inline RECT rectIntersection(const RECT& a, const RECT& b)
{
    RECT r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
           a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
    return rectEmpty(r) ? RECT{0, 0, 0, 0} : r;
}
inline RECT rectOffset(const RECT& r, LONG dx, LONG dy)
{
    return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

} // namespace winapi::detail
