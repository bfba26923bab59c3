// What the editor still offers as stand-ins on its real core: delete, the
// menu fillers, the command routing and keys.

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicElement.h"
#include "graphics/GraphicTable.h"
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

// Hands back a bitmap by value in both cases, so callers can pass the result straight on. If the
// skin manager has no picture under the name, the item is added with wxNullBitmap.
wxBitmap artBitmap(const wxString& name)
{
    const wxBitmap* bitmap = graphics::CSkinManager::getInstance()->getArtBitmap(name, false);
    return bitmap ? *bitmap : wxNullBitmap;
}

} // namespace

// Removes the selected elements through one operation, so the whole selection goes as a single
// step however many elements it holds. Returns false without touching the selection or firing a
// hub when there is no document, nothing is selected, or executeOperation() refuses.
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
    // This waits until the operation has succeeded, because the loop above still needs the
    // selection and a refused delete must leave it as it was. It comes before the hubs fire, so
    // that their listeners do not find deleted elements still selected.
    clearSelection(true);
    fireStructureHub();
    fireSelectionHub();
    return true;
}

// Builds the text for a menu entry or tool. wxWidgets menus read what follows a tab as the
// shortcut, so kIdUndo with "Ctrl+Z" gives "Undo", a tab and "Ctrl+Z", while an empty accelerator
// gives the bare name.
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
        // Returns at once because the base method appends the accelerator itself. Breaking out of
        // the switch here would add the key text a second time.
        return CView::getCommandLabel(id, accelerator);
    }
    if (!accelerator.empty()) {
        label << '\t' << accelerator;
    }
    return label;
}

// Fills the menu with undo, redo, delete and select all. The key texts given for undo and redo
// make wxWidgets bind those shortcuts to the menu, so adding a text here takes that key away from
// the controls in the same window.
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

// Offers the three built-in insert commands first and then lets the listener add its own entries
// below them. These items carry no picture, hence the null bitmap.
void CEditor::appendAcquireMenu(wxMenu* menu)
{
    if (!menu) {
        return;
    }
    graphics::appendMenuItemBitmap(menu, kIdAddText, getCommandLabel(kIdAddText, wxString()), wxNullBitmap);
    graphics::appendMenuItemBitmap(menu, kIdAddImage, getCommandLabel(kIdAddImage, wxString()), wxNullBitmap);
    graphics::appendMenuItemBitmap(menu, kIdAddShape, getCommandLabel(kIdAddShape, wxString()), wxNullBitmap);
    // The listener is optional; without one the menu ends after the built-in entries.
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

// The base entries go in first, so the zoom on the selection follows the general zoom commands.
// The F5 in its label is also a key that handleKey() reacts to, so change both together.
void CEditor::appendViewMenu(wxMenu* menu)
{
    if (!menu) {
        return;
    }
    CView::appendViewMenu(menu);
    graphics::appendMenuItemBitmap(menu, kIdZoomSelection, getCommandLabel(kIdZoomSelection, "F5"),
                                   artBitmap("16x16_Zoom_Selection.png"));
}

// The order of the calls is the order of the tools. The base class adds its zoom tools in the
// middle, so that the editor's own zoom tool stands directly beside them, between the two
// separators. Labels are requested without key text, since a tab and shortcut have no use in a
// tool's label.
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

// Yields the same tools as appendToolBar(); the frame has no influence on the result.
void CEditor::fillToolBar(wxFrame* frame, wxToolBar* toolBar)
{
    (void)frame;
    appendToolBar(toolBar);
}

// Routes a menu or tool command to the method that carries it out. Ids without a case are skipped,
// so wxWidgets goes on looking for another handler.
void CEditor::onStandInCommand(wxCommandEvent& event)
{
    // A locked editor ends the command here without Skip(), so wxWidgets treats it as handled and
    // searches no further. This also holds for ids that have no case below.
    if (m_locked) {
        return;
    }
    // The insert commands that take a position share this stored context point; the mirror command
    // takes none.
    const double x = m_contextPoint.x;
    const double y = m_contextPoint.y;
    switch (event.GetId()) {
    case kIdDelete:
        deleteSelection();
        break;
    case kIdEdit:
        editSelection();
        break;
    case kIdToFront:
        changeZOrder(true);
        break;
    case kIdToBack:
        changeZOrder(false);
        break;
    case kIdAddText:
        addText(x, y, true, wxString());
        break;
    case kIdAddCircularText:
        addCircularText(x, y, true, wxString());
        break;
    case kIdAddTable: {
        // The smart pointer keeps the new table alive while the raw, cast pointer is used to set
        // it up, so it must stay in scope until addTable() has returned.
        orvo::P<graphics::CGraphicElement> table = graphics::CGraphicTable::create();
        auto* created = orvo::checkedCast<graphics::CGraphicTable>(table.get());
        // The single row and column must exist before getColumn(0) and getRow(0) can reach them,
        // so the extents are set afterwards.
        created->setRowColumnCount(1, 1);
        created->getColumn(0)->setExtent(50);
        created->getRow(0)->setExtent(-1);
        addTable(x, y, created, true);
        break;
    }
    case kIdAddImage:
        addImage(x, y, true, wxNullBitmap);
        break;
    case kIdAddShape:
        addShape(x, y, true, 0, nullptr);
        break;
    case kIdAddAnimation:
        addAnimation(x, y, true);
        break;
    case kIdAddMirror:
        addMirror(true);
        break;
    case kIdRotateLeft:
        // Left and right are the same quarter turn with opposite signs, so one after the other
        // adds up to 0 degrees.
        rotate(-90);
        break;
    case kIdRotateRight:
        rotate(90);
        break;
    case kIdFlipVertical:
        // The argument selects the direction: 0 for the vertical flip and 1 for the horizontal
        // one.
        mirror(0);
        break;
    case kIdFlipHorizontal:
        mirror(1);
        break;
    case kIdFitPlaceholder:
        fitPlaceholderToImage();
        break;
    case kIdGroup:
        groupElements();
        break;
    case kIdMoveOrResize:
        moveOrResize();
        break;
    case kIdScaleMargins:
        changeScaleMargins();
        break;
    case kIdTextId:
        insertTextId();
        break;
    case kIdContentId:
        insertContentId();
        break;
    case kIdContentIndex:
        insertContentIndex();
        break;
    default:
        event.Skip();
        break;
    }
}

// Returns true when the key was used here and false when it is still free for others. A key with a
// modifier is turned down first, so Shift+Escape or Ctrl+F5 does nothing in this method.
bool CEditor::handleKey(int keyCode, int modifiers)
{
    if (modifiers != wxMOD_NONE) {
        return false;
    }
    switch (keyCode) {
    case WXK_ESCAPE:
        // With nothing selected, Escape is reported as unused and stays available for another
        // purpose. Otherwise the selection is emptied before its hub fires, as in
        // deleteSelection().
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
        // Calls the same method as the zoom-all command in the base class, whose menu entry shows
        // F8.
        resetZoom();
        return true;
    default:
        return false;
    }
}

} // namespace graphics::components
