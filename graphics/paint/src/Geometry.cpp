/*
 * Does the double-precision arithmetic on points, sizes, rectangles, polygons and margins that
 * drawing builds on. Rectangles are held as origin plus extent, so operations on edges first work
 * out right and bottom and then convert back. A polygon keeps its coordinates in two parallel
 * arrays, is filled from a rectangle in a fixed point order, and passes its closed outline to a
 * collector that holds the double and the wx form side by side. Conversions to wx types cut to
 * whole numbers.
 */
#include "graphics/Geometry.h"

#include <algorithm>
#include <cmath>

namespace graphics {

double degreesToRadians(double degrees)
{
    return degrees * 0.017453292519943295;
}

double radiansToDegrees(double radians)
{
    return radians * 57.29577951308232;
}

bool isNearZero(double x, double tolerance)
{
    return std::fabs(x) < tolerance;
}

bool isRightAngle(double degrees)
{
    // The fraction is dropped before the test, so 90.7 counts as a right angle while 89.9 becomes
    // 89 and does not. Zero and negative multiples of 90 pass too.
    double whole = std::trunc(degrees);
    return std::fmod(whole, 90.0) == 0.0;
}

// ---- CDoublePoint ----

CDoublePoint& CDoublePoint::clear()
{
    x = 0;
    y = 0;
    return *this;
}

double CDoublePoint::length() const
{
    return std::sqrt(x * x + y * y);
}

CDoublePoint CDoublePoint::normalized() const
{
    double len = length();
    // A vector shorter than 0.0001 becomes the zero vector; dividing by a zero length would give
    // NaN.
    if (isNearZero(len, 0.0001)) {
        return {0, 0};
    }
    return {x / len, y / len};
}

CDoublePoint CDoublePoint::floor() const
{
    return {std::floor(x), std::floor(y)};
}

wxPoint CDoublePoint::toWxPoint() const
{
    // The cast cuts towards zero, so -0.5 becomes 0, where floor() gives -1.
    return wxPoint(int(x), int(y));
}

CDoublePoint CDoublePoint::minimum(const CDoublePoint& a, const CDoublePoint& b)
{
    return {std::min(a.x, b.x), std::min(a.y, b.y)};
}

CDoublePoint CDoublePoint::maximum(const CDoublePoint& a, const CDoublePoint& b)
{
    return {std::max(a.x, b.x), std::max(a.y, b.y)};
}

double distance(const CDoublePoint& point)
{
    return point.length();
}

CDoublePoint normalize(const CDoublePoint& point)
{
    return point.normalized();
}

CDoublePoint rotateQuarter(double x, double y)
{
    // In floating point this cosine is a tiny number rather than exactly 0. The sine is taken as
    // 1, so (1, 0) turns into very nearly (0, 1).
    const double c = std::cos(M_PI / 2);
    return {x * c - y, x + y * c};
}

// ---- CDoubleSize ----

wxSize CDoubleSize::toWxSize() const
{
    return wxSize(int(width), int(height));
}

bool CDoubleSize::isNear(const CDoubleSize& size) const
{
    return std::fabs(width - size.width) < 0.001 && std::fabs(height - size.height) < 0.001;
}

CDoubleSize CDoubleSize::fitInto(const CDoubleSize& target) const
{
    // The smaller ratio keeps the proportions and lets both sides fit: 200 x 100 into 100 x 100
    // takes 0.5 and gives 100 x 50. A size smaller than the target is enlarged.
    double f = std::min(target.width / width, target.height / height);
    return {width * f, height * f};
}

// ---- CDoubleRect ----

CDoubleRect& CDoubleRect::clear()
{
    reset();
    return *this;
}

void CDoubleRect::reset()
{
    x = y = width = height = 0;
}

CDoubleRect CDoubleRect::fromCenter(double cx, double cy, double w, double h)
{
    return {cx - w * 0.5, cy - h * 0.5, w, h};
}

CDoubleRect CDoubleRect::fromCorners(double x1, double y1, double x2, double y2)
{
    return {x1, y1, x2 - x1, y2 - y1};
}

void CDoubleRect::setCenter(double cx, double cy)
{
    x = cx - width * 0.5;
    y = cy - height * 0.5;
}

CDoublePoint CDoubleRect::getAnchor(int anchor) const
{
    // CTransformMatrix::transformRect depends on 0 being the origin corner and 1 the opposite one.
    switch (anchor) {
    case 0:
        return {x, y};
    case 1:
        return {x + width, y + height};
    default:
        return getCenter();
    }
}

CDoubleRect CDoubleRect::toIntegralBounds() const
{
    // Extents grow by one after flooring, even when already whole: widths 10 and 10.5 both become
    // 11.
    return {std::floor(x), std::floor(y), std::floor(width) + 1, std::floor(height) + 1};
}

wxRect CDoubleRect::toWxRect() const
{
    return wxRect(int(x), int(y), int(width), int(height));
}

bool CDoubleRect::contains(double px, double py) const
{
    // The left and top edges belong to the rectangle, the right and bottom ones do not, so
    // adjoining rectangles never both claim a point. With zero width or height nothing is
    // contained.
    return x <= px && px < x + width && y <= py && py < y + height;
}

bool CDoubleRect::containsRect(const CDoubleRect& other) const
{
    return contains(other.x, other.y) && contains(other.x + other.width, other.y + other.height);
}

CDoubleRect CDoubleRect::intersect(const CDoubleRect& other) const
{
    double left = std::max(x, other.x);
    double top = std::max(y, other.y);
    double right = std::min(x + width, other.x + other.width);
    double bottom = std::min(y + height, other.y + other.height);
    CDoubleRect result(left, top, right - left, bottom - top);
    // Rectangles that are apart or merely touch get both extents set to zero, which intersects()
    // relies on. Spans 0 to 10 and 10 to 20 leave width 0, hence no overlap.
    if (result.width <= 0 || result.height <= 0) {
        result.width = 0;
        result.height = 0;
    }
    return result;
}

bool CDoubleRect::intersects(const CDoubleRect& other) const
{
    CDoubleRect overlap = intersect(other);
    return overlap.width != 0 && overlap.height != 0;
}

void CDoubleRect::unite(const CDoubleRect& other)
{
    // The far edges have to be taken before x and y change, since they derive from the old origin.
    // An empty rectangle is not skipped; its position still stretches the result.
    double right = std::max(x + width, other.x + other.width);
    double bottom = std::max(y + height, other.y + other.height);
    x = std::min(x, other.x);
    y = std::min(y, other.y);
    width = right - x;
    height = bottom - y;
}

CDoubleRect CDoubleRect::deflate(const CScaleMargins& m) const
{
    // Nothing is clamped: margins wider than the rectangle give a negative extent.
    return {x + m.left, y + m.top, width - m.left - m.right, height - m.top - m.bottom};
}

bool CDoubleRect::isNear(const CDoubleRect& o, double tolerance) const
{
    return std::fabs(x - o.x) < tolerance && std::fabs(y - o.y) < tolerance &&
           std::fabs(width - o.width) < tolerance && std::fabs(height - o.height) < tolerance;
}

// ---- CPolygon ----

namespace {
int clampIndex(int index)
{
    // An index outside the range lands on the nearest valid point, so getPoint() and setPoint()
    // stay within the arrays.
    return std::clamp(index, 0, CPolygon::kPoints - 1);
}
} // namespace

CPolygon::CPolygon(int count) : m_count(count) {}

CPolygon::CPolygon(const CPolygon& other, int count) : m_count(count)
{
    // The whole arrays are copied whatever the count, so points beyond it keep their values.
    std::copy(std::begin(other.m_x), std::end(other.m_x), m_x);
    std::copy(std::begin(other.m_y), std::end(other.m_y), m_y);
}

CPolygon CPolygon::fromRect(double x, double y, double w, double h, int count)
{
    CPolygon p(count);
    const double r = x + w;
    const double b = y + h;
    const double cx = x + w * 0.5;
    const double cy = y + h * 0.5;
    // The order matters to other methods: corners 0 to 3 run round from the origin corner, 4 is
    // the centre, and 5 to 8 are the middles of the left, top, right and bottom sides. The count
    // does not affect which points are filled.
    const CDoublePoint points[kPoints] = {{x, y},  {r, y},  {r, b},  {x, b}, {cx, cy},
                                          {x, cy}, {cx, y}, {r, cy}, {cx, b}};
    for (int i = 0; i < kPoints; ++i) {
        p.setPoint(i, points[i]);
    }
    return p;
}

CPolygon CPolygon::fromCenterRect(double cx, double cy, double w, double h, int count)
{
    CDoubleRect r = CDoubleRect::fromCenter(cx, cy, w, h);
    return fromRect(r.x, r.y, r.width, r.height, count);
}

CDoublePoint CPolygon::getPoint(int index) const
{
    index = clampIndex(index);
    return {m_x[index], m_y[index]};
}

void CPolygon::setPoint(int index, const CDoublePoint& point)
{
    index = clampIndex(index);
    m_x[index] = point.x;
    m_y[index] = point.y;
}

void CPolygon::translate(double dx, double dy)
{
    // The constructors store the count unchecked, so it is limited here before it drives the loop.
    int n = std::clamp(int(m_count), 0, kPoints);
    for (int i = 0; i < n; ++i) {
        m_x[i] += dx;
        m_y[i] += dy;
    }
}

CDoubleRect CPolygon::getBounds() const
{
    CDoublePoint lo(m_x[0], m_y[0]);
    CDoublePoint hi = lo;
    // Reads the corners and the centre, in the order fromRect() sets up, regardless of the count.
    // The side middles are left out.
    for (int i = 1; i <= 4; ++i) {
        CDoublePoint p(m_x[i], m_y[i]);
        lo = CDoublePoint::minimum(lo, p);
        hi = CDoublePoint::maximum(hi, p);
    }
    return CDoubleRect::fromCorners(lo, hi);
}

void CPolygon::collectPoints(CPointCollector& collector) const
{
    collector.reset();
    // Index 0 comes twice so that the outline ends where it began.
    for (int i : {0, 1, 2, 3, 0}) {
        collector.add(getPoint(i));
    }
}

// ---- CPointCollector ----

void CPointCollector::reset()
{
    for (int i = 0; i < kCapacity; ++i) {
        m_points[i] = CDoublePoint();
        m_wxPoints[i] = wxPoint(0, 0);
    }
    m_count = 0;
}

int CPointCollector::add(const CDoublePoint& point)
{
    // Once full, further points are dropped and the returned count stays at kCapacity.
    if (m_count < kCapacity) {
        m_points[m_count] = point;
        m_wxPoints[m_count] = point.toWxPoint();
        ++m_count;
    }
    return m_count;
}

// ---- CScaleMargins ----

bool CScaleMargins::isEmpty() const
{
    return isNearZero(top, 0.001) && isNearZero(left, 0.001) && isNearZero(right, 0.001) &&
           isNearZero(bottom, 0.001);
}

CScaleMargins CScaleMargins::scaleTo(double w, double h) const
{
    // The space left between the margins is shared out by the factors. With w 100, left 10, right
    // 20 and leftFactor 0.5, 70 is free and the left margin becomes 45.
    double freeW = w - left - right;
    double freeH = h - top - bottom;
    return CScaleMargins(left + freeW * leftFactor, top + freeH * topFactor, right + freeW * rightFactor,
                         bottom + freeH * bottomFactor);
}

wxColour toGreyscale(const wxColour& c, double rw, double gw, double bw, unsigned char alpha)
{
    // Adding 0.5 rounds to the nearest level. The mask keeps the low byte, so weights should total
    // at most 1: a level of 256 would wrap to 0.
    int grey = int(c.Red() * rw + c.Green() * gw + c.Blue() * bw + 0.5) & 0xff;
    return wxColour(grey, grey, grey, alpha);
}

} // namespace graphics
