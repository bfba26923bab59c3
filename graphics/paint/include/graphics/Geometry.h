#pragma once

// Small copyable geometry values of graphic documents: doubles in document
// units, x to the right and y downwards. No operation normalises a rectangle;
// conversions to window-system integers truncate toward zero. Also the
// gradient and the weighted grey of a colour.

#include <wx/colour.h>
#include <wx/gdicmn.h>

#include <cstdint>

namespace graphics {

class CScaleMargins;

double degreesToRadians(double degrees);
double radiansToDegrees(double radians);
// |x| < tolerance.
bool isNearZero(double x, double tolerance);
// The angle truncated toward zero is a multiple of 90 (0 and negative
// multiples included).
bool isRightAngle(double degrees);

class CDoublePoint {
public:
    double x = 0;
    double y = 0;

    constexpr CDoublePoint() = default;
    constexpr CDoublePoint(double px, double py) : x(px), y(py) {}

    CDoublePoint& clear();
    CDoublePoint operator+(const CDoublePoint& other) const { return {x + other.x, y + other.y}; }
    CDoublePoint subtract(const CDoublePoint& other) const { return {x - other.x, y - other.y}; }
    CDoublePoint operator-(const CDoublePoint& other) const { return subtract(other); }
    CDoublePoint operator-() const { return {-x, -y}; }
    CDoublePoint scale(double factor) const { return {x * factor, y * factor}; }
    double length() const;
    // (0, 0) when the length is below 0.0001.
    CDoublePoint normalized() const;
    CDoublePoint floor() const;
    wxPoint toWxPoint() const;

    static CDoublePoint minimum(const CDoublePoint& a, const CDoublePoint& b);
    static CDoublePoint maximum(const CDoublePoint& a, const CDoublePoint& b);

    bool operator==(const CDoublePoint&) const = default;
};

// The length of the point taken as a vector.
double distance(const CDoublePoint& point);
CDoublePoint normalize(const CDoublePoint& point);
// A clockwise quarter turn on screen through the rotation matrix of pi/2.
CDoublePoint rotateQuarter(double x, double y);

class CDoubleSize {
public:
    double width = 0;
    double height = 0;

    constexpr CDoubleSize() = default;
    constexpr CDoubleSize(double w, double h) : width(w), height(h) {}
    explicit CDoubleSize(const wxSize& size) : width(size.GetWidth()), height(size.GetHeight()) {}

    // (a - c, b - d).
    static CDoubleSize difference(double a, double b, double c, double d) { return {a - c, b - d}; }
    wxSize toWxSize() const;
    CDoubleSize add(double value) const { return {width + value, height + value}; }
    CDoubleSize operator-(double value) const { return {width - value, height - value}; }
    CDoubleSize operator*(const CDoubleSize& s) const { return {width * s.width, height * s.height}; }
    CDoubleSize operator/(const CDoubleSize& s) const { return {width / s.width, height / s.height}; }
    CDoubleSize divide(double value) const { return {width / value, height / value}; }
    void grow(double dw, double dh)
    {
        width += dw;
        height += dh;
    }
    // Both differences strictly below 0.001.
    bool isNear(const CDoubleSize& size) const;
    void copyTo(double out[2]) const
    {
        out[0] = width;
        out[1] = height;
    }
    // The largest size of this aspect ratio inside the target; an extent of
    // zero gives infinite or undefined components (as the division does).
    CDoubleSize fitInto(const CDoubleSize& target) const;

    bool operator==(const CDoubleSize&) const = default;
};

class CDoubleRect {
public:
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    constexpr CDoubleRect() = default;
    constexpr CDoubleRect(double px, double py, double w, double h) : x(px), y(py), width(w), height(h) {}
    // From window-system integers (a named creator, so that mixed literals
    // never make an overload ambiguous).
    static CDoubleRect fromIntegers(int px, int py, int w, int h)
    {
        return {double(px), double(py), double(w), double(h)};
    }

    CDoubleRect& clear();
    void reset();

    static CDoubleRect fromCenter(double cx, double cy, double w, double h);
    static CDoubleRect fromCenter(const CDoublePoint& c, const CDoubleSize& s)
    {
        return fromCenter(c.x, c.y, s.width, s.height);
    }
    // No reordering: swapped corners give negative extents.
    static CDoubleRect fromCorners(double x1, double y1, double x2, double y2);
    static CDoubleRect fromCorners(const CDoublePoint& a, const CDoublePoint& b)
    {
        return fromCorners(a.x, a.y, b.x, b.y);
    }

    CDoubleSize getSize() const { return {width, height}; }
    CDoublePoint getCenter() const { return {x + width * 0.5, y + height * 0.5}; }
    void setCenter(double cx, double cy);
    // 0 top-left, 1 bottom-right, anything else the centre.
    CDoublePoint getAnchor(int anchor) const;
    // (floor x, floor y, floor width + 1, floor height + 1).
    CDoubleRect toIntegralBounds() const;
    wxRect toWxRect() const;
    // Half-open: x <= px < x + width and y <= py < y + height.
    bool contains(double px, double py) const;
    bool containsPoint(const CDoublePoint& p) const { return contains(p.x, p.y); }
    bool containsRect(const CDoubleRect& other) const;
    // The overlap; width and height 0 when there is none.
    CDoubleRect intersect(const CDoubleRect& other) const;
    bool intersects(const CDoubleRect& other) const;
    // Grows to the union; an all-zero rectangle pulls in the origin.
    void unite(const CDoubleRect& other);
    CDoubleRect deflate(const CScaleMargins& margins) const;
    bool isNear(const CDoubleRect& other, double tolerance) const;
    bool isNearDefault(const CDoubleRect& other) const { return isNear(other, 0.001); }

    bool operator==(const CDoubleRect&) const = default;
};

// Nine points: 0..3 corners (top-left, top-right, bottom-right, bottom-left),
// 4 centre, 5..8 midpoints of the left, top, right and bottom edges. All nine
// always exist; the count says how many the counting operations touch.
class CPointCollector;

class CPolygon {
public:
    static constexpr int kPoints = 9;

    explicit CPolygon(int count = kPoints);
    CPolygon(const CPolygon& other, int count);

    static CPolygon fromRect(double x, double y, double w, double h, int count = kPoints);
    static CPolygon fromCenterRect(double cx, double cy, double w, double h, int count = kPoints);

    // Indexes outside 0..8 are clamped into the range.
    CDoublePoint getPoint(int index) const;
    void setPoint(int index, const CDoublePoint& point);
    int getCount() const { return m_count; }
    void translate(double dx, double dy);
    // Bounds of points 0 to 4, whatever the count.
    CDoubleRect getBounds() const;
    // The closed outline of the four corners: 0, 1, 2, 3, 0.
    void collectPoints(CPointCollector& collector) const;

private:
    double m_x[kPoints] = {};
    double m_y[kPoints] = {};
    std::int32_t m_count;
};

class CPointCollector {
public:
    static constexpr int kCapacity = 20;

    CPointCollector() { reset(); }
    void reset();
    // Returns the new count; beyond the capacity the point is dropped.
    int add(const CDoublePoint& point);
    int getCount() const { return m_count; }
    const CDoublePoint* getPoints() const { return m_points; }
    const wxPoint* getWxPoints() const { return m_wxPoints; }

private:
    CDoublePoint m_points[kCapacity];
    wxPoint m_wxPoints[kCapacity];
    std::int32_t m_count = 0;
};

class CScaleMargins {
public:
    double top = 0;
    double left = 0;
    double right = 0;
    double bottom = 0;
    double topFactor = 0;
    double leftFactor = 0;
    double rightFactor = 0;
    double bottomFactor = 0;

    CScaleMargins() = default;
    CScaleMargins(double l, double t, double r, double b) : top(t), left(l), right(r), bottom(b) {}

    void clear() { *this = CScaleMargins(); }
    // All four margins below 0.001 in magnitude; factors not looked at.
    bool isEmpty() const;
    // The margins grown by their factors' shares of the free space.
    CScaleMargins scaleTo(double w, double h) const;
};

class CGradient {
public:
    wxColour start;
    wxColour end;
    bool ok = false;
    std::int32_t direction = 0;

    CGradient() = default;
    CGradient(const wxColour& s, const wxColour& e, std::int32_t dir)
        : start(s), end(e), ok(true), direction(dir)
    {
    }
};

// The weighted sum of the channels (its low 8 bits) as grey, with `alpha`.
wxColour toGreyscale(const wxColour& colour, double redWeight, double greenWeight, double blueWeight,
                     unsigned char alpha);

} // namespace graphics
