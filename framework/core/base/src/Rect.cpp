/*
 * Tests and computes the overlap of rectangles, treating each axis separately. Sums are formed in
 * 64 bits, so a position plus a length near the 32-bit limit cannot overflow.
 */
#include "orvo/Rect.h"

namespace orvo {

namespace {

// Whether [start, start + length - 1] and [otherStart, otherStart + otherLength - 1] overlap.
bool sharesSpan(std::int64_t start, std::int64_t length, std::int64_t otherStart, std::int64_t otherLength)
{
    std::int64_t last = start + length - 1;
    std::int64_t otherLast = otherStart + otherLength - 1;
    // The ends are inclusive, so spans that merely touch do not overlap: 0 to 9 and 10 to 19 share
    // nothing.
    if (otherStart < start && otherLast < start) {
        return false;
    }
    if (last < otherLast && last < otherStart) {
        return false;
    }
    return true;
}

} // namespace

bool CRect::intersects(const CRect& other) const
{
    if (isEmpty() || other.isEmpty()) {
        return false;
    }
    return sharesSpan(x, width, other.x, other.width) && sharesSpan(y, height, other.y, other.height);
}

CRect CRect::intersection(const CRect& other) const
{
    std::int64_t left = x;
    std::int64_t top = y;
    std::int64_t w = width;
    std::int64_t h = height;
    if (left < other.x) {
        w = left + w - other.x;
        left = other.x;
    }
    if (top < other.y) {
        h = h + top - other.y;
        top = other.y;
    }
    // Must follow the left and top adjustments, since it measures from the new edge. For x 0,
    // width 10 against x 4, width 3: left becomes 4, w first 6, then 7 - 4 = 3.
    if (std::int64_t{other.x} + other.width < std::int64_t{x} + width) {
        w = std::int64_t{other.x} + other.width - left;
    }
    if (std::int64_t{other.y} + other.height < std::int64_t{y} + height) {
        h = std::int64_t{other.y} + other.height - top;
    }
    if (w < 1 || h < 1) {
        return CRect();
    }
    return CRect(static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                 static_cast<std::int32_t>(w), static_cast<std::int32_t>(h));
}

} // namespace orvo
