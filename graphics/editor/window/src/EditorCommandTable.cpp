// The editor's command table and the small commands it runs itself: the
// inserts' arguments, automatic texts, assignments, arrange ids and quarter
// turns.

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicElement.h"
#include "graphics/GraphicImage.h"
#include "graphics/GraphicTable.h"
#include "graphics/components/AcquireImageDialogFactory.h"
#include "graphics/components/DialogRunner.h"
#include "graphics/components/Editor.h"
#include "graphics/components/GraphicControl.h"

#include <wx/menu.h>

#include <cmath>
#include <utility>

namespace graphics::components {

// clang-format off
wxBEGIN_EVENT_TABLE(CEditor, CView)
    EVT_BUTTON(CEditor::kIdAddText, CEditor::onInsertCommand)
    EVT_BUTTON(CEditor::kIdAddShape, CEditor::onInsertCommand)
    EVT_BUTTON(CEditor::kIdAddAnimation, CEditor::onInsertCommand)
    EVT_BUTTON(CEditor::kIdAddMirror, CEditor::onInsertCommand)
    EVT_BUTTON(CEditor::kIdAddTable, CEditor::onInsertCommand)
    EVT_BUTTON(CEditor::kIdAddImage, CEditor::onInsertCommand)
    EVT_MENU(CEditor::kIdControlEntry, CEditor::onControlCommand)
    EVT_MENU(CEditor::kIdEdit, CEditor::onCommand)
    EVT_MENU(CEditor::kIdMoveOrResize, CEditor::onCommand)
    EVT_MENU(CEditor::kIdStop, CEditor::onCommand)
    EVT_MENU(CEditor::kIdPlay, CEditor::onCommand)
    EVT_MENU(CEditor::kIdScaleMargins, CEditor::onCommand)
    EVT_MENU(CEditor::kIdClear, CEditor::onCommand)
    EVT_MENU(CEditor::kIdUseAsBackground, CEditor::onCommand)
    EVT_MENU(CEditor::kIdLoadBackground, CEditor::onCommand)
    EVT_MENU(CEditor::kIdClearBackground, CEditor::onCommand)
    EVT_MENU(CEditor::kIdDelete, CEditor::onCommand)
    EVT_MENU(CEditor::kIdCut, CEditor::onCommand)
    EVT_MENU(CEditor::kIdCopy, CEditor::onCommand)
    EVT_MENU(CEditor::kIdPaste, CEditor::onCommand)
    EVT_MENU(CEditor::kIdPasteAndResize, CEditor::onCommand)
    EVT_MENU(CEditor::kIdDuplicate, CEditor::onCommand)
    EVT_MENU(CEditor::kIdToFront, CEditor::onCommand)
    EVT_MENU(CEditor::kIdToBack, CEditor::onCommand)
    EVT_MENU(CEditor::kIdGroup, CEditor::onCommand)
    EVT_MENU(CEditor::kIdUngroup, CEditor::onCommand)
    EVT_MENU(CEditor::kIdAddText, CEditor::onInsertCommand)
    EVT_MENU(CEditor::kIdAddAnimation, CEditor::onInsertCommand)
    EVT_MENU(CEditor::kIdAddMirror, CEditor::onInsertCommand)
    EVT_MENU(CEditor::kIdAddShape, CEditor::onInsertCommand)
    EVT_MENU(CEditor::kIdAddCircularText, CEditor::onInsertCommand)
    EVT_MENU_RANGE(CEditor::kIdAutoTextFirst, CEditor::kIdAutoTextLast, CEditor::onAutoTextCommand)
    EVT_MENU_RANGE(CEditor::kIdAssignFirst, CEditor::kIdAssignLast, CEditor::onAssignCommand)
    EVT_MENU(CEditor::kIdTransparentHit, CEditor::onCommand)
    EVT_MENU(CEditor::kIdAddTable, CEditor::onInsertCommand)
    EVT_MENU(CEditor::kIdRotateLeft, CEditor::onCommand)
    EVT_MENU(CEditor::kIdFlipVertical, CEditor::onCommand)
    EVT_MENU(CEditor::kIdFlipHorizontal, CEditor::onCommand)
    EVT_MENU(CEditor::kIdFitPlaceholder, CEditor::onCommand)
    EVT_MENU(CEditor::kIdContentId, CEditor::onCommand)
    EVT_MENU(CEditor::kIdContentIndex, CEditor::onCommand)
    EVT_MENU(CEditor::kIdTextId, CEditor::onCommand)
    EVT_MENU(CEditor::kIdRotateRight, CEditor::onCommand)
    EVT_MENU(CEditor::kIdSelectAll, CEditor::onCommand)
    EVT_MENU(CEditor::kIdAddImage, CEditor::onInsertCommand)
    EVT_MENU(CEditor::kIdUndo, CEditor::onCommand)
    EVT_MENU(CEditor::kIdRedo, CEditor::onCommand)
    EVT_MENU(CEditor::kIdZoomSelection, CEditor::onZoomSelection)
    EVT_TIMER(CEditor::kIdDragTimer, CEditor::onDragTimer)
    EVT_MOUSE_CAPTURE_LOST(CEditor::onCaptureLost)
    EVT_KEY_UP(CEditor::onKeyConsumed)
    EVT_KEY_DOWN(CEditor::onKeyDown)
    EVT_CHAR(CEditor::onKeyConsumed)
    EVT_MENU(CEditor::kIdAcquireImage, CEditor::onAcquireCommand)
    EVT_MENU(CEditor::kIdAcquireBackground, CEditor::onAcquireCommand)
    EVT_UPDATE_UI(CEditor::kIdEdit, CEditor::onUpdateNeedsOneSelected)
    EVT_UPDATE_UI(CEditor::kIdClear, CEditor::onUpdateNeedsSelection)
    EVT_UPDATE_UI(CEditor::kIdToFront, CEditor::onUpdateCanReorder)
    EVT_UPDATE_UI(CEditor::kIdToBack, CEditor::onUpdateCanReorder)
    EVT_UPDATE_UI(CEditor::kIdRotateLeft, CEditor::onUpdateRotateCommands)
    EVT_UPDATE_UI(CEditor::kIdRotateRight, CEditor::onUpdateRotateCommands)
    EVT_UPDATE_UI(CEditor::kIdFlipVertical, CEditor::onUpdateFlipCommands)
    EVT_UPDATE_UI(CEditor::kIdFlipHorizontal, CEditor::onUpdateFlipCommands)
    EVT_UPDATE_UI(CEditor::kIdZoomSelection, CEditor::onUpdateNeedsSelection)
    EVT_UPDATE_UI(CEditor::kIdCut, CEditor::onUpdateNeedsSelection)
    EVT_UPDATE_UI(CEditor::kIdDuplicate, CEditor::onUpdateNeedsSelection)
    EVT_UPDATE_UI(CEditor::kIdDelete, CEditor::onUpdateNeedsSelection)
    EVT_UPDATE_UI(CEditor::kIdCopy, CEditor::onUpdateNeedsSelection)
    EVT_UPDATE_UI(CEditor::kIdSelectAll, CEditor::onUpdateHasElements)
    EVT_UPDATE_UI(CEditor::kIdCopy, CEditor::onUpdateNeedsSelection)
    EVT_UPDATE_UI(CEditor::kIdPaste, CEditor::onUpdateCanPaste)
    EVT_UPDATE_UI(CEditor::kIdUndo, CEditor::onUpdateUndoRedo)
    EVT_UPDATE_UI(CEditor::kIdRedo, CEditor::onUpdateUndoRedo)
    EVT_UPDATE_UI(CEditor::kIdLoadBackground, CEditor::onUpdateNeedsDocument)
    EVT_UPDATE_UI(CEditor::kIdAddText, CEditor::onUpdateNeedsDocument)
    EVT_UPDATE_UI(CEditor::kIdAddCircularText, CEditor::onUpdateNeedsDocument)
    EVT_UPDATE_UI(CEditor::kIdAddImage, CEditor::onUpdateNeedsDocument)
    EVT_UPDATE_UI(CEditor::kIdAddShape, CEditor::onUpdateNeedsDocument)
    EVT_UPDATE_UI(CEditor::kIdAddTable, CEditor::onUpdateNeedsDocument)
    EVT_UPDATE_UI(CEditor::kIdPlay, CEditor::onUpdatePlayAnimation)
    EVT_UPDATE_UI(CEditor::kIdStop, CEditor::onUpdateStopAnimation)
    EVT_UPDATE_UI(CEditor::kIdAcquireImage, CEditor::onUpdateNeedsDocument)
    EVT_UPDATE_UI(CEditor::kIdAcquireBackground, CEditor::onUpdateNeedsDocument)
    EVT_UPDATE_UI_RANGE(CEditor::kIdAutoTextFirst, CEditor::kIdAutoTextLast, CEditor::onUpdateNeedsDocument)
    EVT_UPDATE_UI(CEditor::kIdClearBackground, CEditor::onUpdateHasBackground)
wxEND_EVENT_TABLE()
    // clang-format on

    namespace
{

    // What a locked editor still does.
    bool runsWhileLocked(int id)
    {
        // Only onCommand asks this. The insert, automatic text, assign, arrange and acquire
        // handlers do nothing at all while locked, and the control and zoom handlers do not look
        // at the lock.
        return id == CEditor::kIdCopy || id == CEditor::kIdPlay || id == CEditor::kIdStop;
    }

} // namespace

// Serves the buttons and the menu entries of the inserts, which share their ids. Elements are
// placed at the stored context point, except the mirror, which takes no position. An id without a
// case is ignored.
void CEditor::onInsertCommand(wxCommandEvent& event)
{
    if (m_locked) {
        return;
    }
    const double x = m_contextPoint.x;
    const double y = m_contextPoint.y;
    switch (event.GetId()) {
    case kIdAddText:
        addText(x, y, true, wxString());
        break;
    case kIdAddCircularText:
        addCircularText(x, y, true, wxString());
        break;
    // The braces are required: without them the jump to a later case would cross the
    // initialisation of the two locals. The element pointer owns the table, so the raw pointer
    // stays valid through the call to addTable.
    case kIdAddTable: {
        orvo::P<graphics::CGraphicElement> element = graphics::CGraphicTable::create();
        auto* table = orvo::checkedCast<graphics::CGraphicTable>(element.get());
        table->setRowColumnCount(1, 1);
        table->getColumn(0)->setExtent(50);
        table->getRow(0)->setExtent(-1);
        addTable(x, y, table, true);
        break;
    }
    case kIdAddImage:
        // The null bitmap means that no picture is supplied; acquireImage passes its own in the
        // same place.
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
    default:
        break;
    }
}

// Runs one command for each menu id after two gates: the lock, and the need for a selection.
// Results of the called methods are dropped, so a refused or cancelled command ends here without a
// further message.
void CEditor::onCommand(wxCommandEvent& event)
{
    if (m_locked && !runsWhileLocked(event.GetId())) {
        return;
    }
    // These work on the first selected element and have no update rule.
    const int id = event.GetId();
    // The ids named here need an element at the front of the selection, so the test stands before
    // the switch instead of in each method. Commands such as the rotations check for an empty
    // selection themselves.
    if (m_selection.empty() && (id == kIdMoveOrResize || id == kIdScaleMargins || id == kIdFitPlaceholder ||
                                id == kIdContentId || id == kIdContentIndex || id == kIdTextId)) {
        return;
    }
    switch (event.GetId()) {
    case kIdEdit:
        editSelection();
        break;
    case kIdMoveOrResize:
        moveOrResize();
        break;
    case kIdStop:
        stopAnimation();
        break;
    case kIdPlay:
        playAnimation();
        break;
    case kIdScaleMargins:
        changeScaleMargins();
        break;
    case kIdClear:
        clearContent();
        break;
    case kIdUseAsBackground:
        // The selection is tested here because front() on an empty one is undefined. With several
        // elements selected only the first becomes the background.
        if (!m_selection.empty()) {
            changeBackground(orvo::checkedCast<graphics::CGraphicImage>(m_selection.front().get()));
        }
        break;
    case kIdLoadBackground:
        // Null makes the method ask the user for a file; acquireImage calls it with a finished
        // picture instead.
        chooseBackgroundImage(nullptr);
        break;
    case kIdClearBackground:
        clearBackground();
        break;
    case kIdDelete:
        deleteElement();
        break;
    case kIdCut:
        cutElement();
        break;
    case kIdCopy:
        copySelection();
        break;
    case kIdPaste:
        paste();
        break;
    case kIdPasteAndResize:
        pasteAndResize();
        break;
    case kIdDuplicate:
        duplicate();
        break;
    case kIdToFront:
        changeZOrder(true);
        break;
    case kIdToBack:
        changeZOrder(false);
        break;
    case kIdGroup:
        groupElements();
        break;
    case kIdUngroup:
        ungroupElements();
        break;
    case kIdTransparentHit:
        toggleTransparentHit();
        break;
    case kIdRotateLeft:
        rotateBy90(true);
        break;
    case kIdRotateRight:
        rotateBy90(false);
        break;
    case kIdFlipVertical:
        // The argument selects the axis: 0 goes with the vertical command and 1 with the
        // horizontal one.
        mirror(0);
        break;
    case kIdFlipHorizontal:
        mirror(1);
        break;
    case kIdFitPlaceholder:
        fitPlaceholderToImage();
        break;
    case kIdContentId:
        insertContentId();
        break;
    case kIdContentIndex:
        insertContentIndex();
        break;
    case kIdTextId:
        insertTextId();
        break;
    case kIdSelectAll:
        selectAll();
        break;
    case kIdUndo:
        undo();
        break;
    case kIdRedo:
        redo();
        break;
    default:
        break;
    }
}

void CEditor::onControlCommand(wxCommandEvent&)
{
    if (m_menuControl) {
        // The local reference keeps the control alive during the call, and the member is emptied
        // before the hub fires. A handler may thus open another menu and set the member again
        // without having it wiped on return. It also means that one menu choice fires once.
        orvo::P<CGraphicControl> control = m_menuControl;
        m_menuControl = nullptr;
        fireControlHub(control.get(), control->getCommandId());
    }
}

void CEditor::onZoomSelection(wxCommandEvent&)
{
    zoomToFit();
}

// The id's distance from the start of its range is the index into the resolver's texts:
// kIdAutoTextFirst + 2 asks for text 2. The id range may be wider than the list, and the resolver
// is fetched anew on each call, so the index is checked against the present count. A missing
// resolver inserts nothing.
void CEditor::onAutoTextCommand(wxCommandEvent& event)
{
    orvo::P<graphics::ITextIdResolver> resolver = graphics::getTextIdResolver();
    const std::int32_t index = event.GetId() - kIdAutoTextFirst;
    if (!m_locked && resolver && index < resolver->getTextIdCount()) {
        addText(m_contextPoint.x, m_contextPoint.y, true, resolver->getTextId(index));
    }
}

// Toggles the first tag of the chosen control on all selected elements. The id's offset in its
// range is the control's index, so the controls must still be in the order they had when the menu
// was built. The elements are changed directly and not through executeOperation, hence the
// modified flag and the hub call here.
void CEditor::onAssignCommand(wxCommandEvent& event)
{
    const std::int32_t index = event.GetId() - kIdAssignFirst;
    if (!m_locked && !m_selection.empty() && m_controls && index < m_controls->getElementCount()) {
        // The list is a local that outlives the loop, so the reference to its first tag stays
        // valid while the elements' own tags change.
        const std::vector<wxString> tags = m_controls->getElement(index)->getTags();
        if (!tags.empty()) {
            const wxString& tag = tags.front();
            // The first selected element decides for all, and it must be asked before the loop:
            // once its tag is gone, a later query would answer the other way. If the first has the
            // tag and the second does not, both end without it; with the order reversed, both end
            // with it.
            const bool remove = m_selection.front()->hasTag(tag);
            for (const auto& element : m_selection) {
                if (remove) {
                    element->removeTag(tag);
                } else {
                    element->addTag(tag);
                }
                element->setModified(true);
            }
            fireModifiedHub();
        }
    }
    Refresh(true);
}

// Stores what an arrange menu entry is to do and returns its index. The menu id is kIdArrangeFirst
// plus that index, which onArrangeCommand turns back, so an entry must keep its place in the list
// as long as a menu refers to it.
std::int32_t CEditor::registerArrangeEntry(std::int32_t arrangeType, const graphics::CDoubleRect& target)
{
    m_arrangeEntries.push_back(ArrangeEntry{arrangeType, target});
    return std::int32_t(m_arrangeEntries.size()) - 1;
}

void CEditor::onArrangeCommand(wxCommandEvent& event)
{
    // The conversion to an unsigned type lets one comparison cover both ends: an id below the
    // first gives a negative difference, which becomes a huge index and fails the size test.
    const std::size_t index = std::size_t(event.GetId() - kIdArrangeFirst);
    if (!m_locked && index < m_arrangeEntries.size()) {
        // A copy rather than a reference, so the values hold even if arrange leads to new entries
        // and the vector moves its storage.
        const ArrangeEntry entry = m_arrangeEntries[index];
        arrange(entry.arrangeType, entry.target);
    }
}

// Turns the selection by a quarter, and from a slanted position onto a multiple of 90 degrees.
// Gives false for an empty selection, before the drag infos are asked for a rotation.
bool CEditor::rotateBy90(bool left)
{
    if (m_selection.empty()) {
        return false;
    }
    const double d = left ? -90 : 90;
    const double r = createSelectionDragInfos()->getRotation();
    // The value is a turn relative to the present rotation. For a positive one the part beyond the
    // last full quarter is taken off first: from 100, a right turn gives 90 - 100 + 90 = 80 and
    // ends at 180, and a left turn gives 90 - 100 - 90 = -100 and ends at 0. At 0 or below the
    // turn is the plain quarter.
    return rotate(r > 0 ? std::trunc(r / 90) * 90 - r + d : d);
}

namespace {

// A static inside the function is built on first use, so the factory can be set from another
// unit's start-up code without depending on the order of initialisation. It starts empty, and
// acquireImage then returns null.
AcquireImageDialogFactory& acquireImageDialogFactory()
{
    static AcquireImageDialogFactory factory;
    return factory;
}

} // namespace

// Hands back the factory that was set before, so a caller can put it back later. An empty factory
// switches acquiring off.
AcquireImageDialogFactory setAcquireImageDialogFactory(AcquireImageDialogFactory factory)
{
    return std::exchange(acquireImageDialogFactory(), std::move(factory));
}

// Gets a picture from the dialog of the installed factory and makes it a new element or the
// background. Null means no factory, no dialog, no valid picture or a refused insertion.
orvo::P<graphics::CGraphicElement> CEditor::acquireImage(bool asNewElement)
{
    // The dialog is not shown here and its result is read straight away, so the picture has to be
    // ready when the factory returns.
    IAcquireImageDialog* dialog = acquireImageDialogFactory() ? acquireImageDialogFactory()(this) : nullptr;
    if (!dialog) {
        return nullptr;
    }
    // The guard comes after the null test because it needs the dialog's window. It lasts to the
    // end of the method, which keeps the dialog, and the bitmap pointer it gave out, available
    // while the element is made.
    const CDestroyOnExit end(dialog->getWindow());
    const wxBitmap* picture = dialog->getResultBitmap();
    if (!picture || !picture->IsOk()) {
        return nullptr;
    }
    orvo::P<graphics::CGraphicElement> element;
    if (asNewElement) {
        element = addImage(-1, -1, true, limitPictureSize(*picture));
    } else {
        // The picture is passed at full size, since chooseBackgroundImage limits it itself; the
        // branch for a new element has to do so before addImage.
        element = chooseBackgroundImage(picture);
        if (element) {
            element->addTag("acquired-background");
        }
    }
    if (element) {
        // Set on both kinds, so a background carries two tags and a new element one. Both are
        // added after the insertion has run, on the element that was inserted.
        element->addTag("acquired");
    }
    return element;
}

void CEditor::onAcquireCommand(wxCommandEvent& event)
{
    if (m_locked) {
        return;
    }
    // Two ids lead here: the image id asks for a new element, and the other, the background id,
    // gives false.
    acquireImage(event.GetId() == kIdAcquireImage);
}

} // namespace graphics::components
