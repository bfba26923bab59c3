/*
 * Draws a time as white minutes and seconds in a box whose size is measured once, at construction.
 */
#include "vantel/wx/preview/TimeControl.h"

#include "vantel/wx/preview/PreviewHelpers.h"

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/dcmemory.h>
#include <wx/gdicmn.h>

namespace vantel::wx::preview {

CTimeControl::CTimeControl(const wxRealPoint& position) : CBaseControl(position)
{
    wxBitmap scratch(1, 1);
    wxMemoryDC measure(scratch);
    measure.SetFont(*wxNORMAL_FONT);
    // Measures the longer form with hours, 00:01:40 for 100 seconds, so the size stays the same
    // while the drawn text changes.
    m_size = measure.GetTextExtent(formatTimeHMS(100));
}

wxString CTimeControl::getText() const
{
    return formatTimeMS(m_time);
}

void CTimeControl::paint(const wxRect& area, wxDC& dc, std::uint8_t alpha)
{
    const wxRect r = controlRect(area);
    dc.SetFont(*wxNORMAL_FONT);
    dc.SetTextForeground(wxColour(255, 255, 255, alpha));
    dc.DrawText(getText(), r.GetTopLeft());
}

bool CTimeControl::onMouseMove(const wxRect&, const wxPoint&)
{
    return false;
}

} // namespace vantel::wx::preview
