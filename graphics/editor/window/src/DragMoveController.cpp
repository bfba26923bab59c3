/*
 * Moves the selected elements with the pointer and turns the outcome into one move operation.
 * begin() records the start bounds and centres; drag() works out an offset from them, snaps or
 * clamps it, stores it in the operation and shows it by setting the centres. cancel() and finish()
 * both put the start centres back, so the offset that getOperation() hands out fits elements
 * standing where they began. begin() has to run before drag(), which moves no element without the
 * recorded centres.
 */
#include "graphics/components/DragMoveController.h"

#include "DragSupport.h"
#include "graphics/GraphicsFunctions.h"
#include "graphics/components/OperationNames.h"

#include <wx/dc.h>

#include <cmath>

namespace graphics::components {

CDragMoveController::CDragMoveController(CGraphicControl* control, CDragInfos* dragInfos, double x, double y,
                                         const graphics::CTransformMatrix& viewTransform)
    : CDragController(control, dragInfos, x, y, viewTransform)
{
    // The operation is made even when dragInfos is null, because getOperation() reads its offset
    // without a check.
    m_operation = makeOperationMove(dragInfos ? dragInfos->getContainer() : nullptr,
                                    localizeOperationName(operationname::kMove));
    if (dragInfos) {
        for (std::int32_t i = 0; i < dragInfos->getElementCount(); ++i) {
            m_operation->addElement(dragInfos->getElement(i));
        }
    }
}

CDragMoveController::~CDragMoveController() = default;

orvo::P<CDragMoveController> makeDragMoveController(CGraphicControl* control, CDragInfos* dragInfos, double x,
                                                    double y, const graphics::CTransformMatrix& viewTransform)
{
    return orvo::createObject<CDragMoveController>(control, dragInfos, x, y, viewTransform);
}

void CDragMoveController::begin()
{
    m_startCenters.clear();
    if (!m_dragInfos) {
        return;
    }
    m_startBounds = m_dragInfos->getBounds();
    for (std::int32_t i = 0; i < m_dragInfos->getElementCount(); ++i) {
        m_startCenters.push_back(m_dragInfos->getElement(i)->getCenter());
    }
}

void CDragMoveController::restore()
{
    if (!m_dragInfos) {
        return;
    }
    ContainerUpdate update(m_dragInfos->getContainer());
    // Centres are matched to elements by position, so the selection has to keep its order and must
    // not shrink after begin(). Before begin() the list is empty and nothing is touched.
    for (std::size_t i = 0; i < m_startCenters.size(); ++i) {
        m_dragInfos->getElement(std::int32_t(i))->setCenter(m_startCenters[i]);
    }
}

void CDragMoveController::cancel()
{
    restore();
}

void CDragMoveController::finish()
{
    restore();
}

orvo::P<COperation> CDragMoveController::getOperation()
{
    const graphics::CDoublePoint offset = m_operation->getOffset();
    // One axis is enough: an offset of (0.02, 0) yields the operation, while (0.005, 0.005) counts
    // as no move and yields null.
    if (std::fabs(offset.x) > 0.01 || std::fabs(offset.y) > 0.01) {
        return m_operation;
    }
    return nullptr;
}

bool CDragMoveController::drag(int x, int y, const graphics::CTransformMatrix& viewTransform)
{
    if (!m_dragInfos) {
        return false;
    }
    ContainerUpdate update(m_dragInfos->getContainer());
    graphics::CDoublePoint p = toDocument(viewTransform, x, y);
    const graphics::CDoublePoint pointer(x, y);
    // The distance is taken in window pixels since the previous call, so it does not depend on the
    // zoom. A fast movement skips the Ctrl and Alt snapping below but can still snap to guide
    // lines.
    const bool slow = (pointer - m_previousPointer).length() < kSlowDistance;
    m_previousPointer = pointer;

    // The start bounds moved by the raw pointer offset.
    graphics::CDoubleRect moved = m_startBounds;
    moved.x += p.x - m_startPoint.x;
    moved.y += p.y - m_startPoint.y;

    std::uint32_t mask = 0;
    if (slow && graphics::isControlKeyDown()) {
        mask = kDragMaskGuideLines | kDragMaskCenters;
        if (graphics::isShiftKeyDown()) {
            mask |= kDragMaskElementCenters;
        }
    } else if (slow && graphics::isAltKeyDown()) {
        mask = kDragMaskGuideLines | kDragMaskObjects;
    } else if (m_dragInfos->hasCandidateOfKinds(kDragMaskGuideLines)) {
        mask = kDragMaskGuideLines;
    }
    if (mask != 0) {
        double offsetX = 0;
        double offsetY = 0;
        // A snap corrects p. With the pointer 40 units from its start and a snap offset of 3, the
        // selection moves by 43 when no limit rectangle is set.
        if (m_dragInfos->alignRect(mask, moved, snapDistance(viewTransform), offsetX, offsetY, m_results)) {
            p.x += offsetX;
            p.y += offsetY;
        }
    } else {
        // Drops the results of an earlier snap, which paintOverlay() would otherwise go on
        // drawing.
        m_results.clear();
    }

    graphics::CDoublePoint offset = p - m_startPoint;
    if (m_hasLimitRect) {
        // Clamped without the snap offset; the far sides come last, so
        // content larger than the rectangle ends flush right and bottom.
        const graphics::CDoubleRect& limit = m_limitRect;
        double tx = moved.x;
        double ty = moved.y;
        const double w = m_startBounds.width;
        const double h = m_startBounds.height;
        if (tx < limit.x) {
            tx = limit.x;
        }
        if (ty < limit.y) {
            ty = limit.y;
        }
        // With a limit from 0 to 100, a selection 30 wide dragged to 80 is set back to 70. One
        // that is 120 wide ends at -20, its right edge at 100.
        if (tx + w > limit.x + limit.width) {
            tx = limit.x + limit.width - w;
        }
        if (ty + h > limit.y + limit.height) {
            ty = limit.y + limit.height - h;
        }
        offset = graphics::CDoublePoint(tx + w / 2, ty + h / 2) - m_startBounds.getCenter();
    }

    m_operation->setOffset(offset);
    const graphics::CDoublePoint applied = m_operation->getOffset();
    // Each position is the start centre plus the whole offset, so repeated calls do not add up.
    // The offset is read back from the operation, which keeps the shown position and the stored
    // move equal.
    for (std::size_t i = 0; i < m_startCenters.size(); ++i) {
        m_dragInfos->getElement(std::int32_t(i))->setCenter(m_startCenters[i] + applied);
    }
    return true;
}

void CDragMoveController::paintOverlay(graphics::CPaintContext& context)
{
    for (const auto& result : m_results) {
        result->paint(context);
        paintSourceFrame(context, result->getElement().get());
    }
    if (!context.dc || !m_dragInfos || !m_dragInfos->getContainer() || !graphics::isControlKeyDown()) {
        return;
    }
    wxDC& dc = *context.dc;
    const graphics::CDoubleRect page = graphics::CTransformMatrix::transformRect(
        context.matrix, m_dragInfos->getContainer()->getContentBox());
    const bool shift = graphics::isShiftKeyDown();
    const wxPen red(wxColour(255, 0, 0), 1, wxPENSTYLE_DOT);
    const wxPen grey(wxColour(200, 200, 200), 1, wxPENSTYLE_DOT);
    // The changer puts the previous pen back when the method returns, so the SetPen calls in the
    // loop need no undoing.
    wxDCPenChanger pen(dc, red);
    for (std::int32_t i = 0; i < m_dragInfos->getCandidateCount(); ++i) {
        const CDragInfo* candidate = m_dragInfos->getCandidate(i);
        const std::uint32_t kind = candidate->getKind();
        const graphics::CDoublePoint p =
            graphics::CTransformMatrix::transformPoint(context.matrix, candidate->getPoint());
        bool vertical = false;
        bool horizontal = false;
        // Control and page centres get a red line whenever Ctrl is held, element centres a grey
        // one only with Shift as well. Other kinds leave both flags false and draw nothing.
        if (kind == kDragControlCenterX || kind == kDragPageCenterX) {
            dc.SetPen(red);
            vertical = true;
        } else if (kind == kDragControlCenterY || kind == kDragPageCenterY) {
            dc.SetPen(red);
            horizontal = true;
        } else if (shift && kind == kDragElementCenterX) {
            dc.SetPen(grey);
            vertical = true;
        } else if (shift && kind == kDragElementCenterY) {
            dc.SetPen(grey);
            horizontal = true;
        }
        if (vertical) {
            dc.DrawLine(int(p.x), int(page.y), int(p.x), int(page.y + page.height));
        } else if (horizontal) {
            dc.DrawLine(int(page.x), int(p.y), int(page.x + page.width), int(p.y));
        }
    }
}

wxString CDragMoveController::getStatusHint()
{
    if (!m_dragInfos) {
        return wxString();
    }
    const bool alt = graphics::isAltKeyDown();
    const bool control = graphics::isControlKeyDown();
    wxString hint;
    // Hints name keys that are not pressed yet: with none held, the alignments that have
    // candidates; with Ctrl alone, the element centres that Shift would add. Holding Alt leaves
    // the text empty.
    if (!alt && !control) {
        if (m_dragInfos->hasCandidateOfKinds(kDragMaskObjects)) {
            hint += localizeDragText(dragtext::kMoveAlignObjects) + " ";
        }
        if (m_dragInfos->hasCandidateOfKinds(kDragMaskCenters)) {
            hint += localizeDragText(dragtext::kMoveAlignCenters);
        }
    } else if (control && !graphics::isShiftKeyDown() &&
               m_dragInfos->hasCandidateOfKinds(kDragMaskElementCenters)) {
        hint = localizeDragText(dragtext::kMoveAlignElementCenters);
    }
    return formatKeyHint(hint);
}

} // namespace graphics::components
