#pragma once

// The graphics context of an effect DC with the DC's mask mode applied to
// colours and bitmaps: in mask mode a colour of alpha a becomes the grey
// (a, a, a), so that the drawing yields its coverage-times-opacity mask. No
// greyscale mode. Neither the DC nor its graphics context is owned; the
// wrapper must not be used after the DC is gone. GUI thread only.

#include <orvo/Object.h>
#include <orvo/SmartPointers.h>

#include <wx/graphics.h>

namespace graphics {

class CEffectDC;

class TEffectGraphicsContext : public orvo::CObject {
public:
    // `dc` must draw through a wx graphics context (an effect DC over a
    // graphics DC); orvo::CError otherwise. The mask mode is the DC's at this
    // moment; later changes do not reach the wrapper.
    static orvo::P<TEffectGraphicsContext> create(CEffectDC& dc);

    virtual void DrawBitmap(const wxBitmap& bitmap, double x, double y, double w, double h);
    virtual wxGraphicsMatrix createMatrix(double a, double b, double c, double d, double tx, double ty);
    virtual wxGraphicsMatrix getTransform();
    virtual void pushState();
    virtual void popState();
    virtual void setTransform(const wxGraphicsMatrix& matrix);
    // The toolkit's native context (a cairo_t on GTK); portable code uses the
    // operations of wxGraphicsContext instead.
    virtual void* getNativeContext();
    virtual void clip(double x, double y, double w, double h);
    virtual void resetClip();

    void setPen(const wxPen& pen);
    void setBrush(const wxBrush& brush);
    wxGraphicsBrush createLinearGradientBrush(double x1, double y1, double x2, double y2, const wxColour& c1,
                                              const wxColour& c2);
    wxGraphicsPath createPath();
    void drawRectangle(double x, double y, double w, double h);
    void drawEllipse(double x, double y, double w, double h);
    void drawRoundedRectangle(double x, double y, double w, double h, double radius);
    wxGraphicsContext* getGraphicsContext() const { return m_context; }
    bool isMaskMode() const { return m_maskMode; }

private:
    TEffectGraphicsContext(CEffectDC* dc, wxGraphicsContext* context);

    CEffectDC* m_dc;
    wxGraphicsContext* m_context;
    bool m_maskMode = false;
};

// Fills and strokes, with the context's brush and pen, the rectangle spanned
// by two corner points in either order; nothing when its width or height is
// within 0.0001 of zero.
void fillRectangleBetween(TEffectGraphicsContext& context, double x1, double y1, double x2, double y2);

} // namespace graphics
