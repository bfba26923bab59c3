#pragma once

// Moving the selection: the dragged elements follow the pointer live,
// snapping to guide lines always and, while the pointer moves slowly, to
// objects (Alt) or centres (Ctrl, with Shift also element centres); the
// limit rectangle keeps them inside. The drag ends in one move operation.
// GUI thread only.

#include "graphics/components/DragController.h"
#include "graphics/components/ElementOperations.h"

#include <vector>

namespace graphics::components {

class CDragMoveController : public CDragController {
public:
    // Below this distance in device pixels between two steps the pointer
    // moves slowly, and the modifier keys snap.
    static constexpr double kSlowDistance = 4;

    // The move operation ("Move") holds every dragged element.
    CDragMoveController(CGraphicControl* control, CDragInfos* dragInfos, double x, double y,
                        const graphics::CTransformMatrix& viewTransform);
    ~CDragMoveController() override;

    bool drag(int x, int y, const graphics::CTransformMatrix& viewTransform) override;
    // The move operation when its offset is above 0.01 on either axis, else
    // none.
    orvo::P<COperation> getOperation() override;
    void begin() override;
    void cancel() override;
    void finish() override;
    // The result lines, red frames around the source elements (not those
    // tagged "background"); with Ctrl dotted lines through the page and
    // control centres, with Shift too through the element centres.
    void paintOverlay(graphics::CPaintContext& context) override;
    std::int32_t getCursor() override { return kCursorHand; }
    bool usesDragImage() override { return true; }
    wxString getStatusHint() override;

    COperationMove* getMoveOperation() const { return m_operation.get(); }
    const DragResults& getResults() const { return m_results; }

private:
    // Puts every element back at its start centre.
    void restore();

    orvo::P<COperationMove> m_operation;
    std::vector<graphics::CDoublePoint> m_startCenters;
    graphics::CDoubleRect m_startBounds;
    DragResults m_results;
    graphics::CDoublePoint m_previousPointer;
};

orvo::P<CDragMoveController> makeDragMoveController(CGraphicControl* control, CDragInfos* dragInfos, double x,
                                                    double y,
                                                    const graphics::CTransformMatrix& viewTransform);

} // namespace graphics::components
