#pragma once

// Resizing the selection from a corner or edge handle: the selection's
// bounds follow the dragged point (proportionally at the corners, the
// opposite corner fixed; about the centre with Ctrl), snapping to objects
// with Alt and to guide lines otherwise, inside the limit rectangle; every
// element is scaled and placed in the new bounds. The drag ends in one
// "Resize" operation. GUI thread only.
//
// An axis on which the start bounds have no extent (a line, an empty
// mirror) is left as it is: only the other one scales, and a selection
// without any extent does not resize.

#include "graphics/components/DragController.h"

#include <vector>

namespace graphics::components {

class CDragResizeController : public CDragController {
public:
    // A step applies only while the new bounds exceed this on both axes
    // (document units).
    static constexpr double kMinimumExtent = 5;

    // index: the handle 0..8 that started the resize (4, the centre, moves).
    CDragResizeController(CGraphicControl* control, CDragInfos* dragInfos, double x, double y,
                          const graphics::CTransformMatrix& viewTransform, std::int32_t index);
    ~CDragResizeController() override;

    bool drag(int x, int y, const graphics::CTransformMatrix& viewTransform) override;
    // None before a step applied; else per element a move and a resize in
    // size mode reproducing the last applied step.
    orvo::P<COperation> getOperation() override;
    void begin() override;
    void cancel() override;
    void finish() override;
    // The result lines, red frames around their source elements (not those
    // tagged "background"), the lines once more on top.
    void paintOverlay(graphics::CPaintContext& context) override;
    std::int32_t getCursor() override;
    bool usesDragImage() override { return false; }
    // Empty while not active.
    wxString getStatusHint() override;

    std::int32_t getIndex() const { return m_index; }
    const DragResults& getResults() const { return m_results; }

private:
    // The candidates Alt snaps the dragged point to, by the handle index.
    std::uint32_t altMask() const;
    void restore();

    std::vector<graphics::CDoublePoint> m_startCenters;
    // What finish and cancel restore besides the centres.
    std::vector<graphics::CDoubleSize> m_startSizes;
    std::vector<graphics::CDoublePoint> m_startTopLefts;
    std::vector<graphics::CDoubleSize> m_startRotatedSizes;
    std::vector<graphics::CDoublePoint> m_finalCenters;
    std::vector<graphics::CDoubleSize> m_finalSizes;
    DragResults m_results;
    std::int32_t m_index;
    graphics::CDoubleRect m_startBounds;
};

} // namespace graphics::components
