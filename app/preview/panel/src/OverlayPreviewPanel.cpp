/*
 * Lays mouse-driven controls over the preview picture and blends them over it while a movie plays.
 * The base panel's onPaint reaches the controls through drawOverlay on top of a frame and through
 * drawStatusText on the background; both end in paintControls. Mouse events are shifted into the
 * same border-free coordinates before the overlay sees them. Calls into m_overlay are made under
 * m_overlayLock.
 */
#include "vantel/wx/preview/OverlayPreviewPanel.h"

#include "vantel/wx/preview/ControlOverlay.h"
#include "vantel/wx/preview/TickCount.h"

#include <wx/dc.h>

#include <algorithm>

namespace vantel::wx::preview {

CwxOverlayPreviewPanel::CwxOverlayPreviewPanel(wxWindow* parent, wxWindowID id)
    : CwxPreviewPanel(parent, id), m_overlay(orvo::createObject<CControlOverlay>())
{
    Bind(wxEVT_MOTION, &CwxOverlayPreviewPanel::onMouseEvent, this);
    Bind(wxEVT_LEFT_DOWN, &CwxOverlayPreviewPanel::onMouseEvent, this);
    Bind(wxEVT_LEFT_UP, &CwxOverlayPreviewPanel::onMouseEvent, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CwxOverlayPreviewPanel::onCaptureLost, this);
}

CwxOverlayPreviewPanel::~CwxOverlayPreviewPanel()
{
    // The thread is joined while the derived part still exists: when the base destructor calls
    // endPlayerThread, m_overlay and its lock are already gone. That later call finds no thread
    // and returns.
    try {
        endPlayerThread();
    } catch (...) {
    }
    if (HasCapture())
        ReleaseMouse();
}

void CwxOverlayPreviewPanel::setOverlayAlwaysShown(bool shown)
{
    m_alwaysShown = shown;
}

wxRect CwxOverlayPreviewPanel::overlayArea() const
{
    const wxSize size = GetSize();
    // Origin 0,0 is the corner inside the border: a 320 by 240 panel with a border of 10 gives 300
    // by 220.
    return wxRect(0, 0, size.x - 2 * getBorderWidth(), size.y - 2 * getBorderWidth());
}

void CwxOverlayPreviewPanel::paintControls(wxDC& dc, const wxRect& rect, std::uint8_t alpha)
{
    const std::lock_guard<std::mutex> lock(m_overlayLock);
    m_overlay->paint(wxRect(0, 0, rect.width, rect.height), dc, alpha);
}

void CwxOverlayPreviewPanel::drawOverlay(wxDC& dc, const wxRect& rect)
{
    if (!m_alwaysShown) {
        if (!isStopped() && m_fadeRunning) {
            const double progress = (getTickCount() - m_fadeStart) / double(kFadeMilliseconds);
            if (progress >= 1) {
                m_fadeRunning = false;
            } else {
                // Coming in, a quarter of the way through gives 0.25 * 255, cut to 63; going out,
                // the same moment gives 191.
                const double alpha = m_mouseInside ? progress : 1 - progress;
                paintControls(dc, rect, static_cast<std::uint8_t>(alpha * 255));
            }
        }
        // During playback full strength needs the pointer inside and the fade over; a running fade
        // has painted its own alpha above.
        if (!isStopped() && (!m_mouseInside || m_fadeRunning))
            return;
    }
    paintControls(dc, rect, 255);
}

void CwxOverlayPreviewPanel::drawStatusText(wxDC& dc, const wxRect& rect)
{
    CwxPreviewPanel::drawStatusText(dc, rect);
    if (!m_alwaysShown && !isStopped())
        return;
    const wxPoint origin = dc.GetDeviceOrigin();
    // The rect comes in panel coordinates here, while paintControls draws from 0,0, so the origin
    // moves to the rect's corner and back.
    dc.SetDeviceOrigin(origin.x + rect.x, origin.y + rect.y);
    paintControls(dc, rect, 255);
    dc.SetDeviceOrigin(origin.x, origin.y);
}

void CwxOverlayPreviewPanel::resizeRenderTarget(wxSizeEvent& event)
{
    CwxPreviewPanel::resizeRenderTarget(event);
    m_size = event.GetSize();
}

void CwxOverlayPreviewPanel::onMouseEnterLeave(wxMouseEvent& event)
{
    CwxPreviewPanel::onMouseEnterLeave(event);
    const bool entering = event.Entering();
    if (entering != m_mouseInside) {
        m_fadeStart = getTickCount();
        m_fadeRunning = true;
        m_mouseInside = entering;
    }
    if (!entering) {
        const std::lock_guard<std::mutex> lock(m_overlayLock);
        m_overlay->onMouseMove(overlayArea(), wxPoint(-1, -1), true);
    }
    // The controls change as the pointer comes and goes.
    Refresh(false);
}

void CwxOverlayPreviewPanel::onMouseEvent(wxMouseEvent& event)
{
    const wxRect area = overlayArea();
    const wxPoint point = event.GetPosition() - wxPoint(getBorderWidth(), getBorderWidth());
    bool taken = false;
    {
        // Released before the capture changes below: onCaptureLost takes the same non-recursive
        // lock, and an event delivered from inside those calls would deadlock.
        const std::lock_guard<std::mutex> lock(m_overlayLock);
        if (event.GetEventType() == wxEVT_MOTION)
            m_overlay->onMouseMove(area, point, true);
        else if (event.GetEventType() == wxEVT_LEFT_DOWN)
            taken = m_overlay->onMouseDown(area, point);
        else if (event.GetEventType() == wxEVT_LEFT_UP)
            m_overlay->onMouseUp(area, point);
    }
    // A press stays the controls' until its release, wherever the pointer
    // goes.
    if (taken && !HasCapture())
        CaptureMouse();
    else if (event.GetEventType() == wxEVT_LEFT_UP && HasCapture())
        ReleaseMouse();
    Refresh(false);
    event.Skip();
}

void CwxOverlayPreviewPanel::onCaptureLost(wxMouseCaptureLostEvent& event)
{
    (void)event;
    // A release that never comes ends every press as well.
    const std::lock_guard<std::mutex> lock(m_overlayLock);
    m_overlay->onMouseUp(overlayArea(), wxPoint(-1, -1));
}

} // namespace vantel::wx::preview
