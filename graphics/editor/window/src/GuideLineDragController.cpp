/*
 * Lets the user place new guide lines or remove existing ones with the pointer, as operations that
 * can be undone. drag() moves the new line along, snaps it, and notes an existing guide line it
 * has hit as the target. The button handler, the tooltip and the overlay then read that target, so
 * they reflect the latest drag() call. Adding and removing are mirror images: the undo of one
 * makes the same editor call as the execute of the other.
 */
#include "graphics/components/GuideLineDragController.h"

#include "DragSupport.h"
#include "graphics/components/Editor.h"
#include "graphics/components/OperationNames.h"

namespace graphics::components {

// ---- operations ----

COperationGuideLine::COperationGuideLine(const wxString& name, CGuideLine* line)
    : COperationEditor(name), m_line(line)
{
}

COperationGuideLine::~COperationGuideLine() = default;

// An editor set directly on the operation comes first; otherwise the operation's general editor is
// used if it is an IEditor. The result can be null, which makes execute() return false and undo()
// do nothing.
IEditor* COperationGuideLine::getGuideLineEditor() const
{
    return m_guideLineEditor ? m_guideLineEditor : dynamic_cast<IEditor*>(getEditor());
}

bool COperationAddGuideline::execute()
{
    IEditor* editor = getGuideLineEditor();
    if (!editor || !getGuideLine()) {
        return false;
    }
    editor->addGuideLine(getGuideLine());
    return true;
}

void COperationAddGuideline::undo()
{
    if (IEditor* editor = getGuideLineEditor()) {
        editor->removeGuideLine(getGuideLine());
    }
}

bool COperationRemoveGuideline::execute()
{
    IEditor* editor = getGuideLineEditor();
    if (!editor || !getGuideLine()) {
        return false;
    }
    editor->removeGuideLine(getGuideLine());
    return true;
}

void COperationRemoveGuideline::undo()
{
    if (IEditor* editor = getGuideLineEditor()) {
        editor->addGuideLine(getGuideLine());
    }
}

// ---- the controller ----

CGuideLineDragController::CGuideLineDragController(CGraphicControl* control, CDragInfos* dragInfos, double x,
                                                   double y, const graphics::CTransformMatrix& viewTransform,
                                                   std::int32_t type)
    : CDragController(control, dragInfos, x, y, viewTransform), m_type(type), m_newLine(createGuideLine(type))
{
    if (m_newLine) {
        m_newLine->setPosition(m_startPoint);
    }
    if (m_dragInfos) {
        m_dragInfos->setIncludeSelected(true);
    }
    m_cacheMode = kCacheHidden;
}

CGuideLineDragController::~CGuideLineDragController() = default;

orvo::P<CGuideLineDragController> makeGuideLineDragController(CGraphicControl* control, CDragInfos* dragInfos,
                                                              double x, double y,
                                                              const graphics::CTransformMatrix& viewTransform,
                                                              std::int32_t type)
{
    return orvo::createObject<CGuideLineDragController>(control, dragInfos, x, y, viewTransform, type);
}

bool CGuideLineDragController::drag(int x, int y, const graphics::CTransformMatrix& viewTransform)
{
    const graphics::CDoublePoint d = toDocument(viewTransform, x, y);
    std::uint32_t mask = 0;
    // Type 0 is aligned in Y only and type 1 in X only, matching the direction in which such a
    // line can move. Another type leaves the mask at 0.
    if (m_type == 0) {
        mask = kDragGuideLineY | kDragElementCenterY | kDragElementEdgeY;
    } else if (m_type == 1) {
        mask = kDragGuideLineX | kDragElementCenterX | kDragElementEdgeX;
    }
    // Forgotten on each move, so that a line the pointer has left is no longer up for removal.
    m_targetLine = nullptr;
    double offsetX = 0;
    double offsetY = 0;
    // The pointer is passed as a rectangle of no size. The offsets say how far to shift it: d.x =
    // 98 with an offsetX of 2 places the line at 100.
    const bool snapped =
        m_dragInfos && m_dragInfos->alignRect(mask, graphics::CDoubleRect(d.x, d.y, 0, 0),
                                              snapDistance(viewTransform), offsetX, offsetY, m_results);
    // alignRect() was not called in this case, so results from an earlier move are dropped here,
    // or paintOverlay() would go on framing their elements.
    if (!m_dragInfos) {
        m_results.clear();
    }
    if (m_newLine) {
        m_newLine->setPosition(snapped ? d + graphics::CDoublePoint(offsetX, offsetY) : d);
    }
    if (snapped) {
        for (const auto& result : m_results) {
            // Results may come from elements too; the first one that has a guide line becomes the
            // target. The new line then takes that line's exact position.
            if (result->getGuideLine()) {
                m_targetLine = result->getGuideLine();
                if (m_newLine) {
                    m_newLine->setPosition(m_targetLine->getPosition());
                }
                break;
            }
        }
    }
    return true;
}

// Returns the operation for a click: removal if a guide line is the target, otherwise an addition.
// endDrag stays false, so one drag can place or remove several lines in a row.
orvo::P<COperation> CGuideLineDragController::onButtonDown(int, int, bool& endDrag)
{
    endDrag = false;
    if (m_targetLine) {
        orvo::P<COperation> remove = orvo::createObject<COperationRemoveGuideline>(
            localizeOperationName(operationname::kRemoveGuideLine), m_targetLine.get());
        // Reset only after the operation has been given the line. The tooltip and overlay switch
        // back to adding without waiting for the next move.
        m_targetLine = nullptr;
        return remove;
    }
    if (!m_newLine) {
        return nullptr;
    }
    // Adds a copy because m_newLine keeps following the pointer. Handing over the line itself
    // would let the next move shift the one just placed.
    return orvo::createObject<COperationAddGuideline>(localizeOperationName(operationname::kAddGuideLine),
                                                      m_newLine->clone().get());
}

wxString CGuideLineDragController::getToolTip()
{
    return localizeDragText(m_targetLine ? dragtext::kGuideLineRemove : dragtext::kGuideLineAdd);
}

void CGuideLineDragController::paintOverlay(graphics::CPaintContext& context)
{
    if (m_dragInfos) {
        for (std::int32_t i = 0; i < m_dragInfos->getGuideLineCount(); ++i) {
            CGuideLine* line = m_dragInfos->getGuideLine(i);
            // The target and the new line are left out because they are painted below in their own
            // state.
            if (line->getType() == m_type && line != m_targetLine.get() && line != m_newLine.get()) {
                line->paint(context, CGuideLine::kStatePlacing);
            }
        }
    }
    if (m_targetLine) {
        // The new line lies on the target's position at this point, so only the target is drawn.
        m_targetLine->paint(context, CGuideLine::kStateTarget);
    } else if (m_newLine) {
        m_newLine->paint(context, CGuideLine::kStatePlacing);
    }
    for (const auto& result : m_results) {
        paintSourceFrame(context, result->getElement().get(), true);
    }
}

// Tells which ruler strip a point is in. With a size of 20, (100, 5) in the top strip gives 1 and
// (5, 100) in the left strip gives 0. The corner (5, 5), the open area (100, 100), negative values
// and a point exactly on the 20 boundary give -1.
std::int32_t guideLineTypeAt(int x, int y, int rulerSize)
{
    const int s = rulerSize;
    if (x < 0 || y < 0 || !((y < s && s < x) || (x < s && s < y))) {
        return -1;
    }
    return x >= s ? 1 : 0;
}

} // namespace graphics::components
