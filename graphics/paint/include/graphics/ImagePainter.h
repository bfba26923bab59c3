#pragma once

// Painters that put a bitmap into a rectangle, stretched as a whole or as a
// nine-piece picture whose corners keep their size ("scale margins"), onto a
// wx DC or through an effect graphics context; and line drawing through a
// paint matrix. Painters are short-lived: one per paint call. GUI thread only.

#include "graphics/Geometry.h"
#include "graphics/TransformMatrix.h"

#include <orvo/Object.h>

#include <wx/bitmap.h>
#include <wx/gdicmn.h>

class wxDC;
class wxBrush;
class wxPen;

namespace graphics {

class TEffectGraphicsContext;

class CImagePainter : public orvo::CObject {
public:
    // 0 stretched, 1 repeated side by side, else not drawn.
    std::int32_t edgeMode = 0;
    // Stretched pieces are widened by this on every side that borders
    // another piece.
    std::int32_t seamOverlap = 0;

    // The rectangle and margins truncated toward zero; `zoom` is not read.
    virtual void paint(const CDoubleRect& destination, const wxBitmap& bitmap, const CScaleMargins& margins,
                       double zoom);
    // Margins (left, top, right, bottom) in the rectangle's fields.
    virtual void paintScaled(const wxRect& destination, const wxBitmap& bitmap, const wxRect& margins,
                             double zoom);
    // The source part (the whole bitmap for null) unscaled at the point.
    virtual void drawImage(const wxPoint& point, const wxBitmap& bitmap, const wxRect* source,
                           bool whole) = 0;
    // The source part scaled into the destination.
    virtual void drawBitmapPart(const wxRect& destination, const wxBitmap& bitmap, const wxRect* source,
                                bool whole) = 0;
    virtual void paintByMode(const wxRect& destination, const wxBitmap& bitmap, const wxRect* source,
                             bool whole);
    // Repeats the source part from left to right over the destination's
    // width; the last tile is cut. The height is the tile's own.
    virtual void paintBitmap(const wxRect& destination, const wxBitmap& bitmap, const wxRect* source,
                             bool whole);
};

// Onto a DC (not owned), rescaled with nearest-neighbour quality.
class CImagePainterDC : public CImagePainter {
public:
    explicit CImagePainterDC(wxDC* dc) : m_dc(dc) {}

    void drawImage(const wxPoint& point, const wxBitmap& bitmap, const wxRect* source, bool whole) override;
    void drawBitmapPart(const wxRect& destination, const wxBitmap& bitmap, const wxRect* source,
                        bool whole) override;

private:
    wxDC* m_dc;
};

// Through an effect graphics context (not owned, not null), which scales.
class CImagePainterContext : public CImagePainter {
public:
    explicit CImagePainterContext(TEffectGraphicsContext* context) : m_context(context) {}

    // Without anti-aliasing, with the best interpolation when the margins are
    // empty and none otherwise; the context's state is restored afterwards.
    void paint(const CDoubleRect& destination, const wxBitmap& bitmap, const CScaleMargins& margins,
               double zoom) override;
    void drawImage(const wxPoint& point, const wxBitmap& bitmap, const wxRect* source, bool whole) override;
    void drawBitmapPart(const wxRect& destination, const wxBitmap& bitmap, const wxRect* source,
                        bool whole) override;

private:
    TEffectGraphicsContext* m_context;
};

// Lines whose end points pass through a matrix onto a DC (not owned).
class CPaintMatrixDC : public orvo::CObject {
public:
    CPaintMatrixDC(wxDC* dc, CTransformMatrix matrix) : m_matrix(matrix), m_dc(dc) {}

    CTransformMatrix getMatrix() const { return m_matrix; }
    // Both points transformed, then floored.
    void drawLine(double x1, double y1, double x2, double y2);
    void SetPen(const wxPen& pen);
    void SetBrush(const wxBrush& brush);

protected:
    CTransformMatrix m_matrix;
    wxDC* m_dc;
};

// The matrix that maps content coordinates onto the surface: about the
// content's centre, mirrored by an element's switches (mirror x turns y
// over, mirror y turns x over), rotated by its rotation in degrees, moved to
// the placement's centre, then through the base matrix.
class CPaintToDC : public CPaintMatrixDC {
public:
    CPaintToDC(wxDC* dc, const CTransformMatrix& base, bool mirrorX, bool mirrorY, double rotation,
               const CDoubleRect& placement, const CDoubleRect& content);
};

// Clockwise from the positive x axis (y pointing down), in [0, 2 pi); the
// points must differ.
double angleOfLine(const CDoublePoint& from, const CDoublePoint& to);

} // namespace graphics
