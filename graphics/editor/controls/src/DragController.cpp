/*
 * Finds where a dragged point or rectangle lines up with the page, elements, controls and guide
 * lines, and draws the hint lines for it. CDragInfos collects snap candidates when they are first
 * needed after a change. alignPoint and alignRect run them through matchPoint, which keeps the
 * smallest offset per axis and a CDragResult for each candidate at that offset; a result can then
 * paint a line from its candidate to the snapped point. CDragController keeps the CDragInfos and
 * the start of the drag, with default handlers that do nothing.
 */
#include "graphics/components/DragController.h"

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicElement.h"
#include "graphics/GraphicShape.h"
#include "graphics/SkinManager.h"
#include "graphics/components/GraphicControl.h"

#include <wx/dc.h>

#include <cmath>

namespace graphics::components {

// Divides 4 by the mean of the two scales, so the reach looks the same at different zooms: 8 / (1
// + 1) = 4 at scale 1, and 8 / (2 + 2) = 2 at scale 2.
double snapDistance(const graphics::CTransformMatrix& viewTransform)
{
    const double sum = viewTransform.getScaleX() + viewTransform.getScaleY();
    // A zero, negative, NaN or infinite sum gives 0. With that distance matchPoint still accepts
    // candidates that lie within 1e-4 of the point.
    return sum > 0 && std::isfinite(sum) ? 8 / sum : 0;
}

orvo::P<CDragInfo> makeDragInfo()
{
    return orvo::createObject<CDragInfo>();
}

orvo::P<CDragResult> makeDragResult()
{
    return orvo::createObject<CDragResult>();
}

void CDragResult::paint(graphics::CPaintContext& context)
{
    // Only edge matches draw a line; results for centres and guide lines return below without
    // drawing.
    constexpr std::uint32_t kLineKinds = kDragElementEdgeX | kDragElementEdgeY | kDragControlEdgeX |
                                         kDragControlEdgeY | kDragPageEdgeX | kDragPageEdgeY;
    if (!context.dc || (m_kind & kLineKinds) == 0) {
        return;
    }
    wxDCPenChanger pen(*context.dc, *wxRED_PEN);
    // For an X match the two points share their x, so the line is vertical: candidate (100, 50)
    // and dragged point (97, 80) give a line from (100, 50) to (100, 80).
    const graphics::CDoublePoint a =
        graphics::CTransformMatrix::transformPoint(context.matrix, m_candidatePoint);
    const graphics::CDoublePoint b =
        graphics::CTransformMatrix::transformPoint(context.matrix, m_snappedPoint);
    context.dc->DrawLine(int(a.x), int(a.y), int(b.x), int(b.y));
}

// ---- CDragInfos ----

CDragInfos::CDragInfos() = default;

CDragInfos::~CDragInfos() = default;

orvo::P<CDragInfos> makeDragInfos()
{
    return orvo::createObject<CDragInfos>();
}

// Bounds and rotation need no reset here, because the next addElement finds the list empty and
// starts both anew.
void CDragInfos::clearElements()
{
    m_elements.clear();
}

// Keeps the union of the bounding rectangles and a common rotation for the added elements. Null is
// ignored.
void CDragInfos::addElement(graphics::CGraphicElement* element)
{
    if (!element) {
        return;
    }
    if (m_elements.empty()) {
        m_bounds = element->getBoundingRect();
        m_rotation = element->getRotation();
    } else {
        m_bounds.unite(element->getBoundingRect());
        // One element that differs by 1e-4 or more sets the common rotation to 0. It stays 0
        // afterwards: rotations 30, 45, 30 give 30, then 0, then 0 again.
        if (std::fabs(element->getRotation() - m_rotation) >= 1e-4) {
            m_rotation = 0;
        }
    }
    m_elements.emplace_back(element);
    m_candidatesValid = false;
}

void CDragInfos::addGuideLine(CGuideLine* line)
{
    m_guideLines.emplace_back(line);
    m_candidatesValid = false;
}

// Removes the first entry for the line and returns at once, since erase invalidates the iterator.
// A line that was added twice keeps its second entry, and an unknown line leaves the candidates
// valid.
void CDragInfos::removeGuideLine(CGuideLine* line)
{
    for (auto it = m_guideLines.begin(); it != m_guideLines.end(); ++it) {
        if (it->get() == line) {
            m_guideLines.erase(it);
            m_candidatesValid = false;
            return;
        }
    }
}

void CDragInfos::setContainer(graphics::CGraphicContainer* container)
{
    m_container = container;
    m_candidatesValid = false;
}

void CDragInfos::setControls(CGraphicControls* controls)
{
    m_controls = controls;
    m_candidatesValid = false;
}

void CDragInfos::setIncludeSelected(bool include)
{
    m_includeSelected = include;
    m_candidatesValid = false;
}

// Judges the common rotation, so elements with mixed rotations are treated as having angle 0.
bool CDragInfos::hasOddRotation() const
{
    return !graphics::isRightAngle(m_rotation);
}

// Rebuilding on demand means that several changes in a row cost one rebuild. Methods that read
// m_candidates call this first.
void CDragInfos::ensureCandidates()
{
    if (!m_candidatesValid) {
        computeCandidates();
    }
}

std::int32_t CDragInfos::getCandidateCount()
{
    ensureCandidates();
    return std::int32_t(m_candidates.size());
}

CDragInfo* CDragInfos::getCandidate(std::int32_t index)
{
    ensureCandidates();
    // at() throws std::out_of_range for a bad index; a negative one becomes a huge unsigned value
    // and throws too. The list keeps its reference, so a caller that holds the raw pointer across
    // a rebuild needs its own.
    return m_candidates.at(index).get();
}

bool CDragInfos::hasCandidateOfKinds(std::uint32_t mask)
{
    ensureCandidates();
    for (const auto& candidate : m_candidates) {
        if ((candidate->getKind() & mask) != 0) {
            return true;
        }
    }
    return false;
}

// Appends without touching the valid flag. A candidate added while the list is invalid is lost,
// because computeCandidates clears the list first.
void CDragInfos::addCandidate(CDragInfo* candidate)
{
    m_candidates.emplace_back(candidate);
}

void CDragInfos::addCandidateAt(const graphics::CDoublePoint& point, std::uint32_t kind,
                                graphics::CGraphicElement* element, CGuideLine* line)
{
    orvo::P<CDragInfo> candidate = makeDragInfo();
    candidate->setPoint(point);
    candidate->setKind(kind);
    candidate->setElement(element);
    candidate->setGuideLine(line);
    addCandidate(candidate.get());
}

// Rebuilds the list from the page box, the container's elements, the controls and the guide lines.
// Most positions go in twice, once with an X kind and once with a Y kind, so that each axis can
// snap on its own.
void CDragInfos::computeCandidates()
{
    m_candidatesValid = true;
    m_candidates.clear();
    // The corners of a 9-point polygon that give candidates: top-left and
    // bottom-right.
    constexpr int kCorners[] = {0, 2};

    // Page candidates carry no element, as there is none to report in the result.
    if (m_container && m_container->hasContentBox()) {
        const graphics::CDoubleRect box = m_container->getContentBox();
        addCandidateAt(box.getCenter(), kDragPageCenterX, nullptr);
        addCandidateAt(box.getCenter(), kDragPageCenterY, nullptr);
        const graphics::CPolygon polygon = graphics::CPolygon::fromRect(box.x, box.y, box.width, box.height);
        for (int corner : kCorners) {
            addCandidateAt(polygon.getPoint(corner), kDragPageEdgeX, nullptr);
            addCandidateAt(polygon.getPoint(corner), kDragPageEdgeY, nullptr);
        }
    }

    if (m_container) {
        for (std::int32_t i = 0; i < m_container->getElementCount(); ++i) {
            const orvo::P<graphics::CGraphicElement> element = m_container->getElement(i);
            // Elements with this flag bit give no candidates unless setIncludeSelected(true) was
            // called.
            if (element->hasFlagBit1() && !m_includeSelected) {
                continue;
            }
            const graphics::CPolygon polygon = element->getBoundingPolygon();
            for (int corner : kCorners) {
                addCandidateAt(polygon.getPoint(corner), kDragElementEdgeX, element.get());
                addCandidateAt(polygon.getPoint(corner), kDragElementEdgeY, element.get());
            }
            const graphics::CDoublePoint centre = element->getBoundingRect().getCenter();
            addCandidateAt(centre, kDragElementCenterX, element.get());
            addCandidateAt(centre, kDragElementCenterY, element.get());
            if (element->getType() == graphics::kTypeShape) {
                const auto* shape = orvo::checkedCast<graphics::CGraphicShape>(element.get());
                if (shape->getShapeType() == graphics::CGraphicShape::kFreeForm) {
                    // Free-form shapes also offer their outline points, and these count as edges,
                    // so a match on one draws a hint line.
                    for (const graphics::CDoublePoint& point : shape->getFreeFormOutline()) {
                        addCandidateAt(point, kDragElementEdgeX, element.get());
                        addCandidateAt(point, kDragElementEdgeY, element.get());
                    }
                }
            }
        }
    }

    if (m_controls) {
        for (std::int32_t i = 0; i < m_controls->getElementCount(); ++i) {
            const orvo::P<graphics::CGraphicElement> control = m_controls->getElement(i);
            const graphics::CDoublePoint centre = control->getBoundingRect().getCenter();
            addCandidateAt(centre, kDragControlCenterX, nullptr);
            addCandidateAt(centre, kDragControlCenterY, nullptr);
            const graphics::CPolygon polygon = control->getBoundingPolygon();
            for (int corner : kCorners) {
                addCandidateAt(polygon.getPoint(corner), kDragControlEdgeX, nullptr);
                addCandidateAt(polygon.getPoint(corner), kDragControlEdgeY, nullptr);
            }
        }
    }

    // A guide line gives a candidate for one axis only: type 0 for Y, type 1 for X. Other types
    // give none.
    for (const auto& line : m_guideLines) {
        if (line->getType() == 0) {
            addCandidateAt(line->getPosition(), kDragGuideLineY, nullptr, line.get());
        } else if (line->getType() == 1) {
            addCandidateAt(line->getPosition(), kDragGuideLineX, nullptr, line.get());
        }
    }
}

// Compares one point with the candidates in the mask and updates the best distance, offset and
// results of the matching axis. The caller sets the starting values, which lets several calls
// compete for one result. With x = 100 and bestX = 4, a candidate at 103 gives offset 3, a second
// one at 103 is added beside it, and one at 98 clears both and gives offset -2.
bool CDragInfos::matchPoint(std::uint32_t mask, double x, double y, double& bestX, double& bestY,
                            double& offsetX, double& offsetY, DragResults& resultsX, DragResults& resultsY)
{
    ensureCandidates();
    bool matched = false;
    for (const auto& candidate : m_candidates) {
        const std::uint32_t kind = candidate->getKind();
        if ((kind & mask) == 0) {
            continue;
        }
        const bool onX = (kind & kDragMaskAxisX) != 0;
        const graphics::CDoublePoint point = candidate->getPoint();
        // Signed distance that the point must move to reach the candidate. A kind without an X bit
        // is handled as Y.
        const double u = onX ? point.x - x : point.y - y;
        double& best = onX ? bestX : bestY;
        double& offset = onX ? offsetX : offsetY;
        DragResults& results = onX ? resultsX : resultsY;
        // A tie moves the dragged point by the same amount as the results
        // already found.
        const bool tie = std::fabs(u - offset) < 1e-4;
        // Strictly less: a candidate exactly at the limit does not match, and one equally far on
        // the other side does not replace the first.
        const bool nearer = std::fabs(u) < best;
        if (!tie && !nearer) {
            continue;
        }
        if (!tie) {
            results.clear();
        }
        best = std::fabs(u);
        offset = u;
        orvo::P<CDragResult> result = makeDragResult();
        result->setKind(kind);
        result->setElement(candidate->getElement());
        result->setGuideLine(candidate->getGuideLine());
        result->setCandidatePoint(point);
        // Only the matched axis takes the candidate's coordinate; the other keeps that of the
        // dragged point.
        result->setSnappedPoint(onX ? graphics::CDoublePoint(point.x, y)
                                    : graphics::CDoublePoint(x, point.y));
        results.push_back(result);
        matched = true;
    }
    return matched;
}

namespace {

void appendResults(DragResults& results, const DragResults& x, const DragResults& y)
{
    results.insert(results.end(), x.begin(), x.end());
    results.insert(results.end(), y.begin(), y.end());
}

} // namespace

// Returns true if at least one axis matched. The offset of an axis without a match stays 0, so the
// caller can add both offsets without checking. X results come before Y results.
bool CDragInfos::alignPoint(std::uint32_t mask, double x, double y, double distance, double& offsetX,
                            double& offsetY, DragResults& results)
{
    results.clear();
    double bestX = distance;
    double bestY = distance;
    offsetX = 0;
    offsetY = 0;
    DragResults resultsX;
    DragResults resultsY;
    const bool matched = matchPoint(mask, x, y, bestX, bestY, offsetX, offsetY, resultsX, resultsY);
    appendResults(results, resultsX, resultsY);
    return matched;
}

bool CDragInfos::alignRect(std::uint32_t mask, const graphics::CDoubleRect& rect, double distance,
                           double& offsetX, double& offsetY, DragResults& results)
{
    results.clear();
    double bestX = distance;
    double bestY = distance;
    offsetX = 0;
    offsetY = 0;
    DragResults resultsX;
    DragResults resultsY;
    bool matched = false;
    // The three anchors share the best distances, so the nearest match among them decides the
    // offset for the whole rectangle. Anchors at x 10 and 60 with candidates at 12 and 62 both
    // need +2, and both results are kept.
    for (int anchor = 0; anchor < 3; ++anchor) {
        const graphics::CDoublePoint point = rect.getAnchor(anchor);
        matched |= matchPoint(mask, point.x, point.y, bestX, bestY, offsetX, offsetY, resultsX, resultsY);
    }
    appendResults(results, resultsX, resultsY);
    return matched;
}

// ---- CDragController ----

CDragController::CDragController(CGraphicControl* control, CDragInfos* dragInfos, double x, double y,
                                 const graphics::CTransformMatrix& viewTransform)
    : m_control(control), m_dragInfos(dragInfos)
{
    // The incoming point is in view coordinates and is taken back through the inverse transform.
    // At scale 2 without a shift, (200, 100) becomes (100, 50).
    m_startPoint = graphics::CTransformMatrix::transformPoint(
        graphics::CTransformMatrix::inverse(viewTransform), graphics::CDoublePoint(x, y));
}

CDragController::~CDragController() = default;

// By default a button press yields no operation and lets the drag go on; endDrag is written in
// either case so the caller never reads an unset value.
orvo::P<COperation> CDragController::onButtonDown(int, int, bool& endDrag)
{
    endDrag = false;
    return nullptr;
}

void CDragController::paintOverlay(graphics::CPaintContext&) {}

void CDragController::setLimitRect(const graphics::CDoubleRect& rect)
{
    // The flag tells a limit that was set from the rectangle's initial value.
    m_limitRect = rect;
    m_hasLimitRect = true;
}

// Each replacement works on the text returned by the one before, so one hint can hold several key
// placeholders.
wxString formatKeyHint(const wxString& text)
{
    wxString hint =
        graphics::formatPlaceholder(text, "ALTKEY", graphics::CSkinManager::formatImageMarkup("KEY_ALT"));
    hint = graphics::formatPlaceholder(hint, "CONTROLKEY",
                                       graphics::CSkinManager::formatImageMarkup("KEY_CONTROL"));
    return graphics::formatPlaceholder(hint, "SHIFTKEY",
                                       graphics::CSkinManager::formatImageMarkup("KEY_SHIFT"));
}

// Draws a red frame around the element's transformed bounds. Elements tagged "background" get
// none.
void paintSourceFrame(graphics::CPaintContext& context, graphics::CGraphicElement* element, bool truncate)
{
    if (!context.dc || !element || element->hasTag("background")) {
        return;
    }
    graphics::CDoubleRect rect =
        graphics::CTransformMatrix::transformRect(context.matrix, element->getBoundingRect());
    // Without truncate the rectangle is first widened to whole units; otherwise the conversion in
    // toWxRect deals with the fractions.
    if (!truncate) {
        rect = rect.toIntegralBounds();
    }
    wxDCPenChanger pen(*context.dc, wxPen(wxColour(255, 0, 0), 3, wxPENSTYLE_SOLID));
    // The transparent brush keeps the element visible inside the frame. Both changers put the old
    // pen and brush back when they go out of scope.
    wxDCBrushChanger brush(*context.dc, *wxTRANSPARENT_BRUSH);
    context.dc->DrawRectangle(rect.toWxRect());
}

} // namespace graphics::components
