#pragma once

// The simple drawn kinds: rectangle, circle, dimension, line, arrow, point
// and paper. They draw with plain DC calls on the paint context's target,
// coordinates truncated toward zero, without the element's rotation or
// mirroring. None of them is selectable.

#include "graphics/GraphicElement.h"

#include <wx/brush.h>
#include <wx/pen.h>

class wxDC;

namespace graphics {

class CGraphicRectangle : public CGraphicElement {
public:
    CGraphicRectangle();
    ~CGraphicRectangle() override;
    static orvo::P<CGraphicElement> create();
    // Size, then centre from the rectangle; then pen and brush.
    static orvo::P<CGraphicRectangle> create(const CDoubleRect& rect, const wxPen& pen, const wxBrush& brush);

    void paint(CPaintContext& context) override;
    orvo::P<CGraphicElement> clone() const override;
    void copyFrom(const CGraphicElement* other) override;
    std::int32_t getType() const override { return kTypeRectangle; }
    wxString getTypeName() const override { return wxString(); }
    // Children "brush" and "pen" after the common attributes.
    void writeXml(wxXmlNode* node, IResourceOutputStore* store) override;
    void readXml(wxXmlNode* node, IResourceInputStore* store) override;

    wxPen getPen() const { return m_pen; }
    void setPen(const wxPen& pen) { m_pen = pen; }
    wxBrush getBrush() const { return m_brush; }
    void setBrush(const wxBrush& brush) { m_brush = brush; }

private:
    wxPen m_pen;
    wxBrush m_brush;
};

// Pen and brush are not stored: a circle read back has the stock black ones.
class CGraphicCircle : public CGraphicElement {
public:
    CGraphicCircle();
    ~CGraphicCircle() override;
    static orvo::P<CGraphicElement> create();

    // Radius = half the device width; the height is not used.
    void paint(CPaintContext& context) override;
    // Closer to the centre than half the width; rotation and height play no part.
    bool containsPoint(double x, double y) const override;
    orvo::P<CGraphicElement> clone() const override;
    void copyFrom(const CGraphicElement* other) override;
    std::int32_t getType() const override { return kTypeCircle; }
    wxString getTypeName() const override { return wxString(); }

    wxPen getPen() const { return m_pen; }
    void setPen(const wxPen& pen) { m_pen = pen; }
    wxBrush getBrush() const { return m_brush; }
    void setBrush(const wxBrush& brush) { m_brush = brush; }

private:
    wxPen m_pen;
    wxBrush m_brush;
};

// A measuring line with end ticks. Copying copies only the common element
// attributes; pen and points are not stored in the XML.
class CGraphicDimension : public CGraphicElement {
public:
    CGraphicDimension();
    ~CGraphicDimension() override;
    static orvo::P<CGraphicElement> create();

    // Centre between the points, size (second - first) + 1 (signed); notifies.
    void setPoints(const CDoublePoint& first, const CDoublePoint& second);
    CDoublePoint getFirstPoint() const { return m_first; }
    CDoublePoint getSecondPoint() const { return m_second; }
    // Moves the points; the base transformation is not performed.
    void applyTransformation(const CTransformMatrix& matrix) override;
    void paint(CPaintContext& context) override;
    orvo::P<CGraphicElement> clone() const override;
    std::int32_t getType() const override { return kTypeDimension; }
    wxString getTypeName() const override { return wxString(); }

    wxPen getPen() const { return m_pen; }
    void setPen(const wxPen& pen) { m_pen = pen; }

private:
    wxPen m_pen;
    CDoublePoint m_first;
    CDoublePoint m_second;
};

// Lines and arrows derive centre and size from their end points: centre the
// midpoint, size end - start (signed, no extra unit).
class CGraphicLine : public CGraphicElement {
public:
    CGraphicLine();
    ~CGraphicLine() override;
    static orvo::P<CGraphicElement> create();

    void setEndPoints(const CDoublePoint& start, const CDoublePoint& end);
    CDoublePoint getStartPoint() const { return m_start; }
    CDoublePoint getEndPoint() const { return m_end; }
    void applyTransformation(const CTransformMatrix& matrix) override;
    void paint(CPaintContext& context) override;
    orvo::P<CGraphicElement> clone() const override;
    void copyFrom(const CGraphicElement* other) override;
    std::int32_t getType() const override { return kTypeLine; }
    wxString getTypeName() const override { return wxString(); }
    // Children "start" and "end"; reading takes them as they are (centre and
    // size come from the common attributes). The pen is not stored.
    void writeXml(wxXmlNode* node, IResourceOutputStore* store) override;
    void readXml(wxXmlNode* node, IResourceInputStore* store) override;

    wxPen getPen() const { return m_pen; }
    void setPen(const wxPen& pen) { m_pen = pen; }

private:
    CDoublePoint m_start;
    CDoublePoint m_end;
    wxPen m_pen;
};

// Stores and copies only the common attributes: end points, pen and brush
// of a read or cloned arrow are the defaults.
class CGraphicArrow : public CGraphicElement {
public:
    CGraphicArrow();
    ~CGraphicArrow() override;
    static orvo::P<CGraphicElement> create();

    void setEndPoints(const CDoublePoint& start, const CDoublePoint& end);
    CDoublePoint getStartPoint() const { return m_start; }
    CDoublePoint getEndPoint() const { return m_end; }
    void applyTransformation(const CTransformMatrix& matrix) override;
    // Head 8 long and 5 half-wide in device units.
    void paint(CPaintContext& context) override;
    // The shaft p1-p2 and a filled head at p2 (odd-even rule).
    void paintArrow(wxDC& dc, const CDoublePoint& p1, const CDoublePoint& p2, double length,
                    double halfWidth);
    orvo::P<CGraphicElement> clone() const override;
    std::int32_t getType() const override { return kTypeArrow; }
    wxString getTypeName() const override { return wxString(); }

    wxPen getPen() const { return m_pen; }
    void setPen(const wxPen& pen) { m_pen = pen; }
    wxBrush getBrush() const { return m_brush; }
    void setBrush(const wxBrush& brush) { m_brush = brush; }

private:
    CDoublePoint m_start;
    CDoublePoint m_end;
    wxPen m_pen;
    wxBrush m_brush;
};

// An invisible vertex (of free-form outlines): its centre, size 0 x 0.
class CGraphicPoint : public CGraphicElement {
public:
    CGraphicPoint();
    ~CGraphicPoint() override;
    static orvo::P<CGraphicElement> create();
    static orvo::P<CGraphicElement> create(const CDoublePoint& point);

    orvo::P<CGraphicElement> clone() const override;
    std::int32_t getType() const override { return kTypePoint; }
    wxString getTypeName() const override { return wxString(); }
};

// A light sheet with a thin shadow on its right and bottom edges.
class CGraphicPaper : public CGraphicElement {
public:
    CGraphicPaper();
    static orvo::P<CGraphicElement> create();

    void paint(CPaintContext& context) override;
    orvo::P<CGraphicElement> clone() const override;
    std::int32_t getType() const override { return kTypePaper; }
    wxString getTypeName() const override { return wxString(); }
};

} // namespace graphics
