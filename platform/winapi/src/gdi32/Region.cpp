// GDI32 regions over pixman's 32-bit regions (y-x banded rectangles).

#include "gdi32/Region.h"

#include "gdi32/GdiObject.h"

#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

namespace winapi {
namespace detail {
namespace {

// Keeps GDI regions as reference-counted objects behind HRGN handles, each wrapping one pixman
// region and a mutex. Shapes come in as rectangle lists or as ellipses cut into rows, and
// registerRegion turns the list into an object and a handle. Later calls look the handle up, lock
// the object and then read or change its pixman region. The rectangle, kind and fill helpers do no
// locking themselves, so the caller must hold the mutex once a handle exists. Right and bottom
// edges are exclusive throughout.
class Region final : public GdiObject {
public:
    // setRects begins by releasing the old contents, so the region has to be a valid empty one
    // from construction on.
    Region() { pixman_region32_init(&m_region); }
    ~Region() override { pixman_region32_fini(&m_region); }
    // m_region may own heap memory, and a memberwise copy would make two destructors free the same
    // block.
    Region(const Region&) = delete;
    Region& operator=(const Region&) = delete;

    // Guards m_region. Code that calls get() takes it itself, except registerRegion, whose object
    // no other thread can reach yet.
    std::mutex mutex;
    pixman_region32_t* get() { return &m_region; }

private:
    pixman_region32_t m_region;
};

// The rectangles of a box list; an empty rectangle stands for nothing.
void setRects(pixman_region32_t* region, const RegionRects& rects)
{
    std::vector<pixman_box32_t> boxes;
    boxes.reserve(rects.size());
    // Empty or inverted entries are dropped here, so a list made up of them gives an empty region
    // rather than a failure.
    for (const RECT& r : rects)
        if (r.right > r.left && r.bottom > r.top)
            boxes.push_back(pixman_box32_t{r.left, r.top, r.right, r.bottom});
    // init_rects overwrites the structure without freeing what it held, so the old storage must be
    // released first. The list may be unsorted or overlapping, since pixman reduces it to the
    // banded union.
    pixman_region32_fini(region);
    pixman_region32_init_rects(region, boxes.data(), static_cast<int>(boxes.size()));
}

RegionRects rectsOf(pixman_region32_t* region)
{
    int count = 0;
    // The array belongs to the region and changes with it, so the rectangles are copied out while
    // the caller still holds the lock.
    const pixman_box32_t* boxes = pixman_region32_rectangles(region, &count);
    RegionRects rects;
    rects.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        rects.push_back(RECT{boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2});
    return rects;
}

// Classifies by the number of banded rectangles: none is NULLREGION, one is SIMPLEREGION, more is
// COMPLEXREGION. An L shape needs two bands and so is complex.
int kindOf(pixman_region32_t* region)
{
    const int count = pixman_region32_n_rects(region);
    return count == 0 ? NULLREGION : count == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Inverted corners are put in order, as GDI does.
RECT ordered(int left, int top, int right, int bottom)
{
    return RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

HRGN registerRegion(const RegionRects& rects)
{
    // No lock is needed while filling, because the object becomes reachable only when
    // registerHandle returns its handle.
    auto region = std::make_shared<Region>();
    setRects(region->get(), rects);
    return static_cast<HRGN>(registerHandle(region));
}

// One row of rectangles per pixel row of the ellipse inscribed in the box,
// each spanning the pixel centres inside the ellipse.
RegionRects ellipseRows(const RECT& box)
{
    RegionRects rows;
    const double a = (box.right - box.left) / 2.0;
    const double b = (box.bottom - box.top) / 2.0;
    if (a <= 0 || b <= 0)
        return rows;
    // For the box (0, 0, 4, 4), a, b, cx and cy are all 2. Row 0 has dy = -0.75 and half = 1.32,
    // giving left 1 and right 3; row 1 has half = 1.94 and spans 0 to 4.
    const double cx = box.left + a;
    const double cy = box.top + b;
    for (LONG y = box.top; y < box.bottom; ++y) {
        const double dy = (y + 0.5 - cy) / b;
        // The clamp keeps rounding from handing sqrt a negative number, which would give NaN.
        const double half = a * std::sqrt(std::max(0.0, 1.0 - dy * dy));
        const auto left = static_cast<LONG>(std::ceil(cx - half - 0.5));
        const auto right = static_cast<LONG>(std::floor(cx + half - 0.5)) + 1;
        // Near the tips of a narrow ellipse no pixel centre may lie inside, and such a row is left
        // out.
        if (right > left)
            rows.push_back(RECT{left, y, right, y + 1});
    }
    return rows;
}

} // namespace

std::optional<RegionRects> regionRects(HRGN handle)
{
    auto region = lookupHandleAs<Region>(handle);
    if (!region)
        return std::nullopt;
    std::lock_guard lock(region->mutex);
    return rectsOf(region->get());
}

std::optional<RegionRects> takeRegion(HRGN handle)
{
    // The rectangles are read before the handle goes, and a handle that is no region is left
    // registered.
    auto rects = regionRects(handle);
    if (rects)
        unregisterHandle(handle);
    return rects;
}

int assignRegion(HRGN handle, const RegionRects& rects)
{
    auto region = lookupHandleAs<Region>(handle);
    // Unlike the exported calls, this leaves the last error alone and only returns ERROR.
    if (!region)
        return ERROR;
    std::lock_guard lock(region->mutex);
    setRects(region->get(), rects);
    return kindOf(region->get());
}

bool rectsContain(const RegionRects& rects, LONG x, LONG y)
{
    return std::any_of(rects.begin(), rects.end(), [&](const RECT& r) {
        return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    });
}

} // namespace detail

using detail::Region;

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    return detail::registerRegion({detail::ordered(left, top, right, bottom)});
}

HRGN CreateRectRgnIndirect(const RECT* rect)
{
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom)
{
    return detail::registerRegion(detail::ellipseRows(detail::ordered(left, top, right, bottom)));
}

int CombineRgn(HRGN destination, HRGN first, HRGN second, int mode)
{
    auto out = detail::lookupHandleAs<Region>(destination);
    auto a = detail::lookupHandleAs<Region>(first);
    // RGN_COPY ignores the second handle, so it may be null or invalid in that mode.
    auto b = mode == RGN_COPY ? a : detail::lookupHandleAs<Region>(second);
    if (!out || !a || !b || mode < RGN_AND || mode > RGN_COPY) {
        SetLastError(ERROR_INVALID_HANDLE);
        return ERROR;
    }
    // Work on copies, so that the destination may be one of the sources.
    pixman_region32_t left, right, result;
    pixman_region32_init(&left);
    pixman_region32_init(&right);
    pixman_region32_init(&result);
    {
        // Each mutex is held only for its own copy and never together with another, so two threads
        // combining the same regions in opposite roles cannot deadlock.
        std::lock_guard lock(a->mutex);
        pixman_region32_copy(&left, a->get());
    }
    if (b != a) {
        std::lock_guard lock(b->mutex);
        pixman_region32_copy(&right, b->get());
    } else {
        pixman_region32_copy(&right, &left);
    }
    switch (mode) {
    case RGN_AND:
        pixman_region32_intersect(&result, &left, &right);
        break;
    case RGN_OR:
        pixman_region32_union(&result, &left, &right);
        break;
    case RGN_XOR: {
        pixman_region32_t both;
        pixman_region32_init(&both);
        // The union minus the overlap: spans 0-10 and 5-15 unite to 0-15, share 5-10, and leave
        // 0-5 and 10-15.
        pixman_region32_union(&result, &left, &right);
        pixman_region32_intersect(&both, &left, &right);
        pixman_region32_subtract(&result, &result, &both);
        pixman_region32_fini(&both);
        break;
    }
    case RGN_DIFF:
        pixman_region32_subtract(&result, &left, &right);
        break;
    // The range check above leaves only RGN_COPY to arrive here.
    default:
        pixman_region32_copy(&result, &left);
        break;
    }
    int kind = ERROR;
    {
        std::lock_guard lock(out->mutex);
        pixman_region32_copy(out->get(), &result);
        // The kind is taken under the same lock as the store, so it describes this result and not
        // a later change by another thread.
        kind = detail::kindOf(out->get());
    }
    pixman_region32_fini(&left);
    pixman_region32_fini(&right);
    pixman_region32_fini(&result);
    return kind;
}

int OffsetRgn(HRGN handle, int dx, int dy)
{
    auto region = detail::lookupHandleAs<Region>(handle);
    if (!region) {
        SetLastError(ERROR_INVALID_HANDLE);
        return ERROR;
    }
    std::lock_guard lock(region->mutex);
    pixman_region32_translate(region->get(), dx, dy);
    return detail::kindOf(region->get());
}

BOOL PtInRegion(HRGN handle, int x, int y)
{
    auto region = detail::lookupHandleAs<Region>(handle);
    if (!region) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard lock(region->mutex);
    return pixman_region32_contains_point(region->get(), x, y, nullptr) ? TRUE : FALSE;
}

int GetRgnBox(HRGN handle, RECT* box)
{
    auto region = detail::lookupHandleAs<Region>(handle);
    if (!region || !box) {
        SetLastError(ERROR_INVALID_HANDLE);
        return ERROR;
    }
    std::lock_guard lock(region->mutex);
    // The pointer refers to storage inside the region, so it is read before the lock is released.
    const pixman_box32_t* extents = pixman_region32_extents(region->get());
    const int kind = detail::kindOf(region->get());
    *box = kind == NULLREGION ? RECT{0, 0, 0, 0} : RECT{extents->x1, extents->y1, extents->x2, extents->y2};
    return kind;
}

} // namespace winapi
