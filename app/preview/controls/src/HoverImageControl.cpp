/*
 * Draws a picture with a second one faded in over it while the pointer is inside, and builds a
 * button on that. onMouseMove notes a change and its time; paint works out the fade from the
 * clock, so the fade moves on only when paint is called. The button adds the cursor and posts a
 * CwxControlEvent on a press.
 */
#include "vantel/wx/preview/HoverImageControl.h"

#include "vantel/wx/preview/ControlEvent.h"
#include "vantel/wx/preview/TickCount.h"

#include <wx/bitmap.h>
#include <wx/cursor.h>
#include <wx/dc.h>
#include <wx/event.h>
#include <wx/gdicmn.h>

#include <algorithm>

namespace vantel::wx::preview {

CHoverImageControl::CHoverImageControl(const wxRealPoint& position, std::int32_t fadeDuration,
                                       wxBitmap* normalBitmap, wxBitmap* hoverBitmap, bool ownsBitmaps)
    : CBaseControl(position), m_normal(normalBitmap), m_hover(hoverBitmap), m_fadeDuration(fadeDuration)
{
    // One bitmap given for both states is owned once; two owners would delete it twice.
    if (ownsBitmaps) {
        m_ownedNormal.reset(normalBitmap);
        if (hoverBitmap != normalBitmap)
            m_ownedHover.reset(hoverBitmap);
    }
}

CHoverImageControl::~CHoverImageControl() = default;

wxSize CHoverImageControl::getSize() const
{
    return m_normal && m_normal->IsOk() ? m_normal->GetSize() : wxSize(0, 0);
}

bool CHoverImageControl::onMouseMove(const wxRect& area, const wxPoint& point)
{
    const bool inside = controlRect(area).Contains(point);
    if (inside != m_hovered) {
        m_fadeStart = getTickCount();
        m_fading = true;
        m_hovered = inside;
    }
    // False even when inside, so an overlay goes on to the controls beneath.
    return false;
}

void CHoverImageControl::paint(const wxRect& area, wxDC& dc, std::uint8_t alpha)
{
    const wxRect r = controlRect(area);
    double level = 1.0;
    if (m_fading) {
        // With a duration of 200, 50 ms give t = 0.25: the hover picture gets alpha 63 when
        // entering and 191 when leaving. Once t reaches 1, m_hovered alone decides whether it is
        // drawn.
        const double t = m_fadeDuration > 0 ? double(getTickCount() - m_fadeStart) / m_fadeDuration : 1.0;
        if (t >= 1.0)
            m_fading = false;
        level = m_hovered ? t : 1.0 - t;
    }
    if (m_normal)
        m_images.draw(dc, *m_normal, r.GetTopLeft(), alpha);
    if (!m_hover)
        return;
    if (m_fading) {
        const int hoverAlpha = std::clamp(static_cast<int>(level * 255), 0, 255);
        m_images.draw(dc, *m_hover, r.GetTopLeft(),
                      static_cast<std::uint8_t>(std::min<int>(hoverAlpha, alpha)));
    } else if (m_hovered) {
        m_images.draw(dc, *m_hover, r.GetTopLeft(), alpha);
    }
}

CButtonControl::CButtonControl(const wxRealPoint& position, wxBitmap* normalBitmap, wxBitmap* hoverBitmap,
                               bool ownsBitmaps, wxEvtHandler* handler, std::int32_t code)
    : CHoverImageControl(position, kFadeDuration, normalBitmap, hoverBitmap, ownsBitmaps), m_handler(handler),
      m_code(code)
{
}

bool CButtonControl::onMouseMove(const wxRect& area, const wxPoint& point)
{
    const bool inside = controlRect(area).Contains(point);
    if (inside)
        wxSetCursor(wxCursor(wxCURSOR_HAND));
    else if (isHovered())
        wxSetCursor(wxCursor(wxCURSOR_ARROW));
    // Has to follow the cursor choice: it updates the hover state, and isHovered above must still
    // tell the old one for the arrow to return on leaving.
    CHoverImageControl::onMouseMove(area, point);
    return inside;
}

bool CButtonControl::onMouseDown(const wxRect& area, const wxPoint& point)
{
    if (!controlRect(area).Contains(point))
        return false;
    // Queued, so the handler runs later from the event loop and not inside this call. A press
    // inside counts as taken even without a handler.
    if (m_handler)
        m_handler->AddPendingEvent(CwxControlEvent(this, m_code));
    return true;
}

} // namespace vantel::wx::preview
