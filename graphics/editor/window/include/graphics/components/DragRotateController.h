#pragma once

// Rotating the selection with the rotate handle: every element turns about
// the centre of the selection's bounds to the pointer's angle (clockwise on
// screen from the positive x axis), snapping within 5 degrees of multiples
// of 15 (Alt), 45 (Ctrl) or 90 (Shift), the first key held winning; an
// angle scale is drawn while a snap key is held. The drag ends in one
// "Rotate" operation. GUI thread only.
//
// Elements keep whole degrees, so the turn applied is the pointer's angle
// less the start rotation, rounded to whole degrees: centres and rotations
// turn by the same amount and an undo gives the start state back. A step
// with the pointer on the centre has no direction and is skipped.

#include "graphics/components/DragController.h"

#include <vector>

namespace graphics::components {

class CDragRotateController : public CDragController {
public:
    // Degrees within which the angle snaps to a multiple of the step.
    static constexpr double kSnapZone = 5;

    CDragRotateController(CGraphicControl* control, CDragInfos* dragInfos, double x, double y,
                          const graphics::CTransformMatrix& viewTransform);
    ~CDragRotateController() override;

    bool drag(int x, int y, const graphics::CTransformMatrix& viewTransform) override;
    // Centres the rotate handle on the circle through the press point at
    // the current angle (the start rotation before the first step).
    bool updateHandles() override;
    // None before the first step.
    orvo::P<COperation> getOperation() override;
    void begin() override;
    void cancel() override;
    void finish() override;
    // The line from the centre to the handle (red, 3 pixels when snapped)
    // and, while a snap key is held, the angle scale.
    void paintOverlay(graphics::CPaintContext& context) override;
    std::int32_t getCursor() override { return kCursorHand; }
    bool usesDragImage() override { return false; }
    // The three snap keys while none is held; else empty.
    wxString getStatusHint() override;

    // Degrees 0 to below 360, -1 before the first step.
    double getAngle() const { return m_angle; }
    // The angle of the last step when it snapped, else -1.
    double getSnappedAngle() const { return m_snappedAngle; }
    // The last step's snap step in radians, else -1.
    double getSnapStep() const { return m_snapStep; }
    double getStartRotation() const { return m_startRotation; }
    double getRadius() const { return m_radius; }
    // The whole degrees the elements are turned by.
    double getTurn() const;

private:
    void restore();

    std::vector<double> m_startRotations;
    std::vector<graphics::CDoublePoint> m_startCenters;
    double m_startRotation = 0;
    double m_snappedAngle = -1;
    double m_snapStep = -1;
    double m_angle = -1;
    double m_radius = 0;
};

} // namespace graphics::components
