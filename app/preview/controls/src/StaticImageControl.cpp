/*
 * Shows a fixed bitmap, at its own size or a set display size, and takes no part in pointer moves.
 */
#include "vantel/wx/preview/StaticImageControl.h"

#include <wx/bitmap.h>
#include <wx/dc.h>

namespace vantel::wx::preview {

CStaticImageControl::CStaticImageControl(const wxRealPoint& position, wxBitmap* bitmap, bool ownsBitmap)
    : CBaseControl(position), m_bitmap(bitmap)
{
    // Only a bitmap handed over is stored in m_owned; otherwise the caller keeps it alive.
    if (ownsBitmap)
        m_owned.reset(bitmap);
}

CStaticImageControl::~CStaticImageControl() = default;

wxSize CStaticImageControl::getSize() const
{
    // One negative dimension discards both, so (100, -1) gives the bitmap's size.
    if (m_displaySize.x < 0 || m_displaySize.y < 0)
        return m_bitmap && m_bitmap->IsOk() ? m_bitmap->GetSize() : wxSize(0, 0);
    return m_displaySize;
}

void CStaticImageControl::paint(const wxRect& area, wxDC& dc, std::uint8_t alpha)
{
    if (!m_bitmap)
        return;
    const bool scaled = m_displaySize.x > 0 && m_displaySize.y > 0;
    m_images.draw(dc, *m_bitmap, controlRect(area).GetTopLeft(), alpha,
                  scaled ? m_displaySize : wxDefaultSize, true);
}

bool CStaticImageControl::onMouseMove(const wxRect&, const wxPoint&)
{
    return false;
}

} // namespace vantel::wx::preview
