/*
 * Draws a horizontal quality bar whose length and colours both follow the ratio of value to
 * maximum. Setting a value only stores it and asks for a repaint. The paint handler then works in
 * layers: framed background, colour gradient, translucent highlight, and finally corner pixels
 * that make the bar look rounded. Later layers cover earlier ones, so their order matters.
 */
#include "graphics/components/QualityControlGauge.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/settings.h>

#include <algorithm>

namespace graphics::components {

CQualityControlGauge::CQualityControlGauge(wxWindow* parent, const wxColour& low, const wxColour& high)
    : wxWindow(parent, 0, wxDefaultPosition, wxSize(50, 30), 0, wxPanelNameStr), m_low(low), m_high(high)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetMinSize(wxSize(-1, 30));
    Bind(wxEVT_PAINT, &CQualityControlGauge::onPaint, this);
    Bind(wxEVT_SIZE, &CQualityControlGauge::onSize, this);
}

void CQualityControlGauge::setValue(int value)
{
    // Only the upper end is limited; a negative value is kept and leaves the bar empty, because
    // the fill checks in onPaint fail.
    m_value = std::min(value, m_maximum);
    Refresh(true);
}

// The first factor runs from 0.4 to 0.8 and the second from 0 to 1. They cross at a ratio of 2/3,
// which is why onPaint sorts them: 0.5 gives 0.6 and 0.5, so the gradient runs from 0.5 to 0.6.
void CQualityControlGauge::getMixFactors(double ratio, double& first, double& second) const
{
    first = 0.4 * ratio + 0.4;
    second = ratio;
}

wxColour CQualityControlGauge::mix(double factor) const
{
    auto channel = [factor](int low, int high) {
        // Linear blend, cut to a whole number: low 200, high 100 and factor 0.25 give 150 + 25 =
        // 175.
        return static_cast<unsigned char>(int(low * (1 - factor) + high * factor));
    };
    return wxColour(channel(m_low.Red(), m_high.Red()), channel(m_low.Green(), m_high.Green()),
                    channel(m_low.Blue(), m_high.Blue()), 255);
}

void CQualityControlGauge::onPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetSize();
    const int w = size.x;
    const int h = size.y;
    const wxColour parentBackground =
        GetParent() ? GetParent()->GetBackgroundColour() : GetBackgroundColour();
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_INACTIVECAPTION), 1));
    dc.SetBrush(wxBrush(parentBackground));
    dc.DrawRectangle(0, 0, w, h);

    // A maximum of 0 counts as an empty bar instead of dividing by zero.
    const double t = m_maximum != 0 ? double(m_value) / double(m_maximum) : 0.0;
    double m1 = 0;
    double m2 = 0;
    getMixFactors(t, m1, m2);
    const wxColour start = mix(std::min(m1, m2));
    const wxColour end = mix(std::max(m1, m2));
    const int fill = int(w * t);
    // The gradient stays one pixel inside the frame line, and a fill of 2 or less leaves nothing
    // to draw.
    if (fill - 2 > 0 && h - 2 > 0) {
        dc.GradientFillLinear(wxRect(1, 1, fill - 2, h - 2), start, end, wxEAST);
    }
    if (fill - 2 > 5) {
        const int iw = fill - 6;
        const int ih = (h + 6) / 3;
        if (iw > 0 && ih > 0) {
            // White on black serves as a mask: black pixels become transparent below, white ones
            // get the highlight's opacity. The inner scope releases the bitmap from the memory DC
            // before it is converted.
            wxBitmap shape(iw, ih, 24);
            {
                wxMemoryDC memory(shape);
                memory.SetBackground(*wxBLACK_BRUSH);
                memory.Clear();
                memory.SetPen(*wxWHITE_PEN);
                memory.SetBrush(*wxWHITE_BRUSH);
                memory.DrawRoundedRectangle(0, 0, iw, ih, 4);
            }
            wxImage image = shape.ConvertToImage();
            image.InitAlpha();
            for (int y = 0; y < ih; ++y) {
                // Fades downwards from 190. At height 30 the highlight has 12 rows, and the last
                // one gets 190 - int(189 * 11 / 12) = 17.
                const auto opacity = static_cast<unsigned char>(190 - int(189.0 * y / ih));
                for (int x = 0; x < iw; ++x) {
                    image.SetAlpha(x, y, image.GetRed(x, y) == 0 ? 0 : opacity);
                }
            }
            dc.DrawBitmap(wxBitmap(image), 2, 2, true);
        }
    }
    if (fill > 0) {
        // The last column and row of the gradient, which starts at 1 and is fill - 2 wide and h -
        // 2 high. Five pixels at each corner are painted in the parent's colour.
        const int r = fill - 2;
        const int b = h - 2;
        dc.SetPen(wxPen(parentBackground, 1));
        const wxPoint corners[] = {{1, 3}, {1, 2},     {1, 1},     {2, 1},     {3, 1},     {r, 3},    {r, 2},
                                   {r, 1}, {r - 1, 1}, {r - 2, 1}, {1, b - 2}, {1, b - 1}, {1, b},    {2, b},
                                   {3, b}, {r, b - 2}, {r, b - 1}, {r, b},     {r - 1, b}, {r - 2, b}};
        for (const wxPoint& p : corners) {
            dc.DrawPoint(p);
        }
    }
}

void CQualityControlGauge::onSize(wxSizeEvent& event)
{
    Refresh(true);
    event.Skip();
}

} // namespace graphics::components
