/*
 * Resizes the selected elements by dragging one of the handles around them. begin() records the
 * bounds and each element's geometry; drag() turns the pointer into a target rectangle, scales the
 * elements into it and records the centres and sizes they end up with. cancel() and finish() both
 * restore the recorded geometry, and getOperation() builds a stack of moves and resizes from the
 * recorded results. That order matters, since getOperation() measures the size change against the
 * elements' current size and so needs them restored first.
 */
#include "graphics/components/DragResizeController.h"

#include "DragSupport.h"
#include "graphics/GraphicsFunctions.h"
#include "graphics/components/ElementOperations.h"
#include "graphics/components/GraphicHandles.h"
#include "graphics/components/OperationNames.h"

#include <algorithm>

namespace graphics::components {

namespace {

// Extents at or below this count as none (a line's width, an empty mirror).
constexpr double kNoExtent = 1e-9;

bool isCorner(std::int32_t index)
{
    return index >= 0 && index <= 3;
}

} // namespace

CDragResizeController::CDragResizeController(CGraphicControl* control, CDragInfos* dragInfos, double x,
                                             double y, const graphics::CTransformMatrix& viewTransform,
                                             std::int32_t index)
    : CDragController(control, dragInfos, x, y, viewTransform), m_index(index)
{
}

CDragResizeController::~CDragResizeController() = default;

// A left or right handle can only align in x, a top or bottom one only in y, and a corner in both.
// Other indexes give 0, which means no kinds at all.
std::uint32_t CDragResizeController::altMask() const
{
    switch (m_index) {
    case 5:
    case 7:
        return kDragMaskObjectsX;
    case 6:
    case 8:
        return kDragMaskObjectsY;
    default:
        return isCorner(m_index) ? std::uint32_t(kDragMaskObjects) : 0u;
    }
}

std::int32_t CDragResizeController::getCursor()
{
    return resizeCursorOf(m_index);
}

// The four lists run parallel to the selection, so entry i belongs to element i in all of them.
// The rotated sizes and top-left corners feed the scaling in drag(), while the plain sizes and
// centres are for restore().
void CDragResizeController::begin()
{
    m_startCenters.clear();
    m_startSizes.clear();
    m_startRotatedSizes.clear();
    m_startTopLefts.clear();
    if (!m_dragInfos) {
        return;
    }
    m_startBounds = m_dragInfos->getBounds();
    for (std::int32_t i = 0; i < m_dragInfos->getElementCount(); ++i) {
        const graphics::CGraphicElement* element = m_dragInfos->getElement(i);
        m_startCenters.push_back(element->getCenter());
        m_startSizes.push_back(element->getSize());
        m_startRotatedSizes.push_back(element->getRotatedSize());
        m_startTopLefts.push_back(element->getTopLeft());
    }
}

void CDragResizeController::restore()
{
    if (!m_dragInfos) {
        return;
    }
    ContainerUpdate update(m_dragInfos->getContainer());
    for (std::size_t i = 0; i < m_startCenters.size(); ++i) {
        graphics::CGraphicElement* element = m_dragInfos->getElement(std::int32_t(i));
        // The unrotated size itself: scaling a rotated element's bounding
        // box back does not give its size back.
        element->setSize(m_startSizes[i]);
        // The centre is set after the size, so a shift caused by the resizing does not remain.
        element->setCenter(m_startCenters[i]);
    }
}

void CDragResizeController::cancel()
{
    restore();
}

void CDragResizeController::finish()
{
    restore();
}

bool CDragResizeController::drag(int x, int y, const graphics::CTransformMatrix& viewTransform)
{
    if (!m_dragInfos) {
        return false;
    }
    ContainerUpdate update(m_dragInfos->getContainer());
    graphics::CDoublePoint p = toDocument(viewTransform, x, y);

    const double distance = snapDistance(viewTransform);
    double offsetX = 0;
    double offsetY = 0;
    bool snapped = false;
    // While the drag is active, Alt picks the kinds of altMask(). Otherwise guide lines are tried,
    // and only when there are some.
    if (m_active && graphics::isAltKeyDown()) {
        snapped = m_dragInfos->alignPoint(altMask(), p.x, p.y, distance, offsetX, offsetY, m_results);
    } else if (m_dragInfos->hasCandidateOfKinds(kDragMaskGuideLines)) {
        snapped =
            m_dragInfos->alignPoint(kDragMaskGuideLines, p.x, p.y, distance, offsetX, offsetY, m_results);
    } else {
        m_results.clear();
    }
    if (snapped) {
        p.x += offsetX;
        p.y += offsetY;
    }
    if (m_index == 5 || m_index == 7) {
        p.y = m_startPoint.y;
    } else if (m_index == 6 || m_index == 8) {
        p.x = m_startPoint.x;
    }

    const graphics::CDoubleRect& start = m_startBounds;
    const double l0 = start.x;
    const double t0 = start.y;
    const double r0 = start.x + start.width;
    const double b0 = start.y + start.height;
    const double w0 = start.width;
    const double h0 = start.height;
    const bool hasWidth = w0 > kNoExtent;
    const bool hasHeight = h0 > kNoExtent;
    double l = l0;
    double t = t0;
    double r = r0;
    double b = b0;
    // dx and dy give the side being dragged: -1 for left or top, 1 for right or bottom, 0 for an
    // axis the handle does not move. They later decide which way an enlarged target grows.
    double dx = 0;
    double dy = 0;
    switch (m_index) {
    case 0:
        l = p.x, t = p.y, dx = -1, dy = -1;
        break;
    case 1:
        r = p.x, t = p.y, dx = 1, dy = -1;
        break;
    case 2:
        r = p.x, b = p.y, dx = 1, dy = 1;
        break;
    case 3:
        l = p.x, b = p.y, dx = -1, dy = 1;
        break;
    case 5:
        l = p.x, dx = -1;
        break;
    case 6:
        t = p.y, dy = -1;
        break;
    case 7:
        r = p.x, dx = 1;
        break;
    case 8:
        b = p.y, dy = 1;
        break;
    default:
        // Index 4 and unknown indexes have no side to drag; no element has been changed at this
        // point.
        return false;
    }

    if (isCorner(m_index)) {
        // Proportional, the opposite corner fixed; an axis without extent
        // gives no factor.
        double s = 1;
        if (hasWidth && hasHeight) {
            // The smaller factor wins. Bounds of 100 x 50 pulled to 200 x 60 give factors 2 and
            // 1.2, so the result is 120 x 60.
            s = std::min((r - l) / w0, (b - t) / h0);
        } else if (hasWidth) {
            s = (r - l) / w0;
        } else if (hasHeight) {
            s = (b - t) / h0;
        }
        // The dragged sides are worked out again from the fixed ones with the common factor, since
        // the pointer rarely lies on the diagonal. Indexes 0 and 3 are on the left, 0 and 1 on the
        // top.
        if (m_index == 0 || m_index == 3) {
            l = r0 - s * w0;
        } else {
            r = l0 + s * w0;
        }
        if (m_index == 0 || m_index == 1) {
            t = b0 - s * h0;
        } else {
            b = t0 + s * h0;
        }
    }
    // An axis without extent keeps both its sides, wherever the pointer went.
    if (!hasWidth) {
        l = l0, r = r0;
    }
    if (!hasHeight) {
        t = t0, b = b0;
    }
    if (m_hasLimitRect) {
        l = std::max(l, m_limitRect.x);
        t = std::max(t, m_limitRect.y);
        r = std::min(r, m_limitRect.x + m_limitRect.width);
        b = std::min(b, m_limitRect.y + m_limitRect.height);
    }

    graphics::CDoubleRect target = graphics::CDoubleRect::fromCorners(l, t, r, b);
    // Ctrl keeps the centre in place. Bounds from 0 to 100 with the right side pulled to 140
    // become 140 wide around 50, so they run from -20 to 120.
    if (m_active && graphics::isControlKeyDown()) {
        const graphics::CDoublePoint centre = start.getCenter();
        target.setCenter(centre.x, centre.y);
    }
    const bool wideEnough = !hasWidth || target.width > kMinimumExtent;
    const bool highEnough = !hasHeight || target.height > kMinimumExtent;
    // A target that is too small is skipped: the elements and the recorded results stay as the
    // last accepted call left them.
    if (!(hasWidth || hasHeight) || !wideEnough || !highEnough) {
        return true;
    }

    graphics::CDoublePoint centre = target.getCenter();
    graphics::CDoubleSize size = target.getSize();
    const auto scaleOf = [&](const graphics::CDoubleSize& extent) {
        return graphics::CDoubleSize(hasWidth ? extent.width / w0 : 1, hasHeight ? extent.height / h0 : 1);
    };
    // Elements that refuse to become that small grow the target on the
    // dragged side.
    graphics::CDoubleSize scale = scaleOf(size);
    // This first pass is a trial that sets each size and reads back what the element accepted. If
    // 10 was requested on the right handle and 14 came back, the width grows by 4 and the centre
    // moves by 2, so the left side stays put.
    for (std::size_t i = 0; i < m_startRotatedSizes.size(); ++i) {
        graphics::CGraphicElement* element = m_dragInfos->getElement(std::int32_t(i));
        const graphics::CDoubleSize requested = m_startRotatedSizes[i] * scale;
        element->setRotatedSize(requested);
        const graphics::CDoubleSize got = element->getRotatedSize();
        if (requested.width < got.width) {
            const double excess = got.width - requested.width;
            size.width += excess;
            centre.x += excess * dx * 0.5;
        }
        if (requested.height < got.height) {
            const double excess = got.height - requested.height;
            size.height += excess;
            centre.y += excess * dy * 0.5;
        }
    }

    m_finalCenters.clear();
    m_finalSizes.clear();
    const graphics::CDoubleRect placed = graphics::CDoubleRect::fromCenter(centre, size);
    scale = scaleOf(size);
    // The second pass does the real placing with the corrected scale. An element 40 units right of
    // the start bounds' left side lies 60 units from the new one at a factor of 1.5. The corner is
    // set after the size so that resizing cannot displace it, and the results are read back from
    // the element.
    for (std::size_t i = 0; i < m_startRotatedSizes.size(); ++i) {
        graphics::CGraphicElement* element = m_dragInfos->getElement(std::int32_t(i));
        const graphics::CDoublePoint fromCorner = m_startTopLefts[i] - start.getAnchor(0);
        const graphics::CDoublePoint topLeft(placed.x + fromCorner.x * scale.width,
                                             placed.y + fromCorner.y * scale.height);
        element->setRotatedSize(m_startRotatedSizes[i] * scale);
        element->setTopLeft(topLeft);
        m_finalCenters.push_back(element->getCenter());
        m_finalSizes.push_back(element->getSize());
    }
    return true;
}

orvo::P<COperation> CDragResizeController::getOperation()
{
    // Without an accepted drag there are no results, and so no operation.
    if (m_finalCenters.empty() || !m_dragInfos) {
        return nullptr;
    }
    graphics::CGraphicContainer* container = m_dragInfos->getContainer();
    orvo::P<COperationStackElement> stack =
        makeOperationStackElement(container, localizeOperationName(operationname::kResizeDrag));
    for (std::size_t i = 0; i < m_finalCenters.size(); ++i) {
        graphics::CGraphicElement* element = m_dragInfos->getElement(std::int32_t(i));
        orvo::P<COperationMove> move = makeOperationMove(container, wxString());
        move->addElement(element);
        move->setOffset(m_finalCenters[i] - m_startCenters[i]);
        stack->addOperation(move.get(), false);
        orvo::P<COperationResize> resize =
            makeOperationResize(container, wxString(), COperationResize::kSize);
        resize->addElement(element);
        const graphics::CDoubleSize current = element->getSize();
        // The change is taken from the element's present size. Called before finish() or cancel(),
        // this would give zero, because the elements would still have their final size.
        resize->setDelta(m_finalSizes[i].width - current.width, m_finalSizes[i].height - current.height);
        stack->addOperation(resize.get(), false);
    }
    return stack;
}

void CDragResizeController::paintOverlay(graphics::CPaintContext& context)
{
    for (const auto& result : m_results) {
        result->paint(context);
        paintSourceFrame(context, result->getElement().get());
    }
    // Painted a second time so that the snap marks lie above the frames drawn in the first loop.
    for (const auto& result : m_results) {
        result->paint(context);
    }
}

wxString CDragResizeController::getStatusHint()
{
    // drag() heeds Alt and Ctrl only while m_active is set, so there is no key to offer before
    // that. A key already held is left out of the hint.
    if (!m_active || !m_dragInfos) {
        return wxString();
    }
    wxString hint;
    if (!graphics::isAltKeyDown() && m_dragInfos->hasCandidateOfKinds(altMask())) {
        hint += localizeDragText(dragtext::kResizeAlignObjects) + " ";
    }
    if (!graphics::isControlKeyDown()) {
        hint += localizeDragText(dragtext::kResizePinCenter) + " ";
    }
    return formatKeyHint(hint);
}

} // namespace graphics::components
