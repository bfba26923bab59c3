/*
 * Turns the dragged elements about the centre of the drag's bounds so that they follow the
 * pointer's direction, and describes the result as an operation. begin() records each element's
 * rotation and centre, drag() applies the current turn to those records, and cancel() and finish()
 * put them back. The angle and snap state left by drag() feed the handle position, the overlay and
 * getOperation(). So begin() has to run before the first drag(), and getOperation() has to see the
 * elements in their restored state.
 */
#include "graphics/components/DragRotateController.h"

#include "DragSupport.h"
#include "graphics/GraphicsFunctions.h"
#include "graphics/ImagePainter.h"
#include "graphics/components/ElementOperations.h"
#include "graphics/components/GraphicControl.h"
#include "graphics/components/OperationNames.h"

#include <wx/dc.h>
#include <wx/settings.h>

#include <cmath>
#include <numbers>

namespace graphics::components {

namespace {

// The rotation by the angle (degrees, clockwise on screen) about the centre.
graphics::CTransformMatrix rotationAbout(const graphics::CDoublePoint& centre, double degrees)
{
    // The last matrix pushed acts first: the centre moves to the origin, the turn happens there,
    // then the centre moves back. With centre (10, 0) and 90 degrees, (20, 0) becomes (10, 0),
    // then (0, 10), then (10, 10).
    graphics::CMatrixStack stack;
    stack.push(graphics::CTransformMatrix::translationTo(centre));
    stack.push(graphics::CTransformMatrix::rotation(graphics::degreesToRadians(degrees)));
    stack.push(graphics::CTransformMatrix::translation(-centre.x, -centre.y));
    return stack.getMatrix();
}

wxPoint floorPoint(const graphics::CDoublePoint& p)
{
    return wxPoint(int(std::floor(p.x)), int(std::floor(p.y)));
}

} // namespace

CDragRotateController::CDragRotateController(CGraphicControl* control, CDragInfos* dragInfos, double x,
                                             double y, const graphics::CTransformMatrix& viewTransform)
    : CDragController(control, dragInfos, x, y, viewTransform)
{
    if (dragInfos) {
        m_startRotation = dragInfos->getRotation();
        // updateHandles() keeps the handle on a circle of this radius, the distance from the
        // centre to the drag's start point.
        m_radius = (dragInfos->getBounds().getCenter() - m_startPoint).length();
    }
}

CDragRotateController::~CDragRotateController() = default;

// Whole degrees from the start rotation to the current angle; a negative m_angle means no angle is
// set and gives 0. From 30 to 44.6 the turn is 15; from 350 to 10 it is -340, which ends in the
// same position as +20.
double CDragRotateController::getTurn() const
{
    return m_angle < 0 ? 0 : std::round(m_angle - m_startRotation);
}

// The two lists run parallel, indexed like the elements of the drag. Clearing them first lets a
// repeated begin() start afresh instead of appending.
void CDragRotateController::begin()
{
    m_startRotations.clear();
    m_startCenters.clear();
    if (!m_dragInfos) {
        return;
    }
    for (std::int32_t i = 0; i < m_dragInfos->getElementCount(); ++i) {
        const graphics::CGraphicElement* element = m_dragInfos->getElement(i);
        m_startRotations.push_back(element->getRotation());
        m_startCenters.push_back(element->getCenter());
    }
}

// Before begin() the lists are empty and nothing changes; after it, each index must still name the
// element it was recorded from.
void CDragRotateController::restore()
{
    if (!m_dragInfos) {
        return;
    }
    for (std::size_t i = 0; i < m_startCenters.size(); ++i) {
        graphics::CGraphicElement* element = m_dragInfos->getElement(std::int32_t(i));
        element->setRotation(m_startRotations[i]);
        element->setCenter(m_startCenters[i]);
    }
}

void CDragRotateController::cancel()
{
    restore();
}

// The elements go back even after a completed drag, because the operation from getOperation()
// carries the change; m_angle stays, so the turn can still be read.
void CDragRotateController::finish()
{
    restore();
}

bool CDragRotateController::drag(int x, int y, const graphics::CTransformMatrix& viewTransform)
{
    if (!m_dragInfos) {
        return false;
    }
    const graphics::CDoublePoint p = toDocument(viewTransform, x, y);
    const graphics::CDoublePoint centre = m_dragInfos->getBounds().getCenter();
    // On the centre the pointer gives no direction: the elements keep the
    // previous step's state.
    if (!((p - centre).length() > 0)) {
        return false;
    }
    const double radians = graphics::angleOfLine(centre, p);
    if (!std::isfinite(radians)) {
        return false;
    }

    // With several keys held the first test wins: Alt and Shift together snap to 15 degrees. 0
    // leaves the angle free.
    double step = 0;
    if (graphics::isAltKeyDown()) {
        step = 15;
    } else if (graphics::isControlKeyDown()) {
        step = 45;
    } else if (graphics::isShiftKeyDown()) {
        step = 90;
    }
    // Both are set anew in each step, so releasing the key ends the snapping. -1 means none; the
    // snapped angle is in degrees, the step in radians.
    m_snappedAngle = -1;
    m_snapStep = step > 0 ? graphics::degreesToRadians(step) : -1;

    double angle = graphics::radiansToDegrees(radians);
    while (angle >= 360) {
        angle -= 360;
    }
    if (step > 0) {
        // Looks at the multiples of the step on either side. For 100 degrees and step 45, k is 2
        // and below is 90: the angle is 10 past 90 and 35 short of 135, and snaps to the one that
        // is nearer than kSnapZone, else stays free.
        const double k = std::floor(angle / step);
        const double below = k * step;
        if (angle - below < kSnapZone) {
            angle = m_snappedAngle = below;
        } else if (angle - below > step - kSnapZone) {
            angle = m_snappedAngle = (k + 1) * step;
        }
        // Snapping upwards can reach the full circle, such as 4 * 90 = 360, which becomes 0 here.
        while (angle >= 360) {
            angle -= 360;
        }
    }
    m_angle = angle;

    const double turn = getTurn();
    const graphics::CTransformMatrix rotation = rotationAbout(centre, turn);
    for (std::size_t i = 0; i < m_startCenters.size(); ++i) {
        // Always computed from the recorded start, not from the previous step, so rounding errors
        // do not add up during a long drag.
        graphics::CGraphicElement* element = m_dragInfos->getElement(std::int32_t(i));
        element->setRotation(m_startRotations[i] + turn);
        element->setCenter(graphics::CTransformMatrix::transformPoint(rotation, m_startCenters[i]));
    }
    return true;
}

bool CDragRotateController::updateHandles()
{
    if (m_control && m_dragInfos) {
        // Until a step has set an angle, the handle sits at the start rotation.
        const double a = graphics::degreesToRadians(m_angle > -1 ? m_angle : m_startRotation);
        const graphics::CDoublePoint centre = m_dragInfos->getBounds().getCenter();
        m_control->setCenter(centre + graphics::CDoublePoint(std::cos(a), std::sin(a)).scale(m_radius));
    }
    return true;
}

orvo::P<COperation> CDragRotateController::getOperation()
{
    if (m_angle < 0 || !m_dragInfos) {
        return nullptr;
    }
    const double turn = getTurn();
    graphics::CGraphicContainer* container = m_dragInfos->getContainer();
    const wxString name = localizeOperationName(operationname::kRotateDrag);
    orvo::P<COperationStackElement> stack = makeOperationStackElement(container, name);
    for (std::int32_t i = 0; i < m_dragInfos->getElementCount(); ++i) {
        stack->addElement(m_dragInfos->getElement(i));
    }
    orvo::P<COperationRotate> rotate = makeOperationRotate(container, name, turn);
    stack->addOperation(rotate.get(), true);
    const graphics::CTransformMatrix rotation = rotationAbout(m_dragInfos->getBounds().getCenter(), turn);
    for (std::int32_t i = 0; i < m_dragInfos->getElementCount(); ++i) {
        graphics::CGraphicElement* element = m_dragInfos->getElement(i);
        // The offset comes from the current centre, so an element still turned by drag() would be
        // carried round twice. About (0, 0) with a turn of 90, centre (10, 0) goes to (0, 10) and
        // the offset is (-10, 10).
        const graphics::CDoublePoint c = element->getCenter();
        orvo::P<COperationMove> move = makeOperationMove(container, wxString());
        move->addElement(element);
        move->setOffset(graphics::CTransformMatrix::transformPoint(rotation, c) - c);
        stack->addOperation(move.get(), false);
    }
    return stack;
}

void CDragRotateController::paintOverlay(graphics::CPaintContext& context)
{
    if (!context.dc || !m_dragInfos) {
        return;
    }
    wxDC& dc = *context.dc;
    const graphics::CDoubleRect bounds = m_dragInfos->getBounds();
    const graphics::CDoubleRect device = graphics::CTransformMatrix::transformRect(context.matrix, bounds);
    // Half the diagonal of a square on the shorter side: 200 by 100 pixels gives about 70.7. Tick
    // and label distances are fractions of it.
    const double r0 = std::min(std::fabs(device.width), std::fabs(device.height)) * std::numbers::sqrt2 / 2;
    const wxPoint c =
        floorPoint(graphics::CTransformMatrix::transformPoint(context.matrix, bounds.getCenter()));
    const wxPoint h =
        m_control
            ? floorPoint(graphics::CTransformMatrix::transformPoint(context.matrix, m_control->getCenter()))
            : c;

    wxDCPenChanger pen(
        dc, m_snappedAngle > -1
                ? wxPen(wxColour(255, 0, 0), 3, wxPENSTYLE_SOLID)
                : wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_INACTIVECAPTION), 1, wxPENSTYLE_SOLID));
    wxDCBrushChanger brush(dc, *wxTRANSPARENT_BRUSH);
    dc.DrawLine(c, h);
    if (m_snapStep <= 0) {
        return;
    }

    double g = graphics::degreesToRadians(m_angle);
    while (g > 2 * std::numbers::pi) {
        g -= 2 * std::numbers::pi;
    }
    // Index of the step at or before the angle. With step 45 and angle 100 it is 2, so the ticks
    // start at 0 and stop short of 180 degrees.
    const double n = std::trunc(g / m_snapStep);
    const int stepDegrees = int(std::lround(graphics::radiansToDegrees(m_snapStep)));
    wxDCFontChanger font(dc, wxFont(wxFontInfo(8).Bold().FaceName("Arial")));
    wxDCTextColourChanger text(dc, wxColour(255, 0, 0));
    // The pen changer above also undoes this change, as it puts back the pen it found when the
    // method ends.
    dc.SetPen(wxPen(wxColour(255, 0, 0), 2, wxPENSTYLE_SOLID));
    graphics::CDoublePoint previousLabel;
    const graphics::CDoublePoint origin(c.x, c.y);
    for (double a = (n - 2) * m_snapStep; a < (n + 2) * m_snapStep; a += m_snapStep) {
        const graphics::CDoublePoint direction(std::cos(a), std::sin(a));
        const graphics::CDoublePoint from = origin + direction.scale(0.2 * r0);
        const graphics::CDoublePoint to = origin + direction.scale(0.4 * r0);
        dc.DrawLine(int(from.x), int(from.y), int(to.x), int(to.y));
        if (r0 <= 50) {
            continue;
        }
        int degrees = int(std::trunc(graphics::radiansToDegrees(a)));
        if (degrees < 0) {
            degrees += 360;
        }
        // Adding up radians can leave a tick just under its value: 134.99 is cut to 134, and 134 /
        // 45 + 1 = 3 steps brings it back to 135.
        if (stepDegrees > 0 && degrees % stepDegrees != 0) {
            degrees = (degrees / stepDegrees + 1) * stepDegrees;
        }
        const graphics::CDoublePoint at = origin + direction.scale(0.55 * r0);
        // Labels within 20 pixels of the last one drawn are left out, so that they do not overlap.
        if ((at - previousLabel).length() > 20) {
            dc.DrawText(wxString::Format("%d", degrees), int(at.x), int(at.y));
            previousLabel = at;
        }
    }
}

wxString CDragRotateController::getStatusHint()
{
    if (graphics::isAltKeyDown() || graphics::isControlKeyDown() || graphics::isShiftKeyDown()) {
        return wxString();
    }
    return formatKeyHint(localizeDragText(dragtext::kRotateSnap15) + " " +
                         localizeDragText(dragtext::kRotateSnap45) + " " +
                         localizeDragText(dragtext::kRotateSnap90) + " ");
}

} // namespace graphics::components
