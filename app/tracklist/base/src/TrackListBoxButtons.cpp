/*
 * Lays out bitmap buttons in a track list box, finds the one under the mouse and turns a click
 * into a menu command. The layout step has to run before drawing or hit testing, because a button
 * starts with an empty rectangle. A mouse move stores the hovered button, and the next paint puts
 * its highlight over the normal bitmaps.
 */
#include "halv/TrackListBoxButtons.h"

#include <wx/dc.h>
#include <wx/event.h>
#include <wx/window.h>

namespace halv {

CTrackListBoxButton::CTrackListBoxButton(wxEvtHandler* target, std::int32_t commandId, const wxBitmap& normal,
                                         const wxBitmap& highlight)
    : m_target(target), m_commandId(commandId), m_normal(normal), m_highlight(highlight), m_rect(0, 0, 0, 0)
{
}

bool CTrackListBoxButton::containsPoint(const wxPoint& point)
{
    // Both edges count as inside. With neighbours at x 80 to 100 and 60 to 80, x = 80 fits both,
    // and buttonAt returns the one earlier in the list.
    return m_rect.x <= point.x && point.x <= m_rect.x + m_rect.width && m_rect.y <= point.y &&
           point.y <= m_rect.y + m_rect.height;
}

void CTrackListBoxButton::draw(wxDC& dc)
{
    if (m_normal.IsOk()) {
        dc.DrawBitmap(m_normal, m_rect.GetTopLeft(), false);
    }
}

void CTrackListBoxButton::drawHighlighted(wxDC& dc)
{
    if (m_highlight.IsOk()) {
        dc.DrawBitmap(m_highlight, m_rect.GetTopLeft(), false);
    }
}

wxSize CTrackListBoxButton::getSize()
{
    return m_normal.IsOk() ? m_normal.GetSize() : wxSize(0, 0);
}

void CTrackListBoxButton::fire()
{
    if (m_target) {
        // The event is queued, not handled here, so the command runs later from the event loop and
        // not in the middle of mouse handling.
        wxCommandEvent event(wxEVT_MENU, m_commandId);
        m_target->AddPendingEvent(event);
    }
}

void CTrackListBoxButtonControls::layout(const wxSize& size)
{
    // Buttons are packed from the bottom right corner leftwards, so the first in the list is the
    // rightmost.
    int x = size.x;
    for (const auto& button : m_buttons) {
        const wxSize extent = button->getSize();
        button->setRect(wxRect(x - extent.x, size.y - extent.y, extent.x, extent.y));
        x -= extent.x;
    }
}

ITrackListBoxButtonControl* CTrackListBoxButtonControls::buttonAt(const wxPoint& point) const
{
    for (const auto& button : m_buttons) {
        if (button->containsPoint(point)) {
            return button.get();
        }
    }
    return nullptr;
}

bool CTrackListBoxButtonControls::onMouseMove(const wxPoint& point)
{
    m_hovered = buttonAt(point);
    if (m_listBox) {
        m_listBox->Refresh();
    }
    return bool(m_hovered);
}

void CTrackListBoxButtonControls::onClick(const wxPoint& point)
{
    if (ITrackListBoxButtonControl* button = buttonAt(point)) {
        button->fire();
    }
}

void CTrackListBoxButtonControls::draw(wxDC& dc)
{
    for (const auto& button : m_buttons) {
        button->draw(dc);
    }
    if (m_hovered) {
        m_hovered->drawHighlighted(dc);
    }
}

} // namespace halv
