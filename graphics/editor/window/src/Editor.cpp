/*
 * Implements the editing window on top of CView: the selection, the operation history, the guide
 * lines and the notices to hubs and listener. An edit passes through executeOperation(), where the
 * listener may refuse it before the history takes it; undo() and redo() follow the same path and
 * then drop the selection. The selection lives in m_selection and is mirrored in a flag on each
 * selected element, so both have to change together. init() creates the history and the hubs and
 * must run once the window exists, before documents or operations are used.
 */
#include "graphics/components/Editor.h"

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicElement.h"
#include "graphics/animation/AnimationElement.h"
#include "graphics/components/GraphicHandles.h"
#include "graphics/components/Operation.h"

#include <wx/menu.h>
#include <wx/tooltip.h>

#include <algorithm>
#include <cmath>

namespace graphics::components {

namespace {

// Null means that the real pointer is read.
MousePositionSource g_mousePositionSource = nullptr;

} // namespace

// Hands back the source it replaces, so that a caller can reinstall it afterwards; null returns to
// the real pointer.
MousePositionSource setMousePositionSource(MousePositionSource source)
{
    const MousePositionSource previous = g_mousePositionSource;
    g_mousePositionSource = source;
    return previous;
}

wxPoint getMousePosition()
{
    return g_mousePositionSource ? g_mousePositionSource() : wxGetMousePosition();
}

wxIMPLEMENT_DYNAMIC_CLASS(CEditor, CView);

// Creates no window and does not call init(). A caller has to run create() and then init(), as the
// XRC handler below does.
CEditor::CEditor() = default;

CEditor::CEditor(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style)
    : CView(parent, id, position, size, style)
{
    init();
}

CEditor::~CEditor()
{
    // Nothing may tick into a half-destroyed window.
    if (m_dragTimer) {
        m_dragTimer->Stop();
    }
    if (CTimer* timer = getAnimationTimer()) {
        timer->Stop();
    }
    // wxWidgets does not allow a window to be destroyed while it holds the mouse capture.
    if (HasCapture()) {
        ReleaseMouse();
    }
    // cancel() has to come before releaseDragState(), which drops the controller and with it the
    // means to put the elements back.
    if (m_dragController) {
        m_dragController->cancel();
    }
    releaseDragState();
    stopAnimations();
    // Operations may look at the editor while they are released.
    if (m_history) {
        m_history->clear();
    }
    SetToolTip(nullptr);
}

// Sets the starting state and may run again. A later call replaces the history and all hubs, so
// whoever registered with an old hub hears nothing more from this editor.
void CEditor::init()
{
    ++m_initCount;
    m_listener = nullptr;
    m_scrollSpeeds.fill(0);
    // Replacing the pointer destroys an earlier timer, which also stops it; the new one reports to
    // this window under kIdDragTimer.
    m_dragTimer = std::make_unique<wxTimer>(this, kIdDragTimer);
    setViewFlags(0x1ffffff);
    setShowStatusLine(true);
    m_menuShowing = false;
    releaseDragState();
    m_hasCropRect = false;
    m_locked = false;
    m_handleControls = nullptr;
    m_paintMode = 1;
    // GTK may make no tip for an empty text: the tip object exists from here
    // on and only its text changes.
    SetToolTip(new wxToolTip(wxString()));
    m_editedHub = createNotifyEventHub();
    m_historyHub = createNotifyEventHub();
    m_selectionHub = createNotifyEventHub();
    m_structureHub = createNotifyEventHub();
    m_modifiedHub = createNotifyEventHub();
    m_elementAddedHub = createNotifyEventHub();
    m_controlHub = createNotifyEventHub();
    graphics::CGradient background;
    background.start = wxColour(218, 235, 253);
    background.end = wxColour(173, 206, 237);
    background.ok = true;
    background.direction = 1;
    setBackground(background);
    m_history = createOperationHistory();
    m_dragController = nullptr;
    // Bind() adds a handler with each call, so a second binding would run every arrange command
    // twice.
    if (m_initCount == 1) {
        Bind(wxEVT_MENU, &CEditor::onArrangeCommand, this, kIdArrangeFirst, kIdArrangeLast);
    }
    installAccelerators();
}

// Only lets go of the drag's objects and resets the marks; it does not undo anything. To get the
// elements back, call the controller's cancel() first.
void CEditor::releaseDragState()
{
    m_dragController = nullptr;
    m_dragBackground.reset();
    m_dragGhost.reset();
    m_draggedElements = nullptr;
    m_dragBackgroundValid = false;
    m_dragPainted.Clear();
    m_dragWindowSynced = false;
}

// ---- document ----

void CEditor::setDocument(graphics::CGraphicDocument* document)
{
    // The drag, the history and the selection go while the base still holds the old document:
    // clearSelection() asks getDocument() for the animations to stop.
    endDrag(true);
    m_history->clear();
    clearSelection(true);
    CView::setDocument(document);
    if (document) {
        // The selection is empty now, so no element of the new document may carry the selected
        // flag, whatever state it arrives in.
        for (std::int32_t i = 0; i < document->getElementCount(); ++i) {
            document->getElement(i)->setFlagBit1(false);
        }
    }
    fireHistoryHub();
    fireSelectionHub();
    rebuildHandles();
    layoutHandles();
}

void CEditor::setDocumentWithTransition(graphics::CGraphicDocument* document,
                                        graphics::CTransitionController* controller)
{
    // Runs before the base call, so that stopAnimations() still sees the old document and no
    // handles remain for its elements.
    clearSelection(true);
    rebuildHandles();
    layoutHandles();
    CView::setDocumentWithTransition(document, controller);
}

void CEditor::removeAllLayers()
{
    CView::removeAllLayers();
    // The handles are a layer too, so they have to be added again after the base has removed the
    // layers.
    if (m_handleControls) {
        addEditorControlsLayer(1, m_handleControls.get(), false);
    }
}

void CEditor::clear()
{
    endDrag(true);
    CView::clear();
    // Unlike in setDocument(), the history is tested here, so the call also works before init()
    // has made one.
    if (m_history) {
        m_history->clear();
    }
    if (m_handleControls) {
        addEditorControlsLayer(1, m_handleControls.get(), false);
    }
}

void CEditor::getViewParams(graphics::CPaintContext& context) const
{
    // The base fills the context first; the editor's own paint mode then replaces what it set.
    CView::getViewParams(context);
    context.mode = m_paintMode;
}

// ---- guide lines ----

void CEditor::addGuideLine(CGuideLine* line)
{
    if (line) {
        m_guideLines.emplace_back(line);
    }
    Refresh(false);
}

void CEditor::removeGuideLine(CGuideLine* line)
{
    // Matches by identity and erases the first hit only, so a line added twice has to be removed
    // twice. An unknown line changes nothing.
    auto found = std::find_if(m_guideLines.begin(), m_guideLines.end(),
                              [line](const auto& entry) { return entry.get() == line; });
    if (found != m_guideLines.end()) {
        m_guideLines.erase(found);
    }
    Refresh(false);
}

// ---- the edit entry ----

bool CEditor::executeOperation(const orvo::P<COperation>& operation)
{
    if (!operation) {
        return false;
    }
    // The two flags stand for undo and redo; both are false for a first execution. A refusal here
    // leaves the history untouched.
    if (m_listener && !m_listener->onBeforeOperation(operation.get(), false, false)) {
        return false;
    }
    // Operations that work on the editor need it set before the history receives them.
    if (auto* bound = dynamic_cast<COperationEditor*>(operation.get())) {
        bound->setEditor(this);
    }
    const bool done = m_history->add(operation.get());
    // Only a successful operation on elements counts as a change to the document; other kinds are
    // taken without firing these hubs.
    if (done && dynamic_cast<COperationElement*>(operation.get())) {
        fireModifiedHub();
        fireHistoryHub();
    }
    // Called even if the history did not accept the operation, so the call alone does not tell the
    // listener that something changed.
    if (m_listener) {
        m_listener->onAfterOperation(operation.get(), false, false);
    }
    Refresh(false);
    return done;
}

void CEditor::undo()
{
    if (!m_history->canUndo()) {
        return;
    }
    // Fetched and held before the step, because afterwards the history's next undo entry is a
    // different one and the listener still needs this one.
    orvo::P<COperation> operation = m_history->getUndoOperation();
    if (m_listener && !m_listener->onBeforeOperation(operation.get(), true, false)) {
        return;
    }
    m_history->undo();
    if (m_listener) {
        m_listener->onAfterOperation(operation.get(), true, false);
    }
    Refresh(false);
    // The step may have removed elements that were selected, so the selection and its handles go
    // before the hubs tell others to look.
    clearSelection(true);
    fireHistoryHub();
    fireStructureHub();
    fireSelectionHub();
    fireModifiedHub();
}

// Mirrors undo(), with the listener's redo flag set instead of the undo flag.
void CEditor::redo()
{
    if (!m_history->canRedo()) {
        return;
    }
    orvo::P<COperation> operation = m_history->getRedoOperation();
    if (m_listener && !m_listener->onBeforeOperation(operation.get(), false, true)) {
        return;
    }
    m_history->redo();
    if (m_listener) {
        m_listener->onAfterOperation(operation.get(), false, true);
    }
    Refresh(false);
    clearSelection(true);
    fireHistoryHub();
    fireStructureHub();
    fireSelectionHub();
    fireModifiedHub();
}

// The lock is tested here and not in undo(), so commands have to ask this first.
bool CEditor::canUndo() const
{
    return !m_locked && m_history->canUndo();
}

bool CEditor::canRedo() const
{
    return !m_locked && m_history->canRedo();
}

orvo::P<COperation> CEditor::getUndoOperation() const
{
    return m_history->getUndoOperation();
}

orvo::P<COperation> CEditor::getRedoOperation() const
{
    return m_history->getRedoOperation();
}

void CEditor::clearHistory()
{
    m_history->clear();
}

// ---- settings ----

void CEditor::setLocked(bool locked)
{
    // Hosts set it from update handlers: no repaint loop for the same value.
    if (m_locked == locked) {
        return;
    }
    // Stored before UpdateWindowUI(), whose handlers may call setLocked() again: the nested call
    // then finds the same value and returns.
    m_locked = locked;
    UpdateWindowUI();
    Refresh(false);
}

// The separate flag marks the rectangle as set, so even an empty one counts until init() resets
// it.
void CEditor::setCropRect(const graphics::CDoubleRect& rect)
{
    m_cropRect = rect;
    m_hasCropRect = true;
}

// There are two slots, kinds 0 and 1; another kind reads as an empty name and is ignored by
// setLastFolder().
wxFileName CEditor::getLastFileName(int kind) const
{
    return (kind == 0 || kind == 1) ? m_lastFolders[kind] : wxFileName();
}

void CEditor::setLastFolder(int kind, const wxFileName& folder)
{
    if (kind == 0 || kind == 1) {
        m_lastFolders[kind] = folder;
    }
}

// ---- hubs ----

namespace {

// Without a hub, as before init(), nothing happens. The event is a local and ends with this call.
void fire(const orvo::P<CNotifyEventHub>& hub, int id = 0, graphics::CGraphicBase* object = nullptr)
{
    if (hub) {
        CNotifyEvent event(id, object);
        hub->fireEvent(event);
    }
}

} // namespace

void CEditor::fireEditedHub()
{
    fire(m_editedHub);
}

void CEditor::fireHistoryHub()
{
    fire(m_historyHub);
}

// The hub's receivers are told first, the listener last.
void CEditor::fireSelectionHub()
{
    fire(m_selectionHub);
    if (m_listener) {
        m_listener->onSelectionChanged();
    }
}

void CEditor::fireStructureHub()
{
    fire(m_structureHub);
}

void CEditor::fireModifiedHub()
{
    fire(m_modifiedHub);
}

void CEditor::fireElementAddedHub(graphics::CGraphicElement* element)
{
    fire(m_elementAddedHub, 0, element);
    if (m_listener) {
        m_listener->onElementAdded(element);
    }
}

// The command id travels as the event's id and the control as its object.
void CEditor::fireControlHub(CGraphicControl* control, int commandId)
{
    fire(m_controlHub, commandId, control);
}

// ---- selection primitives ----

void CEditor::stopAnimations()
{
    orvo::P<graphics::CGraphicDocument> document = getDocument();
    if (!document) {
        return;
    }
    for (std::int32_t i = 0; i < document->getElementCount(); ++i) {
        auto* animation =
            dynamic_cast<graphics::animation::IAnimationElement*>(document->getElement(i).get());
        if (animation && animation->isPlaying()) {
            animation->stop();
        }
    }
}

// Fires no selection hub, and neither does select(): callers such as undo() and selectAll() do so
// once at the end. Pass false for rebuild when a rebuild follows anyway.
void CEditor::clearSelection(bool rebuild)
{
    stopAnimations();
    // The flags have to go before the list is emptied, since the list is what leads to the flagged
    // elements.
    for (const auto& element : m_selection) {
        element->setFlagBit1(false);
    }
    m_selection.clear();
    if (rebuild) {
        rebuildHandles();
    }
    Refresh(false);
}

// Null and already selected elements are turned away, so m_selection holds no duplicates;
// animations stop even then.
void CEditor::select(graphics::CGraphicElement* element, bool rebuild)
{
    stopAnimations();
    if (!element || isSelected(element)) {
        return;
    }
    m_selection.emplace_back(element);
    element->setFlagBit1(true);
    if (rebuild) {
        rebuildHandles();
    }
    Refresh(false);
}

void CEditor::selectWithGroups(graphics::CGraphicElement* element, bool rebuild)
{
    select(element, false);
    orvo::P<graphics::CGraphicDocument> document = getDocument();
    if (element && document && element->hasGroups()) {
        for (std::int32_t i = 0; i < document->getElementCount(); ++i) {
            orvo::P<graphics::CGraphicElement> other = document->getElement(i);
            // Compared with the given element only, so an element sharing a group merely with
            // another hit is not pulled in.
            if (other.get() != element && element->isInSameGroup(other.get())) {
                select(other.get(), false);
            }
        }
    }
    // The single selects above pass false, so the handles are rebuilt once, not once per element.
    if (rebuild) {
        rebuildHandles();
    }
    Refresh(false);
}

void CEditor::selectAll()
{
    clearSelection(false);
    if (orvo::P<graphics::CGraphicDocument> document = getDocument()) {
        for (std::int32_t i = 0; i < document->getElementCount(); ++i) {
            select(document->getElement(i).get(), false);
        }
    }
    rebuildHandles();
    fireSelectionHub();
}

// An index out of range throws std::out_of_range; a negative one becomes a huge unsigned value and
// throws as well.
orvo::P<graphics::CGraphicElement> CEditor::getSelectedElement(std::int32_t index) const
{
    return m_selection.at(std::size_t(index));
}

bool CEditor::isSelected(const graphics::CGraphicElement* element) const
{
    return std::any_of(m_selection.begin(), m_selection.end(),
                       [element](const auto& selected) { return selected.get() == element; });
}

// Returns the groups in ascending order without duplicates. For two elements in groups {3, 1} and
// {3, 5} the result is 1, 3, 5, or just 3 with commonOnly. An empty selection gives an empty list.
std::vector<std::int32_t> CEditor::getSelectionGroups(bool commonOnly) const
{
    std::vector<std::int32_t> groups;
    for (const auto& element : m_selection) {
        for (std::int32_t group : element->getGroups()) {
            if (std::find(groups.begin(), groups.end(), group) == groups.end()) {
                groups.push_back(group);
            }
        }
    }
    if (commonOnly) {
        std::erase_if(groups, [this](std::int32_t group) {
            return std::any_of(m_selection.begin(), m_selection.end(),
                               [group](const auto& element) { return !element->isInGroup(group); });
        });
    }
    std::sort(groups.begin(), groups.end());
    return groups;
}

// ---- the command Parts' helpers ----

graphics::CDoublePoint CEditor::findFreePosition(const graphics::CDoublePoint& point, double step) const
{
    // Moves diagonally by step until no element's centre lies there: from (10, 10) with step 5 and
    // centres at (10, 10) and (15, 15) the result is (20, 20). Without a document the point comes
    // back unchanged.
    graphics::CDoublePoint candidate = point;
    orvo::P<graphics::CGraphicDocument> document = getDocument();
    if (!document) {
        return candidate;
    }
    // Bounded: at most one move per element.
    for (std::int32_t round = 0; round <= document->getElementCount(); ++round) {
        bool taken = false;
        for (std::int32_t i = 0; i < document->getElementCount() && !taken; ++i) {
            const graphics::CDoublePoint centre = document->getElement(i)->getCenter();
            // Centres closer than 0.001 on both axes count as the same place, so rounding does not
            // hide a match.
            taken = std::abs(centre.x - candidate.x) < 0.001 && std::abs(centre.y - candidate.y) < 0.001;
        }
        if (!taken) {
            // If the round limit ends the loop instead, as with a step of 0 on a taken point, the
            // result can still be taken.
            break;
        }
        candidate = graphics::CDoublePoint(candidate.x + step, candidate.y + step);
    }
    return candidate;
}

void CEditor::collectBackgroundAndAssigned(COperationElement* operation) const
{
    orvo::P<graphics::CGraphicDocument> document = getDocument();
    if (!operation || !document) {
        return;
    }
    // Two passes: first the elements tagged "background", then those tagged with the name of one
    // of the editor's controls. An element that fits several times is handed to addElement() each
    // time.
    for (std::int32_t i = 0; i < document->getElementCount(); ++i) {
        orvo::P<graphics::CGraphicElement> element = document->getElement(i);
        if (element->hasTag("background")) {
            operation->addElement(element.get());
        }
    }
    if (!m_controls) {
        return;
    }
    for (std::int32_t c = 0; c < m_controls->getElementCount(); ++c) {
        const wxString name = m_controls->getElement(c)->getName();
        if (name.empty()) {
            continue;
        }
        for (std::int32_t i = 0; i < document->getElementCount(); ++i) {
            orvo::P<graphics::CGraphicElement> element = document->getElement(i);
            if (element->hasTag(name)) {
                operation->addElement(element.get());
            }
        }
    }
}

// The listener is asked first, and once it sets handled its answer is final, even a null one.
// Otherwise the element's type picks the change method; types without one give null, which
// executeOperation() turns down.
orvo::P<COperation> CEditor::createEditOperation(graphics::CGraphicElement* element)
{
    if (!element) {
        return nullptr;
    }
    if (m_listener) {
        bool handled = false;
        orvo::P<COperation> answer = m_listener->createEditOperation(element, handled);
        if (handled) {
            return answer;
        }
    }
    switch (element->getType()) {
    case 2:
        return changeImage(element);
    case 3:
    case 4:
        return changeText(element);
    case 5:
        return changeTable(element);
    case 10:
        return changeShape(element);
    case 16:
        return changeAnimation(element);
    default:
        return nullptr;
    }
}

// ---- XRC ----

wxIMPLEMENT_DYNAMIC_CLASS(CEditorXmlHandler, wxXmlResourceHandler);

CEditorXmlHandler::CEditorXmlHandler()
{
    AddWindowStyles();
}

bool CEditorXmlHandler::CanHandle(wxXmlNode* node)
{
    return IsOfClass(node, wxT("CEditor"));
}

// Builds the editor in two steps: the default constructor makes no window, so create() comes
// first, and init() runs only if that succeeds because it needs a real window for the tool tip and
// the menu binding.
wxObject* CEditorXmlHandler::DoCreateResource()
{
    XRC_MAKE_INSTANCE(editor, CEditor)
    if (editor->create(m_parentAsWindow, GetID(), GetPosition(), GetSize())) {
        editor->init();
    }
    editor->SetName(GetName());
    // Applies the common window attributes of the XRC node, so it has to follow creation.
    SetupWindow(editor);
    return editor;
}

} // namespace graphics::components
