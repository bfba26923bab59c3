/*
 * Turns a control's position into a rectangle within its area, and answers mouse buttons with
 * false unless a subclass overrides that.
 */
#include "vantel/wx/preview/Control.h"

namespace vantel::wx::preview {

CBaseControl::CBaseControl(const wxRealPoint& position) : m_x(position.x), m_y(position.y) {}

bool CBaseControl::onMouseUp(const wxRect&, const wxPoint&)
{
    return false;
}

bool CBaseControl::onMouseDown(const wxRect&, const wxPoint&)
{
    return false;
}

wxRect CBaseControl::controlRect(const wxRect& area) const
{
    const wxSize size = getSize();
    // From 1.0 up a coordinate is in pixels; below that it is the fraction of the area where the
    // centre goes: 0.5 of 400 puts a control 100 wide at 200 - 50 = 150.
    const int left = m_x >= 1.0 ? static_cast<int>(m_x) : placeAlong(m_x, area.width, size.x);
    const int top = m_y >= 1.0 ? static_cast<int>(m_y) : placeAlong(m_y, area.height, size.y);
    return wxRect(area.x + left, area.y + top, size.x, size.y);
}

int CBaseControl::placeAlong(double f, int extent, int size)
{
    const double centre = f * extent;
    const int half = size / 2;
    if (centre - half < 0)
        return static_cast<int>(centre);
    if (centre + half <= extent)
        return static_cast<int>(centre - half);
    return extent - size;
}

} // namespace vantel::wx::preview
