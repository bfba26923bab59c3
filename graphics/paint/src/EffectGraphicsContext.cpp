/*
 * Wraps the graphics context of an effect DC and, in mask mode, turns colours into coverage: pens,
 * brushes and gradients become opaque greys taken from their alpha, and bitmaps are replaced by
 * pictures of their opacity. Shapes pass straight through, as they are drawn with a pen and brush
 * already converted when set. Mask mode is read from the DC once, in create, so it must be
 * switched on there beforehand. The context belongs to the DC, which has to outlive the wrapper.
 */
#include "graphics/EffectGraphicsContext.h"

#include "graphics/EffectDC.h"

#include <orvo/Exceptions.h>

#include <wx/image.h>

#include <algorithm>
#include <cmath>

namespace graphics {

namespace {

// The alpha becomes the brightness: alpha 128 gives the opaque grey (128, 128, 128), whatever the
// colour was.
wxColour alphaGrey(const wxColour& colour)
{
    const unsigned char a = colour.Alpha();
    return wxColour(a, a, a, 255);
}

} // namespace

TEffectGraphicsContext::TEffectGraphicsContext(CEffectDC* dc, wxGraphicsContext* context)
    : m_dc(dc), m_context(context)
{
}

// Throws when the DC has no graphics context, so a wrapper made here has one to draw through.
orvo::P<TEffectGraphicsContext> TEffectGraphicsContext::create(CEffectDC& dc)
{
    wxGraphicsContext* context = dc.GetGraphicsContext();
    if (!context) {
        throw orvo::CError(u"The effect DC draws through no graphics context");
    }
    orvo::P<TEffectGraphicsContext> wrapper(new TEffectGraphicsContext(&dc, context), orvo::takeOver);
    wrapper->m_maskMode = dc.isMaskMode();
    return wrapper;
}

// Outside mask mode, or for an invalid bitmap, the call passes unchanged. Otherwise alpha, then
// mask, then neither decides which coverage is drawn.
void TEffectGraphicsContext::DrawBitmap(const wxBitmap& bitmap, double x, double y, double w, double h)
{
    if (!m_maskMode || !bitmap.IsOk()) {
        m_context->DrawBitmap(bitmap, x, y, w, h);
        return;
    }
    const wxImage image = bitmap.ConvertToImage();
    const int iw = image.GetWidth();
    const int ih = image.GetHeight();
    if (image.HasAlpha()) {
        wxImage coverage(iw, ih, false);
        // White with the picture's own alpha: blended onto black, a pixel of alpha 128 comes out
        // as grey 128.
        coverage.SetRGB(wxRect(0, 0, iw, ih), 255, 255, 255);
        coverage.SetAlpha();
        std::copy(image.GetAlpha(), image.GetAlpha() + long(iw) * ih, coverage.GetAlpha());
        m_context->DrawBitmap(wxBitmap(coverage), x, y, w, h);
    } else if (image.HasMask()) {
        wxImage coverage(iw, ih, false);
        unsigned char* rgb = coverage.GetData();
        for (int py = 0; py < ih; ++py) {
            for (int px = 0; px < iw; ++px) {
                // Masked-out pixels become opaque black and the others white, so the black ones
                // also cover what lay beneath.
                const unsigned char value = image.IsTransparent(px, py, 128) ? 0 : 255;
                unsigned char* p = rgb + 3 * (long(py) * iw + px);
                p[0] = p[1] = p[2] = value;
            }
        }
        m_context->DrawBitmap(wxBitmap(coverage), x, y, w, h);
    } else {
        m_context->SetBrush(wxBrush(wxColour(255, 255, 255), wxBRUSHSTYLE_SOLID));
        m_context->SetPen(wxPen(wxColour(255, 255, 255), 1, wxPENSTYLE_SOLID));
        m_context->DrawRectangle(x - 1, y - 1, w, h);
    }
}

wxGraphicsMatrix TEffectGraphicsContext::createMatrix(double a, double b, double c, double d, double tx,
                                                      double ty)
{
    return m_context->CreateMatrix(a, b, c, d, tx, ty);
}

wxGraphicsMatrix TEffectGraphicsContext::getTransform()
{
    return m_context->GetTransform();
}

// Each push needs a matching popState, which brings back the transform and clip saved here.
void TEffectGraphicsContext::pushState()
{
    m_context->PushState();
}

void TEffectGraphicsContext::popState()
{
    m_context->PopState();
}

// Replaces the whole transform. To add to the present one, concatenate onto the result of
// getTransform.
void TEffectGraphicsContext::setTransform(const wxGraphicsMatrix& matrix)
{
    m_context->SetTransform(matrix);
}

// Drawing done on the native context directly does not pass the mask conversion.
void* TEffectGraphicsContext::getNativeContext()
{
    return m_context->GetNativeContext();
}

void TEffectGraphicsContext::clip(double x, double y, double w, double h)
{
    m_context->Clip(x, y, w, h);
}

void TEffectGraphicsContext::resetClip()
{
    m_context->ResetClip();
}

// An invalid pen is passed on unchanged, since it has no colour to convert.
void TEffectGraphicsContext::setPen(const wxPen& pen)
{
    if (m_maskMode && pen.IsOk()) {
        m_context->SetPen(wxPen(alphaGrey(pen.GetColour()), pen.GetWidth(), pen.GetStyle()));
    } else {
        m_context->SetPen(pen);
    }
}

void TEffectGraphicsContext::setBrush(const wxBrush& brush)
{
    if (m_maskMode && brush.IsOk()) {
        m_context->SetBrush(wxBrush(alphaGrey(brush.GetColour()), brush.GetStyle()));
    } else {
        m_context->SetBrush(brush);
    }
}

// Both end colours are converted, so a fade from opaque to transparent becomes a fade from white
// to black.
wxGraphicsBrush TEffectGraphicsContext::createLinearGradientBrush(double x1, double y1, double x2, double y2,
                                                                  const wxColour& c1, const wxColour& c2)
{
    if (m_maskMode) {
        return m_context->CreateLinearGradientBrush(x1, y1, x2, y2, alphaGrey(c1), alphaGrey(c2));
    }
    return m_context->CreateLinearGradientBrush(x1, y1, x2, y2, c1, c2);
}

// A path holds geometry without colour, so mask mode needs no conversion here.
wxGraphicsPath TEffectGraphicsContext::createPath()
{
    return m_context->CreatePath();
}

void TEffectGraphicsContext::drawRectangle(double x, double y, double w, double h)
{
    m_context->DrawRectangle(x, y, w, h);
}

void TEffectGraphicsContext::drawEllipse(double x, double y, double w, double h)
{
    m_context->DrawEllipse(x, y, w, h);
}

void TEffectGraphicsContext::drawRoundedRectangle(double x, double y, double w, double h, double radius)
{
    m_context->DrawRoundedRectangle(x, y, w, h, radius);
}

// Accepts the two corners in any order: (10, 5) and (4, 9) give x 4, y 5, width 6, height 4.
// Rectangles with a side of 0.0001 or less are skipped. The current pen is used as well as the
// brush.
void fillRectangleBetween(TEffectGraphicsContext& context, double x1, double y1, double x2, double y2)
{
    constexpr double kMinimumExtent = 0.0001;
    const double width = std::fabs(x2 - x1);
    const double height = std::fabs(y2 - y1);
    if (width <= kMinimumExtent || height <= kMinimumExtent)
        return;
    context.drawRectangle(std::min(x1, x2), std::min(y1, y2), width, height);
}

} // namespace graphics
