#include "graphics/components/Editor.h"

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicElement.h"
#include "graphics/GraphicImage.h"
#include "graphics/GraphicShape.h"
#include "graphics/GraphicText.h"
#include "graphics/GraphicsFunctions.h"
#include "graphics/SkinManager.h"
#include "graphics/components/ElementOperations.h"
#include "graphics/components/Operation.h"
#include "wxutil/StringLocalizer.h"

#include <wx/dc.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include <algorithm>

namespace graphics::components {

namespace {

// Share of the content box a new element takes by default.
constexpr double kNewElementShare = 0.5;

wxBitmap artBitmap(const wxString& name)
{
    const wxBitmap* bitmap = graphics::CSkinManager::getInstance()->getArtBitmap(name, false);
    return bitmap ? *bitmap : wxNullBitmap;
}

} // namespace

CEditor::CEditor(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style)
    : CView(parent, id, position, size, style), m_history(createOperationHistory())
{
    setViewFlags(0x1ffffff);
    Bind(wxEVT_MENU, &CEditor::onCommand, this, kIdSelectAll, kIdZoomSelection);
    Bind(wxEVT_UPDATE_UI, &CEditor::onUpdateUI, this, kIdSelectAll, kIdZoomSelection);
    Bind(wxEVT_KEY_DOWN, &CEditor::onKeyDown, this);
    Bind(wxEVT_LEFT_DOWN, &CEditor::onLeftDown, this);
}

CEditor::~CEditor()
{
    // Operations may look at the editor while they are released.
    m_history->clear();
}

void CEditor::setDocument(graphics::CGraphicDocument* document)
{
    m_history->clear();
    clearSelection(false);
    CView::setDocument(document);
    if (document) {
        for (std::int32_t i = 0; i < document->getElementCount(); ++i) {
            document->getElement(i)->setFlagBit1(false);
        }
    }
    fireSelectionChanged();
}

bool CEditor::executeOperation(const orvo::P<COperation>& operation)
{
    if (!operation) {
        return false;
    }
    if (auto* bound = dynamic_cast<COperationEditor*>(operation.get())) {
        bound->setEditor(this);
    }
    if (m_listener && !m_listener->onBeforeOperation(operation.get(), false, false)) {
        return false;
    }
    const bool done = m_history->add(operation.get());
    if (m_listener) {
        m_listener->onAfterOperation(operation.get(), false, false);
    }
    Refresh(false);
    return done;
}

void CEditor::undo()
{
    if (!canUndo()) {
        return;
    }
    orvo::P<COperation> operation = m_history->getUndoOperation();
    if (m_listener && !m_listener->onBeforeOperation(operation.get(), true, false)) {
        return;
    }
    // Elements leaving the document leave the selection too.
    clearSelection(false);
    m_history->undo();
    if (m_listener) {
        m_listener->onAfterOperation(operation.get(), true, false);
    }
    fireSelectionChanged();
    Refresh(false);
}

void CEditor::redo()
{
    if (!canRedo()) {
        return;
    }
    orvo::P<COperation> operation = m_history->getRedoOperation();
    if (m_listener && !m_listener->onBeforeOperation(operation.get(), false, true)) {
        return;
    }
    clearSelection(false);
    m_history->redo();
    if (m_listener) {
        m_listener->onAfterOperation(operation.get(), false, true);
    }
    fireSelectionChanged();
    Refresh(false);
}

bool CEditor::canUndo() const
{
    return !m_undoDisabled && m_history->canUndo();
}

bool CEditor::canRedo() const
{
    return !m_undoDisabled && m_history->canRedo();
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

void CEditor::setUndoDisabled(bool disabled)
{
    m_undoDisabled = disabled;
    Refresh(false);
}

void CEditor::clearSelection(bool rebuild)
{
    for (const auto& element : m_selection) {
        element->setFlagBit1(false);
    }
    m_selection.clear();
    if (rebuild) {
        Refresh(false);
    }
}

void CEditor::select(graphics::CGraphicElement* element, bool rebuild)
{
    if (!element || isSelected(element)) {
        return;
    }
    m_selection.emplace_back(element);
    element->setFlagBit1(true);
    if (rebuild) {
        Refresh(false);
    }
}

orvo::P<graphics::CGraphicElement> CEditor::getSelectedElement(std::int32_t index) const
{
    return m_selection.at(std::size_t(index));
}

bool CEditor::isSelected(const graphics::CGraphicElement* element) const
{
    return std::any_of(m_selection.begin(), m_selection.end(),
                       [element](const auto& selected) { return selected.get() == element; });
}

void CEditor::fireSelectionChanged()
{
    if (m_listener) {
        m_listener->onSelectionChanged();
    }
}

bool CEditor::addElement(const orvo::P<graphics::CGraphicElement>& element, const wxString& name, double x,
                         double y, bool selectIt)
{
    graphics::CGraphicContainer* document = getDocument().get();
    if (!document) {
        return false;
    }
    const CDoubleRect box = getDocumentBounds(true);
    if (element->getSize().width <= 0 || element->getSize().height <= 0) {
        element->setSize(box.width * kNewElementShare, box.height * kNewElementShare / 2);
    }
    if (x == -1 && y == -1) {
        element->setCenter(box.x + box.width / 2, box.y + box.height / 2);
    } else {
        element->setCenter(x, y);
    }
    element->setSelectable(true);
    orvo::P<COperationNewElement> operation = makeOperationNewElement(document, name);
    operation->addElement(element.get());
    if (!executeOperation(operation)) {
        return false;
    }
    if (m_listener) {
        m_listener->onElementAdded(element.get());
    }
    if (selectIt) {
        clearSelection(false);
        select(element.get(), true);
        fireSelectionChanged();
    }
    return true;
}

bool CEditor::addText(orvo::P<graphics::CGraphicElement>& element, double x, double y, bool selectIt,
                      const wxString& text)
{
    orvo::P<graphics::CGraphicElement> created = graphics::CGraphicText::create();
    static_cast<graphics::CGraphicText*>(created.get())->setText(text, false);
    if (!addElement(created, wxutil::localizeToWxString("graphics.CEditor.AddNewText", "Add Text"), x, y,
                    selectIt)) {
        return false;
    }
    element = created;
    return true;
}

bool CEditor::addImage(orvo::P<graphics::CGraphicElement>& element, double x, double y, bool selectIt)
{
    orvo::P<graphics::CGraphicElement> created = graphics::CGraphicImage::create();
    if (!addElement(created, wxutil::localizeToWxString("graphics.CEditor.AddNewImage", "Add Image"), x, y,
                    selectIt)) {
        return false;
    }
    element = created;
    return true;
}

bool CEditor::addShape(orvo::P<graphics::CGraphicElement>& element, double x, double y, bool selectIt)
{
    const CDoubleRect box = getDocumentBounds(true);
    orvo::P<graphics::CGraphicElement> created = graphics::CGraphicShape::create(
        CDoubleRect(0, 0, box.width * kNewElementShare / 2, box.height * kNewElementShare / 2), *wxBLACK_PEN,
        *wxWHITE_BRUSH);
    if (!addElement(created, wxutil::localizeToWxString("graphics.CEditor.AddNewShape", "Add shape"), x, y,
                    selectIt)) {
        return false;
    }
    element = created;
    return true;
}

bool CEditor::deleteSelection()
{
    graphics::CGraphicContainer* document = getDocument().get();
    if (!document || m_selection.empty()) {
        return false;
    }
    orvo::P<COperationDeleteElement> operation = makeOperationDeleteElement(
        document, wxutil::localizeToWxString("graphics.CEditor.DelteElement", "Delete Element"));
    for (const auto& element : m_selection) {
        operation->addElement(element.get());
    }
    if (!executeOperation(operation)) {
        return false;
    }
    clearSelection(true);
    fireSelectionChanged();
    return true;
}

bool CEditor::changeZOrder(bool toFront)
{
    graphics::CGraphicContainer* document = getDocument().get();
    if (!document || m_selection.empty()) {
        return false;
    }
    const wxString name =
        toFront
            ? wxutil::localizeToWxString("graphics.CEditor.ChangeZOrderSelectionFront", "Selection to front")
            : wxutil::localizeToWxString("graphics.CEditor.ChangeZOrderSelectionBack", "Selection to back");
    orvo::P<COperationFrontBack> operation = makeOperationFrontBack(document, name, toFront);
    for (const auto& element : m_selection) {
        operation->addElement(element.get());
    }
    return executeOperation(operation);
}

void CEditor::zoomToFit()
{
    if (m_selection.empty()) {
        resetZoom();
        return;
    }
    CDoubleRect united = m_selection.front()->getBoundingRect();
    for (const auto& element : m_selection) {
        united.unite(element->getBoundingRect());
    }
    zoomAt(1.0);
    setVisibleDocumentRect(united);
}

wxString CEditor::getCommandLabel(int id, const wxString& accelerator) const
{
    wxString label;
    switch (id) {
    case kIdSelectAll:
        label = wxutil::localizeToWxString("graphics.CEditor.SelectAll", "Select all");
        break;
    case kIdUndo:
        label = wxutil::localizeToWxString("graphics.CEditor.Undo", "Undo");
        break;
    case kIdRedo:
        label = wxutil::localizeToWxString("graphics.CEditor.Redo", "Redo");
        break;
    case kIdDelete:
        label = wxutil::localizeToWxString("graphics.CEditor.Delete", "Delete");
        break;
    case kIdToFront:
        label = wxutil::localizeToWxString("graphics.CEditor.ToFront", "Send to front");
        break;
    case kIdToBack:
        label = wxutil::localizeToWxString("graphics.CEditor.ToBack", "Send to back");
        break;
    case kIdAddText:
        label = wxutil::localizeToWxString("graphics.CEditor.AddText", "Text");
        break;
    case kIdAddImage:
        label = wxutil::localizeToWxString("graphics.CEditor.AddImage", "Image");
        break;
    case kIdAddShape:
        label = wxutil::localizeToWxString("graphics.CEditor.AddShape", "Shape");
        break;
    case kIdZoomSelection:
        label = wxutil::localizeToWxString("graphics.CEditor.ZoomElement", "Zoom selection");
        break;
    default:
        return CView::getCommandLabel(id, accelerator);
    }
    if (!accelerator.empty()) {
        label << '\t' << accelerator;
    }
    return label;
}

void CEditor::appendEditAccelerators(wxMenu* menu)
{
    if (!menu) {
        return;
    }
    graphics::appendMenuItemBitmap(menu, kIdUndo, getCommandLabel(kIdUndo, "Ctrl+Z"),
                                   artBitmap("16x16_Undo.png"));
    graphics::appendMenuItemBitmap(menu, kIdRedo, getCommandLabel(kIdRedo, "Ctrl+Y"),
                                   artBitmap("16x16_Redo.png"));
    graphics::appendSeparator(menu);
    // Without key texts: the host's own keys (Delete, Ctrl+A in text fields)
    // keep working.
    graphics::appendMenuItemBitmap(menu, kIdDelete, getCommandLabel(kIdDelete, wxString()),
                                   artBitmap("16x16_Remove (Delete).png"));
    graphics::appendSeparator(menu);
    graphics::appendMenuItemBitmap(menu, kIdSelectAll, getCommandLabel(kIdSelectAll, wxString()),
                                   artBitmap("16x16_SelectAll.png"));
}

void CEditor::appendAcquireMenu(wxMenu* menu)
{
    if (!menu) {
        return;
    }
    graphics::appendMenuItemBitmap(menu, kIdAddText, getCommandLabel(kIdAddText, wxString()), wxNullBitmap);
    graphics::appendMenuItemBitmap(menu, kIdAddImage, getCommandLabel(kIdAddImage, wxString()), wxNullBitmap);
    graphics::appendMenuItemBitmap(menu, kIdAddShape, getCommandLabel(kIdAddShape, wxString()), wxNullBitmap);
    if (m_listener) {
        m_listener->appendInsertMenuItems(menu);
    }
}

void CEditor::appendFormatAccelerators(wxMenu* menu)
{
    if (!menu) {
        return;
    }
    graphics::appendMenuItemBitmap(menu, kIdToFront, getCommandLabel(kIdToFront, wxString()),
                                   artBitmap("16_16_frontbutton.png"));
    graphics::appendMenuItemBitmap(menu, kIdToBack, getCommandLabel(kIdToBack, wxString()),
                                   artBitmap("16x16_backbutton.png"));
}

void CEditor::appendViewMenu(wxMenu* menu)
{
    if (!menu) {
        return;
    }
    CView::appendViewMenu(menu);
    graphics::appendMenuItemBitmap(menu, kIdZoomSelection, getCommandLabel(kIdZoomSelection, "F5"),
                                   artBitmap("16x16_Zoom_Selection.png"));
}

void CEditor::appendToolBar(wxToolBar* toolBar)
{
    if (!toolBar) {
        return;
    }
    graphics::addToolBarItem(toolBar, kIdUndo, getCommandLabel(kIdUndo, wxString()),
                             artBitmap("16x16_Undo.png"));
    graphics::addToolBarItem(toolBar, kIdRedo, getCommandLabel(kIdRedo, wxString()),
                             artBitmap("16x16_Redo.png"));
    toolBar->AddSeparator();
    graphics::addToolBarItem(toolBar, kIdDelete, getCommandLabel(kIdDelete, wxString()),
                             artBitmap("16x16_Remove (Delete).png"));
    toolBar->AddSeparator();
    CView::appendToolBar(toolBar);
    graphics::addToolBarItem(toolBar, kIdZoomSelection, getCommandLabel(kIdZoomSelection, wxString()),
                             artBitmap("16x16_Zoom_Selection.png"));
    toolBar->AddSeparator();
    graphics::addToolBarItem(toolBar, kIdToFront, getCommandLabel(kIdToFront, wxString()),
                             artBitmap("16_16_frontbutton.png"));
    graphics::addToolBarItem(toolBar, kIdToBack, getCommandLabel(kIdToBack, wxString()),
                             artBitmap("16x16_backbutton.png"));
}

void CEditor::fillToolBar(wxFrame* frame, wxToolBar* toolBar)
{
    (void)frame;
    appendToolBar(toolBar);
}

void CEditor::onCommand(wxCommandEvent& event)
{
    orvo::P<graphics::CGraphicElement> added;
    switch (event.GetId()) {
    case kIdUndo:
        undo();
        break;
    case kIdRedo:
        redo();
        break;
    case kIdSelectAll:
        if (graphics::CGraphicContainer* document = getDocument().get()) {
            clearSelection(false);
            for (std::int32_t i = 0; i < document->getElementCount(); ++i) {
                select(document->getElement(i).get(), false);
            }
            Refresh(false);
            fireSelectionChanged();
        }
        break;
    case kIdDelete:
        deleteSelection();
        break;
    case kIdToFront:
        changeZOrder(true);
        break;
    case kIdToBack:
        changeZOrder(false);
        break;
    case kIdAddText:
        addText(added, -1, -1, true);
        break;
    case kIdAddImage:
        addImage(added, -1, -1, true);
        break;
    case kIdAddShape:
        addShape(added, -1, -1, true);
        break;
    case kIdZoomSelection:
        zoomToFit();
        break;
    default:
        event.Skip();
        break;
    }
}

void CEditor::onUpdateUI(wxUpdateUIEvent& event)
{
    const bool document = getDocument() != nullptr;
    switch (event.GetId()) {
    case kIdUndo:
    case kIdRedo: {
        const bool undoing = event.GetId() == kIdUndo;
        orvo::P<COperation> operation = undoing ? getUndoOperation() : getRedoOperation();
        const bool enabled = document && (undoing ? canUndo() : canRedo());
        event.Enable(enabled);
        if (enabled && operation) {
            wxString text = undoing
                                ? wxutil::localizeToWxString("graphics.CEditor.UndoName", "Undo: %UNDONAME%")
                                : wxutil::localizeToWxString("graphics.CEditor.RedoName", "Redo: %REDONAME%");
            text.Replace(undoing ? "%UNDONAME%" : "%REDONAME%", operation->getName());
            event.SetText(text + '\t' + (undoing ? "Ctrl+Z" : "Ctrl+Y"));
        } else {
            event.SetText(getCommandLabel(event.GetId(), undoing ? "Ctrl+Z" : "Ctrl+Y"));
        }
        break;
    }
    case kIdSelectAll:
    case kIdAddText:
    case kIdAddImage:
    case kIdAddShape:
        event.Enable(document);
        break;
    case kIdDelete:
    case kIdToFront:
    case kIdToBack:
    case kIdZoomSelection:
        event.Enable(document && !m_selection.empty());
        break;
    default:
        event.Skip();
        break;
    }
}

bool CEditor::handleKey(int keyCode, int modifiers)
{
    if (modifiers != wxMOD_NONE) {
        return false;
    }
    switch (keyCode) {
    case WXK_ESCAPE:
        if (m_selection.empty()) {
            return false;
        }
        clearSelection(true);
        fireSelectionChanged();
        return true;
    case WXK_F5:
        zoomToFit();
        return true;
    case WXK_F8:
        resetZoom();
        return true;
    default:
        return false;
    }
}

void CEditor::onKeyDown(wxKeyEvent& event)
{
    if (!handleKey(event.GetKeyCode(), event.GetModifiers())) {
        event.Skip();
    }
}

void CEditor::onLeftDown(wxMouseEvent& event)
{
    SetFocus();
    graphics::CGraphicContainer* document = getDocument().get();
    if (!document) {
        event.Skip();
        return;
    }
    const CDoublePoint point = CTransformMatrix::transformPoint(CTransformMatrix::inverse(getTransform()),
                                                                CDoublePoint(event.GetX(), event.GetY()));
    orvo::P<graphics::CGraphicElement> hit;
    for (std::int32_t i = document->getElementCount(); i-- > 0;) {
        orvo::P<graphics::CGraphicElement> element = document->getElement(i);
        if (element->isVisible() && element->isSelectable() && element->containsPoint(point.x, point.y)) {
            hit = element;
            break;
        }
    }
    if (!(hit && isSelected(hit.get()) && m_selection.size() == 1)) {
        clearSelection(false);
        if (hit) {
            select(hit.get(), false);
        }
        Refresh(false);
        fireSelectionChanged();
    }
    event.Skip();
}

void CEditor::paintContent(graphics::CPaintContext& context)
{
    CView::paintContent(context);
    if (m_selection.empty() || !context.dc) {
        return;
    }
    // The selection's frames.
    context.dc->SetBrush(*wxTRANSPARENT_BRUSH);
    context.dc->SetPen(wxPen(wxColour(0, 120, 215), 1, wxPENSTYLE_SHORT_DASH));
    for (const auto& element : m_selection) {
        const CDoubleRect r = CTransformMatrix::transformRect(context.matrix, element->getBoundingRect());
        context.dc->DrawRectangle(wxRect(int(std::min(r.x, r.x + r.width)),
                                         int(std::min(r.y, r.y + r.height)), int(std::abs(r.width)) + 1,
                                         int(std::abs(r.height)) + 1));
    }
}

} // namespace graphics::components
