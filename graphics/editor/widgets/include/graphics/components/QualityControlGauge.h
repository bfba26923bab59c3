#pragma once

// A value between 0 and a maximum as a horizontal bar: a gradient between a
// low and a high colour under a glass highlight. GUI thread only.

#include <wx/colour.h>
#include <wx/window.h>

namespace graphics::components {

class CQualityControlGauge : public wxWindow {
public:
    CQualityControlGauge(wxWindow* parent, const wxColour& low, const wxColour& high);

    // Lowered to the maximum; no lower bound.
    void setValue(int value);
    int getValue() const { return m_value; }
    int getMaximum() const { return m_maximum; }

    // For a fill ratio: the two mix factors between low and high colour.
    virtual void getMixFactors(double ratio, double& first, double& second) const;
    // Per channel low * (1 - factor) + high * factor, truncated; alpha 255.
    wxColour mix(double factor) const;

private:
    void onPaint(wxPaintEvent& event);
    void onSize(wxSizeEvent& event);

    int m_value = 0;
    int m_maximum = 100;
    wxColour m_low;
    wxColour m_high;
};

} // namespace graphics::components
