#pragma once

// The play time as minutes and seconds in white, in the normal stock font.
// GUI thread only.

#include "vantel/wx/preview/Control.h"

namespace vantel::wx::preview {

class CTimeControl : public CBaseControl {
public:
    // Measures its size: the extent of "00:01:40" in the normal stock font.
    explicit CTimeControl(const wxRealPoint& position);

    void setTime(double seconds) { m_time = seconds; }
    double getTime() const { return m_time; }
    // Kept, not drawn.
    void setDuration(double seconds) { m_duration = seconds; }
    double getDuration() const { return m_duration; }

    // The measured size, whatever the text shown.
    wxSize getSize() const override { return m_size; }
    // formatTimeMS of the time at the rectangle's top left, its colour's
    // alpha the paint's.
    void paint(const wxRect& area, wxDC& dc, std::uint8_t alpha) override;
    bool onMouseMove(const wxRect& area, const wxPoint& point) override;

    // The text shown now.
    wxString getText() const;

private:
    wxSize m_size;
    double m_time = 0.0;
    double m_duration = 1.0;
};

} // namespace vantel::wx::preview
