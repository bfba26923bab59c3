/*
 * Holds a stack of controls and passes painting and mouse events on to the visible ones. Painting
 * runs in the order of adding, so later controls lie on top; the mouse goes the other way, so the
 * topmost is asked first, and a true answer to a button event ends the search.
 */
#include "vantel/wx/preview/ControlOverlay.h"

#include "vantel/wx/preview/Control.h"

namespace vantel::wx::preview {

CControlOverlay::CControlOverlay() = default;

CControlOverlay::~CControlOverlay() = default;

void CControlOverlay::addControl(IControl* control)
{
    if (control)
        m_controls.emplace_back(control);
}

void CControlOverlay::paint(const wxRect& area, wxDC& dc, std::uint8_t alpha)
{
    for (const orvo::P<IControl>& control : m_controls)
        if (control->isVisible())
            control->paint(area, dc, alpha);
}

bool CControlOverlay::onMouseMove(const wxRect& area, const wxPoint& point, bool notifyAll)
{
    bool answer = false;
    for (auto it = m_controls.rbegin(); it != m_controls.rend(); ++it) {
        if (!(*it)->isVisible())
            continue;
        answer = (*it)->onMouseMove(area, point);
        // With notifyAll the controls beneath hear of the move too; a hover control needs that to
        // notice that the pointer has left it.
        if (answer && !notifyAll)
            break;
    }
    return answer;
}

bool CControlOverlay::onMouseDown(const wxRect& area, const wxPoint& point)
{
    bool answer = false;
    for (auto it = m_controls.rbegin(); it != m_controls.rend() && !answer; ++it)
        if ((*it)->isVisible())
            answer = (*it)->onMouseDown(area, point);
    return answer;
}

bool CControlOverlay::onMouseUp(const wxRect& area, const wxPoint& point)
{
    bool answer = false;
    for (auto it = m_controls.rbegin(); it != m_controls.rend() && !answer; ++it)
        if ((*it)->isVisible())
            answer = (*it)->onMouseUp(area, point);
    return answer;
}

} // namespace vantel::wx::preview
