// The editor's work on its selection: the handles, the drag infos, copying,
// the animation and transparent-hit switches, zooming to the selection.

#include "graphics/Clipboard.h"
#include "graphics/GraphicContainer.h"
#include "graphics/GraphicElement.h"
#include "graphics/animation/AnimationElement.h"
#include "graphics/components/Editor.h"
#include "graphics/components/GraphicHandles.h"
#include "graphics/components/Operation.h"
#include "wxutil/StringLocalizer.h"

#include <wx/dcclient.h>

#include <cmath>

namespace graphics::components {

namespace {

// The cast gives null for a null element and for one that does not implement the animation
// interface, so callers test the result before using it.
graphics::animation::IAnimationElement* asAnimation(graphics::CGraphicElement* element)
{
    return dynamic_cast<graphics::animation::IAnimationElement*>(element);
}

// One element with one of the bits is enough, so a combined mask works as an "or". An empty
// selection gives false, which makes both selectionLacksFlag methods answer true when nothing is
// selected.
bool selectionHasFlag(const std::vector<orvo::P<graphics::CGraphicElement>>& selection, std::uint32_t bits)
{
    for (const auto& element : selection) {
        if ((element->getFlags() & bits) != 0) {
            return true;
        }
    }
    return false;
}

} // namespace

void CEditor::addSelectionTo(COperationElement* operation) const
{
    if (!operation) {
        return;
    }
    for (const auto& element : m_selection) {
        operation->addElement(element.get());
    }
}

bool CEditor::selectionLacksFlag200() const
{
    return !selectionHasFlag(m_selection, kFlagNoRotate);
}

bool CEditor::selectionLacksFlag400() const
{
    return !selectionHasFlag(m_selection, kFlagNoFlip);
}

// The union starts from the first element's rectangle, not from a default one, so that an empty
// rectangle at the origin cannot stretch the result.
graphics::CDoubleRect CEditor::getSelectionBounds() const
{
    if (m_selection.empty()) {
        return graphics::CDoubleRect();
    }
    graphics::CDoubleRect bounds = m_selection.front()->getBoundingRect();
    for (std::size_t i = 1; i < m_selection.size(); ++i) {
        bounds.unite(m_selection[i]->getBoundingRect());
    }
    return bounds;
}

// Takes a fresh snapshot of the selection, controls and guide lines on each call. Infos obtained
// earlier do not pick up elements selected later.
orvo::P<CDragInfos> CEditor::createSelectionDragInfos()
{
    orvo::P<CDragInfos> infos = makeDragInfos();
    infos->setContainer(getDocument().get());
    infos->setControls(m_controls.get());
    for (const auto& element : m_selection) {
        infos->addElement(element.get());
    }
    for (const auto& line : m_guideLines) {
        infos->addGuideLine(line.get());
    }
    return infos;
}

// Null has two meanings here: the index lies outside 0 to 8, or rebuildHandles left that slot
// empty for the current selection.
CGraphicHandleMoveResize* CEditor::getMoveResizeHandle(std::int32_t index) const
{
    return (index >= 0 && index < 9) ? m_moveResizeHandles[std::size_t(index)].get() : nullptr;
}

CGraphicHandleAnimation* CEditor::getAnimationHandle() const
{
    return m_animationHandles.empty() ? nullptr : m_animationHandles.front().get();
}

// The control is merely stored here. It enters the handle layer at the next rebuildHandles, which
// adds these controls ahead of the other handles.
void CEditor::addExtraHandle(CGraphicControl* control)
{
    if (control) {
        m_extraHandles.emplace_back(control);
    }
}

void CEditor::rebuildHandles()
{
    // The control container is made and added as a layer on the first call; later calls reuse it,
    // so the layer is not added twice.
    if (!m_handleControls) {
        m_handleControls = CGraphicControls::create();
        addEditorControlsLayer(1, m_handleControls.get(), false);
    }
    m_handleControls->clear();
    for (const auto& control : m_extraHandles) {
        m_handleControls->addControl(control.get());
    }
    // Stays null unless exactly one element is selected and that element really has an animation.
    // It decides both on slot 4 and on the animation handle below.
    graphics::animation::IAnimationElement* single = nullptr;
    if (m_selection.size() == 1) {
        single = asAnimation(m_selection.front().get());
        if (single && !single->hasAnimation()) {
            single = nullptr;
        }
    }
    // Either flag on a single element restricts the handles of the whole selection.
    const bool restricted = selectionHasFlag(m_selection, kFlagRestricted | kFlagRestrictedHandles);
    for (std::size_t i = 0; i < m_moveResizeHandles.size(); ++i) {
        // A slot without a handle must be null, because layoutHandles skips null slots. One
        // restricted element without an animation keeps slots 0 to 4; with an animation it keeps 0
        // to 3.
        if (m_selection.empty() || (i == 4 && single) || (i >= 5 && restricted)) {
            m_moveResizeHandles[i] = nullptr;
            continue;
        }
        orvo::P<CGraphicHandleMoveResize> handle = makeGraphicHandleMoveResize();
        handle->setIndex(std::int32_t(i));
        m_moveResizeHandles[i] = handle;
        m_handleControls->addControl(handle.get());
    }
    // Cleared before the test, so that a handle from the previous selection does not survive when
    // the option is off or an element forbids rotation.
    m_rotateHandle = nullptr;
    if (hasViewFlag(kOptionRotateHandle) && !m_selection.empty() && selectionLacksFlag200()) {
        m_rotateHandle = makeGraphicHandleRotate();
        m_handleControls->addControl(m_rotateHandle.get());
    }
    m_animationHandles.clear();
    if (single) {
        orvo::P<CGraphicHandleAnimation> handle = makeGraphicHandleAnimation(single);
        m_animationHandles.push_back(handle);
        m_handleControls->addControl(handle.get());
    }
    // The new handles have no position yet, so this must follow their creation.
    layoutHandles();
}

void CEditor::layoutHandles()
{
    // Stays null for an empty selection, and the extra handles below are then updated with that
    // null.
    orvo::P<CDragInfos> infos;
    if (m_selection.empty()) {
        m_handleRect = graphics::CDoubleRect();
    } else {
        infos = createSelectionDragInfos();
        const double rotation = infos->getRotation();
        const graphics::CDoubleRect bounds = infos->getBounds();
        const bool odd = infos->hasOddRotation();
        const graphics::CPolygon points =
            graphics::CPolygon::fromRect(bounds.x, bounds.y, bounds.width, bounds.height);
        const graphics::CDoublePoint centre = bounds.getCenter();
        for (std::size_t i = 0; i < m_moveResizeHandles.size(); ++i) {
            if (CGraphicHandleMoveResize* handle = m_moveResizeHandles[i].get()) {
                // Set in both directions, because the handles outlive a layout: one hidden for an
                // odd rotation must reappear when the rotation changes back.
                handle->setVisible(!odd || i <= 4);
                // Slot i sits on polygon point i, so the point order of fromRect decides where
                // each handle index appears.
                handle->setCenter(points.getPoint(int(i)));
            }
        }
        m_handleRect = bounds;
        if (m_rotateHandle) {
            const double m = std::min(bounds.width, bounds.height);
            // The distance is about 0.424 of the shorter side. For bounds of 200 by 100 it is
            // 42.4, so at rotation 0 the handle's top left lies 42.4 to the right of the centre.
            const double r = 0.6 * m * std::sqrt(2.0) / 2;
            const double t = graphics::degreesToRadians(rotation);
            m_rotateHandle->setTopLeft(
                graphics::CDoublePoint(centre.x + r * std::cos(t), centre.y + r * std::sin(t)));
            m_rotateHandle->setLinePoint(centre);
            m_rotateHandle->setVisible(true);
        }
        if (m_dragController) {
            m_dragController->updateHandles();
        }
    }
    // Without extra or animation handles nothing needs the paint context, so none is built.
    if (m_extraHandles.empty() && m_animationHandles.empty()) {
        return;
    }
    const wxSize client = GetClientSize();
    wxClientDC dc(this);
    graphics::CPaintContext context(&dc, getDocument().get());
    context.targetRect = graphics::CDoubleRect::fromIntegers(0, 0, client.GetWidth(), client.GetHeight());
    context.visibleRect = getViewArea(true);
    getViewParams(context);
    for (const auto& control : m_extraHandles) {
        // Extra controls need not be handles; those of another kind keep the position they have.
        if (auto* handle = dynamic_cast<CGraphicHandle*>(control.get())) {
            handle->updateFromDragInfos(context, infos.get());
        }
    }
    for (const auto& handle : m_animationHandles) {
        handle->updateFromDragInfos(context, infos.get());
    }
}

// With the flag set, existing handles are placed again but none is created or dropped. A change of
// selection needs rebuildHandles.
void CEditor::refreshHandles(bool rebuild)
{
    if (rebuild) {
        layoutHandles();
    }
    Refresh(false);
}

void CEditor::zoomToFit()
{
    zoomAt(1.0);
    setVisibleDocumentRect(getSelectionBounds());
}

void CEditor::setControls(CGraphicControls* controls)
{
    m_controls = controls;
}

orvo::P<graphics::CGraphicDocument> CEditor::createCompositeDocument()
{
    orvo::P<graphics::CGraphicDocument> composite = graphics::CGraphicDocument::create();
    for (std::int32_t i = 0; i < getLayerCount(); ++i) {
        const Layer& layer = getLayer(i);
        // Layers with a negative level go in before the document's own elements, so they come
        // first in the composite. Without a document the result holds just these layers.
        if (layer.visible && layer.level < 0 && layer.container) {
            composite->addElementsFrom(*layer.container);
        }
    }
    if (orvo::P<graphics::CGraphicDocument> document = getDocument()) {
        composite->setContentBox(document->getContentBox());
        composite->addElementsFrom(*document);
    }
    return composite;
}

void CEditor::copySelection()
{
    orvo::P<graphics::CGraphicDocument> copy = graphics::CGraphicDocument::create();
    for (const auto& element : m_selection) {
        copy->addElement(element);
    }
    graphics::CClipboard::getInstance()->copy(*copy);
}

void CEditor::playAnimation()
{
    if (!m_selection.empty()) {
        if (auto* animation = asAnimation(m_selection.front().get())) {
            animation->play();
        }
    }
}

void CEditor::stopAnimation()
{
    if (!m_selection.empty()) {
        if (auto* animation = asAnimation(m_selection.front().get())) {
            animation->stop();
        }
    }
}

void CEditor::toggleTransparentHit()
{
    if (!m_selection.empty()) {
        // Read before the loop, which changes this very element. The first element decides for
        // all: if it has the tag and the second does not, both end without it.
        const bool had = m_selection.front()->hasTag("transparent-hit");
        for (const auto& element : m_selection) {
            if (had) {
                element->removeTag("transparent-hit");
            } else {
                element->addTag("transparent-hit");
            }
            element->setModified(true);
        }
        fireModifiedHub();
    }
    Refresh(true);
}

void CEditor::paint(wxDC& dc)
{
    CView::paint(dc);
    CTimer* timer = getAnimationTimer();
    orvo::P<graphics::CGraphicDocument> document = getDocument();
    // A running timer is left alone, since starting it again on each paint could keep putting off
    // its next tick.
    if (!timer || timer->IsRunning() || !document) {
        return;
    }
    for (std::int32_t i = 0; i < document->getElementCount(); ++i) {
        auto* animation = asAnimation(document->getElement(i).get());
        if (animation && animation->isPlaying()) {
            // One playing element is enough to need the timer, so the search ends here.
            timer->Start(kAnimationInterval);
            return;
        }
    }
}

} // namespace graphics::components
