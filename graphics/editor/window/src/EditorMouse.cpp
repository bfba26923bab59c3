// The editor's mouse and keys: clicks on elements and controls, the drags
// from beginDrag to endDrag, the auto-scroll tick, tool tips and cursors.

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicElement.h"
#include "graphics/GraphicsFunctions.h"
#include "graphics/SkinManager.h"
#include "graphics/components/DragMoveController.h"
#include "graphics/components/Editor.h"
#include "graphics/components/GraphicHandles.h"
#include "wxutil/StringLocalizer.h"

#include <wx/menu.h>
#include <wx/scrolbar.h>
#include <wx/tooltip.h>

#include <cmath>

namespace graphics::components {

// ---- drags ----

void CEditor::beginDrag(CDragController* controller, int x, int y)
{
    (void)x;
    (void)y;
    // Only one drag runs at a time. The old one is cancelled even when the new controller is null,
    // so a null controller just ends the current drag.
    if (m_dragController) {
        endDrag(true);
    }
    if (!controller) {
        return;
    }
    // The ticks drive autoScrollTick, which can go on scrolling while the mouse rests on a hint
    // and sends no motion events.
    m_dragTimer->Start(kDragInterval);
    SetFocus();
    // Capture brings the moves and the button release here even outside the window. wxWidgets
    // stacks nested captures, so a second one would need a second release; endDrag makes only one.
    if (!HasCapture()) {
        CaptureMouse();
    }
    m_dragController = controller;
    // The limit is set before begin, so the controller knows it from its first step on.
    if (m_hasCropRect) {
        controller->setLimitRect(m_cropRect);
    }
    controller->begin();
    controller->updateHandles();
    setStatusText(controller->getStatusHint());
    Refresh(false);
    if (m_listener) {
        m_listener->onDragStarted();
    }
    // Layers with extraFlag stay hidden for the length of the drag. Only those visible now are
    // noted, so a layer that was hidden before remains hidden afterwards.
    m_hiddenLayers.clear();
    for (std::int32_t i = 0; i < getLayerCount(); ++i) {
        const Layer& layer = getLayer(i);
        if (layer.extraFlag && layer.visible) {
            m_hiddenLayers.push_back(i);
            setLayerVisible(i, false);
        }
    }
}

void CEditor::showAllLayersAfterDrag()
{
    for (std::int32_t index : m_hiddenLayers) {
        // The layers may have become fewer since the indexes were noted, for instance through the
        // operation that endDrag runs first.
        if (index < getLayerCount()) {
            setLayerVisible(index, true);
        }
    }
    m_hiddenLayers.clear();
}

// Ends a drag in a fixed order: stop the input, detach the controller, cancel or finish it, then
// rebuild the handles and show the layers again. It may be called with no drag running; the
// cleanup still happens.
void CEditor::endDrag(bool cancel)
{
    if (m_dragTimer) {
        m_dragTimer->Stop();
    }
    // Otherwise the next drag would start its auto-scroll at the speed this one reached.
    m_scrollSpeeds.fill(0);
    setStatusText(wxString());
    // When the capture was lost, it is gone already, and wxWidgets does not allow releasing a
    // mouse that is not captured.
    if (HasCapture()) {
        ReleaseMouse();
    }
    // The local pointer keeps the controller alive once the member is cleared.
    if (orvo::P<CDragController> controller = m_dragController) {
        // Cleared first: an operation's refresh must not paint the drag.
        m_dragController = nullptr;
        if (cancel) {
            controller->cancel();
        } else {
            controller->finish();
            // Asked for only after finish. No operation means that the drag has nothing to
            // execute; a cancelled drag is not asked at all.
            if (orvo::P<COperation> operation = controller->getOperation()) {
                executeOperation(operation);
            }
        }
    }
    releaseDragState();
    layoutHandles();
    Refresh(false);
    showAllLayersAfterDrag();
}

// Advances the drag by one step. The mouse position is polled rather than taken from an event,
// because timer ticks and key presses lead here too.
void CEditor::feedDrag()
{
    if (!m_dragController) {
        return;
    }
    const wxPoint p = ScreenToClient(getMousePosition());
    // A second reference, so the controller survives if its own step ends or replaces the drag.
    // The comparison further down then notices the change.
    orvo::P<CDragController> controller = m_dragController;
    // With the mouse at rest the step is skipped, but the hint below is still renewed; that is how
    // a modifier key pressed without moving gets its hint.
    if (p != controller->getLastPosition()) {
        if (controller->drag(p.x, p.y, getTransform())) {
            layoutHandles();
            refreshDragFrame();
        }
    }
    // The hint reads the modifier keys from the display: only for a shown line.
    if (m_dragController == controller && getShowStatusLine()) {
        setStatusText(controller->getStatusHint());
    }
}

// The kinds are 0 left, 1 up, 2 right and 3 down, as in getScrollHintRect. A hidden or disabled
// bar, like a kind out of range, cannot scroll.
bool CEditor::canScrollTowards(int kind) const
{
    const wxScrollBar* bar = (kind == 0 || kind == 2) ? getHorizontalBar() : getVerticalBar();
    if (kind < 0 || kind > 3 || !bar || !bar->IsShown() || !bar->IsEnabled()) {
        return false;
    }
    if (kind < 2) {
        return bar->GetThumbPosition() > kScrollEndMargin;
    }
    // The thumb's far edge counts here, not its start. With a range of 1000 and a thumb of 200 the
    // end lies at position 800, so scrolling stops kScrollEndMargin before 800.
    return bar->GetThumbPosition() + bar->GetThumbSize() < bar->GetRange() - kScrollEndMargin;
}

void CEditor::onDragTimer(wxTimerEvent&)
{
    autoScrollTick();
}

// Checks the four hint zones on every tick and scrolls towards each one that holds the mouse. Each
// direction has its own speed, which grows while the mouse stays in the zone.
void CEditor::autoScrollTick()
{
    if (!hasViewFlag(kOptionAutoScroll)) {
        return;
    }
    const wxPoint mouse = ScreenToClient(getMousePosition());
    for (int d = 0; d < 4; ++d) {
        const graphics::CDoubleRect zone = getScrollHintRect(d);
        const bool inside = mouse.x >= zone.x && mouse.x < zone.x + zone.width && mouse.y >= zone.y &&
                            mouse.y < zone.y + zone.height;
        double& speed = m_scrollSpeeds[std::size_t(d)];
        // Leaving the zone or reaching the end drops the speed to 0, so the next entry starts
        // slowly again.
        if (!canScrollTowards(d) || !inside) {
            speed = 0;
            continue;
        }
        // One step is added per tick up to the maximum: the first tick moves the thumb by one
        // kScrollStep, the second by two, and so on.
        speed = std::min(speed + kScrollStep, kMaxScrollSpeed);
        wxScrollBar* bar = (d == 0 || d == 2) ? getHorizontalBar() : getVerticalBar();
        const double moved = d < 2 ? bar->GetThumbPosition() - speed : bar->GetThumbPosition() + speed;
        bar->SetThumbPosition(int(moved));
        // SetThumbPosition sends no event, so one is built and passed straight to onScroll. The
        // position is read back from the bar, which may have limited it.
        wxScrollEvent scroll(wxEVT_SCROLL_THUMBTRACK, bar->GetId(), bar->GetThumbPosition(),
                             (d == 0 || d == 2) ? wxHORIZONTAL : wxVERTICAL);
        onScroll(scroll);
        layoutView();
        feedDrag();
        // The snapshot shows the view as it was before scrolling. Dropping it makes the next drag
        // frame take a new one, and clearing the sync flag makes refreshDragFrame repaint the
        // whole window.
        m_dragBackground.reset();
        m_dragBackgroundArea = graphics::CDoubleRect();
        m_dragWindowSynced = false;
    }
}

// Places the arrow at the middle of its edge. For a view area of 800 by 600 at the origin and a
// picture of 32 by 32, the corners are (0, 284), (384, 0), (768, 284) and (384, 568) for kinds 0
// to 3.
graphics::CDoubleRect CEditor::getScrollHintRect(int kind) const
{
    if (kind < 0 || kind > 3) {
        return graphics::CDoubleRect();
    }
    const wxBitmap* bitmap = graphics::CSkinManager::getInstance()->getHandleBitmap(kind);
    // A missing picture gives a size of 0. No mouse position lies inside such a zone, so there is
    // no auto-scroll in that direction.
    const int w = bitmap && bitmap->IsOk() ? bitmap->GetWidth() : 0;
    const int h = bitmap && bitmap->IsOk() ? bitmap->GetHeight() : 0;
    graphics::CDoubleRect a = getViewArea(false);
    // The status line takes room only while it has text; the lower arrow then moves up above it
    // and the side arrows move up by half as much.
    if (getShowStatusLine() && !getStatusText().empty()) {
        a.height -= kStatusLineHeight;
    }
    const int mx = int(a.x + a.width / 2);
    const int my = int(a.y + a.height / 2);
    switch (kind) {
    case 0:
        return graphics::CDoubleRect(a.x, my - h / 2, w, h);
    case 1:
        return graphics::CDoubleRect(mx - w / 2, a.y, w, h);
    case 2:
        return graphics::CDoubleRect(a.x + a.width - w, my - h / 2, w, h);
    default:
        return graphics::CDoubleRect(mx - w / 2, a.y + a.height - h, w, h);
    }
}

// ---- mouse hooks ----

void CEditor::onMouseMotion(wxMouseEvent& event)
{
    const int x = event.GetX();
    const int y = event.GetY();
    const int s = getRulerSize();
    // Exactly one coordinate may lie within the ruler's width. With s = 20, (100, 5) is in the top
    // ruler and (5, 100) in the left one, while the corner at (5, 5) belongs to neither.
    const bool inRuler = getShowRulers() && x >= 0 && y >= 0 && ((s < y && x < s) || (s < x && y < s));
    auto* guide = dynamic_cast<CGuideLineDragController*>(m_dragController.get());
    if (inRuler) {
        const std::int32_t type = x >= s ? 1 : 0;
        // Entering a ruler starts a guide drag without a button being pressed. Crossing to the
        // other ruler changes the type, so a new drag begins and beginDrag cancels the old one.
        if (!guide || guide->getType() != type) {
            orvo::P<CDragInfos> infos = createSelectionDragInfos();
            orvo::P<CGuideLineDragController> controller =
                makeGuideLineDragController(nullptr, infos.get(), x, y, getTransform(), type);
            beginDrag(controller.get(), x, y);
        }
        feedDrag();
    } else {
        if (m_dragController) {
            feedDrag();
        }
        // Leaving the ruler finishes the guide drag instead of cancelling it. The pointer is only
        // compared here, since the step just above may already have ended that drag.
        if (guide && m_dragController.get() == guide) {
            endDrag(false);
        }
    }
    CView::onMouseMotion(event);
}

void CEditor::onElementMouseMove(wxMouseEvent& event, graphics::CGraphicElement* item)
{
    orvo::P<graphics::CGraphicDocument> document = getDocument();
    if (!m_dragController && event.LeftIsDown() && !m_selection.empty() && !m_locked && item &&
        !dynamic_cast<CGraphicControl*>(item) && document && document->indexOf(item) >= 0 &&
        item->isSelectable()) {
        // The drag takes in the whole selection, not just the element under the mouse.
        orvo::P<CDragInfos> infos = createSelectionDragInfos();
        orvo::P<CDragMoveController> controller = makeDragMoveController(
            getMoveResizeHandle(4), infos.get(), event.GetX(), event.GetY(), getTransform());
        beginDrag(controller.get(), event.GetX(), event.GetY());
    }
    wxString text;
    // A running drag supplies its own text and takes precedence over the tool tip option. Without
    // a drag, controls show their hint even if that option is off.
    if (m_dragController) {
        text = m_dragController->getToolTip();
    } else if (hasViewFlag(kOptionToolTips) || dynamic_cast<CGraphicControl*>(item)) {
        // Over empty space the tip describes the content's box; over an element it is the
        // element's hint.
        if (!item && document) {
            const graphics::CDoubleRect box = document->getContentBox();
            text = wxutil::localizeToWxString("graphics.CEditor.Size",
                                              "Content: %XPOS% , %YPOS% %WIDTH% x %HEIGHT%");
            text.Replace("%XPOS%", graphics::formatLength(box.x, true, 1, 2));
            text.Replace("%YPOS%", graphics::formatLength(box.y, true, 1, 2));
            text.Replace("%WIDTH%", graphics::formatLength(box.width, true, 1, 2));
            text.Replace("%HEIGHT%", graphics::formatLength(box.height, true, 1, 2));
        } else if (item) {
            text = item->getHint();
        }
    }
    updateToolTip(text);
}

void CEditor::updateToolTip(const wxString& text)
{
    // wxToolTip::Enable is global and SetDelay does nothing on GTK3: only the
    // text changes.
    wxToolTip* tip = GetToolTip();
    if (!tip) {
        SetToolTip(new wxToolTip(text));
        return;
    }
    // Called on every mouse move, so an unchanged text is not set again. The comparison ignores
    // case: texts that differ only in capitals count as equal.
    if (tip->GetTip().CmpNoCase(text) != 0) {
        tip->SetTip(text);
    }
}

void CEditor::onMouseDown(wxMouseEvent& event)
{
    if (!m_dragController) {
        CView::onMouseDown(event);
        return;
    }
    bool end = false;
    // The controller sets end to stop the drag and may return an operation as well. The drag is
    // dismissed first and the operation runs afterwards, so its refresh does not paint a drag; our
    // pointer keeps the operation alive.
    orvo::P<COperation> operation = m_dragController->onButtonDown(event.GetX(), event.GetY(), end);
    if (end) {
        endDrag(true);
    }
    if (operation) {
        executeOperation(operation);
    }
}

void CEditor::onMouseUp(wxMouseEvent& event)
{
    // The drag is finished, and its operation executed, before the base view sees the button
    // release.
    if (m_dragController) {
        endDrag(false);
    }
    CView::onMouseUp(event);
}

void CEditor::onMouseLeave(wxMouseEvent& event)
{
    CView::onMouseLeave(event);
    if (m_dragController && m_dragController->cancelOnLeave()) {
        endDrag(true);
    }
}

void CEditor::onCaptureLost(wxMouseCaptureLostEvent&)
{
    // The system has already taken the mouse away, so no button release will come to end the drag;
    // it is cancelled, not finished.
    endDrag(true);
}

void CEditor::onKeyDown(wxKeyEvent& event)
{
    // A key press can change the modifiers, so the drag is fed again to renew its hint even if the
    // mouse has not moved.
    if (m_dragController) {
        feedDrag();
        return;
    }
    // Consumed: the accelerators came first.
    (void)event;
}

void CEditor::onKeyConsumed(wxKeyEvent&) {}

void CEditor::updateCursor(graphics::CGraphicElement* item)
{
    if (!m_dragController) {
        CView::updateCursor(item);
        return;
    }
    const std::int32_t cursor = m_dragController->getCursor();
    // A negative number asks for the standard cursor; the others are looked up in the skin.
    if (cursor < 0) {
        SetCursor(*wxSTANDARD_CURSOR);
    } else {
        SetCursor(graphics::CSkinManager::getInstance()->getCursor(cursor));
    }
}

// ---- clicks ----

void CEditor::onElementMouseDown(wxMouseEvent& event, graphics::CGraphicElement* hit)
{
    const int x = event.GetX();
    const int y = event.GetY();
    auto* control = dynamic_cast<CGraphicControl*>(hit);
    // At most one of control and element is set from here on; both are null for a click on empty
    // space.
    graphics::CGraphicElement* element = control ? nullptr : hit;
    orvo::P<graphics::CGraphicDocument> document = getDocument();
    const bool inDocument = element && document && document->indexOf(element) >= 0;
    SetFocus();
    const bool right = event.RightDown() || event.GetButton() == wxMOUSE_BTN_RIGHT;
    // Everything but a right press outside a drag is handled here. A right press during a drag
    // therefore takes this path and opens no menu.
    if (!(right && !m_dragController)) {
        if (control && (control->getFlags() & kFlagClickable) != 0) {
            control->onClick(this);
            if (control->getCommandId() >= 0) {
                fireControlHub(control, control->getCommandId());
            }
            updateCursor(control);
        }
        if (!m_locked) {
            if (control && control->hasFlagBit3() && !m_dragController) {
                orvo::P<CDragInfos> infos = createSelectionDragInfos();
                orvo::P<CDragController> controller =
                    control->createDragController(infos.get(), x, y, getTransform());
                // A control may decline by giving no controller; the press then counts as a click
                // only.
                if (controller) {
                    beginDrag(controller.get(), x, y);
                }
            }
            if (inDocument && hasViewFlag(kOptionSelectByClick) && element->isSelectable()) {
                const bool ctrl = event.ControlDown();
                const bool shift = event.ShiftDown();
                // A plain click on one of several selected elements reduces the selection to it
                // and its group. Clicking the sole selected element changes nothing, and Ctrl on a
                // selected element leaves the selection as it is.
                if (!isSelected(element) || (m_selection.size() > 1 && !ctrl)) {
                    // With Ctrl or Shift the old selection is kept and the clicked element is
                    // added to it.
                    if (!ctrl && !shift) {
                        clearSelection(true);
                    }
                    selectWithGroups(element, true);
                    fireSelectionHub();
                    Refresh(false);
                }
            }
        }
        if (!hit && !m_selection.empty() && hasViewFlag(kOptionSelectByClick)) {
            clearSelection(true);
            fireSelectionHub();
        }
        return;
    }
    wxMenu menu;
    // An element not yet selected becomes the selection before the menu is built, so the menu
    // applies to what was clicked. A right click on a selected element keeps a multiple selection
    // together.
    if (inDocument && element->isSelectable() && !isSelected(element) && hasViewFlag(kOptionSelectByClick) &&
        !m_locked) {
        clearSelection(false);
        selectWithGroups(element, true);
        Refresh(false);
    }
    if (hasViewFlag(kOptionContextMenu)) {
        showContextMenu(&menu, x, y, true);
    }
    // The control's own entry is added only while nothing is selected, and needs both a command
    // and a label.
    if (control && m_selection.empty() && (control->getFlags() & kFlagContextEntry) != 0 &&
        control->getCommandId() >= 0 && !control->getLabel().empty()) {
        menu.Append(kIdControlEntry, control->getLabel());
        // Remembered because the menu event carries only kIdControlEntry, not the control it was
        // made for.
        m_menuControl = control;
    }
    // The popup runs its own event handling until it closes, so another press could arrive
    // meanwhile; the flag keeps a second menu from opening inside it. An empty menu is not shown.
    if (menu.GetMenuItemCount() > 0 && !m_menuShowing) {
        m_menuShowing = true;
        popupMenu(&menu, x, y);
        m_menuShowing = false;
    }
}

void CEditor::onElementDoubleClick(wxMouseEvent&, graphics::CGraphicElement* item)
{
    if (item && item->isSelectable() && item->isDoubleClickEditable() && !m_locked) {
        // If the element is already the only one selected, editing starts without a needless
        // selection change.
        if (!isSelected(item) || m_selection.size() != 1) {
            clearSelection(false);
            select(item, true);
            fireSelectionHub();
        }
        editSelection();
    }
}

void CEditor::popupMenu(wxMenu* menu, int x, int y)
{
    // Returns only when the menu has closed, which is why the caller can keep its menu on the
    // stack.
    PopupMenu(menu, x, y);
}

} // namespace graphics::components
