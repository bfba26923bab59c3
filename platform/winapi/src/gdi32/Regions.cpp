// GDI32 regions over pixman's 32-bit regions (y-x banded rectangles).

#include "gdi32/Region.h"

#include "base/FailureSwitches.h"
#include "gdi32/GdiObject.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

namespace winapi {
namespace detail {

// Implements the Rgn value type over pixman and, on top of it, the GDI region objects and calls. A
// handle leads to a Region object holding a mutex and a Rgn. Most readers take a snapshot through
// regionOf and work on it without a lock, while OffsetRgn, CombineRgn and assignRegion change the
// shared shape under its mutex. New shapes go through createRegion, which fills the object before
// registering it. Rectangles exclude their right and bottom edges, and empty ones stand for no
// area.
Rgn::Rgn()
{
    pixman_region32_init(&m_region);
}

Rgn::Rgn(const RECT& rect)
{
    if (rectEmpty(rect))
        pixman_region32_init(&m_region);
    else
        pixman_region32_init_rect(&m_region, rect.left, rect.top,
                                  static_cast<unsigned>(rect.right - rect.left),
                                  static_cast<unsigned>(rect.bottom - rect.top));
}

Rgn::Rgn(const RegionRects& rects)
{
    std::vector<pixman_box32_t> boxes;
    boxes.reserve(rects.size());
    // Empty entries are skipped; the remaining ones may overlap or come in any order, as pixman
    // builds their union.
    for (const RECT& r : rects)
        if (!rectEmpty(r))
            boxes.push_back(pixman_box32_t{r.left, r.top, r.right, r.bottom});
    pixman_region32_init_rects(&m_region, boxes.data(), static_cast<int>(boxes.size()));
}

Rgn::~Rgn()
{
    pixman_region32_fini(&m_region);
}

Rgn::Rgn(const Rgn& other)
{
    // pixman's copy works on an existing destination and may reuse or free its storage, so the
    // destination must be initialised first.
    pixman_region32_init(&m_region);
    pixman_region32_copy(&m_region, &other.m_region);
}

Rgn& Rgn::operator=(const Rgn& other)
{
    if (this != &other)
        pixman_region32_copy(&m_region, &other.m_region);
    return *this;
}

Rgn::Rgn(Rgn&& other) noexcept
{
    // Starting from an empty region means the swap leaves the source empty yet still valid to use
    // and destroy.
    pixman_region32_init(&m_region);
    std::swap(m_region, other.m_region);
}

Rgn& Rgn::operator=(Rgn&& other) noexcept
{
    // The source receives this object's old shape, which is freed when the source is destroyed or
    // overwritten. Moving is therefore an exchange here, and the source is not necessarily empty
    // afterwards.
    std::swap(m_region, other.m_region);
    return *this;
}

bool Rgn::empty() const
{
    return !pixman_region32_not_empty(&m_region);
}

int Rgn::kind() const
{
    const int count = pixman_region32_n_rects(&m_region);
    return count == 0 ? NULLREGION : count == 1 ? SIMPLEREGION : COMPLEXREGION;
}

RECT Rgn::box() const
{
    // pixman's extents for an empty region need not be zeros, so the zero box is returned
    // explicitly.
    if (empty())
        return RECT{0, 0, 0, 0};
    const pixman_box32_t* e = pixman_region32_extents(&m_region);
    return RECT{e->x1, e->y1, e->x2, e->y2};
}

bool Rgn::contains(LONG x, LONG y) const
{
    // Edges are half-open: a region from 0 to 10 contains x = 9 but not x = 10.
    return pixman_region32_contains_point(&m_region, x, y, nullptr) != 0;
}

bool Rgn::overlaps(const RECT& rect) const
{
    if (rectEmpty(rect))
        return false;
    pixman_box32_t box{rect.left, rect.top, rect.right, rect.bottom};
    // Partial and full cover both count as overlap; only PIXMAN_REGION_OUT means no shared pixel.
    return pixman_region32_contains_rectangle(&m_region, &box) != PIXMAN_REGION_OUT;
}

bool Rgn::operator==(const Rgn& other) const
{
    // pixman compares the banded form, so one area built from different rectangles, such as two
    // touching halves or the whole, compares equal.
    return pixman_region32_equal(&m_region, &other.m_region) != 0;
}

RegionRects Rgn::rects() const
{
    int count = 0;
    const pixman_box32_t* b = boxes(count);
    RegionRects out;
    out.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        out.push_back(RECT{b[i].x1, b[i].y1, b[i].x2, b[i].y2});
    return out;
}

const pixman_box32_t* Rgn::boxes(int& count) const
{
    // The pointer refers to storage owned by this region, so it must not outlive the Rgn or
    // survive a change to it.
    return pixman_region32_rectangles(&m_region, &count);
}

Rgn& Rgn::unite(const Rgn& other)
{
    pixman_region32_union(&m_region, &m_region, &other.m_region);
    return *this;
}

Rgn& Rgn::unite(const RECT& rect)
{
    // An empty rectangle adds nothing. The test also keeps a negative width from turning into a
    // huge unsigned one.
    if (!rectEmpty(rect))
        pixman_region32_union_rect(&m_region, &m_region, rect.left, rect.top,
                                   static_cast<unsigned>(rect.right - rect.left),
                                   static_cast<unsigned>(rect.bottom - rect.top));
    return *this;
}

Rgn& Rgn::intersect(const Rgn& other)
{
    pixman_region32_intersect(&m_region, &m_region, &other.m_region);
    return *this;
}

Rgn& Rgn::intersect(const RECT& rect)
{
    // Intersecting with nothing leaves nothing, so an empty rectangle clears the region instead of
    // being skipped as in unite.
    if (rectEmpty(rect)) {
        clear();
        return *this;
    }
    pixman_region32_intersect_rect(&m_region, &m_region, rect.left, rect.top,
                                   static_cast<unsigned>(rect.right - rect.left),
                                   static_cast<unsigned>(rect.bottom - rect.top));
    return *this;
}

Rgn& Rgn::subtract(const Rgn& other)
{
    pixman_region32_subtract(&m_region, &m_region, &other.m_region);
    return *this;
}

Rgn& Rgn::subtract(const RECT& rect)
{
    // An empty rectangle becomes an empty temporary region, which removes nothing.
    return subtract(Rgn(rect));
}

Rgn& Rgn::exclusiveOr(const Rgn& other)
{
    // The overlap has to be saved before unite changes this region. Spans 0-10 and 5-15 have the
    // overlap 5-10, unite to 0-15, and end as 0-5 and 10-15. Passing the region itself gives an
    // empty result.
    Rgn both(*this);
    both.intersect(other);
    unite(other);
    return subtract(both);
}

Rgn& Rgn::translate(LONG dx, LONG dy)
{
    pixman_region32_translate(&m_region, dx, dy);
    return *this;
}

void Rgn::clear()
{
    pixman_region32_clear(&m_region);
}

namespace {

// The object behind an HRGN. The mutex guards shape once the handle is registered.
class Region final : public GdiObject {
public:
    Region() : GdiObject(OBJ_REGION) {}
    std::mutex mutex;
    Rgn shape;
};

// Inverted corners are put in order, as GDI does.
RECT ordered(int left, int top, int right, int bottom)
{
    return RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

// Gives null when the handle names no region. The shared pointer keeps the object alive for the
// caller even if another thread deletes the handle meanwhile.
std::shared_ptr<Region> regionObject(HRGN handle)
{
    return lookupHandleAs<Region>(handle);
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
    // For the box (0, 0, 10, 4), a = 5, b = 2, cx = 5 and cy = 2. Row 0 has dy = -0.75 and half =
    // 3.31, so it spans 2 to 8; row 1 has half = 4.84 and spans 0 to 10.
    const double cx = box.left + a;
    const double cy = box.top + b;
    for (LONG y = box.top; y < box.bottom; ++y) {
        const double dy = (y + 0.5 - cy) / b;
        const double half = a * std::sqrt(std::max(0.0, 1.0 - dy * dy));
        const auto left = static_cast<LONG>(std::ceil(cx - half - 0.5));
        const auto right = static_cast<LONG>(std::floor(cx + half - 0.5)) + 1;
        // A box 2 wide and 20 high has half = 0.31 in its top row, which reaches neither pixel
        // centre, so left and right are both 1 and no rectangle is added.
        if (right > left)
            rows.push_back(RECT{left, y, right, y + 1});
    }
    return rows;
}

} // namespace

std::optional<Rgn> regionOf(HRGN handle)
{
    auto region = regionObject(handle);
    if (!region)
        return std::nullopt;
    std::lock_guard lock(region->mutex);
    // The copy is made while the lock is held, so the caller gets a consistent snapshot that later
    // changes to the object do not touch.
    return region->shape;
}

int assignRegion(HRGN handle, const Rgn& shape)
{
    auto region = regionObject(handle);
    if (!region)
        return ERROR;
    std::lock_guard lock(region->mutex);
    region->shape = shape;
    return region->shape.kind();
}

int assignRegion(HRGN handle, const RegionRects& rects)
{
    // The list is turned into a region before the other overload takes the lock.
    return assignRegion(handle, Rgn(rects));
}

HRGN createRegion(const Rgn& shape)
{
    auto region = std::make_shared<Region>();
    // Set without locking, since no handle leads to the object yet.
    region->shape = shape;
    return static_cast<HRGN>(registerHandle(region));
}

std::optional<RegionRects> regionRects(HRGN handle)
{
    auto shape = regionOf(handle);
    if (!shape)
        return std::nullopt;
    return shape->rects();
}

std::optional<RegionRects> takeRegion(HRGN handle)
{
    // The handle is removed only after its rectangles were read, and stays as it was when it names
    // no region.
    auto rects = regionRects(handle);
    if (rects)
        unregisterHandle(handle);
    return rects;
}

bool rectsContain(const RegionRects& rects, LONG x, LONG y)
{
    return std::any_of(rects.begin(), rects.end(), [&](const RECT& r) {
        return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    });
}

} // namespace detail

using detail::Rgn;

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    return detail::createRegion(Rgn(detail::ordered(left, top, right, bottom)));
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
    return detail::createRegion(Rgn(detail::ellipseRows(detail::ordered(left, top, right, bottom))));
}

HRGN CreateEllipticRgnIndirect(const RECT* rect)
{
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateEllipticRgn(rect->left, rect->top, rect->right, rect->bottom);
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom)
{
    // An empty rectangle gives NULLREGION, which differs from ERROR and so counts as success.
    if (detail::assignRegion(region, Rgn(detail::ordered(left, top, right, bottom))) == ERROR) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

int CombineRgn(HRGN destination, HRGN first, HRGN second, int mode)
{
    detail::noteCall("CombineRgn", mode);
    auto out = detail::regionObject(destination);
    // Both sources are snapshots, each taken under its own lock. No two region mutexes are held at
    // once, and the destination may also be a source.
    auto a = detail::regionOf(first);
    // With RGN_COPY the second handle is never looked up, so any value is accepted for it.
    auto b = mode == RGN_COPY ? a : detail::regionOf(second);
    if (!out || !a || !b || mode < RGN_AND || mode > RGN_COPY) {
        SetLastError(ERROR_INVALID_HANDLE);
        return ERROR;
    }
    // Only the private snapshot is moved from, so the first region keeps its shape.
    Rgn result = std::move(*a);
    switch (mode) {
    case RGN_AND:
        result.intersect(*b);
        break;
    case RGN_OR:
        result.unite(*b);
        break;
    case RGN_XOR:
        result.exclusiveOr(*b);
        break;
    case RGN_DIFF:
        result.subtract(*b);
        break;
    // Reached for RGN_COPY alone, as other modes were refused above; the result is already the
    // first shape.
    default:
        break;
    }
    std::lock_guard lock(out->mutex);
    // The move swaps, so the destination's former shape ends up in result. That was declared
    // before the lock and is therefore freed after the mutex is released.
    out->shape = std::move(result);
    return out->shape.kind();
}

int OffsetRgn(HRGN handle, int dx, int dy)
{
    auto region = detail::regionObject(handle);
    if (!region) {
        SetLastError(ERROR_INVALID_HANDLE);
        return ERROR;
    }
    std::lock_guard lock(region->mutex);
    region->shape.translate(dx, dy);
    return region->shape.kind();
}

BOOL PtInRegion(HRGN handle, int x, int y)
{
    auto shape = detail::regionOf(handle);
    if (!shape) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return shape->contains(x, y) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN handle, const RECT* rect)
{
    auto shape = detail::regionOf(handle);
    if (!shape || !rect) {
        // A null rectangle and a bad handle share one error code here.
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Corners are ordered first, because overlaps treats an inverted rectangle as empty and would
    // answer false.
    return shape->overlaps(detail::ordered(rect->left, rect->top, rect->right, rect->bottom)) ? TRUE : FALSE;
}

BOOL EqualRgn(HRGN a, HRGN b)
{
    auto first = detail::regionOf(a);
    auto second = detail::regionOf(b);
    if (!first || !second) {
        SetLastError(ERROR_INVALID_HANDLE);
        // ERROR is 0, the same value as FALSE, so only the last error tells a bad handle from
        // unequal regions.
        return ERROR;
    }
    return *first == *second ? TRUE : FALSE;
}

int GetRgnBox(HRGN handle, RECT* box)
{
    auto shape = detail::regionOf(handle);
    if (!shape || !box) {
        SetLastError(ERROR_INVALID_HANDLE);
        return ERROR;
    }
    *box = shape->box();
    return shape->kind();
}

DWORD GetRegionData(HRGN handle, DWORD size, RGNDATA* data)
{
    auto shape = detail::regionOf(handle);
    if (!shape) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    int count = 0;
    // The array lives in the local snapshot, so it stays valid without a lock until the function
    // returns.
    const pixman_box32_t* boxes = shape->boxes(count);
    const auto bytes = static_cast<std::size_t>(count) * sizeof(RECT);
    const auto needed = static_cast<DWORD>(sizeof(RGNDATAHEADER) + bytes);
    // A null or too small buffer is left unwritten and the required size returned, so a caller can
    // ask first and then allocate. With a 32-byte header and 16-byte rectangles, three rectangles
    // need 32 + 48 = 80 bytes.
    if (!data || size < needed)
        return needed;
    data->rdh.dwSize = sizeof(RGNDATAHEADER);
    data->rdh.iType = RDH_RECTANGLES;
    data->rdh.nCount = static_cast<DWORD>(count);
    data->rdh.nRgnSize = static_cast<DWORD>(bytes);
    data->rdh.rcBound = shape->box();
    auto* out = reinterpret_cast<unsigned char*>(data) + sizeof(RGNDATAHEADER);
    for (int i = 0; i < count; ++i) {
        const RECT r{boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2};
        // Copied as bytes, so the output position needs no particular alignment for RECT.
        std::memcpy(out + static_cast<std::size_t>(i) * sizeof(RECT), &r, sizeof r);
    }
    return needed;
}

HRGN ExtCreateRegion(const XFORM* transform, DWORD size, const RGNDATA* data)
{
    detail::noteCall("ExtCreateRegion", data ? static_cast<long long>(data->rdh.nCount) : -1);
    // A nonzero code ends the call with that last error before the arguments are validated.
    if (const DWORD code = detail::requestedFailure("ExtCreateRegion")) {
        SetLastError(code);
        return nullptr;
    }
    // The size is compared with the header first, since the later subtraction is unsigned and
    // would wrap. Dividing the rest avoids overflow from multiplying a large nCount: size 64 with
    // a 32-byte header leaves room for two 16-byte rectangles. Any transform is refused.
    if (transform || !data || size < sizeof(RGNDATAHEADER) || data->rdh.dwSize != sizeof(RGNDATAHEADER) ||
        data->rdh.iType != RDH_RECTANGLES ||
        data->rdh.nCount > (size - sizeof(RGNDATAHEADER)) / sizeof(RECT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    detail::RegionRects rects(data->rdh.nCount);
    const auto* in = reinterpret_cast<const unsigned char*>(data) + sizeof(RGNDATAHEADER);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        RECT r;
        std::memcpy(&r, in + i * sizeof(RECT), sizeof r);
        // Inverted rectangles are put in order, as the Rgn constructor would otherwise drop them
        // as empty.
        rects[i] = detail::ordered(r.left, r.top, r.right, r.bottom);
    }
    // pixman validates the list: any order and overlap give the union.
    return detail::createRegion(Rgn(rects));
}

} // namespace winapi
