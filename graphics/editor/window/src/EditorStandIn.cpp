// What the editor still offers as stand-ins on its real core: inserts,
// delete and drawing order of the selection, the menu fillers and keys.

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicElement.h"
#include "graphics/GraphicImage.h"
#include "graphics/GraphicShape.h"
#include "graphics/GraphicText.h"
#include "graphics/GraphicsFunctions.h"
#include "graphics/SkinManager.h"
#include "graphics/components/Editor.h"
#include "graphics/components/ElementOperations.h"
#include "graphics/components/Operation.h"
#include "wxutil/StringLocalizer.h"

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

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
    fireStructureHub();
    fireElementAddedHub(element.get());
    if (selectIt) {
        clearSelection(false);
        select(element.get(), true);
        fireSelectionHub();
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
    fireStructureHub();
    fireSelectionHub();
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

void CEditor::onStandInCommand(wxCommandEvent& event)
{
    if (m_locked) {
        return;
    }
    orvo::P<graphics::CGraphicElement> added;
    switch (event.GetId()) {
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
        fireSelectionHub();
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

} // namespace graphics::components
