/*
 * Implements the simple figures: rectangle, circle, dimension, line, arrow, point and paper. Those
 * that paint here map their coordinates through the context's matrix and draw with whole device
 * pixels. Dimension, line and arrow keep two end points and derive centre and size from them, so
 * the points should be changed through their setter, which updates both and then sends the change
 * notice. Clones are made by creating a default element and copying the source into it.
 */
#include "graphics/GraphicFigures.h"

#include "graphics/GraphicContainer.h"
#include "graphics/XmlValues.h"

#include <wx/dc.h>

#include <cmath>

namespace graphics {

namespace {

// Used with a bitwise "and": it clears these two flags and leaves the others as they are.
constexpr std::uint32_t kNotSelectable =
    ~std::uint32_t(CGraphicBase::kFlagDefault | CGraphicBase::kFlagSelectable);

// Built from centre and size alone, so the element's rotation has no influence on the result.
CDoubleRect deviceRect(const CPaintContext& context, const CGraphicElement& element)
{
    return CTransformMatrix::transformRect(context.matrix,
                                           CDoubleRect::fromCenter(element.getCenter(), element.getSize()));
}

CDoublePoint devicePoint(const CPaintContext& context, const CDoublePoint& point)
{
    return CTransformMatrix::transformPoint(context.matrix, point);
}

// Works for any kind with a static create() that takes no arguments. What reaches the copy is
// decided by copyFrom, so a kind with fields of its own has to handle them there.
template <class Kind> orvo::P<CGraphicElement> cloneOf(const Kind* source)
{
    orvo::P<CGraphicElement> copy = Kind::create();
    copy->copyFrom(source);
    return copy;
}

} // namespace

// ---- rectangle ----

CGraphicRectangle::CGraphicRectangle() : m_pen(*wxBLACK_PEN), m_brush(*wxBLACK_BRUSH)
{
    setFlags(getFlags() & kNotSelectable);
}

CGraphicRectangle::~CGraphicRectangle() = default;

orvo::P<CGraphicElement> CGraphicRectangle::create()
{
    return orvo::P<CGraphicElement>(new CGraphicRectangle(), orvo::takeOver);
}

orvo::P<CGraphicRectangle> CGraphicRectangle::create(const CDoubleRect& rect, const wxPen& pen,
                                                     const wxBrush& brush)
{
    orvo::P<CGraphicRectangle> element(new CGraphicRectangle(), orvo::takeOver);
    element->setSize(rect.getSize());
    element->setCenter(rect.getCenter());
    element->m_pen = pen;
    element->m_brush = brush;
    return element;
}

void CGraphicRectangle::paint(CPaintContext& context)
{
    // Brought to integral bounds before the casts, so position and size are not cut off
    // separately.
    const CDoubleRect r = deviceRect(context, *this).toIntegralBounds();
    context.dc->SetPen(m_pen);
    context.dc->SetBrush(m_brush);
    context.dc->DrawRectangle(int(r.x), int(r.y), int(r.width), int(r.height));
}

orvo::P<CGraphicElement> CGraphicRectangle::clone() const
{
    return cloneOf(this);
}

// Any kind can be the source of the shared state, while pen and brush are taken only from another
// rectangle. A null source changes nothing: the base returns early and the cast gives null.
void CGraphicRectangle::copyFrom(const CGraphicElement* other)
{
    CGraphicElement::copyFrom(other);
    if (const auto* rectangle = dynamic_cast<const CGraphicRectangle*>(other)) {
        m_pen = rectangle->getPen();
        m_brush = rectangle->getBrush();
    }
}

void CGraphicRectangle::writeXml(wxXmlNode* node, IResourceOutputStore* store)
{
    writeXmlAttributes(node, store);
    writeXmlBrush(node, "brush", m_brush);
    writeXmlPen(node, "pen", m_pen);
}

// The names "brush" and "pen" must match those in writeXml.
void CGraphicRectangle::readXml(wxXmlNode* node, IResourceInputStore* store)
{
    readXmlAttributes(node, store);
    readXmlBrush(node, "brush", m_brush);
    readXmlPen(node, "pen", m_pen);
}

// ---- circle ----

CGraphicCircle::CGraphicCircle() : m_pen(*wxBLACK_PEN), m_brush(*wxBLACK_BRUSH)
{
    setFlags(getFlags() & kNotSelectable);
}

CGraphicCircle::~CGraphicCircle() = default;

orvo::P<CGraphicElement> CGraphicCircle::create()
{
    return orvo::P<CGraphicElement>(new CGraphicCircle(), orvo::takeOver);
}

// The diameter is the mapped width and the height is not used: width 10 at scale 2 gives a radius
// of 10 pixels.
void CGraphicCircle::paint(CPaintContext& context)
{
    const CDoubleRect r = deviceRect(context, *this);
    const CDoublePoint c = r.getCenter();
    context.dc->SetPen(m_pen);
    context.dc->SetBrush(m_brush);
    context.dc->DrawCircle(int(c.x), int(c.y), int(r.width * 0.5));
}

// Replaces the rectangular test of the base class. The edge itself is outside: with width 10, a
// point exactly 5 from the centre does not count.
bool CGraphicCircle::containsPoint(double x, double y) const
{
    const CDoublePoint c = getCenter();
    return std::hypot(x - c.x, y - c.y) < getSize().width * 0.5;
}

orvo::P<CGraphicElement> CGraphicCircle::clone() const
{
    return cloneOf(this);
}

void CGraphicCircle::copyFrom(const CGraphicElement* other)
{
    CGraphicElement::copyFrom(other);
    if (const auto* circle = dynamic_cast<const CGraphicCircle*>(other)) {
        m_pen = circle->getPen();
        m_brush = circle->getBrush();
    }
}

// ---- dimension ----

CGraphicDimension::CGraphicDimension() : m_pen(*wxBLACK_PEN)
{
    setFlags(getFlags() & kNotSelectable);
}

CGraphicDimension::~CGraphicDimension() = default;

orvo::P<CGraphicElement> CGraphicDimension::create()
{
    return orvo::P<CGraphicElement>(new CGraphicDimension(), orvo::takeOver);
}

// The size is one more than the distance in each direction, so a horizontal or vertical dimension
// still has an area. Points (0,0) and (10,0) give a size of 11 by 1 around (5,0).
void CGraphicDimension::setPoints(const CDoublePoint& first, const CDoublePoint& second)
{
    const CDoubleRect r = CDoubleRect::fromCorners(first, second);
    setCenter(r.getCenter());
    setSize(CDoubleSize(r.width + 1, r.height + 1));
    m_first = first;
    m_second = second;
    // Sent last, when the box and the points agree again.
    notifyChanged();
}

// Maps the two points and derives the box anew, since mapping only centre and size would lose
// which corners the points occupy.
void CGraphicDimension::applyTransformation(const CTransformMatrix& matrix)
{
    setPoints(CTransformMatrix::transformPoint(matrix, m_first),
              CTransformMatrix::transformPoint(matrix, m_second));
}

void CGraphicDimension::paint(CPaintContext& context)
{
    const CDoublePoint a = devicePoint(context, m_first);
    const CDoublePoint b = devicePoint(context, m_second);
    wxDC& dc = *context.dc;
    dc.SetPen(m_pen);
    dc.DrawLine(int(a.x), int(a.y), int(b.x), int(b.y));
    // A vertical dimension gets horizontal end marks; all others, slanted ones included, get
    // vertical marks. The marks grow with the zoom: at scale 2 they reach 6 pixels to each side.
    if (a.x == b.x) {
        const double t = 3 * context.matrix.getScaleY();
        dc.DrawLine(int(a.x - t), int(a.y), int(a.x + t), int(a.y));
        dc.DrawLine(int(b.x - t), int(b.y), int(b.x + t), int(b.y));
    } else {
        const double t = 3 * context.matrix.getScaleX();
        dc.DrawLine(int(a.x), int(a.y - t), int(a.x), int(a.y + t));
        dc.DrawLine(int(b.x), int(b.y - t), int(b.x), int(b.y + t));
    }
}

orvo::P<CGraphicElement> CGraphicDimension::clone() const
{
    return cloneOf(this);
}

// ---- line ----

CGraphicLine::CGraphicLine() : m_pen(*wxBLACK_PEN)
{
    setFlags(getFlags() & kNotSelectable);
}

CGraphicLine::~CGraphicLine() = default;

orvo::P<CGraphicElement> CGraphicLine::create()
{
    return orvo::P<CGraphicElement>(new CGraphicLine(), orvo::takeOver);
}

// The box has exactly the extent of the two points, so a horizontal line has height 0, unlike a
// dimension, which adds one.
void CGraphicLine::setEndPoints(const CDoublePoint& start, const CDoublePoint& end)
{
    const CDoubleRect r = CDoubleRect::fromCorners(start, end);
    setCenter(r.getCenter());
    setSize(r.getSize());
    m_start = start;
    m_end = end;
    notifyChanged();
}

void CGraphicLine::applyTransformation(const CTransformMatrix& matrix)
{
    setEndPoints(CTransformMatrix::transformPoint(matrix, m_start),
                 CTransformMatrix::transformPoint(matrix, m_end));
}

void CGraphicLine::paint(CPaintContext& context)
{
    const CDoublePoint a = devicePoint(context, m_start);
    const CDoublePoint b = devicePoint(context, m_end);
    context.dc->SetPen(m_pen);
    context.dc->DrawLine(int(a.x), int(a.y), int(b.x), int(b.y));
}

orvo::P<CGraphicElement> CGraphicLine::clone() const
{
    return cloneOf(this);
}

// For another line the end points are set through setEndPoints, which derives the box again and
// sends the change notice. For other kinds only the shared state is copied.
void CGraphicLine::copyFrom(const CGraphicElement* other)
{
    CGraphicElement::copyFrom(other);
    if (const auto* line = dynamic_cast<const CGraphicLine*>(other)) {
        m_pen = line->getPen();
        setEndPoints(line->getStartPoint(), line->getEndPoint());
    }
}

void CGraphicLine::writeXml(wxXmlNode* node, IResourceOutputStore* store)
{
    writeXmlAttributes(node, store);
    writeXmlPointChild(node, "start", m_start);
    writeXmlPointChild(node, "end", m_end);
}

// The points go straight into the members, so centre and size remain those read by
// readXmlAttributes and no change notice is sent from here.
void CGraphicLine::readXml(wxXmlNode* node, IResourceInputStore* store)
{
    readXmlAttributes(node, store);
    readXmlPointChild(node, "start", m_start);
    readXmlPointChild(node, "end", m_end);
}

// ---- arrow ----

CGraphicArrow::CGraphicArrow() : m_pen(*wxBLACK_PEN), m_brush(*wxBLACK_BRUSH)
{
    setFlags(getFlags() & kNotSelectable);
}

CGraphicArrow::~CGraphicArrow() = default;

orvo::P<CGraphicElement> CGraphicArrow::create()
{
    return orvo::P<CGraphicElement>(new CGraphicArrow(), orvo::takeOver);
}

void CGraphicArrow::setEndPoints(const CDoublePoint& start, const CDoublePoint& end)
{
    const CDoubleRect r = CDoubleRect::fromCorners(start, end);
    setCenter(r.getCenter());
    setSize(r.getSize());
    m_start = start;
    m_end = end;
    notifyChanged();
}

// As with the line, the points are mapped and the box follows from them.
void CGraphicArrow::applyTransformation(const CTransformMatrix& matrix)
{
    setEndPoints(CTransformMatrix::transformPoint(matrix, m_start),
                 CTransformMatrix::transformPoint(matrix, m_end));
}

void CGraphicArrow::paint(CPaintContext& context)
{
    // The head is 8 long and 5 to each side in device pixels, so it keeps its size at any zoom.
    // Rounding the points down first gives shaft and head the same tip.
    paintArrow(*context.dc, devicePoint(context, m_start).floor(), devicePoint(context, m_end).floor(), 8.0,
               5.0);
}

// Draws the shaft and then a filled triangle with its tip at p2. For p1 (0,0) and p2 (20,0), u is
// (-1,0), the base of the head lies at (12,0) and its corners are at (12,5) and (12,-5).
void CGraphicArrow::paintArrow(wxDC& dc, const CDoublePoint& p1, const CDoublePoint& p2, double length,
                               double halfWidth)
{
    dc.SetPen(m_pen);
    dc.SetBrush(m_brush);
    // Points from the tip back to the start, so adding it to p2 moves into the shaft.
    const CDoublePoint u = normalize(p1 - p2);
    // Which way the quarter turn goes does not matter for the outline, as the head reaches equally
    // far to both sides.
    const CDoublePoint n = rotateQuarter(u.x, u.y);
    dc.DrawLine(int(p1.x), int(p1.y), int(p2.x), int(p2.y));
    const CDoublePoint back = p2 + u.scale(length);
    const CDoublePoint left = back - n.scale(halfWidth);
    const CDoublePoint right = back + n.scale(halfWidth);
    wxPoint head[3] = {wxPoint(int(p2.x), int(p2.y)), wxPoint(int(left.x), int(left.y)),
                       wxPoint(int(right.x), int(right.y))};
    dc.DrawPolygon(3, head, 0, 0, wxODDEVEN_RULE);
}

orvo::P<CGraphicElement> CGraphicArrow::clone() const
{
    return cloneOf(this);
}

// ---- point ----

CGraphicPoint::CGraphicPoint()
{
    setFlags(getFlags() & kNotSelectable);
}

CGraphicPoint::~CGraphicPoint() = default;

orvo::P<CGraphicElement> CGraphicPoint::create()
{
    return orvo::P<CGraphicElement>(new CGraphicPoint(), orvo::takeOver);
}

orvo::P<CGraphicElement> CGraphicPoint::create(const CDoublePoint& point)
{
    orvo::P<CGraphicElement> element = create();
    element->setCenter(point);
    // With no extent, the centre alone describes the point.
    element->setSize(CDoubleSize(0, 0));
    return element;
}

orvo::P<CGraphicElement> CGraphicPoint::clone() const
{
    orvo::P<CGraphicElement> copy = create();
    copy->copyFrom(this);
    return copy;
}

// ---- paper ----

CGraphicPaper::CGraphicPaper()
{
    setFlags(getFlags() & kNotSelectable);
}

orvo::P<CGraphicElement> CGraphicPaper::create()
{
    return orvo::P<CGraphicElement>(new CGraphicPaper(), orvo::takeOver);
}

// Draws a pale sheet with a grey border, then a black shadow along the bottom and right edges.
void CGraphicPaper::paint(CPaintContext& context)
{
    const CDoubleRect r = deviceRect(context, *this).toIntegralBounds();
    const int x = int(r.x);
    const int y = int(r.y);
    const int w = int(r.width);
    const int h = int(r.height);
    wxDC& dc = *context.dc;
    dc.SetPen(wxPen(wxColour(100, 100, 100), 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(wxColour(240, 240, 240), wxBRUSHSTYLE_SOLID));
    dc.DrawRectangle(x, y, w, h);
    dc.SetPen(*wxBLACK_PEN);
    // The shadow lies just outside the rectangle, whose last column is x + w - 1. DrawLine leaves
    // out its end point, so the extra 1 makes this line cover the corner at x + w, which the
    // vertical line below does not reach. With x 0 and w 100 it covers columns 2 to 100.
    dc.DrawLine(x + 2, y + h, x + w + 1, y + h);
    dc.DrawLine(x + w, y + 1, x + w, y + h);
}

orvo::P<CGraphicElement> CGraphicPaper::clone() const
{
    return cloneOf(this);
}

} // namespace graphics
